#include "ode/integrator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "ode/detail/matrix.h"
#include "ode/dual.h"
#include "ode/taylor_program.h"

using namespace ode_detail;

// One step from t to t1 = t + h. The set of states at t is
//   x^ + sum_j c_j e_j + Q r,   e_j in [-1, 1],
// a point x^, columns c_j (noise symbols, as in affine arithmetic), and
// Lohner's part: an orthonormal point matrix Q and an interval vector r. The
// box X encloses the set.
//
// 1. Remainder. The solution from x0 in X is, for t in [0, h],
//      x(t) = sum_{k<=K} f^[k](x0) t^k + Y(t) t^(K+1).
//    For a polynomial right-hand side, Y's range is proved by Picard's
//    operator on the set of such functions with Y in a candidate box (see
//    taylor_program::picard_remainder); otherwise by the high-order a priori
//    enclosure over a candidate box B (see high_order below). R encloses Y.
// 2. The solution at t1 from x0 is Phi(x0) + Y h^(K+1) with
//    Phi(x0) = sum_{k<=K} f^[k](x0) h^k, a smooth map, so by the mean-value
//    theorem it lies in Phi(x^) + R h^(K+1) + J (x0 - x^), J the interval
//    Jacobian of Phi over X: the derivatives of the Taylor coefficients with
//    respect to x0 (the variational equations, from dual numbers).
// 3. x0 - x^ = sum_j c_j e_j + Q r. Each column moves to mid(J) c_j, and what
//    that misses (J c_j - mid(J) c_j, an interval vector) joins the local
//    error v - x^' (v = Phi(x^) + R h^(K+1), x^' a point near it) as new
//    columns, one per component. Errors of different steps so stay apart and
//    are carried by the flow's linearisation without wrapping.
// 4. Past a budget, the shortest columns merge into the most parallel ones,
//    what is not parallel going to Lohner's part (see reduce).
// 5. Lohner's part: J Q r lies in Q' (Q'^-1 J Q) r; Q' is orthonormal, from the
//    QR factorisation of mid(J Q) with the columns taken longest first, and
//    Q'^-1 is enclosed by an interval matrix. The set is carried in a frame
//    that turns with the flow, so a rotation does not wrap it into a larger
//    box at every step.
// The new box is (x^' + sum_j |c_j| [-1, 1] + Q' r') intersected with
// v + J (X - x^): both contain every solution.

namespace {

// The noise columns kept per component: a few hundred columns for a
// three-dimensional system cost less than its Taylor series and keep the
// local errors of the last steps apart (the Lorenz system's enclosure at
// t = 10 is about twice as wide with 8 per component).
constexpr int kColumnsPerComponent = 64;

bool bounded(const interval& x) {
  return !x.isEmpty() && std::isfinite(x.inf()) && std::isfinite(x.sup());
}

bool bounded(const std::vector<interval>& v) {
  return std::all_of(v.begin(), v.end(), [](const interval& x) { return bounded(x); });
}

double magnitude(const interval& x) {
  return std::max(std::fabs(x.inf()), std::fabs(x.sup()));
}

// sum_{k=0..last} c[k] t^k by Horner's rule: encloses the polynomial's values
// for every t in t and every coefficient in its interval.
interval horner(const interval* c, int last, const interval& t) {
  interval s = c[last];
  for (int k = last - 1; k >= 0; --k) s = c[k] + t * s;
  return s;
}

// Widens x by a tenth of its width and a little more, so that a candidate a
// priori box leaves room for the remainder term.
interval inflated(const interval& x) {
  const double w = x.width();
  const double room = 0.1 * w + 1e-15 * magnitude(x) + 1e-300;
  return interval(x.inf() - room, x.sup() + room);
}

// Keeps at most budget columns. Each of the shortest columns c beyond the
// budget merges into the kept column d most parallel to it: with
// c = alpha d + p, the set {e1 d + e2 c} lies in {s d} + {e2 p} for
// |s| <= 1 + |alpha|, so d grows by that factor and p (with every rounding
// error of the computation) is added to the box bound in merged, which goes to
// Lohner's set. Columns that the flow has turned into the same direction so
// merge almost without loss.
void reduce(std::vector<std::vector<double>>& noise, std::size_t budget,
            std::vector<interval>& merged) {
  if (noise.size() <= budget) return;
  auto dot = [](const std::vector<double>& x, const std::vector<double>& y) {
    double s = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) s += x[i] * y[i];
    return s;
  };
  std::vector<std::pair<double, std::size_t>> length;
  for (std::size_t j = 0; j < noise.size(); ++j) length.emplace_back(dot(noise[j], noise[j]), j);
  std::sort(length.begin(), length.end());
  const std::size_t excess = noise.size() - budget;
  std::vector<bool> gone(noise.size(), false);
  for (std::size_t k = 0; k < excess; ++k) {
    const std::vector<double>& c = noise[length[k].second];
    gone[length[k].second] = true;
    std::size_t best = noise.size();
    double best_cos = 0.0;
    const double cc = length[k].first;
    for (std::size_t m = excess; m < length.size(); ++m) {
      const std::vector<double>& d = noise[length[m].second];
      const double cd = dot(c, d);
      const double cosine = cc > 0.0 ? cd * cd / (cc * dot(d, d)) : 0.0;
      if (cosine > best_cos) {
        best_cos = cosine;
        best = length[m].second;
      }
    }
    if (best == noise.size() || !(best_cos > 0.5)) {
      for (std::size_t i = 0; i < c.size(); ++i) merged[i] += interval(std::fabs(c[i]));
      continue;
    }
    std::vector<double>& d = noise[best];
    const double alpha = dot(c, d) / dot(d, d);
    const interval a(alpha);
    const double s = (interval(1.0) + interval(std::fabs(alpha))).sup();
    for (std::size_t i = 0; i < c.size(); ++i) {
      const interval p = interval(c[i]) - a * interval(d[i]);
      const double scaled = s * d[i];
      const interval error = interval(scaled) - interval(s) * interval(d[i]);
      merged[i] += interval(std::max(std::fabs(p.inf()), std::fabs(p.sup()))) +
                   interval(std::max(std::fabs(error.inf()), std::fabs(error.sup())));
      d[i] = scaled;
    }
  }
  std::size_t kept = 0;
  for (std::size_t j = 0; j < noise.size(); ++j) {
    if (gone[j]) continue;
    if (kept != j) noise[kept] = std::move(noise[j]);
    ++kept;
  }
  noise.resize(kept);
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
      const double radius = magnitude(x0[i] - interval(centre_[i]));
      if (radius > 0.0) {
        std::vector<double> c(centre_.size(), 0.0);
        c[i] = radius;
        noise_.push_back(std::move(c));
      }
    }
    frame_ = point_matrix::identity(n_);
    max_noise_ = static_cast<std::size_t>(kColumnsPerComponent * n_);
  }

  const std::vector<interval>& box() const { return box_; }

  // The series at the centre and over the box, which do not depend on the step
  // size: domain when f is undefined or not smooth on the box, unbounded when a
  // coefficient overflows.
  failure prepare() {
    std::vector<interval> centre(centre_.begin(), centre_.end());
    if (!f_.series(std::span<const interval>(centre), order_, point_)) return failure::domain;
    derivatives_.assign(static_cast<std::size_t>(n_), {});
    std::vector<dual> x(static_cast<std::size_t>(n_));
    for (int j = 0; j < n_; ++j) {
      for (int i = 0; i < n_; ++i) {
        x[static_cast<std::size_t>(i)] = {box_[static_cast<std::size_t>(i)],
                                          interval(i == j ? 1.0 : 0.0)};
      }
      std::vector<dual>& d = derivatives_[static_cast<std::size_t>(j)];
      if (!f_.series(std::span<const dual>(x), order_, d)) return failure::domain;
    }
    over_box_.resize(derivatives_[0].size());
    for (std::size_t k = 0; k < over_box_.size(); ++k) over_box_[k] = derivatives_[0][k].v;
    return bounded(point_) && bounded(over_box_) ? failure::none : failure::unbounded;
  }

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

  // The step size the coefficients at the centre suggest: the last two
  // coefficients' terms, |c_k| h^k, about the last bit of the state's size.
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
    // A wide set: the Jacobian's coefficients over the box have a spread, and
    // its part of second order in h must stay small beside its first-order
    // part, or the mean-value form wraps the set more than the flow needs.
    double spread1 = 0.0;
    double spread2 = 0.0;
    double size1 = 0.0;
    for (const std::vector<dual>& d : derivatives_) {
      for (std::size_t i = 0; i < static_cast<std::size_t>(n_); ++i) {
        spread1 = std::max(spread1, d[i * len_ + 1].d.width());
        spread2 = std::max(spread2, d[i * len_ + 2].d.width());
        size1 = std::max(size1, magnitude(d[i * len_ + 1].d));
      }
    }
    if (order_ >= 2 && spread1 > 0x1p-20 * size1 && spread2 > 0.0) {
      h = std::min(h, 0.1 * spread1 / spread2);
    }
    return h;
  }

  // One step from t to t1 (after prepare); on success the state moves to t1 and
  // the step is described in out.
  failure advance(double t, double t1, ode_step& out, bool check_remainder) {
    const interval h = interval(t1) - interval(t);
    const interval range(0.0, h.sup());
    // 1. A priori enclosure and the remainder coefficient.
    std::vector<interval> enclosure(static_cast<std::size_t>(n_));
    std::vector<interval> remainder(static_cast<std::size_t>(n_));
    const failure fault = f_.polynomial() ? picard(range, remainder) : high_order(range, remainder);
    if (fault != failure::none) return fault;
    const interval tail_range = power(range, order_ + 1);
    for (std::size_t i = 0; i < enclosure.size(); ++i) {
      enclosure[i] = horner(&over_box_[i * len_], order_, range) + remainder[i] * tail_range;
      if (!bounded(enclosure[i])) return failure::unbounded;
    }
    // 2. Phi(x^) + remainder, and the Jacobian of Phi over the box.
    const interval tail = power(h, order_ + 1);
    double largest = 0.0;
    for (const interval& x : remainder) largest = std::max(largest, magnitude(x * tail));
    if (check_remainder && largest > remainder_tolerance()) {
      shrink_ = std::min(0.9, 0.95 * std::pow(remainder_tolerance() / largest, 1.0 / (order_ + 1)));
      return failure::remainder;
    }
    // The motion of the centre, Phi(x^) - x^, apart from x^ itself: its
    // rounding errors are those of a number of the size of the motion, not of
    // the state.
    std::vector<interval> motion(static_cast<std::size_t>(n_));
    std::vector<interval> v(static_cast<std::size_t>(n_));
    for (std::size_t i = 0; i < motion.size(); ++i) {
      motion[i] = h * horner(&point_[i * len_ + 1], order_ - 1, h) + remainder[i] * tail;
      v[i] = interval(centre_[i]) + motion[i];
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
    // 3. The noise columns move with the midpoint of J; what the midpoint
    // misses (J's width, rounding) and the new local error become new columns.
    std::vector<double> centre(static_cast<std::size_t>(n_));
    std::vector<interval> loose(static_cast<std::size_t>(n_), interval(0.0));
    for (std::size_t i = 0; i < centre.size(); ++i) {
      // The new centre is any double near Phi(x^); the offset to it is
      // computed from the old centre, whose difference to the new one is
      // exact, so the offset carries only the motion's rounding errors.
      centre[i] = centre_[i] + motion[i].mid();
      loose[i] = interval(magnitude((interval(centre_[i]) - interval(centre[i])) + motion[i]));
    }
    std::vector<std::vector<double>> noise;
    noise.reserve(noise_.size() + centre.size());
    std::vector<interval> column_in(static_cast<std::size_t>(n_));
    for (const std::vector<double>& c : noise_) {
      for (std::size_t i = 0; i < c.size(); ++i) column_in[i] = interval(c[i]);
      const std::vector<interval> moved = jacobian * std::span<const interval>(column_in);
      std::vector<double> image(c.size());
      for (std::size_t i = 0; i < c.size(); ++i) {
        image[i] = moved[i].mid();
        loose[i] += interval(magnitude(moved[i] - interval(image[i])));
      }
      noise.push_back(std::move(image));
    }
    for (int i = 0; i < n_; ++i) {
      if (!(loose[static_cast<std::size_t>(i)].sup() > 0.0)) continue;
      std::vector<double> c(static_cast<std::size_t>(n_), 0.0);
      c[static_cast<std::size_t>(i)] = loose[static_cast<std::size_t>(i)].sup();
      noise.push_back(std::move(c));
    }
    // 4. Past the column budget, the shortest columns merge into others.
    std::vector<interval> merged(static_cast<std::size_t>(n_), interval(0.0));
    reduce(noise, max_noise_, merged);
    for (interval& m : merged) m = interval(-m.sup(), m.sup());
    // 5. Lohner's form in a new frame.
    const interval_matrix moved = jacobian * frame_;
    std::vector<double> widths(static_cast<std::size_t>(n_));
    for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = r_[i].width();
    point_matrix frame = orthonormal_basis(midpoint(moved), widths);
    std::optional<interval_matrix> inverse = inverse_of_orthogonal(frame);
    if (!inverse) {
      frame = point_matrix::identity(n_);
      inverse = interval_matrix::identity(n_);
    }
    std::vector<interval> r = (*inverse * moved) * std::span<const interval>(r_);
    const std::vector<interval> shift = *inverse * std::span<const interval>(merged);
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
      interval spread(0.0);
      for (const std::vector<double>& c : noise) spread += interval(std::fabs(c[i]));
      box[i] = (interval(centre[i]) + lohner_part[i] + interval(-spread.sup(), spread.sup()))
                   .intersect(v[i] + direct[i]);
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
    noise_ = std::move(noise);
    return failure::none;
  }

 private:
  // The remainder by Picard's operator on polynomials with a remainder term
  // (see taylor_program::picard_remainder): the candidate starts at the
  // operator's image of the zero remainder and is widened until the operator
  // maps it into itself.
  failure picard(const interval& range, std::vector<interval>& remainder) {
    std::vector<interval> candidate(remainder.size(), interval(0.0));
    std::vector<interval> image;
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (!f_.picard_remainder(over_box_, candidate, order_, range, image)) return failure::domain;
      if (!bounded(image)) return failure::unbounded;
      bool inside = attempt > 0;
      for (std::size_t i = 0; i < image.size(); ++i)
        inside = inside && image[i].subset(candidate[i]);
      if (inside) {
        remainder = image;
        return failure::none;
      }
      for (std::size_t i = 0; i < image.size(); ++i) {
        candidate[i] = inflated(attempt == 0 ? image[i] : image[i].hull(candidate[i]));
      }
    }
    return failure::containment;
  }

  // The remainder coefficient over an a priori box B, for any right-hand side:
  // with V_k the coefficients over the box X and R the coefficient K + 1 over B,
  // E = sum_{k<=K} V_k [0, h]^k + R [0, h]^(K+1); when E lies in B, every
  // solution from X stays in B over the step (while it stays in B, Taylor's
  // theorem puts it in E, inside B), so R holds its remainder coefficient
  // (Corliss and Rihm's high-order enclosure).
  failure high_order(const interval& range, std::vector<interval>& remainder) {
    std::vector<interval> polynomial(remainder.size());
    std::vector<interval> candidate(remainder.size());
    for (std::size_t i = 0; i < polynomial.size(); ++i) {
      polynomial[i] = horner(&over_box_[i * len_], order_, range);
      candidate[i] = inflated(polynomial[i]);
    }
    const interval tail_range = power(range, order_ + 1);
    for (int attempt = 0; attempt < 4; ++attempt) {
      if (!bounded(candidate)) return failure::unbounded;
      if (!f_.series(std::span<const interval>(candidate), order_ + 1, high_)) {
        return failure::domain;
      }
      bool inside = true;
      for (std::size_t i = 0; i < polynomial.size(); ++i) {
        remainder[i] = high_[i * (len_ + 1) + len_];
        const interval e = polynomial[i] + remainder[i] * tail_range;
        if (!bounded(e)) return failure::unbounded;
        inside = inside && e.subset(candidate[i]);
        candidate[i] = inflated(e.hull(candidate[i]));
      }
      if (inside) return failure::none;
    }
    return failure::containment;
  }

  const taylor_program& f_;
  const int n_;
  const int order_;
  const std::size_t len_;
  std::vector<interval> box_;
  std::vector<double> centre_;
  point_matrix frame_;
  std::vector<interval> r_;
  // Columns c_j: the set is centre + sum_j c_j e_j + frame r, e_j in [-1, 1].
  std::vector<std::vector<double>> noise_;
  std::size_t max_noise_ = 0;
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
    const failure before = state.prepare();
    if (before == failure::domain) return stop(ode_stop::undefined);
    if (before == failure::unbounded) return stop(ode_stop::blow_up);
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
