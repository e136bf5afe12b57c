// The refine method and its pieces: hat-function moments against closed forms, the
// dual-violation bound against the violation at sample points, and enclosures of
// the transport cost against exact values (rational ones and closed forms evaluated
// with MPFR at 256 bits) or, where none is known, against the grid method.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "domain/domain.h"
#include "expression/expression.h"
#include "interval/interval.h"
#include "otbounds/cli/progress_bar.h"
#include "otbounds/cli/run.h"
#include "otbounds/methods/grid_method.h"
#include "otbounds/methods/node_grid.h"
#include "otbounds/methods/refine_common.h"
#include "otbounds/methods/refine_cost.h"
#include "otbounds/methods/refine_dual.h"
#include "otbounds/methods/refine_method.h"
#include "otbounds/methods/refine_moments.h"
#include "otbounds/methods/refine_threads.h"
#include "otbounds/problem/density_integral.h"
#include "otbounds/problem/transport_problem.h"
#include "tests/support/exact.h"
#include "tests/support/otbounds_cli.h"
#include "tests/support/parsed_expression.h"

using namespace otbounds;

namespace {

exact q(double numerator, double denominator) {
  return exact(numerator) / exact(denominator);
}

testing::AssertionResult contains(const interval& bounds, const exact& value) {
  if (value.within(bounds.inf(), bounds.sup())) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "[" << bounds.inf() << ", " << bounds.sup() << "] misses " << value.nearest();
}

// ---------------------------------------------------------------------------
// Hat moments: w_k, E(x - x_k), E(x - x_k)^2, E|x - x_k| of h_k f / w_k.

struct moment_case {
  const char* name;
  const char* density;
  int n, k;
  exact mass, mean, second, absolute;
};

TEST(RefineMoments, EncloseClosedForms) {
  const double h = 1.0 / 16;
  const double xk = 5 * h;
  const exact eh = exact::e_to(h), emh = exact::e_to(-h), exk = exact::e_to(xk);
  const exact H(h);
  // Widths: exact for polynomials of degree <= 1; of order h^4 per unit mass otherwise.
  const moment_case cases[] = {
      // Uniform: the hat is symmetric, E t^2 = h^2 / 6, E|t| = h / 3.
      {"uniform inside", "1", 16, 5, H, exact(0.0), H * H / exact(6), H / exact(3)},
      // At the left end only the falling half: mass h/2, E t = E|t| = h/3, E t^2 = h^2/6.
      {"uniform at 0", "1", 16, 0, H / exact(2), H / exact(3), H * H / exact(6), H / exact(3)},
      {"uniform at 1", "1", 16, 16, H / exact(2), exact(0.0) - H / exact(3), H * H / exact(6),
       H / exact(3)},
      // f = 2x = 2 (x_k + t): w = 2 x_k h, E t = h^2 / (6 x_k), E t^2 = h^2 / 6, E|t| = h / 3.
      {"linear", "2*x", 16, 5, exact(2 * xk) * H, H * H / (exact(6) * exact(xk)), H * H / exact(6),
       H / exact(3)},
      // f = e^x: w = e^x_k (e^h + e^-h - 2) / h;
      // int (1 - |t|/h) t e^t over [-h, h] = (e^h (h - 2) - e^-h (h + 2) + 4) / h.
      {"exponential", "exp(x)", 16, 5, exk * (eh + emh - exact(2)) / H,
       (eh * (H - exact(2)) - emh * (H + exact(2)) + exact(4)) / (eh + emh - exact(2)), exact(0.0),
       exact(0.0)},
  };
  for (const moment_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<hat_moments> m =
        hat_moments_of(parsed(c.density), "x", node_grid::uniform(c.n));
    ASSERT_EQ(m.size(), static_cast<std::size_t>(c.n) + 1);
    const hat_moments& at = m[static_cast<std::size_t>(c.k)];
    EXPECT_TRUE(contains(at.mass, c.mass));
    EXPECT_LT(at.mass.width(), 1e-4 * at.mass.inf());
    EXPECT_TRUE(contains(at.mean, c.mean));
    EXPECT_LT(at.mean.width(), 1e-3 * h);
    if (std::string(c.name) != "exponential") {
      EXPECT_TRUE(contains(at.second, c.second));
      EXPECT_TRUE(contains(at.absolute, c.absolute));
      EXPECT_LT(at.second.width(), 1e-9);
      EXPECT_LT(at.absolute.width(), 1e-9);
    }
  }
}

TEST(RefineMoments, HatsSplitTheMass) {
  // The masses of the hats add up to the whole mass (1 for a checked density).
  for (const char* density : {"1", "2*x", "6*x*(1-x)", "(3/2)*(-(x^2)+1)"}) {
    SCOPED_TRACE(density);
    interval total(0.0);
    for (const hat_moments& m : hat_moments_of(parsed(density), "x", node_grid::uniform(64)))
      total += m.mass;
    EXPECT_TRUE(contains(total, exact(1.0)));
    EXPECT_LT(total.width(), 1e-12);
  }
}

TEST(RefineCommon, SplitsOffTheCommonPart) {
  // f = 2x, g = 2 - 2x: f - g = 4x - 2, so mu' = (4x - 2)+ and nu' = (2 - 4x)+, of
  // mass m' = 1/2. On a hat inside (1/2, 1] the moments of mu' / m' are those of a
  // linear density: mass 2 (4 x_k - 2) h, mean 2 h^2 / (3 (4 x_k - 2)); nu' has none.
  const int n = 32;
  const exact h = q(1, n);
  const density_integral f(parsed("2*x"), "x"), g(parsed("2-2*y"), "y");
  const std::vector<hat_moments> mf = hat_moments_of(parsed("2*x"), "x", node_grid::uniform(n));
  const std::vector<hat_moments> mg = hat_moments_of(parsed("2-2*y"), "y", node_grid::uniform(n));
  const common_split split = split_common(f, g, mf, mg, node_grid::uniform(n));
  EXPECT_TRUE(contains(split.moved, q(1, 2)));
  EXPECT_LT(split.moved.width(), 1e-5);
  ASSERT_EQ(split.x.size(), static_cast<std::size_t>(n + 1));
  interval total_x(0.0), total_y(0.0);
  for (int k = 0; k <= n; ++k) {
    SCOPED_TRACE(k);
    const std::size_t kk = static_cast<std::size_t>(k);
    total_x += split.x[kk].mass;
    total_y += split.y[kk].mass;
    const exact slope = exact(4) * exact(k) * h - exact(2);  // 4 x_k - 2
    if (k >= n / 2 + 1 && k < n) {
      EXPECT_TRUE(contains(split.x[kk].mass, exact(2) * slope * h));
      EXPECT_TRUE(contains(split.x[kk].mean, exact(2) * h * h / (exact(3) * slope)));
      EXPECT_TRUE(contains(split.y[kk].mass, exact(0.0)));
      EXPECT_LT(split.x[kk].mass.width(), 1e-6);
    } else if (k >= 1 && k <= n / 2 - 1) {
      EXPECT_TRUE(contains(split.y[kk].mass, exact(0.0) - exact(2) * slope * h));
      EXPECT_TRUE(contains(split.x[kk].mass, exact(0.0)));
    }
  }
  // The normalised masses of each side add up to 1.
  EXPECT_TRUE(contains(total_x, exact(1.0)));
  EXPECT_TRUE(contains(total_y, exact(1.0)));
}

// ---------------------------------------------------------------------------
// Cost parts and the shape test.

TEST(RefineCost, TellsHowTheCostFollowsItsOneKink) {
  struct kink_case {
    const char* cost;
    int sign;
  };
  const kink_case cases[] = {
      {"sqrt(sqr(x*y-0.2))", 1},
      {"(x+y+sqrt(sqr(x-y)))/2", 1},
      {"x*y+sqrt(sqr(x-y))/(1+x*x)", 1},
      {"-(sqrt(sqr(x-y)))", -1},
      {"x*y-2*sqrt(sqr(x-y))", -1},
      {"(x-2)*sqrt(sqr(x-y))", -1},
      {"x*sqrt(sqr(x-y))", 0},  // x may be 0: no strict sign on the square
      {"sqrt(sqr(x-y))+sqrt(sqr(x+y-1))", 0},
      {"sin(sqrt(sqr(x-y)))", 0},
      {"1/(2+sqrt(sqr(x-y)))", 0},
      {"(x-y)^2", 0},
  };
  for (const kink_case& c : cases) {
    SCOPED_TRACE(c.cost);
    const refine_cost cost(parsed(c.cost));
    ASSERT_EQ(cost.kink_sign(), c.sign);
    if (c.sign == 0) continue;
    // c = max(c+, c-) or min(c+, c-) at sample points, by the enclosures at points.
    for (double x : {0.0, 0.3, 0.71, 1.0}) {
      for (double y : {0.0, 0.25, 0.7, 1.0}) {
        const interval at = cost.at(cost_part::value, interval(x), interval(y));
        const interval plus = cost.pattern_at(0, branch_part::value, interval(x), interval(y));
        const interval minus = cost.pattern_at(1, branch_part::value, interval(x), interval(y));
        const interval expected =
            c.sign > 0
                ? interval(std::max(plus.inf(), minus.inf()), std::max(plus.sup(), minus.sup()))
                : interval(std::min(plus.inf(), minus.inf()), std::min(plus.sup(), minus.sup()));
        EXPECT_FALSE(at.intersect(expected).isEmpty()) << x << " " << y;
      }
    }
  }
}

TEST(RefineCost, FollowsSeveralKinksThroughTheBranchesOfTheirSigns) {
  struct kinks_case {
    const char* cost;
    std::vector<int> signs;  // kink_sign(k); empty when no branch follows the kinks
  };
  const kinks_case cases[] = {
      {"sqrt(sqr(x-y))+sqrt(sqr(x+y-1))", {1, 1}},
      {"sqrt(sqr(x-y))-sqrt(sqr(x+y-1))/(2+x)+sqrt(sqr(x-0.5))", {1, -1, 1}},
      {"(1+x)*sqrt(sqr(x*y-0.2))-sqrt(sqr(x-y))+sqrt(sqr(y-0.3))-sqrt(sqr(x-0.7))", {1, -1, 1, -1}},
      // max(|x - y|, |x + y - 1|): the inner absolute values lie under the outer one.
      {"(sqrt(sqr(x-y))+sqrt(sqr(x+y-1))+sqrt(sqr(sqrt(sqr(x-y))-sqrt(sqr(x+y-1)))))/2", {}},
      {"sqrt(sqr(x-y))*sqrt(sqr(x+y-1))", {}},  // the factor of each may be 0
      {"sqrt(sqr(x))+sqrt(sqr(y))+sqrt(sqr(x-y))+sqrt(sqr(x+y))+sqrt(sqr(x-0.5))", {}},  // five
  };
  for (const kinks_case& c : cases) {
    SCOPED_TRACE(c.cost);
    const refine_cost cost(parsed(c.cost));
    ASSERT_EQ(cost.kinks(), static_cast<int>(c.signs.size()));
    for (int k = 0; k < cost.kinks(); ++k)
      EXPECT_EQ(cost.kink_sign(k), c.signs[static_cast<std::size_t>(k)]) << k;
    if (cost.kinks() < 2) continue;
    EXPECT_EQ(cost.kink_sign(), 0);
    for (double x : {0.0, 0.3, 0.5, 0.71, 1.0}) {
      for (double y : {0.0, 0.25, 0.5, 0.7, 1.0}) {
        SCOPED_TRACE(testing::Message() << x << " " << y);
        const interval xi(x), yi(y);
        // At a point every sign is proved, and the branch of those signs is the cost.
        unsigned pattern = 0;
        int free = 0;
        ASSERT_TRUE(cost.patterns_over(xi, yi, pattern, free));
        ASSERT_EQ(free, -1);
        const interval at = cost.at(cost_part::value, xi, yi);
        EXPECT_FALSE(at.intersect(cost.pattern_at(pattern, branch_part::value, xi, yi)).isEmpty());
        for (int k = 0; k < cost.kinks(); ++k) {
          const interval g = cost.kink_argument(k, xi, yi);
          EXPECT_EQ((pattern >> k) & 1u, g.inf() >= 0.0 ? 0u : 1u) << k;
          // Flipping one bit gives the other branch of kink k, on the side of the
          // cost that its sign says (c = max or min of the two).
          const interval other = cost.pattern_at(pattern ^ (1u << k), branch_part::value, xi, yi);
          if (cost.kink_sign(k) > 0) {
            EXPECT_LE(other.inf(), at.sup()) << k;
          } else {
            EXPECT_GE(other.sup(), at.inf()) << k;
          }
        }
      }
    }
    // Over a box that a kink crosses its sign is not proved; two kinks crossing
    // leave no branch.
    unsigned pattern = 0;
    int free = 0;
    EXPECT_FALSE(cost.patterns_over(interval(0.4, 0.6), interval(0.4, 0.6), pattern, free));
    const interval x(0.8, 0.9), y(0.85, 0.95);  // x - y changes sign there, no other g does
    ASSERT_TRUE(cost.patterns_over(x, y, pattern, free));
    ASSERT_GE(free, 0);
    const interval g = cost.kink_argument(free, x, y);
    EXPECT_TRUE(g.inf() < 0.0 && g.sup() > 0.0);
  }
}

TEST(RefineCost, RecognisesCostsOfTheDifference) {
  struct shape_case {
    const char* cost;
    bool difference;
  };
  const shape_case cases[] = {
      {"(x-y)^2", true},        {"sqrt(sqrt(sqr(x-y)))", true}, {"sin(3*(x-y))", true},
      {"cos(y-x)+(x-y)", true}, {"x^2-2*x*y+y^2", false},       {"sqr(x-y)+x", false},
      {"exp(x)+sin(y)", false}, {"(x-y)*(y-x)+2", true},
  };
  for (const shape_case& c : cases) {
    SCOPED_TRACE(c.cost);
    EXPECT_EQ(refine_cost(parsed(c.cost)).of_difference_only(), c.difference);
  }
}

// ---------------------------------------------------------------------------
// Dual violation: the bound holds at sample points of every strip.

TEST(RefineDual, BoundsTheViolationAtSamplePoints) {
  struct dual_case {
    const char* cost;
    std::function<double(double, double)> c;
    double scale;  // of the cost and the potentials
  };
  const dual_case cases[] = {
      {"(x-y)^2", [](double x, double y) { return (x - y) * (x - y); }, 1.0},
      {"sqrt(sqrt(sqr(x-y)))", [](double x, double y) { return std::sqrt(std::fabs(x - y)); }, 1.0},
      {"sin(3*(x-y))", [](double x, double y) { return std::sin(3 * (x - y)); }, 1.0},
      {"exp(x*y)-x", [](double x, double y) { return std::exp(x * y) - x; }, 1.0},
      // Kinks along curves, bounded through |g| >= m g on each sub-box.
      {"sqrt(sqr(x*y-0.2))", [](double x, double y) { return std::fabs(x * y - 0.2); }, 1.0},
      {"sqrt(sqr(cos(5*x)-y))", [](double x, double y) { return std::fabs(std::cos(5 * x) - y); },
       1.0},
      // One kink off the root: c = max of two smooth branches, then the min of two.
      {"(x+y+sqrt(sqr(x-y)))/2+x*y", [](double x, double y) { return std::max(x, y) + x * y; },
       1.0},
      {"x*y-2*sqrt(sqr(x-y*y+0.2))",
       [](double x, double y) { return x * y - 2 * std::fabs(x - y * y + 0.2); }, 1.0},
      // Values of 1e12 are rounded at 1e-4, far above the target of 1e-6: the
      // search must still end (it went down to 2^40 pieces along x - y).
      {"1e12*sin(3*(x-y))", [](double x, double y) { return 1e12 * std::sin(3 * (x - y)); }, 1e12},
  };
  const int n = 32;
  for (const dual_case& c : cases) {
    SCOPED_TRACE(c.cost);
    const refine_cost cost(parsed(c.cost));
    // Potentials with node values 0.3 sin(5 x) and 0.2 cos(7 y) + shift (times the
    // scale), the shift chosen so that the largest violation at the sample points
    // is 0.01 (times the scale).
    std::vector<double> phi(n + 1), psi(n + 1);
    for (int k = 0; k <= n; ++k) {
      phi[static_cast<std::size_t>(k)] = c.scale * 0.3 * std::sin(5.0 * k / n);
      psi[static_cast<std::size_t>(k)] = c.scale * 0.2 * std::cos(7.0 * k / n);
    }
    const auto linear = [&](const std::vector<double>& p, double t) {
      const int k = std::min(static_cast<int>(t * n), n - 1);
      const double s = t * n - k;
      return p[static_cast<std::size_t>(k)] * (1 - s) + p[static_cast<std::size_t>(k) + 1] * s;
    };
    const auto largest_gap = [&](const std::function<void(double, double, double)>& each) {
      double largest = -1e300;
      for (int a = 0; a < 320; ++a) {
        const double x = (a + 0.5) / 320;
        for (int b = 0; b <= 640; ++b) {
          const double y = b / 640.0;
          const double gap = linear(phi, x) + linear(psi, y) - c.c(x, y);
          largest = std::max(largest, gap);
          each(x, y, gap);
        }
      }
      return largest;
    };
    const double shift = c.scale * 0.01 - largest_gap([](double, double, double) {});
    for (double& p : psi) p += shift;
    const std::vector<double> v =
        dual_violation(cost, phi, psi, node_grid::uniform(n), node_grid::uniform(n), 1e-6, 3);
    ASSERT_EQ(v.size(), static_cast<std::size_t>(n));
    const double largest = largest_gap([&](double x, double y, double gap) {
      EXPECT_LE(gap, v[static_cast<std::size_t>(x * n)] + c.scale * 1e-12)
          << "x " << x << " y " << y;
    });
    EXPECT_GT(largest, c.scale * 0.009);  // the case does exercise a violation
    // and the bound is not far above it: the potentials move by up to 5e-3 between
    // neighbouring sample points, so the true largest violation may exceed theirs.
    EXPECT_LT(*std::max_element(v.begin(), v.end()), largest + c.scale * 5e-3);
  }
}

TEST(RefineDual, FeasiblePotentialsNeedNoCorrection) {
  // 0 + 0 <= (x - y)^2 and <= |x - y|^(1/2): the bound must come out below the target.
  const int n = 64;
  for (const char* text : {"(x-y)^2", "sqrt(sqrt(sqr(x-y)))", "sqr(x-y)+x*y"}) {
    SCOPED_TRACE(text);
    const std::vector<double> zero(n + 1, 0.0);
    const std::vector<double> v =
        dual_violation(refine_cost(parsed(text)), zero, zero, node_grid::uniform(n),
                       node_grid::uniform(n), 1e-9, 2);
    for (double e : v) EXPECT_LE(e, 1e-9);
  }
}

TEST(RefineDual, ResultDoesNotDependOnThreads) {
  const refine_cost cost(parsed("sin(3*(x-y))+x*y"));
  std::vector<double> phi(65), psi(65);
  for (std::size_t k = 0; k <= 64; ++k) {
    phi[k] = 0.1 * std::cos(static_cast<double>(k));
    psi[k] = -0.1 * std::sin(static_cast<double>(k) / 3);
  }
  const node_grid grid = node_grid::uniform(64);
  EXPECT_EQ(dual_violation(cost, phi, psi, grid, grid, 1e-7, 1),
            dual_violation(cost, phi, psi, grid, grid, 1e-7, 4));
}

// ---------------------------------------------------------------------------
// Transport costs.

struct known_case {
  const char* name;
  const char* mu;
  const char* nu;
  const char* cost;
  exact value;
  double tol;
};

TEST(RefineBounds, EnclosesExactValuesNarrowly) {
  const char* driver = "(3/2)*(-(y^2)+1)";
  // Separable costs: every coupling costs int a dmu + int b dnu. With nu = 3/2 (1 - y^2):
  // int_0^1 e^x = e - 1 and int_0^1 sin y (3/2)(1 - y^2) dy = 9/2 - 3 cos 1 - 3 sin 1.
  const exact separable = exact::e_to(1.0) - exact(1.0) + exact(4.5) -
                          exact(3) * exact::cosine(1.0) - exact(3) * exact::sine(1.0);
  const known_case cases[] = {
      {"driver", "1", driver, "(x-y)^2", q(2, 105), 1e-5},
      {"uniform to 2y", "1", "2*y", "(x-y)^2", q(1, 30), 1e-5},
      {"antitone", "1", driver, "-((x-y)^2)", q(-25, 84), 1e-5},
      // W1 = int |F - G| = int (x - x^3) / 2 = 1/8.
      {"distance", "1", driver, "sqrt(sqr(x-y))", q(1, 8), 1e-5},
      {"concave, identical", "6*x*(1-x)", "6*y*(1-y)", "sqrt(sqrt(sqr(x-y)))", exact(0.0), 1e-5},
      {"separable", "1", driver, "exp(x)+sin(y)", separable, 1e-6},
  };
  for (const known_case& c : cases) {
    SCOPED_TRACE(c.name);
    progress_bar quiet(nullptr);
    const transport_bounds r = refine_bounds(loaded_problem(c.mu, c.nu, c.cost), c.tol, quiet);
    EXPECT_EQ(r.method, "refine");
    EXPECT_TRUE(contains(r.value, c.value));
    EXPECT_LE(r.value.width(), c.tol);
    EXPECT_EQ(r.note.find("above the tolerance"), std::string::npos) << r.note;
  }
}

TEST(RefineBounds, EnclosesExactValuesOfKinks) {
  const char* driver = "(3/2)*(-(y^2)+1)";
  struct kink_case {
    const char* name;
    const char* mu;
    const char* nu;
    const char* cost;
    exact value;
    double tol;
    int max_nodes;
  };
  const kink_case cases[] = {
      // The antitone plan is optimal (h(a(x) + b(y)) with h convex) and has
      // x + y - 1 = G^-1(s) - s <= 0, so the cost is E(s - G^-1(s)) = 1/2 - 3/8.
      {"|x + y - 1|", "1", driver, "sqrt(sqr(x+y-1))", q(1, 8), 1e-4, 256},
      // The comonotone plan (u, sqrt(u)) runs along the kink y = x^2: int |u^2 - sqrt(u)| = 1/3.
      {"|x^2 - y|", "1", "2*y", "sqrt(sqr(x^2-y))", q(1, 3), 1e-4, 256},
      // max(x, y) = x on the comonotone plan (G^-1(u) <= u): 1/2.
      {"max(x, y)", "1", driver, "(x+y+sqrt(sqr(x-y)))/2", q(1, 2), 1e-3, 128},
      // |x - y|^(1/2) is a metric, so the cost depends on mu - nu alone: the common
      // part stays, and mu' = (4x - 2)+ on [1/2, 1] goes to nu' = (2 - 4y)+ on
      // [0, 1/2], each of mass 1/2, by the antitone plan (the mixed derivative of
      // (x - y)^(1/2) is positive for x > y). Their quantiles are (1 + sqrt(t)) / 2
      // and (1 - sqrt(1 - t)) / 2, so x - y = sqrt(t) and the cost is
      // (1/2) int t^(1/4) dt = 2/5. The coupling that keeps the common part in
      // place reaches 1e-5 within 1024 cells (the product of the hats did not).
      {"concave, common part", "2*x", "2-2*y", "sqrt(sqrt(sqr(x-y)))", q(2, 5), 1e-5, 1024},
      // Blocks of length 1/10 swapped in pairs move every point by exactly 1/10,
      // where (x - y)^2 - 1/100 vanishes: the cost is 0, and the plan runs along the
      // kinks x - y = +-1/10. Grids of 60 2^k cells put them through the nodes (on
      // grids of 64 2^k cells the width was still 1.7e-5 at 8192 cells).
      {"along x - y = 1/10 at no cost", "1", "1", "sqrt(sqr((x-y)^2-0.01))", exact(0.0), 1e-6,
       1024},
      // Grids that follow the kinks y = 1 - x and y = x^2 (the first case's value,
      // and the second's) reach 1e-6 within 1024 cells.
      {"|x + y - 1| on fitted grids", "1", driver, "sqrt(sqr(x+y-1))", q(1, 8), 1e-6, 1024},
      {"|x^2 - y| on fitted grids", "1", "2*y", "sqrt(sqr(x^2-y))", q(1, 3), 1e-6, 1024},
      // |x - y| + |x + y - 1| = max(|2x - 1|, |2y - 1|) >= |2x - 1|, whose mean under
      // mu is 1/2. Under nu, P(|2y - 1| <= t) = t (9 - t^2) / 8 >= t, the same
      // probability under mu of |2x - 1| <= t, so the plan that couples |2x - 1| and
      // |2y - 1| comonotonically (each side's sign drawn apart) keeps |2y - 1| <=
      // |2x - 1| and costs 1/2. Two kinks, both along the cells' diagonals; along each
      // the cost is the other term, |2x - 1|, so the coupling along the map is priced
      // by its integral over each piece, not its largest value (which left the upper
      // end of first order: 3.3e-5 at 1024 cells).
      {"|x - y| + |x + y - 1|", "1", driver, "sqrt(sqr(x-y))+sqrt(sqr(x+y-1))", q(1, 2), 1e-5,
       1024},
  };
  for (const kink_case& c : cases) {
    SCOPED_TRACE(c.name);
    progress_bar quiet(nullptr);
    const transport_bounds r =
        refine_bounds(loaded_problem(c.mu, c.nu, c.cost), c.tol, quiet, c.max_nodes);
    EXPECT_TRUE(contains(r.value, c.value));
    EXPECT_LE(r.value.width(), c.tol);
  }
}

TEST(RefineBounds, SameBoundsForAnyNumberOfThreads) {
  struct thread_case {
    const char* mu;
    const char* nu;
    const char* cost;
    double tol;
    int max_nodes;
  };
  const thread_case cases[] = {
      {"1", "(3/2)*(-(y^2)+1)", "sqrt(sqr(cos(5*x)-y))", 1e-4, 256},
      {"2*x", "2-2*y", "sqrt(sqrt(sqr(x-y)))", 1e-5, 256},
      {"1", "(3/2)*(-(y^2)+1)", "sin(3*(x-y))", 1e-5, 256},
  };
  for (const thread_case& c : cases) {
    SCOPED_TRACE(c.cost);
    const transport_problem problem = loaded_problem(c.mu, c.nu, c.cost);
    progress_bar quiet(nullptr);
    transport_bounds by_thread_count[2];
    const int threads[2] = {1, 3};
    for (int t = 0; t < 2; ++t) {
      const refine_thread_limit limit(threads[t]);
      by_thread_count[t] = refine_bounds(problem, c.tol, quiet, c.max_nodes);
    }
    EXPECT_EQ(by_thread_count[0].value.inf(), by_thread_count[1].value.inf());
    EXPECT_EQ(by_thread_count[0].value.sup(), by_thread_count[1].value.sup());
    EXPECT_EQ(by_thread_count[0].eps, by_thread_count[1].eps);
    EXPECT_EQ(by_thread_count[0].resolution, by_thread_count[1].resolution);
  }
}

TEST(RefineBounds, OverlapsTheGridWhereNoClosedFormIsKnown) {
  struct open_case {
    const char* mu;
    const char* nu;
    const char* cost;
    double width;  // reached within 1024 cells
  };
  const open_case cases[] = {
      {"1", "(3/2)*(-(y^2)+1)", "sin(3*(x-y))", 2e-5},
      {"1", "(3/2)*(-(y^2)+1)", "sqrt(sqrt(sqr(x-y)))", 2e-5},
      {"6*x*(1-x)", "2*y", "exp(x*y)*cos(2*x+y)", 2e-5},
      {"2*x", "1", "sqrt(sqr(x-y)+1)-x*y", 2e-5},
      // About a quarter to a half of the mass moves along the kinks x - y = +-0.3
      // and xy = 0.2 here; with nodes on them (an aligned uniform grid, grids that
      // follow the hyperbola) both bounds are of second order (8192 cells gave
      // 3.3e-5 and 1.7e-5 before).
      {"1", "(3/2)*(-(y^2)+1)", "sqrt(sqr((x-y)^2-0.09))", 1e-5},
      {"1", "(3/2)*(-(y^2)+1)", "sqrt(sqr(x*y-0.2))", 1e-5},
  };
  for (const open_case& c : cases) {
    SCOPED_TRACE(c.cost);
    const transport_problem problem = loaded_problem(c.mu, c.nu, c.cost);
    progress_bar quiet(nullptr);
    const transport_bounds r = refine_bounds(problem, 1e-5, quiet, 1024);
    lp_outcome written;
    const transport_bounds g = grid_bounds(problem, 200, "", written, quiet);
    EXPECT_FALSE(r.value.intersect(g.value).isEmpty())
        << "refine [" << r.value.inf() << ", " << r.value.sup() << "] grid [" << g.value.inf()
        << ", " << g.value.sup() << "]";
    EXPECT_LT(r.value.width(), g.value.width() / 100);
    EXPECT_LE(r.value.width(), c.width);
  }
}

TEST(RefineBounds, EndsOnACostOfLargeValues) {
  // Values near 1e12 are rounded at about 1e-4, far above the violation target
  // tol / 8: the proof of the potentials must still end (it went down to 2^40
  // pieces along x - y on the first grid) and bound the cost.
  const transport_problem problem = loaded_problem("1", "(3/2)*(-(y^2)+1)", "1e12*sin(3*(x-y))");
  progress_bar quiet(nullptr);
  const transport_bounds r = refine_bounds(problem, 1e-5, quiet, 64);
  lp_outcome written;
  const transport_bounds g = grid_bounds(problem, 200, "", written, quiet);
  ASSERT_TRUE(std::isfinite(r.value.inf()) && std::isfinite(r.value.sup()));
  EXPECT_FALSE(r.value.intersect(g.value).isEmpty())
      << "refine [" << r.value.inf() << ", " << r.value.sup() << "] grid [" << g.value.inf() << ", "
      << g.value.sup() << "]";
  EXPECT_LT(r.value.width(), g.value.width() / 10);
}

TEST(RefineBounds, EndsWhereTheToleranceIsOutOfReach) {
  // |x - y| has a kink along the diagonal; no grid up to 1024 cells comes near a
  // width of 1e-12. Each grid proves its potentials to a fraction of its own gap
  // (it split the cells along the kink toward 1e-12 / 8 and did not end within
  // minutes); the enclosure still holds the exact value: with F(t) = t and
  // G(t) = (3t - t^3)/2 the cost is the integral of |F - G| = (t - t^3)/2, 1/8.
  const transport_problem problem = loaded_problem("1", "(3/2)*(-(y^2)+1)", "sqrt(sqr(x-y))");
  progress_bar quiet(nullptr);
  const transport_bounds r = refine_bounds(problem, 1e-12, quiet, 1024);
  EXPECT_TRUE(r.value.inf() <= 0.125 && 0.125 <= r.value.sup())
      << "[" << r.value.inf() << ", " << r.value.sup() << "]";
  EXPECT_LT(r.value.width(), 1e-6);
  EXPECT_EQ(r.resolution, 1024);
  EXPECT_NE(r.note.find("stopped above the tolerance: width "), std::string::npos) << r.note;
}

TEST(RefineBounds, ClaimsNoFiniteBoundAcrossAPole) {
  // 1/(x - y + a) has a pole on the line y = x + a inside the square: couplings
  // that crowd mass just above the line cost as little as one likes, so no finite
  // lower bound exists; the upper bound has no finite value either. The program's
  // input checks refuse such costs; the method itself must not claim a bound
  // either, so the problem is built here without those checks.
  for (const char* cost : {"1/(x-y+0.5)", "1/(x-y+0.3)", "-(1/sqr(x-y+0.5))"}) {
    SCOPED_TRACE(cost);
    progress_bar quiet(nullptr);
    transport_problem unchecked;
    unchecked.mu = parsed("1");
    unchecked.nu = parsed("(3/2)*(-(y^2)+1)");
    unchecked.cost = parsed(cost);
    const transport_bounds r = refine_bounds(unchecked, 1e-3, quiet);
    EXPECT_FALSE(std::isfinite(r.value.inf())) << r.value.inf();
  }
}

TEST(RefineBounds, NarrowerWithASmallerTolerance) {
  const transport_problem problem = loaded_problem("1", "(3/2)*(-(y^2)+1)", "sin(3*(x-y))");
  progress_bar quiet(nullptr);
  const transport_bounds coarse = refine_bounds(problem, 1e-3, quiet);
  const transport_bounds fine = refine_bounds(problem, 1e-6, quiet);
  EXPECT_LE(coarse.value.width(), 1e-3);
  EXPECT_LE(fine.value.width(), 1e-6);
  EXPECT_FALSE(coarse.value.intersect(fine.value).isEmpty());
  EXPECT_LT(fine.resolution, 2049);
  EXPECT_GT(fine.resolution, coarse.resolution);
}

// ---------------------------------------------------------------------------
// The command line.

TEST(RefineCommandLine, MethodIsNamedAndChecked) {
  struct cli_case {
    std::vector<std::string> args;
    int status;
    const char* out;  // a piece of standard output, or of standard error when status != 0
  };
  const cli_case cases[] = {
      {{"--method", "refine", "--tol", "1e-4", "--json"}, 0, "\"method\": \"refine\""},
      {{"--method", "refine", "--cost", "sin(3*(x-y))", "--tol", "1e-3"}, 0, "refine"},
      {{"--method", "refine", "--lp", "out.lp"}, 2, "--lp: only the grid method"},
      {{"--method", "refined"}, 2, "auto, grid, monotone, antitone, excess, refine"},
  };
  for (const cli_case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const cli_outcome o = run_cli(c.args);
    EXPECT_EQ(o.status, c.status);
    EXPECT_NE((c.status == 0 ? o.out : o.err).find(c.out), std::string::npos) << o.out << o.err;
  }
}

}  // namespace
