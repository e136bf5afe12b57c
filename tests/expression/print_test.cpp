// The expression object: construction from text, the printed form of a tree,
// its variable set, and how both behave on empty and malformed trees.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "expression/detail/globals.h"
#include "expression/expression.h"
#include "tests/support/node_builder.h"
#include "tests/support/random_tree_symbolic.h"
#include "tests/support/same_tree.h"

namespace {

// Parses the text, then replaces e.text with the printed form of the tree.
std::string printed(const std::string& text) {
  expression e(text);
  e.ArbreToChaine();
  return e.text;
}

// A default node has no kind (0), no links and no reserved value (all -1), and empty names.
TEST(Node, DefaultNode) {
  const Node node;
  EXPECT_EQ(node.type, 0);
  EXPECT_EQ(node.left, -1);
  EXPECT_EQ(node.right, -1);
  EXPECT_EQ(node.reserved, -1);
  EXPECT_EQ(node.symbol, "");
  EXPECT_STREQ(node.name, "");
}

// An empty tree prints an empty text and yields no variables, and calling either does not fail.
TEST(Expression, DefaultIsEmptyAndPrintsNothing) {
  expression e;
  EXPECT_EQ(e.text, "");
  EXPECT_TRUE(e.variables.empty());
  EXPECT_TRUE(e.tree.empty());
  e.ArbreToChaine();
  e.variables_eq();
  EXPECT_EQ(e.text, "");
  EXPECT_TRUE(e.variables.empty());
}

TEST(Expression, BuiltFromTextKeepsTextAndFindsVariables) {
  const expression e("2*x+1");
  EXPECT_EQ(e.text, "2*x+1");
  EXPECT_EQ(e.variables, (std::set<std::string>{"x"}));
  ASSERT_EQ(e.tree.size(), 5u);
  EXPECT_EQ(e.tree.back().type, '+');
  // The process-wide vector keeps the parse until the next one.
  EXPECT_EQ(arbre_de_node.size(), 5u);
}

// A failed parse keeps the records reduced before the error and the variables found among them.
// "partial_x+x" keeps two records but only x, because a partial operator does not count.
TEST(Expression, TextThatDoesNotParseKeepsWhatWasRecognised) {
  struct Case {
    const char* text;
    std::size_t nodes;
    std::set<std::string> variables;
    const char* output;
  };
  const Case cases[] = {
      {"x y", 1, {"x"}, " ERREUR: syntax error\n"},
      {"partial_x+x", 2, {"x"}, "ERREUR: syntax error\n"},
      {"", 0, {}, "ERREUR: syntax error\n"},
      {"+x", 0, {}, "ERREUR: syntax error\n"},
      {")", 0, {}, "ERREUR: syntax error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testing::internal::CaptureStdout();
    expression e(c.text);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
    EXPECT_EQ(e.text, c.text);
    EXPECT_EQ(e.tree.size(), c.nodes);
    EXPECT_EQ(e.variables, c.variables);
  }
  // Nothing of a failed parse leaks into the next one.
  const expression next("z");
  // The next parse starts from empty containers: one record and only z.
  EXPECT_EQ(next.tree.size(), 1u);
  EXPECT_EQ(liste_symboles, (std::set<std::string>{"z"}));
}

// Rebuilding the tree leaves variables as they were; only variables_eq recomputes them from the
// new tree.
TEST(Expression, RebuildingTheTreeUsesTheCurrentText) {
  expression e("x");
  e.text = "y*z";
  e.creation_arbre_de_node();
  EXPECT_EQ(e.tree.size(), 3u);
  EXPECT_EQ(e.variables, (std::set<std::string>{"x"}));
  e.variables_eq();
  EXPECT_EQ(e.variables, (std::set<std::string>{"y", "z"}));
}

// The source tree is x, its sine, y and the product: 4 records. Changing the copy's tree and text
// leaves them unchanged.
TEST(Expression, CopiesAreIndependent) {
  const expression source("sin(x)*y");
  expression copy = source;
  EXPECT_EQ(copy.text, source.text);
  EXPECT_EQ(copy.variables, source.variables);
  EXPECT_TRUE(same_tree(copy.tree, source.tree));
  copy.tree[0].symbol = "w";
  copy.tree.push_back(make_node('N', 4, 3));
  copy.text = "changed";
  EXPECT_EQ(source.tree.size(), 4u);
  EXPECT_EQ(source.tree[0].symbol, "x");
  EXPECT_EQ(source.text, "sin(x)*y");
  expression assigned;
  assigned = source;
  EXPECT_TRUE(same_tree(assigned.tree, source.tree));
}

// Operands of '*', '/', '-', '^' and negation are wrapped in parentheses, while sums and function
// arguments are not. Function names print in lowercase. "a+(b+c)" prints "a+b+c", which reads back
// in another grouping.
TEST(Printer, PrintedForms) {
  struct Case {
    const char* text;
    const char* printed;
  };
  const Case cases[] = {
      {"2*x+1", "(2)*(x)+1"},
      {"(3/2)*(-(y^2)+1)", "((3)/(2))*((-((y)^(2)))+1)"},
      {"(x-y)^2", "((x)-(y))^(2)"},
      {"sin(x)+cos(y)", "sin(x)+cos(y)"},
      {"exp(ln(x))", "exp(ln(x))"},
      {"-x^2", "((-(x)))^(2)"},
      {"0.333333333*x", "(0.333333)*(x)"},
      {"a+(b+c)", "a+b+c"},
      {"a-(b-c)", "(a)-((b)-(c))"},
      {"TAN(x)*Atan(y)/sqr(z)", "((tan(x))*(atan(y)))/(sqr(z))"},
      {"sqrt(cosh(x)+sinh(y))", "sqrt(cosh(x)+sinh(y))"},
      {"--x", "(-((-(x))))"},
      {"x^2*partial_y+y*partial_x", "((x)^(2))*partial_y+(y)*partial_x"},
      {"partial_x+partial_y", "partial_x+partial_y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(printed(c.text), c.printed);
  }
}

// Constants print with six significant digits, and switch to exponent form from 1e6 and below
// about 1e-4.
TEST(Printer, ConstantsUseTheDefaultStreamFormat) {
  struct Case {
    double value;
    const char* printed;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {2, "2"},
      {1.5, "1.5"},
      {0.1, "0.1"},
      {0.333333333, "0.333333"},
      {100000, "100000"},
      {1000000, "1e+06"},
      {1234567, "1.23457e+06"},
      {1e-7, "1e-07"},
      {-2, "-2"},
      {0, "0"},
      {inf, "inf"},
      {-inf, "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    EXPECT_EQ(Arbre2Chaine({constant_node(c.value)}, 0), c.printed);
  }
}

// A negative or non-finite constant reads back as the same formula in another
// shape: a negation over a positive constant, or a variable named inf or nan.
TEST(Printer, NegativeAndNonFiniteConstantsReadBack) {
  const double inf = std::numeric_limits<double>::infinity();
  // "-2" reads back as a negation over 2, and "-inf" as a negation over a variable named inf.
  const expression minus_two(Arbre2Chaine({constant_node(-2)}, 0));
  EXPECT_EQ(minus_two.text, "-2");
  ASSERT_EQ(minus_two.tree.size(), 2u);
  EXPECT_EQ(minus_two.tree[1].type, 'N');
  EXPECT_EQ(minus_two.tree[0].value, 2);
  const expression minus_inf(Arbre2Chaine({constant_node(-inf)}, 0));
  ASSERT_EQ(minus_inf.tree.size(), 2u);
  EXPECT_EQ(minus_inf.tree[1].type, 'N');
  EXPECT_EQ(minus_inf.variables, (std::set<std::string>{"inf"}));
  const expression not_a_number(
      Arbre2Chaine({constant_node(std::numeric_limits<double>::quiet_NaN())}, 0));
  EXPECT_EQ(not_a_number.variables, (std::set<std::string>{"nan"}));
}

TEST(Printer, PartialOperatorPrintsItsSymbol) {
  Node partial = make_node('p', 0);
  partial.symbol = "x";
  // A partial operator prints "partial_" followed by its symbol.
  EXPECT_EQ(Arbre2Chaine({partial}, 0), "partial_x");
  // Operator statements read back to the same tree: bare sums, and coefficients
  // whose operator factor is printed without parentheses (the grammar rejects
  // "(partial_y)").
  for (const char* text : {"partial_x+partial_y+partial_z", "x*partial_y", "(a+b)*partial_x",
                           "x^2*partial_y+y*partial_x", "2*x*partial_y+partial_z"}) {
    SCOPED_TRACE(text);
    const expression source(text);
    testing::internal::CaptureStdout();
    const expression reread(Arbre2Chaine(source.tree, static_cast<int>(source.tree.size()) - 1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(same_tree(reread.tree, source.tree));
  }
  // Index 2 is the product root: its coefficient is wrapped in parentheses and its partial factor
  // is not.
  EXPECT_EQ(Arbre2Chaine(expression("x*partial_y").tree, 2), "(x)*partial_y");
}

TEST(Printer, SubtreeByIndex) {
  const expression e("sin(x)*(y+2)");
  // In "sin(x)*(y+2)" the records are x, sin, y, 2, the sum, then the product, so index 1 is the
  // sine and index 4 the sum.
  EXPECT_EQ(Arbre2Chaine(e.tree, 1), "sin(x)");
  EXPECT_EQ(Arbre2Chaine(e.tree, 4), "y+2");
  EXPECT_EQ(variables2eq(e.tree, 4), (std::set<std::string>{"y"}));
}

// A power yields the variables of its base only ("x^y" gives x). A partial operator yields its
// symbol ("x*partial_y" gives x and y), although the parser's symbol list leaves that symbol out.
TEST(Variables, ByKind) {
  struct Case {
    const char* text;
    std::set<std::string> variables;
  };
  const Case cases[] = {
      {"x^y", {"x"}},
      {"2^x", {}},
      {"x*partial_y", {"x", "y"}},
      {"tan(a)+atan(b)+sqr(c)", {"a", "b", "c"}},
      {"sin(a)*cos(b)/exp(c)-ln(d)", {"a", "b", "c", "d"}},
      {"sqrt(a)+cosh(b)+sinh(-c)", {"a", "b", "c"}},
      {"(x+y)^(z*w)", {"x", "y"}},
      {"3*2", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(expression(c.text).variables, c.variables);
  }
}

// Trees that no parse builds must still print and yield variables without
// reading outside the vector or looping: bad links count as absent subtrees.
TEST(Printer, MalformedTreesNeverReadOutside) {
  struct Case {
    const char* name;
    std::vector<Node> tree;
    int root;
    const char* printed;
    std::set<std::string> variables;
  };
  // Any link that is not to an earlier index inside the vector counts as absent: past the end,
  // negative, to itself or upwards. An unknown or zero kind prints nothing. A root outside the
  // vector prints "" and yields no variables.
  const Case cases[] = {
      {"root past the end", {variable_node("x")}, 1, "", {}},
      {"negative root", {variable_node("x")}, -1, "", {}},
      {"missing right", {variable_node("x"), make_node('*', 1, 0, -1)}, 1, "(x)*()", {"x"}},
      {"link past the end", {variable_node("x"), make_node('-', 1, 0, 7)}, 1, "(x)-()", {"x"}},
      {"link to itself", {make_node('S', 0, 0)}, 0, "sin()", {}},
      {"link upwards", {make_node('+', 0, 1, 1), variable_node("y", 1)}, 0, "+", {}},
      {"unknown kind", {make_node('?', 0), make_node('N', 1, 0)}, 1, "(-())", {}},
      {"default node", {Node()}, 0, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Arbre2Chaine(c.tree, c.root), c.printed);
    EXPECT_EQ(variables2eq(c.tree, c.root), c.variables);
  }
}

TEST(Printer, DeepTreesPrintWithoutRecursion) {
  // Left-leaning chains of 100 000 powers and of 100 000 negations.
  constexpr int kDepth = 100000;
  std::vector<Node> powers{variable_node("x")};
  std::vector<Node> negations{variable_node("x")};
  std::string power_text = "x";
  std::string negation_text = "x";
  for (int i = 0; i < kDepth; ++i) {
    // base is the last record. Each step appends y and a power over base and the new y, so the
    // power chain leans left.
    const int base = static_cast<int>(powers.size()) - 1;
    powers.push_back(variable_node("y", base + 1));
    powers.push_back(make_node('P', base + 2, base, base + 1));
    negations.push_back(make_node('N', i + 1, i));
  }
  std::string expected_powers(kDepth, '(');
  expected_powers += "x";
  std::string expected_negations;
  for (int i = 0; i < kDepth; ++i) {
    expected_powers += ")^(y)";
    expected_negations += "(-(";
  }
  expected_negations += "x" + std::string(2 * kDepth, ')');
  EXPECT_EQ(Arbre2Chaine(powers, static_cast<int>(powers.size()) - 1), expected_powers);
  EXPECT_EQ(variables2eq(powers, static_cast<int>(powers.size()) - 1),
            (std::set<std::string>{"x"}));
  // The negation root is index kDepth, and each level prints "(-(" with two closing parentheses.
  EXPECT_EQ(Arbre2Chaine(negations, kDepth), expected_negations);
  EXPECT_EQ(variables2eq(negations, kDepth), (std::set<std::string>{"x"}));
}

// True when some sum has a difference as its right operand: "a+(b)-(c)" reads
// back as (a+b)-c, the same formula printed differently.
bool has_sum_over_difference(const std::vector<Node>& tree) {
  // Example: a+(b-c) prints "a+(b)-(c)", which parses as (a+b)-c, so the first reprint differs
  // from the first print.
  for (const Node& node : tree) {
    if (node.type == '+' && tree[node.right].type == '-') return true;
  }
  return false;
}

// Property: printed text reads back as the same formula. Its printed text is
// the same again, except that a sum over a difference is re-associated once;
// from then on printing and parsing are a fixed point.
TEST(Printer, PrintParsePrintIsStable) {
  // A fixed seed makes failures repeat. Depths cycle through 1 to 7 over a mix of short and long
  // names.
  std::mt19937 rng(1729);
  const std::vector<std::string> vars{"x", "y", "z", "t1", "Speed"};
  int reassociated = 0;
  for (int i = 0; i < 1000; ++i) {
    const std::vector<Node> tree =
        random_symbolic_tree(rng, 1 + i % 7, TreeFlavour::Printable, vars);
    const int root = static_cast<int>(tree.size()) - 1;
    const std::string once = Arbre2Chaine(tree, root);
    SCOPED_TRACE(once);
    testing::internal::CaptureStdout();
    expression reread(once);
    reread.ArbreToChaine();
    expression again(reread.text);
    again.ArbreToChaine();
    // No parse in the round trip may print an error or echo a character.
    ASSERT_EQ(testing::internal::GetCapturedStdout(), "");
    if (has_sum_over_difference(tree)) {
      ++reassociated;
    } else {
      ASSERT_EQ(reread.text, once);
    }
    // The second reprint always equals the first: once re-associated, the text is a fixed point.
    ASSERT_EQ(again.text, reread.text);
    // The reread variables must equal those computed directly from the generated tree.
    EXPECT_EQ(reread.variables, variables2eq(tree, root));
  }
  // Most trees exercise the exact round trip.
  EXPECT_LT(reassociated, 300);
}

}  // namespace
