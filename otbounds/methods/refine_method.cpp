#include "otbounds/methods/refine_method.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "lp/network_simplex.h"
#include "otbounds/methods/phase_clock.h"
#include "otbounds/methods/refine_cost.h"
#include "otbounds/methods/refine_dual.h"
#include "otbounds/methods/refine_moments.h"
#include "otbounds/methods/refine_plan.h"
#include "otbounds/methods/refine_threads.h"
#include "otbounds/problem/density_integral.h"
#include "otbounds/proofs/bounded.h"

// Why the enclosure [L, U] holds.
//
// Nodes x_k = k / n, k = 0 .. n, and hats h_k (1 at x_k, 0 at the other nodes,
// linear between) split the marginals exactly: mu = sum_k mu_k with mu_k = h_k f dx
// of mass w_k, nu = sum_k nu_k with nu_k = h_k g dy of mass v_k. The discrete
// problem moves the masses w_k at x_k to the masses v_k at y_k at cost c(x_i, y_j).
//
// Lower bound (weak duality). phi and psi are linear between the nodes, with the
// node values of the discrete duals. refine_dual proves phi(x) + psi(y) <= c(x, y)
// + v_i for x in [x_i, x_i+1]. Lower phi by the hat interpolant e of
// e_k = max(v_k-1, v_k): on [x_i, x_i+1] e >= min(e_i, e_i+1) >= v_i, so
// Phi = phi - e and psi satisfy Phi(x) + psi(y) <= c(x, y) on the whole square, and
// every coupling pi of mu and nu costs at least
//   int (Phi + psi) dpi = int Phi dmu + int psi dnu = sum_k (phi_k - e_k) w_k + sum_k psi_k v_k,
// since a function linear between nodes is sum_k (its value at x_k) h_k. With the
// masses enclosed, the lower end of that sum is L.
//
// Upper bound (a coupling). The simplex's plan g_ij has margins a_i, b_j near w_i,
// v_j; mass is removed and added as in the grid method until the margins are
// exactly w_i and v_j (at most R moved, R from the mass enclosures), giving G. Then
// pi = sum_ij G_ij pi_ij, with pi_ij any coupling of p_i = mu_i / w_i and
// q_j = nu_j / v_j, has margins sum_i w_i p_i = mu and nu: it is a coupling, and
// OT <= int c dpi <= sum_ij g_ij E_ij + R (sup c - inf c) = U, with E_ij an upper
// bound of the cost of pi_ij. pi_ij is the product p_i x q_j, whose cost is the
// expectation of c over independent x ~ p_i and y ~ q_j in B = supp p_i x supp q_j.
// Taylor's theorem at (x_i, y_j) with the remainder at some point of B:
//   E c = c + cx E(x - x_i) + cy E(y - y_j)
//         + E[cxx(xi) (x - x_i)^2 + 2 cxy(xi) (x - x_i)(y - y_j) + cyy(xi) (y - y_j)^2] / 2,
// and the expectation of the remainder lies in (cxx(B) E(x - x_i)^2 + cyy(B)
// E(y - y_j)^2) / 2 + [-1, 1] |cxy(B)| E|x - x_i| E|y - y_j| by independence; the
// moments come from refine_moments. The plain enclosure c(B) holds too.
// For i = j and a cost of x - y alone, c(t, t) = c(0, 0) = c0, and pi_ii may keep
// the part min(p_i, q_i) of mass s >= s_lo in place (cost s c0) and couple the
// rest (mass 1 - s) in any way (cost at most M = sup c(B) >= c0): its cost is at
// most s c0 + (1 - s) M <= s_lo c0 + (1 - s_lo) M. That matters for costs that
// are not smooth on the diagonal, where the product coupling would cost O(sqrt h).

namespace {

constexpr int kFirstNodes = 64;
constexpr int kGiveUpNodes = 256;
// Pieces per half-cell for the lower bound of the mass a diagonal pair keeps in place.
constexpr int kSharedPieces = 8;
const double kInfinity = std::numeric_limits<double>::infinity();

double upper(const interval& v) {
  return v.isEmpty() || std::isnan(v.sup()) ? kInfinity : v.sup();
}
double lower(const interval& v) {
  return v.isEmpty() || std::isnan(v.inf()) ? -kInfinity : v.inf();
}
// (a - inf w)+ summed over the nodes, rounded up: the mass that may have to move.
interval excess(const std::vector<std::int64_t>& k, const std::vector<hat_moments>& hats) {
  interval sum(0.0);
  for (std::size_t i = 0; i < k.size(); ++i) {
    const double a = static_cast<double>(k[i]) / kPlanMassScale;
    const double over = upper(interval(a) - interval(lower(hats[i].mass)));
    if (over > 0.0) sum += interval(over);
  }
  return sum;
}

// Lower bound of int min(h_k f / w_k, h_k g / v_k): on each piece the hat is linear
// and f, g are at least their enclosures' lower ends.
double shared_fraction(const density_integral& f, const density_integral& g, const hat_moments& mf,
                       const hat_moments& mg, int k, int n) {
  const double step = 1.0 / n;
  const double node = k * step;
  const double wf = upper(mf.mass), wg = upper(mg.mass);
  if (!(wf > 0.0 && wg > 0.0) || !std::isfinite(wf) || !std::isfinite(wg)) return 0.0;
  interval sum(0.0);
  for (int side = -1; side <= 1; side += 2) {
    if ((side < 0 && k == 0) || (side > 0 && k == n)) continue;
    for (int p = 0; p < kSharedPieces; ++p) {
      // Piece [t0, t1] of the half-cell, t measured from the node outwards.
      const double t0 = step * p / kSharedPieces, t1 = step * (p + 1) / kSharedPieces;
      const double a = side < 0 ? node - t1 : node + t0;
      const double b = side < 0 ? node - t0 : node + t1;
      const double low_f = std::max(lower(f.range(a, b)), 0.0);
      const double low_g = std::max(lower(g.range(a, b)), 0.0);
      const interval density = interval(
          std::min(lower(interval(low_f) / interval(wf)), lower(interval(low_g) / interval(wg))));
      // The hat falls from 1 at the node to 0 at distance step: its integral over
      // the piece is the piece's length times the hat at the piece's centre.
      const interval length = interval(t1) - interval(t0);
      const interval hat_mid =
          interval(1.0) - (interval(t0) + interval(t1)) / interval(2.0) * interval(n);
      sum += length * hat_mid * density;
    }
  }
  return std::clamp(lower(sum), 0.0, 1.0);
}

struct grid_result {
  interval value;
  double eps = 0.0;      // the proved dual violation, integrated
  std::size_t arcs = 0;  // arcs of the last discrete programme
  std::vector<std::pair<std::size_t, std::size_t>> support;  // the plan's node pairs
};

grid_result solve_grid(const transport_problem& problem, const refine_cost& cost,
                       const density_integral& fx, const density_integral& fy, int n,
                       const std::vector<std::pair<std::size_t, std::size_t>>& hint, double tol,
                       progress_meter& progress) {
  const std::size_t nodes = static_cast<std::size_t>(n) + 1;
  const double step = 1.0 / n;
  const std::string phase = "refine n=" + std::to_string(n);
  progress.show(phase, 0.0);
  const std::vector<hat_moments> mx = hat_moments_of(problem.mu, "x", n);
  const std::vector<hat_moments> my = hat_moments_of(problem.nu, "y", n);

  // Integers summing to exactly 2^40, proportional to the centres of the masses.
  const auto mass_centres = [](const std::vector<hat_moments>& hats) {
    std::vector<double> c;
    c.reserve(hats.size());
    for (const hat_moments& m : hats) c.push_back(m.mass.mid());
    return c;
  };
  const auto total = static_cast<std::int64_t>(kPlanMassScale);
  const std::vector<std::int64_t> ka = proportional_integers(mass_centres(mx), total);
  const std::vector<std::int64_t> kb = proportional_integers(mass_centres(my), total);
  const discrete_plan plan = solve_discrete(cost, ka, kb, n, hint);
  progress.show(phase, 0.5);
  grid_result out;
  out.value = interval::entire();
  if (!plan.solved) return out;
  out.arcs = plan.arcs.size();
  for (const plan_arc& a : plan.flows) out.support.emplace_back(a.i, a.j);

  const std::vector<double>& phi = plan.phi;
  const std::vector<double>& psi = plan.psi;
  const bool finite_duals =
      std::all_of(phi.begin(), phi.end(), [](double p) { return std::isfinite(p); }) &&
      std::all_of(psi.begin(), psi.end(), [](double p) { return std::isfinite(p); });

  // The upper bound of each pair's coupling cost, on every arc of the programme.
  const std::vector<std::pair<std::size_t, std::size_t>>& arcs = plan.arcs;
  const bool diagonal = cost.of_difference_only();
  const interval c00 = cost.at(cost_part::value, interval(0.0), interval(0.0));
  // Computed before the threads start: the density enclosures reuse one box each.
  std::vector<double> shared(diagonal ? nodes : 0);
  for (std::size_t k = 0; k < shared.size(); ++k) {
    shared[k] = shared_fraction(fx, fy, mx[k], my[k], static_cast<int>(k), n);
  }
  std::vector<double> pair_cost(arcs.size());
  const auto support = [&](std::size_t k) {
    const double node = static_cast<double>(k) * step;
    return interval(std::max(node - step, 0.0), std::min(node + step, 1.0));
  };
  for_rows(arcs.size(), cost, [&](std::size_t r, const refine_cost& c) {
    const std::size_t ai = arcs[r].first, aj = arcs[r].second;
    const interval x(static_cast<double>(ai) * step), y(static_cast<double>(aj) * step);
    const interval bx = support(ai), by = support(aj);
    const interval plain = c.at(cost_part::value, bx, by);
    double best = upper(plain);
    const interval taylor =
        c.at(cost_part::value, x, y) + c.at(cost_part::dx, x, y) * mx[ai].mean +
        c.at(cost_part::dy, x, y) * my[aj].mean +
        (c.at(cost_part::dxx, bx, by) * mx[ai].second +
         c.at(cost_part::dyy, bx, by) * my[aj].second) /
            interval(2.0) +
        c.at(cost_part::dxy, bx, by) * interval(-1.0, 1.0) * mx[ai].absolute * my[aj].absolute;
    if (bounded(taylor)) {
      best = std::min(best, upper(taylor));
      // One order more, tried where the second-order form holds (elsewhere the
      // third derivatives are not bounded either): the cross term becomes
      // c_xy E(x - x_i) E(y - y_j), and the third-order remainder is at most
      // (|c_xxx| h s_x + 3 |c_xxy| s_x a_y + 3 |c_xyy| a_x s_y + |c_yyy| h s_y) / 6
      // (|x - x_i| <= h, independence).
      const auto size = [&](cost_part p) {
        const interval v = c.at(p, bx, by);
        return interval(bounded(v) ? std::max(std::fabs(v.inf()), std::fabs(v.sup())) : kInfinity);
      };
      const interval h(step);
      const interval remainder =
          (size(cost_part::dxxx) * h * mx[ai].second +
           interval(3.0) * size(cost_part::dxxy) * mx[ai].second * my[aj].absolute +
           interval(3.0) * size(cost_part::dxyy) * mx[ai].absolute * my[aj].second +
           size(cost_part::dyyy) * h * my[aj].second) /
          interval(6.0);
      const interval third =
          c.at(cost_part::value, x, y) + c.at(cost_part::dx, x, y) * mx[ai].mean +
          c.at(cost_part::dy, x, y) * my[aj].mean +
          (c.at(cost_part::dxx, x, y) * mx[ai].second +
           c.at(cost_part::dyy, x, y) * my[aj].second) /
              interval(2.0) +
          c.at(cost_part::dxy, x, y) * mx[ai].mean * my[aj].mean + interval(-1.0, 1.0) * remainder;
      if (bounded(third)) best = std::min(best, upper(third));
    }
    if (diagonal && ai == aj && bounded(plain) && bounded(c00)) {
      const interval s(shared[ai]);
      best = std::min(best, upper(s * c00 + (interval(1.0) - s) * interval(plain.sup())));
    }
    pair_cost[r] = best;
  });
  // Any plan on these arcs gives a coupling; the one cheapest for the upper bounds
  // gives the lowest U (the plan of the lower costs is kept if that one fails).
  std::vector<plan_arc> flows = cheapest_plan(arcs, pair_cost, ka, kb);
  if (flows.empty()) flows = plan.flows;
  for (const plan_arc& a : flows) out.support.emplace_back(a.i, a.j);
  interval coupling(0.0);
  for (const plan_arc& a : flows) {
    const auto at = std::lower_bound(arcs.begin(), arcs.end(), std::make_pair(a.i, a.j));
    const double c = pair_cost[static_cast<std::size_t>(at - arcs.begin())];
    coupling += interval(static_cast<double>(a.flow) / kPlanMassScale) * interval(c);
  }
  const interval whole = cost.at(cost_part::value, interval(0.0, 1.0), interval(0.0, 1.0));
  const interval moved = excess(ka, mx) + excess(kb, my);
  if (moved.sup() > 0.0) coupling += moved * (interval(upper(whole)) - interval(lower(whole)));
  progress.show(phase, 0.8);

  double lower_bound = -kInfinity;
  if (finite_duals) {
    // Why the violation need only be proved to a fraction of this grid's gap: the
    // lower bound holds for any proved violation (only its size changes), and
    // the grid's width is at least U - D0, D0 the dual value without the
    // violation. Proving it below (U - D0)/64 widens this grid by at most a
    // sixty-fourth, while a coarse grid, whose gap is far above tol, would otherwise
    // split the cells along a kink of the cost to reach tol/8. A grid that can
    // reach tol has U - D0 below 2 tol, and keeps the target tol/8.
    interval plain_dual(0.0);
    for (std::size_t k = 0; k < nodes; ++k) {
      plain_dual += interval(phi[k]) * mx[k].mass + interval(psi[k]) * my[k].mass;
    }
    const double gap = upper(coupling) - plain_dual.inf();
    const double target = std::isfinite(gap) ? std::max(tol / 8, gap / 64) : tol / 8;
    const std::vector<double> v = dual_violation(cost, phi, psi, target, refine_thread_count());
    interval dual(0.0), eps(0.0);
    for (std::size_t k = 0; k < nodes; ++k) {
      const double e = std::max(k > 0 ? v[k - 1] : 0.0, k < nodes - 1 ? v[k] : 0.0);
      dual += (interval(phi[k]) - interval(e)) * mx[k].mass + interval(psi[k]) * my[k].mass;
      eps += interval(e) * mx[k].mass;
    }
    lower_bound = lower(dual);
    out.eps = upper(eps);
  }
  out.value = interval(lower_bound, upper(coupling));
  progress.show(phase, 1.0);
  return out;
}

}  // namespace

transport_bounds refine_bounds(const transport_problem& problem, double tol,
                               progress_meter& progress, int max_nodes) {
  transport_bounds result;
  result.method = "refine";
  const refine_cost cost(problem.cost);
  const density_integral fx(problem.mu, "x");
  const density_integral fy(problem.nu, "y");
  interval best = interval::entire();
  double eps = 0.0;
  int n = kFirstNodes;
  std::vector<std::pair<std::size_t, std::size_t>> hint;
  std::size_t arcs = 0;
  phase_clock clock(result.phases);
  for (;;) {
    clock.start("grid of " + std::to_string(n) + " cells");
    const grid_result r = solve_grid(problem, cost, fx, fy, n, hint, tol, progress);
    hint = r.support;
    arcs = r.arcs;
    const interval both = best.intersect(r.value);
    if (!both.isEmpty()) best = both;
    eps = r.eps;
    result.resolution = n;
    const double width = best.sup() - best.inf();
    if (width <= tol || 2 * n > max_nodes) break;
    // An end that stays infinite on a fine grid comes from a cost without bounded
    // enclosures somewhere (a pole, a domain error): finer grids do not change that.
    const bool failed = !std::isfinite(r.value.inf()) || !std::isfinite(r.value.sup());
    if (failed && n >= kGiveUpNodes) break;
    n *= 2;
  }
  clock.stop();
  result.value = best;
  result.eps = eps;
  progress.finish();
  char eps_text[32];
  std::snprintf(eps_text, sizeof eps_text, "%.2g", eps);
  result.note = std::string("piecewise-linear potentials proved feasible up to eps = ") + eps_text +
                " by interval branch and bound; coupling built on the discrete plan of " +
                std::to_string(n) + " cells (" + std::to_string(arcs) +
                " arcs in the last programme)";
  if (!std::isfinite(best.inf()) || !std::isfinite(best.sup())) {
    result.note += "; no finite bound where the cost has no bounded enclosure on the square";
  }
  return result;
}
