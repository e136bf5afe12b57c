#include "otbounds/plane/hat_moments.h"

#include <algorithm>
#include <array>
#include <limits>

#include "otbounds/plane/plane_threads.h"

namespace otbounds {

namespace {

// A polynomial in the centred coordinate t of one axis, t^i with coefficient c[i].
using axis_poly = std::array<interval, kMomentPower + 1>;

axis_poly times(const axis_poly& a, const axis_poly& b) {
  axis_poly c{};
  for (int i = 0; i <= kMomentPower; ++i) {
    for (int j = 0; i + j <= kMomentPower; ++j) c[i + j] += a[i] * b[j];
  }
  return c;
}

// The integral of P(t1) Q(t2) f over the cell, from its centred moments.
interval integral(const plane_moments& m, const axis_poly& p, const axis_poly& q) {
  interval sum(0.0);
  for (int i = 0; i <= kMomentPower; ++i) {
    for (int j = 0; j <= kMomentPower; ++j) {
      if (p[i].inf() == 0.0 && p[i].sup() == 0.0) continue;
      if (q[j].inf() == 0.0 && q[j].sup() == 0.0) continue;
      sum += p[i] * q[j] * m[i][j];
    }
  }
  return sum;
}

// What one cell gives the node at one of its corners: mass, two first and three
// second moments.
using corner_share = std::array<interval, 6>;

}  // namespace

// On a cell of side h and centre c, the hat of the corner p = c + sigma h / 2
// (sigma = +-1 per axis) is w1(t1) w2(t2) with w_a = 1/2 + sigma_a t_a / h, and
// x_a - p_a = t_a - sigma_a h / 2: both polynomials in t, so every share is a sum
// of the cell's centred moments up to degree 3 per axis.
hat_moments enclose_hat_moments(const plane_density& density, int m) {
  const std::size_t cells = static_cast<std::size_t>(m) * static_cast<std::size_t>(m);
  const std::size_t n = static_cast<std::size_t>(m) + 1;
  const double h = 1.0 / m;
  std::vector<std::array<corner_share, 4>> share(cells);
  std::vector<interval> cell_mass(cells);
  std::vector<double> cell_floor(cells);
  std::vector<plane_density> copies(static_cast<std::size_t>(plane_thread_count()), density);
  run_tasks(static_cast<std::size_t>(m), [&](std::size_t r, int thread) {
    for (int s = 0; s < m; ++s) {
      const std::size_t c = r * static_cast<std::size_t>(m) + static_cast<std::size_t>(s);
      const double a1 = static_cast<double>(r) * h, a2 = s * h;
      const plane_moments mo =
          copies[static_cast<std::size_t>(thread)].moments(a1, a1 + h, a2, a2 + h, 4);
      cell_mass[c] = mo[0][0].intersect(interval(0.0, std::numeric_limits<double>::infinity()));
      const double low =
          copies[static_cast<std::size_t>(thread)].range(a1, a1 + h, a2, a2 + h).inf();
      cell_floor[c] = low > 0.0 ? low : 0.0;
      for (int corner = 0; corner < 4; ++corner) {
        std::array<axis_poly, 2> w{}, d{};
        for (int axis = 0; axis < 2; ++axis) {
          const double sigma = ((axis == 0 ? corner >> 1 : corner) & 1) ? 1.0 : -1.0;
          w[axis][0] = interval(0.5);
          w[axis][1] = interval(sigma) / interval(h);
          d[axis][0] = interval(-sigma * h / 2);
          d[axis][1] = interval(1.0);
        }
        const axis_poly w1d1 = times(w[0], d[0]), w2d2 = times(w[1], d[1]);
        share[c][static_cast<std::size_t>(corner)] = {
            integral(mo, w[0], w[1]), integral(mo, w1d1, w[1]),
            integral(mo, w[0], w2d2), integral(mo, times(w1d1, d[0]), w[1]),
            integral(mo, w1d1, w2d2), integral(mo, w[0], times(w2d2, d[1]))};
      }
    }
  });
  hat_moments out;
  out.mass.assign(n * n, interval(0.0));
  out.first.assign(n * n, {interval(0.0), interval(0.0)});
  out.second.assign(n * n, {interval(0.0), interval(0.0), interval(0.0)});
  out.floor.assign(n * n, std::numeric_limits<double>::infinity());
  // Summed in the order of cells, whatever the threads did.
  for (std::size_t c = 0; c < cells; ++c) {
    const std::size_t r = c / static_cast<std::size_t>(m), s = c % static_cast<std::size_t>(m);
    for (std::size_t corner = 0; corner < 4; ++corner) {
      const std::size_t k = (r + (corner >> 1)) * n + s + (corner & 1);
      const corner_share& q = share[c][corner];
      out.mass[k] += q[0];
      out.first[k][0] += q[1];
      out.first[k][1] += q[2];
      out.second[k][0] += q[3];
      out.second[k][1] += q[4];
      out.second[k][2] += q[5];
      out.floor[k] = std::min(out.floor[k], cell_floor[c]);
    }
  }
  for (interval& v : out.mass)
    v = v.intersect(interval(0.0, std::numeric_limits<double>::infinity()));
  out.cell_mass = std::move(cell_mass);
  return out;
}

}  // namespace otbounds
