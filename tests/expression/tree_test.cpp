// Every tree walker reads a malformed tree by one rule: a link that is -1, out of
// range or not below its node is an absent operand. Random trees get random bad
// links; each walker must then answer exactly as on the same tree with those
// links cleared to -1, and a reachable absent operand must give the answers of
// "nothing known" (the whole line, NaN coefficients).
#include "expression/detail/tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "domain/domain.h"
#include "domain/taylor.h"
#include "expression/detail/derive.h"
#include "expression/detail/dot.h"
#include "expression/detail/latex.h"
#include "expression/detail/print.h"
#include "expression/expression.h"
#include "tests/support/random_tree_symbolic.h"
#include "tests/support/same_tree.h"

using namespace expression_detail;

namespace {

// The operand count of each kind, written out here so that the reference below
// does not read the toolkit's own table.
int reference_arity(char type) {
  switch (type) {
    case '+':
    case '-':
    case '*':
    case '/':
    case 'P':
      return 2;
    case 'N':
    case 'S':
    case 'C':
    case 'T':
    case 'A':
    case 'E':
    case 'L':
    case 'R':
    case '2':
    case 'h':
    case 'i':
      return 1;
    default:
      return 0;
  }
}

bool reference_link_ok(int node, int link) {
  return link >= 0 && link < node;
}

// The same tree with every link that names no operand cleared to -1 (leaves keep
// no links at all).
std::vector<Node> repaired(std::vector<Node> tree) {
  for (int i = 0; i < static_cast<int>(tree.size()); ++i) {
    Node& n = tree[i];
    const int arity = reference_arity(n.type);
    if (arity < 1 || !reference_link_ok(i, n.left)) n.left = -1;
    if (arity < 2 || !reference_link_ok(i, n.right)) n.right = -1;
  }
  return tree;
}

// True when some record under i lacks an operand its kind needs.
bool has_absent_operand(const std::vector<Node>& tree, int i) {
  const Node& n = tree[i];
  const int arity = reference_arity(n.type);
  const int links[2] = {n.left, n.right};
  for (int side = 0; side < arity; ++side) {
    if (!reference_link_ok(i, links[side])) return true;
    if (has_absent_operand(tree, links[side])) return true;
  }
  return false;
}

// The V names under i, an exponent's names left out.
void reference_names(const std::vector<Node>& tree, int i, std::set<std::string>& names) {
  const Node& n = tree[i];
  if (n.type == 'V' || n.type == 'p') names.insert(n.symbol);
  const int arity = n.type == 'P' ? 1 : reference_arity(n.type);
  if (arity >= 1 && reference_link_ok(i, n.left)) reference_names(tree, n.left, names);
  if (arity >= 2 && reference_link_ok(i, n.right)) reference_names(tree, n.right, names);
}

// Gives a random operand link of a random operator record one of the bad values:
// -1, negative, past the end, the record itself, or a record above it.
void break_a_link(std::vector<Node>& tree, std::mt19937& rng) {
  std::vector<int> operators;
  for (int i = 0; i < static_cast<int>(tree.size()); ++i) {
    if (reference_arity(tree[i].type) > 0) operators.push_back(i);
  }
  if (operators.empty()) return;
  const int i = operators[std::uniform_int_distribution<std::size_t>(0, operators.size() - 1)(rng)];
  Node& n = tree[i];
  int& link = reference_arity(n.type) == 2 && rng() % 2 ? n.right : n.left;
  const int size = static_cast<int>(tree.size());
  switch (rng() % 5) {
    case 0:
      link = -1;
      break;
    case 1:
      link = -7;
      break;
    case 2:
      link = size + static_cast<int>(rng() % 4);
      break;
    case 3:
      link = i;
      break;
    case 4:
      link = i + 1 < size ? std::uniform_int_distribution<int>(i + 1, size - 1)(rng) : i;
      break;
  }
}

std::string dot_text(const std::vector<Node>& tree) {
  std::ostringstream out;
  write_dot(out, tree);
  return out.str();
}

std::string latex_text(const std::vector<Node>& tree) {
  std::ostringstream out;
  write_latex_drawing(out, tree, root_of(tree));
  return out.str();
}

bool same_interval(const interval& a, const interval& b) {
  if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && b.isEmpty();
  return a.inf() == b.inf() && a.sup() == b.sup();
}

bool same_doubles(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (!(a[k] == b[k] || (std::isnan(a[k]) && std::isnan(b[k])))) return false;
  }
  return true;
}

bool same_intervals(const std::vector<interval>& a, const std::vector<interval>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (!same_interval(a[k], b[k])) return false;
  }
  return true;
}

TEST(TreeRule, LinksNamingNoOperandAreAbsent) {
  std::vector<Node> tree(3);
  tree[0].type = 'r';
  tree[1].type = 'N';
  tree[1].left = 0;
  tree[2].type = '+';
  tree[2].left = 1;
  tree[2].right = 2;
  struct Case {
    const char* name;
    int node;
    int link;
    int operand;
  };
  const Case cases[] = {
      {"below", 2, 1, 1},         {"lowest", 2, 0, 0},       {"none", 2, -1, -1},
      {"negative", 2, -7, -1},    {"itself", 2, 2, -1},      {"above", 1, 2, -1},
      {"past the end", 2, 3, -1}, {"far past", 2, 1000, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(operand(tree, c.node, c.link), c.operand);
  }
  EXPECT_EQ(operand(tree, 2, Side::Left), 1);
  EXPECT_EQ(operand(tree, 2, Side::Right), -1);
  EXPECT_EQ(root_of(tree), 2);
  EXPECT_EQ(root_of({}), -1);
}

TEST(TreeRuleProperty, EveryWalkerReadsBadLinksAsAbsent) {
  std::mt19937 rng(20261217);
  const std::vector<std::string> vars{"x", "y"};
  domain box;
  box.intervals["x"] = interval(0.25, 0.5);
  box.intervals["y"] = interval(-0.5, 0.75);
  taylor u;
  u.series["x"] = {interval(0.3), interval(1.0), interval(0.0), interval(0.0)};
  u.series["y"] = {interval(-0.2, 0.1), interval(0.5), interval(0.25), interval(0.0)};
  int with_absent = 0;
  for (int trial = 0; trial < 600; ++trial) {
    expression bad;
    bad.tree = random_symbolic_tree(rng, 1 + trial % 5, TreeFlavour::Printable, vars);
    const int breaks = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < breaks; ++k) break_a_link(bad.tree, rng);
    expression good;
    good.tree = repaired(bad.tree);
    const int root = root_of(bad.tree);
    SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << tree_text(good.tree, root));

    // Printing, variables, copies, derivatives and exports read the same records.
    EXPECT_EQ(tree_text(bad.tree, root), tree_text(good.tree, root));
    std::set<std::string> names;
    reference_names(good.tree, root, names);
    EXPECT_EQ(tree_variables(bad.tree, root), names);
    std::vector<Node> bad_copy;
    std::vector<Node> good_copy;
    copy_subtree(bad.tree, root, bad_copy);
    copy_subtree(good.tree, root, good_copy);
    EXPECT_TRUE(same_tree(bad_copy, good_copy));
    std::vector<Node> bad_derivative;
    std::vector<Node> good_derivative;
    derive_subtree(bad.tree, root, "x", bad_derivative);
    derive_subtree(good.tree, root, "x", good_derivative);
    EXPECT_TRUE(same_tree(bad_derivative, good_derivative));
    EXPECT_EQ(dot_text(bad.tree), dot_text(good.tree));
    EXPECT_EQ(latex_text(bad.tree), latex_text(good.tree));

    // The evaluations agree too, and an absent operand means nothing is known.
    const interval value = bad.Evalue(box);
    const std::vector<double> point = bad.taylor_f(box, 3);
    const std::vector<interval> series = bad.taylor_ode(u, 3);
    EXPECT_TRUE(same_interval(value, good.Evalue(box)));
    EXPECT_TRUE(same_doubles(point, good.taylor_f(box, 3)));
    EXPECT_TRUE(same_intervals(series, good.taylor_ode(u, 3)));
    if (has_absent_operand(good.tree, root)) {
      ++with_absent;
      EXPECT_TRUE(same_interval(value, interval::entire()));
      ASSERT_EQ(point.size(), 4U);
      for (double c : point) EXPECT_TRUE(std::isnan(c));
      ASSERT_EQ(series.size(), 4U);
      for (const interval& c : series) EXPECT_TRUE(same_interval(c, interval::entire()));
    }
  }
  // Most broken links lie under the root: the absent case is well exercised.
  EXPECT_GT(with_absent, 300);
}

// A negation linked to a later record reads as a negation of nothing everywhere.
TEST(TreeRule, NegationLinkedUpwardsIsAbsentEverywhere) {
  expression e("-5");
  ASSERT_EQ(e.tree.size(), 2U);
  std::swap(e.tree[0], e.tree[1]);  // the negation first, its operand above it
  e.tree[0].left = 1;
  e.tree[0].number = 0;
  e.tree[1].number = 1;
  const int negation = 0;
  domain box;
  EXPECT_TRUE(same_interval(Eval(e.tree, negation, box), interval::entire()));
  for (double c : Taylor(e.tree, negation, box, 2)) EXPECT_TRUE(std::isnan(c));
  for (const interval& c : Taylor_ode(e.tree, negation, taylor(), 2)) {
    EXPECT_TRUE(same_interval(c, interval::entire()));
  }
  EXPECT_EQ(Arbre2Chaine(e.tree, negation), "(-())");
  std::vector<Node> copy;
  EXPECT_EQ(copy_subtree(e.tree, negation, copy), 0);
  ASSERT_EQ(copy.size(), 1U);
  EXPECT_EQ(copy[0].left, -1);
  EXPECT_TRUE(variables2eq(e.tree, negation).empty());
}

}  // namespace
