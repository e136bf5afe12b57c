// Natural interval evaluation without copies: the entry point behind Eval and
// expression::Evalue, for callers that already hold the tree and the box.
#ifndef DOMAIN_DETAIL_EVAL_H
#define DOMAIN_DETAIL_EVAL_H

#include <vector>

#include "domain/domain.h"
#include "expression/node.h"
#include "interval/interval.h"

namespace domain_detail {

// Natural interval enclosure of the subtree rooted at index over box: contains the
// value of the subtree at every point of the box. Neither argument is changed; a
// variable the box lacks counts as [0, 0]. A node that has no interval rule (a
// partial-derivative symbol, an unknown kind, an index outside the tree, a link
// that does not point to an earlier node) and a power whose exponent has no
// integer upper bound give [-inf, +inf].
// Works with an explicit stack, so the depth of the tree is limited by memory only.
interval eval_subtree(const std::vector<Node>& tree, int index, const domain& box);

}  // namespace domain_detail

#endif
