#include "otbounds/proofs/coupling_proof.h"

#include <cmath>
#include <sstream>
#include <vector>

#include "domain/detail/eval.h"
#include "domain/domain.h"
#include "expression/detail/tree.h"
#include "otbounds/proofs/bounded.h"
#include "otbounds/proofs/convexity_proof.h"
#include "otbounds/proofs/cost_rewriting.h"
#include "otbounds/proofs/monotonicity_proof.h"
#include "otbounds/proofs/sign_proof.h"

using namespace domain_detail;
using namespace expression_detail;

namespace otbounds {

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
//
// Why the proof by terms h(a(x) + b(y)) suffices. Terms in x alone or y alone
// cancel in c(x, y) + c(x', y') - c(x, y') - c(x', y), and a sum of terms each
// satisfying the Monge inequality satisfies it, the constants k >= 0 keeping
// each term's direction. Take one term g(x, y) = H(a(x) + b(y)) with H = s h, and
// x < x', y < y'. When a is non-decreasing and b non-increasing, put
// p = a(x) + b(y') and q = a(x') + b(y): a(x) + b(y) and a(x') + b(y') lie in
// [p, q] and add up to p + q, so for H convex on an interval holding the range of
// a + b, g(x, y) + g(x', y') <= H(p) + H(q) = g(x, y') + g(x', y), as for
// h(x - y) above. a non-increasing and b non-decreasing is the same with the
// roles of p and q swapped. When a and b move in the same direction, b(1 - y)
// moves in the opposite one, so for H convex g(x, 1 - y) satisfies the
// inequality, which reversed is the inequality of g for the antitone coupling;
// for H concave all of this holds with the inequalities reversed. The range of
// a + b over the square is the range of a over [0, 1] plus that of b, and a
// monotone function's range lies between its values at 0 and 1, enclosed here.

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

// The range of a monotone formula in var over [0, 1]: the hull of its
// enclosures at 0 and at 1.
interval monotone_range(const expression& e, const std::string& var) {
  domain box;
  box.intervals[var] = interval(0.0);
  const interval at0 = eval_subtree(e.tree, root_of(e.tree), box);
  box.intervals[var] = interval(1.0);
  const interval at1 = eval_subtree(e.tree, root_of(e.tree), box);
  if (!bounded(at0) || !bounded(at1)) return interval(-INFINITY, INFINITY);
  return at0.hull(at1);
}

const char* direction(int d) {
  return d > 0 ? "non-decreasing" : "non-increasing";
}

// The proof of one term s h(a(x) + b(y)); appends what it proved, or why it
// failed, to text.
bool prove_term(const coupled_term& term, coupling kind, std::string& text) {
  const int da = prove_monotone(term.a, "x");
  const int db = prove_monotone(term.b, "y");
  if (da == 0 || db == 0) {
    text += (da == 0 ? "a(x) = " + term.a.text : "b(y) = " + term.b.text) +
            " could not be proved monotone on [0, 1]";
    return false;
  }
  // Opposite directions need s h convex for the comonotone coupling, the same
  // direction s h concave; the antitone coupling the reverse.
  const bool signed_convex = (da != db) == (kind == coupling::comonotone);
  const curvature shape = signed_convex == (term.sign > 0) ? curvature::convex : curvature::concave;
  const char* shape_name = shape == curvature::convex ? "convex" : "concave";
  const interval range = monotone_range(term.a, "x") + monotone_range(term.b, "y");
  std::ostringstream head;
  head << (term.sign > 0 ? "" : "-") << "k h(a(x)+b(y)) with h(t) = " << term.h.text
       << ", a(x) = " << term.a.text << " " << direction(da) << ", b(y) = " << term.b.text << " "
       << direction(db) << ": h ";
  if (!bounded(range)) {
    text += head.str() + "has no bounded range to be " + shape_name + " on";
    return false;
  }
  std::ostringstream on;
  on << shape_name << " on [" << range.inf() << ", " << range.sup() << "]";
  const convexity_outcome c = prove_shape(term.h, shape, range.inf(), range.sup());
  switch (c.verdict) {
    case sign_verdict::proved:
      text += head.str() + on.str();
      return true;
    case sign_verdict::disproved:
      text += head.str() + "not " + on.str();
      return false;
    case sign_verdict::undecided:
      text += head.str() + "could not be proved " + on.str();
      return false;
  }
  return false;
}

coupling_proof prove_by_terms(const expression& cost, coupling kind) {
  std::vector<coupled_term> terms;
  if (!as_coupled_terms(cost, terms)) {
    return {false,
            "the cost is not a function of x-y, nor a sum of terms h(a(x)+b(y)) and "
            "terms in x or y alone"};
  }
  std::string text = "the cost is a sum of terms in x or y alone and of ";
  for (std::size_t i = 0; i < terms.size(); ++i) {
    if (i > 0) text += "; ";
    if (!prove_term(terms[i], kind, text)) return {false, text};
  }
  const bool co = kind == coupling::comonotone;
  return {true, text + " (k >= 0), so c(x,y)+c(x',y') " + (co ? "<=" : ">=") +
                    " c(x,y')+c(x',y) for x<x', y<y'"};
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
  if (!as_function_of_difference(cost, h)) return prove_by_terms(cost, kind);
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

}  // namespace otbounds
