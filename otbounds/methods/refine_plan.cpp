#include "otbounds/methods/refine_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lp/detail/network_simplex.h"
#include "otbounds/methods/block_quarters.h"
#include "otbounds/methods/range_max.h"
#include "otbounds/methods/refine_threads.h"

using namespace lp_detail;

namespace otbounds {

namespace {

// A hinted pair (i, j) brings the arcs (i', j') with |i' - i|, |j' - j| <= kReach.
constexpr int kReach = 2;
// Arcs added per row and pricing round: the most negative reduced costs.
constexpr std::size_t kAddedPerRow = 8;
constexpr int kMaxRounds = 30;
// Pricing: rows per strip handed to a thread, and node pairs priced one by one.
constexpr std::size_t kPricingBlock = 64;
constexpr std::size_t kPricingLeaf = 16;

class integer_cost {
 public:
  explicit integer_cost(const refine_cost& cost) {
    const interval whole = cost.at(cost_part::value, interval(0.0, 1.0), interval(0.0, 1.0));
    const double largest = std::max(std::fabs(whole.inf()), std::fabs(whole.sup()));
    scale_ = network_cost_scale(std::isfinite(largest) ? largest : 1.0);
  }
  // The lower end of the enclosure of c at the nodes, scaled and rounded.
  std::int64_t at(const refine_cost& cost, double x, double y) const {
    const interval c = cost.at(cost_part::value, interval(x), interval(y));
    // An end that is not a number is taken as the most negative cost before scaling.
    const double low = c.isEmpty() || std::isnan(c.inf()) ? -kNetworkCostBound : c.inf();
    return network_integer_cost(low, scale_);
  }
  double scale() const { return scale_; }

 private:
  double scale_ = 1.0;
};

// Adds the arcs of the north-west-corner plan of ka and kb: a feasible plan, so the
// sparse programme always has one.
void add_north_west(const std::vector<std::int64_t>& ka, const std::vector<std::int64_t>& kb,
                    std::vector<std::vector<std::size_t>>& rows) {
  std::size_t i = 0, j = 0;
  std::int64_t left_a = ka[0], left_b = kb[0];
  while (i < ka.size() && j < kb.size()) {
    rows[i].push_back(j);
    const std::int64_t moved = std::min(left_a, left_b);
    left_a -= moved;
    left_b -= moved;
    if (left_a == 0 && ++i < ka.size()) left_a = ka[i];
    if (left_b == 0 && ++j < kb.size()) left_b = kb[j];
  }
}

// Finds the arcs with negative reduced cost cost - u_i - v_j. A block of node pairs
// is skipped when inf c over it exceeds max phi + max psi by a unit of the scaled
// costs (phi = u and psi = v in cost units): no arc in it can then have a negative
// reduced cost.
struct pricing {
  const refine_cost& cost;
  const integer_cost& scaled;
  const node_grid& xs;
  const node_grid& ys;
  const std::vector<std::int64_t>& u;
  const std::vector<std::int64_t>& v;
  const range_max& phi_max;
  const range_max& psi_max;
  std::vector<std::vector<std::pair<std::int64_t, std::size_t>>>& found;

  // Node pairs [i0, i1) x [j0, j1).
  void block(std::size_t i0, std::size_t i1, std::size_t j0, std::size_t j1) {
    if ((i1 - i0) * (j1 - j0) > kPricingLeaf) {
      const interval x(xs[i0], xs[i1 - 1]);
      const interval y(ys[j0], ys[j1 - 1]);
      const interval c = cost.at(cost_part::value, x, y);
      const interval slack = c - interval(phi_max(i0, i1 - 1)) - interval(psi_max(j0, j1 - 1));
      if (!slack.isEmpty() && slack.inf() > 1.0 / scaled.scale()) return;
      for_each_quarter(i0, i1, j0, j1,
                       [this](std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
                         block(a0, a1, b0, b1);
                       });
      return;
    }
    for (std::size_t i = i0; i < i1; ++i) {
      for (std::size_t j = j0; j < j1; ++j) {
        const std::int64_t reduced = scaled.at(cost, xs[i], ys[j]) - u[i] - v[j];
        if (reduced < 0) found[i].emplace_back(reduced, j);
      }
    }
  }

  void keep_most_negative(std::size_t i) {
    std::vector<std::pair<std::int64_t, std::size_t>>& row = found[i];
    const std::size_t keep = std::min(row.size(), kAddedPerRow);
    std::partial_sort(row.begin(), row.begin() + static_cast<long>(keep), row.end());
    row.resize(keep);
  }
};

void tidy(std::vector<std::size_t>& row) {
  std::sort(row.begin(), row.end());
  row.erase(std::unique(row.begin(), row.end()), row.end());
}

}  // namespace

discrete_plan solve_discrete(const refine_cost& cost, const std::vector<std::int64_t>& ka,
                             const std::vector<std::int64_t>& kb, const node_grid& xs,
                             const node_grid& ys,
                             const std::vector<std::pair<std::size_t, std::size_t>>& hint) {
  const std::size_t nodes = xs.size(), sinks = ys.size();
  const integer_cost scaled(cost);
  const bool dense = hint.empty();
  std::vector<std::vector<std::size_t>> rows(nodes);
  if (dense) {
    for (std::vector<std::size_t>& row : rows) {
      for (std::size_t j = 0; j < sinks; ++j) row.push_back(j);
    }
  } else {
    const long last_i = static_cast<long>(xs.cells()), last_j = static_cast<long>(ys.cells());
    for (const auto& [ci, cj] : hint) {
      const long i0 = std::max(0L, static_cast<long>(ci) - kReach);
      const long i1 = std::min(last_i, static_cast<long>(ci) + kReach);
      const long j0 = std::max(0L, static_cast<long>(cj) - kReach);
      const long j1 = std::min(last_j, static_cast<long>(cj) + kReach);
      for (long i = i0; i <= i1; ++i) {
        for (long j = j0; j <= j1; ++j)
          rows[static_cast<std::size_t>(i)].push_back(static_cast<std::size_t>(j));
      }
    }
    add_north_west(ka, kb, rows);
    for (std::vector<std::size_t>& row : rows) tidy(row);
  }

  discrete_plan out;
  for (;;) {
    ++out.rounds;
    // The arcs row by row (sorted by i, as the solver keeps them), each row's costs
    // written by one thread into its own stretch.
    std::vector<std::size_t> first(nodes + 1, 0);
    for (std::size_t i = 0; i < nodes; ++i) first[i + 1] = first[i] + rows[i].size();
    std::vector<transport_arc> arcs;
    arcs.reserve(first[nodes]);
    for (std::size_t i = 0; i < nodes; ++i) {
      for (std::size_t j : rows[i]) arcs.push_back({i, j});
    }
    std::vector<std::int64_t> arc_cost(first[nodes]);
    for_rows(nodes, cost, [&](std::size_t i, const refine_cost& c) {
      for (std::size_t k = first[i]; k < first[i + 1]; ++k) {
        arc_cost[k] = scaled.at(c, xs[i], ys[arcs[k].sink]);
      }
    });
    const sparse_transportation_solution solved =
        solve_sparse_transportation(ka, kb, arcs, arc_cost);
    out.solved = solved.optimal();
    if (!out.solved) return out;
    const std::vector<std::int64_t>& u = solved.source_potentials;
    const std::vector<std::int64_t>& v = solved.sink_potentials;
    // Pricing: an arc left out with cost - u_i - v_j < 0 could lower the cost.
    std::vector<std::vector<std::pair<std::int64_t, std::size_t>>> added(nodes);
    if (!dense && out.rounds < kMaxRounds) {
      std::vector<double> phi(nodes), psi(sinks);
      for (std::size_t i = 0; i < nodes; ++i) phi[i] = static_cast<double>(u[i]) / scaled.scale();
      for (std::size_t j = 0; j < sinks; ++j) psi[j] = static_cast<double>(v[j]) / scaled.scale();
      const range_max phi_max(phi), psi_max(psi);
      const std::size_t strips = (nodes + kPricingBlock - 1) / kPricingBlock;
      for_rows(strips, cost, [&](std::size_t s, const refine_cost& c) {
        pricing search{c, scaled, xs, ys, u, v, phi_max, psi_max, added};
        search.block(s * kPricingBlock, std::min(nodes, (s + 1) * kPricingBlock), 0, sinks);
        for (std::size_t i = s * kPricingBlock; i < std::min(nodes, (s + 1) * kPricingBlock); ++i) {
          search.keep_most_negative(i);
        }
      });
    }
    bool grown = false;
    for (std::size_t i = 0; i < nodes; ++i) {
      if (added[i].empty()) continue;
      grown = true;
      for (const auto& [reduced, j] : added[i]) rows[i].push_back(j);
      tidy(rows[i]);
    }
    if (grown) continue;
    out.phi.resize(nodes);
    out.psi.resize(sinks);
    for (std::size_t i = 0; i < nodes; ++i) out.phi[i] = static_cast<double>(u[i]) / scaled.scale();
    for (std::size_t j = 0; j < sinks; ++j) out.psi[j] = static_cast<double>(v[j]) / scaled.scale();
    out.arcs.reserve(arcs.size());
    for (std::size_t k = 0; k < arcs.size(); ++k) {
      out.arcs.emplace_back(arcs[k].source, arcs[k].sink);
      if (solved.flows[k] > 0) out.flows.push_back({arcs[k].source, arcs[k].sink, solved.flows[k]});
    }
    return out;
  }
}

std::vector<plan_arc> cheapest_plan(const std::vector<std::pair<std::size_t, std::size_t>>& arcs,
                                    const std::vector<double>& costs,
                                    const std::vector<std::int64_t>& ka,
                                    const std::vector<std::int64_t>& kb) {
  double largest = 0.0;
  for (double c : costs) {
    if (std::isfinite(c)) largest = std::max(largest, std::fabs(c));
  }
  const double scale = network_cost_scale(largest);
  std::vector<transport_arc> links;
  links.reserve(arcs.size());
  for (const auto& [i, j] : arcs) links.push_back({i, j});
  std::vector<std::int64_t> arc_cost(costs.size());
  for (std::size_t k = 0; k < costs.size(); ++k)
    arc_cost[k] = network_integer_cost(costs[k], scale);
  const sparse_transportation_solution solved =
      solve_sparse_transportation(ka, kb, links, arc_cost);
  std::vector<plan_arc> flows;
  if (!solved.optimal()) return flows;
  for (std::size_t k = 0; k < arcs.size(); ++k) {
    if (solved.flows[k] > 0) flows.push_back({arcs[k].first, arcs[k].second, solved.flows[k]});
  }
  return flows;
}

}  // namespace otbounds
