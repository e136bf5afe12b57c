// Proof that a function h of one variable t is convex (or concave) on an interval,
// kinks of absolute values sqrt(sqr(u)) included, without differentiating h at a
// kink: convexity on the pieces between kinks plus the sign of the jump of the
// slope across each kink.
#ifndef OTBOUNDS_CONVEXITY_PROOF_H
#define OTBOUNDS_CONVEXITY_PROOF_H

#include "expression/expression.h"
#include "otbounds/sign_proof.h"

enum class curvature { convex, concave };

struct convexity_outcome {
  sign_verdict verdict;  // proved: h has the shape asked for on [lo, hi]
  int pieces;            // pieces of the cover evaluated
  int kinks;             // piece boundaries where the smooth branch of h changes
};

// h is a formula in the variable t, defined on [lo, hi]. Bisects [lo, hi] until on
// every piece the sign of each absolute value's operand is known (so h equals one
// smooth branch there) and that branch's second derivative has the sign asked for;
// at each boundary where the branch changes, the slope of the left branch must be
// <= (convex) or >= (concave) that of the right one. Gives up after max_pieces
// pieces or below pieces of width 2^-40 (an irrational kink, a second derivative
// that is not bounded). disproved means some piece's second derivative has the
// wrong sign throughout. h is not changed.
convexity_outcome prove_shape(const expression& h, curvature shape, double lo, double hi,
                              int max_pieces = 20000);

#endif
