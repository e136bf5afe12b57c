// Copying and differentiating subtrees into a node vector, without copying the
// source tree: the entry points behind Copie_de_Arbre, Derive_de_Arbre and
// expression::derive.
#ifndef EXPRESSION_DETAIL_DERIVE_H
#define EXPRESSION_DETAIL_DERIVE_H

#include <string>
#include <vector>

#include "expression/node.h"

namespace expression_detail {

// Appends to out a copy of the subtree of tree rooted at i, in post-order (left
// operand, right operand, node), and returns the copy's root position in out, or
// -1 (nothing appended) when i is not an index of tree. Each record gets its new
// position as number and reserved -1; records without operands (constants,
// variables, partial-derivative symbols, codes outside the language) keep type,
// value, symbol and name, other nodes type and value only. An absent operand (a
// link that is -1, out of range or not below its node) is copied as -1. tree is not
// changed; out must not be tree. Uses an explicit stack, so any depth is fine.
int copy_subtree(const std::vector<Node>& tree, int i, std::vector<Node>& out);

// Appends to out the derivative with respect to var of the subtree of tree rooted
// at i, every operand copied afresh (no link into tree), and returns its root
// position, or -1 (nothing appended) when i is not an index of tree. The records
// are appended in the fixed order of each rule (see derive.cpp). A node of a code
// outside the language derives to a leaf of the same code, which evaluation
// treats as unknown. tree is not changed; out must not be tree. The recursion
// runs on an explicit stack, so any depth is fine.
int derive_subtree(const std::vector<Node>& tree, int i, const std::string& var,
                   std::vector<Node>& out);

}  // namespace expression_detail

#endif
