// The grids of the refine method: nodes that are any doubles, the first grid
// aligned with the kinks of a cost of x - y, grids that follow a kink along a
// monotone curve, and the coupling that moves one hat onto another along the map
// between them, against quadratures of that coupling in long double.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "expression/expression.h"
#include "otbounds/methods/node_grid.h"
#include "otbounds/methods/refine_alignment.h"
#include "otbounds/methods/refine_cost.h"
#include "otbounds/methods/refine_fitted.h"
#include "otbounds/methods/refine_graph.h"
#include "otbounds/problem/density_integral.h"
#include "otbounds/problem/transport_problem.h"
#include "tests/support/exact.h"
#include "tests/support/parsed_expression.h"

using namespace otbounds;

namespace {

TEST(NodeGrid, UniformNodesAreTheNearestDoubles) {
  for (const int n : {64, 80, 60, 7}) {
    const node_grid g = node_grid::uniform(n);
    ASSERT_EQ(g.cells(), static_cast<std::size_t>(n));
    for (int k = 0; k <= n; ++k) {
      const exact node = exact(k) / exact(n);
      EXPECT_EQ(g[static_cast<std::size_t>(k)], node.nearest()) << k << "/" << n;
    }
    for (std::size_t k = 0; k < g.cells(); ++k) {
      EXPECT_TRUE((exact(g[k + 1]) - exact(g[k])).inside(g.length(k)));
      EXPECT_EQ(g.cell_of(g[k]), k);
    }
    EXPECT_EQ(g.cell_of(1.0), g.cells() - 1);
  }
}

TEST(NodeGrid, RefusesNodesThatDoNotSpanTheUnitInterval) {
  const std::vector<std::vector<double>> bad = {
      {0.0, 0.5, 0.5, 1.0}, {0.1, 1.0}, {0.0, 0.9}, {0.0}, {0.0, 0.7, 0.3, 1.0}};
  for (const std::vector<double>& nodes : bad)
    EXPECT_THROW(node_grid{nodes}, std::invalid_argument);
  EXPECT_THROW(node_grid::uniform(0), std::invalid_argument);
  EXPECT_NO_THROW(node_grid({0.0, 0.25, 1.0}));
}

TEST(FirstCells, AlignsTheNodesWithRationalKinksOfADifference) {
  struct alignment_case {
    const char* cost;
    int cells;
  };
  const alignment_case cases[] = {
      {"(x-y)^2", 64},                                  // no kink
      {"sqrt(sqr(x-y))", 64},                           // a kink at 0
      {"sqrt(sqr((x-y)^2-0.09))", 60},                  // at +-3/10
      {"sqrt(sqr(x-y-1/3))", 63},                       // at 1/3
      {"sqrt(sqr(x-y-0.25))+sqrt(sqr(x-y+0.2))", 60},   // 1/4 and -1/5: 20
      {"sqrt(sqr(x-y-0.123456789))", 64},               // no small denominator
      {"sqrt(sqr(x-y-1/41))+sqrt(sqr(x-y-1/43))", 64},  // 41 * 43 is too many
      {"sqrt(sqr(x*y-0.2))", 64},                       // not a cost of x - y
  };
  for (const alignment_case& c : cases) {
    SCOPED_TRACE(c.cost);
    const refine_cost cost(parsed(c.cost));
    const int cells = first_cells(cost);
    EXPECT_EQ(cells, c.cells);
    // Every kink d of H then lies on x_i - y_j for the grid's nodes.
    EXPECT_GT(cells, 32);
    EXPECT_LE(cells, 64);
  }
}

// The largest distance from a point of the curve to the nearest node pair of the
// grids, over the curve's points at the x nodes.
double kink_miss(const node_grid& xs, const node_grid& ys,
                 const std::function<std::optional<double>(double)>& curve) {
  double worst = 0.0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const std::optional<double> y = curve(xs[i]);
    if (!y) continue;
    const std::vector<double>& t = ys.nodes();
    const auto above = std::lower_bound(t.begin(), t.end(), *y);
    double nearest = 1.0;
    if (above != t.end()) nearest = *above - *y;
    if (above != t.begin()) nearest = std::min(nearest, *y - *(above - 1));
    worst = std::max(worst, nearest);
  }
  return worst;
}

TEST(FittedGrids, PutTheKinkThroughNodesOnEveryLevel) {
  struct fitted_case {
    const char* cost;
    std::function<std::optional<double>(double)> curve;  // y on the kink above x
  };
  const fitted_case cases[] = {
      {"sqrt(sqr(x*y-0.2))",
       [](double x) { return x >= 0.2 ? std::optional<double>(0.2 / x) : std::nullopt; }},
      {"sqrt(sqr(x+y-1))", [](double x) { return std::optional<double>(1.0 - x); }},
      {"sqrt(sqr(x^2-y))", [](double x) { return std::optional<double>(x * x); }},
      {"(x+y+sqrt(sqr(x-y*y)))/2", [](double x) { return std::optional<double>(std::sqrt(x)); }},
  };
  for (const fitted_case& c : cases) {
    SCOPED_TRACE(c.cost);
    const refine_cost cost(parsed(c.cost));
    const std::optional<fitted_grids> fitted = fitted_grids::of(cost);
    ASSERT_TRUE(fitted.has_value());
    const auto [x0, y0] = fitted->level(0);
    const auto [x1, y1] = fitted->level(1);
    EXPECT_LT(kink_miss(x0, y0, c.curve), 1e-12);
    EXPECT_LT(kink_miss(x1, y1, c.curve), 1e-12);
    // Every cell of a level is halved by the next: its nodes stay, twice the cells.
    for (const auto& [coarse, fine] : {std::make_pair(x0, x1), std::make_pair(y0, y1)}) {
      EXPECT_EQ(fine.cells(), 2 * coarse.cells());
      for (double node : coarse.nodes()) {
        EXPECT_TRUE(std::binary_search(fine.nodes().begin(), fine.nodes().end(), node)) << node;
      }
      // Cells of comparable size: no cell longer than the spacing along the curve
      // allows, none of a few ulps.
      for (std::size_t k = 0; k < coarse.cells(); ++k) {
        EXPECT_LE(coarse.length(k).sup(), 1.0 / 40);
        EXPECT_GE(coarse.length(k).inf(), 1e-6);
      }
    }
  }
}

TEST(FittedGrids, LeaveOtherCostsToTheUniformGrids) {
  for (const char* text :
       {"(x-y)^2", "sqrt(sqr(x-y))", "sqrt(sqr(cos(5*x)-y))", "sqrt(sqr(x-0.5))+sqrt(sqr(y-0.5))",
        "sqrt(sqr((x-0.5)^2+(y-0.5)^2-0.1))"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(fitted_grids::of(refine_cost(parsed(text))).has_value());
  }
}

// ---------------------------------------------------------------------------
// The coupling along the map between two hats, against a quadrature of the same
// coupling: sigma = min(p_i, q_j(T) |T'|) moved along T, the rest at the largest
// cost on the pair's box. The proof's bound must lie above it.

using density = std::function<long double(long double)>;
using cost_fn = std::function<long double(long double, long double)>;

long double hat(const node_grid& g, std::size_t k, long double x) {
  if (k > 0 && x >= g[k - 1] && x <= g[k]) return (x - g[k - 1]) / (g[k] - g[k - 1]);
  if (k < g.cells() && x >= g[k] && x <= g[k + 1]) return (g[k + 1] - x) / (g[k + 1] - g[k]);
  return 0.0L;
}

constexpr int kQuadrature = 4000;  // midpoints per cell

long double hat_mass(const node_grid& g, std::size_t k, const density& f) {
  long double sum = 0.0L;
  for (const std::size_t cell : {k - 1, k}) {
    if (cell >= g.cells()) continue;  // k - 1 wraps around for k = 0
    const long double a = g[cell], b = g[cell + 1];
    for (int q = 0; q < kQuadrature; ++q) {
      const long double x = a + (b - a) * (q + 0.5L) / kQuadrature;
      sum += hat(g, k, x) * f(x) * (b - a) / kQuadrature;
    }
  }
  return sum;
}

long double coupling_cost(const node_grid& xs, const node_grid& ys, std::size_t i, std::size_t j,
                          bool increasing, const density& f, const density& g, const cost_fn& c) {
  const long double w = hat_mass(xs, i, f), v = hat_mass(ys, j, g);
  long double largest = -INFINITY;
  const long double xlo = xs.support(i).inf(), xhi = xs.support(i).sup();
  const long double ylo = ys.support(j).inf(), yhi = ys.support(j).sup();
  for (int a = 0; a <= 200; ++a) {
    for (int b = 0; b <= 200; ++b) {
      largest = std::max(largest, c(xlo + (xhi - xlo) * a / 200, ylo + (yhi - ylo) * b / 200));
    }
  }
  long double moved = 0.0L, cost = 0.0L;
  for (const bool left : {true, false}) {
    if (left ? i == 0 : i == xs.cells()) continue;
    const std::size_t cx = left ? i - 1 : i;
    const bool y_left = left == increasing;
    if (y_left ? j == 0 : j == ys.cells()) continue;
    const std::size_t cy = y_left ? j - 1 : j;
    const long double a = xs[cx], b = xs[cx + 1], lo = ys[cy], hi = ys[cy + 1];
    const long double slope = (hi - lo) / (b - a);
    for (int q = 0; q < kQuadrature; ++q) {
      const long double x = a + (b - a) * (q + 0.5L) / kQuadrature;
      const long double y = increasing ? lo + (x - a) * slope : hi - (x - a) * slope;
      const long double sigma =
          std::min(hat(xs, i, x) * f(x) / w, hat(ys, j, y) * g(y) * slope / v);
      moved += sigma * (b - a) / kQuadrature;
      cost += sigma * c(x, y) * (b - a) / kQuadrature;
    }
  }
  return cost + (1.0L - moved) * largest;
}

TEST(GraphCoupling, BoundsTheCostOfTheCouplingAlongTheMap) {
  const char* driver = "(3/2)*(-(y^2)+1)";
  const density uniform = [](long double) { return 1.0L; };
  const density falling = [](long double y) { return 1.5L * (1.0L - y * y); };
  const cost_fn square_kink = [](long double x, long double y) {
    return std::fabs((x - y) * (x - y) - 0.09L);
  };
  const cost_fn hyperbola = [](long double x, long double y) { return std::fabs(x * y - 0.2L); };
  struct graph_case {
    const char* cost_text;
    cost_fn cost;
    int cells;
    std::size_t i, j;
    bool increasing;
  };
  const graph_case cases[] = {
      {"sqrt(sqr((x-y)^2-0.09))", square_kink, 60, 30, 12, true},  // on the kink x - y = 0.3
      {"sqrt(sqr((x-y)^2-0.09))", square_kink, 60, 30, 13, true},  // a cell off it
      {"sqrt(sqr((x-y)^2-0.09))", square_kink, 60, 30, 12, false},
      {"sqrt(sqr((x-y)^2-0.09))", square_kink, 60, 0, 0, true},  // half hats
      {"sqrt(sqr(x*y-0.2))", hyperbola, 64, 40, 20, false},
      {"sqrt(sqr(x*y-0.2))", hyperbola, 64, 40, 20, true},
  };
  for (const graph_case& c : cases) {
    SCOPED_TRACE(std::string(c.cost_text) + " pair " + std::to_string(c.i) + ", " +
                 std::to_string(c.j) + (c.increasing ? " rising" : " falling"));
    const refine_cost cost(parsed(c.cost_text));
    const node_grid grid = node_grid::uniform(c.cells);
    const density_integral fx(parsed("1"), "x"), fy(parsed(driver), "y");
    const cell_floors lx(range_of(fx), grid), ly(range_of(fy), grid);
    const long double w = hat_mass(grid, c.i, uniform), v = hat_mass(grid, c.j, falling);
    const interval wi(static_cast<double>(w) * (1 - 1e-12), static_cast<double>(w) * (1 + 1e-12));
    const interval vj(static_cast<double>(v) * (1 - 1e-12), static_cast<double>(v) * (1 + 1e-12));
    const graph_pair pair{grid, grid, lx, ly, c.i, c.j, wi, vj};
    const double bound = graph_coupling_bound(cost, pair, c.increasing);
    const long double reference =
        coupling_cost(grid, grid, c.i, c.j, c.increasing, uniform, falling, c.cost);
    EXPECT_GE(bound, static_cast<double>(reference) - 1e-12) << "reference " << reference;
  }
}

TEST(GraphCoupling, IsOfSecondOrderAlongAKinkThroughTheNodes) {
  // Pairs whose nodes lie on a kink that T follows: the largest cost on the box
  // exceeds the cost at the nodes by O(h), the mass that cannot follow the map is
  // O(h), and the cost along T is the cost at the nodes to O(h^2) once its integral
  // over each piece is taken (not its largest value, O(h) above where the cost
  // changes along T): the excess over c(x_i, y_j) falls by about 4 per halving.
  struct order_case {
    const char* cost;
    int cells;    // of the coarser grid
    double x, y;  // the pair's nodes
    std::function<double(double, double)> at;
  };
  const order_case cases[] = {
      // Along x - y = 3/10, where the cost vanishes.
      {"sqrt(sqr((x-y)^2-0.09))", 120, 0.5, 0.2,
       [](double x, double y) { return std::fabs((x - y) * (x - y) - 0.09); }},
      // Along the diagonal of |x - y| + |x + y - 1|, where the cost is |2x - 1|.
      {"sqrt(sqr(x-y))+sqrt(sqr(x+y-1))", 128, 0.25, 0.25,
       [](double x, double y) { return std::fabs(x - y) + std::fabs(x + y - 1); }},
  };
  const density uniform = [](long double) { return 1.0L; };
  const density falling = [](long double y) { return 1.5L * (1.0L - y * y); };
  const density_integral fx(parsed("1"), "x"), fy(parsed("(3/2)*(-(y^2)+1)"), "y");
  for (const order_case& c : cases) {
    SCOPED_TRACE(c.cost);
    const refine_cost cost(parsed(c.cost));
    double excess[2];
    for (int level = 0; level < 2; ++level) {
      const int n = c.cells << level;
      const node_grid grid = node_grid::uniform(n);
      const cell_floors lx(range_of(fx), grid), ly(range_of(fy), grid);
      const std::size_t i = static_cast<std::size_t>(std::lround(c.x * n));
      const std::size_t j = static_cast<std::size_t>(std::lround(c.y * n));
      const long double w = hat_mass(grid, i, uniform), v = hat_mass(grid, j, falling);
      const graph_pair pair{
          grid,
          grid,
          lx,
          ly,
          i,
          j,
          interval(static_cast<double>(w) * (1 - 1e-12), static_cast<double>(w) * (1 + 1e-12)),
          interval(static_cast<double>(v) * (1 - 1e-12), static_cast<double>(v) * (1 + 1e-12))};
      excess[level] = graph_coupling_bound(cost, pair, true) - c.at(grid[i], grid[j]);
      EXPECT_GE(excess[level], 0.0);
    }
    EXPECT_GT(excess[0] / excess[1], 3.0) << excess[0] << " " << excess[1];
  }
}

}  // namespace
