#include "otbounds/methods/refine_common.h"

#include <algorithm>
#include <limits>

#include "otbounds/methods/hat_slices.h"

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

// Moments not divided by the mass: int h_k f, int h_k f (x - t_k), ...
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

hat_moments normalised(const raw_moments& r, const interval& moved, const node_grid& grid,
                       std::size_t k) {
  const interval w = r.mass.intersect(kNonNegative);
  hat_moments m = any_probability(grid, k, w / moved);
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
                          const node_grid& grid) {
  const raw_moments none{interval(0.0), interval(0.0), interval(0.0), interval(0.0)};
  std::vector<raw_moments> px(mf.size(), none), py(mg.size(), none);
  std::vector<bool> crossing(mf.size(), false);
  std::vector<std::size_t> crossings;
  for (std::size_t k = 0; k < mf.size(); ++k) {
    // Both sides at once would widen the ranges; each side on its own.
    bool above = true, below = true;
    for (std::size_t cell = k > 0 ? k - 1 : k; cell <= k && cell < grid.cells(); ++cell) {
      const interval d = f.range(grid[cell], grid[cell + 1]) - g.range(grid[cell], grid[cell + 1]);
      above = above && d.inf() >= 0.0;
      below = below && d.sup() <= 0.0;
    }
    if (above && below) continue;  // f = g on the support: nothing moves
    if (above) {
      px[k] = minus(raw(mf[k]), raw(mg[k]));
    } else if (below) {
      py[k] = minus(raw(mg[k]), raw(mf[k]));
    } else {
      crossing[k] = true;
      crossings.push_back(k);
    }
  }
  const int pieces = std::clamp(kPieceBudget / std::max<int>(1, static_cast<int>(crossings.size())),
                                kFewestPieces, kMostPieces);
  for (std::size_t k : crossings) {
    interval wx(0.0), wy(0.0);
    for (const hat_slice& s : hat_slices(grid, k, pieces)) {
      const interval d = f.range(s.lo, s.hi) - g.range(s.lo, s.hi);
      wx += s.weight * interval(std::max(d.inf(), 0.0), std::max(d.sup(), 0.0));
      wy += s.weight * interval(std::max(-d.sup(), 0.0), std::max(-d.inf(), 0.0));
    }
    // int h_k (f - g)+ - int h_k (g - f)+ = w_f - w_g, known far more narrowly.
    const interval difference = mf[k].mass - mg[k].mass;
    // (Both enclosures hold the true masses, so the intersections are not empty.)
    const interval tight_x = wx.intersect(wy + difference);
    const interval tight_y = wy.intersect(wx - difference);
    px[k].mass = tight_x.isEmpty() ? wx : tight_x;
    py[k].mass = tight_y.isEmpty() ? wy : tight_y;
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
    out.x.push_back(crossing[k] ? any_probability(grid, k, px[k].mass / out.moved)
                                : normalised(px[k], out.moved, grid, k));
    out.y.push_back(crossing[k] ? any_probability(grid, k, py[k].mass / out.moved)
                                : normalised(py[k], out.moved, grid, k));
  }
  return out;
}

}  // namespace otbounds
