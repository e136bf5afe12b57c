// Proof that a function h of one variable t is convex (or concave) on an interval,
// kinks of absolute values sqrt(sqr(u)) included, without differentiating h at a
// kink: convexity on the pieces between kinks plus the sign of the jump of the
// slope across each kink.
#ifndef OTBOUNDS_PROOFS_CONVEXITY_PROOF_H
#define OTBOUNDS_PROOFS_CONVEXITY_PROOF_H

#include "expression/expression.h"
#include "otbounds/proofs/sign_proof.h"

namespace otbounds {

enum class curvature { convex, concave };

struct convexity_outcome {
  sign_verdict verdict;  // proved: h has the shape asked for on [lo, hi]
  int pieces;            // pieces of the cover evaluated
  int kinks;             // piece boundaries where the smooth branch of h changes
  double power = 0.0;    // > 0: proved as h = c |u|^power, u affine (no pieces needed)
};

// h is a formula in the variable t, defined on [lo, hi]. Bisects [lo, hi] until on
// every piece either the sign of each absolute value's operand is known (so h
// equals one smooth branch there) and that branch's second derivative has the sign
// asked for, or the sign of one operand u is not known but h is monotone in |u| so
// that it is the maximum (convex) or minimum (concave) of its two branches, both of
// the shape asked for. Where the active branch changes between neighbouring
// pieces, the slope on the left must be <= (convex) or >= (concave) that on the
// right. Gives up after max_pieces pieces or below pieces of width 2^-40 (a second
// derivative that is not bounded). disproved means some piece's second derivative
// has the wrong sign throughout, or a slope provably jumps the wrong way. kinks
// counts the points where an operand's sign changes. When that stays undecided,
// h is read as c |u|^p (or -c |u|^p for concave) with u affine in t, c >= 0 and
// p >= 1 built from sqrt, sqr, whole powers and products, which is convex (concave)
// on the whole line without any derivative of h: then proved, 1 piece, 1 kink when
// u changes sign on [lo, hi]. h is not changed.
convexity_outcome prove_shape(const expression& h, curvature shape, double lo, double hi,
                              int max_pieces = 20000);

}  // namespace otbounds

#endif
