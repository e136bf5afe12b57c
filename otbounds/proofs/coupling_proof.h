// Proofs that a monotone coupling (comonotone or antitone) is optimal for a cost
// on the unit square, each with a sentence for the output's note.
#ifndef OTBOUNDS_PROOFS_COUPLING_PROOF_H
#define OTBOUNDS_PROOFS_COUPLING_PROOF_H

#include <string>

#include "expression/expression.h"

namespace otbounds {

// antitone_of_excess: the antitone coupling of (mu - nu)+ and (nu - mu)+, with
// min(mu, nu) left in place (excess_proof.h); it depends on the densities too.
enum class coupling { comonotone, antitone, antitone_of_excess };

struct coupling_proof {
  bool proved;       // the coupling is optimal for every pair of marginals on [0, 1]
  std::string text;  // what was proved, or why the proof failed
};

// By the sign of the mixed derivative over boxes: d2c/dxdy <= 0 on the unit square
// (comonotone), or d2c/dxdy >= 0, proved as d2/dxdy c(x, 1 - y) <= 0 (antitone).
// Needs the mixed derivative everywhere. cost is not changed.
coupling_proof prove_by_mixed_derivative(const expression& cost, coupling kind);

// Without derivatives of c: the cost is h(x - y) with h convex on [-1, 1]
// (comonotone) or concave (antitone), kinks of absolute values included (see
// convexity_proof.h). A cost that is no function of x - y may instead be a sum of
// terms in x alone or y alone and of terms s k h(a(x) + b(y)) (cost_rewriting.h):
// then for each of the latter a and b are proved monotone on [0, 1]
// (monotonicity_proof.h) and s h convex on the range of a + b when a and b move
// in opposite directions, concave when in the same one (comonotone), or the
// reverse (antitone). cost is not changed.
coupling_proof prove_by_difference(const expression& cost, coupling kind);

}  // namespace otbounds

#endif
