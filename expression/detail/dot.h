// The Graphviz export of a flat tree, written to any stream without copying the
// tree. expression::ToDot and Arbre2Dot are thin wrappers around these.
#ifndef EXPRESSION_DETAIL_DOT_H
#define EXPRESSION_DETAIL_DOT_H

#include <ostream>
#include <vector>

#include "expression/node.h"

namespace expression_detail {

// Writes the edge statements "parent -- operand;" of the subtree rooted at i, in
// pre-order: a node's own edges (to left and right for the binary kinds, the
// power included; to left for the one-operand kinds; none for leaves and unknown
// kinds), then those of its left subtree, then those of its right subtree. Both
// ends are written from the records' number fields. The walk follows the
// operands the kind has (none for a code outside the language); a link that is
// -1, out of range or not below its parent's index is an absent operand (no edge,
// no walk), so a malformed tree is never read outside the vector and never loops.
// Uses an explicit stack: any depth is fine. Writes nothing when i is not an
// index of tree.
void write_dot_edges(std::ostream& out, const std::vector<Node>& tree, int i);

// Writes the whole graph: "graph G {", the node statement of every record in
// vector order (unreachable ones included, none for kinds without a label), the
// edges from the root (the last record), then "}".
void write_dot(std::ostream& out, const std::vector<Node>& tree);

}  // namespace expression_detail

#endif
