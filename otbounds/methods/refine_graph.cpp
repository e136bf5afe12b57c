#include "otbounds/methods/refine_graph.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "otbounds/methods/hat_slices.h"
#include "otbounds/proofs/bounded.h"

namespace otbounds {

namespace {

const double kInfinity = std::numeric_limits<double>::infinity();

// The upper end of an enclosure, +inf unless it is bounded.
double top(const interval& v) {
  return bounded(v) ? v.sup() : kInfinity;
}

// A function b(x, T(x)) of x on the piece: its value at the point m and an
// enclosure of its derivative b_x + b_y T' over the segment's box X x Y.
struct on_segment {
  interval at_mid;
  interval derivative;
};

on_segment operator+(const on_segment& u, const on_segment& v) {
  return {u.at_mid + v.at_mid, u.derivative + v.derivative};
}
on_segment half_of(const on_segment& u, double sign) {
  const interval h(sign / 2);
  return {u.at_mid * h, u.derivative * h};
}

// The hat's moments on the piece [u0, u1] about m: h0 = int hat, jp = int over
// x > m of (x - m) hat >= 0, jm = int over x < m of (x - m) hat <= 0.
struct piece_moments {
  interval h0, jp, jm;
};

// An upper bound of int_P b(x, T(x)) hat(x) dx: by the mean value theorem
// b(x, T(x)) = b(m, T(m)) + b'(xi) (x - m), and (x - m) b'(xi) is at most
// sup b' (x - m) right of m and inf b' (x - m) left of it.
double integral_of(const on_segment& b, const piece_moments& w) {
  if (!bounded(b.at_mid) || !bounded(b.derivative)) return kInfinity;
  return top(b.at_mid * w.h0 + interval(b.derivative.sup()) * w.jp +
             interval(b.derivative.inf()) * w.jm);
}

// An upper bound of int_P c(x, T(x)) hat(x) dx: the least of sup c(X x Y) h0, the
// integral of c's own expansion, and, for a cost with kinks, that of the branch
// that equals c on X x Y when the signs of all g_k are proved there, or, with one
// kink left, c = max(c+, c-) = (c+ + c-)/2 + |c+ - c-|/2, whose second part is
// small along the kink and taken at its largest (or both branches at their
// largest), or c = min(c+, c-) <= either.
double integral_on_graph(const refine_cost& cost, const interval& x, const interval& y, double m,
                         const interval& tm, const interval& slope, const piece_moments& w) {
  const double plain = top(cost.at(cost_part::value, x, y));
  double best = plain < kInfinity ? top(interval(plain) * w.h0) : kInfinity;
  const auto expansion = [&](const interval& at_mid, const interval& dx, const interval& dy) {
    return on_segment{at_mid, dx + dy * slope};
  };
  best = std::min(best,
                  integral_of(expansion(cost.at(cost_part::value, interval(m), tm),
                                        cost.at(cost_part::dx, x, y), cost.at(cost_part::dy, x, y)),
                              w));
  unsigned pattern = 0;
  int free = -1;
  if (cost.kinks() == 0 || !cost.patterns_over(x, y, pattern, free)) return best;
  const auto branch = [&](unsigned p) {
    return expansion(cost.pattern_at(p, branch_part::value, interval(m), tm),
                     cost.pattern_at(p, branch_part::dx, x, y),
                     cost.pattern_at(p, branch_part::dy, x, y));
  };
  if (free < 0) return std::min(best, integral_of(branch(pattern), w));
  const on_segment plus = branch(pattern), minus = branch(pattern | 1u << free);
  if (cost.kink_sign(free) < 0) {
    return std::min(best, std::min(integral_of(plus, w), integral_of(minus, w)));
  }
  // Both branches at their largest on the piece: the bound that is sharper where
  // c is nearly constant along T.
  const auto largest_of = [&](const on_segment& u) {
    return top(u.at_mid + u.derivative * (x - interval(m)));
  };
  const double both = std::max(largest_of(plus), largest_of(minus));
  if (both < kInfinity) best = std::min(best, top(interval(both) * w.h0));
  const on_segment mean = half_of(plus + minus, 1.0);
  const on_segment gap = half_of(plus + half_of(minus, -2.0), 1.0);
  const interval spread = gap.at_mid + gap.derivative * (x - interval(m));
  if (!bounded(spread)) return best;
  const double largest = std::max(std::fabs(spread.inf()), std::fabs(spread.sup()));
  return std::min(best, top(interval(integral_of(mean, w)) + interval(largest) * w.h0));
}

// The moments of the hat on [u0, u1] about m, the hat being linear there with
// value at_m at m and slope rise.
piece_moments moments_on(double u0, double u1, double m, const interval& at_m,
                         const interval& rise) {
  const interval r = interval(u1) - interval(m), l = interval(m) - interval(u0);
  const interval two(2.0), three(3.0);
  return {at_m * (r + l) + rise * (r * r - l * l) / two,
          at_m * r * r / two + rise * r * r * r / three,
          -(at_m * l * l / two) + rise * l * l * l / three};
}

}  // namespace

cell_floors::cell_floors(const density_range& f, const node_grid& grid) {
  low_.resize(grid.cells() * kPieces);
  pieces_.resize(grid.cells() * kPieces);
  for (std::size_t k = 0; k < grid.cells(); ++k) {
    // Cell k is the right side of hat k: the same cuts as that hat's slices.
    const std::vector<hat_slice> slices = hat_slices(grid, k, static_cast<int>(kPieces));
    const std::size_t right = slices.size() - kPieces;
    for (std::size_t p = 0; p < kPieces; ++p) {
      const hat_slice& s = slices[right + p];
      pieces_[k * kPieces + p] = interval(s.lo, s.hi);
      low_[k * kPieces + p] = std::max(lower_end(f(s.lo, s.hi)), 0.0);
    }
  }
}

double graph_coupling_bound(const refine_cost& cost, const graph_pair& p, bool increasing) {
  const interval box_x = p.xs.support(p.i), box_y = p.ys.support(p.j);
  const double whole = top(cost.at(cost_part::value, box_x, box_y));
  if (whole == kInfinity) return kInfinity;
  const interval most(whole);
  const double w_hi = upper_end(p.wi), v_hi = upper_end(p.vj);
  if (!(w_hi > 0.0 && v_hi > 0.0 && w_hi < kInfinity && v_hi < kInfinity)) return whole;
  interval sum(0.0);
  for (const bool left : {true, false}) {
    if (left ? p.i == 0 : p.i == p.xs.cells()) continue;
    const std::size_t cx = left ? p.i - 1 : p.i;
    // T maps the cell onto the y cell next to y_j on the same side (rising T) or on
    // the other side (falling T).
    const bool y_left = left == increasing;
    if (y_left ? p.j == 0 : p.j == p.ys.cells()) continue;
    const std::size_t cy = y_left ? p.j - 1 : p.j;
    const double a = p.xs[cx], b = p.xs[cx + 1], c = p.ys[cy], d = p.ys[cy + 1];
    const interval lx = interval(b) - interval(a);
    const interval ratio = (interval(d) - interval(c)) / lx;
    const interval slope = increasing ? ratio : -ratio;
    const auto image = [&](const interval& x) {
      const interval t = (x - interval(a)) * ratio;
      return (increasing ? interval(c) + t : interval(d) - t).intersect(interval(c, d));
    };
    // The hat rises from 0 at a to 1 at b on the left of x_i, and falls on its right.
    const interval rise = left ? interval(1.0) / lx : -(interval(1.0) / lx);
    const auto hat_at = [&](double m) {
      return left ? (interval(m) - interval(a)) / lx : (interval(b) - interval(m)) / lx;
    };
    for (std::size_t q = 0; q < cell_floors::kPieces; ++q) {
      const interval x = p.fx.piece(cx, q);
      const interval y = image(x);
      if (y.isEmpty()) continue;
      double g_floor = kInfinity;
      for (std::size_t r = 0; r < cell_floors::kPieces; ++r) {
        if (!p.fy.piece(cy, r).intersect(y).isEmpty()) g_floor = std::min(g_floor, p.fy.at(cy, r));
      }
      if (!(g_floor < kInfinity)) continue;
      // The part moved along T on this piece is kappa h_i(x): at most p_i, and its
      // image at most q_j, since h_j(T(x)) = h_i(x).
      const double kappa = std::max(
          std::min(lower_end(interval(p.fx.at(cx, q)) / interval(w_hi)),
                   lower_end(interval(g_floor) * interval(lower_end(ratio)) / interval(v_hi))),
          0.0);
      if (kappa == 0.0) continue;
      const double m = x.inf() + (x.sup() - x.inf()) / 2;
      const piece_moments w = moments_on(x.inf(), x.sup(), m, hat_at(m), rise);
      const double along = integral_on_graph(cost, x, y, m, image(interval(m)), slope, w);
      // kappa (int_P c(x, T(x)) h_i - M int_P h_i) <= 0, as c <= M on the pair's box.
      const double excess = std::min(upper_end(interval(along) - most * w.h0), 0.0);
      sum += interval(kappa) * interval(excess);
    }
  }
  return std::min(whole, upper_end(most + sum));
}

}  // namespace otbounds
