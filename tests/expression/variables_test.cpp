// The variable set an expression computes from its records (variables_eq and the
// constructor): the names of the V and p records under the last record, a power
// contributing only its base, on parsed texts, hand-built and malformed trees,
// trees whose records are linked by several parents, and texts with many names.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "expression/detail/globals.h"
#include "expression/expression.h"
#include "tests/support/node_builder.h"
#include "tests/support/random_expression.h"

namespace {

std::set<std::string> variables_of(std::vector<Node> tree) {
  expression e;
  e.tree = std::move(tree);
  e.variables = {"stale"};
  e.variables_eq();
  return e.variables;
}

TEST(VariableSet, HandBuiltTrees) {
  struct Case {
    const char* name;
    std::vector<Node> tree;
    std::set<std::string> variables;
  };
  const Case cases[] = {
      {"empty", {}, {}},
      {"one variable", {symbol_node('V', "x", 0)}, {"x"}},
      {"partial symbol", {symbol_node('p', "y", 0)}, {"y"}},
      {"a name in a constant is no variable", {symbol_node('r', "x", 0)}, {}},
      {"records not under the last one",
       {symbol_node('V', "a", 0), symbol_node('V', "b", 1), symbol_node('V', "c", 2),
        make_node('+', 3, 0, 2)},
       {"a", "c"}},
      {"exponent left out",
       {symbol_node('V', "x", 0), symbol_node('V', "y", 1), make_node('P', 2, 0, 1)},
       {"x"}},
      {"exponent reached through a second parent",
       {symbol_node('V', "x", 0), symbol_node('V', "y", 1), make_node('P', 2, 0, 1),
        make_node('N', 3, 1), make_node('*', 4, 2, 3)},
       {"x", "y"}},
      {"below an exponent, also a base further down",
       {symbol_node('V', "u", 0), symbol_node('V', "v", 1), make_node('P', 2, 0, 1),
        symbol_node('V', "w", 3), make_node('P', 4, 3, 2)},
       {"w"}},
      {"every unary kind",
       {symbol_node('V', "a", 0), make_node('N', 1, 0), make_node('S', 2, 1), make_node('C', 3, 2),
        make_node('T', 4, 3), make_node('A', 5, 4), make_node('E', 6, 5), make_node('L', 7, 6),
        make_node('R', 8, 7), make_node('2', 9, 8), make_node('h', 10, 9), make_node('i', 11, 10)},
       {"a"}},
      {"every binary kind",
       {symbol_node('V', "a", 0), symbol_node('V', "b", 1), make_node('+', 2, 0, 1),
        symbol_node('V', "c", 3), make_node('-', 4, 2, 3), symbol_node('V', "d", 5),
        make_node('*', 6, 4, 5), symbol_node('p', "e", 7), make_node('/', 8, 6, 7)},
       {"a", "b", "c", "d", "e"}},
      {"missing right", {symbol_node('V', "x", 0), make_node('*', 1, 0, -1)}, {"x"}},
      {"link past the end", {symbol_node('V', "x", 0), make_node('-', 1, 0, 7)}, {"x"}},
      {"link to itself", {symbol_node('V', "x", 0), make_node('S', 1, 1)}, {}},
      {"link upwards",
       {make_node('+', 0, 1, 1), symbol_node('V', "y", 1), make_node('N', 2, 0)},
       {}},
      {"unknown kind", {symbol_node('V', "x", 0), make_node('?', 1, 0), make_node('N', 2, 1)}, {}},
      {"default node", {Node()}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(variables_of(c.tree), c.variables);
  }
}

// The names under record i of a tree built children first, by the definition:
// a power counts its base only.
void collect(const std::vector<Node>& tree, int i, std::set<std::string>& names) {
  const Node& node = tree[static_cast<std::size_t>(i)];
  if (node.type == 'V' || node.type == 'p') names.insert(node.symbol);
  if (node.left >= 0) collect(tree, node.left, names);
  if (node.right >= 0 && node.type != 'P') collect(tree, node.right, names);
}

std::set<std::string> intended_variables(const std::vector<Node>& tree) {
  std::set<std::string> names;
  if (!tree.empty()) collect(tree, static_cast<int>(tree.size()) - 1, names);
  return names;
}

TEST(VariableSet, PowersInParsedTexts) {
  struct Case {
    const char* text;
    std::set<std::string> variables;
  };
  const Case cases[] = {
      {"x^y", {"x"}},
      {"x^y^z", {"x"}},
      {"(x^y)^z", {"x"}},
      {"x^(y^z)+z", {"x", "z"}},
      {"x^y*y", {"x", "y"}},
      {"a^(b+c^d)-d^a", {"a", "d"}},
      {"w^(x^(y^z))*z+y", {"w", "y", "z"}},
      {"sin(a^b)^cos(c)+b^2^c", {"a", "b"}},
      {"-x^-y", {"x"}},
      {"(x^y)*partial_y+partial_x", {"x", "y"}},
      {"2^x^y", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const expression e(c.text);
    EXPECT_EQ(e.variables, c.variables);
    EXPECT_EQ(intended_variables(e.tree), c.variables);
  }
}

// Random texts with their intended trees: the parsed expression's variable set
// is the one the definition gives on the intended tree.
TEST(VariableSet, RandomTextsGiveTheirIntendedVariables) {
  const std::vector<std::string> names{"x", "y", "z", "u", "vv", "w1", "alpha"};
  std::mt19937 rng(20261217);
  for (int i = 0; i < 2000; ++i) {
    const RandomExpression e = i % 4 == 3 ? random_operator_statement(rng, 1 + i % 5, names)
                                          : random_expression(rng, 1 + i % 8, names);
    SCOPED_TRACE(e.text);
    ASSERT_EQ(expression(e.text).variables, intended_variables(e.tree));
  }
}

// 200 levels, each linking the level below twice: 2^200 paths from the root to
// the variable, which a set built from the records reaches at once.
TEST(VariableSet, RecordsLinkedBySeveralParents) {
  std::vector<Node> tree{symbol_node('V', "x", 0)};
  for (int i = 1; i <= 200; ++i) tree.push_back(make_node('+', i, i - 1, i - 1));
  EXPECT_EQ(variables_of(tree), (std::set<std::string>{"x"}));
}

// Many distinct names, several of the same length and first and last letter,
// each repeated far apart and next to each other: every one is found, once.
TEST(VariableSet, ManyNamesFromText) {
  std::set<std::string> names;
  std::string text;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 300; ++i) {
      const std::string name = "a" + std::to_string(i) + "b";
      names.insert(name);
      text += name + "*" + name + "+";
    }
  }
  text += "q^(r+s)";
  names.insert("q");
  const expression e(text);
  EXPECT_EQ(e.variables, names);
  names.insert({"r", "s"});
  EXPECT_EQ(liste_symboles, names);
}

}  // namespace
