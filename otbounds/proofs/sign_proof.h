// Proof that the mixed derivative d2c/dxdy of a cost is never positive on the unit
// square, the condition under which the comonotone coupling is optimal.
#ifndef OTBOUNDS_PROOFS_SIGN_PROOF_H
#define OTBOUNDS_PROOFS_SIGN_PROOF_H

#include "expression/expression.h"

namespace otbounds {

enum class sign_verdict {
  proved,     // the enclosure of d2c/dxdy is <= 0 on every piece of a cover of the square
  disproved,  // some box has an enclosure entirely above 0
  undecided,  // neither, within the budget of boxes
};

struct sign_outcome {
  sign_verdict verdict;
  int boxes;  // boxes evaluated
};

// Differentiates cost by x then by y and encloses the result over the unit square,
// bisecting the box along its wider side wherever the sign is not yet decided, up
// to max_boxes evaluations (fewer for a long derivative: about 2e8 records are
// evaluated at most). An enclosure that is empty or unbounded never counts as a
// proof, nor does one over a box near which the cost is not proved C^infinity
// (smoothness.h); such a box narrower than 2^-10 ends the proof as undecided. A
// derivative too large to build (derivative_size.h) leaves the verdict undecided.
// cost is not changed.
sign_outcome prove_mixed_derivative_nonpositive(const expression& cost, int max_boxes = 20000);

}  // namespace otbounds

#endif
