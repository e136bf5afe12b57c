#include "otbounds/methods/refine_common.h"

#include <algorithm>
#include <limits>

namespace otbounds {

namespace {

// Pieces per half-cell on a hat where f - g changes sign: the mass enclosed there is
// about (sup |f'| + sup |g'|) h^2 / pieces wide, and that width, relative to m',
// widens every mass of mu' / m'. Where the sign changes at a few points, each of
// their hats gets many pieces; the total is bounded, so densities equal on long
// stretches (where every hat looks like a change of sign) cost no more than
// kPieceBudget evaluations per grid.
constexpr int kFewestPieces = 64;
constexpr int kMostPieces = 1024;
constexpr int kPieceBudget = 32768;
const double kInfinity = std::numeric_limits<double>::infinity();

// Moments not divided by the mass: int h_k f, int h_k f (x - x_k), ...
struct raw_moments {
  interval mass, mean, second, absolute;
};

raw_moments raw(const hat_moments& m) {
  return {m.mass, m.mass * m.mean, m.mass * m.second, m.mass * m.absolute};
}

raw_moments minus(const raw_moments& a, const raw_moments& b) {
  return {a.mass - b.mass, a.mean - b.mean, a.second - b.second, a.absolute - b.absolute};
}

const interval kNonNegative(0.0, kInfinity);

// The ranges every probability on the hat's support has.
hat_moments any_probability(const interval& mass, double step) {
  return {mass, interval(-step, step), interval(0.0, step * step), interval(0.0, step)};
}

hat_moments normalised(const raw_moments& r, const interval& moved, double step) {
  const interval w = r.mass.intersect(kNonNegative);
  hat_moments m = any_probability(w / moved, step);
  // Where the mass may be 0 the quotients say nothing.
  if (!(w.inf() > 0.0)) return m;
  m.mean = (r.mean / w).intersect(m.mean);
  m.second = (r.second / w).intersect(m.second);
  m.absolute = (r.absolute / w).intersect(m.absolute);
  return m;
}

}  // namespace

common_split split_common(const density_integral& f, const density_integral& g,
                          const std::vector<hat_moments>& mf, const std::vector<hat_moments>& mg,
                          int n) {
  const double step = 1.0 / n;
  const raw_moments none{interval(0.0), interval(0.0), interval(0.0), interval(0.0)};
  std::vector<raw_moments> px(mf.size(), none), py(mg.size(), none);
  std::vector<bool> crossing(mf.size(), false);
  std::vector<int> crossings;
  for (int k = 0; k <= n; ++k) {
    const std::size_t kk = static_cast<std::size_t>(k);
    const double node = k * step;
    const double a = std::max(node - step, 0.0), b = std::min(node + step, 1.0);
    // Both halves at once would widen the ranges; each half on its own.
    bool above = true, below = true;
    for (const auto& [lo, hi] : {std::pair{a, node}, std::pair{node, b}}) {
      if (!(lo < hi)) continue;
      const interval d = f.range(lo, hi) - g.range(lo, hi);
      above = above && d.inf() >= 0.0;
      below = below && d.sup() <= 0.0;
    }
    if (above && below) continue;  // f = g on the support: nothing moves
    if (above) {
      px[kk] = minus(raw(mf[kk]), raw(mg[kk]));
    } else if (below) {
      py[kk] = minus(raw(mg[kk]), raw(mf[kk]));
    } else {
      crossing[kk] = true;
      crossings.push_back(k);
    }
  }
  const int pieces = std::clamp(kPieceBudget / std::max<int>(1, static_cast<int>(crossings.size())),
                                kFewestPieces, kMostPieces);
  for (int k : crossings) {
    const std::size_t kk = static_cast<std::size_t>(k);
    const double node = k * step;
    interval wx(0.0), wy(0.0);
    for (int side = -1; side <= 1; side += 2) {
      if ((side < 0 && k == 0) || (side > 0 && k == n)) continue;
      for (int p = 0; p < pieces; ++p) {
        // Piece [t0, t1] of the half-cell, t measured from the node outwards.
        const double t0 = step * p / pieces, t1 = step * (p + 1) / pieces;
        const double lo = side < 0 ? node - t1 : node + t0;
        const double hi = side < 0 ? node - t0 : node + t1;
        const interval d = f.range(lo, hi) - g.range(lo, hi);
        // The hat falls from 1 at the node to 0 at distance step: its integral
        // over the piece is the piece's length times its value at the centre.
        const interval hat = (interval(t1) - interval(t0)) *
                             (interval(1.0) - (interval(t0) + interval(t1)) / interval(2.0) *
                                                  interval(static_cast<double>(n)));
        wx += hat * interval(std::max(d.inf(), 0.0), std::max(d.sup(), 0.0));
        wy += hat * interval(std::max(-d.sup(), 0.0), std::max(-d.inf(), 0.0));
      }
    }
    // int h_k (f - g)+ - int h_k (g - f)+ = w_f - w_g, known far more narrowly.
    const interval difference = mf[kk].mass - mg[kk].mass;
    // (Both enclosures hold the true masses, so the intersections are not empty.)
    const interval tight_x = wx.intersect(wy + difference);
    const interval tight_y = wy.intersect(wx - difference);
    px[kk].mass = tight_x.isEmpty() ? wx : tight_x;
    py[kk].mass = tight_y.isEmpty() ? wy : tight_y;
  }
  interval sum_x(0.0), sum_y(0.0);
  for (const raw_moments& r : px) sum_x += r.mass.intersect(kNonNegative);
  for (const raw_moments& r : py) sum_y += r.mass.intersect(kNonNegative);
  common_split out;
  // Both sums contain m'; so does their intersection (never empty for true enclosures).
  out.moved = sum_x.intersect(sum_y);
  if (out.moved.isEmpty()) out.moved = sum_x.hull(sum_y);
  if (!(out.moved.inf() > 0.0)) return out;
  for (std::size_t k = 0; k < px.size(); ++k) {
    out.x.push_back(crossing[k] ? any_probability(px[k].mass / out.moved, step)
                                : normalised(px[k], out.moved, step));
    out.y.push_back(crossing[k] ? any_probability(py[k].mass / out.moved, step)
                                : normalised(py[k], out.moved, step));
  }
  return out;
}

}  // namespace otbounds
