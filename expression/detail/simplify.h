// Simplification of a node vector in place by the nine identity rules: products
// by 1 and 0, sums and differences with 0, powers with exponent 1 and the
// negation of 0. No constant folding.
#ifndef EXPRESSION_DETAIL_SIMPLIFY_H
#define EXPRESSION_DETAIL_SIMPLIFY_H

#include <vector>

#include "expression/node.h"

namespace expression_detail {

// Makes at most one rewrite, at the highest position where a rule applies: the
// record of the chosen operand is copied over the node, which keeps its position
// as number. Returns false when a node was rewritten, true when none applies.
// The length of tree never changes; records that drop out stay in it. A link that
// is -1, out of range or not below its node counts as no operand.
bool simplify_step(std::vector<Node>& tree);

// Rewrites until no rule applies: the same rewrites, in the same order, as calling
// simplify_step until it returns true, in time close to linear in the size of
// tree rather than proportional to size times rewrites.
void simplify_tree(std::vector<Node>& tree);

}  // namespace expression_detail

#endif
