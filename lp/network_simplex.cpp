#include "lp/detail/network_simplex.h"

#include <lemon/bits/graph_extender.h>
#include <lemon/core.h>
#include <lemon/network_simplex.h>
#include <lemon/static_graph.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>

using namespace lp_detail;

namespace {

// The complete bipartite digraph computed rather than stored: nodes 0 .. n-1 are
// the sources, n .. n+m-1 the sinks, arc k = i*m + j joins source i to sink j.
// Ids and iteration orders are those of a StaticDigraph built
// from the arcs in that order, so the solver sees the same network, while the
// graph itself takes no memory per arc.
class bipartite_base {
 public:
  using Digraph = bipartite_base;

  class Node {
    friend class bipartite_base;

   protected:
    int id_ = -1;
    explicit Node(int id) : id_(id) {}

   public:
    Node() = default;
    Node(lemon::Invalid) : id_(-1) {}  // NOLINT: LEMON converts INVALID implicitly
    bool operator==(const Node& o) const { return id_ == o.id_; }
    bool operator!=(const Node& o) const { return id_ != o.id_; }
    bool operator<(const Node& o) const { return id_ < o.id_; }
  };

  class Arc {
    friend class bipartite_base;

   protected:
    int id_ = -1;
    explicit Arc(int id) : id_(id) {}

   public:
    Arc() = default;
    Arc(lemon::Invalid) : id_(-1) {}  // NOLINT: LEMON converts INVALID implicitly
    bool operator==(const Arc& o) const { return id_ == o.id_; }
    bool operator!=(const Arc& o) const { return id_ != o.id_; }
    bool operator<(const Arc& o) const { return id_ < o.id_; }
  };

  using NodeNumTag = lemon::True;
  using ArcNumTag = lemon::True;

  int nodeNum() const { return sources_ + sinks_; }
  int arcNum() const { return sources_ * sinks_; }
  int maxNodeId() const { return nodeNum() - 1; }
  int maxArcId() const { return arcNum() - 1; }

  Node source(const Arc& a) const { return Node(a.id_ / sinks_); }
  Node target(const Arc& a) const { return Node(sources_ + a.id_ % sinks_); }

  static int id(const Node& v) { return v.id_; }
  static int id(const Arc& a) { return a.id_; }
  static Node nodeFromId(int id) { return Node(id); }
  static Arc arcFromId(int id) { return Arc(id); }

  void first(Node& v) const { v.id_ = nodeNum() - 1; }
  static void next(Node& v) { --v.id_; }
  void first(Arc& a) const { a.id_ = arcNum() - 1; }
  static void next(Arc& a) { --a.id_; }

  void firstOut(Arc& a, const Node& v) const {
    a.id_ = v.id_ < sources_ && sinks_ > 0 ? v.id_ * sinks_ : -1;
  }
  void nextOut(Arc& a) const { a.id_ = (a.id_ + 1) % sinks_ == 0 ? -1 : a.id_ + 1; }
  // Out-arcs upwards, in-arcs downwards, as a StaticDigraph lists them: the
  // solver's first pivots follow this order.
  void firstIn(Arc& a, const Node& v) const {
    a.id_ = v.id_ >= sources_ && sources_ > 0 ? (sources_ - 1) * sinks_ + v.id_ - sources_ : -1;
  }
  void nextIn(Arc& a) const {
    a.id_ -= sinks_;
    if (a.id_ < 0) a.id_ = -1;
  }

 protected:
  void construct(int sources, int sinks) {
    sources_ = sources;
    sinks_ = sinks;
  }

 private:
  int sources_ = 0;
  int sinks_ = 0;
};

class bipartite_digraph : public lemon::DigraphExtender<bipartite_base> {
 public:
  bipartite_digraph(int sources, int sinks) { construct(sources, sinks); }
  int nodeNum() const { return bipartite_base::nodeNum(); }
  int arcNum() const { return bipartite_base::arcNum(); }
};

using solver_type = lemon::NetworkSimplex<bipartite_digraph, std::int64_t, std::int64_t>;

// Costs are brought to about 2^40 by a power of two: far finer than any cost
// enclosure, while LEMON's artificial costs, (largest + 1) * nodes, still fit in
// 64 bits for thousands of nodes.
constexpr int kCostBits = 40;
static_assert(kNetworkCostBound == static_cast<double>(std::int64_t{1} << (kCostBits + 1)));

// The largest finite |c_ij| (0 when there is none).
double largest_cost(const std::function<double(std::size_t, std::size_t)>& cost, std::size_t n,
                    std::size_t m) {
  double largest = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < m; ++j) {
      const double c = cost(i, j);
      if (std::isfinite(c)) largest = std::max(largest, std::fabs(c));
    }
  }
  return largest;
}

// A read-only arc map that computes each cost when the solver copies it.
class cost_map {
 public:
  using Key = bipartite_digraph::Arc;
  using Value = std::int64_t;
  cost_map(const bipartite_digraph& g, const std::function<double(std::size_t, std::size_t)>& cost,
           std::size_t sinks, double scale)
      : g_(g), cost_(cost), sinks_(sinks), scale_(scale) {}
  Value operator[](const Key& a) const {
    const auto k = static_cast<std::size_t>(g_.id(a));
    return network_integer_cost(cost_(k / sinks_, k % sinks_), scale_);
  }

 private:
  const bipartite_digraph& g_;
  const std::function<double(std::size_t, std::size_t)>& cost_;
  std::size_t sinks_;
  double scale_;
};

class supply_map {
 public:
  using Key = bipartite_digraph::Node;
  using Value = std::int64_t;
  supply_map(const std::vector<std::int64_t>& supply, const std::vector<std::int64_t>& demand)
      : supply_(supply), demand_(demand) {}
  Value operator[](const Key& v) const {
    const auto k = static_cast<std::size_t>(bipartite_digraph::id(v));
    return k < supply_.size() ? supply_[k] : -demand_[k - supply_.size()];
  }

 private:
  const std::vector<std::int64_t>& supply_;
  const std::vector<std::int64_t>& demand_;
};

class union_find {
 public:
  explicit union_find(std::size_t count) : parent_(count) {
    std::iota(parent_.begin(), parent_.end(), std::size_t{0});
  }
  std::size_t root(std::size_t v) {
    while (parent_[v] != v) v = parent_[v] = parent_[parent_[v]];
    return v;
  }
  // True when a and b were apart and are joined now.
  bool join(std::size_t a, std::size_t b) {
    a = root(a);
    b = root(b);
    if (a == b) return false;
    parent_[a] = b;
    return true;
  }

 private:
  std::vector<std::size_t> parent_;
};

// Kruskal's rule on the reduced costs, flow arcs first: the tree that is then a
// basis whose solution is the optimal flow (every flow arc is in it, every other
// tree arc carries nothing).
std::vector<transport_arc> basis_tree(const transportation_solution& s,
                                      const std::function<double(std::size_t, std::size_t)>& cost,
                                      const std::vector<std::int64_t>& source_pi,
                                      const std::vector<std::int64_t>& sink_pi) {
  const std::size_t n = source_pi.size();
  const std::size_t m = sink_pi.size();
  const std::size_t wanted = n + m - 1;
  union_find parts(n + m);
  std::vector<transport_arc> tree;
  tree.reserve(wanted);
  for (const transport_flow& f : s.flows) {
    if (parts.join(f.source, n + f.sink)) tree.push_back({f.source, f.sink});
  }
  std::vector<std::tuple<std::int64_t, std::size_t, std::size_t>> rest;
  for (std::size_t i = 0; i < n && tree.size() < wanted; ++i) {
    for (std::size_t j = 0; j < m && tree.size() < wanted; ++j) {
      const std::int64_t reduced =
          network_integer_cost(cost(i, j), s.cost_scale) + source_pi[i] - sink_pi[j];
      if (reduced == 0) {
        if (parts.join(i, n + j)) tree.push_back({i, j});
      } else {
        rest.emplace_back(reduced, i, j);
      }
    }
  }
  if (tree.size() < wanted) {
    std::sort(rest.begin(), rest.end());
    for (const auto& [reduced, i, j] : rest) {
      if (parts.join(i, n + j)) tree.push_back({i, j});
      if (tree.size() == wanted) break;
    }
  }
  return tree;
}

}  // namespace

std::int64_t lp_detail::network_integer_cost(double c, double cost_scale) {
  const double clamp = kNetworkCostBound;
  if (std::isnan(c)) return static_cast<std::int64_t>(clamp);
  return static_cast<std::int64_t>(std::llround(std::clamp(c * cost_scale, -clamp, clamp)));
}

double lp_detail::network_cost_scale(double largest) {
  int exponent = 0;
  std::frexp(largest > 0.0 ? largest : 1.0, &exponent);
  return std::ldexp(1.0, kCostBits - exponent);
}

transportation_solution lp_detail::solve_transportation(
    const std::vector<std::int64_t>& supply, const std::vector<std::int64_t>& demand,
    const std::function<double(std::size_t, std::size_t)>& cost, bool want_tree) {
  return solve_transportation(supply, demand, cost,
                              network_cost_scale(largest_cost(cost, supply.size(), demand.size())),
                              want_tree);
}

transportation_solution lp_detail::solve_transportation(
    const std::vector<std::int64_t>& supply, const std::vector<std::int64_t>& demand,
    const std::function<double(std::size_t, std::size_t)>& cost, double cost_scale,
    bool want_tree) {
  transportation_solution s;
  const std::size_t n = supply.size();
  const std::size_t m = demand.size();
  s.cost_scale = cost_scale;
  if (n == 0 || m == 0) return s;
  // The solver would also accept more demand than supply (it then leaves demand
  // unmet); a transportation problem must balance.
  if (std::accumulate(supply.begin(), supply.end(), std::int64_t{0}) !=
      std::accumulate(demand.begin(), demand.end(), std::int64_t{0})) {
    return s;
  }

  const bipartite_digraph g(static_cast<int>(n), static_cast<int>(m));
  std::vector<std::int64_t> source_pi(n), sink_pi(m);
  {
    // The solver's copy of the network is the largest thing alive: it lives in this
    // block only, and the results leave it as a few short lists.
    solver_type solver(g);
    solver.costMap(cost_map(g, cost, m, s.cost_scale)).supplyMap(supply_map(supply, demand));
    const solver_type::ProblemType ended = solver.run(solver_type::BLOCK_SEARCH);
    if (ended != solver_type::OPTIMAL) {
      s.status =
          ended == solver_type::UNBOUNDED ? network_status::unbounded : network_status::infeasible;
      return s;
    }
    s.status = network_status::optimal;
    for (bipartite_digraph::ArcIt a(g); a != lemon::INVALID; ++a) {
      const std::int64_t f = solver.flow(a);
      if (f == 0) continue;
      const auto k = static_cast<std::size_t>(g.id(a));
      s.flows.push_back({k / m, k % m, f});
    }
    for (std::size_t i = 0; i < n; ++i) {
      source_pi[i] = solver.potential(g.nodeFromId(static_cast<int>(i)));
    }
    for (std::size_t j = 0; j < m; ++j) {
      sink_pi[j] = solver.potential(g.nodeFromId(static_cast<int>(n + j)));
    }
  }
  // The arcs were visited downwards.
  std::reverse(s.flows.begin(), s.flows.end());
  // LEMON's potentials p satisfy C_ij + p(i) - p(j) >= 0, with equality where flow
  // goes: u_i = -p(i), v_j = p(j).
  s.source_potentials.resize(n);
  s.sink_potentials.resize(m);
  for (std::size_t i = 0; i < n; ++i) {
    s.source_potentials[i] = -static_cast<double>(source_pi[i]) / s.cost_scale;
  }
  for (std::size_t j = 0; j < m; ++j) {
    s.sink_potentials[j] = static_cast<double>(sink_pi[j]) / s.cost_scale;
  }
  if (want_tree) s.tree = basis_tree(s, cost, source_pi, sink_pi);
  return s;
}

transportation_solution lp_detail::solve_ranged_transportation(
    const std::vector<margin_range>& sources, const std::vector<margin_range>& sinks,
    const std::function<double(std::size_t, std::size_t)>& cost, bool want_tree) {
  transportation_solution s;
  const std::size_t n = sources.size();
  const std::size_t m = sinks.size();
  if (n == 0 || m == 0) return s;
  s.cost_scale = network_cost_scale(largest_cost(cost, n, m));

  // Nodes: sources 0 .. n-1, sinks n .. n+m-1, the hub n+m. Arcs, sorted by
  // source as StaticDigraph wants them: i*m + j from source i to sink j, then each
  // sink to the hub (a sink's margin), then the hub to each source (a source's).
  using graph = lemon::StaticDigraph;
  const std::size_t hub = n + m;
  const std::size_t flows = n * m;
  std::vector<std::pair<int, int>> arcs;
  arcs.reserve(flows + n + m);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < m; ++j) {
      arcs.emplace_back(static_cast<int>(i), static_cast<int>(n + j));
    }
  }
  for (std::size_t j = 0; j < m; ++j) {
    arcs.emplace_back(static_cast<int>(n + j), static_cast<int>(hub));
  }
  for (std::size_t i = 0; i < n; ++i) {
    arcs.emplace_back(static_cast<int>(hub), static_cast<int>(i));
  }
  graph g;
  g.build(static_cast<int>(hub + 1), arcs.begin(), arcs.end());
  const auto sink_margin = [flows](std::size_t j) { return static_cast<int>(flows + j); };
  const auto source_margin = [flows, m](std::size_t i) { return static_cast<int>(flows + m + i); };

  graph::ArcMap<std::int64_t> lower(g, 0), upper(g, std::numeric_limits<std::int64_t>::max()),
      integer(g, 0);
  for (std::size_t k = 0; k < flows; ++k) {
    integer[g.arc(static_cast<int>(k))] = network_integer_cost(cost(k / m, k % m), s.cost_scale);
  }
  for (std::size_t i = 0; i < n; ++i) {
    lower[g.arc(source_margin(i))] = sources[i].lower;
    upper[g.arc(source_margin(i))] = sources[i].upper;
  }
  for (std::size_t j = 0; j < m; ++j) {
    lower[g.arc(sink_margin(j))] = sinks[j].lower;
    upper[g.arc(sink_margin(j))] = sinks[j].upper;
  }
  using ranged_solver = lemon::NetworkSimplex<graph, std::int64_t, std::int64_t>;
  ranged_solver solver(g);
  solver.costMap(integer).lowerMap(lower).upperMap(upper);
  const ranged_solver::ProblemType ended = solver.run(ranged_solver::BLOCK_SEARCH);
  if (ended != ranged_solver::OPTIMAL) {
    s.status =
        ended == ranged_solver::UNBOUNDED ? network_status::unbounded : network_status::infeasible;
    return s;
  }
  s.status = network_status::optimal;
  for (std::size_t k = 0; k < flows; ++k) {
    const std::int64_t f = solver.flow(g.arc(static_cast<int>(k)));
    if (f != 0) s.flows.push_back({k / m, k % m, f});
  }
  const std::int64_t p_hub = solver.potential(g.node(static_cast<int>(hub)));
  // Reduced cost of an arc u -> v: C + p(u) - p(v); a margin's multiplier is the
  // reduced cost of its arc.
  s.source_potentials.resize(n);
  s.sink_potentials.resize(m);
  for (std::size_t i = 0; i < n; ++i) {
    s.source_potentials[i] =
        static_cast<double>(p_hub - solver.potential(g.node(static_cast<int>(i)))) / s.cost_scale;
  }
  for (std::size_t j = 0; j < m; ++j) {
    s.sink_potentials[j] =
        static_cast<double>(solver.potential(g.node(static_cast<int>(n + j))) - p_hub) /
        s.cost_scale;
  }
  if (!want_tree) return s;

  // Kruskal's rule: arcs strictly between their bounds first (the solver's tree
  // holds them, so they form a forest), then by the size of the reduced cost.
  std::vector<std::tuple<std::int64_t, int, transport_arc>> order;
  order.reserve(flows + n + m);
  const auto consider = [&](int id, transport_arc what) {
    const graph::Arc a = g.arc(id);
    const std::int64_t f = solver.flow(a);
    const std::int64_t reduced =
        integer[a] + solver.potential(g.source(a)) - solver.potential(g.target(a));
    const bool inside = f > lower[a] && f < upper[a];
    order.emplace_back(inside ? -1 : (reduced < 0 ? -reduced : reduced), id, what);
  };
  for (std::size_t k = 0; k < flows; ++k) consider(static_cast<int>(k), {k / m, k % m});
  for (std::size_t i = 0; i < n; ++i) consider(source_margin(i), {i, transport_arc::margin});
  for (std::size_t j = 0; j < m; ++j) consider(sink_margin(j), {transport_arc::margin, j});
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b)
                                            : std::get<1>(a) < std::get<1>(b);
  });
  union_find parts(hub + 1);
  for (const auto& [key, id, what] : order) {
    const graph::Arc a = g.arc(id);
    if (parts.join(static_cast<std::size_t>(g.id(g.source(a))),
                   static_cast<std::size_t>(g.id(g.target(a))))) {
      s.tree.push_back(what);
      if (s.tree.size() == hub) break;
    }
  }
  return s;
}

sparse_transportation_solution lp_detail::solve_sparse_transportation(
    const std::vector<std::int64_t>& supply, const std::vector<std::int64_t>& demand,
    const std::vector<transport_arc>& arcs, const std::vector<std::int64_t>& costs) {
  sparse_transportation_solution s;
  const std::size_t n = supply.size();
  const std::size_t m = demand.size();
  if (n == 0 || m == 0 || costs.size() != arcs.size()) return s;
  // The solver would leave excess demand unmet rather than refuse it.
  if (std::accumulate(supply.begin(), supply.end(), std::int64_t{0}) !=
      std::accumulate(demand.begin(), demand.end(), std::int64_t{0})) {
    return s;
  }
  for (const transport_arc& a : arcs) {
    if (a.source >= n || a.sink >= m) return s;
  }

  // A StaticDigraph takes its arcs sorted by source and numbers them in that
  // order. A stable sort keeps arcs already so sorted exactly where they are, so
  // the solver then sees the caller's network arc for arc; order stays empty then.
  const auto by_source = [&arcs](std::size_t a, std::size_t b) {
    return arcs[a].source < arcs[b].source;
  };
  std::vector<std::size_t> order;
  if (!std::is_sorted(arcs.begin(), arcs.end(), [](const transport_arc& a, const transport_arc& b) {
        return a.source < b.source;
      })) {
    order.resize(arcs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), by_source);
  }
  const auto given = [&order](std::size_t p) { return order.empty() ? p : order[p]; };

  using graph = lemon::StaticDigraph;
  using sparse_solver = lemon::NetworkSimplex<graph, std::int64_t, std::int64_t>;
  graph g;
  {
    std::vector<std::pair<int, int>> links;
    links.reserve(arcs.size());
    for (std::size_t p = 0; p < arcs.size(); ++p) {
      const transport_arc& a = arcs[given(p)];
      links.emplace_back(static_cast<int>(a.source), static_cast<int>(n + a.sink));
    }
    g.build(static_cast<int>(n + m), links.begin(), links.end());
  }
  graph::ArcMap<std::int64_t> arc_cost(g);
  for (std::size_t p = 0; p < arcs.size(); ++p)
    arc_cost[g.arc(static_cast<int>(p))] = costs[given(p)];
  graph::NodeMap<std::int64_t> node_supply(g);
  for (std::size_t i = 0; i < n; ++i) node_supply[g.node(static_cast<int>(i))] = supply[i];
  for (std::size_t j = 0; j < m; ++j) node_supply[g.node(static_cast<int>(n + j))] = -demand[j];

  sparse_solver solver(g);
  solver.costMap(arc_cost).supplyMap(node_supply);
  const sparse_solver::ProblemType ended = solver.run(sparse_solver::BLOCK_SEARCH);
  if (ended != sparse_solver::OPTIMAL) {
    s.status =
        ended == sparse_solver::UNBOUNDED ? network_status::unbounded : network_status::infeasible;
    return s;
  }
  s.status = network_status::optimal;
  s.flows.resize(arcs.size());
  for (std::size_t p = 0; p < arcs.size(); ++p) {
    s.flows[given(p)] = solver.flow(g.arc(static_cast<int>(p)));
  }
  // LEMON's potentials p satisfy C_k + p(i) - p(j) >= 0, with equality where flow
  // goes: u_i = -p(i), v_j = p(j).
  s.source_potentials.resize(n);
  s.sink_potentials.resize(m);
  for (std::size_t i = 0; i < n; ++i) {
    s.source_potentials[i] = -solver.potential(g.node(static_cast<int>(i)));
  }
  for (std::size_t j = 0; j < m; ++j) {
    s.sink_potentials[j] = solver.potential(g.node(static_cast<int>(n + j)));
  }
  return s;
}

std::vector<std::int64_t> lp_detail::proportional_integers(const std::vector<double>& weights,
                                                           std::int64_t total) {
  std::vector<std::int64_t> k(weights.size(), 0);
  if (k.empty()) return k;
  double sum = 0.0;
  for (double w : weights) sum += std::max(w, 0.0);
  const auto whole = static_cast<double>(total);
  std::int64_t given = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    const double share = sum > 0.0 ? std::max(weights[i], 0.0) / sum : 0.0;
    k[i] = static_cast<std::int64_t>(std::floor(share * whole));
    given += k[i];
  }
  const auto largest = std::max_element(k.begin(), k.end()) - k.begin();
  k[static_cast<std::size_t>(largest)] += total - given;
  return k;
}
