#include "otbounds/methods/refine_fitted.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace otbounds {

namespace {

constexpr int kSamples = 1024;  // lines through the curve in its table
constexpr int kAlongLine = 64;  // points where a line is searched for a sign change
constexpr int kHalvings = 60;   // of a bracket of the root
constexpr double kLevelSpacing = 1.0 / 64;
constexpr double kSnap = 1e-9;  // a curve's end this near an edge is on it

// The value whose zeros are the kink: c+ - c- has the sign of g (or the opposite one
// throughout) when the cost is a monotone function of |g|.
double kink_value(const refine_cost& cost, double x, double y) {
  const interval xi(x), yi(y);
  return (cost.pattern_at(0, branch_part::value, xi, yi) -
          cost.pattern_at(1, branch_part::value, xi, yi))
      .mid();
}

// The segment of the line x - y = tau (falling) or x + y = tau (rising) in the
// square, as x from lo to hi; empty when lo > hi.
struct segment {
  double lo, hi;
};
segment line_in_square(bool rising, double tau) {
  return rising ? segment{std::max(0.0, tau - 1.0), std::min(1.0, tau)}
                : segment{std::max(0.0, tau), std::min(1.0, 1.0 + tau)};
}
double y_on_line(bool rising, double tau, double x) {
  return rising ? tau - x : x - tau;
}

// The one point of the line where the kink value changes sign or vanishes: none
// gives nothing, more than one makes found_one false.
std::optional<double> crossing(const refine_cost& cost, bool rising, double tau, bool& found_one) {
  found_one = true;
  const segment s = line_in_square(rising, tau);
  if (!(s.lo <= s.hi)) return std::nullopt;
  const auto value = [&](double x) { return kink_value(cost, x, y_on_line(rising, tau, x)); };
  const auto sign = [](double v) { return v < 0.0 ? -1 : v > 0.0 ? 1 : 0; };
  std::vector<double> xs(kAlongLine + 1), vs(kAlongLine + 1);
  for (int k = 0; k <= kAlongLine; ++k) {
    xs[k] = k == kAlongLine ? s.hi : s.lo + (s.hi - s.lo) * k / kAlongLine;
    vs[k] = value(xs[k]);
    if (std::isnan(vs[k])) {
      found_one = false;
      return std::nullopt;
    }
  }
  std::vector<double> roots;
  for (int k = 0; k <= kAlongLine; ++k) {
    if (vs[k] == 0.0) roots.push_back(xs[k]);
    if (k == 0 || sign(vs[k - 1]) * sign(vs[k]) >= 0) continue;
    double a = xs[k - 1], b = xs[k];
    const int sa = sign(vs[k - 1]);
    for (int h = 0; h < kHalvings && a < b; ++h) {
      const double m = a + (b - a) / 2;
      if (m <= a || m >= b) break;
      const double vm = value(m);
      if (sign(vm) == sa) {
        a = m;
      } else {
        b = m;
      }
    }
    roots.push_back(b);
  }
  if (roots.empty()) return std::nullopt;
  std::sort(roots.begin(), roots.end());
  if (roots.back() - roots.front() > 1e-12) {
    found_one = false;
    return std::nullopt;
  }
  return roots.front();
}

}  // namespace

std::optional<fitted_grids> fitted_grids::of(const refine_cost& cost) {
  if (cost.kink_sign() == 0 || cost.of_difference_only()) return std::nullopt;
  for (const bool rising : {false, true}) {
    const double first = rising ? 0.0 : -1.0, last = rising ? 2.0 : 1.0;
    // The run of lines that meet the curve.
    std::vector<double> taus;
    std::vector<std::pair<double, double>> points;
    bool ok = true, ended = false;
    for (int k = 0; k <= kSamples && ok; ++k) {
      const double tau = first + (last - first) * k / kSamples;
      bool one = true;
      const std::optional<double> x = crossing(cost, rising, tau, one);
      if (!one) ok = false;
      if (!x) {
        if (!taus.empty()) ended = true;
        continue;
      }
      if (ended) ok = false;  // a second run: not one curve
      taus.push_back(tau);
      points.emplace_back(*x, y_on_line(rising, tau, *x));
    }
    if (!ok || taus.size() < 8) continue;
    // Strictly monotone: x grows along the run, y with it (rising) or against it.
    for (std::size_t k = 1; k < points.size() && ok; ++k) {
      const bool x_up = points[k].first > points[k - 1].first;
      const bool y_up = points[k].second > points[k - 1].second;
      ok = x_up && y_up == rising;
    }
    if (!ok) continue;
    fitted_grids g;
    g.cost_ = &cost;
    g.rising_ = rising;
    // The ends: the last lines on either side that still meet the curve, found
    // between the run's first (last) line and the one before (after) it.
    const double step = (last - first) / kSamples;
    const auto end_of = [&](double inside, double outside) {
      for (int h = 0; h < kHalvings; ++h) {
        const double m = inside + (outside - inside) / 2;
        bool one = true;
        if (crossing(cost, rising, m, one) && one) {
          inside = m;
        } else {
          outside = m;
        }
      }
      return inside;
    };
    g.tau_.push_back(end_of(taus.front(), std::max(first, taus.front() - step)));
    g.tau_.insert(g.tau_.end(), taus.begin(), taus.end());
    g.tau_.push_back(end_of(taus.back(), std::min(last, taus.back() + step)));
    g.length_.assign(g.tau_.size(), 0.0);
    std::pair<double, double> before{};
    for (std::size_t k = 0; k < g.tau_.size(); ++k) {
      bool one = true;
      const std::optional<double> x = crossing(cost, rising, g.tau_[k], one);
      if (!x || !one) return std::nullopt;
      const std::pair<double, double> p{*x, y_on_line(rising, g.tau_[k], *x)};
      if (k > 0)
        g.length_[k] =
            g.length_[k - 1] + std::hypot(p.first - before.first, p.second - before.second);
      before = p;
    }
    const double total = g.length_.back();
    if (!(total > 0.0)) return std::nullopt;
    g.curve_cells_ = std::max(1, static_cast<int>(std::ceil(total / kLevelSpacing)));
    g.spacing_ = total / g.curve_cells_;
    for (int e = 0; e < 2; ++e) {
      const std::pair<double, double> p = g.point_at(e == 0 ? 0.0 : 1.0);
      g.corner_[e][0] = p.first;
      g.corner_[e][1] = p.second;
    }
    return g;
  }
  return std::nullopt;
}

std::pair<double, double> fitted_grids::point_at(double t) const {
  const double target = t * length_.back();
  const auto above = std::upper_bound(length_.begin(), length_.end(), target);
  const std::size_t k = std::clamp<std::size_t>(static_cast<std::size_t>(above - length_.begin()),
                                                1, length_.size() - 1);
  const double span = length_[k] - length_[k - 1];
  const double share = span > 0.0 ? std::clamp((target - length_[k - 1]) / span, 0.0, 1.0) : 0.0;
  const double tau = tau_[k - 1] + (tau_[k] - tau_[k - 1]) * share;
  bool one = true;
  const std::optional<double> x = crossing(*cost_, rising_, tau, one);
  const double at = x ? *x : line_in_square(rising_, tau).lo;
  std::pair<double, double> p{at, y_on_line(rising_, tau, at)};
  const auto snap = [](double v) { return v < kSnap ? 0.0 : v > 1.0 - kSnap ? 1.0 : v; };
  p.first = std::clamp(snap(p.first), 0.0, 1.0);
  p.second = std::clamp(snap(p.second), 0.0, 1.0);
  return p;
}

std::pair<node_grid, node_grid> fitted_grids::level(int k) const {
  const int along = curve_cells_ << k;
  std::vector<double> xs, ys;
  for (int q = 0; q <= along; ++q) {
    const std::pair<double, double> p = point_at(static_cast<double>(q) / along);
    xs.push_back(p.first);
    ys.push_back(p.second);
  }
  // Even cells on the stretches of an axis the curve does not cover.
  const auto fill = [&](std::vector<double>& nodes, double lo, double hi) {
    if (!(hi > lo)) return;
    const int cells = std::max(1, static_cast<int>(std::ceil((hi - lo) / spacing_))) << k;
    for (int r = 0; r <= cells; ++r) nodes.push_back(lo + (hi - lo) * r / cells);
  };
  for (int axis = 0; axis < 2; ++axis) {
    std::vector<double>& nodes = axis == 0 ? xs : ys;
    const double a = std::min(corner_[0][axis], corner_[1][axis]);
    const double b = std::max(corner_[0][axis], corner_[1][axis]);
    fill(nodes, 0.0, a);
    fill(nodes, b, 1.0);
    nodes.push_back(0.0);
    nodes.push_back(1.0);
    std::sort(nodes.begin(), nodes.end());
    // Nodes closer than this are one: a cell of a few ulps would only slow the proofs.
    std::vector<double> kept;
    for (double v : nodes) {
      if (kept.empty() || v - kept.back() > 1e-12) kept.push_back(v);
    }
    kept.back() = 1.0;
    nodes = kept;
  }
  return {node_grid(xs), node_grid(ys)};
}

}  // namespace otbounds
