#include "otbounds/problem/density_integral.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <utility>

#include "otbounds/proofs/bounded.h"
#include "otbounds/proofs/cost_rewriting.h"
#include "otbounds/proofs/derivative_size.h"

using namespace domain_detail;

namespace otbounds {

namespace {

// Highest derivative built; the remainder term of the expansion uses it.
constexpr int kHighestOrder = 4;
// A derivative tree beyond this size costs more to evaluate than it saves; a
// smaller one lets the quadrature keep its order (order 0 needs far more pieces).
constexpr std::size_t kLargestTree = 50000;
// Formulas with more absolute values than this keep their own derivatives
// everywhere: every pattern of signs gets its branch built up front.
constexpr std::size_t kLargestBranchedKinks = 3;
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

// f, f', f'', ... up to the highest order, as far as each derivative could be built
// within reasonable size.
std::vector<expression> derivative_chain(const expression& f, const std::string& var) {
  std::vector<expression> chain{f};
  while (static_cast<int>(chain.size()) <= kHighestOrder) {
    std::optional<expression> next = derivative_within(chain.back(), var);
    if (!next || next->tree.size() > kLargestTree) break;
    chain.push_back(std::move(*next));
  }
  return chain;
}

std::vector<compiled_expression> compiled_over(const std::vector<expression>& chain,
                                               const std::string& var) {
  std::vector<compiled_expression> compiled;
  for (const expression& d : chain) compiled.emplace_back(d, std::vector<std::string>{var});
  return compiled;
}

}  // namespace

density_integral::density_integral(const expression& f, const std::string& var, interval mass)
    : var_(var),
      derivatives_(derivative_chain(f, var)),
      compiled_(compiled_over(derivatives_, var)),
      kinks_(absolute_values(f)),
      inverse_mass_(interval(1.0) / mass),
      scaling_(!(mass.isPoint() && mass.inf() == 1.0)) {
  if (kinks_.size() > kLargestBranchedKinks) kinks_.clear();
  for (const int k : kinks_) {
    const int square = f.tree[static_cast<std::size_t>(k)].left;
    operands_.emplace_back(f.tree, f.tree[static_cast<std::size_t>(square)].left,
                           std::vector<std::string>{var_});
  }
  if (kinks_.empty()) return;
  // Every pattern of signs: bit k set when the k-th operand is not negative.
  for (unsigned pattern = 0; pattern < (1u << kinks_.size()); ++pattern) {
    std::vector<int> signs;
    for (std::size_t k = 0; k < kinks_.size(); ++k) signs.push_back((pattern >> k) & 1u ? 1 : -1);
    branch_chain& chain = branches_.emplace_back();
    for (const expression& d : derivative_chain(branch(f, kinks_, signs), var_)) {
      chain.records += d.tree.size();
      chain.compiled.emplace_back(d, std::vector<std::string>{var_});
    }
  }
}

// Why a branch serves: where each operand u of an absolute value has one sign on
// [a, b] (proved by its enclosure), sqrt(sqr(u)) equals u or -u at every point of
// [a, b], so f equals the branch on [a, b] and has the same integral there; the
// expansion then works on the branch, a formula without those kinks.
const std::vector<compiled_expression>& density_integral::derivatives_on(double a, double b) const {
  if (operands_.empty()) return compiled_;
  const interval where(a, b);
  std::size_t pattern = 0;
  for (std::size_t k = 0; k < operands_.size(); ++k) {
    const interval u = operands_[k](std::span<const interval>(&where, 1));
    if (u.isEmpty() || (u.inf() < 0.0 && u.sup() > 0.0)) return compiled_;
    if (u.inf() >= 0.0) pattern |= std::size_t{1} << k;
  }
  return branches_[pattern].compiled;
}

int density_integral::order() const {
  const int highest = static_cast<int>(derivatives_.size()) - 1;
  return highest - highest % 2;
}

std::size_t density_integral::records() const {
  // With absolute values, every piece but the few that straddle a kink evaluates
  // a branch.
  std::size_t n = 0;
  for (const branch_chain& chain : branches_) n = std::max(n, chain.records);
  if (!branches_.empty()) return n;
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
  const std::vector<compiled_expression>& d = derivatives_on(a, b);
  if (d.size() < 2) return interval::entire();
  const interval where(a, b);
  return scaled(d[1](std::span<const interval>(&where, 1)));
}

// On [a, b] with c a double near the centre, Taylor's theorem with the Lagrange
// remainder gives, for every x, f(x) = sum_{k<K} f^(k)(c)/k! (x-c)^k + f^(K)(xi)/K!
// (x-c)^K with xi in [a, b]. For even K the weight (x-c)^K is never negative, so
// the integral of the remainder lies in f^(K)([a, b])/K! times the integral of
// (x-c)^K. The odd moments are tiny but not zero (c is only near the centre) and
// are kept. Orders 4, 2 and 0 are tried in turn until the remainder is bounded; the
// order-0 form is the plain enclosure of f over [a, b] times b - a.
interval density_integral::mass_once(double a, double b) const {
  const std::vector<compiled_expression>& d = derivatives_on(a, b);
  const auto value = [&](int order, const interval& where) {
    return d[static_cast<std::size_t>(order)](std::span<const interval>(&where, 1));
  };
  const double c = a + (b - a) / 2;
  const int highest = static_cast<int>(d.size()) - 1;
  for (int order = highest - highest % 2; order >= 0; order -= 2) {
    const interval remainder = value(order, interval(a, b));
    if (!bounded(remainder)) continue;
    interval sum = remainder / interval(kFactorial[order]) * moment(a, b, c, order);
    for (int k = 0; k < order; ++k) {
      sum += value(k, interval(c)) / interval(kFactorial[k]) * moment(a, b, c, k);
    }
    if (bounded(sum)) return sum;
  }
  return at(0, interval(a, b)) * (interval(b) - interval(a));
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
  // The pieces integrate f itself and the sum is divided by the mass once: the
  // width that division adds does not shrink by splitting, and splitting for it
  // would spend every call's max_pieces when the mass is not exact.
  std::vector<piece> pieces{{a, b, mass_once(a, b)}};
  const double target = width_per_unit * (b - a) / (scaling_ ? inverse_mass_.sup() : 1.0);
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
  return scaled(total);
}

}  // namespace otbounds
