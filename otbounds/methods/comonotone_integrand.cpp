#include "otbounds/methods/comonotone_integrand.h"

#include <cmath>

#include "domain/detail/eval.h"
#include "expression/detail/tree.h"
#include "otbounds/proofs/bounded.h"
#include "otbounds/proofs/cost_rewriting.h"

using namespace domain_detail;
using namespace expression_detail;

namespace otbounds {

namespace {

// The intersection of a and b when b is bounded and meets a, else a.
interval narrower(const interval& a, const interval& b) {
  if (!bounded(b)) return a;
  const interval both = a.intersect(b);
  return both.isEmpty() ? a : both;
}

}  // namespace

comonotone_integrand::comonotone_integrand(const transport_problem& problem,
                                           const difference_form* form)
    : fx_(problem.mu, "x", problem.mu_mass),
      fy_(problem.nu, "y", problem.nu_mass),
      cost_(problem.cost) {
  if (form != nullptr) {
    form_ = *form;
    has_form_ = true;
  } else if (as_function_of_difference(problem.cost, form_.h)) {
    form_.y_sign = -1.0;
    form_.shift = 0.0;
    has_form_ = true;
  }
  // Only a kink makes the plan's enclosure through u worth its evaluation.
  has_form_ = has_form_ && !absolute_values(form_.h).empty();
  box_.intervals["x"] = interval(0.0);
  box_.intervals["y"] = interval(0.0);
  // Smooth near the whole square means smooth near every box in it: no check
  // per piece.
  smooth_everywhere_ = cost_.smooth(cost_.whole().value, interval(0.0, 1.0), interval(0.0, 1.0));
}

interval comonotone_integrand::enclose(const piece& p) {
  const interval dt = interval(p.tb) - interval(p.ta);
  const interval bx(p.qa.x.inf(), p.qb.x.sup());
  const interval by(p.qa.y.inf(), p.qb.y.sup());
  const interval f = fx_.range(bx.inf(), bx.sup());
  const interval g = fy_.range(by.inf(), by.sup());
  const bool positive = f.inf() > 0.0 && g.inf() > 0.0;
  const interval d1 = interval(1.0) / f;  // Q1'
  const interval d2 = interval(1.0) / g;  // Q2'
  interval first = at(cost_.whole().v, bx, by) * dt;
  if (has_form_ && positive) first = narrower(first, along_plan(p, bx, by, d1, d2) * dt);
  if (!positive) return first;
  // Where every absolute value's operand has one sign on the box, the cost is
  // its smooth branch there, whose derivatives are free of the kink's 0/0 forms.
  const derivative_set* c = smooth_everywhere_ ? &cost_.whole() : cost_.on(bx, by);
  if (c == nullptr || !c->complete || !(smooth_everywhere_ || cost_.smooth(c->value, bx, by))) {
    return first;
  }
  const interval dd1 = -fx_.slope(bx.inf(), bx.sup()) * power(d1, 3);  // Q1''
  const interval dd2 = -fy_.slope(by.inf(), by.sup()) * power(d2, 3);  // Q2''
  const interval curvature =
      at(c->xx, bx, by) * power(d1, 2) + interval(2.0) * at(c->xy, bx, by) * d1 * d2 +
      at(c->yy, bx, by) * power(d2, 2) + at(c->x, bx, by) * dd1 + at(c->y, bx, by) * dd2;
  const interval centre = at(c->v, p.qm.x, p.qm.y);
  const interval second = centre * dt + curvature * power(dt, 3) / interval(24.0);
  if (!bounded(second)) return first;
  return narrower(first, second);
}

// u is C^1 on the piece (both densities > 0 on the boxes, so Q' = 1/f(Q)), so by the
// mean value theorem u(t) lies in u(tm) + (Q1' + s Q2')(box) [ta - tm, tb - tm]; it
// also lies in the box's image. Where u stays close to a kink of h this is far
// narrower than c over the box, whose x - y spans the width of both sides.
interval comonotone_integrand::along_plan(const piece& p, const interval& bx, const interval& by,
                                          const interval& d1, const interval& d2) {
  const interval s(form_.y_sign);
  const interval shift(form_.shift);
  const double tm = p.ta + (p.tb - p.ta) / 2;
  const interval offset = interval(p.ta) - interval(tm);
  const interval reach = interval(offset.inf(), (interval(p.tb) - interval(tm)).sup());
  const interval centre = p.qm.x + s * p.qm.y + shift;
  const interval u = (centre + (d1 + s * d2) * reach).intersect(bx + s * by + shift);
  if (u.isEmpty()) return interval(-INFINITY, INFINITY);
  box_.intervals["t"] = u;
  return eval_subtree(form_.h.tree, root_of(form_.h.tree), box_);
}

}  // namespace otbounds
