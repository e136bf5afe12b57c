// The proof of the dual violation on grids of any nodes: uniform grids whose nodes
// k / 80 are rounded, perturbed grids, and x and y grids that differ. Each row's
// bound is checked against the violation at dense sample points computed apart in
// long double (a sample gives a lower bound of the true violation), and against
// the second order that tight potentials reach when the nodes lie on the kink.
#include "otbounds/methods/refine_dual.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "expression/expression.h"
#include "otbounds/methods/node_grid.h"
#include "otbounds/methods/refine_cost.h"
#include "otbounds/problem/transport_problem.h"
#include "tests/support/parsed_expression.h"

using namespace otbounds;

namespace {

using cost_function = std::function<long double(long double, long double)>;

// Nodes k / n moved by up to 30 % of a cell, deterministically.
node_grid perturbed(int n) {
  std::vector<double> nodes(static_cast<std::size_t>(n) + 1);
  for (int k = 0; k <= n; ++k) {
    const double shift = k > 0 && k < n ? 0.3 * std::sin(2.7 * k) : 0.0;
    nodes[static_cast<std::size_t>(k)] = (k + shift) / n;
  }
  return node_grid(nodes);
}

// The value at u of the potential with values p at the nodes of g, linear between.
long double potential_at(const std::vector<double>& p, const node_grid& g, long double u) {
  const std::size_t k = g.cell_of(static_cast<double>(u));
  const long double t = (u - g[k]) / (static_cast<long double>(g[k + 1]) - g[k]);
  return p[k] + (static_cast<long double>(p[k + 1]) - p[k]) * t;
}

// The largest violation phi(x) + psi(y) - c(x, y) at sample points of row i:
// kXSamples + 1 x in the row, seventeen y in each cell of ys, and the y where c has
// its kinks. Where kinks cross a row at an angle the largest violation may lie
// between the x samples, so these are denser than the y ones between kinks.
constexpr int kXSamples = 16;
long double sampled_violation(
    const cost_function& c,
    const std::function<void(long double, std::vector<long double>&)>& kinks,
    const std::vector<double>& phi, const std::vector<double>& psi, const node_grid& xs,
    const node_grid& ys, std::size_t i) {
  long double largest = -1e300L;
  std::vector<long double> ys_kink;
  for (int a = 0; a <= kXSamples; ++a) {
    const long double x =
        a == kXSamples ? static_cast<long double>(xs[i + 1])
                       : xs[i] + (static_cast<long double>(xs[i + 1]) - xs[i]) * a / kXSamples;
    const long double phi_x = static_cast<long double>(phi[i]) +
                              (static_cast<long double>(phi[i + 1]) - phi[i]) * a / kXSamples;
    const auto visit = [&](long double y) {
      largest = std::max(largest, phi_x + potential_at(psi, ys, y) - c(x, y));
    };
    for (std::size_t j = 0; j < ys.cells(); ++j) {
      for (int b = 0; b < 16; ++b)
        visit(ys[j] + (static_cast<long double>(ys[j + 1]) - ys[j]) * b / 16);
    }
    visit(1.0L);
    ys_kink.clear();
    kinks(x, ys_kink);
    for (long double y : ys_kink) {
      if (y >= 0 && y <= 1) visit(y);
    }
  }
  return largest;
}

struct cost_case {
  const char* text;
  cost_function c;
  std::function<void(long double, std::vector<long double>&)> kinks;  // the y of kinks at x
};

const cost_case kCosts[] = {
    {"(x-y)^2", [](long double x, long double y) { return (x - y) * (x - y); },
     [](long double, std::vector<long double>&) {}},
    {"sqrt(sqr(x-y-0.3))", [](long double x, long double y) { return std::fabs(x - y - 0.3L); },
     [](long double x, std::vector<long double>& out) { out.push_back(x - 0.3L); }},
    {"sqrt(sqr((x-y)^2-0.09))",
     [](long double x, long double y) { return std::fabs((x - y) * (x - y) - 0.09L); },
     [](long double x, std::vector<long double>& out) {
       out.push_back(x - 0.3L);
       out.push_back(x + 0.3L);
     }},
    {"sqrt(sqr(x*y-0.2))", [](long double x, long double y) { return std::fabs(x * y - 0.2L); },
     [](long double x, std::vector<long double>& out) {
       if (x > 0) out.push_back(0.2L / x);
     }},
    // A kink along a line again, but not a cost of x - y alone: searched by sub-boxes.
    {"sqrt(sqr(x-y-0.3))+x^2+y^2",
     [](long double x, long double y) { return std::fabs(x - y - 0.3L) + x * x + y * y; },
     [](long double x, std::vector<long double>& out) { out.push_back(x - 0.3L); }},
    // Several kinks: where all signs but one are proved the branches bound the cost.
    {"sqrt(sqr(x-y))+sqrt(sqr(x+y-1))",
     [](long double x, long double y) { return std::fabs(x - y) + std::fabs(x + y - 1); },
     [](long double x, std::vector<long double>& out) {
       out.push_back(x);
       out.push_back(1 - x);
     }},
    {"sqrt(sqr(x-y))+sqrt(sqr(x+y-1))-sqrt(sqr(x*y-0.2))/2",
     [](long double x, long double y) {
       return std::fabs(x - y) + std::fabs(x + y - 1) - std::fabs(x * y - 0.2L) / 2;
     },
     [](long double x, std::vector<long double>& out) {
       out.push_back(x);
       out.push_back(1 - x);
       if (x > 0) out.push_back(0.2L / x);
     }},
    // max(|x - y|, |x + y - 1|): the outer absolute value holds the inner ones, so
    // no branch follows them, and the search falls back on the cost's own bounds.
    {"(sqrt(sqr(x-y))+sqrt(sqr(x+y-1))+sqrt(sqr(sqrt(sqr(x-y))-sqrt(sqr(x+y-1)))))/2",
     [](long double x, long double y) { return std::max(std::fabs(x - y), std::fabs(x + y - 1)); },
     [](long double x, std::vector<long double>& out) {
       out.push_back(x);
       out.push_back(1 - x);
       out.push_back(0.5L);
     }},
};

struct grid_case {
  const char* name;
  node_grid xs, ys;
};

std::vector<grid_case> grid_cases() {
  return {{"uniform 64", node_grid::uniform(64), node_grid::uniform(64)},
          {"uniform 80 (rounded nodes)", node_grid::uniform(80), node_grid::uniform(80)},
          {"perturbed 64", perturbed(64), perturbed(64)},
          {"64 x 80", node_grid::uniform(64), node_grid::uniform(80)},
          {"perturbed 80 x 48", perturbed(80), perturbed(48)}};
}

// Potentials as a solver leaves them: phi sampled from a smooth function, psi its
// c-transform at the nodes of ys over fine x (tight there, violated between the
// nodes), moved by up to 2e-3 so that some rows violate more.
void potentials(const cost_case& cost, const grid_case& grid, std::vector<double>& phi,
                std::vector<double>& psi) {
  phi.assign(grid.xs.size(), 0.0);
  for (std::size_t k = 0; k < phi.size(); ++k) {
    phi[k] = 0.25 * std::sin(4.0 * grid.xs[k]) + 0.1 * grid.xs[k];
  }
  psi.assign(grid.ys.size(), 0.0);
  for (std::size_t k = 0; k < psi.size(); ++k) {
    long double least = 1e300L;
    for (int a = 0; a <= 4096; ++a) {
      const long double x = a / 4096.0L;
      least = std::min(least, cost.c(x, grid.ys[k]) - potential_at(phi, grid.xs, x));
    }
    psi[k] = static_cast<double>(least) + 2e-3 * std::sin(5.3 * static_cast<double>(k));
  }
}

TEST(RefineDualGrids, BoundsTheViolationOfEveryRow) {
  for (const grid_case& grid : grid_cases()) {
    for (const cost_case& cost : kCosts) {
      SCOPED_TRACE(std::string(grid.name) + ", " + cost.text);
      std::vector<double> phi, psi;
      potentials(cost, grid, phi, psi);
      const std::vector<double> v =
          dual_violation(refine_cost(parsed(cost.text)), phi, psi, grid.xs, grid.ys, 1e-7, 3);
      ASSERT_EQ(v.size(), grid.xs.cells());
      long double observed_max = 0;
      double v_max = 0;
      for (std::size_t i = 0; i < v.size(); ++i) {
        const long double observed =
            sampled_violation(cost.c, cost.kinks, phi, psi, grid.xs, grid.ys, i);
        // The bound is proved for the real numbers; the slack covers only the
        // reference's own rounding in long double.
        EXPECT_GE(static_cast<long double>(v[i]) + 1e-15L, observed) << "row " << i;
        observed_max = std::max(observed_max, observed);
        v_max = std::max(v_max, v[i]);
      }
      EXPECT_GT(observed_max, 1e-3L);  // the case does exercise a violation
      // and the bound is not far above it (the samples of y lie 1/(16 n) apart, where
      // the potentials move by a few 1e-3 / 16).
      EXPECT_LT(v_max, observed_max + 1e-3L);
    }
  }
}

TEST(RefineDualGrids, SecondOrderWhereTheNodesLieOnTheKink) {
  // psi the c-transform of phi over the nodes: feasible at every pair of nodes and
  // tight along x - y = 0.3 for the costs with that kink. With the nodes on the
  // kinks (n a multiple of 10 for x - y = 0.3; the diagonals and x = 1/2 for any
  // even n) every cell a kink crosses is cut along its diagonal, and between the nodes the
  // potentials violate only through the cost's curvature: O(h^2), which the proof must find rather
  // than the O(h) of a kink it cannot place. One cost of x - y alone, the others searched by
  // sub-boxes.
  const cost_case costs[] = {
      {"sqrt(sqr(x-y-0.3))+(x-y)^2",
       [](long double x, long double y) { return std::fabs(x - y - 0.3L) + (x - y) * (x - y); },
       [](long double x, std::vector<long double>& out) { out.push_back(x - 0.3L); }},
      {"sqrt(sqr(x-y-0.3))+x^2+y^2",
       [](long double x, long double y) { return std::fabs(x - y - 0.3L) + x * x + y * y; },
       [](long double x, std::vector<long double>& out) { out.push_back(x - 0.3L); }},
      // Two and three kinks, along both diagonals of the cells and between them.
      {"sqrt(sqr(x-y))+sqrt(sqr(x+y-1))+x^2",
       [](long double x, long double y) { return std::fabs(x - y) + std::fabs(x + y - 1) + x * x; },
       [](long double x, std::vector<long double>& out) {
         out.push_back(x);
         out.push_back(1 - x);
       }},
      {"sqrt(sqr(x-y))+sqrt(sqr(x+y-1))+sqrt(sqr(x-0.5))/2+y^2",
       [](long double x, long double y) {
         return std::fabs(x - y) + std::fabs(x + y - 1) + std::fabs(x - 0.5L) / 2 + y * y;
       },
       [](long double x, std::vector<long double>& out) {
         out.push_back(x);
         out.push_back(1 - x);
       }},
  };
  for (const cost_case& cost : costs) {
    SCOPED_TRACE(cost.text);
    const refine_cost proof_cost(parsed(cost.text));
    double largest[2] = {0, 0};
    for (int level = 0; level < 2; ++level) {
      const int n = 80 << level;
      const node_grid grid = node_grid::uniform(n);
      std::vector<double> phi(grid.size()), psi(grid.size());
      for (std::size_t k = 0; k < grid.size(); ++k) {
        phi[k] = 0.25 * std::sin(4.0 * grid[k]) + 0.1 * grid[k];
      }
      for (std::size_t k = 0; k < grid.size(); ++k) {
        long double least = 1e300L;
        for (std::size_t m = 0; m < grid.size(); ++m) {
          least = std::min(least, cost.c(grid[m], grid[k]) - phi[m]);
        }
        psi[k] = static_cast<double>(least);
      }
      const std::vector<double> v = dual_violation(proof_cost, phi, psi, grid, grid, 1e-10, 3);
      long double observed = 0;
      for (std::size_t i = 0; i < grid.cells(); ++i) {
        const long double row = sampled_violation(cost.c, cost.kinks, phi, psi, grid, grid, i);
        EXPECT_GE(static_cast<long double>(v[i]) + 1e-15L, row) << "n " << n << " row " << i;
        observed = std::max(observed, row);
      }
      largest[level] = *std::max_element(v.begin(), v.end());
      // The bound is close to what the samples show, so its order is theirs.
      EXPECT_GT(observed, 1e-6L) << "n " << n;
      EXPECT_LT(largest[level], static_cast<double>(observed) * 1.1 + 1e-9) << "n " << n;
    }
    EXPECT_GT(largest[0] / largest[1], 3.0)
        << largest[0] << " at 80 cells, " << largest[1] << " at 160";
  }
}

TEST(RefineDualGrids, ResultDoesNotDependOnThreads) {
  const refine_cost cost(parsed("sqrt(sqr(x-y-0.3))+sin(3*(x-y))"));
  const node_grid xs = perturbed(48), ys = node_grid::uniform(80);
  std::vector<double> phi(xs.size()), psi(ys.size());
  for (std::size_t k = 0; k < phi.size(); ++k) phi[k] = 0.1 * std::cos(static_cast<double>(k));
  for (std::size_t k = 0; k < psi.size(); ++k) psi[k] = -0.1 * std::sin(k / 3.0);
  EXPECT_EQ(dual_violation(cost, phi, psi, xs, ys, 1e-7, 1),
            dual_violation(cost, phi, psi, xs, ys, 1e-7, 4));
}

TEST(RefineDualGrids, PotentialsMustMatchTheirGrids) {
  const refine_cost cost(parsed("(x-y)^2"));
  const node_grid xs = node_grid::uniform(8), ys = node_grid::uniform(10);
  const std::vector<double> nine(9, 0.0), eleven(11, 0.0);
  EXPECT_NO_THROW(dual_violation(cost, nine, eleven, xs, ys, 1e-7, 1));
  EXPECT_THROW(dual_violation(cost, eleven, nine, xs, ys, 1e-7, 1), std::invalid_argument);
  EXPECT_THROW(dual_violation(cost, nine, nine, xs, ys, 1e-7, 1), std::invalid_argument);
}

}  // namespace
