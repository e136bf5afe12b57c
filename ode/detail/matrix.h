// Small dense square matrices for the wrapping control of the integrator: point
// matrices (doubles) for the coordinate frames, interval matrices for the
// enclosures, and the two operations a QR-preconditioned mean-value step needs.
#ifndef ODE_DETAIL_MATRIX_H
#define ODE_DETAIL_MATRIX_H

#include <optional>
#include <span>
#include <vector>

#include "interval/interval.h"

namespace ode_detail {

template <class T>
struct square_matrix {
  int n = 0;
  std::vector<T> a;  // row-major

  explicit square_matrix(int size = 0)
      : n(size), a(static_cast<std::size_t>(size) * size, T(0.0)) {}
  T& operator()(int i, int j) { return a[static_cast<std::size_t>(i * n + j)]; }
  const T& operator()(int i, int j) const { return a[static_cast<std::size_t>(i * n + j)]; }
  static square_matrix identity(int size) {
    square_matrix m(size);
    for (int i = 0; i < size; ++i) m(i, i) = T(1.0);
    return m;
  }
};

using point_matrix = square_matrix<double>;
using interval_matrix = square_matrix<interval>;

// Enclosures of the exact products (every entry outward-rounded).
interval_matrix operator*(const interval_matrix& x, const point_matrix& y);
interval_matrix operator*(const interval_matrix& x, const interval_matrix& y);
std::vector<interval> operator*(const interval_matrix& x, std::span<const interval> v);

// Entrywise midpoints.
point_matrix midpoint(const interval_matrix& x);

// An orthonormal basis (in floating point: orthonormal up to rounding) from the
// Householder QR factorisation of a with its columns taken in decreasing order of
// weight[j] times the column's norm: the first basis vector follows the
// direction along which the enclosed set is longest, so that set is wrapped
// tightly where it matters most.
point_matrix orthonormal_basis(const point_matrix& a, std::span<const double> weight);

// An interval matrix that contains the exact inverse of q, for a q close to
// orthogonal: q^T corrected by the proven bound of (q^T q)^-1 - I. Nothing when
// q^T q is not provably close enough to I for the bound (||I - q^T q|| < 1/2).
std::optional<interval_matrix> inverse_of_orthogonal(const point_matrix& q);

}  // namespace ode_detail

#endif
