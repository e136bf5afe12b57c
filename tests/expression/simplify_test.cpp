// Simplification: the nine identity rules, one rewrite per call at the highest
// position, records overwritten in place, and the text rebuilt by Simplify.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "expression/expression.h"
#include "tests/support/random_tree_symbolic.h"
#include "tests/support/same_tree.h"

namespace {

struct TextCase {
  const char* source;
  const char* simplified;
};

TEST(Simplify, TextsAfterSimplification) {
  const TextCase cases[] = {
      {"x*1", "x"},
      {"1*x", "x"},
      {"x+0", "x"},
      {"0+x", "x"},
      {"x-0", "x"},
      {"x^1", "x"},
      {"0*x", "0"},
      {"x*0", "0"},
      {"-0", "0"},
      {"1*0", "0"},
      {"0*1", "0"},
      {"(x+0)*1", "x"},
      {"x*0*y", "0"},
      {"--0", "0"},
      {"sin(x*1)+cos(0+y)", "sin(x)+cos(y)"},
      {"x*1.0", "x"},
      {"x*1e0", "x"},
      {"x*0.0", "0"},
      // Nothing to rewrite: only the printer's rendering changes.
      {"0-x", "(0)-(x)"},
      {"x/1", "(x)/(1)"},
      {"0/x", "(0)/(x)"},
      {"x^0", "(x)^(0)"},
      {"1^x", "(1)^(x)"},
      {"2+3", "2+3"},
      {"2*3", "(2)*(3)"},
      {"-2", "(-(2))"},
      {"--x", "(-((-(x))))"},
      {"x*1.0000001", "(x)*(1)"},
      {"2*x+1", "(2)*(x)+1"},
      {"x*partial_y+0*partial_z", "(x)*partial_y"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.source);
    expression e(c.source);
    const std::size_t size = e.tree.size();
    const std::set<std::string> variables = e.variables;
    e.Simplify();
    EXPECT_EQ(e.text, c.simplified);
    EXPECT_EQ(e.tree.size(), size);
    EXPECT_EQ(e.variables, variables);
  }
}

TEST(Simplify, RootBecomesACopyNumberedByItsPosition) {
  expression e("x*1");
  ASSERT_EQ(e.tree.size(), 3u);
  e.Simplify();
  ASSERT_EQ(e.tree.size(), 3u);
  const Node& root = e.tree[2];
  EXPECT_EQ(root.type, 'V');
  EXPECT_EQ(root.symbol, "x");
  EXPECT_STREQ(root.name, "x");
  EXPECT_EQ(root.number, 2);
  EXPECT_EQ(root.left, -1);
  EXPECT_EQ(root.right, -1);
  EXPECT_EQ(root.reserved, -1);
  // The operands stay where they were.
  EXPECT_EQ(e.tree[0].type, 'V');
  EXPECT_EQ(e.tree[1].type, 'r');
}

// Each call rewrites one node, always the highest match, and unreachable records
// are scanned like the others.
TEST(Simplify, OneRewritePerCallFromTheHighestPosition) {
  expression e("(x+0)*1");  // 0 x; 1 r0; 2 +(0,1); 3 r1; 4 *(2,3)
  ASSERT_EQ(e.tree.size(), 5u);

  EXPECT_FALSE(e.simplify());  // the product becomes a copy of the sum
  EXPECT_EQ(e.tree[4].type, '+');
  EXPECT_EQ(e.tree[4].left, 0);
  EXPECT_EQ(e.tree[4].right, 1);
  EXPECT_EQ(e.tree[4].number, 4);
  EXPECT_EQ(e.tree[2].type, '+');

  EXPECT_FALSE(e.simplify());  // that copy becomes x
  EXPECT_EQ(e.tree[4].type, 'V');
  EXPECT_EQ(e.tree[2].type, '+');

  EXPECT_FALSE(e.simplify());  // the unreachable sum at 2 is rewritten too
  EXPECT_EQ(e.tree[2].type, 'V');
  EXPECT_EQ(e.tree[2].number, 2);

  EXPECT_TRUE(e.simplify());
  EXPECT_EQ(e.text, "(x+0)*1");  // simplify alone leaves the text
}

TEST(Simplify, BinaryRulesComeBeforeTheNegationRuleAndInOrder) {
  // 0*0: rule 6 (left zero) wins over rule 7; both give a zero, but from
  // different positions.
  expression product("0*0");  // 0 r0; 1 r0; 2 *(0,1)
  product.tree[0].symbol = "left";
  product.tree[1].symbol = "right";
  EXPECT_FALSE(product.simplify());
  EXPECT_EQ(product.tree[2].symbol, "left");

  // 1*1: rule 1 copies the right operand.
  expression ones("1*1");
  ones.tree[0].symbol = "left";
  ones.tree[1].symbol = "right";
  EXPECT_FALSE(ones.simplify());
  EXPECT_EQ(ones.tree[2].symbol, "right");

  // 0+0: rule 3 (right zero, copy left) comes before rule 5.
  expression sum("0+0");
  sum.tree[0].symbol = "left";
  sum.tree[1].symbol = "right";
  EXPECT_FALSE(sum.simplify());
  EXPECT_EQ(sum.tree[2].symbol, "left");
}

TEST(Simplify, ExactComparisonWithTheConstants) {
  expression nan_factor("x*1");
  nan_factor.tree[1].value = std::nan("");
  EXPECT_TRUE(nan_factor.simplify());

  expression negative_zero("x+0");
  negative_zero.tree[1].value = -0.0;
  EXPECT_FALSE(negative_zero.simplify());
  EXPECT_EQ(negative_zero.tree[2].type, 'V');
}

TEST(Simplify, EmptyTreeAndTreeWithoutRewrites) {
  expression empty;
  empty.text = "stale";
  EXPECT_TRUE(empty.simplify());
  empty.Simplify();
  EXPECT_EQ(empty.text, "");
  EXPECT_TRUE(empty.tree.empty());

  expression plain("2*x+1");
  EXPECT_EQ(plain.text, "2*x+1");
  plain.Simplify();
  EXPECT_EQ(plain.text, "(2)*(x)+1");
}

// Links that do not point below their node are not operands: no rule reads
// through them and nothing loops.
TEST(Simplify, LinksThatDoNotPointDownAreNoOperands) {
  expression e;
  Node one;
  one.type = 'r';
  one.value = 1;
  Node product;
  product.type = '*';
  product.left = 1;   // itself
  product.right = 2;  // above it
  product.number = 1;
  Node negation;
  negation.type = 'N';
  negation.left = 7;  // outside the tree
  negation.number = 2;
  e.tree = {one, product, negation};
  EXPECT_TRUE(e.simplify());
  e.Simplify();
  EXPECT_EQ(e.tree.size(), 3u);
  EXPECT_EQ(e.tree[1].type, '*');
}

// A record copied up keeps its links that were no operands where it stood: here
// the products at 3 and 4 would otherwise hand each other's links up and down
// for ever.
TEST(Simplify, CopiedRecordsKeepTheirMissingOperandsMissing) {
  auto binary = [](char type, int number, int left, int right) {
    Node n;
    n.type = type;
    n.number = number;
    n.left = left;
    n.right = right;
    return n;
  };
  Node one;
  one.type = 'r';
  one.value = 1;
  Node zero;
  zero.type = 'r';
  zero.value = 0;
  zero.number = 2;
  expression e;
  e.tree = {one,
            binary('*', 1, 0, 3),
            zero,
            binary('*', 3, 0, 4),
            binary('*', 4, 0, 1),
            binary('*', 5, 0, 1)};
  int calls = 0;
  while (!e.simplify() && calls < 100) ++calls;
  EXPECT_LT(calls, 100);
  e.Simplify();
  EXPECT_EQ(e.tree.size(), 6u);
  EXPECT_TRUE(e.simplify());
}

// Simplify makes exactly the rewrites that repeated single scans make, keeps the
// length, leaves nothing to rewrite, and keeps the value wherever the original is
// defined.
TEST(SimplifyProperty, RandomTreesMatchRepeatedScansAndKeepValues) {
  std::mt19937 rng(20240611);
  const std::vector<std::string> vars{"x", "y"};
  std::uniform_real_distribution<double> coordinate(-2.0, 2.0);
  int rewritten_trees = 0;
  int compared_values = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    expression original;
    original.tree = random_symbolic_tree(rng, 1 + trial % 7, TreeFlavour::Identities, vars);
    original.variables_eq();
    SCOPED_TRACE(testing::Message() << "trial " << trial);

    expression stepwise = original;
    const std::size_t size = original.tree.size();
    std::size_t calls = 0;
    while (!stepwise.simplify()) {
      ++calls;
      ASSERT_LE(calls, size * size) << "simplify does not terminate";
    }
    if (calls > 0) ++rewritten_trees;

    expression whole = original;
    whole.Simplify();
    ASSERT_TRUE(same_tree(whole.tree, stepwise.tree));
    EXPECT_EQ(whole.tree.size(), size);
    EXPECT_TRUE(whole.simplify());
    for (std::size_t k = 0; k < size; ++k) ASSERT_EQ(whole.tree[k].number, static_cast<int>(k));
    EXPECT_EQ(whole.text, Arbre2Chaine(whole.tree, static_cast<int>(size) - 1));
    EXPECT_EQ(whole.variables, original.variables);

    const int root = static_cast<int>(size) - 1;
    for (int p = 0; p < 4; ++p) {
      const std::map<std::string, double> at{{"x", coordinate(rng)}, {"y", coordinate(rng)}};
      const double before = point_value(original.tree, root, at);
      if (!std::isfinite(before)) continue;
      ASSERT_EQ(point_value(whole.tree, root, at), before) << original.text;
      ++compared_values;
    }
  }
  EXPECT_GT(rewritten_trees, 1000);
  EXPECT_GT(compared_values, 3000);
}

// A long chain with rewrites at every level: one pass over a sum of many
// simplifiable terms.
TEST(SimplifyProperty, LongChainOfRewrites) {
  std::string text = "x*1";
  for (int k = 0; k < 10000; ++k) text += "+0*y+x^1";
  expression e(text);
  const std::size_t size = e.tree.size();
  e.Simplify();
  EXPECT_EQ(e.tree.size(), size);
  std::string expected = "x";
  for (int k = 0; k < 10000; ++k) expected += "+x";
  EXPECT_EQ(e.text, expected);
  EXPECT_TRUE(e.simplify());
}

}  // namespace
