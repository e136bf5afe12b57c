#include "domain/detail/compiled.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "domain/detail/box_component.h"
#include "domain/detail/eval.h"
#include "domain/domain.h"
#include "expression/expression.h"
#include "tests/support/boxes.h"
#include "tests/support/random_expression.h"
#include "tests/support/random_tree_symbolic.h"

using namespace domain_detail;

namespace {

const double kInf = std::numeric_limits<double>::infinity();

// Bit for bit: both empty, or the same bit patterns of both bounds (so -0 and +0
// differ).
testing::AssertionResult identical(const interval& actual, const interval& expected) {
  if (actual.isEmpty() && expected.isEmpty()) return testing::AssertionSuccess();
  if (!actual.isEmpty() && !expected.isEmpty() &&
      std::bit_cast<std::uint64_t>(actual.inf()) == std::bit_cast<std::uint64_t>(expected.inf()) &&
      std::bit_cast<std::uint64_t>(actual.sup()) == std::bit_cast<std::uint64_t>(expected.sup())) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << exact_text(actual) << " instead of " << exact_text(expected);
}

int root_of(const std::vector<Node>& tree) {
  return static_cast<int>(tree.size()) - 1;
}

// The components of box, in the order of names, for the span evaluation; a name
// the box lacks gets a value that must not be read.
std::vector<interval> values_of(const domain& box, const std::vector<std::string>& names) {
  std::vector<interval> out;
  for (const std::string& name : names) {
    const auto it = box.intervals.find(name);
    out.push_back(it == box.intervals.end() ? interval(-7.0, 7.0) : it->second);
  }
  return out;
}

// The box {names[k]: values[k]}.
domain box_from(const std::vector<std::string>& names, const std::vector<interval>& values) {
  domain box;
  for (std::size_t k = 0; k < names.size(); ++k) box.intervals[names[k]] = values[k];
  return box;
}

// Intervals of every sort that evaluation must carry: points, narrow and wide,
// zero-crossing, half-lines, the whole line, the empty interval, subnormal and huge
// bounds.
interval random_interval(std::mt19937& rng) {
  std::uniform_int_distribution<int> sort(0, 11);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const double a = unit(rng) * 4;
  const double b = unit(rng) * 4;
  switch (sort(rng)) {
    case 0:
      return interval(a);
    case 1:
      return interval::empty();
    case 2:
      return interval::entire();
    case 3:
      return interval(a, kInf);
    case 4:
      return interval(-kInf, a);
    case 5:
      return interval(-DBL_MAX, 1e300 * (a + 5));
    case 6:
      return interval(-4.9e-324, 1e-310);
    case 7:
      return interval(0.0, std::fabs(a));
    default:
      return a < b ? interval(a, a + (b - a) * 1e-3) : interval(b, a);
  }
}

// A copy of tree damaged the ways hand-built trees can be: links to -1, to the
// record itself, to later records or outside the tree; codes outside the language;
// partial-derivative symbols; records linked by several parents.
std::vector<Node> damaged(std::vector<Node> tree, std::mt19937& rng) {
  if (tree.empty()) return tree;
  const int size = static_cast<int>(tree.size());
  std::uniform_int_distribution<int> pick(0, size - 1);
  std::uniform_int_distribution<int> how(0, 7);
  const int faults = 1 + pick(rng) % 3;
  for (int f = 0; f < faults; ++f) {
    Node& node = tree[static_cast<std::size_t>(pick(rng))];
    switch (how(rng)) {
      case 0:
        node.left = -1;
        break;
      case 1:
        node.right = node.number;
        break;
      case 2:
        node.left = size + 3;
        break;
      case 3:
        node.type = 'Z';
        break;
      case 4:
        node.type = 'p';
        node.symbol = "x";
        break;
      case 5:
        // Shares an earlier record with another parent.
        if (node.number > 0) node.right = pick(rng) % node.number;
        break;
      case 6:
        node.left = node.number + 1;
        break;
      default:
        node.type = '\0';
        break;
    }
  }
  return tree;
}

TEST(Compiled, EnclosuresAreThoseOfEvalue) {
  struct Case {
    const char* text;
    domain box;
    interval closed_form;  // the expected enclosure, by hand
  };
  const std::vector<Case> cases = {
      {"(3/2)*(-(y^2)+1)", box_of({{"y", {0, 1}}}), {0, 1.5}},
      {"(x-y)^2", box_of({{"x", {0, 1}}, {"y", {0, 1}}}), {0, 1}},
      {"(x-y)*(x-y)", box_of({{"x", {0, 1}}, {"y", {0, 1}}}), {-1, 1}},
      {"1", {}, {1, 1}},
      {"x", {}, {0, 0}},
      {"x+1", box_of({{"y", {0, 5}}}), {1, 1}},
      // y from 2 to 3.9 meets the whole exponents 2 and 3: the hull of 2^2 and 2^3.
      {"x^y", box_of({{"x", {2, 2}}, {"y", {2, 3.9}}}), {4, 8}},
      {"x^y", box_of({{"x", {2, 2}}, {"y", {3, 3.9}}}), {8, 8}},
      {"x^0.5", box_of({{"x", {2, 3}}}), {1, 1}},
      {"x^y", box_of({{"x", {2, 2}}, {"y", {-2.9, -2.5}}}), {0.25, 0.25}},
      {"x^y", box_of({{"x", {2, 2}}, {"y", {0, kInf}}}), interval::entire()},
      {"2^(1/0)", {}, interval::entire()},
      {"1/x", box_of({{"x", {0, 1}}}), {1, kInf}},
      {"sqr(x)-x/x", box_of({{"x", {-1, 2}}}), {-kInf, kInf}},
      {"sin(x)+cos(x)+tan(x)+atan(x)", box_of({{"x", {0, 0}}}), {1, 1}},
      {"sinh(x)+cosh(x)+exp(x)+ln(x+1)+sqrt(x)", box_of({{"x", {0, 0}}}), {2, 2}},
      {"sqrt(x)", box_of({{"x", {-4, -1}}}), interval::empty()},
      {"x*y", box_of({{"x", interval::empty()}, {"y", {1, 2}}}), interval::empty()},
      {"-x", box_of({{"x", {1, 2}}}), {-2, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const expression e(c.text);
    const std::vector<std::string> names = c.box.variables();
    const compiled_expression compiled(e, names);
    EXPECT_TRUE(same_interval(compiled(c.box), c.closed_form));
    EXPECT_TRUE(identical(compiled(c.box), eval_subtree(e.tree, root_of(e.tree), c.box)));
    EXPECT_TRUE(identical(compiled(values_of(c.box, names)), compiled(c.box)));
  }
}

TEST(Compiled, TreesWithoutARuleGiveTheWholeLine) {
  Node partial;
  partial.type = 'p';
  partial.symbol = "x";
  Node unknown;
  unknown.type = 'Z';
  struct Case {
    const char* name;
    compiled_expression compiled;
  };
  const std::vector<Case> cases = {
      {"default object", compiled_expression()},
      {"empty tree", compiled_expression(expression())},
      {"root past the end", compiled_expression(expression("x").tree, 1)},
      {"negative root", compiled_expression(expression("x").tree, -1)},
      {"partial-derivative symbol", compiled_expression({partial}, 0)},
      {"unknown kind", compiled_expression({unknown}, 0)},
  };
  const domain box = box_of({{"x", {1, 2}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(identical(c.compiled(box), interval::entire()));
  }
}

// Names given for the span evaluation: their order is the caller's, a name the
// expression does not read is skipped, and a variable without a value reads [0, 0].
TEST(Compiled, ValuesFollowTheGivenNames) {
  const expression e("x-2*y");
  struct Case {
    const char* name;
    std::vector<std::string> names;
    std::vector<interval> values;
    interval expected;
  };
  const std::vector<Case> cases = {
      {"in the expression's order", {"x", "y"}, {{1, 2}, {10, 10}}, {-19, -18}},
      {"in the other order", {"y", "x"}, {{10, 10}, {1, 2}}, {-19, -18}},
      {"with an unused name", {"z", "y", "x"}, {{5, 6}, {10, 10}, {1, 2}}, {-19, -18}},
      {"y not named", {"x"}, {{1, 2}}, {1, 2}},
      {"fewer values than names", {"x", "y"}, {{1, 2}}, {1, 2}},
      {"no names", {}, {}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const compiled_expression compiled(e, c.names);
    EXPECT_TRUE(same_interval(compiled(c.values), c.expected));
  }
  EXPECT_EQ(compiled_expression(e).variables(), (std::vector<std::string>{"x", "y"}));
}

// The property the hot loops rely on: over random boxes, for random parsed texts,
// random hand-built trees and damaged copies of both, the compiled enclosure is
// the walk's bit for bit, also when one compiled object is evaluated again and
// again.
TEST(Compiled, MatchesTheWalkBitForBitOnRandomTrees) {
  std::mt19937 rng(20261217);
  const std::vector<std::string> vars = {"x", "y", "z"};
  int compared = 0;
  for (int round = 0; round < 600; ++round) {
    std::vector<Node> tree;
    const int depth = 1 + round % 5;
    switch (round % 4) {
      case 0:
        tree = random_expression(rng, depth, vars).tree;
        break;
      case 1:
        tree = random_symbolic_tree(rng, depth, TreeFlavour::Printable, vars);
        break;
      case 2:
        tree = damaged(random_expression(rng, depth, vars).tree, rng);
        break;
      default:
        tree = damaged(random_symbolic_tree(rng, depth, TreeFlavour::Printable, vars), rng);
        break;
    }
    const int root = root_of(tree) - (round % 7 == 0 && !tree.empty() ? 1 : 0);
    // The box may lack a variable or hold one the tree does not read.
    const std::vector<std::string> names = round % 3 == 0 ? std::vector<std::string>{"y", "w"}
                                                          : std::vector<std::string>{"z", "y", "x"};
    const compiled_expression compiled(tree, root, names);
    for (int b = 0; b < 4; ++b) {
      std::vector<interval> values;
      for (std::size_t k = 0; k < names.size(); ++k) values.push_back(random_interval(rng));
      const domain box = box_from(names, values);
      const interval walk = eval_subtree(tree, root, box);
      SCOPED_TRACE("round " + std::to_string(round) + " over " + exact_text(box));
      ASSERT_TRUE(identical(compiled(box), walk));
      ASSERT_TRUE(identical(compiled(values), walk));
      ++compared;
    }
  }
  EXPECT_EQ(compared, 2400);
}

// A box is read in one pass beside the expression's names in the box's order, or
// searched name by name when it holds many more names. Names here share
// prefixes, hold bytes above 0x7f (which sort after ASCII) or are empty, and the
// expression reads them in an order unlike the box's.
TEST(Compiled, ReadsEveryBoxByItsNames) {
  const std::vector<std::string> read = {"x1", "\xc3\xa9", "x", "", "xa", "X"};
  // The tree (((x1 - é) * x) + "") - (xa * X): a parsed tree whose variables, in
  // record order, are renamed to names outside the language.
  std::vector<Node> tree = expression("(a-b)*c+d-e*f").tree;
  std::size_t renamed = 0;
  for (Node& node : tree) {
    if (node.type == 'V') node.symbol = read[renamed++];
  }
  ASSERT_EQ(renamed, read.size());
  const int root = root_of(tree);
  std::mt19937 rng(5);
  for (int extra = 0; extra <= 40; extra += 4) {
    for (int missing = 0; missing < 3; ++missing) {
      domain box;
      for (std::size_t k = 0; k < read.size(); ++k) {
        if (static_cast<int>(k) % 3 != missing) box.intervals[read[k]] = random_interval(rng);
      }
      // Names the expression does not read, before, between and after its own.
      for (int k = 0; k < extra; ++k) {
        const std::string name = k % 4 == 0   ? "x0" + std::to_string(k)
                                 : k % 4 == 1 ? "\xff" + std::to_string(k)
                                 : k % 4 == 2 ? "A" + std::to_string(k)
                                              : "xb" + std::to_string(k);
        box.intervals[name] = random_interval(rng);
      }
      SCOPED_TRACE(std::to_string(extra) + " more names, over " + exact_text(box));
      const compiled_expression compiled(tree, root);
      const interval walk = eval_subtree(tree, root, box);
      EXPECT_TRUE(identical(compiled(box), walk));
      expression e;
      e.tree = tree;
      EXPECT_TRUE(identical(e.Evalue(box), walk));
    }
  }
}

// The order of names the one-pass read relies on is the box's own.
TEST(Compiled, NamesCompareInTheBoxsOrder) {
  const std::vector<std::string> names = {"",     "x",    "x1", "xa", "X",     "\xc3\xa9",
                                          "\xff", "\x01", "y",  "yy", "y\x80", "a"};
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      const int expected = a.compare(b);
      const int got = compare_names(a, b);
      EXPECT_EQ(got < 0, expected < 0) << '"' << a << "\" vs \"" << b << '"';
      EXPECT_EQ(got == 0, expected == 0) << '"' << a << "\" vs \"" << b << '"';
      EXPECT_EQ(same_name(a, b), a == b);
    }
  }
}

// A power whose exponent is a constant reads the exponent once, when compiled; its
// enclosure is still the rule's: the upper bound truncated toward zero, the whole
// line without an int exponent.
TEST(Compiled, PowersOfAConstantFollowTheExponentRule) {
  const double exponents[] = {2,
                              3,
                              -2,
                              -3,
                              2.9,
                              -2.9,
                              0.5,
                              -0.5,
                              0,
                              1e10,
                              -1e10,
                              2147483647.5,
                              -2147483648.9,
                              kInf,
                              std::numeric_limits<double>::quiet_NaN()};
  std::mt19937 rng(17);
  for (const double n : exponents) {
    // x^n with the constant n set in the record: "x^2" has records x, 2, ^.
    expression e("x^2");
    e.tree[1].value = n;
    const compiled_expression compiled(e, {"x"});
    for (int b = 0; b < 40; ++b) {
      const domain box = box_of({{"x", random_interval(rng)}});
      SCOPED_TRACE("x^" + exact_text(interval(n)) + " over " + exact_text(box));
      const interval walk = eval_subtree(e.tree, root_of(e.tree), box);
      EXPECT_TRUE(identical(compiled(box), walk));
      EXPECT_TRUE(identical(e.Evalue(box), walk));
    }
  }
}

// Parsed trees take a shortcut through the records in order; the same tree behind
// one extra unused record takes the general walk. Both must agree bit for bit.
TEST(Compiled, ParsedTreesAgreeWithTheGeneralWalk) {
  std::mt19937 rng(17);
  const std::vector<std::string> vars = {"x", "y"};
  for (int round = 0; round < 400; ++round) {
    const std::vector<Node> tree = random_expression(rng, 1 + round % 6, vars).tree;
    std::vector<Node> shifted(1);
    shifted[0].type = 'r';
    for (Node node : tree) {
      node.number += 1;
      if (node.left >= 0) node.left += 1;
      if (node.right >= 0) node.right += 1;
      shifted.push_back(node);
    }
    const domain box = box_from(vars, {random_interval(rng), random_interval(rng)});
    SCOPED_TRACE("round " + std::to_string(round) + " over " + exact_text(box));
    ASSERT_TRUE(identical(eval_subtree(tree, root_of(tree), box),
                          eval_subtree(shifted, root_of(shifted), box)));
  }
}

// Evalue keeps compiled programs and finds them again by the tree's contents: a
// tree changed in place must be evaluated as it is now, never as it was.
TEST(Compiled, EvalueSeesTreesChangedInPlace) {
  const domain box = box_of({{"x", {1, 2}}, {"y", {10, 10}}});
  struct Case {
    const char* name;
    void (*change)(std::vector<Node>& tree);  // on the tree of "x+1"
    interval expected;
  };
  // Records of "x+1": 0 x, 1 the constant 1, 2 the sum.
  const std::vector<Case> cases = {
      {"unchanged", [](std::vector<Node>&) {}, {2, 3}},
      {"constant", [](std::vector<Node>& t) { t[1].value = 5; }, {6, 7}},
      {"constant -0 for +0", [](std::vector<Node>& t) { t[1].value = -0.0; }, {1, 2}},
      {"variable name", [](std::vector<Node>& t) { t[0].symbol = "y"; }, {11, 11}},
      {"longer variable name", [](std::vector<Node>& t) { t[0].symbol = "xy"; }, {1, 1}},
      {"variable made a constant",
       [](std::vector<Node>& t) {
         t[0].type = 'r';
         t[0].value = 4;
       },
       {5, 5}},
      {"kind", [](std::vector<Node>& t) { t[2].type = '*'; }, {1, 2}},
      {"link", [](std::vector<Node>& t) { t[2].right = 0; }, {2, 4}},
      {"link outside the tree", [](std::vector<Node>& t) { t[2].right = 7; }, interval::entire()},
      {"record added",
       [](std::vector<Node>& t) {
         Node negation;
         negation.type = 'N';
         negation.left = 2;
         negation.number = 3;
         t.push_back(negation);
       },
       {-3, -2}},
  };
  expression e("x+1");
  const std::vector<Node> original = e.tree;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e.tree = original;
    EXPECT_TRUE(same_interval(e.Evalue(box), {2, 3}));  // the original, kept
    c.change(e.tree);
    EXPECT_TRUE(identical(e.Evalue(box), eval_subtree(e.tree, root_of(e.tree), box)));
    EXPECT_TRUE(same_interval(e.Evalue(box), c.expected));
  }
}

// More expressions than programs are kept, in turn, and trees too large to keep:
// every Evalue is the walk's enclosure bit for bit.
TEST(Compiled, EvalueMatchesTheWalkAcrossManyTrees) {
  std::mt19937 rng(99);
  const std::vector<std::string> vars = {"x", "y"};
  std::vector<expression> expressions;
  for (int k = 0; k < 9; ++k) {
    expression e;
    e.tree = k % 3 == 2 ? damaged(random_expression(rng, 2 + k % 4, vars).tree, rng)
                        : random_expression(rng, 2 + k % 6, vars).tree;
    expressions.push_back(e);
  }
  expression large("x");
  for (int k = 0; k < 100; ++k) large = large + expression("y");
  ASSERT_GT(large.tree.size(), 64u);
  expressions.push_back(large);
  for (int round = 0; round < 300; ++round) {
    expression& e = expressions[static_cast<std::size_t>(round) % expressions.size()];
    const domain box = box_from(vars, {random_interval(rng), random_interval(rng)});
    SCOPED_TRACE("round " + std::to_string(round) + " over " + exact_text(box));
    ASSERT_TRUE(identical(e.Evalue(box), eval_subtree(e.tree, root_of(e.tree), box)));
  }
}

}  // namespace
