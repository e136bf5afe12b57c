#include "otbounds/plane/plane_density.h"

#include <algorithm>
#include <optional>

#include "otbounds/proofs/derivative_size.h"

using namespace domain_detail;

namespace otbounds {

namespace {

constexpr int kMaxOrder = 4;

// The integral of t^k over [-r, r]: 0 for odd k.
interval power_integral(int k, const interval& r) {
  if (k % 2 == 1) return interval(0.0);
  return interval(2.0) * power(r, k + 1) / interval(static_cast<double>(k + 1));
}

// The integral of |t|^k over [-r, r].
interval absolute_power_integral(int k, const interval& r) {
  return interval(2.0) * power(r, k + 1) / interval(static_cast<double>(k + 1));
}

double factorial(int k) {
  double f = 1.0;
  for (int i = 2; i <= k; ++i) f *= i;
  return f;
}

}  // namespace

plane_density::plane_density(const expression& f, const std::array<std::string, 2>& vars,
                             interval mass) {
  const std::vector<std::string> names{vars[0], vars[1]};
  // Each derivative in vars[1] is built from the one before it; the chain stops at
  // the first that cannot be built, and the order is the last complete degree.
  std::array<std::array<std::optional<expression>, 5>, 5> built;
  built[0][0] = f;
  for (int i = 0; i <= kMaxOrder; ++i) {
    if (i > 0 && built[i - 1][0]) built[i][0] = derivative_within(*built[i - 1][0], vars[0]);
    for (int j = 1; i + j <= kMaxOrder; ++j) {
      if (built[i][j - 1]) built[i][j] = derivative_within(*built[i][j - 1], vars[1]);
    }
  }
  order_ = -1;
  for (int k = 0; k <= kMaxOrder; ++k) {
    bool complete = true;
    for (int i = 0; i <= k; ++i) complete = complete && built[i][k - i].has_value();
    if (!complete) break;
    order_ = k;
  }
  for (int i = 0; i <= kMaxOrder; ++i) {
    for (int j = 0; i + j <= order_; ++j)
      derivative_[i][j] = compiled_expression(*built[i][j], names);
  }
  inverse_mass_ = interval(1.0) / mass;
  scaling_ = !(mass.isPoint() && mass.inf() == 1.0);
}

interval plane_density::at(int i, int j, const std::array<interval, 2>& where) const {
  const interval v = derivative_[i][j](where);
  return scaling_ ? v * inverse_mass_ : v;
}

interval plane_density::range(double a1, double b1, double a2, double b2) const {
  return at(0, 0, {interval(a1, b1), interval(a2, b2)});
}

// Why the enclosure holds. With t = x - c and K = order(), Taylor's formula with
// the Lagrange remainder along the segment from c to x gives
//   f(c + t) = sum_{i+j<K} f_ij(c) t1^i t2^j / (i! j!)
//            + sum_{i+j=K} f_ij(c + s t) t1^i t2^j / (i! j!)   for some s in [0, 1],
// and c + s t lies in the rectangle, where f_ij is enclosed in F_ij. Multiplied by
// g = t1^p t2^q and integrated, the first sum is exact up to rounding. In the
// second, a term whose g t1^i t2^j keeps its sign (both powers even) lies in
// F_ij times its integral; one that changes sign has equal positive and negative
// parts P (the rectangle is symmetric about c), so it lies in
// [inf F_ij P - sup F_ij P, sup F_ij P - inf F_ij P].
plane_moments plane_density::moments(double a1, double b1, double a2, double b2, int degree) const {
  plane_moments m{};
  const double c1 = a1 + (b1 - a1) / 2, c2 = a2 + (b2 - a2) / 2;
  const interval r1 = interval(b1) - interval(c1), r2 = interval(b2) - interval(c2);
  const std::array<interval, 2> centre{interval(c1), interval(c2)};
  const std::array<interval, 2> whole{interval(a1, b1), interval(a2, b2)};
  const int k = order_;
  if (k < 0) {
    for (auto& row : m) row.fill(interval::entire());
    return m;
  }
  std::array<std::array<interval, 5>, 5> value{};
  for (int i = 0; i <= k; ++i) {
    for (int j = 0; i + j <= k; ++j) {
      value[i][j] = at(i, j, i + j < k ? centre : whole) / interval(factorial(i) * factorial(j));
    }
  }
  for (int p = 0; p <= std::min(degree, kMomentPower); ++p) {
    for (int q = 0; p + q <= degree && q <= kMomentPower; ++q) {
      interval sum(0.0);
      for (int i = 0; i <= k; ++i) {
        for (int j = 0; i + j <= k; ++j) {
          const int e1 = p + i, e2 = q + j;
          if (i + j < k) {
            if (e1 % 2 == 0 && e2 % 2 == 0) {
              sum += value[i][j] * power_integral(e1, r1) * power_integral(e2, r2);
            }
            continue;
          }
          if (e1 % 2 == 0 && e2 % 2 == 0) {
            sum += value[i][j] * power_integral(e1, r1) * power_integral(e2, r2);
          } else {
            const interval half =
                absolute_power_integral(e1, r1) * absolute_power_integral(e2, r2) / interval(2.0);
            const interval spread = value[i][j] - value[i][j];
            sum += spread * half;
          }
        }
      }
      m[p][q] = sum;
    }
  }
  return m;
}

}  // namespace otbounds
