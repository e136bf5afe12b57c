#include "otbounds/grid_method.h"

#include <lemon/network_simplex.h>
#include <lemon/static_graph.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "domain/domain.h"
#include "domain/eval.h"
#include "otbounds/density_integral.h"
#include "otbounds/lp_export.h"
#include "otbounds/phase_clock.h"

// Why the enclosure [L, U] holds.
//
// Cut [0, 1] into cells X_i (for x) and Y_j (for y). M_i and N_j enclose the true
// masses m_i = mu(X_i) and n_j = nu(Y_j); [lo_ij, hi_ij] encloses the cost on
// X_i x Y_j. Cell boundaries carry no mass, as both marginals have densities.
//
// Lower bound (weak duality). For any potentials phi_i, psi_j with
// phi_i + psi_j <= lo_ij, every coupling pi of mu and nu costs
//   int c dpi >= sum_ij pi(X_i x Y_j) lo_ij >= sum_ij pi(X_i x Y_j) (phi_i + psi_j)
//             = sum_i phi_i m_i + sum_j psi_j n_j,
// which lies in the interval sum_i phi_i M_i + sum_j psi_j N_j; its lower end is L.
// The potentials come from the network simplex on rounded data, so they are only
// nearly feasible; psi_j = min_i (lo_ij - phi_i), rounded down, makes them exactly
// feasible, and phi_i = min_j (lo_ij - psi_j), rounded down, can only raise L.
//
// Upper bound (a feasible coupling). The simplex also gives a plan g_ij >= 0 whose
// margins are masses a_i, b_j that sum to 1 exactly (integers over 2^40) but are
// only near m_i, n_j. Remove mass from g: from row i the amount (a_i - m_i)+, then
// from column j what still exceeds n_j; at most
//   R = sum_i (a_i - inf M_i)+ + sum_j (b_j - inf N_j)+
// goes. Row and column sums are now at most m_i and n_j, with the same missing
// total on both sides; add the product of the two deficits, scaled to that total.
// The result G has margins exactly m_i and n_j, and
//   pi = sum_ij G_ij (mu restricted to X_i / m_i) x (nu restricted to Y_j / n_j)
// is a coupling of mu and nu that costs at most sum_ij G_ij hi_ij
//   <= sum_ij g_ij hi_ij + R (max hi - min hi) = U,
// since each unit removed saves at least min hi and each unit added costs at most
// max hi. Every sum is taken with outward-rounded intervals.

namespace {

using graph = lemon::StaticDigraph;
using simplex = lemon::NetworkSimplex<graph, std::int64_t, std::int64_t>;

// Supplies are integers over 2^40: mass resolution far below any enclosure width.
const double kMassScale = std::ldexp(1.0, 40);
// Costs are scaled by a power of two so that the largest is about 2^40; LEMON's
// artificial costs, (largest + 1) * nodes, still fit in 64 bits for thousands of cells.
constexpr int kCostBits = 40;

const interval kNonNegative(0.0, std::numeric_limits<double>::infinity());

// Integers K_i >= 0 summing to exactly 2^40, proportional to the centres of the
// mass enclosures.
std::vector<std::int64_t> integer_masses(const std::vector<interval>& masses) {
  double total = 0.0;
  for (const interval& m : masses) total += std::max(m.mid(), 0.0);
  std::vector<std::int64_t> k(masses.size(), 0);
  const auto scale = static_cast<std::int64_t>(kMassScale);
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < masses.size(); ++i) {
    const double share = total > 0.0 ? std::max(masses[i].mid(), 0.0) / total : 0.0;
    k[i] = static_cast<std::int64_t>(std::floor(share * kMassScale));
    sum += k[i];
  }
  const auto largest = std::max_element(k.begin(), k.end()) - k.begin();
  k[static_cast<std::size_t>(largest)] += scale - sum;
  return k;
}

// (a - inf M)+ summed over the cells, rounded up: the mass that may have to move.
interval excess(const std::vector<std::int64_t>& k, const std::vector<interval>& masses) {
  interval sum(0.0);
  for (std::size_t i = 0; i < k.size(); ++i) {
    const double a = static_cast<double>(k[i]) / kMassScale;
    const double over = (interval(a) - interval(masses[i].inf())).sup();
    if (over > 0.0) sum += interval(over);
  }
  return sum;
}

}  // namespace

transport_bounds grid_bounds(const transport_problem& problem, int n, const std::string& lp_file,
                             bool& lp_written, progress_bar& progress) {
  transport_bounds result;
  result.method = "grid";
  result.resolution = n;
  const std::size_t cells = static_cast<std::size_t>(n);
  std::vector<double> edge(cells + 1);
  for (std::size_t i = 0; i <= cells; ++i) edge[i] = static_cast<double>(i) / n;

  phase_clock clock(result.phases);
  clock.start("cell masses");
  const density_integral fx(problem.mu, "x", problem.mu_mass);
  const density_integral fy(problem.nu, "y", problem.nu_mass);
  std::vector<interval> mx(cells), my(cells);
  for (std::size_t i = 0; i < cells; ++i) {
    mx[i] = fx.mass(edge[i], edge[i + 1], 1e-13, 16).intersect(kNonNegative);
    my[i] = fy.mass(edge[i], edge[i + 1], 1e-13, 16).intersect(kNonNegative);
  }

  clock.start("cost enclosures");
  std::vector<double> lo(cells * cells), hi(cells * cells);
  {
    const std::vector<Node>& tree = problem.cost.tree;
    const int root = static_cast<int>(tree.size()) - 1;
    domain box;
    box.intervals["x"] = interval(0.0);
    box.intervals["y"] = interval(0.0);
    interval& bx = box.intervals["x"];
    interval& by = box.intervals["y"];
    for (std::size_t i = 0; i < cells; ++i) {
      bx = interval(edge[i], edge[i + 1]);
      for (std::size_t j = 0; j < cells; ++j) {
        by = interval(edge[j], edge[j + 1]);
        const interval c = eval_subtree(tree, root, box);
        const bool known = !c.isEmpty();
        lo[i * cells + j] = known ? c.inf() : -std::numeric_limits<double>::infinity();
        hi[i * cells + j] = known ? c.sup() : std::numeric_limits<double>::infinity();
      }
      progress.show("cost enclosures", static_cast<double>(i + 1) / n);
    }
  }

  clock.start("network simplex");
  progress.show("network simplex", 0.0);
  const std::vector<std::int64_t> ka = integer_masses(mx);
  const std::vector<std::int64_t> kb = integer_masses(my);
  double largest = 0.0;
  for (double c : lo) {
    if (std::isfinite(c)) largest = std::max(largest, std::fabs(c));
  }
  int exponent = 0;
  std::frexp(largest > 0.0 ? largest : 1.0, &exponent);
  const double cost_scale = std::ldexp(1.0, kCostBits - exponent);
  const double clamp = std::ldexp(1.0, kCostBits + 1);

  // Nodes 0 .. n-1 are the x cells, n .. 2n-1 the y cells; arc i*n + j joins x
  // cell i to y cell j.
  graph g;
  {
    std::vector<std::pair<int, int>> arcs;
    arcs.reserve(cells * cells);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) arcs.emplace_back(i, n + j);
    }
    g.build(2 * n, arcs.begin(), arcs.end());
  }
  const auto x_node = [&](std::size_t i) { return graph::node(static_cast<int>(i)); };
  const auto y_node = [&](std::size_t j) { return graph::node(n + static_cast<int>(j)); };
  graph::ArcMap<std::int64_t> arc_cost(g);
  for (std::size_t k = 0; k < cells * cells; ++k) {
    const double scaled = std::clamp(lo[k] * cost_scale, -clamp, clamp);
    arc_cost[graph::arc(static_cast<int>(k))] = static_cast<std::int64_t>(std::llround(scaled));
  }
  graph::NodeMap<std::int64_t> supply(g);
  for (std::size_t i = 0; i < cells; ++i) {
    supply[x_node(i)] = ka[i];
    supply[y_node(i)] = -kb[i];
  }
  simplex solver(g);
  solver.costMap(arc_cost).supplyMap(supply);
  const bool solved = solver.run(simplex::BLOCK_SEARCH) == simplex::OPTIMAL;
  progress.show("network simplex", 1.0);

  clock.start("certificates");
  progress.show("certificates", 0.0);
  // LEMON's potentials p satisfy cost(uv) + p(u) - p(v) >= 0 at the optimum, so
  // phi_i = -p(x_i) and psi_j = p(y_j) are dual-feasible for the scaled costs.
  std::vector<double> phi(cells, 0.0), psi(cells);
  if (solved) {
    for (std::size_t i = 0; i < cells; ++i) {
      phi[i] = -static_cast<double>(solver.potential(x_node(i))) / cost_scale;
    }
  }
  for (std::size_t j = 0; j < cells; ++j) {
    double m = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < cells; ++i) {
      m = std::min(m, (interval(lo[i * cells + j]) - interval(phi[i])).inf());
    }
    psi[j] = m;
  }
  for (std::size_t i = 0; i < cells; ++i) {
    double m = std::numeric_limits<double>::infinity();
    for (std::size_t j = 0; j < cells; ++j) {
      m = std::min(m, (interval(lo[i * cells + j]) - interval(psi[j])).inf());
    }
    phi[i] = m;
  }
  interval dual(0.0);
  for (std::size_t i = 0; i < cells; ++i) dual += interval(phi[i]) * mx[i];
  for (std::size_t j = 0; j < cells; ++j) dual += interval(psi[j]) * my[j];

  interval plan(0.0);
  double hi_max = -std::numeric_limits<double>::infinity();
  double hi_min = std::numeric_limits<double>::infinity();
  for (double c : hi) {
    hi_max = std::max(hi_max, c);
    hi_min = std::min(hi_min, c);
  }
  if (solved) {
    for (std::size_t k = 0; k < cells * cells; ++k) {
      const std::int64_t f = solver.flow(graph::arc(static_cast<int>(k)));
      if (f != 0) plan += interval(static_cast<double>(f) / kMassScale) * interval(hi[k]);
    }
  } else {
    // No optimal plan: the product of the two margins is still a plan.
    for (std::size_t i = 0; i < cells; ++i) {
      for (std::size_t j = 0; j < cells; ++j) {
        const double gij =
            static_cast<double>(ka[i]) / kMassScale * (static_cast<double>(kb[j]) / kMassScale);
        plan += interval(gij) * interval(hi[i * cells + j]);
      }
    }
  }
  const interval moved = excess(ka, mx) + excess(kb, my);
  if (moved.sup() > 0.0) plan += moved * (interval(hi_max) - interval(hi_min));

  const double lower =
      std::isnan(dual.inf()) ? -std::numeric_limits<double>::infinity() : dual.inf();
  const double upper =
      std::isnan(plan.sup()) ? std::numeric_limits<double>::infinity() : plan.sup();
  result.value = interval(lower, upper);
  clock.stop();
  progress.show("certificates", 1.0);
  result.note = solved ? "dual certificate and primal plan from the network simplex"
                       : "the network simplex found no optimum; product plan used";

  lp_written = false;
  if (!lp_file.empty()) {
    clock.start("LP file");
    std::vector<double> a(cells), b(cells), c(cells * cells);
    for (std::size_t i = 0; i < cells; ++i) {
      a[i] = static_cast<double>(ka[i]) / kMassScale;
      b[i] = static_cast<double>(kb[i]) / kMassScale;
    }
    for (std::size_t k = 0; k < c.size(); ++k) c[k] = std::clamp(lo[k], -1e30, 1e30);
    lp_written = write_transport_lp(lp_file, a, b, c);
    clock.stop();
  }
  progress.finish();
  return result;
}
