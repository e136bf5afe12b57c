// The frames of Lohner's method: the orthonormal basis from the QR
// factorisation, and the enclosure of its inverse against the exact inverse
// (Gauss-Jordan elimination in 256-bit MPFR).
#include "ode/detail/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "interval/interval.h"
#include "tests/support/exact.h"

using namespace ode_detail;

namespace {

// Tests the orthonormal basis and the enclosed inverse of an orthogonal matrix. Random matrices of
// sizes 1, 2, 3 and 5 have one column weighted 1e6. The test checks that the basis columns are
// orthonormal to 1e-14 and that the first is parallel to the weighted column. Each entry of the
// exact Gauss-Jordan inverse must lie in inverse_of_orthogonal's enclosure, of width at most
// 1e-14. Two smaller tests cover refusal of a non-orthogonal matrix and an interval matrix-vector
// product.
std::vector<std::vector<exact>> exact_inverse(const point_matrix& q) {
  const int n = q.n;
  // Augmented rows [q | I], n by 2n; once the left half becomes I, the right half is the inverse.
  std::vector<std::vector<exact>> a(n, std::vector<exact>(2 * n));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) a[i][j] = exact(q(i, j));
    a[i][n + i] = exact(1.0);
  }
  for (int c = 0; c < n; ++c) {
    int pivot = c;
    for (int i = c + 1; i < n; ++i) {
      // Pivots are chosen by the magnitude of each entry's nearest double, but all arithmetic
      // below stays in exact.
      if (std::fabs(a[i][c].nearest()) > std::fabs(a[pivot][c].nearest())) pivot = i;
    }
    std::swap(a[c], a[pivot]);
    const exact p = a[c][c];
    for (exact& x : a[c]) x = x / p;
    // Every other row, above the pivot as well as below, is cleared, so no back substitution is
    // needed.
    for (int i = 0; i < n; ++i) {
      if (i == c) continue;
      const exact f = a[i][c];
      for (int j = 0; j < 2 * n; ++j) a[i][j] = a[i][j] - f * a[c][j];
    }
  }
  std::vector<std::vector<exact>> inv(n, std::vector<exact>(n));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) inv[i][j] = a[i][n + j];
  }
  return inv;
}

TEST(Matrix, OrthonormalBasisAndItsInverse) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> entry(-10.0, 10.0);
  for (int n : {1, 2, 3, 5}) {
    for (int trial = 0; trial < 20; ++trial) {
      // For example, n = 3 and trial 7 trace as 307.
      SCOPED_TRACE(n * 100 + trial);
      point_matrix a(n);
      for (double& x : a.a) x = entry(random);
      std::vector<double> weight(static_cast<std::size_t>(n), 1.0);
      // For n = 3 and trial 7, column 1 is weighted.
      weight[static_cast<std::size_t>(trial % n)] = 1e6;  // this column comes first
      const point_matrix q = orthonormal_basis(a, weight);
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
          double dot = 0.0;
          for (int k = 0; k < n; ++k) dot += q(k, i) * q(k, j);
          EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-14);
        }
      }
      // The first basis vector is parallel to the heaviest column.
      double dot = 0.0, norm = 0.0;
      for (int k = 0; k < n; ++k) {
        dot += q(k, 0) * a(k, trial % n);
        norm += a(k, trial % n) * a(k, trial % n);
      }
      // The absolute value allows the basis vector to point either way along the column.
      EXPECT_NEAR(std::fabs(dot), std::sqrt(norm), 1e-12 * std::sqrt(norm));
      const std::optional<interval_matrix> inv = inverse_of_orthogonal(q);
      ASSERT_TRUE(inv);
      const std::vector<std::vector<exact>> exact_inv = exact_inverse(q);
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
          EXPECT_TRUE(exact_inv[i][j].inside((*inv)(i, j))) << (*inv)(i, j);
          EXPECT_LE((*inv)(i, j).width(), 1e-14);
        }
      }
    }
  }
}

// A matrix far from orthogonal gets no enclosure from this shortcut.
TEST(Matrix, RefusesNonOrthogonal) {
  point_matrix q = point_matrix::identity(2);
  // The columns (1, 0) and (0.5, 1) have dot product 0.5, far from orthogonal.
  q(0, 1) = 0.5;
  EXPECT_FALSE(inverse_of_orthogonal(q));
}

TEST(Matrix, ProductsEnclose) {
  interval_matrix x(2);
  x(0, 0) = interval(1.0, 2.0);
  x(0, 1) = interval(-1.0);
  x(1, 0) = interval(0.1);
  x(1, 1) = interval(3.0);
  const std::vector<interval> v = {interval(1.0), interval(-1.0, 1.0)};
  // Row 0 is [1, 2]·1 + (-1)·[-1, 1] = [0, 3]. Row 1 is 0.1 + 3·[-1, 1], whose true endpoints 0.1
  // ± 3 must both be enclosed.
  const std::vector<interval> r = x * std::span<const interval>(v);
  EXPECT_EQ(r[0].inf(), 0.0);
  EXPECT_EQ(r[0].sup(), 3.0);
  EXPECT_TRUE((exact(1.0) / exact(10.0) + exact(3.0)).inside(r[1]));
  EXPECT_TRUE((exact(1.0) / exact(10.0) - exact(3.0)).inside(r[1]));
}

}  // namespace
