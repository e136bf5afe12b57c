// Differentiation: the derivative texts, the exact records appended to the work
// vector, copying, and a finite-difference check on random expressions.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "expression/detail/globals.h"
#include "expression/expression.h"
#include "tests/support/node_builder.h"
#include "tests/support/random_tree_symbolic.h"
#include "tests/support/same_tree.h"

namespace {

struct TextCase {
  const char* source;
  const char* var;
  const char* derivative;
};

TEST(Derive, TextsAfterSimplification) {
  const TextCase cases[] = {
      {"x^2", "x", "(2)*(x)"},
      {"x*y", "x", "y"},
      {"x/y", "x", "(y)/((y)^(2))"},
      {"sin(x)", "x", "cos(x)"},
      {"cos(x)", "x", "(-(sin(x)))"},
      {"ln(x)", "x", "(1)/(x)"},
      {"sqrt(x)", "x", "(1)/((2)*(sqrt(x)))"},
      {"exp(x)", "x", "exp(x)"},
      {"cosh(x)", "x", "sinh(x)"},
      {"sinh(x)", "x", "cosh(x)"},
      {"-x", "x", "(-(1))"},
      {"x-y", "y", "(0)-(1)"},
      {"x", "y", "0"},
      {"3", "x", "0"},
      {"x^2", "y", "0"},
      {"X", "x", "0"},
      {"xy", "x", "0"},
      {"x^3", "x", "(3)*((x)^(2))"},
      {"sin(2*x)", "x", "(2)*(cos((2)*(x)))"},
      {"exp(x*y)", "y", "(x)*(exp((x)*(y)))"},
      // An exponent without the variable is a constant factor.
      {"x^y", "x", "(y)*((x)^((y)-(1)))"},
      {"x^-2", "x", "((-(2)))*((x)^(((-(2)))-(1)))"},
      {"x^0.5", "x", "(0.5)*((x)^(-0.5))"},
      // An exponent with the variable adds the logarithmic term.
      {"2^x", "x", "(ln(2))*((2)^(x))"},
      {"x^y", "y", "(ln(x))*((x)^(y))"},
      {"x^x", "x", "(x)*((x)^((x)-(1)))+(ln(x))*((x)^(x))"},
      {"2^(x*y)", "y", "(x)*((ln(2))*((2)^((x)*(y))))"},
      // Tangent, arctangent, square and partial-derivative symbols.
      {"tan(x)", "x", "1+(tan(x))^(2)"},
      {"atan(x)", "x", "(1)/(1+(x)^(2))"},
      {"sqr(x)", "x", "(2)*(x)"},
      {"sqr(sin(x))", "x", "(2)*((cos(x))*(sin(x)))"},
      {"x*partial_y", "x", "partial_y"},
      {"x*partial_x", "x", "partial_x"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " by " + c.var);
    expression e(c.source);
    const expression before = e;
    const expression d = e.derive(c.var);
    EXPECT_EQ(d.text, c.derivative);
    EXPECT_TRUE(d.variables.empty());
    EXPECT_EQ(e.text, before.text);
    EXPECT_EQ(e.variables, before.variables);
    EXPECT_TRUE(same_tree(e.tree, before.tree));
  }
}

// One expected record of arbre_derive: kind, links, and the value of a constant
// or the symbol of a variable or partial-derivative symbol.
struct Record {
  char type;
  int left;
  int right;
  double value;
  const char* symbol;
};

Record K(double c) {
  return {'r', -1, -1, c, ""};
}
Record V(const char* s) {
  return {'V', -1, -1, 0, s};
}
Record M(char type, int left, int right = -1) {
  return {type, left, right, 0, ""};
}

void expect_records(const std::vector<Node>& actual, const std::vector<Record>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "record " << k);
    const Node& n = actual[k];
    const Record& r = expected[k];
    EXPECT_EQ(n.type, r.type);
    EXPECT_EQ(n.number, static_cast<int>(k));
    EXPECT_EQ(n.left, r.left);
    EXPECT_EQ(n.right, r.right);
    EXPECT_EQ(n.reserved, -1);
    if (r.type == 'r') {
      EXPECT_EQ(n.value, r.value);
    }
    EXPECT_EQ(n.symbol, r.symbol);
    if (r.type == 'V') {
      EXPECT_STREQ(n.name, r.symbol);
    }
  }
}

struct RecordCase {
  const char* source;
  const char* var;
  std::vector<Record> records;
};

TEST(Derive, RecordsAppendedInRuleOrder) {
  const RecordCase cases[] = {
      // The seven records of x^2: K(1), copy of x, P, D(x), *, copy of 2, *.
      {"x^2", "x", {K(1), V("x"), M('P', 1, 0), K(1), M('*', 3, 2), K(2), M('*', 5, 4)}},
      // The copy of the denominator (1) is linked twice.
      {"x/y",
       "x",
       {K(1), V("y"), M('*', 0, 1), V("x"), K(0), M('*', 3, 4), M('-', 2, 5), K(2), M('P', 1, 7),
        M('/', 6, 8)}},
      {"x*y", "x", {K(1), V("y"), M('*', 0, 1), V("x"), K(0), M('*', 3, 4), M('+', 2, 5)}},
      {"x^y",
       "x",
       {K(1), V("y"), M('-', 1, 0), V("x"), M('P', 3, 2), K(1), M('*', 5, 4), V("y"),
        M('*', 7, 6)}},
      // The exponent holds x: the nine records above, then v'(ln(u) u^v) and the sum.
      {"2^x",
       "x",
       {K(1), V("x"), M('-', 1, 0), K(2), M('P', 3, 2), K(0), M('*', 5, 4), V("x"), M('*', 7, 6),
        K(1), K(2), M('L', 10), K(2), V("x"), M('P', 12, 13), M('*', 11, 14), M('*', 9, 15),
        M('+', 8, 16)}},
      {"sin(x)", "x", {K(1), V("x"), M('C', 1), M('*', 0, 2)}},
      {"cos(x)", "x", {K(1), V("x"), M('S', 1), M('N', 2), M('*', 0, 3)}},
      {"cosh(x)", "x", {K(1), V("x"), M('i', 1), M('*', 0, 2)}},
      {"sinh(x)", "x", {K(1), V("x"), M('h', 1), M('*', 0, 2)}},
      {"exp(x)", "x", {K(1), V("x"), M('E', 1), M('*', 0, 2)}},
      {"ln(x)", "x", {K(1), V("x"), M('/', 0, 1)}},
      {"sqrt(x)", "x", {K(1), V("x"), M('R', 1), K(2), M('*', 3, 2), M('/', 0, 4)}},
      {"-x", "x", {K(1), M('N', 0)}},
      {"x-y", "x", {K(1), K(0), M('-', 0, 1)}},
      {"x+y", "y", {K(0), K(1), M('+', 0, 1)}},
      {"tan(x)",
       "x",
       {K(1), K(1), V("x"), M('T', 2), K(2), M('P', 3, 4), M('+', 1, 5), M('*', 0, 6)}},
      {"atan(x)", "x", {K(1), K(1), V("x"), K(2), M('P', 2, 3), M('+', 1, 4), M('/', 0, 5)}},
      {"sqr(x)", "x", {K(2), K(1), V("x"), M('*', 1, 2), M('*', 0, 3)}},
      {"3", "x", {K(0)}},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " by " + c.var);
    expression(c.source).derive(c.var);
    expect_records(arbre_derive, c.records);
  }
}

TEST(Derive, PartialSymbolDerivesToZero) {
  expression e("x*partial_y");  // 0 x; 1 p y; 2 *(0,1)
  e.derive("y");
  expect_records(
      arbre_derive,
      {K(0), {'p', -1, -1, 0, "y"}, M('*', 0, 1), V("x"), K(0), M('*', 3, 4), M('+', 2, 5)});
}

TEST(Derive, ResultTreeIsTheWorkVectorSimplifiedInPlace) {
  const expression d = expression("x^2").derive("x");
  ASSERT_EQ(d.tree.size(), 7u);
  ASSERT_EQ(arbre_derive.size(), 7u);
  EXPECT_EQ(arbre_derive[4].type, '*');  // the work vector keeps the raw records
  EXPECT_EQ(d.tree[4].type, 'V');        // K(1)*x^1 became x
  EXPECT_EQ(d.tree[4].number, 4);
}

TEST(Derive, EachDerivationClearsTheWorkVector) {
  expression("x^2").derive("x");
  EXPECT_EQ(arbre_derive.size(), 7u);
  expression("x").derive("x");
  expect_records(arbre_derive, {K(1)});
  expression("(x-y)^2").derive("x");  // a parse in between does not touch it
  const std::vector<Node> after_derivation = arbre_derive;
  expression("x*y*z");
  EXPECT_TRUE(same_tree(arbre_derive, after_derivation));
}

TEST(Derive, EmptyTreeGivesAnEmptyDerivative) {
  arbre_derive.assign(3, Node());
  expression empty;
  const expression d = empty.derive("x");
  EXPECT_TRUE(d.tree.empty());
  EXPECT_EQ(d.text, "");
  EXPECT_TRUE(d.variables.empty());
  EXPECT_TRUE(arbre_derive.empty());
}

TEST(Derive, FreeFunctionsAppendWithoutClearing) {
  const expression source("sin(x)*partial_y");  // 0 x; 1 S(0); 2 p y; 3 *(1,2)
  arbre_derive.clear();
  arbre_derive.push_back(Node());
  EXPECT_EQ(Copie_de_Arbre(source.tree, 3), 4);
  expect_records(arbre_derive, {M(0, -1), V("x"), M('S', 1), {'p', -1, -1, 0, "y"}, M('*', 2, 3)});
  EXPECT_EQ(Derive_de_Arbre(source.tree, 1, "x"), 8);
  ASSERT_EQ(arbre_derive.size(), 9u);
  EXPECT_EQ(arbre_derive[8].type, '*');
  EXPECT_EQ(arbre_derive[8].left, 5);
  EXPECT_EQ(arbre_derive[8].right, 7);
  EXPECT_EQ(Copie_de_Arbre(source.tree, -1), -1);
  EXPECT_EQ(Derive_de_Arbre(source.tree, 4, "x"), -1);
  EXPECT_EQ(arbre_derive.size(), 9u);
}

TEST(Derive, CopyKeepsValuesSymbolsAndNamesOfLeavesOnly) {
  const expression source("2.5*abcdefghijklmnopqrstuvwxyz");
  arbre_derive.clear();
  Copie_de_Arbre(source.tree, 2);
  ASSERT_EQ(arbre_derive.size(), 3u);
  EXPECT_EQ(arbre_derive[0].value, 2.5);
  EXPECT_EQ(arbre_derive[1].symbol, "abcdefghijklmnopqrstuvwxyz");
  EXPECT_STREQ(arbre_derive[1].name, source.tree[1].name);
  EXPECT_EQ(arbre_derive[2].symbol, "");
  EXPECT_STREQ(arbre_derive[2].name, "");
}

// The derivative of a very long chain is built without deep native recursion and
// in time linear in its length.
TEST(Derive, LongSumOfTerms) {
  constexpr int kTerms = 30000;
  std::vector<Node> tree;
  const auto add = [&](Node n) {
    n.number = static_cast<int>(tree.size());
    tree.push_back(n);
    return n.number;
  };
  const auto term = [&] {
    const int two = add(constant_node(2));
    const int x = add(variable_node("x"));
    return add(make_node('*', 0, two, x));
  };
  int sum = term();
  for (int k = 1; k < kTerms; ++k) {
    const int t = term();
    sum = add(make_node('+', 0, sum, t));
  }
  expression e;
  e.tree = std::move(tree);
  const expression d = e.derive("x");
  std::string expected = "2";
  for (int k = 1; k < kTerms; ++k) expected += "+2";
  EXPECT_EQ(d.text, expected);
}

// A chain of 100 000 negations: copied and differentiated on explicit stacks.
TEST(Derive, DeepChainOfNegations) {
  constexpr int kDepth = 100000;
  std::vector<Node> chain(kDepth + 1);
  chain[0].type = 'V';
  chain[0].symbol = "x";
  for (int k = 1; k <= kDepth; ++k) {
    chain[k].type = 'N';
    chain[k].left = k - 1;
    chain[k].number = k;
  }
  arbre_derive.clear();
  EXPECT_EQ(Copie_de_Arbre(chain, kDepth), kDepth);
  ASSERT_EQ(arbre_derive.size(), chain.size());
  EXPECT_EQ(arbre_derive[0].symbol, "x");
  EXPECT_EQ(arbre_derive[kDepth].left, kDepth - 1);

  expression e;
  e.tree = std::move(chain);
  const expression d = e.derive("x");
  ASSERT_EQ(d.tree.size(), static_cast<std::size_t>(kDepth + 1));
  EXPECT_EQ(d.tree[0].type, 'r');
  EXPECT_EQ(d.tree[0].value, 1);
  EXPECT_EQ(d.text.size(), 1 + 5u * kDepth);  // "(-(" and "))" around each level
}

// Links that do not point below their node are absent operands, and a code
// outside the language has no operands (its links are never followed) and
// derives to a leaf of the same code: nothing is read outside the tree and
// nothing loops.
TEST(Derive, MalformedTrees) {
  std::vector<Node> tree(3);
  tree[0].type = 'V';
  tree[0].symbol = "x";
  tree[0].name[0] = 'x';
  tree[1].type = 'Z';  // unknown code, linking to 0 and to itself
  tree[1].left = 0;
  tree[1].right = 1;
  tree[1].number = 1;
  tree[2].type = '*';
  tree[2].left = 1;
  tree[2].right = 9;  // outside the tree
  tree[2].number = 2;

  arbre_derive.clear();
  EXPECT_EQ(Copie_de_Arbre(tree, 2), 1);
  expect_records(arbre_derive, {M('Z', -1), M('*', 0, -1)});

  arbre_derive.clear();
  Derive_de_Arbre(tree, 2, "x");
  // D(u) of the unknown node is a Z leaf, C(u) copies it as a leaf; C(v) and
  // D(v) of the absent operand append nothing and link -1.
  expect_records(arbre_derive,
                 {M('Z', -1), M('*', 0, -1), M('Z', -1), M('*', 2, -1), M('+', 1, 3)});
}

// The value of the derivative agrees with central differences of the expression
// at random points, for random expressions of every differentiable kind.
TEST(DeriveProperty, AgreesWithFiniteDifferences) {
  std::mt19937 rng(7731);
  const std::vector<std::string> vars{"x", "y"};
  std::uniform_real_distribution<double> coordinate(-1.8, 1.8);
  std::map<std::string, int> checked_kinds;
  int checked = 0;
  int tried = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    expression e;
    e.tree = random_symbolic_tree(rng, 1 + trial % 4, TreeFlavour::Differentiable, vars);
    e.ArbreToChaine();
    const std::string var = vars[trial % 2];
    const expression d = e.derive(var);
    SCOPED_TRACE(e.text + " by " + var + " gives " + d.text);
    const int root = static_cast<int>(e.tree.size()) - 1;
    const int droot = static_cast<int>(d.tree.size()) - 1;
    bool any = false;
    for (int p = 0; p < 6; ++p) {
      std::map<std::string, double> at{{"x", coordinate(rng)}, {"y", coordinate(rng)}};
      ++tried;
      const double derivative = point_value(d.tree, droot, at);
      // The raw records and the simplified tree are the same function.
      const double raw = point_value(arbre_derive, droot, at);
      if (std::isfinite(raw) && std::isfinite(derivative)) {
        ASSERT_NEAR(raw, derivative, 1e-12 * (1 + std::fabs(derivative)));
      }
      const double centre = at[var];
      const auto difference = [&](double h) {
        at[var] = centre + h;
        const double up = point_value(e.tree, root, at);
        at[var] = centre - h;
        const double down = point_value(e.tree, root, at);
        at[var] = centre;
        return (up - down) / (2 * h);
      };
      const double h = 1e-4;
      const double coarse = difference(h);
      const double fine = difference(h / 2);
      if (!std::isfinite(derivative) || !std::isfinite(coarse) || !std::isfinite(fine) ||
          std::fabs(fine) > 1e6) {
        continue;
      }
      // Skip points where the function bends too fast for this step to resolve.
      if (std::fabs(coarse - fine) > 1e-6 * (1 + std::fabs(fine))) continue;
      ASSERT_NEAR(derivative, fine, 1e-5 * (1 + std::fabs(fine)));
      ++checked;
      any = true;
    }
    if (any) {
      for (const char kind : kinds_under(e.tree, root)) ++checked_kinds[std::string(1, kind)];
    }
  }
  EXPECT_GT(checked, tried / 2);
  for (const char* kind :
       {"+", "-", "*", "/", "P", "N", "S", "C", "T", "A", "E", "L", "R", "2", "h", "i", "r", "V"}) {
    EXPECT_GT(checked_kinds[kind], 20) << "kind " << kind;
  }
}

// The power rule in each of its three forms, checked at points where the real
// power is defined: constant exponent, exponent free of the variable, exponent
// holding it.
TEST(DeriveProperty, PowerRuleInEachForm) {
  const struct {
    const char* source;
    double (*derivative)(double x, double y);
  } cases[] = {
      {"x^3", [](double x, double) { return 3 * x * x; }},
      {"x^-2", [](double x, double) { return -2 / (x * x * x); }},
      {"x^y", [](double x, double y) { return y * std::pow(x, y - 1); }},
      {"2^x", [](double x, double) { return std::log(2.0) * std::pow(2.0, x); }},
      {"x^x", [](double x, double) { return std::pow(x, x) * (std::log(x) + 1); }},
      {"y^(x*x)", [](double x, double y) { return 2 * x * std::log(y) * std::pow(y, x * x); }},
      {"sin(x)^(y^x)",
       [](double x, double y) {
         const double v = std::pow(y, x);
         return std::pow(std::sin(x), v) *
                (std::log(y) * v * std::log(std::sin(x)) + v * std::cos(x) / std::sin(x));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const expression d = expression(c.source).derive("x");
    for (const double x : {0.3, 0.9, 1.4}) {
      for (const double y : {0.5, 2.0}) {
        const double expected = c.derivative(x, y);
        EXPECT_NEAR(point_value(d.tree, static_cast<int>(d.tree.size()) - 1, {{"x", x}, {"y", y}}),
                    expected, 1e-12 * (1 + std::fabs(expected)));
      }
    }
  }
}

}  // namespace
