#include "otbounds/problem/distribution.h"

#include <algorithm>
#include <cmath>

namespace otbounds {

namespace {

// Newton steps in doubles that move the first guess close to the quantile; the
// guess is only a candidate, proved or rejected afterwards.
constexpr int kNewtonSteps = 6;
// Attempts to prove a bracket around the Newton candidate, each wider than the last.
constexpr int kBracketAttempts = 8;
// Bisection steps when no bracket could be proved around the candidate.
constexpr int kBisections = 64;

}  // namespace

distribution::distribution(const density_integral& f, int levels)
    : f_(f), cells_(std::ldexp(1.0, levels)) {
  const int n = static_cast<int>(cells_);
  cumulative_.reserve(n + 1);
  cumulative_.push_back(interval(0.0));
  for (int k = 0; k < n; ++k) {
    const interval m = f_.mass(k / cells_, (k + 1) / cells_).intersect(interval(0.0, INFINITY));
    cumulative_.push_back(cumulative_.back() + m);
  }
}

interval distribution::cdf(double x) const {
  if (!(x > 0.0)) return interval(0.0);
  const int last = static_cast<int>(cells_);
  const int k = std::min(static_cast<int>(std::floor(x * cells_)), last);
  const double start = k / cells_;
  if (x == start) return cumulative_[k];
  return cumulative_[k] + f_.mass(start, x).intersect(interval(0.0, INFINITY));
}

// The bracket [lo, hi] is kept proved at every step: F(lo) < t (or lo = 0, where
// F = 0 < t) gives Q(t) >= lo, since F is non-decreasing; F(hi) >= t (or hi = 1,
// where the whole interval qualifies) gives Q(t) <= hi. It starts from the grid of
// enclosed values of F, is narrowed around a Newton candidate, and bisection takes
// over where that fails (a flat stretch of F, a candidate off target).
interval distribution::quantile(double t) const {
  if (!(t > 0.0)) return interval(0.0);
  const int n = static_cast<int>(cells_);
  int below = 0;
  for (int step = n; step > 0; step /= 2) {
    while (below + step <= n && cumulative_[below + step].sup() < t) below += step;
  }
  double lo = below / cells_;
  double hi = 1.0;
  for (int k = below + 1; k <= n; ++k) {
    if (cumulative_[k].inf() >= t) {
      hi = k / cells_;
      break;
    }
  }
  const auto below_t = [&](double x) { return cdf(x).sup() < t; };
  const auto reaches_t = [&](double x) { return cdf(x).inf() >= t; };

  double x = lo + (hi - lo) / 2;
  for (int i = 0; i < kNewtonSteps; ++i) {
    const double density = f_.range(x, x).mid();
    if (!(density > 0.0) || !std::isfinite(density)) break;
    const double next = std::clamp(x - (cdf(x).mid() - t) / density, lo, hi);
    if (next == x) break;
    x = next;
  }
  double reach = 4.0 * std::ldexp(1.0, -52) * std::max(std::fabs(x), 1e-3);
  bool low_proved = false;
  bool high_proved = false;
  for (int i = 0; i < kBracketAttempts && !(low_proved && high_proved); ++i, reach *= 16.0) {
    if (!low_proved && x - reach > lo && below_t(x - reach)) {
      lo = x - reach;
      low_proved = true;
    }
    if (!high_proved && x + reach < hi && reaches_t(x + reach)) {
      hi = x + reach;
      high_proved = true;
    }
  }
  if (!(low_proved && high_proved)) {
    // Plain bisection while the midpoint's side of t is decided; from a midpoint
    // where it is not (t lies in the enclosure of F there), each end is pushed
    // towards it separately.
    double fuzzy = std::nan("");
    for (int i = 0; i < kBisections; ++i) {
      const double mid = lo + (hi - lo) / 2;
      if (!(mid > lo && mid < hi)) break;
      if (below_t(mid)) {
        lo = mid;
      } else if (reaches_t(mid)) {
        hi = mid;
      } else {
        fuzzy = mid;
        break;
      }
    }
    if (!std::isnan(fuzzy)) {
      double inner = fuzzy;
      for (int i = 0; i < kBisections; ++i) {
        const double mid = lo + (inner - lo) / 2;
        if (!(mid > lo && mid < inner)) break;
        (below_t(mid) ? lo : inner) = mid;
      }
      inner = fuzzy;
      for (int i = 0; i < kBisections; ++i) {
        const double mid = inner + (hi - inner) / 2;
        if (!(mid > inner && mid < hi)) break;
        (reaches_t(mid) ? hi : inner) = mid;
      }
    }
  }
  return interval(lo, hi);
}

}  // namespace otbounds
