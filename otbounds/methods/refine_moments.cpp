#include "otbounds/methods/refine_moments.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "domain/detail/eval.h"
#include "domain/domain.h"
#include "expression/detail/tree.h"
#include "otbounds/proofs/bounded.h"
#include "otbounds/proofs/derivative_size.h"

using namespace domain_detail;
using namespace expression_detail;

namespace otbounds {

// Why the moments hold.
//
// On a half-cell [a, b] next to the node t_k put x = a + h s with s in [0, 1] and
// h = b - a, enclosed from the two doubles (cells of a grid differ in length, if
// only by ulps). Each integrand is f(x) times h^m q(s), where q is a polynomial of
// constant sign on [0, 1]: the hat (s rising, 1 - s falling) times 1, (x - t_k)/h,
// (x - t_k)^2/h^2 or |x - t_k|/h. Taylor's theorem at the midpoint c gives
//   f(a + h s) = f(c) + f'(c) h (s - 1/2) + f''(xi_s) h^2 (s - 1/2)^2 / 2,
// and since q(s) (s - 1/2)^2 has constant sign, the mean value theorem for
// integrals puts the last term's integral in f''([a, b]) h^2 Q2 / 2, where
// Qk = int_0^1 q(s) (s - 1/2)^k ds is a rational number enclosed exactly. So
//   int h_k f (x - t_k)^m dx over [a, b] lies in h^(m+1) (f(c) Q0 + f'(c) h Q1
//   + f''([a, b]) h^2 Q2 / 2).
// The midpoint of two doubles need not be a double: f(c) and f'(c) are enclosed
// on an interval around it. Where f'' has no finite enclosure the plain form
// f([a, b]) h^(m+1) Q0 is used. The normalised moments divide by the mass and are
// intersected with the ranges every probability on [t_{k-1}, t_{k+1}] has.

namespace {

using polynomial = std::vector<double>;  // coefficients of 1, s, s^2, ...

polynomial times(const polynomial& p, const polynomial& q) {
  polynomial r(p.size() + q.size() - 1, 0.0);
  for (std::size_t i = 0; i < p.size(); ++i) {
    for (std::size_t j = 0; j < q.size(); ++j) r[i + j] += p[i] * q[j];
  }
  return r;  // small integer and dyadic coefficients: every product and sum is exact
}

interval integral01(const polynomial& p) {
  interval sum(0.0);
  for (std::size_t i = 0; i < p.size(); ++i) {
    sum += interval(p[i]) / interval(static_cast<double>(i + 1));
  }
  return sum;
}

// The four weights q for one side, in the order mass, mean, second, absolute.
enum weight { kMass, kMean, kSecond, kAbsolute };
constexpr int kWeights = 4;

struct side_weights {
  std::array<std::array<interval, 3>, kWeights> q;  // Q0, Q1, Q2 of each weight
};

side_weights weights_for(bool falling) {
  // On the right half (falling hat) x - t_k = h s; on the left half x - t_k = h (s - 1).
  const polynomial hat = falling ? polynomial{1.0, -1.0} : polynomial{0.0, 1.0};
  const polynomial offset = falling ? polynomial{0.0, 1.0} : polynomial{-1.0, 1.0};
  const polynomial distance = falling ? polynomial{0.0, 1.0} : polynomial{1.0, -1.0};
  const polynomial centred{-0.5, 1.0};
  const std::array<polynomial, kWeights> q = {
      hat, times(hat, offset), times(hat, times(offset, offset)), times(hat, distance)};
  side_weights w;
  for (int k = 0; k < kWeights; ++k) {
    polynomial p = q[static_cast<std::size_t>(k)];
    for (int order = 0; order < 3; ++order) {
      w.q[static_cast<std::size_t>(k)][static_cast<std::size_t>(order)] = integral01(p);
      p = times(p, centred);
    }
  }
  return w;
}

class density_parts {
 public:
  density_parts(const expression& f, const std::string& var) : var_(var) {
    parts_.push_back(f);
    // Derivatives too long to build are left out, as empty ones are: their
    // enclosures are then the whole line.
    std::optional<expression> d1 = derivative_within(parts_[0], var);
    if (d1) {
      std::optional<expression> d2 = derivative_within(*d1, var);
      parts_.push_back(*d1);
      if (d2) parts_.push_back(*d2);
    }
    box_.intervals[var_] = interval(0.0);
  }

  interval at(std::size_t order, const interval& where) {
    if (order >= parts_.size()) return interval::entire();
    box_.intervals[var_] = where;
    const std::vector<Node>& tree = parts_[order].tree;
    return eval_subtree(tree, root_of(tree), box_);
  }

 private:
  std::string var_;
  std::vector<expression> parts_;
  domain box_;
};

// Adds to sums[k] the integral of the weight k against f over [a, b].
void add_half(density_parts& f, double a, double b, const side_weights& w,
              std::array<interval, kWeights>& sums) {
  const interval h = interval(b) - interval(a);
  const interval c = (interval(a) + interval(b)) / interval(2.0);
  const interval f0 = f.at(0, c);
  const interval f1 = f.at(1, c);
  const interval f2 = f.at(2, interval(a, b));
  const bool taylor = bounded(f0) && bounded(f1) && bounded(f2);
  const interval plain = f.at(0, interval(a, b));
  const std::array<int, kWeights> powers = {0, 1, 2, 1};
  for (int k = 0; k < kWeights; ++k) {
    const auto& q = w.q[static_cast<std::size_t>(k)];
    const interval scale = power(h, powers[static_cast<std::size_t>(k)] + 1);
    interval value = plain * q[0];
    if (taylor) {
      const interval expanded = f0 * q[0] + f1 * h * q[1] + f2 * power(h, 2) * q[2] / interval(2.0);
      value = value.intersect(expanded);
    }
    sums[static_cast<std::size_t>(k)] += scale * value;
  }
}

}  // namespace

hat_moments any_probability(const node_grid& grid, std::size_t k, const interval& mass) {
  const double left = k > 0 ? grid.length(k - 1).sup() : 0.0;
  const double right = k < grid.cells() ? grid.length(k).sup() : 0.0;
  const double longer = std::max(left, right);
  return {mass, interval(-left, right), interval(0.0, (interval(longer) * interval(longer)).sup()),
          interval(0.0, longer)};
}

std::vector<hat_moments> hat_moments_of(const expression& f, const std::string& var,
                                        const node_grid& grid) {
  density_parts parts(f, var);
  const side_weights rising = weights_for(false);
  const side_weights falling = weights_for(true);
  const std::size_t n = grid.cells();
  std::vector<hat_moments> out(grid.size());
  for (std::size_t k = 0; k <= n; ++k) {
    std::array<interval, kWeights> sums;
    sums.fill(interval(0.0));
    if (k > 0) add_half(parts, grid[k - 1], grid[k], rising, sums);
    if (k < n) add_half(parts, grid[k], grid[k + 1], falling, sums);
    const interval mass =
        sums[kMass].intersect(interval(0.0, std::numeric_limits<double>::infinity()));
    hat_moments& m = out[k];
    m = any_probability(grid, k, mass);
    m.mean = (sums[kMean] / mass).intersect(m.mean);
    m.second = (sums[kSecond] / mass).intersect(m.second);
    m.absolute = (sums[kAbsolute] / mass).intersect(m.absolute);
  }
  return out;
}

}  // namespace otbounds
