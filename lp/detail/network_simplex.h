// The transportation problem solved by a network simplex: sources i with integer
// supplies, sinks j with integer demands, every source joined to every sink (or,
// in the sparse solve, only along the arcs given). The solver library behind it
// stays inside network_simplex.cpp; every index here counts from 0.
#ifndef LP_DETAIL_NETWORK_SIMPLEX_H
#define LP_DETAIL_NETWORK_SIMPLEX_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace lp_detail {

// One arc of the bipartite network, from source i to sink j. In a
// problem with ranged margins, {i, margin} stands for the margin of source i and
// {margin, j} for that of sink j.
struct transport_arc {
  static constexpr std::size_t margin = static_cast<std::size_t>(-1);
  std::size_t source;
  std::size_t sink;
};

// What a source may send or a sink may receive: lower <= total <= upper.
struct margin_range {
  std::int64_t lower;
  std::int64_t upper;
};

struct transport_flow {
  std::size_t source;
  std::size_t sink;
  std::int64_t amount;  // > 0
};

// How a solve ended: with an optimal flow, with none because the margins cannot be
// met (supplies and demands that do not balance, ranges that do not meet), or
// with costs that fall without bound.
enum class network_status { optimal, infeasible, unbounded };

struct transportation_solution {
  // When not optimal, flows, potentials and tree are empty.
  network_status status = network_status::infeasible;
  bool optimal() const { return status == network_status::optimal; }
  // The costs the solver used: C_ij = llround(clamp(c_ij * cost_scale, ±2^41)),
  // cost_scale a power of two that brings the largest finite |c_ij| to [2^39, 2^40).
  double cost_scale = 1.0;
  // The arcs that carry flow, in the order (i, j) of source then sink.
  std::vector<transport_flow> flows;
  // Potentials u_i, v_j with u_i + v_j <= C_ij / cost_scale on every arc and
  // equality on every arc that carries flow, each an integer over cost_scale.
  std::vector<double> source_potentials;
  std::vector<double> sink_potentials;
  // Asked for only: a spanning tree of the network, sources + sinks - 1 arcs, that
  // holds every arc carrying flow, then arcs of zero reduced cost C_ij - u_i - v_j,
  // then (only if those do not span) the arcs of least reduced cost. A basis of the
  // problem, with the optimal flow as its solution.
  std::vector<transport_arc> tree;
};

// Minimises sum_ij C_ij f_ij over flows f_ij >= 0 with sum_j f_ij = supply[i] and
// sum_i f_ij = demand[j], with LEMON's network simplex (block search). cost(i, j)
// gives c_ij as a double: it is called for every arc twice (the scale, then the
// load), and once more when the tree is asked for; it must give the same value
// each time. A NaN or infinite c_ij is clamped like any large cost. The sums of
// supply and demand must be equal (otherwise: no optimum); sources * sinks must fit an
// int. Deterministic: the same data give the same flow and potentials.
transportation_solution solve_transportation(
    const std::vector<std::int64_t>& supply, const std::vector<std::int64_t>& demand,
    const std::function<double(std::size_t, std::size_t)>& cost, bool want_tree = false);
// The same with the scale given, cost_scale = network_cost_scale(largest finite
// |c_ij|): cost(i, j) is then called once per arc for the load.
transportation_solution solve_transportation(
    const std::vector<std::int64_t>& supply, const std::vector<std::int64_t>& demand,
    const std::function<double(std::size_t, std::size_t)>& cost, double cost_scale,
    bool want_tree = false);

// The result of a sparse solve, in the solver's integers.
struct sparse_transportation_solution {
  // When not optimal, flows and potentials are empty.
  network_status status = network_status::infeasible;
  bool optimal() const { return status == network_status::optimal; }
  // flows[k]: what arc k carries, >= 0, for every arc in the order given.
  std::vector<std::int64_t> flows;
  // u_i + v_j <= costs[k] on every arc k from i to j, with equality wherever flow
  // goes.
  std::vector<std::int64_t> source_potentials;
  std::vector<std::int64_t> sink_potentials;
};

// Minimises sum_k costs[k] f_k over flows f_k >= 0 on the given arcs only (source
// i to sink j, in any order, each index in range; a pair may repeat) with
// sum_{arcs from i} f_k = supply[i] and sum_{arcs into j} f_k = demand[j], by the
// same network simplex, on the integer costs as they are. Not optimal when the
// sums of supply and demand differ, when the arcs cannot carry the margins, when
// an arc's index is out of range, or when costs and arcs differ in number. The costs' sizes times
// the node count must fit in 64 bits (the solver's artificial arcs cost about that much); nodes and
// arcs must fit an int. Deterministic: the same data give the same flow and
// potentials.
sparse_transportation_solution solve_sparse_transportation(const std::vector<std::int64_t>& supply,
                                                           const std::vector<std::int64_t>& demand,
                                                           const std::vector<transport_arc>& arcs,
                                                           const std::vector<std::int64_t>& costs);

// The power of two that brings largest (>= 0; 0 counts as 1) to [2^39, 2^40).
double network_cost_scale(double largest);

// The bound of the solver's integer costs, 2^41: twice the largest scaled cost.
constexpr double kNetworkCostBound = 2199023255552.0;

// The solver's integer for a cost c at the given scale: llround(c * cost_scale)
// clamped to +-kNetworkCostBound; a NaN cost counts as the largest. The rule
// solve_transportation applies, for callers that build sparse programmes.
std::int64_t network_integer_cost(double c, double cost_scale);

// Minimises sum_ij C_ij f_ij over flows f_ij >= 0 whose totals lie in the ranges:
// sources[i].lower <= sum_j f_ij <= sources[i].upper, and likewise for the sinks
// (a circulation through one hub node, by the same network simplex). The result
// is as for solve_transportation, with source_potentials[i] and
// sink_potentials[j] the multipliers of the margins (>= 0 where a total sits at
// its lower end, <= 0 at its upper end, 0 in between) and, when asked for, a
// spanning tree of the network with the hub (sources + sinks arcs, margins
// included) that holds every arc strictly between its bounds: with every other arc
// at its flow, a basis whose solution is the optimal flow. Not optimal when the
// ranges admit no flow.
transportation_solution solve_ranged_transportation(
    const std::vector<margin_range>& sources, const std::vector<margin_range>& sinks,
    const std::function<double(std::size_t, std::size_t)>& cost, bool want_tree = false);

// The mass each side of a transport problem is cut into for the solver: supplies
// and demands are integers summing to 2^40, a resolution far below the width of
// any enclosure of a mass, while every flow times every integer cost stays far
// inside 64 bits.
constexpr std::int64_t kNetworkMassTotal = std::int64_t{1} << 40;

// Non-negative integers proportional to max(weight, 0) that sum to exactly total
// (floor of each share; what the floors leave goes to the largest). All zero but
// the first when no weight is positive.
std::vector<std::int64_t> proportional_integers(const std::vector<double>& weights,
                                                std::int64_t total);

}  // namespace lp_detail

#endif
