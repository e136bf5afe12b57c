// The integrand of the monotone method, g(t) = c(Q1(t), Q2(t)) with Q1 = F^-1 and
// Q2 = G^-1, enclosed over a piece [ta, tb] of [0, 1].
//
// Why each piece's enclosure holds. On a piece both quantiles are non-decreasing,
// so (Q1(t), Q2(t)) stays in the box B = [lo Q1(ta), hi Q1(tb)] x [lo Q2(ta),
// hi Q2(tb)] built from the quantile enclosures, and the integral lies in
// c(B) (tb - ta). That first-order enclosure is always available.
//
// Where the cost is C^infinity near B (smoothness.h) -- or where every operand u of
// an absolute value sqrt(sqr(u)) in it has one sign on B, so that the cost equals
// on B the branch with u or -u in their place, and that branch is C^infinity near
// B --, f > 0 on the x side of B and g > 0 on its y side (proved by their
// enclosures), the quantiles are twice differentiable: Q1' = 1/f(Q1), Q1'' =
// -f'(Q1)/f(Q1)^3, and the same for Q2. Then g is C^2 on the piece and, with tm the
// exact midpoint and D = tb - ta, Taylor's theorem gives g(t) = g(tm) + g'(tm)(t -
// tm) + g''(xi_t)(t - tm)^2 / 2; the linear term integrates to 0 and the weight
// (t - tm)^2 is not negative, so the integral lies in g(tm) D + g''(B) D^3 / 24,
// where g'' = cxx Q1'^2 + 2 cxy Q1' Q2' + cyy Q2'^2 + cx Q1'' + cy Q2'' is enclosed
// over B and g(tm) over the box of the quantile enclosures at tm. Its width shrinks
// like D^4 on smooth stretches. Both enclosures hold, so the piece keeps their
// intersection.
#ifndef OTBOUNDS_METHODS_COMONOTONE_INTEGRAND_H
#define OTBOUNDS_METHODS_COMONOTONE_INTEGRAND_H

#include <cstddef>

#include "domain/domain.h"
#include "interval/interval.h"
#include "otbounds/methods/cost_branches.h"
#include "otbounds/methods/monotone_method.h"
#include "otbounds/problem/density_integral.h"
#include "otbounds/problem/transport_problem.h"

namespace otbounds {

// Quantile enclosures of both marginals at one t.
struct quantiles {
  interval x, y;
};

struct piece {
  double ta, tb;
  quantiles qa, qm, qb;  // at ta, at the midpoint, at tb
  interval value;        // encloses the integral of g over [ta, tb]
  int idle = 0;          // splits in a row, up to this piece, that did not narrow it
};

class comonotone_integrand {
 public:
  // form: see monotone_bounds; nullptr when not given.
  comonotone_integrand(const transport_problem& problem, const difference_form* form);

  // Whether the cost's derivatives could be built (their sizes were within
  // bounds): without them every piece keeps the first-order enclosure.
  bool second_order() const { return cost_.whole().complete; }
  // Records of the cost, its derivatives and both densities' derivatives: the work
  // of one piece is proportional to it.
  std::size_t records() const { return cost_.whole().records + fx_.records() + fy_.records(); }

  const density_integral& mu() const { return fx_; }
  const density_integral& nu() const { return fy_; }

  // Encloses the integral of g over the piece (see above).
  interval enclose(const piece& p);

 private:
  // Encloses h(u(t)) over the piece, u(t) = Q1(t) + s Q2(t) + shift.
  interval along_plan(const piece& p, const interval& bx, const interval& by, const interval& d1,
                      const interval& d2);

  density_integral fx_, fy_;
  cost_branches cost_;
  difference_form form_{expression(), -1.0, 0.0};
  bool has_form_ = false;
  bool smooth_everywhere_ = false;
  domain box_;  // t for h
};

}  // namespace otbounds

#endif
