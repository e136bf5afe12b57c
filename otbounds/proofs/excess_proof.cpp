#include "otbounds/proofs/excess_proof.h"

#include <optional>
#include <sstream>
#include <vector>

#include "domain/detail/eval.h"
#include "domain/domain.h"
#include "expression/detail/tree.h"
#include "otbounds/proofs/bounded.h"
#include "otbounds/proofs/cost_rewriting.h"
#include "otbounds/proofs/derivative_size.h"
#include "otbounds/proofs/power_of_absolute.h"
#include "otbounds/proofs/smoothness.h"

using namespace domain_detail;
using namespace expression_detail;

namespace otbounds {

// Why the two facts suffice (docs/otbounds.md has the whole argument). h concave
// with h(0) = 0 is subadditive and, non-decreasing, makes h(|x - y|) a metric on
// [0, 1]; by Kantorovich-Rubinstein duality the cost then depends on mu - nu
// only, so it is the cost between (mu - nu)+ and (nu - mu)+. These live on either
// side of a, so every pair (x, y) of their couplings has x and y on opposite
// sides, where h(|x - y|) is h of a difference of one sign, h concave, and the
// cost supermodular: the antitone coupling is optimal.

namespace {

// Pieces narrower than this whose phase is still open hold a second sign change,
// or a zero of d that interval evaluation cannot separate.
constexpr double kNarrowest = 0x1p-24;

// The phases of the walk from 0 to 1: d <= 0 (d >= 0 for want = -1), d monotone
// towards the other sign, then d >= 0 (d <= 0).
enum phase { before = 0, crossing = 1, after = 2 };

class sign_walk {
 public:
  sign_walk(const expression& d, const std::optional<expression>& slope, int want, int max_pieces)
      : d_(d), slope_(slope), want_(want), left_(max_pieces) {}

  // Walks [lo, hi] left to right, keeping the lowest phase each piece allows.
  bool walk(double lo, double hi) {
    if (left_-- <= 0) return false;
    domain box;
    box.intervals["x"] = interval(lo, hi);
    const interval v = eval_subtree(d_.tree, root_of(d_.tree), box);
    const bool known = bounded(v);
    const bool below = known && (want_ > 0 ? v.sup() <= 0.0 : v.inf() >= 0.0);
    const bool above = known && (want_ > 0 ? v.inf() >= 0.0 : v.sup() <= 0.0);
    bool turning = false;
    if (phase_ <= crossing && slope_ && smooth_on(d_.tree, box)) {
      const interval s = eval_subtree(slope_->tree, root_of(slope_->tree), box);
      turning = bounded(s) && (want_ > 0 ? s.inf() >= 0.0 : s.sup() <= 0.0);
    }
    if (phase_ == before && below) return true;
    if (phase_ <= crossing && turning) {
      if (phase_ == before) first_ = lo;
      phase_ = crossing;
      last_ = hi;
      return true;
    }
    // A piece that would end the crossing is split first while it is wide, so
    // that the crossing does not end early at a piece that also holds the turn.
    const double m = lo + (hi - lo) / 2;
    const bool splittable = hi - lo > kNarrowest && lo < m && m < hi;
    if (above && (phase_ == after || !splittable || hi - lo <= 0x1p-6)) {
      if (phase_ == before) first_ = last_ = lo;
      if (phase_ == crossing) last_ = lo;
      phase_ = after;
      return true;
    }
    if (!splittable) return false;
    return walk(lo, m) && walk(m, hi);
  }

  // Narrows the crossing zone by bisection: d is monotone on it, so a point where
  // d is proved <= 0 (>= 0 for want = -1) has none of the change on its left, and
  // one where d is proved >= 0 none on its right.
  void narrow() {
    if (phase_ == before) first_ = last_ = 1.0;
    domain box;
    for (int step = 0; step < 64; ++step) {
      const double m = first_ + (last_ - first_) / 2;
      if (!(first_ < m && m < last_)) return;
      box.intervals["x"] = interval(m);
      const interval v = eval_subtree(d_.tree, root_of(d_.tree), box);
      if (!bounded(v)) return;
      if (want_ > 0 ? v.sup() <= 0.0 : v.inf() >= 0.0) {
        first_ = m;
      } else if (want_ > 0 ? v.inf() >= 0.0 : v.sup() <= 0.0) {
        last_ = m;
      } else {
        return;
      }
    }
  }

  // Where d changes sign: [first, last], after narrow().
  double first() const { return first_; }
  double last() const { return last_; }

 private:
  const expression& d_;
  const std::optional<expression>& slope_;
  int want_;
  int left_;
  phase phase_ = before;
  double first_ = 0.0, last_ = 0.0;
};

// The reason h(x - y) is not a concave non-decreasing power of |x - y|, or "".
std::string power_fault(const expression& cost, double& power) {
  expression h;
  if (!as_function_of_difference(cost, h) || h.tree.empty()) return "the cost is not h(x-y)";
  const auto r = read_power_of_absolute(h.tree, root_of(h.tree));
  if (!r) return "the cost is h(x-y) but h is not c |k t|^p";
  if (r->sign != 1 || !(r->power > 0.0 && r->power <= 1.0)) {
    return "the cost is h(x-y) with h = +-c |u|^p but not with c >= 0, 0 < p <= 1";
  }
  // u affine in t with u(0) = 0 exactly: u = k t, so h(t) = c |k|^p |t|^p.
  domain at_zero;
  at_zero.intervals["t"] = interval(0.0);
  const interval u0 = eval_subtree(h.tree, r->operand, at_zero);
  if (!(u0.inf() == 0.0 && u0.sup() == 0.0)) {
    return "the cost is c |u|^p with u not a multiple of x-y";
  }
  power = r->power;
  return std::string();
}

}  // namespace

expression density_difference(const expression& mu, const expression& nu) {
  expression m = mu;
  expression n = nu;
  n = n.substitute("x", "y");
  return m - n;
}

coupling_proof prove_excess_coupling(const expression& cost, const expression& mu,
                                     const expression& nu, int max_pieces) {
  double power = 0.0;
  const std::string fault = power_fault(cost, power);
  if (!fault.empty()) return {false, fault + ", so the excesses' antitone coupling is not proved"};
  const expression d = density_difference(mu, nu);
  const std::optional<expression> slope = derivative_within(d, "x");
  for (const int want : {1, -1}) {
    sign_walk walk(d, slope, want, max_pieces);
    if (!walk.walk(0.0, 1.0)) continue;
    walk.narrow();
    std::ostringstream why;
    why.precision(9);
    why << "the cost is c |x-y|^p with p = " << power
        << " (concave, non-decreasing, 0 at 0: a metric, so min(mu, nu) stays in place) and "
           "mu - nu changes sign once, in ["
        << walk.first() << ", " << walk.last()
        << "], so the antitone coupling of (mu - nu)+ and (nu - mu)+ is optimal";
    return {true, why.str()};
  }
  return {false,
          "the cost is c |x-y|^p with 0 < p <= 1 but mu - nu is not proved to change sign at most "
          "once"};
}

}  // namespace otbounds
