#include "otbounds/plane/multiscale_solve.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "otbounds/plane/block_pairs.h"
#include "otbounds/plane/plane_threads.h"

using namespace lp_detail;

namespace otbounds {

namespace {

// The solver's clamp of a scaled cost, as lp/ documents it.
const double kCostLimit = std::ldexp(1.0, 41);
// Violating arcs added per x site and round: the most negative ones; the next
// round finds the others if they still violate.
constexpr std::size_t kAddedPerSite = 12;
// Depth of the x blocks that make the tasks of one pricing sweep (4^3 = 64).
constexpr int kTaskDepth = 3;
// Arcs whose costs one task rounds.
constexpr std::size_t kCostChunk = 1 << 16;

std::int64_t solver_cost(double c, double scale) {
  const double s = std::isnan(c) ? kCostLimit : std::clamp(c * scale, -kCostLimit, kCostLimit);
  return std::llround(s);
}

struct violator {
  std::size_t k, l;
  std::int64_t reduced;
};

// Every left-out arc with a negative reduced cost (at most kAddedPerSite per x
// site, the most negative), in the order of x sites.
std::vector<transport_arc> price(const block_tree& xs, const block_tree& ys,
                                 const std::vector<std::int64_t>& u,
                                 const std::vector<std::int64_t>& v, const level_costs& costs) {
  std::vector<double> ud(u.begin(), u.end()), vd(v.begin(), v.end());
  const std::vector<double> max_u = xs.maxima(ud), max_v = ys.maxima(vd);
  const std::vector<int> tasks = xs.blocks_at_depth(kTaskDepth);
  std::vector<std::vector<violator>> found(tasks.size());
  run_tasks(tasks.size(), [&](std::size_t t, int thread) {
    std::vector<violator>& out = found[t];
    // A block pair is settled when even its lower bound leaves every reduced cost
    // >= 0 (a margin of one unit covers the rounding of the doubles).
    auto settled = [&](int bx, int by) {
      const double lower = costs.block(thread, bx, by) * costs.scale;
      return lower - max_u[static_cast<std::size_t>(bx)] - max_v[static_cast<std::size_t>(by)] >=
             1.0;
    };
    auto single = [&](std::size_t k, std::size_t l) {
      const std::int64_t reduced = solver_cost(costs.arc(thread, k, l), costs.scale) - u[k] - v[l];
      if (reduced < 0) out.push_back({k, l, reduced});
    };
    visit_block_pairs(xs, tasks[t], ys, 0, settled, single);
    std::sort(out.begin(), out.end(), [](const violator& a, const violator& b) {
      return std::tie(a.k, a.reduced, a.l) < std::tie(b.k, b.reduced, b.l);
    });
    std::vector<violator> kept;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (i >= kAddedPerSite && out[i - kAddedPerSite].k == out[i].k) continue;
      kept.push_back(out[i]);
    }
    out.swap(kept);
  });
  std::vector<transport_arc> added;
  for (const auto& list : found) {
    for (const violator& w : list) added.push_back({w.k, w.l});
  }
  return added;
}

std::vector<std::int64_t> solver_costs(const std::vector<transport_arc>& arcs, std::size_t from,
                                       const level_costs& costs) {
  std::vector<std::int64_t> c(arcs.size() - from);
  const std::size_t chunks = (c.size() + kCostChunk - 1) / kCostChunk;
  run_tasks(chunks, [&](std::size_t t, int thread) {
    const std::size_t end = std::min(c.size(), (t + 1) * kCostChunk);
    for (std::size_t i = t * kCostChunk; i < end; ++i) {
      const transport_arc& a = arcs[from + i];
      c[i] = solver_cost(costs.arc(thread, a.source, a.sink), costs.scale);
    }
  });
  return c;
}

// Before a solve after the first, the arcs least likely to carry flow are left
// out: the network simplex starts from nothing each time, and its time grows
// with the arcs. Kept are those that carry flow (so the margins can still be
// met) and about the share `share` of all with the least reduced cost; a left-
// out arc whose reduced cost turns negative is found by the next pricing, so the
// plan is still optimal over every arc when the pricing finds none.
void keep_likely_arcs(std::vector<transport_arc>& arcs, std::vector<std::int64_t>& c,
                      const sparse_transportation_solution& solved, double share) {
  if (!(share < 1.0)) return;
  std::vector<std::int64_t> reduced(arcs.size());
  for (std::size_t a = 0; a < arcs.size(); ++a) {
    reduced[a] =
        c[a] - solved.source_potentials[arcs[a].source] - solved.sink_potentials[arcs[a].sink];
  }
  std::vector<std::int64_t> sorted = reduced;
  const auto cut =
      sorted.begin() + static_cast<std::ptrdiff_t>(static_cast<double>(sorted.size()) * share);
  if (cut == sorted.end()) return;
  std::nth_element(sorted.begin(), cut, sorted.end());
  const std::int64_t threshold = *cut;
  std::size_t kept = 0;
  for (std::size_t a = 0; a < arcs.size(); ++a) {
    if (solved.flows[a] > 0 || reduced[a] < threshold) {
      arcs[kept] = arcs[a];
      c[kept] = c[a];
      ++kept;
    }
  }
  arcs.resize(kept);
  c.resize(kept);
}

}  // namespace

void unique_arcs(std::vector<transport_arc>& arcs) {
  std::sort(arcs.begin(), arcs.end(), [](const transport_arc& a, const transport_arc& b) {
    return std::tie(a.source, a.sink) < std::tie(b.source, b.sink);
  });
  arcs.erase(std::unique(arcs.begin(), arcs.end(),
                         [](const transport_arc& a, const transport_arc& b) {
                           return a.source == b.source && a.sink == b.sink;
                         }),
             arcs.end());
}

level_plan solve_level(const block_tree& xs, const std::vector<std::int64_t>& supply,
                       const block_tree& ys, const std::vector<std::int64_t>& demand,
                       std::vector<transport_arc> arcs, const level_costs& costs,
                       std::size_t max_arcs, std::chrono::steady_clock::time_point deadline) {
  level_plan plan;
  unique_arcs(arcs);
  std::vector<std::int64_t> c = solver_costs(arcs, 0, costs);
  sparse_transportation_solution solved;
  for (;;) {
    ++plan.rounds;
    plan.arcs_solved = arcs.size();
    solved = solve_sparse_transportation(supply, demand, arcs, c);
    if (!solved.optimal()) return plan;
    plan.solved = true;
    const std::vector<transport_arc> added =
        price(xs, ys, solved.source_potentials, solved.sink_potentials, costs);
    if (added.empty()) {
      plan.optimal = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      plan.out_of_time = true;
      break;
    }
    if (arcs.size() + added.size() > max_arcs) break;
    keep_likely_arcs(arcs, c, solved, costs.kept_share);
    const std::size_t from = arcs.size();
    arcs.insert(arcs.end(), added.begin(), added.end());
    const std::vector<std::int64_t> more = solver_costs(arcs, from, costs);
    c.insert(c.end(), more.begin(), more.end());
  }
  for (std::size_t a = 0; a < arcs.size(); ++a) {
    if (solved.flows[a] > 0) {
      plan.arcs.push_back(arcs[a]);
      plan.amounts.push_back(solved.flows[a]);
    }
  }
  plan.u.resize(supply.size());
  plan.v.resize(demand.size());
  for (std::size_t k = 0; k < supply.size(); ++k) {
    plan.u[k] = static_cast<double>(solved.source_potentials[k]) / costs.scale;
  }
  for (std::size_t l = 0; l < demand.size(); ++l) {
    plan.v[l] = static_cast<double>(solved.sink_potentials[l]) / costs.scale;
  }
  return plan;
}

std::chrono::steady_clock::time_point deadline_after(double seconds) {
  const auto now = std::chrono::steady_clock::now();
  // A year is beyond any run; past it the duration could overflow the clock.
  if (!(seconds < 3.0e7)) return std::chrono::steady_clock::time_point::max();
  return now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(std::max(seconds, 0.0)));
}

double next_grid_seconds(double took, double before) {
  const double growth = before > 0.0 ? 1.5 * took / before : 0.0;
  return took * std::clamp(growth, 10.0, 20.0);
}

std::vector<transport_arc> all_arcs(std::size_t nx, std::size_t ny) {
  std::vector<transport_arc> arcs;
  arcs.reserve(nx * ny);
  for (std::size_t k = 0; k < nx; ++k) {
    for (std::size_t l = 0; l < ny; ++l) arcs.push_back({k, l});
  }
  return arcs;
}

std::vector<transport_arc> corner_arcs(const std::vector<std::int64_t>& supply,
                                       const std::vector<std::int64_t>& demand) {
  std::vector<transport_arc> arcs;
  std::size_t k = 0, l = 0;
  std::int64_t left_k = supply.empty() ? 0 : supply[0], left_l = demand.empty() ? 0 : demand[0];
  while (k < supply.size() && l < demand.size()) {
    arcs.push_back({k, l});
    const std::int64_t moved = std::min(left_k, left_l);
    left_k -= moved;
    left_l -= moved;
    if (left_k == 0 && ++k < supply.size()) left_k = supply[k];
    if (left_l == 0 && ++l < demand.size()) left_l = demand[l];
  }
  return arcs;
}

std::vector<transport_arc> refined_arcs(const level_plan& coarse, const site_grid& coarse_x,
                                        const site_grid& coarse_y, const site_grid& fine_x,
                                        const site_grid& fine_y) {
  std::vector<transport_arc> arcs;
  arcs.reserve(coarse.arcs.size() * 64);
  const auto cn_x = static_cast<std::size_t>(coarse_x.n),
             cn_y = static_cast<std::size_t>(coarse_y.n);
  for (const transport_arc& a : coarse.arcs) {
    const int R = static_cast<int>(a.source / cn_x), S = static_cast<int>(a.source % cn_x);
    const int P = static_cast<int>(a.sink / cn_y), Q = static_cast<int>(a.sink % cn_y);
    for (int r = 2 * R; r <= 2 * R + 1 && r < fine_x.n; ++r) {
      for (int s = 2 * S; s <= 2 * S + 1 && s < fine_x.n; ++s) {
        const std::size_t k = static_cast<std::size_t>(r) * static_cast<std::size_t>(fine_x.n) +
                              static_cast<std::size_t>(s);
        for (int p = std::max(0, 2 * P - 1); p <= 2 * P + 2 && p < fine_y.n; ++p) {
          for (int q = std::max(0, 2 * Q - 1); q <= 2 * Q + 2 && q < fine_y.n; ++q) {
            arcs.push_back({k, static_cast<std::size_t>(p) * static_cast<std::size_t>(fine_y.n) +
                                   static_cast<std::size_t>(q)});
          }
        }
      }
    }
  }
  unique_arcs(arcs);
  return arcs;
}

}  // namespace otbounds
