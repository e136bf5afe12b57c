#include "otbounds/plane/plane_grid_method.h"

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
// Cut the square into cells X_k (for x) and Y_l (for y); M_k and N_l enclose the
// true masses m_k = mu(X_k), n_l = nu(Y_l). Cell boundaries carry no mass.
//
// Lower bound (weak duality). Let l_kl be any proved lower bound of the cost on
// X_k x Y_l. For potentials with phi_k + psi_l <= l_kl for every pair, every
// coupling pi of mu and nu costs
//   int c dpi >= sum_kl pi(X_k x Y_l) l_kl >= sum_k phi_k m_k + sum_l psi_l n_l,
// which lies in sum_k phi_k M_k + sum_l psi_l N_l; its lower end is L. The
// potentials come from the sparse network simplex and are only nearly feasible,
// and only for the arcs it saw. A walk over pairs of blocks of cells proves them:
// a block pair whose (max phi) + (max psi) - (lower end of the cost over the pair's
// box) is <= 0 (rounded up) needs nothing, with that lower end as l_kl for every
// pair inside; a pair of single cells gets l_kl, the lower end of the cost's
// enclosure over X_k x Y_l, and raises eps_k to phi_k + psi_l - l_kl (rounded up)
// when that is positive. phi_k - eps_k (rounded down) with psi_l are feasible.
//
// Upper bound (a feasible coupling), as in one dimension: the plan g_kl has
// margins a_k, b_l (integers over 2^40) near m_k, n_l. Removing at most
//   R = sum_k (a_k - inf M_k)+ + sum_l (b_l - inf N_l)+
// and adding the product of the deficits gives G with margins exactly m_k, n_l, and
//   pi = sum_kl G_kl (mu on X_k / m_k) x (nu on Y_l / n_l)
// is a coupling of mu and nu of cost at most sum_kl G_kl h_kl, h_kl the upper end
// of the cost over X_k x Y_l, which is at most
//   sum_kl g_kl h_kl + R (max c - min c) = U,
// max c and min c enclosing the cost over the whole 4-cube. Every sum is taken
// with outward-rounded intervals.

namespace {

const interval kNonNegative(0.0, std::numeric_limits<double>::infinity());
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kTaskDepth = 3;

std::array<interval, 2> cell_box(const site_grid& g, std::size_t k) {
  const int r = static_cast<int>(k / static_cast<std::size_t>(g.n));
  const int s = static_cast<int>(k % static_cast<std::size_t>(g.n));
  return {g.span(r, r + 1), g.span(s, s + 1)};
}

std::vector<interval> cell_masses(const plane_density& density, const site_grid& g) {
  std::vector<interval> m(g.size());
  std::vector<plane_density> copies(static_cast<std::size_t>(plane_thread_count()), density);
  run_tasks(static_cast<std::size_t>(g.n), [&](std::size_t r, int thread) {
    for (int s = 0; s < g.n; ++s) {
      const std::size_t k = r * static_cast<std::size_t>(g.n) + static_cast<std::size_t>(s);
      const std::array<interval, 2> b = cell_box(g, k);
      m[k] = copies[static_cast<std::size_t>(thread)]
                 .moments(b[0].inf(), b[0].sup(), b[1].inf(), b[1].sup(), 0)[0][0]
                 .intersect(kNonNegative);
    }
  });
  return m;
}

double lower_certificate(const level_plan& plan, const block_tree& xs, const block_tree& ys,
                         const plane_cost& cost, const std::vector<interval>& mx,
                         const std::vector<interval>& my) {
  const std::vector<double>& phi = plan.u;
  const std::vector<double>& psi = plan.v;
  const std::vector<double> max_phi = xs.maxima(phi), max_psi = ys.maxima(psi);
  std::vector<double> eps(phi.size(), 0.0);
  const std::vector<int> tasks = xs.blocks_at_depth(kTaskDepth);
  run_tasks(tasks.size(), [&](std::size_t t, int thread) {
    auto settled = [&](int bx, int by) {
      const interval c = cost.over(thread, xs.box(bx), ys.box(by));
      return (interval(max_phi[static_cast<std::size_t>(bx)]) +
              interval(max_psi[static_cast<std::size_t>(by)]) - interval(c.inf()))
                 .sup() <= 0.0;
    };
    auto single = [&](std::size_t k, std::size_t l) {
      const interval c = cost.over(thread, cell_box(xs.grid(), k), cell_box(ys.grid(), l));
      const double v = (interval(phi[k]) + interval(psi[l]) - interval(c.inf())).sup();
      if (!(v <= eps[k])) eps[k] = std::isnan(v) ? kInfinity : v;
    };
    visit_block_pairs(xs, tasks[t], ys, 0, settled, single);
  });
  interval dual(0.0);
  for (std::size_t k = 0; k < phi.size(); ++k) {
    dual += interval((interval(phi[k]) - interval(eps[k])).inf()) * mx[k];
  }
  for (std::size_t l = 0; l < psi.size(); ++l) dual += interval(psi[l]) * my[l];
  return std::isnan(dual.inf()) ? -kInfinity : dual.inf();
}

double upper_certificate(const level_plan& plan, const block_tree& xs, const block_tree& ys,
                         const plane_cost& cost, const std::vector<interval>& mx,
                         const std::vector<interval>& my, const std::vector<std::int64_t>& a,
                         const std::vector<std::int64_t>& b) {
  interval total(0.0);
  for (std::size_t i = 0; i < plan.arcs.size(); ++i) {
    const transport_arc& arc = plan.arcs[i];
    const interval c = cost.over(0, cell_box(xs.grid(), arc.source), cell_box(ys.grid(), arc.sink));
    total +=
        interval(static_cast<double>(plan.amounts[i]) / static_cast<double>(kNetworkMassTotal)) *
        interval(c.sup());
  }
  add_margin_repair(total, a, lower_ends(mx), b, lower_ends(my), cost.range().inf(),
                    cost.range().sup());
  return std::isnan(total.sup()) ? kInfinity : total.sup();
}

}  // namespace

transport_bounds plane_grid_bounds(const plane_problem& problem, double tol,
                                   progress_meter& progress, int max_cells) {
  transport_bounds result;
  result.method = "grid";
  result.value = interval::entire();
  phase_clock clock(result.phases);
  const int threads = plane_thread_count();
  const plane_cost cost(problem.cost, threads);
  const plane_density mu(problem.mu, {"x1", "x2"}, problem.mu_mass);
  const plane_density nu(problem.nu, {"y1", "y2"}, problem.nu_mass);
  const double largest = std::max(std::fabs(cost.range().inf()), std::fabs(cost.range().sup()));
  const double scale = network_cost_scale(std::isfinite(largest) ? largest : 1.0);

  // The state of one grid, shared by its costs and its certificate.
  struct grid_level {
    std::shared_ptr<const block_tree> xs, ys;
    std::vector<interval> mx, my;
    std::vector<std::int64_t> a, b;
  };
  level_method method;
  method.name = "grid";
  method.setup_phase = "cell masses";
  method.done_note = "sparse multiscale network simplex on cells; potentials proved over blocks";
  method.setup = [&](int m) {
    auto g = std::make_shared<grid_level>();
    const site_grid sites{m, 1.0 / m, false};
    g->xs = std::make_shared<const block_tree>(sites);
    g->ys = std::make_shared<const block_tree>(sites);
    g->mx = cell_masses(mu, sites);
    g->my = cell_masses(nu, sites);
    g->a = level_supplies(g->mx);
    g->b = level_supplies(g->my);
    level_setup setup;
    setup.xs = g->xs;
    setup.ys = g->ys;
    setup.supply = g->a;
    setup.demand = g->b;
    setup.costs.scale = scale;
    setup.costs.arc = [&cost, g](int thread, std::size_t k, std::size_t l) {
      return cost.over(thread, cell_box(g->xs->grid(), k), cell_box(g->ys->grid(), l)).inf();
    };
    setup.costs.block = [&cost, g](int thread, int bx, int by) {
      return cost.over(thread, g->xs->box(bx), g->ys->box(by)).inf();
    };
    setup.certify = [&cost, g](const level_plan& plan) {
      return interval(lower_certificate(plan, *g->xs, *g->ys, cost, g->mx, g->my),
                      upper_certificate(plan, *g->xs, *g->ys, cost, g->mx, g->my, g->a, g->b));
    };
    return setup;
  };
  run_levels(method, tol, max_cells, progress, clock, result);
  return result;
}

}  // namespace otbounds
