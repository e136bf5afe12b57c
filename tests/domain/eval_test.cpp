/*
 * Checks interval evaluation of expression trees through both Eval, which takes a tree and a root
 * index, and expression::Evalue, which evaluates the whole tree. The cases cover enclosures worked
 * out by hand, the whole line for trees or nodes without a rule, evaluation from an inner node,
 * leaving the caller's data untouched, very deep chains, and containment of point values checked
 * against a plain-double reference. Trees built by hand keep children before parents, and each
 * record's number equals its position, as in parsed trees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "domain/domain.h"
#include "expression/expression.h"
#include "tests/support/boxes.h"
#include "tests/support/node_builder.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();

// Appends node to tree with its own index and returns that index.
int append(std::vector<Node>& tree, Node node) {
  // Overwrites whatever number the node builder set, so the record's number always matches the
  // index it is stored at.
  node.number = static_cast<int>(tree.size());
  tree.push_back(node);
  return node.number;
}

TEST(Eval, EnclosesTheExpressionOverTheBox) {
  struct Case {
    const char* text;
    domain box;
    interval expected;
  };
  // A variable missing from the box reads [0, 0]: "x" over the empty box gives 0 and "x+1" over a
  // box of y alone gives 1. The exponent is truncated toward zero, so x^0.5 becomes x^0 = [1, 1].
  // 1/x gives [1, inf] when x touches zero from one side, and the whole line when x crosses zero.
  const std::vector<Case> cases = {
      {"(3/2)*(-(y^2)+1)", box_of({{"y", {0, 1}}}), {0, 1.5}},
      {"(x-y)^2", box_of({{"x", {0, 1}}, {"y", {0, 1}}}), {0, 1}},
      {"(x-y)*(x-y)", box_of({{"x", {0, 1}}, {"y", {0, 1}}}), {-1, 1}},
      {"1", box_of({{"x", {3, 4}}}), {1, 1}},
      {"1", {}, {1, 1}},
      {"x", {}, {0, 0}},
      {"x+1", box_of({{"y", {0, 5}}}), {1, 1}},
      {"-x", box_of({{"x", {1, 2}}}), {-2, -1}},
      {"x-y", box_of({{"x", {1, 2}}, {"y", {0, 5}}}), {-4, 2}},
      {"1/x", box_of({{"x", {-1, 1}}}), interval::entire()},
      {"1/x", box_of({{"x", {0, 1}}}), {1, kInf}},
      {"1/x", box_of({{"x", {1, 2}}}), {0.5, 1}},
      // y from 2 to 3.9 meets the whole exponents 2 and 3: the hull of 2^2 and 2^3.
      {"x^y", box_of({{"x", {2, 2}}, {"y", {2, 3.9}}}), {4, 8}},
      {"x^y", box_of({{"x", {2, 2}}, {"y", {3, 3.9}}}), {8, 8}},
      {"x^0.5", box_of({{"x", {2, 3}}}), {1, 1}},
      {"x^(-2)", box_of({{"x", {2, 2}}}), {0.25, 0.25}},
      {"x^y", box_of({{"x", {2, 2}}, {"y", {-2.9, -2.5}}}), {0.25, 0.25}},  // n = -2
      {"x^2", box_of({{"x", {-1, 2}}}), {0, 4}},
      {"sqr(x)", box_of({{"x", {-1, 2}}}), {0, 4}},
      {"exp(x)", box_of({{"x", {0, 0}}}), {1, 1}},
      {"ln(x)", box_of({{"x", {1, 1}}}), {0, 0}},
      {"ln(x)", box_of({{"x", {-2, -1}}}), interval::empty()},
      {"sqrt(x)", box_of({{"x", {4, 9}}}), {2, 3}},
      {"sqrt(x)", box_of({{"x", {-4, -1}}}), interval::empty()},
      {"sin(x)+cos(x)", box_of({{"x", {0, 0}}}), {1, 1}},
      {"sinh(x)+cosh(x)", box_of({{"x", {0, 0}}}), {1, 1}},
      {"atan(x)", box_of({{"x", {0, 0}}}), {0, 0}},
      {"tan(x)", box_of({{"x", {0, 0}}}), {0, 0}},
      {"tan(x)", box_of({{"x", {1, 2}}}), interval::entire()},  // reaches pi/2
      {"x*y", box_of({{"x", interval::empty()}, {"y", {1, 2}}}), interval::empty()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    expression e(c.text);
    ASSERT_FALSE(e.tree.empty());
    EXPECT_TRUE(same_interval(e.Evalue(c.box), c.expected));
    // Parsed trees put the root last, so both entry points must agree on the same last index.
    EXPECT_TRUE(
        same_interval(Eval(e.tree, static_cast<int>(e.tree.size()) - 1, c.box), c.expected));
  }
}

TEST(Eval, PowerWithoutAnIntegerExponentIsTheWholeLine) {
  struct Case {
    const char* name;
    interval exponent;
  };
  // The exponent's bounds must give an int after truncation. 3e9 and 2147483648.0 lie above
  // 2147483647, and -2147483649 lies below -2147483648. In those cases, and for an empty exponent
  // with no integer at all, the result is the whole line rather than a guess.
  const std::vector<Case> cases = {
      {"empty exponent", interval::empty()},
      {"unbounded exponent", {0, kInf}},
      {"above the int range", {0, 3e9}},
      {"below the int range", {-3e9, -2.5e9}},
      {"first double past the int range", {0, 2147483648.0}},
      {"first double below the int range", {-2147483650.0, -2147483649.0}},
  };
  const expression e("x^y");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(same_interval(Eval(e.tree, static_cast<int>(e.tree.size()) - 1,
                                   box_of({{"x", {2, 2}}, {"y", c.exponent}})),
                              interval::entire()));
  }
}

TEST(Eval, NodesWithoutARuleGiveTheWholeLine) {
  struct Case {
    const char* name;
    std::vector<Node> tree;
    int index;
  };
  Node unknown = constant_node(1);
  unknown.type = 'Z';
  const Node partial = symbol_node('p', "x");
  std::vector<Node> loop{constant_node(1), make_node('N', 0, 1)};
  // make_node's second argument is the record number, and its third is the left link 1.
  // Renumbering the record to 1 makes its link name the record itself.
  loop[1].number = 1;
  const std::vector<Case> cases = {
      {"partial-derivative symbol", {partial}, 0},
      {"unknown kind", {unknown}, 0},
      {"default node", {Node()}, 0},
      {"empty tree", {}, -1},
      {"index past the end", {constant_node(1)}, 1},
      {"negative index", {constant_node(1)}, -1},
      {"missing operand", {constant_node(1), make_node('+', 0, 0, -1)}, 1},
      {"link to itself", loop, 1},
      {"link to a later node", {make_node('N', 0, 1), constant_node(1)}, 0},
  };
  // Each malformed tree or index must give the whole line instead of reading outside the vector or
  // looping. The last check gives the same result for a default expression, whose tree is empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(same_interval(Eval(c.tree, c.index, box_of({{"x", {1, 2}}})), interval::entire()));
  }
  EXPECT_TRUE(same_interval(expression().Evalue(box_of({{"x", {1, 2}}})), interval::entire()));
}

TEST(Eval, EvaluatesAnInnerSubtreeOnItsOwn) {
  const expression e("(3/2)*(-(y^2)+1)");
  // Children come before parents: find the negation node and evaluate from it.
  int negation = -1;
  // Keeps the last negation found; this text has only one. -(y^2) over y in [0, 1] is [-1, 0].
  for (const Node& n : e.tree) {
    if (n.type == 'N') negation = n.number;
  }
  ASSERT_GE(negation, 0);
  EXPECT_TRUE(same_interval(Eval(e.tree, negation, box_of({{"y", {0, 1}}})), interval(-1, 0)));
}

TEST(Eval, LeavesTheCallersTreeAndBoxUnchanged) {
  expression e("x*y+z");
  const std::vector<Node> tree_before = e.tree;
  domain box = box_of({{"x", {1, 2}}});
  const domain box_before = box;
  // y and z are absent and read [0, 0], so x*y+z is [0, 0] even though x spans [1, 2].
  EXPECT_TRUE(same_interval(e.Evalue(box), interval(0, 0)));
  EXPECT_TRUE(same_box(box, box_before));
  EXPECT_TRUE(
      same_interval(Eval(e.tree, static_cast<int>(e.tree.size()) - 1, box), interval(0, 0)));
  EXPECT_TRUE(same_box(box, box_before));
  ASSERT_EQ(e.tree.size(), tree_before.size());
  for (std::size_t k = 0; k < e.tree.size(); ++k) {
    // Only kind and symbol are compared, which is enough to catch rewriting of records.
    EXPECT_EQ(e.tree[k].type, tree_before[k].type);
    EXPECT_EQ(e.tree[k].symbol, tree_before[k].symbol);
  }
}

TEST(Eval, DeepChainsNeedNoDeepNativeStack) {
  // A recursive walk with one native frame per level would need 100000 nested calls. These chains
  // check that Eval still returns the exact value.
  constexpr int kLength = 100000;
  // Every operation node below shares the leaf at index 0 as its other operand, so a
  // chain of kLength operations takes kLength + 1 records.
  // Left-deep: ((1 + 1) + 1) + ...
  std::vector<Node> sums;
  sums.reserve(kLength + 1);
  int root = append(sums, constant_node(1));
  // The number argument 0 is replaced by append. The left link is the previous root and the right
  // link is the shared leaf at index 0, so each sum adds 1: 100000 additions to 1 give 100001.
  for (int k = 0; k < kLength; ++k) root = append(sums, make_node('+', 0, root, 0));
  EXPECT_TRUE(same_interval(Eval(sums, root, {}), interval(kLength + 1, kLength + 1)));
  // Right-deep: x - (x - (... - (x - x))); after k subtractions the value is 0 for
  // odd k and x for even k.
  std::vector<Node> differences;
  differences.reserve(kLength + 1);
  root = append(differences, variable_node("x"));
  for (int k = 0; k < kLength; ++k) root = append(differences, make_node('-', 0, 0, root));
  EXPECT_TRUE(
      same_interval(Eval(differences, root, box_of({{"x", {0.5, 0.5}}})), interval(0.5, 0.5)));
  // Unary: kLength negations.
  std::vector<Node> negations;
  negations.reserve(kLength + 1);
  root = append(negations, constant_node(3));
  for (int k = 0; k < kLength; ++k) root = append(negations, make_node('N', 0, root));
  // An even number of negations, 100000, leaves the constant 3 unchanged.
  EXPECT_TRUE(same_interval(Eval(negations, root, {}), interval(3, 3)));
}

// Plain double value of the subtree at index, the variables at the given point.
double point_value(const std::vector<Node>& tree, int index, double x, double y) {
  // Recurses without checking indices or depth, so it is only applied to the parsed trees of the
  // texts below. Any variable not named "x" reads y.
  const Node& n = tree[static_cast<std::size_t>(index)];
  const auto l = [&] { return point_value(tree, n.left, x, y); };
  const auto r = [&] { return point_value(tree, n.right, x, y); };
  switch (n.type) {
    case '+':
      return l() + r();
    case '-':
      return l() - r();
    case '*':
      return l() * r();
    case '/':
      return l() / r();
    case 'P':
      // Truncating the exponent toward zero mirrors Eval's power rule, so that "y^(-2)" and "x^3"
      // give comparable values.
      return std::pow(l(), std::trunc(r()));
    case 'N':
      return -l();
    case 'S':
      return std::sin(l());
    case 'C':
      return std::cos(l());
    case 'T':
      return std::tan(l());
    case 'A':
      return std::atan(l());
    case 'E':
      return std::exp(l());
    case 'L':
      return std::log(l());
    case 'R':
      return std::sqrt(l());
    case '2':
      return l() * l();
    case 'h':
      return std::cosh(l());
    case 'i':
      return std::sinh(l());
    case 'r':
      return n.value;
    case 'V':
      return n.symbol == "x" ? x : y;
    default:
      ADD_FAILURE() << "unexpected kind " << n.type;
      return 0;
  }
}

// Random sub-boxes of [0.1, 2]^2 and random points in them: the value at the point
// lies in the enclosure over the box (within the rounding of the plain-double
// reference), and the enclosure over the point box lies in it (isotonicity).
TEST(Eval, ContainsTheValueAtEveryPointOfTheBox) {
  const std::vector<const char*> texts = {
      "(3/2)*(-(y^2)+1)",          "(x-y)^2",           "sin(x)*cos(y)+exp(x-y)", "ln(x+y)/sqrt(x)",
      "sinh(x)-cosh(y)+atan(x*y)", "tan(x/2)+sqr(y-1)", "x^3-2*x*y+y^(-2)",       "1/(x-y)",
  };
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> where(0.1, 2.0);
  std::uniform_real_distribution<double> fraction(0.0, 1.0);
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const expression e(text);
    const int root = static_cast<int>(e.tree.size()) - 1;
    for (int trial = 0; trial < 200; ++trial) {
      // Four independent draws in [0.1, 2], swapped where needed so that each pair forms an
      // ordered interval.
      double x0 = where(random), x1 = where(random), y0 = where(random), y1 = where(random);
      if (x0 > x1) std::swap(x0, x1);
      if (y0 > y1) std::swap(y0, y1);
      const interval enclosure = Eval(e.tree, root, box_of({{"x", {x0, x1}}, {"y", {y0, y1}}}));
      for (int point = 0; point < 5; ++point) {
        const double x = x0 + fraction(random) * (x1 - x0);
        const double y = y0 + fraction(random) * (y1 - y0);
        // x0 + f*(x1 - x0) can round just past x1, and such a point is not inside the box, so it
        // is skipped.
        if (!(x >= x0 && x <= x1 && y >= y0 && y <= y1)) continue;
        const interval at_point = Eval(e.tree, root, box_of({{"x", {x, x}}, {"y", {y, y}}}));
        // Isotonicity: the enclosure over the degenerate point box must lie within the enclosure
        // over the whole box.
        EXPECT_TRUE(at_point.subset(enclosure))
            << exact_text(at_point) << " not in " << exact_text(enclosure);
        const double value = point_value(e.tree, root, x, y);
        // Non-finite reference values are skipped; for example 1/(x-y) gives an infinity when the
        // point has x equal to y.
        if (!std::isfinite(value)) continue;
        // The relative slack of 1e-12 absorbs rounding in the plain-double reference, which is not
        // computed with outward rounding.
        const double slack = 1e-12 * (1 + std::fabs(value));
        EXPECT_TRUE(enclosure.inf() <= value + slack && value - slack <= enclosure.sup())
            << value << " not in " << exact_text(enclosure) << " at (" << x << ", " << y << ")";
      }
    }
  }
}

TEST(Eval, ExtraVariablesInTheBoxChangeNothing) {
  const std::vector<const char*> texts = {"(3/2)*(-(y^2)+1)", "(x-y)^2", "sin(x)*exp(y)", "x/y"};
  const domain small = box_of({{"x", {0.25, 1.5}}, {"y", {-0.5, 2}}});
  domain large = small;
  large.intervals["a"] = interval(-7, 9);
  // Unread names hold an empty interval and the whole line. Neither may leak into the result: the
  // empty component must not make the enclosure empty, and the whole line must not widen it.
  large.intervals["w"] = interval::empty();
  large.intervals["z"] = interval::entire();
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    expression e(text);
    EXPECT_TRUE(same_interval(e.Evalue(large), e.Evalue(small)));
  }
}

}  // namespace
