// Printing a flat tree back to text and collecting its variable names, without
// copying the tree.
#ifndef EXPRESSION_DETAIL_PRINT_H
#define EXPRESSION_DETAIL_PRINT_H

#include <set>
#include <string>
#include <vector>

#include "expression/node.h"

namespace expression_detail {

// Appends to out the text of the subtree rooted at i. An arithmetic expression's
// text parses back to the same formula (a sum over a sum or difference comes back
// left-associated, a constant with six significant digits, a negative constant as
// a negation, inf and nan as variables). A partial-derivative operator prints as
// "partial_" and its symbol; since a product puts both operands in parentheses,
// an operator statement with coefficients prints as "(x)*(partial_y)", which the
// grammar does not accept.
// Reads only the nodes under i: a link that is -1, out of range or not below its
// parent's index counts as an absent subtree (prints nothing), as does a node of
// an unknown kind, so a malformed tree never reads outside the vector and never
// loops. Uses an explicit stack, so any depth is fine.
void append_tree_text(const std::vector<Node>& tree, int i, std::string& out);

// The text of the subtree rooted at i (empty when i is not an index of tree).
std::string tree_text(const std::vector<Node>& tree, int i);

// The names of the V and p nodes under i; a power contributes only its base.
// Same guards against malformed trees as append_tree_text.
std::set<std::string> tree_variables(const std::vector<Node>& tree, int i);

}  // namespace expression_detail

#endif
