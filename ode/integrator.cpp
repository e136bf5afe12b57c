#include "ode/integrator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "ode/dual.h"
#include "ode/matrix.h"
#include "ode/taylor_program.h"

// One step from t to t1 = t + h, for the set of states at t written as
// x^ + Q r (x^ a point, Q a point matrix, r an interval vector) and enclosed by
// the box X:
//
// 1. A priori enclosure. With V_k the Taylor coefficients of the solution over X
//    and R the coefficient K + 1 over a candidate box B,
//      E = sum_{k<=K} V_k [0, h]^k + R [0, h]^(K+1);
//    if E lies in B, every solution from X exists on [t, t1] and stays in E:
//    while it stays in B, Taylor's theorem with the Lagrange remainder puts it
//    in E, which is inside B, so it never leaves B (Corliss and Rihm's
//    high-order enclosure).
// 2. The solution at t1 from x0 in X is Phi(x0) + R' h^(K+1) with
//    Phi(x0) = sum_{k<=K} f^[k](x0) h^k, R' the remainder coefficient at some
//    point of E, so inside R. Phi is smooth, so by the mean-value theorem
//    Phi(x0) is in Phi(x^) + J (x0 - x^) with J the interval Jacobian of Phi
//    over X (the derivatives of the coefficients with respect to x0: the
//    variational equations, from dual numbers).
// 3. Lohner's form: x0 - x^ = Q r, so x(t1) is in v + (J Q) r with
//    v = Phi(x^) + R h^(K+1). New point x^' = mid(v), new frame Q' orthonormal
//    from the QR factorisation of mid(J Q), and
//      r' = (Q'^-1 J Q) r + Q'^-1 (v - x^'),
//    with an interval enclosure of Q'^-1. The set is carried in a frame that
//    turns with the flow, so a rotation does not wrap it into a larger box at
//    every step.
// The new box is (x^' + Q' r') intersected with v + J (X - x^): both contain
// every solution.

namespace {

bool bounded(const interval& x) {
  return !x.isEmpty() && std::isfinite(x.inf()) && std::isfinite(x.sup());
}

bool bounded(const std::vector<interval>& v) {
  return std::all_of(v.begin(), v.end(), [](const interval& x) { return bounded(x); });
}

double magnitude(const interval& x) {
  return std::max(std::fabs(x.inf()), std::fabs(x.sup()));
}

// sum_{k=0..last} c[k * stride] t^k by Horner's rule: encloses the polynomial's
// values for every t in t and every coefficient in its interval.
interval horner(const interval* c, int last, const interval& t, std::size_t stride = 1) {
  interval s = c[static_cast<std::size_t>(last) * stride];
  for (int k = last - 1; k >= 0; --k) s = c[static_cast<std::size_t>(k) * stride] + t * s;
  return s;
}

// Widens x by a tenth of its width and a little more, so that a candidate a
// priori box leaves room for the remainder term.
interval inflated(const interval& x) {
  const double w = x.width();
  const double room = 0.1 * w + 1e-15 * magnitude(x) + 1e-300;
  return interval(x.inf() - room, x.sup() + room);
}

enum class failure { none, domain, unbounded, containment, remainder };

class lohner {
 public:
  lohner(const taylor_program& f, const std::vector<interval>& x0, int order)
      : f_(f), n_(f.dimension()), order_(order), len_(static_cast<std::size_t>(order) + 1) {
    box_ = x0;
    centre_.resize(static_cast<std::size_t>(n_));
    r_.resize(static_cast<std::size_t>(n_));
    for (std::size_t i = 0; i < centre_.size(); ++i) {
      centre_[i] = x0[i].mid();
      r_[i] = x0[i] - interval(centre_[i]);
    }
    frame_ = point_matrix::identity(n_);
  }

  const std::vector<interval>& box() const { return box_; }

  // The series at the centre and over the box, which do not depend on the step
  // size. False when f is undefined or not smooth on the box.
  bool prepare() {
    std::vector<interval> centre(centre_.begin(), centre_.end());
    if (!f_.series(std::span<const interval>(centre), order_, point_)) return false;
    derivatives_.assign(static_cast<std::size_t>(n_), {});
    std::vector<dual> x(static_cast<std::size_t>(n_));
    for (int j = 0; j < n_; ++j) {
      for (int i = 0; i < n_; ++i) {
        x[static_cast<std::size_t>(i)] = {box_[static_cast<std::size_t>(i)],
                                          interval(i == j ? 1.0 : 0.0)};
      }
      std::vector<dual>& d = derivatives_[static_cast<std::size_t>(j)];
      if (!f_.series(std::span<const dual>(x), order_, d)) return false;
    }
    over_box_.resize(derivatives_[0].size());
    for (std::size_t k = 0; k < over_box_.size(); ++k) over_box_[k] = derivatives_[0][k].v;
    return bounded(point_) && bounded(over_box_);
  }

  // The step size the coefficients at the centre suggest: the last two
  // coefficients' terms, |c_k| h^k, about the last bit of the state's size.
  // The factor by which the last step refused for its remainder asks to shrink.
  double shrink() const { return shrink_; }

  double scale() const {
    double s = 1.0;
    for (double c : centre_) s = std::max(s, std::fabs(c));
    return s;
  }

  // The largest remainder a step accepts: about the rounding errors of the
  // Taylor polynomial itself.
  double remainder_tolerance() const { return 0x1p-50 * scale(); }

  double proposed_step() const {
    const double tolerance = 0x1p-53 * scale();
    double h = INFINITY;
    for (int k = std::max(1, order_ - 1); k <= order_; ++k) {
      double m = 0.0;
      for (int i = 0; i < n_; ++i) {
        m = std::max(
            m, magnitude(point_[static_cast<std::size_t>(i) * len_ + static_cast<std::size_t>(k)]));
      }
      if (m > 0.0) h = std::min(h, std::pow(tolerance / m, 1.0 / k));
    }
    return h;
  }

  // One step from t to t1 (after prepare); on success the state moves to t1 and
  // the step is described in out.
  failure advance(double t, double t1, ode_step& out, bool check_remainder) {
    const interval h = interval(t1) - interval(t);
    const interval range(0.0, h.sup());
    // 1. A priori enclosure.
    std::vector<interval> polynomial(static_cast<std::size_t>(n_));
    for (int i = 0; i < n_; ++i) {
      polynomial[static_cast<std::size_t>(i)] =
          horner(&over_box_[static_cast<std::size_t>(i) * len_], order_, range);
    }
    std::vector<interval> candidate(polynomial.size());
    for (std::size_t i = 0; i < candidate.size(); ++i) candidate[i] = inflated(polynomial[i]);
    const interval tail_range = power(range, order_ + 1);
    std::vector<interval> enclosure(polynomial.size());
    std::vector<interval> remainder(polynomial.size());
    bool proved = false;
    for (int attempt = 0; attempt < 4 && !proved; ++attempt) {
      if (!bounded(candidate)) return failure::unbounded;
      if (!f_.series(std::span<const interval>(candidate), order_ + 1, high_))
        return failure::domain;
      proved = true;
      for (std::size_t i = 0; i < polynomial.size(); ++i) {
        remainder[i] = high_[i * (len_ + 1) + len_];
        enclosure[i] = polynomial[i] + remainder[i] * tail_range;
        if (!bounded(enclosure[i])) return failure::unbounded;
        if (!enclosure[i].subset(candidate[i])) proved = false;
      }
      if (!proved) {
        for (std::size_t i = 0; i < candidate.size(); ++i) {
          candidate[i] = inflated(enclosure[i].hull(candidate[i]));
        }
      }
    }
    if (!proved) return failure::containment;
    // 2. Phi(x^) + remainder, and the Jacobian of Phi over the box.
    const interval tail = power(h, order_ + 1);
    double largest = 0.0;
    for (const interval& x : remainder) largest = std::max(largest, magnitude(x * tail));
    if (check_remainder && largest > remainder_tolerance()) {
      shrink_ = std::min(0.9, 0.95 * std::pow(remainder_tolerance() / largest, 1.0 / (order_ + 1)));
      return failure::remainder;
    }
    std::vector<interval> v(static_cast<std::size_t>(n_));
    for (int i = 0; i < n_; ++i) {
      const std::size_t ui = static_cast<std::size_t>(i);
      v[ui] = horner(&point_[ui * len_], order_, h) + remainder[ui] * tail;
    }
    interval_matrix jacobian(n_);
    std::vector<interval> column(len_);
    for (int j = 0; j < n_; ++j) {
      const std::vector<dual>& d = derivatives_[static_cast<std::size_t>(j)];
      for (int i = 0; i < n_; ++i) {
        for (std::size_t k = 0; k < len_; ++k)
          column[k] = d[static_cast<std::size_t>(i) * len_ + k].d;
        jacobian(i, j) = horner(column.data(), order_, h);
      }
    }
    // 3. Lohner's form in a new frame.
    const interval_matrix moved = jacobian * frame_;
    std::vector<double> centre(static_cast<std::size_t>(n_));
    std::vector<interval> offset(static_cast<std::size_t>(n_));
    std::vector<double> widths(static_cast<std::size_t>(n_));
    for (std::size_t i = 0; i < centre.size(); ++i) {
      centre[i] = v[i].mid();
      offset[i] = v[i] - interval(centre[i]);
      widths[i] = r_[i].width();
    }
    point_matrix frame = orthonormal_basis(midpoint(moved), widths);
    std::optional<interval_matrix> inverse = inverse_of_orthogonal(frame);
    if (!inverse) {
      frame = point_matrix::identity(n_);
      inverse = interval_matrix::identity(n_);
    }
    std::vector<interval> r = (*inverse * moved) * std::span<const interval>(r_);
    const std::vector<interval> shift = *inverse * std::span<const interval>(offset);
    for (std::size_t i = 0; i < r.size(); ++i) r[i] += shift[i];
    // The new box, from both forms.
    std::vector<interval> from_box(static_cast<std::size_t>(n_));
    for (std::size_t i = 0; i < from_box.size(); ++i) from_box[i] = box_[i] - interval(centre_[i]);
    const std::vector<interval> direct = jacobian * std::span<const interval>(from_box);
    interval_matrix q(n_);
    for (std::size_t k = 0; k < q.a.size(); ++k) q.a[k] = interval(frame.a[k]);
    const std::vector<interval> lohner_part = q * std::span<const interval>(r);
    std::vector<interval> box(static_cast<std::size_t>(n_));
    for (std::size_t i = 0; i < box.size(); ++i) {
      box[i] = (interval(centre[i]) + lohner_part[i]).intersect(v[i] + direct[i]);
    }
    if (!bounded(box) || !bounded(r)) return failure::unbounded;
    out.t0 = t;
    out.t1 = t1;
    out.a_priori = enclosure;
    out.end = box;
    box_ = box;
    centre_ = centre;
    frame_ = frame;
    r_ = r;
    return failure::none;
  }

 private:
  const taylor_program& f_;
  const int n_;
  const int order_;
  const std::size_t len_;
  std::vector<interval> box_;
  std::vector<double> centre_;
  point_matrix frame_;
  std::vector<interval> r_;
  std::vector<interval> point_;                 // series at the centre
  std::vector<interval> over_box_;              // series over the box
  std::vector<std::vector<dual>> derivatives_;  // one series per initial direction
  std::vector<interval> high_;                  // series over the a priori candidate
  double shrink_ = 0.5;
};

}  // namespace

ode_outcome integrate(const taylor_program& f, const std::vector<interval>& x0, double t_end_lo,
                      double t_end_hi, const ode_settings& settings) {
  ode_outcome out;
  out.state = x0;
  // Below this step size the integration stops: 2^-42 (about 2e-13) of the time
  // scale, so a solution that leaves every bounded set ends in a few dozen
  // halvings rather than in an endless crawl.
  out.floor = 0x1p-42 * std::max(1.0, t_end_hi);
  lohner state(f, x0, settings.order);
  double t = 0.0;
  auto stop = [&](ode_stop why) {
    out.stop = why;
    out.t_lo = out.t_hi = t;
    out.state = state.box();
    return out;
  };
  // The main steps to t_end_lo, then one to t_end_hi whose a priori box covers
  // every time between the two.
  for (bool last = false;;) {
    if (t >= t_end_lo) {
      if (t_end_hi == t_end_lo || last) break;
      last = true;
    }
    const double target = last ? t_end_hi : t_end_lo;
    if (!state.prepare()) return stop(ode_stop::undefined);
    double h = std::min(state.proposed_step(), target - t);
    failure seen = failure::none;
    int retries = 0;
    ode_step accepted;
    for (;;) {
      if (!(h >= out.floor) && !last) {
        return stop(seen == failure::unbounded ? ode_stop::blow_up
                    : seen == failure::domain  ? ode_stop::undefined
                                               : ode_stop::step_floor);
      }
      const double t1 = t + h >= target ? target : t + h;
      seen = state.advance(t, t1, accepted, !last && retries < 8);
      if (seen == failure::none) break;
      if (last) return stop(ode_stop::step_floor);
      h *= seen == failure::remainder ? state.shrink() : 0.5;
      ++retries;
    }
    t = accepted.t1;
    ++out.steps;
    if (last) out.state = accepted.a_priori;
    if (settings.keep_steps) out.trace.push_back(accepted);
    if (settings.progress) settings.progress(t, out.steps);
  }
  out.stop = ode_stop::reached;
  out.t_lo = t_end_lo;
  out.t_hi = t_end_hi;
  if (t_end_hi == t_end_lo) out.state = state.box();
  return out;
}
