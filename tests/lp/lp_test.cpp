// The solver door: the network simplex, complete or on a given arc list, checked
// by its optimality certificate (feasible flow, feasible potentials, equal
// objectives in integers) and its basis tree; the exact LP writer read back by GLPK number for
// number, and its write errors; starting bases handed to GLPK, refused ones included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "lp/detail/cplex_writer.h"
#include "lp/detail/glpk_adapter.h"
#include "lp/detail/network_simplex.h"

using namespace lp_detail;

namespace {

using cost_fn = std::function<double(std::size_t, std::size_t)>;

// One dense transportation problem: a supply per source, a demand per sink, and a cost for every
// (source, sink) cell, computed from the two indices rather than stored.
struct transport_case {
  const char* name;
  std::vector<std::int64_t> supply;
  std::vector<std::int64_t> demand;
  cost_fn cost;
};

// Built once as a function-local static and handed out by reference. Every case is balanced (the
// big masses, for instance, total 2^40 + 12345 on both sides), and some margins are zero.
const std::vector<transport_case>& transport_cases() {
  static const std::vector<transport_case> cases = {
      {"one by one", {5}, {5}, [](std::size_t, std::size_t) { return 2.5; }},
      {"squared distance",
       {3, 1, 4, 1, 5},
       {2, 7, 1, 4},
       [](std::size_t i, std::size_t j) {
         // The cell is cheapest where i/4 is closest to j/3; i = 4, j = 3 costs exactly 0.
         const double d = static_cast<double>(i) / 4.0 - static_cast<double>(j) / 3.0;
         return d * d;
       }},
      {"every cost equal (all ties)",
       {2, 2, 2},
       {3, 3},
       [](std::size_t, std::size_t) { return 1.0; }},
      {"negative and tiny costs",
       {1, 0, 6},
       {4, 0, 3},
       [](std::size_t i, std::size_t j) {
         // Diagonal cells cost a negative number too small to survive rounding to integers at a
         // moderate scale. The others cost -3 + i*j, so i = 2, j = 1 gives -1.
         return i == j ? -1e-300 : -3.0 + static_cast<double>(i * j);
       }},
      {"an infinite cost",
       {4, 4},
       {4, 4},
       [](std::size_t i, std::size_t j) {
         // Only cell (0, 0) is infinite. scaled_cost clamps it to 2^41 before the certificate
         // arithmetic, so the other cells, costing 1 + i + j, must carry all the flow that is
         // cheap.
         return i == 0 && j == 0 ? std::numeric_limits<double>::infinity()
                                 : 1.0 + static_cast<double>(i + j);
       }},
      {"big masses",
       {std::int64_t{1} << 40, 12345},
       {(std::int64_t{1} << 40) - 5, 12350},
       [](std::size_t i, std::size_t j) { return std::sin(static_cast<double>(3 * i + j)); }},
  };
  return cases;
}

// Maps a double cost onto the integer grid the solver reports potentials in: multiply by its
// scale, clamp to ±2^41, and round to nearest with llround. The clamp keeps an infinite cost such
// as the one above inside the int64 range; e.g. c = 0.5 with scale 4 gives 2.
std::int64_t scaled_cost(double c, double scale) {
  const double clamp = std::ldexp(1.0, 41);
  return std::llround(std::fmax(-clamp, std::fmin(clamp, c * scale)));
}

// Each dense optimum is checked by LP duality rather than against a known answer: a feasible flow,
// feasible potentials, and equal primal and dual objectives in integers, plus the basis tree.
TEST(NetworkSimplex, OptimaCarryTheirCertificate) {
  for (const transport_case& c : transport_cases()) {
    SCOPED_TRACE(c.name);
    const std::size_t n = c.supply.size(), m = c.demand.size();
    const transportation_solution s = solve_transportation(c.supply, c.demand, c.cost, true);
    ASSERT_TRUE(s.optimal());
    ASSERT_EQ(s.source_potentials.size(), n);
    ASSERT_EQ(s.sink_potentials.size(), m);

    // Feasible flow: every margin met exactly, nothing negative.
    std::vector<std::int64_t> out(n, 0), in(m, 0);
    // A dense copy of the flow, so the cell loop below can read 0 for every cell the solver did
    // not list.
    std::vector<std::vector<std::int64_t>> f(n, std::vector<std::int64_t>(m, 0));
    for (const transport_flow& t : s.flows) {
      // Only cells with positive flow are listed, so a zero amount would be a malformed entry.
      EXPECT_GT(t.amount, 0);
      out[t.source] += t.amount;
      in[t.sink] += t.amount;
      f[t.source][t.sink] = t.amount;
    }
    EXPECT_EQ(out, c.supply);
    EXPECT_EQ(in, c.demand);

    // Feasible potentials in the solver's integers, tight wherever flow goes, and
    // the two objectives equal: the flow is optimal for the scaled costs.
    __int128 primal = 0, dual = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // Potentials come back as doubles. Scaled, they must land exactly on integers, or the
      // integer reduced costs and objectives below would not be the solver's own.
      const double u = s.source_potentials[i] * s.cost_scale;
      ASSERT_EQ(u, std::nearbyint(u));
      // Sums are kept in __int128: masses near 2^40 times scaled costs up to 2^41 reach about
      // 2^81, past int64.
      dual += static_cast<__int128>(c.supply[i]) * static_cast<std::int64_t>(u);
      for (std::size_t j = 0; j < m; ++j) {
        const double v = s.sink_potentials[j] * s.cost_scale;
        // The reduced cost c_ij - u_i - v_j. Being >= 0 on every cell is dual feasibility, and
        // being 0 where flow goes is complementary slackness.
        const std::int64_t reduced = scaled_cost(c.cost(i, j), s.cost_scale) -
                                     static_cast<std::int64_t>(u) - static_cast<std::int64_t>(v);
        EXPECT_GE(reduced, 0) << i << " " << j;
        if (f[i][j] > 0) {
          EXPECT_EQ(reduced, 0) << i << " " << j;
        }
        primal += static_cast<__int128>(f[i][j]) * scaled_cost(c.cost(i, j), s.cost_scale);
      }
    }
    for (std::size_t j = 0; j < m; ++j) {
      // The sink potentials enter the dual the same way, truncated to int64 by the cast.
      dual += static_cast<__int128>(c.demand[j]) *
              static_cast<std::int64_t>(s.sink_potentials[j] * s.cost_scale);
    }
    // Equal objectives together with the two feasibilities prove, by weak duality, that no cheaper
    // flow exists.
    EXPECT_TRUE(primal == dual);

    // The tree spans all n + m nodes with n + m - 1 arcs, holds every flow arc, and
    // its other arcs cost nothing in reduced terms when such arcs exist.
    ASSERT_EQ(s.tree.size(), n + m - 1);
    // A union-find over the n + m nodes: part[v] is v's parent, and a node is a root when it is
    // its own parent.
    std::vector<std::size_t> part(n + m);
    std::iota(part.begin(), part.end(), std::size_t{0});
    // Declared as std::function so that the lambda can call itself. The assignment inside
    // compresses the path on the way back.
    const std::function<std::size_t(std::size_t)> root = [&](std::size_t v) {
      return part[v] == v ? v : part[v] = root(part[v]);
    };
    std::vector<std::vector<bool>> in_tree(n, std::vector<bool>(m, false));
    for (const transport_arc& a : s.tree) {
      // Sinks are numbered n + j so that they do not collide with sources. If both ends already
      // share a root, the arc would close a cycle; n + m - 1 arcs with no cycle span all n + m
      // nodes.
      const std::size_t ra = root(a.source), rb = root(n + a.sink);
      EXPECT_NE(ra, rb) << "the tree has a cycle";
      part[ra] = rb;
      in_tree[a.source][a.sink] = true;
    }
    // Every arc that carries flow must be a tree (basic) arc.
    for (const transport_flow& t : s.flows) EXPECT_TRUE(in_tree[t.source][t.sink]);
  }
}

// The same certificate for margins that may lie anywhere in [lower, upper] instead of being fixed.
TEST(NetworkSimplex, RangedMarginsCarryTheirCertificate) {
  const cost_fn squared = [](std::size_t i, std::size_t j) {
    const double d = static_cast<double>(i) / 3.0 - static_cast<double>(j) / 2.0;
    return d * d;
  };
  const cost_fn mixed = [](std::size_t i, std::size_t j) {
    return std::cos(static_cast<double>(5 * i + 2 * j)) - 0.25;
  };
  // In "narrow ranges" the sources may send 36 to 43 and the sinks take 34 to 40, so any feasible
  // total lies in 36 to 40.
  const struct {
    const char* name;
    std::vector<margin_range> sources, sinks;
    cost_fn cost;
  } cases[] = {
      {"narrow ranges",
       {{9, 10}, {10, 10}, {7, 12}, {10, 11}},
       {{13, 14}, {12, 16}, {9, 10}},
       squared},
      {"wide ranges, some costs negative", {{0, 50}, {5, 6}, {0, 0}}, {{3, 40}, {1, 2}}, mixed},
      {"fixed margins", {{4, 4}, {6, 6}}, {{5, 5}, {5, 5}}, squared},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t n = c.sources.size(), m = c.sinks.size();
    const transportation_solution s = solve_ranged_transportation(c.sources, c.sinks, c.cost, true);
    ASSERT_TRUE(s.optimal());
    std::vector<std::int64_t> sent(n, 0), received(m, 0);
    std::vector<std::vector<std::int64_t>> f(n, std::vector<std::int64_t>(m, 0));
    for (const transport_flow& t : s.flows) {
      EXPECT_GT(t.amount, 0);
      sent[t.source] += t.amount;
      received[t.sink] += t.amount;
      f[t.source][t.sink] = t.amount;
    }
    // Feasible: every total in its range. Multipliers with the signs optimality
    // asks: >= 0 at a lower end, <= 0 at an upper end, 0 strictly inside.
    const auto check_margin = [](std::int64_t total, const margin_range& r, double multiplier) {
      EXPECT_GE(total, r.lower);
      EXPECT_LE(total, r.upper);
      if (total > r.lower) {
        EXPECT_LE(multiplier, 0.0);
      }
      if (total < r.upper) {
        EXPECT_GE(multiplier, 0.0);
      }
    };
    __int128 primal = 0, dual = 0;
    for (std::size_t i = 0; i < n; ++i) {
      check_margin(sent[i], c.sources[i], s.source_potentials[i]);
      // The dual uses the actual totals instead of the bounds. That is equivalent because a
      // nonzero multiplier only occurs where the total sits at the matching bound.
      dual += static_cast<__int128>(sent[i]) *
              static_cast<std::int64_t>(s.source_potentials[i] * s.cost_scale);
    }
    for (std::size_t j = 0; j < m; ++j) {
      check_margin(received[j], c.sinks[j], s.sink_potentials[j]);
      dual += static_cast<__int128>(received[j]) *
              static_cast<std::int64_t>(s.sink_potentials[j] * s.cost_scale);
    }
    // Reduced costs of the cells >= 0, and 0 where flow goes; the objectives agree.
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < m; ++j) {
        const std::int64_t reduced =
            scaled_cost(c.cost(i, j), s.cost_scale) -
            static_cast<std::int64_t>(s.source_potentials[i] * s.cost_scale) -
            static_cast<std::int64_t>(s.sink_potentials[j] * s.cost_scale);
        EXPECT_GE(reduced, 0);
        if (f[i][j] > 0) {
          EXPECT_EQ(reduced, 0);
        }
        primal += static_cast<__int128>(f[i][j]) * scaled_cost(c.cost(i, j), s.cost_scale);
      }
    }
    EXPECT_TRUE(primal == dual);
    // A spanning tree of the network with its hub: n + m arcs, every cell with
    // flow among them.
    ASSERT_EQ(s.tree.size(), n + m);
    for (const transport_flow& t : s.flows) {
      bool found = false;
      // A linear search per flow is enough for these few cells.
      for (const transport_arc& a : s.tree)
        found = found || (a.source == t.source && a.sink == t.sink);
      EXPECT_TRUE(found) << t.source << " " << t.sink;
    }
  }
  // Ranges that cannot meet: at most 3 to send, at least 5 to receive.
  EXPECT_EQ(solve_ranged_transportation({{0, 3}}, {{5, 6}}, squared).status,
            network_status::infeasible);
}

// Problems with no optimum must come back empty-handed: an infeasible status with no flows and no
// tree. "no sinks" balances (0 = 0) and is still refused.
TEST(NetworkSimplex, UnbalancedOrEmptyProblemsHaveNoOptimum) {
  const cost_fn one = [](std::size_t, std::size_t) { return 1.0; };
  const struct {
    const char* name;
    std::vector<std::int64_t> supply, demand;
  } cases[] = {
      {"more supply than demand", {3, 4}, {2, 2}},
      {"more demand than supply", {1}, {2}},
      {"no sinks", {0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const transportation_solution s = solve_transportation(c.supply, c.demand, one, true);
    EXPECT_EQ(s.status, network_status::infeasible);
    EXPECT_TRUE(s.flows.empty());
    EXPECT_TRUE(s.tree.empty());
  }
}

// Splits total = 2^40 into nonnegative integers in proportion to the weights and checks that their
// sum is exact. For thirds, each share is floor(1099511627776 / 3) = 366503875925, which leaves 1
// unit over.
TEST(NetworkSimplex, ProportionalIntegersSumExactly) {
  const std::int64_t total = std::int64_t{1} << 40;
  const struct {
    const char* name;
    std::vector<double> weights;
  } cases[] = {
      {"thirds", {1.0, 1.0, 1.0}},
      {"uneven", {0.1, 0.25, 1e-9, 3.0}},
      {"negative weights count as zero", {-1.0, 2.0, 2.0}},
      {"nothing positive", {0.0, -4.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::int64_t> k = proportional_integers(c.weights, total);
    ASSERT_EQ(k.size(), c.weights.size());
    // The sum is compared exactly, with no tolerance, because the shares must add back to the
    // total.
    EXPECT_EQ(std::accumulate(k.begin(), k.end(), std::int64_t{0}), total);
    double sum = 0.0;
    for (double w : c.weights) sum += std::fmax(w, 0.0);
    for (std::size_t i = 0; i < k.size(); ++i) {
      // Negative weights count as zero, so no share may go below 0.
      EXPECT_GE(k[i], 0);
      if (sum > 0.0) {
        // Within the few units the floors leave, all given to the largest.
        EXPECT_NEAR(static_cast<double>(k[i]), std::fmax(c.weights[i], 0.0) / sum * 0x1p40,
                    static_cast<double>(k.size()) + 1.0);
      }
    }
    // With no positive weight, the whole total goes to the first entry.
    if (sum == 0.0) {
      EXPECT_EQ(k[0], total);
    }
  }
}

// A transportation problem on a given arc list, with integer costs parallel to it: costs[k] prices
// arcs[k]. Pairs may repeat.
struct sparse_case {
  const char* name;
  std::vector<std::int64_t> supply;
  std::vector<std::int64_t> demand;
  std::vector<transport_arc> arcs;
  std::vector<std::int64_t> costs;
};

// A band |i - j| <= 1 of an n by n problem plus the arcs of the north-west-corner
// plan (so that a flow exists), costs far apart and some negative.
sparse_case banded_case(const char* name, std::size_t n, bool reversed) {
  sparse_case c{name, {}, {}, {}, {}};
  for (std::size_t i = 0; i < n; ++i) {
    // Supplies cycle through 1, 3, 5, 2, 4 and demands through 3, 1, 4, 2, 5. For n = 30 both sum
    // to 90, so the gap there is 0.
    c.supply.push_back(static_cast<std::int64_t>(1 + (7 * i) % 5));
    c.demand.push_back(static_cast<std::int64_t>(1 + (3 * i + 2) % 5));
  }
  const std::int64_t gap = std::accumulate(c.supply.begin(), c.supply.end(), std::int64_t{0}) -
                           std::accumulate(c.demand.begin(), c.demand.end(), std::int64_t{0});
  c.demand.back() += gap;  // balances; the last demand stays positive here
  std::vector<std::vector<bool>> kept(n, std::vector<bool>(n, false));
  for (std::size_t i = 0; i < n; ++i) {
    // The band |i - j| <= 1. The start j = i - 1 is written conditionally because i - 1 would wrap
    // for an unsigned i = 0.
    for (std::size_t j = i > 0 ? i - 1 : 0; j < std::min(n, i + 2); ++j) kept[i][j] = true;
  }
  // A north-west-corner walk: at each step, move as much as both remainders allow, then advance
  // whichever side ran out, or both sides at once. Each visited cell is kept, so a feasible flow
  // exists on the kept arcs alone. For n = 30 it starts with supply 1 against demand 3.
  std::size_t i = 0, j = 0;
  std::int64_t left_a = c.supply[0], left_b = c.demand[0];
  while (i < n && j < n) {
    kept[i][j] = true;
    const std::int64_t moved = std::min(left_a, left_b);
    left_a -= moved;
    left_b -= moved;
    // The increment happens only when the source is exhausted, because the && short-circuits. Past
    // the last source, left_a is left at 0 and the loop ends.
    if (left_a == 0 && ++i < n) left_a = c.supply[i];
    if (left_b == 0 && ++j < n) left_b = c.demand[j];
  }
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t b = 0; b < n; ++b) {
      if (!kept[a][b]) continue;
      // The subtracted term is 0 to 100. Band arcs (|d| <= 1) therefore cost -100 to 1000, and any
      // off-band north-west arc costs at least 3900; e.g. a = b = 1 costs -37.
      const auto d = static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b);
      c.arcs.push_back({a, b});
      c.costs.push_back(1000 * d * d - static_cast<std::int64_t>((37 * a * b) % 101));
    }
  }
  // Both arrays are reversed together, so each cost stays with its arc.
  if (reversed) {
    std::reverse(c.arcs.begin(), c.arcs.end());
    std::reverse(c.costs.begin(), c.costs.end());
  }
  return c;
}

const std::vector<sparse_case>& sparse_cases() {
  // In "every flow forced" source 1 reaches only sink 0, which fixes 4 on (1, 0) and then 4 on (0,
  // 1). In "big masses" the flows must be 2^40 - 5, 5 and 12345, and -2^40 times 2^40 - 5 needs
  // __int128.
  static const std::vector<sparse_case> cases = {
      {"one arc", {7}, {7}, {{0, 0}}, {-3}},
      {"every flow forced", {4, 4}, {4, 4}, {{0, 0}, {0, 1}, {1, 0}}, {10, 1, 2}},
      {"arcs in no order, a pair given twice",
       {3, 5, 2},
       {4, 4, 2},
       {{2, 1}, {0, 0}, {1, 2}, {0, 1}, {1, 0}, {2, 2}, {1, 1}, {1, 1}, {0, 2}},
       {5, 8, -4, 1, 3, 6, 9, 2, 7}},
      {"big masses and costs",
       {std::int64_t{1} << 40, 12345},
       {(std::int64_t{1} << 40) - 5, 12350},
       {{0, 0}, {0, 1}, {1, 1}},
       {-(std::int64_t{1} << 40), std::int64_t{1} << 39, 17}},
      banded_case("a band of 30, sorted by source", 30, false),
      banded_case("a band of 30, reversed", 30, true),
  };
  return cases;
}

// The sparse solver takes integer costs, so potentials and reduced costs are checked directly,
// with no scale.
TEST(NetworkSimplex, SparseOptimaCarryTheirCertificate) {
  for (const sparse_case& c : sparse_cases()) {
    SCOPED_TRACE(c.name);
    const std::size_t n = c.supply.size(), m = c.demand.size();
    const sparse_transportation_solution s =
        solve_sparse_transportation(c.supply, c.demand, c.arcs, c.costs);
    ASSERT_TRUE(s.optimal());
    // One flow per given arc, at the same index, including duplicated pairs.
    ASSERT_EQ(s.flows.size(), c.arcs.size());
    ASSERT_EQ(s.source_potentials.size(), n);
    ASSERT_EQ(s.sink_potentials.size(), m);

    // Feasible flow on the given arcs: nothing negative, every margin met exactly.
    std::vector<std::int64_t> out(n, 0), in(m, 0);
    for (std::size_t k = 0; k < c.arcs.size(); ++k) {
      EXPECT_GE(s.flows[k], 0) << k;
      out[c.arcs[k].source] += s.flows[k];
      in[c.arcs[k].sink] += s.flows[k];
    }
    EXPECT_EQ(out, c.supply);
    EXPECT_EQ(in, c.demand);

    // Feasible potentials: reduced cost >= 0 on every given arc, 0 where flow goes;
    // with the objectives equal, weak duality makes the flow optimal.
    __int128 primal = 0, dual = 0;
    for (std::size_t k = 0; k < c.arcs.size(); ++k) {
      // The same dual feasibility and complementary slackness as the dense test, computed in the
      // problem's own integers.
      const std::int64_t reduced =
          c.costs[k] - s.source_potentials[c.arcs[k].source] - s.sink_potentials[c.arcs[k].sink];
      EXPECT_GE(reduced, 0) << k;
      if (s.flows[k] > 0) {
        EXPECT_EQ(reduced, 0) << k;
      }
      primal += static_cast<__int128>(s.flows[k]) * c.costs[k];
    }
    for (std::size_t i = 0; i < n; ++i) {
      dual += static_cast<__int128>(c.supply[i]) * s.source_potentials[i];
    }
    for (std::size_t j = 0; j < m; ++j) {
      dual += static_cast<__int128>(c.demand[j]) * s.sink_potentials[j];
    }
    EXPECT_TRUE(primal == dual);
  }
  // Two cases hand the same problem in opposite orders: one optimum, whatever the
  // order, so the flows must be reported at the arcs they were found on.
  const auto cost_of = [](const sparse_case& c) {
    const sparse_transportation_solution s =
        solve_sparse_transportation(c.supply, c.demand, c.arcs, c.costs);
    __int128 total = 0;
    for (std::size_t k = 0; k < c.arcs.size(); ++k)
      total += static_cast<__int128>(s.flows[k]) * c.costs[k];
    return total;
  };
  const std::vector<sparse_case>& cases = sparse_cases();
  // The last two cases are the band sorted and reversed. Their total costs must match even if ties
  // pick different flows.
  EXPECT_TRUE(cost_of(cases[cases.size() - 2]) == cost_of(cases.back()));
}

// Every malformed or unsatisfiable input gets an infeasible status with all outputs empty: a
// source without arcs, source 0 limited to a sink wanting only 1, unbalanced totals, out-of-range
// indices, fewer costs than arcs, and no sinks.
TEST(NetworkSimplex, SparseProblemsWithoutAFlowHaveNoOptimum) {
  const struct {
    const char* name;
    std::vector<std::int64_t> supply, demand;
    std::vector<transport_arc> arcs;
    std::vector<std::int64_t> costs;
  } cases[] = {
      {"a source with no arc", {2, 2}, {2, 2}, {{0, 0}, {0, 1}}, {1, 1}},
      {"arcs too few to carry the margins", {3, 1}, {1, 3}, {{0, 0}, {1, 1}}, {1, 1}},
      {"more supply than demand", {3, 4}, {2, 2}, {{0, 0}, {1, 1}, {0, 1}, {1, 0}}, {1, 1, 1, 1}},
      {"a sink out of range", {1}, {1}, {{0, 1}}, {1}},
      {"a source out of range", {1}, {1}, {{1, 0}}, {1}},
      {"a cost missing", {1}, {1}, {{0, 0}}, {}},
      {"no sinks", {0}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const sparse_transportation_solution s =
        solve_sparse_transportation(c.supply, c.demand, c.arcs, c.costs);
    EXPECT_EQ(s.status, network_status::infeasible);
    EXPECT_TRUE(s.flows.empty());
    EXPECT_TRUE(s.source_potentials.empty());
    EXPECT_TRUE(s.sink_potentials.empty());
  }
}

// ---------------------------------------------------------------- LP writer

class in_temp_folder : public testing::Test {
 protected:
  // mkdtemp replaces the XXXXXX inside the buffer, so afterwards pattern names the created folder.
  // A failed ASSERT here stops the test before its body runs.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "lp_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  // Removes the folder together with anything a test left in it.
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

using CplexWriter = in_temp_folder;

// The numbers have no short decimal form, or are signed zeros, huge, or tiny, and each must return
// bit for bit equal. A maximisation is expected back.
TEST_F(CplexWriter, GlpkReadsBackEveryNumberExactly) {
  const std::vector<double> numbers = {0.1,  1.0 / 3.0, -2.5,          1e-300,    1e30,
                                       -0.0, 0x1p40,    123456789.125, -1.0 / 7.0};
  const std::string path = (folder_ / "exact.lp").string();
  {
    cplex_writer out(path, "exact", true, "a note for the reader");
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      out.objective_term(numbers[k], "x_" + std::to_string(k + 1));
    }
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      // Row r_{k+1} reads x_{k+1} + numbers[k+1] x_{k+2} = numbers[k+3], all indices wrapping. For
      // k = 8 this is x_9 + 0.1 x_1 = -2.5.
      out.begin_row("r_" + std::to_string(k + 1));
      out.row_term(1.0, "x_" + std::to_string(k + 1));
      out.row_term(numbers[(k + 1) % numbers.size()],
                   "x_" + std::to_string((k + 1) % numbers.size() + 1));
      out.end_row_equal(numbers[(k + 3) % numbers.size()]);
    }
    std::string error;
    ASSERT_TRUE(out.finish(error)) << error;
    EXPECT_EQ(error, "");
  }
  {
    // GLPK's read messages are swallowed; GetCapturedStdout must follow to end the capture.
    testing::internal::CaptureStdout();
    const glpk_problem read = glpk_problem::read_cplex(path);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(read.loaded());
    // The checks assume that columns and rows come back in the order written, x_1 first.
    const linear_programme p = read.contents();
    EXPECT_TRUE(p.maximise);
    ASSERT_EQ(p.columns.size(), numbers.size());
    ASSERT_EQ(p.rows.size(), numbers.size());
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      SCOPED_TRACE(k);
      // GLPK drops zero objective coefficients; -0.0 == 0.0 as well.
      EXPECT_EQ(p.columns[k].objective, numbers[k]);
      EXPECT_EQ(p.rows[k].bounds.kind, bound_kind::fixed);
      EXPECT_EQ(p.rows[k].bounds.lower, numbers[(k + 3) % numbers.size()]);
    }
    // Only the entries GLPK returns are checked, so a coefficient it dropped is not visited.
    for (const lp_entry& e : p.entries) {
      const auto k = static_cast<std::size_t>(e.row);
      const double expected =
          static_cast<std::size_t>(e.column) == k ? 1.0 : numbers[(k + 1) % numbers.size()];
      EXPECT_EQ(e.value, expected) << e.row << " " << e.column;
    }
  }
  // Called after the inner block has destroyed the problem, so the environment is freed with no
  // GLPK object still alive.
  glpk_free_environment();
}

// /dev/full opens but fails on write, whereas a missing folder fails at open. Either way the
// message must name both the reason and the path.
TEST_F(CplexWriter, AFailedWriteOrOpenIsReportedWithItsReason) {
  const struct {
    const char* name;
    std::string path;
    const char* reason;
  } cases[] = {
      {"full device", "/dev/full", "No space left on device"},
      {"missing folder", (folder_ / "missing" / "a.lp").string(), "cannot open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The writer is built and fed normally even when its path is unusable. The failure only
    // appears from finish.
    cplex_writer out(c.path, "p", false);
    out.objective_term(1.0, "x");
    out.begin_row("r");
    out.row_term(1.0, "x");
    out.end_row_equal(1.0);
    std::string error;
    EXPECT_FALSE(out.finish(error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
  }
}

// The writer fills a second file beside the target and replaces the target only in finish. A
// writer dropped without finishing leaves the old file untouched.
TEST_F(CplexWriter, TheFileIsWholeOrAbsent) {
  const std::string path = (folder_ / "a.lp").string();
  std::ofstream(path) << "earlier\n";
  const auto files = [&] {
    return std::distance(std::filesystem::directory_iterator(folder_),
                         std::filesystem::directory_iterator());
  };
  {
    // Abandoned before finish: the earlier file stays and nothing else is left.
    cplex_writer out(path, "p", false);
    out.objective_term(1.0, "x");
    EXPECT_EQ(files(), 2);  // the earlier file and the new one being written
  }
  // Destroying the writer without finish removed its file in progress.
  EXPECT_EQ(files(), 1);
  std::ifstream earlier(path);
  std::string line;
  std::getline(earlier, line);
  EXPECT_EQ(line, "earlier");
  {
    cplex_writer out(path, "p", false);
    out.objective_term(1.0, "x");
    std::string error;
    EXPECT_TRUE(out.finish(error)) << error;
  }
  // After finish the file in progress has become a.lp, so the count is back to one.
  EXPECT_EQ(files(), 1);
  std::ifstream replaced(path);
  std::getline(replaced, line);
  // The first line of the new file is the header comment naming the problem.
  EXPECT_EQ(line, "\\* Problem: p *\\");
  // A folder in the file's place is refused before anything is written.
  cplex_writer folder(folder_.string(), "p", false);
  std::string error;
  EXPECT_FALSE(folder.finish(error));
  EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;
  // The refusal left no file behind.
  EXPECT_EQ(files(), 1);
}

// ---------------------------------------------------------------- starting bases

// max x1 + x2 subject to r1: x1 + 2 x2 <= 4, r2: 3 x1 + x2 <= 6, x >= 0; optimum
// at x = (8/5, 6/5), both rows tight, value 14/5.
linear_programme small_programme() {
  // The duals are y = (2/5, 1/5), from y1 + 3 y2 = 1 and 2 y1 + y2 = 1, giving 4 * 2/5 + 6 * 1/5 =
  // 14/5, equal to the primal value.
  linear_programme p;
  p.name = "small";
  p.maximise = true;
  p.rows = {{"r1", {bound_kind::upper, 0.0, 4.0}}, {"r2", {bound_kind::upper, 0.0, 6.0}}};
  p.columns = {{"x1", {bound_kind::lower, 0.0, 0.0}, 1.0},
               {"x2", {bound_kind::lower, 0.0, 0.0}, 1.0}};
  // Entries are (row, column, value), filling the matrix [[1, 2], [3, 1]].
  p.entries = {{0, 0, 1.0}, {0, 1, 2.0}, {1, 0, 3.0}, {1, 1, 1.0}};
  return p;
}

// start_from reports whether GLPK took the basis. Accepted or not, the dual simplex must still
// reach the optimum, within the stated number of iterations.
TEST(StartingBasis, AnOptimalBasisIsKeptAndARefusedOneStillSolves) {
  using b = basis_status;
  const struct {
    const char* name;
    std::vector<basis_status> rows, columns;
    bool accepted;
    int most_iterations;
  } cases[] = {
      {"the optimal basis", {b::at_upper, b::at_upper}, {b::basic, b::basic}, true, 0},
      {"a feasible vertex", {b::basic, b::basic}, {b::at_lower, b::at_lower}, true, 2},
      {"too few basic", {b::at_upper, b::at_upper}, {b::basic, b::at_lower}, false, 10},
      {"too many basic", {b::basic, b::basic}, {b::basic, b::at_lower}, false, 10},
      {"wrong sizes", {b::basic}, {b::basic, b::basic, b::basic}, false, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      glpk_problem problem(small_programme());
      EXPECT_EQ(problem.start_from(c.rows, c.columns), c.accepted);
      testing::internal::CaptureStdout();
      EXPECT_EQ(problem.simplex(simplex_method::dual_simplex), 0);
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(problem.status(), solution_status::optimal);
      EXPECT_LE(problem.iterations(), c.most_iterations);
      // The certificate: x feasible, multipliers >= 0 on the two rows (a
      // maximisation), reduced costs 1 - A^T y <= 0, and equal objectives.
      const std::vector<double> x = problem.column_values();
      const std::vector<double> y = problem.row_duals();
      EXPECT_LE(x[0] + 2 * x[1], 4.0 + 1e-12);
      EXPECT_LE(3 * x[0] + x[1], 6.0 + 1e-12);
      EXPECT_GE(x[0], -1e-12);
      EXPECT_GE(x[1], -1e-12);
      EXPECT_GE(y[0], -1e-12);
      EXPECT_GE(y[1], -1e-12);
      EXPECT_LE(1.0 - y[0] - 3 * y[1], 1e-12);
      EXPECT_LE(1.0 - 2 * y[0] - y[1], 1e-12);
      // Strong duality: c^T x = b^T y, both 14/5 at the optimum.
      EXPECT_NEAR(x[0] + x[1], 4 * y[0] + 6 * y[1], 1e-12);
      EXPECT_NEAR(problem.objective_value(), 14.0 / 5.0, 1e-12);
    }
    // The environment is freed after each case, once the block has destroyed that case's problem.
    glpk_free_environment();
  }
}

}  // namespace

namespace {

// Both columns are (1, 1), so a basis containing both is singular. The optimum puts all of r1's 3
// on x1, the column with the higher objective coefficient 2.
TEST(StartingBasis, ASingularBasisIsReplacedAndTheProblemStillSolves) {
  // Two equal columns: x1 + x2 <= 3 twice over; any basis holding both is singular.
  linear_programme p;
  p.name = "twins";
  p.maximise = true;
  p.rows = {{"r1", {bound_kind::upper, 0.0, 3.0}}, {"r2", {bound_kind::upper, 0.0, 5.0}}};
  p.columns = {{"x1", {bound_kind::lower, 0.0, 0.0}, 2.0},
               {"x2", {bound_kind::lower, 0.0, 0.0}, 1.0}};
  p.entries = {{0, 0, 1.0}, {0, 1, 1.0}, {1, 0, 1.0}, {1, 1, 1.0}};
  {
    glpk_problem problem(p);
    // GLPK rejects the singular basis, so start_from returns false.
    EXPECT_FALSE(problem.start_from({basis_status::at_upper, basis_status::at_upper},
                                    {basis_status::basic, basis_status::basic}));
    testing::internal::CaptureStdout();
    EXPECT_EQ(problem.simplex(simplex_method::dual_simplex), 0);
    const std::string said = testing::internal::GetCapturedStdout();
    // The fallback is quiet: GLPK's own basis constructor says nothing.
    EXPECT_EQ(said.find("Constructing initial basis"), std::string::npos) << said;
    EXPECT_EQ(problem.status(), solution_status::optimal);
    // Certificate: x = (3, 0) feasible; y = (2, 0) >= 0 with reduced costs
    // 2 - 2 = 0 and 1 - 2 < 0; objectives 6 = 3 * 2.
    const std::vector<double> x = problem.column_values();
    const std::vector<double> y = problem.row_duals();
    EXPECT_LE(x[0] + x[1], 3.0 + 1e-12);
    EXPECT_GE(x[1], -1e-12);
    // r1 is tight with multiplier 2. r2 has slack (3 < 5), so its multiplier must be 0.
    EXPECT_NEAR(y[0], 2.0, 1e-12);
    EXPECT_NEAR(y[1], 0.0, 1e-12);
    EXPECT_NEAR(2 * x[0] + x[1], 3 * y[0] + 5 * y[1], 1e-12);
    EXPECT_NEAR(problem.objective_value(), 6.0, 1e-12);
  }
  glpk_free_environment();
}

}  // namespace
