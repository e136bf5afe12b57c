#include "otbounds/plane/plane_refine_method.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "lp/detail/network_simplex.h"
#include "otbounds/methods/margin_repair.h"
#include "otbounds/methods/phase_clock.h"
#include "otbounds/plane/block_pairs.h"
#include "otbounds/plane/cost_taylor.h"
#include "otbounds/plane/hat_moments.h"
#include "otbounds/plane/level_loop.h"
#include "otbounds/plane/multiscale_solve.h"
#include "otbounds/plane/plane_cost.h"
#include "otbounds/plane/plane_density.h"
#include "otbounds/plane/plane_threads.h"
#include "otbounds/plane/site_grid.h"
#include "otbounds/proofs/general_number.h"

using namespace lp_detail;

namespace otbounds {

// Why the enclosure [L, U] holds.
//
// The grid has m x m cells A of side h and nodes p_k, each with its hat function
// w_k (bilinear on every cell, 1 at p_k and 0 at the other nodes; the hats sum to
// 1). a_k = int w_k dmu and b_l = int w_l dnu are enclosed (hat_moments.h).
//
// Lower bound (weak duality). The network simplex gives node potentials u_k, v_l;
// phi = sum_k u_k w_k and psi = sum_l v_l w_l are their bilinear interpolants. If
// eps_A >= phi(x) + psi(y) - c(x, y) for every x in A and every y, then phi - eps_A
// on A and psi are feasible, and every coupling costs at least
//   int phi dmu - sum_A eps_A mu(A) + int psi dnu
//   = sum_k u_k a_k + sum_l v_l b_l - sum_A eps_A mu(A) >= L.
// eps_A is proved by a walk over pairs of blocks of cells. A block pair whose
// (max phi) + (max psi) - (lower end of c over its box) is <= 0 needs nothing (a
// bilinear function takes its largest value at a corner). For a pair of cells A, B
// with centre z0 and d = z - z0 in [-r, r]^4, r = h / 2, phi + psi is exactly
//   P0 + D.d + t d1 d2 + s d3 d4,
// and Taylor's formula gives c(z) = c0 + g0.d + 1/2 d'H(zeta)d with zeta in the
// box, H(zeta) in the box enclosure Hb. So phi + psi - c is at most
//   (P0 - c0) + r sum_a |D_a - g0_a| + max_d d'Q d + 1/2 r^2 sum_ab |Hb_ab - H0_ab|,
// Q the symmetric matrix of t d1 d2 + s d3 d4 - 1/2 d'H0 d, whose maximum over the
// box is at most 4 r^2 times the largest Gershgorin bound of its eigenvalues (and at
// most r^2 times the sum of its positive diagonal and twice its off-diagonal
// magnitudes). Where the derivatives have no finite enclosure, the pair takes the
// first-order bound (max phi on A) + (max psi on B) - (lower end of c on A x B).
//
// Upper bound (a feasible coupling). The plan g_kl has margins near a_k, b_l;
// changed as in the grid method (at most R moved, R from the excesses over the
// lower ends of a_k, b_l) it becomes G with margins exactly a_k, b_l, and
//   pi = sum_kl G_kl gamma_kl,
// gamma_kl any coupling of w_k mu / a_k and w_l nu / b_l, is a coupling of mu and
// nu (its margins are sum_k w_k mu = mu and likewise nu). gamma_kl carries the
// hats' common tent share by translation and the rest independently (see
// arc_expectation). Under gamma_kl, with d = (x - p_k, y - q_l), the moments
// E d, E d_a d_b come from the hat moments and the tents, and
//   E c <= c0 + g0.E d + 1/2 sum_ab H0_ab E d_a d_b + 1/2 sum_ab |Hb_ab - H0_ab| s_a s_b,
// s_a = sqrt(E d_a^2) (Cauchy-Schwarz), Hb over the supports of the two hats; or
// at most the upper end of c over those supports. So
//   U = sum_kl g_kl e_kl + R (max c - min c),
// e_kl the smaller of the two bounds. Every sum is taken with outward rounding.

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kTaskDepth = 3;

double magnitude(const interval& v) {
  return std::max(std::fabs(v.inf()), std::fabs(v.sup()));
}

bool finite(const interval& v) {
  return std::isfinite(v.inf()) && std::isfinite(v.sup());
}

// The corners of cell c (index r * m + s) among the nodes, in the order (r, s),
// (r + 1, s), (r, s + 1), (r + 1, s + 1).
std::array<std::size_t, 4> corners(std::size_t c, int m) {
  const std::size_t mm = static_cast<std::size_t>(m), n = mm + 1;
  const std::size_t r = c / mm, s = c % mm;
  return {r * n + s, (r + 1) * n + s, r * n + s + 1, (r + 1) * n + s + 1};
}

// The largest potential at a corner of each cell: the largest value of the
// bilinear interpolant on it.
std::vector<double> corner_maxima(const std::vector<double>& u, int m) {
  std::vector<double> out(static_cast<std::size_t>(m) * static_cast<std::size_t>(m));
  for (std::size_t c = 0; c < out.size(); ++c) {
    const auto k = corners(c, m);
    out[c] = std::max({u[k[0]], u[k[1]], u[k[2]], u[k[3]]});
  }
  return out;
}

// The bilinear interpolant of u on cell c about its centre: value, slopes and
// twist, phi(centre + d) = value + slope.d + twist d1 d2.
struct bilinear {
  interval value;
  std::array<interval, 2> slope;
  interval twist;
};

bilinear interpolant(const std::vector<double>& u, std::size_t c, int m, double h) {
  const auto k = corners(c, m);
  const interval u00(u[k[0]]), u10(u[k[1]]), u01(u[k[2]]), u11(u[k[3]]);
  const interval hh(h);
  return {(u00 + u10 + u01 + u11) / interval(4.0),
          {(u10 + u11 - u00 - u01) / (interval(2.0) * hh),
           (u01 + u11 - u00 - u10) / (interval(2.0) * hh)},
          (u00 + u11 - u10 - u01) / (hh * hh)};
}

std::array<interval, 2> cell_box(const site_grid& g, std::size_t c) {
  const int r = static_cast<int>(c / static_cast<std::size_t>(g.n));
  const int s = static_cast<int>(c % static_cast<std::size_t>(g.n));
  return {g.span(r, r + 1), g.span(s, s + 1)};
}

// Bisections of each side of a pair of cells in the search for the largest
// violation: sub-boxes of side h / 2^kSplits. On the squared distance between
// smooth densities 1, 2 and 3 bisections leave 2.0, 1.2 and 1.0 times the exact
// violation's share of the width, for 1, 4 and 9 times the work.
constexpr int kSplits = 2;

// The quadratic model of phi + psi - c on a pair of cells about its centre:
//   phi + psi - c <= f0 + lin.d + d'Q d + rest   for d in [-r, r]^4.
struct pair_model {
  interval f0;
  std::array<interval, 4> lin;
  std::array<std::array<interval, 4>, 4> Q;
  interval rest;
};

// An upper bound of f0 + lin.d + d'Q d over the box of centre dc and radius rr.
interval model_bound(const pair_model& q, const std::array<double, 4>& dc, double rr) {
  std::array<interval, 4> d;
  for (int a = 0; a < 4; ++a) d[a] = interval(dc[a]);
  interval value = q.f0;
  std::array<interval, 4> slope = q.lin;
  for (int a = 0; a < 4; ++a) {
    interval qd(0.0);
    for (int b = 0; b < 4; ++b) qd += q.Q[a][b] * d[b];
    value += (q.lin[a] + qd) * d[a];
    slope[a] += interval(2.0) * qd;
  }
  const interval r(rr);
  interval linear(0.0);
  for (int a = 0; a < 4; ++a) linear += interval(magnitude(slope[a]));
  // max of e'Q e over |e_a| <= r: at most |e|^2 <= 4 r^2 times the largest
  // Gershgorin bound, and at most r^2 times the positive diagonal plus twice the
  // off-diagonal magnitudes.
  double gershgorin = -kInfinity;
  interval plain(0.0);
  for (int a = 0; a < 4; ++a) {
    interval row(q.Q[a][a].sup());
    for (int b = 0; b < 4; ++b) {
      if (b != a) row += interval(magnitude(q.Q[a][b]));
    }
    gershgorin = std::max(gershgorin, row.sup());
    plain += interval(std::max(0.0, q.Q[a][a].sup()));
    for (int b = a + 1; b < 4; ++b) plain += interval(2.0) * interval(magnitude(q.Q[a][b]));
  }
  const double quad = std::min((interval(std::max(0.0, gershgorin)) * interval(4.0) * r * r).sup(),
                               (plain * r * r).sup());
  return value + r * linear + interval(quad);
}

// Raises best to a proved bound of the model over the box (centre dc, radius rr)
// where that bound exceeds best, bisecting every side up to depth kSplits.
void search_model(const pair_model& q, const std::array<double, 4>& dc, double rr, int depth,
                  double& best) {
  const double bound = (model_bound(q, dc, rr) + q.rest).sup();
  if (bound <= best) return;
  if (depth == kSplits || !std::isfinite(bound)) {
    best = std::isnan(bound) ? kInfinity : bound;
    return;
  }
  const double half = rr / 2;
  for (int corner = 0; corner < 16; ++corner) {
    std::array<double, 4> child = dc;
    for (int a = 0; a < 4; ++a) child[a] += ((corner >> a) & 1) ? half : -half;
    search_model(q, child, half, depth + 1, best);
  }
}

// Raises best to a proved bound of phi + psi - c on cells A x B where that exceeds
// best; false when the derivatives have no finite enclosure there (best unchanged).
bool pair_bound(const cost_taylor& taylor, int thread, const std::vector<double>& u,
                const std::vector<double>& v, std::size_t A, std::size_t B, int m, double h,
                double& best) {
  const site_grid cells{m, h, false};
  const auto xa = cell_box(cells, A), yb = cell_box(cells, B);
  const box4 whole{xa[0], xa[1], yb[0], yb[1]};
  box4 centre;
  for (int a = 0; a < 4; ++a) centre[a] = interval(whole[a].inf() + h / 2);
  const interval c0 = taylor.value(thread, centre);
  const gradient4 g0 = taylor.gradient(thread, centre);
  const hessian4 h0 = taylor.hessian(thread, centre);
  const hessian4 hb = taylor.hessian(thread, whole);
  const bilinear p = interpolant(u, A, m, h), q = interpolant(v, B, m, h);
  pair_model model;
  model.f0 = p.value + q.value - c0;
  const std::array<interval, 4> slope{p.slope[0], p.slope[1], q.slope[0], q.slope[1]};
  for (int a = 0; a < 4; ++a) model.lin[a] = slope[a] - g0[a];
  for (int a = 0; a < 4; ++a) {
    for (int b = 0; b < 4; ++b) model.Q[a][b] = interval(-0.5) * h0[hessian_index(a, b)];
  }
  const interval half_t = p.twist / interval(2.0), half_s = q.twist / interval(2.0);
  model.Q[0][1] += half_t;
  model.Q[1][0] += half_t;
  model.Q[2][3] += half_s;
  model.Q[3][2] += half_s;
  interval spread(0.0);
  for (int a = 0; a < 4; ++a) {
    for (int b = 0; b < 4; ++b) {
      const int i = hessian_index(a, b);
      spread += interval(magnitude(hb[i] - h0[i]));
    }
  }
  const interval r(h / 2);
  model.rest = interval(0.5) * r * r * spread;
  // The first-order model: c(z) = c0 + G(zeta).d with G(zeta) in the box enclosure
  // Gb of the gradient, so phi + psi - c <= f0 + (D - mid Gb).d + twists
  // + r sum_a |Gb_a - mid Gb_a|. It is the better one where second derivatives are
  // wide or unbounded but the gradient is not (a cost with kinks, away from them).
  const gradient4 gb = taylor.gradient(thread, whole);
  pair_model first = model;
  first.rest = interval(0.0);
  for (int a = 0; a < 4; ++a) {
    const interval mid(gb[a].mid());
    first.lin[a] = slope[a] - mid;
    first.rest += interval(magnitude(gb[a] - mid));
    for (int b = 0; b < 4; ++b) first.Q[a][b] = interval(0.0);
  }
  first.Q[0][1] = first.Q[1][0] = half_t;
  first.Q[2][3] = first.Q[3][2] = half_s;
  first.rest = first.rest * r;
  bool second_ok = finite(model.rest) && finite(model.f0);
  for (int a = 0; a < 4; ++a) second_ok = second_ok && finite(model.lin[a]);
  bool first_ok = finite(first.rest) && finite(first.f0);
  for (int a = 0; a < 4; ++a) first_ok = first_ok && finite(first.lin[a]);
  if (first_ok && (!second_ok || first.rest.sup() < model.rest.sup()))
    model = first;
  else if (!second_ok)
    return false;
  search_model(model, {0.0, 0.0, 0.0, 0.0}, h / 2, 0, best);
  return true;
}

double lower_certificate(const level_plan& plan, const block_tree& xc, const block_tree& yc,
                         const plane_cost& cost, const cost_taylor& taylor, const hat_moments& hx,
                         const hat_moments& hy, int m) {
  const double h = 1.0 / m;
  const std::vector<double>& u = plan.u;
  const std::vector<double>& v = plan.v;
  const std::vector<double> cu = corner_maxima(u, m), cv = corner_maxima(v, m);
  const std::vector<double> max_phi = xc.maxima(cu), max_psi = yc.maxima(cv);
  std::vector<double> eps(cu.size(), 0.0);
  const std::vector<int> tasks = xc.blocks_at_depth(kTaskDepth);
  run_tasks(tasks.size(), [&](std::size_t t, int thread) {
    // A pair of blocks is settled when its first-order bound is <= 0, or, once the
    // x block is one cell A, <= the eps_A proved so far (eps_A only grows).
    auto settled = [&](int bx, int by) {
      const site_block& x = xc.blocks()[static_cast<std::size_t>(bx)];
      const double floor = x.single() ? eps[x.site(m)] : 0.0;
      const interval c = cost.over(thread, xc.box(bx), yc.box(by));
      return (interval(max_phi[static_cast<std::size_t>(bx)]) +
              interval(max_psi[static_cast<std::size_t>(by)]) - interval(c.inf()))
                 .sup() <= floor;
    };
    auto single = [&](std::size_t A, std::size_t B) {
      if (taylor.available() && pair_bound(taylor, thread, u, v, A, B, m, h, eps[A])) return;
      const interval c = cost.over(thread, cell_box(xc.grid(), A), cell_box(yc.grid(), B));
      const double bound = (interval(cu[A]) + interval(cv[B]) - interval(c.inf())).sup();
      if (!(bound <= eps[A])) eps[A] = std::isnan(bound) ? kInfinity : bound;
    };
    visit_block_pairs(xc, tasks[t], yc, 0, settled, single);
  });
  interval dual(0.0);
  for (std::size_t k = 0; k < u.size(); ++k) dual += interval(u[k]) * hx.mass[k];
  for (std::size_t l = 0; l < v.size(); ++l) dual += interval(v[l]) * hy.mass[l];
  for (std::size_t A = 0; A < eps.size(); ++A) {
    if (eps[A] > 0.0) dual -= interval(eps[A]) * interval(hx.cell_mass[A].sup());
  }
  return std::isnan(dual.inf()) ? -kInfinity : dual.inf();
}

// The support of the hat of node k, clipped to [0, 1]^2.
std::array<interval, 2> hat_support(std::size_t k, int m, double h) {
  const std::size_t n = static_cast<std::size_t>(m) + 1;
  const int r = static_cast<int>(k / n), s = static_cast<int>(k % n);
  return {interval(std::max(0, r - 1) * h, std::min(m, r + 1) * h),
          interval(std::max(0, s - 1) * h, std::min(m, s + 1) * h)};
}

// The tent of node k: the hat w_k itself as a density on its support in the
// square, a product of one profile per axis (whole on inner nodes, halved on the
// edges). Its mass and the moments of e = x - p_k, all exact multiples of powers
// of h.
struct tent {
  int shape;  // the two profiles, 3 * (profile of axis 1) + profile of axis 2
  interval mass;
  std::array<interval, 2> mean;    // E e, normalised
  std::array<interval, 3> second;  // E e1^2, E e1 e2, E e2^2, normalised
};

tent node_tent(std::size_t k, int m, double h) {
  const std::size_t n = static_cast<std::size_t>(m) + 1;
  const int index[2] = {static_cast<int>(k / n), static_cast<int>(k % n)};
  tent t;
  t.shape = 0;
  t.mass = interval(1.0);
  const interval hh(h);
  for (int a = 0; a < 2; ++a) {
    // Whole profile 1 - |e| / h on [-h, h]: mass h, mean 0; on the first edge
    // e in [0, h]: mass h / 2, mean h / 3; on the last, e in [-h, 0]: mean -h / 3.
    // E e^2 = h^2 / 6 for all three.
    const int profile = index[a] == 0 ? 1 : index[a] == m ? 2 : 0;
    t.shape = 3 * t.shape + profile;
    t.mass *= profile == 0 ? hh : hh / interval(2.0);
    t.mean[a] =
        profile == 0 ? interval(0.0) : interval(profile == 1 ? 1.0 : -1.0) * hh / interval(3.0);
  }
  const interval sq = hh * hh / interval(6.0);
  t.second = {sq, t.mean[0] * t.mean[1], sq};
  return t;
}

// The share theta of each normalised hat measure w_k mu / a_k that is its tent
// (floor[k] w_k / a_k is at least theta times the normalised tent), common to the
// two sides of an arc: 0 when the tents differ in shape.
double tent_share(const hat_moments& hx, const tent& tx, std::size_t k, const hat_moments& hy,
                  const tent& ty, std::size_t l) {
  if (tx.shape != ty.shape || !(hx.mass[k].inf() > 0.0) || !(hy.mass[l].inf() > 0.0)) return 0.0;
  const double sx = (interval(hx.floor[k]) * tx.mass / interval(hx.mass[k].sup())).inf();
  const double sy = (interval(hy.floor[l]) * ty.mass / interval(hy.mass[l].sup())).inf();
  const double theta = std::min({sx, sy, 1.0});
  return theta > 0.0 ? theta : 0.0;
}

// An upper bound of E c under a coupling gamma_kl of the two normalised hat
// measures X = w_k mu / a_k and Y = w_l nu / b_l. Both contain theta times their
// tent, and the tents have one shape, so gamma_kl carries that share of X onto
// that of Y by the translation x -> x + q_l - p_k (the same e = x - p_k = y - q_l
// on both sides) and couples the rest of X with the rest of Y (each of mass
// 1 - theta, both >= 0) independently. Its margins are X and Y, and in the
// moments of d = (x - p_k, y - q_l) only the cross block E d_x d_y' differs from
// the product's: theta E_tent e e' + M_x M_y' / (1 - theta), M the first moments
// of the rests, which Cauchy-Schwarz also bounds by the rests' second moments.
double arc_expectation(const cost_taylor& taylor, const plane_cost& cost, std::size_t k,
                       std::size_t l, const hat_moments& hx, const hat_moments& hy, int m) {
  const double h = 1.0 / m;
  const auto sx = hat_support(k, m, h), sy = hat_support(l, m, h);
  const double coarse = cost.over(0, sx, sy).sup();
  if (!taylor.available() || !(hx.mass[k].inf() > 0.0) || !(hy.mass[l].inf() > 0.0)) return coarse;
  const std::size_t n = static_cast<std::size_t>(m) + 1;
  const box4 node{interval((k / n) * h), interval((k % n) * h), interval((l / n) * h),
                  interval((l % n) * h)};
  const box4 whole{sx[0], sx[1], sy[0], sy[1]};
  const interval c0 = taylor.value(0, node);
  const gradient4 g0 = taylor.gradient(0, node);
  const hessian4 h0 = taylor.hessian(0, node);
  const hessian4 hb = taylor.hessian(0, whole);
  const std::array<interval, 4> mean{hx.first[k][0] / hx.mass[k], hx.first[k][1] / hx.mass[k],
                                     hy.first[l][0] / hy.mass[l], hy.first[l][1] / hy.mass[l]};
  // E d_a d_b: within one side from its second moments, across sides as above.
  std::array<std::array<interval, 4>, 4> second;
  const auto& sk = hx.second[k];
  const auto& tl = hy.second[l];
  second[0][0] = sk[0] / hx.mass[k];
  second[0][1] = second[1][0] = sk[1] / hx.mass[k];
  second[1][1] = sk[2] / hx.mass[k];
  second[2][2] = tl[0] / hy.mass[l];
  second[2][3] = second[3][2] = tl[1] / hy.mass[l];
  second[3][3] = tl[2] / hy.mass[l];
  const tent tx = node_tent(k, m, h), ty = node_tent(l, m, h);
  const double theta = tent_share(hx, tx, k, hy, ty, l);
  const interval th(theta), rest = interval(1.0) - th;
  for (int a = 0; a < 2; ++a) {
    for (int b = 2; b < 4; ++b) {
      interval cross = mean[a] * mean[b];
      if (theta > 0.0) {
        const int j = b - 2;
        const interval rx = mean[a] - th * tx.mean[a], ry = mean[b] - th * ty.mean[j];
        const interval vx = second[a][a] - th * tx.second[2 * a];
        const interval vy = second[b][b] - th * ty.second[2 * j];
        const double bound =
            sqrt(interval(std::max(0.0, vx.sup())) * interval(std::max(0.0, vy.sup()))).sup();
        interval product = interval(-bound, bound);
        if (rest.inf() > 0.0) product = product.intersect(rx * ry / rest);
        const interval shared = a == j ? tx.second[2 * a] : tx.second[1];
        cross = th * shared + product;
      }
      second[a][b] = second[b][a] = cross;
    }
  }
  interval e = c0;
  for (int a = 0; a < 4; ++a) e += g0[a] * mean[a];
  interval quad(0.0), spread(0.0);
  for (int a = 0; a < 4; ++a) {
    for (int b = 0; b < 4; ++b) {
      const int i = hessian_index(a, b);
      quad += h0[i] * second[a][b];
      const interval sa = sqrt(interval(std::max(0.0, second[a][a].sup())));
      const interval sb = sqrt(interval(std::max(0.0, second[b][b].sup())));
      spread += interval(magnitude(hb[i] - h0[i])) * sa * sb;
    }
  }
  e += interval(0.5) * (quad + spread);
  // The first-order bound: c = c0 + G(zeta).d with G(zeta) in the gradient's box
  // enclosure Gb, so E c <= c0 + mid Gb.E d + sum_a |Gb_a - mid Gb_a| s_a.
  const gradient4 gb = taylor.gradient(0, whole);
  interval e1 = c0;
  for (int a = 0; a < 4; ++a) {
    const interval mid(gb[a].mid());
    const interval sa = sqrt(interval(std::max(0.0, second[a][a].sup())));
    e1 += mid * mean[a] + interval(magnitude(gb[a] - mid)) * sa;
  }
  double best = coarse;
  if (finite(e)) best = std::min(best, e.sup());
  if (finite(e1)) best = std::min(best, e1.sup());
  return best;
}

double upper_certificate(const level_plan& plan, const plane_cost& cost, const cost_taylor& taylor,
                         const hat_moments& hx, const hat_moments& hy,
                         const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b,
                         int m) {
  interval total(0.0);
  for (std::size_t i = 0; i < plan.arcs.size(); ++i) {
    const transport_arc& arc = plan.arcs[i];
    const double e = arc_expectation(taylor, cost, arc.source, arc.sink, hx, hy, m);
    total +=
        interval(static_cast<double>(plan.amounts[i]) / static_cast<double>(kNetworkMassTotal)) *
        interval(e);
  }
  add_margin_repair(total, a, lower_ends(hx.mass), b, lower_ends(hy.mass), cost.range().inf(),
                    cost.range().sup());
  return std::isnan(total.sup()) ? kInfinity : total.sup();
}

}  // namespace

transport_bounds plane_refine_bounds(const plane_problem& problem, double tol,
                                     progress_meter& progress, int max_cells) {
  transport_bounds result;
  result.method = "refine";
  result.value = interval::entire();
  phase_clock clock(result.phases);
  const int threads = plane_thread_count();
  const plane_cost cost(problem.cost, threads);
  const cost_taylor taylor(problem.cost, threads);
  const plane_density mu(problem.mu, {"x1", "x2"}, problem.mu_mass);
  const plane_density nu(problem.nu, {"y1", "y2"}, problem.nu_mass);
  const double largest = std::max(std::fabs(cost.range().inf()), std::fabs(cost.range().sup()));
  const double scale = network_cost_scale(std::isfinite(largest) ? largest : 1.0);

  // The state of one grid, shared by its costs and its certificate.
  struct refine_level {
    int m = 0;
    std::shared_ptr<const block_tree> xn, yn;  // the nodes' blocks
    std::unique_ptr<const block_tree> xc, yc;  // the cells' blocks
    hat_moments hx, hy;
    std::vector<std::int64_t> a, b;
  };
  level_method method;
  method.name = "refine";
  method.setup_phase = "hat moments";
  method.done_note = "bilinear potentials proved over pairs of cells; plan spread by hat functions";
  method.setup = [&](int m) {
    auto g = std::make_shared<refine_level>();
    const double h = 1.0 / m;
    const site_grid nodes{m + 1, h, true}, cells{m, h, false};
    g->m = m;
    g->xn = std::make_shared<const block_tree>(nodes);
    g->yn = std::make_shared<const block_tree>(nodes);
    g->xc = std::make_unique<const block_tree>(cells);
    g->yc = std::make_unique<const block_tree>(cells);
    g->hx = enclose_hat_moments(mu, m);
    g->hy = enclose_hat_moments(nu, m);
    g->a = level_supplies(g->hx.mass);
    g->b = level_supplies(g->hy.mass);
    level_setup setup;
    setup.xs = g->xn;
    setup.ys = g->yn;
    setup.supply = g->a;
    setup.demand = g->b;
    setup.costs.scale = scale;
    // Two solves of 430 000 arcs at 128 cells took 8 s each; keeping a quarter
    // for the second halves the network simplex's time (same widths).
    setup.costs.kept_share = 0.25;
    const std::size_t n = static_cast<std::size_t>(nodes.n);
    setup.costs.arc = [&taylor, h, n](int thread, std::size_t k, std::size_t l) {
      const box4 z{interval((k / n) * h), interval((k % n) * h), interval((l / n) * h),
                   interval((l % n) * h)};
      return taylor.value(thread, z).mid();
    };
    setup.costs.block = [&cost, g](int thread, int bx, int by) {
      return cost.over(thread, g->xn->box(bx), g->yn->box(by)).inf();
    };
    setup.certify = [&cost, &taylor, g](const level_plan& plan) {
      return interval(lower_certificate(plan, *g->xc, *g->yc, cost, taylor, g->hx, g->hy, g->m),
                      upper_certificate(plan, cost, taylor, g->hx, g->hy, g->a, g->b, g->m));
    };
    return setup;
  };
  run_levels(method, tol, max_cells, progress, clock, result);
  return result;
}

bool plane_refine_suits(const plane_problem& problem) {
  const cost_taylor taylor(problem.cost, 1);
  if (!taylor.available()) return false;
  const interval low(0.0, 0.5), high(0.5, 1.0);
  for (int corner = 0; corner < 16; ++corner) {
    box4 box;
    for (int a = 0; a < 4; ++a) box[a] = ((corner >> a) & 1) ? high : low;
    for (const interval& v : taylor.hessian(0, box)) {
      if (!finite(v)) return false;
    }
  }
  return true;
}

}  // namespace otbounds
