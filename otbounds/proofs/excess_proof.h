// Proof that the antitone coupling of the two excess measures (mu - nu)+ and
// (nu - mu)+ gives the optimal-transport cost, for a cost that is a concave power
// of the distance and densities whose difference changes sign once.
#ifndef OTBOUNDS_PROOFS_EXCESS_PROOF_H
#define OTBOUNDS_PROOFS_EXCESS_PROOF_H

#include "expression/expression.h"
#include "otbounds/proofs/coupling_proof.h"

namespace otbounds {

// The difference mu(x) - nu(x) of the two densities, a formula in x. Neither is
// changed.
expression density_difference(const expression& mu, const expression& nu);

// Proves two facts, each from the trees and by interval arithmetic:
// - the cost is h(x - y) with h(t) = c |k t|^p, c >= 0 and 0 < p <= 1 (read by
//   read_power_of_absolute), so h(|x - y|) with h concave, non-decreasing and
//   h(0) = 0 on [0, 1];
// - d = mu - nu has d <= 0 on [0, a] and d >= 0 on [a, 1] for some a, or the
//   reverse, proved on a cover of [0, 1] by pieces on which, from left to right,
//   first d <= 0 holds, then d' >= 0 (d non-decreasing), then d >= 0, each by its
//   enclosure (d' only where d is C^infinity, smoothness.h).
// The text then names the enclosure of the place where d changes sign. max_pieces
// bounds the pieces evaluated. Nothing is changed.
coupling_proof prove_excess_coupling(const expression& cost, const expression& mu,
                                     const expression& nu, int max_pieces = 20000);

}  // namespace otbounds

#endif
