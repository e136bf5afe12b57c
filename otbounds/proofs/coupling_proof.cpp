#include "otbounds/proofs/coupling_proof.h"

#include <sstream>

#include "otbounds/proofs/convexity_proof.h"
#include "otbounds/proofs/cost_rewriting.h"
#include "otbounds/proofs/sign_proof.h"

// Why the difference proof suffices. Let x < x', y < y' in [0, 1] and
// a = x - y', b = x' - y. Then x - y and x' - y' both lie in [a, b] and
// (x - y) + (x' - y') = a + b, so for h convex on [-1, 1]
// h(x - y) + h(x' - y') <= h(a) + h(b): the Monge inequality
// c(x, y) + c(x', y') <= c(x, y') + c(x', y). For a continuous cost with that
// inequality (a submodular cost) the comonotone coupling is optimal among all
// couplings of two laws on [0, 1] (the Lorentz, or Cambanis-Simons-Stout,
// inequality). For h concave the inequality reverses and the antitone coupling
// is optimal. h is continuous on [-1, 1] because the proof covers it by pieces on
// each of which it equals a C^2 branch.

namespace {

std::string counted(int n, const std::string& noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

std::string mixed_text(sign_verdict v, coupling kind) {
  const bool co = kind == coupling::comonotone;
  switch (v) {
    case sign_verdict::proved:
      return co ? "d2c/dxdy <= 0 proved on the unit square"
                : "d2c/dxdy >= 0 proved on the unit square";
    case sign_verdict::disproved:
      return co ? "d2c/dxdy > 0 on part of the unit square"
                : "d2c/dxdy < 0 on part of the unit square";
    case sign_verdict::undecided:
      return co ? "the sign of d2c/dxdy could not be decided"
                : "d2c/dxdy >= 0 could not be decided";
  }
  return "";
}

}  // namespace

coupling_proof prove_by_mixed_derivative(const expression& cost, coupling kind) {
  const sign_outcome s = kind == coupling::comonotone
                             ? prove_mixed_derivative_nonpositive(cost)
                             : prove_mixed_derivative_nonpositive(reflected(cost, "y"));
  return {s.verdict == sign_verdict::proved, mixed_text(s.verdict, kind)};
}

coupling_proof prove_by_difference(const expression& cost, coupling kind) {
  const bool co = kind == coupling::comonotone;
  const std::string shape = co ? "convex" : "concave";
  expression h;
  if (!as_function_of_difference(cost, h)) return {false, "the cost is not a function of x-y"};
  const convexity_outcome c =
      prove_shape(h, co ? curvature::convex : curvature::concave, -1.0, 1.0);
  switch (c.verdict) {
    case sign_verdict::proved: {
      // A power of |u| is proved by its form, a piecewise cover by its pieces.
      std::ostringstream why;
      if (c.power > 0.0) {
        why << "as " << (co ? "" : "-") << "c |u|^p with c >= 0, u affine, p = " << c.power
            << " >= 1";
      } else {
        why << counted(c.pieces, "piece") << ", slope jumps " << (co ? ">= 0" : "<= 0") << " at "
            << counted(c.kinks, "kink");
      }
      return {true, "the cost is h(x-y) with h(t) = " + h.text + " " + shape + " on [-1, 1] (" +
                        why.str() + "), so c(x,y)+c(x',y') " + (co ? "<=" : ">=") +
                        " c(x,y')+c(x',y) for x<x', y<y'"};
    }
    case sign_verdict::disproved:
      return {false, "the cost is h(x-y) with h not " + shape + " on [-1, 1]"};
    case sign_verdict::undecided:
      return {false, "the cost is h(x-y) but h could not be proved " + shape + " on [-1, 1]"};
  }
  return {false, ""};
}
