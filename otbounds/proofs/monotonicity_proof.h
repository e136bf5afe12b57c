// Proof that a formula of one variable is monotone on [0, 1], for the inner
// functions a(x) and b(y) of a cost h(a(x) + b(y)).
#ifndef OTBOUNDS_PROOFS_MONOTONICITY_PROOF_H
#define OTBOUNDS_PROOFS_MONOTONICITY_PROOF_H

#include <string>

#include "expression/expression.h"

namespace otbounds {

// +1 when e is proved non-decreasing in var on [0, 1], -1 when proved
// non-increasing (a constant gives +1), 0 when neither is proved. The proof covers
// [0, 1] by pieces near which e is C^infinity (smoothness.h) and on which the
// enclosure of de/dvar has the sign; a kink of e inside [0, 1] leaves it unproved.
// At most max_pieces enclosures per direction. e is not changed.
int prove_monotone(const expression& e, const std::string& var, int max_pieces = 4096);

}  // namespace otbounds

#endif
