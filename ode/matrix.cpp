/*
 * Interval and point arithmetic on n-by-n matrices, plus the tools that let a set be carried in a
 * rotating frame. orthonormal_basis works in plain doubles, so its result q is only nearly
 * orthogonal. inverse_of_orthogonal then measures how far q^T q is from the identity and widens
 * q^T by that amount, which gives an interval matrix proved to contain q^-1. Both operands of
 * every product must share the same n.
 */
#include "ode/detail/matrix.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <span>
#include <vector>

namespace ode_detail {

// Each point entry becomes an exact point interval, and every sum runs in interval arithmetic, so
// the result contains the exact product.
interval_matrix operator*(const interval_matrix& x, const point_matrix& y) {
  interval_matrix r(x.n);
  for (int i = 0; i < x.n; ++i) {
    for (int j = 0; j < x.n; ++j) {
      interval s = x(i, 0) * interval(y(0, j));
      for (int k = 1; k < x.n; ++k) s += x(i, k) * interval(y(k, j));
      r(i, j) = s;
    }
  }
  return r;
}

interval_matrix operator*(const interval_matrix& x, const interval_matrix& y) {
  interval_matrix r(x.n);
  for (int i = 0; i < x.n; ++i) {
    for (int j = 0; j < x.n; ++j) {
      interval s = x(i, 0) * y(0, j);
      for (int k = 1; k < x.n; ++k) s += x(i, k) * y(k, j);
      r(i, j) = s;
    }
  }
  return r;
}

std::vector<interval> operator*(const interval_matrix& x, std::span<const interval> v) {
  std::vector<interval> r(static_cast<std::size_t>(x.n));
  for (int i = 0; i < x.n; ++i) {
    interval s = x(i, 0) * v[0];
    for (int k = 1; k < x.n; ++k) s += x(i, k) * v[static_cast<std::size_t>(k)];
    r[static_cast<std::size_t>(i)] = s;
  }
  return r;
}

point_matrix midpoint(const interval_matrix& x) {
  point_matrix m(x.n);
  for (std::size_t k = 0; k < x.a.size(); ++k) m.a[k] = x.a[k].mid();
  return m;
}

// Columns are reordered by Euclidean norm times weight, largest first, and stable_sort keeps ties
// in their original order. For example, norms 3 and 4 with weights 2 and 1 give 6 and 4, so column
// 0 stays first. Householder reflections then triangularise the reordered matrix and are
// accumulated into q, so q's first column spans the heaviest column of a.
point_matrix orthonormal_basis(const point_matrix& a, std::span<const double> weight) {
  const int n = a.n;
  std::vector<double> norm(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += a(i, j) * a(i, j);
    norm[static_cast<std::size_t>(j)] = std::sqrt(s) * weight[static_cast<std::size_t>(j)];
  }
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int p, int q) {
    return norm[static_cast<std::size_t>(p)] > norm[static_cast<std::size_t>(q)];
  });
  point_matrix r(n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) r(i, j) = a(i, order[static_cast<std::size_t>(j)]);
  }
  point_matrix q = point_matrix::identity(n);
  std::vector<double> v(static_cast<std::size_t>(n));
  // Only n - 1 reflections are needed, because after them the last column has a single free entry.
  for (int k = 0; k + 1 < n; ++k) {
    double s = 0.0;
    for (int i = k; i < n; ++i) s += r(i, k) * r(i, k);
    const double length = std::sqrt(s);
    // When a subcolumn is zero or not finite, its reflection is skipped and q is left unchanged in
    // that step.
    if (!(length > 0.0) || !std::isfinite(length)) continue;
    // The reflection that maps column k onto -sign(r_kk) * length * e_k (the sign
    // that avoids cancellation).
    const double alpha = r(k, k) > 0.0 ? -length : length;
    double vv = 0.0;
    for (int i = k; i < n; ++i) {
      v[static_cast<std::size_t>(i)] = r(i, k) - (i == k ? alpha : 0.0);
      vv += v[static_cast<std::size_t>(i)] * v[static_cast<std::size_t>(i)];
    }
    if (!(vv > 0.0)) continue;
    for (int j = k; j < n; ++j) {
      double dot = 0.0;
      for (int i = k; i < n; ++i) dot += v[static_cast<std::size_t>(i)] * r(i, j);
      const double f = 2.0 * dot / vv;
      for (int i = k; i < n; ++i) r(i, j) -= f * v[static_cast<std::size_t>(i)];
    }
    // q becomes q H_k by multiplying from the right, so q stays orthonormal up to rounding.
    for (int i = 0; i < n; ++i) {
      double dot = 0.0;
      for (int j = k; j < n; ++j) dot += q(i, j) * v[static_cast<std::size_t>(j)];
      const double f = 2.0 * dot / vv;
      for (int j = k; j < n; ++j) q(i, j) -= f * v[static_cast<std::size_t>(j)];
    }
  }
  return q;
}

// Why the enclosure holds: with E = I - q^T q, q^-1 = (I - E)^-1 q^T, and
// (I - E)^-1 = I + M with ||M||_inf <= e / (1 - e) for e >= ||E||_inf, e < 1
// (Neumann series). So q^-1 = q^T + M q^T, and |(M q^T)_ij| = |sum_k M_ik q_jk|
// <= ||M||_inf * max_k |q_jk|.
std::optional<interval_matrix> inverse_of_orthogonal(const point_matrix& q) {
  const int n = q.n;
  interval e(0.0);
  for (int i = 0; i < n; ++i) {
    interval row(0.0);
    for (int j = 0; j < n; ++j) {
      interval s = interval(i == j ? 1.0 : 0.0);
      for (int k = 0; k < n; ++k) s -= interval(q(k, i)) * interval(q(k, j));
      // The magnitudes of the entries of E = I - q^T q are summed over the row, so the hull taken
      // over all rows gives e.sup() as a bound on ||E||_inf.
      row += interval(std::max(std::fabs(s.inf()), std::fabs(s.sup())));
    }
    e = e.hull(row);
  }
  // e must stay below 0.5, which keeps eta = e / (1 - e) below 1. Otherwise the function returns
  // nullopt, and the integrator falls back to the identity frame.
  if (!(e.sup() < 0.5)) return std::nullopt;
  const interval eta = interval(e.sup()) / (interval(1.0) - interval(e.sup()));
  interval_matrix inv(n);
  for (int j = 0; j < n; ++j) {
    double largest = 0.0;
    for (int k = 0; k < n; ++k) largest = std::max(largest, std::fabs(q(j, k)));
    const double bound = (eta * interval(largest)).sup();
    for (int i = 0; i < n; ++i) inv(i, j) = interval(q(j, i)) + interval(-bound, bound);
  }
  return inv;
}

}  // namespace ode_detail
