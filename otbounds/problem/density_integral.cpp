#include "otbounds/problem/density_integral.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "otbounds/proofs/bounded.h"
#include "otbounds/proofs/derivative_size.h"

namespace {

// Highest derivative built; the remainder term of the expansion uses it.
constexpr int kHighestOrder = 4;
// A derivative tree beyond this size costs more to evaluate than it saves; a
// smaller one lets the quadrature keep its order (order 0 needs far more pieces).
constexpr std::size_t kLargestTree = 50000;
// Below this many pieces the total width is summed afresh at every step (as it
// always was); beyond, a running sum keeps the refinement linear in the pieces.
constexpr std::size_t kExactSumPieces = 64;

const double kFactorial[] = {1.0, 1.0, 2.0, 6.0, 24.0};

// The exact integral of (x - c)^k over [a, b], enclosed: ((b - c)^(k+1) - (a - c)^(k+1)) / (k + 1).
interval moment(double a, double b, double c, int k) {
  const interval hi = power(interval(b) - interval(c), k + 1);
  const interval lo = power(interval(a) - interval(c), k + 1);
  return (hi - lo) / interval(static_cast<double>(k + 1));
}

}  // namespace

density_integral::density_integral(const expression& f, const std::string& var, interval mass)
    : var_(var),
      inverse_mass_(interval(1.0) / mass),
      scaling_(!(mass.isPoint() && mass.inf() == 1.0)) {
  derivatives_.push_back(f);
  while (static_cast<int>(derivatives_.size()) <= kHighestOrder) {
    std::optional<expression> next = derivative_within(derivatives_.back(), var);
    if (!next || next->tree.size() > kLargestTree) break;
    derivatives_.push_back(std::move(*next));
  }
  for (const expression& d : derivatives_)
    compiled_.emplace_back(d, std::vector<std::string>{var_});
}

int density_integral::order() const {
  const int highest = static_cast<int>(derivatives_.size()) - 1;
  return highest - highest % 2;
}

std::size_t density_integral::records() const {
  std::size_t n = 0;
  for (const expression& d : derivatives_) n += d.tree.size();
  return n;
}

// Why scaling holds: for every m in mass, 1/m lies in inverse_mass_, and an
// enclosure E of a value of f gives E * inverse_mass_, which contains that value
// of f / m (inclusion of interval multiplication).
interval density_integral::scaled(const interval& v) const {
  return scaling_ ? v * inverse_mass_ : v;
}

// The natural enclosure over the box {var: where}, bit for bit.
interval density_integral::at(int order, const interval& where) const {
  return compiled_[static_cast<std::size_t>(order)](std::span<const interval>(&where, 1));
}

interval density_integral::range(double a, double b) const {
  return scaled(at(0, interval(a, b)));
}

interval density_integral::slope(double a, double b) const {
  if (derivatives_.size() < 2) return interval::entire();
  return scaled(at(1, interval(a, b)));
}

// On [a, b] with c a double near the centre, Taylor's theorem with the Lagrange
// remainder gives, for every x, f(x) = sum_{k<K} f^(k)(c)/k! (x-c)^k + f^(K)(xi)/K!
// (x-c)^K with xi in [a, b]. For even K the weight (x-c)^K is never negative, so
// the integral of the remainder lies in f^(K)([a, b])/K! times the integral of
// (x-c)^K. The odd moments are tiny but not zero (c is only near the centre) and
// are kept. Orders 4, 2 and 0 are tried in turn until the remainder is bounded; the
// order-0 form is the plain enclosure of f over [a, b] times b - a.
interval density_integral::mass_once(double a, double b) const {
  const double c = a + (b - a) / 2;
  const int highest = static_cast<int>(derivatives_.size()) - 1;
  for (int order = highest - highest % 2; order >= 0; order -= 2) {
    const interval remainder = at(order, interval(a, b));
    if (!bounded(remainder)) continue;
    interval sum = remainder / interval(kFactorial[order]) * moment(a, b, c, order);
    for (int k = 0; k < order; ++k) {
      const interval value = at(k, interval(c));
      sum += value / interval(kFactorial[k]) * moment(a, b, c, k);
    }
    if (bounded(sum)) return scaled(sum);
  }
  return range(a, b) * (interval(b) - interval(a));
}

interval density_integral::mass(double a, double b, double width_per_unit, int max_pieces) const {
  struct piece {
    double a, b;
    interval m;
  };
  const auto narrower = [](const piece& p, const piece& q) { return p.m.width() < q.m.width(); };
  const auto total_width = [](const std::vector<piece>& all) {
    double w = 0.0;
    for (const piece& p : all) w += p.m.width();
    return w;
  };
  std::vector<piece> pieces{{a, b, mass_once(a, b)}};
  const double target = width_per_unit * (b - a);
  double running = pieces.front().m.width();
  const auto wide = [&]() {
    if (pieces.size() <= kExactSumPieces) return !(total_width(pieces) <= target);
    // The running sum only says when to look at the true one.
    if (running > target) return true;
    running = total_width(pieces);
    return !(running <= target);
  };
  while (static_cast<int>(pieces.size()) < max_pieces && wide()) {
    std::pop_heap(pieces.begin(), pieces.end(), narrower);
    const piece widest = pieces.back();
    const double mid = widest.a + (widest.b - widest.a) / 2;
    // Stop on a piece too short to split, or on a width that is not a finite
    // number: no split can make such a sum small.
    if (!(mid > widest.a && mid < widest.b) || !std::isfinite(widest.m.width())) break;
    const piece left{widest.a, mid, mass_once(widest.a, mid)};
    const piece right{mid, widest.b, mass_once(mid, widest.b)};
    running += left.m.width() + right.m.width() - widest.m.width();
    pieces.back() = left;
    std::push_heap(pieces.begin(), pieces.end(), narrower);
    pieces.push_back(right);
    std::push_heap(pieces.begin(), pieces.end(), narrower);
  }
  interval total(0.0);
  for (const piece& p : pieces) total += p.m;
  return total;
}
