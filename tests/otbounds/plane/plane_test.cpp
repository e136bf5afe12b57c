// otbounds in two dimensions: the moments of a density against Gauss-Legendre
// quadrature (exact for polynomials), and both methods against exact values of
// the continuous problem: product densities under costs that sum over the axes
// (closed forms) and a Brenier map (its cost by the same quadrature).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "otbounds/cli/progress_bar.h"
#include "otbounds/plane/hat_moments.h"
#include "otbounds/plane/plane_density.h"
#include "otbounds/plane/plane_grid_method.h"
#include "otbounds/plane/plane_problem.h"
#include "otbounds/plane/plane_refine_method.h"
#include "otbounds/plane/separable_method.h"

using namespace otbounds;

namespace {

// Nodes and weights of the n-point Gauss-Legendre rule on [0, 1], by Newton's
// method on the Legendre polynomial.
void gauss_legendre(int n, std::vector<double>& x, std::vector<double>& w) {
  x.assign(static_cast<std::size_t>(n), 0.0);
  w.assign(static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i < n; ++i) {
    double t = std::cos(M_PI * (i + 0.75) / (n + 0.5));
    double dp = 0.0;
    for (int iter = 0; iter < 100; ++iter) {
      double p0 = 1.0, p1 = t;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2.0 * k - 1.0) * t * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (t * p1 - p0) / (t * t - 1.0);
      const double step = p1 / dp;
      t -= step;
      if (std::fabs(step) < 1e-16) break;
    }
    x[static_cast<std::size_t>(i)] = (1.0 - t) / 2.0;
    w[static_cast<std::size_t>(i)] = 1.0 / ((1.0 - t * t) * dp * dp);
  }
}

// The integral of f over [a1, b1] x [a2, b2] by the 24-point rule on each axis.
double rectangle_integral(const std::function<double(double, double)>& f, double a1, double b1,
                          double a2, double b2) {
  std::vector<double> x, w;
  gauss_legendre(24, x, w);
  double sum = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    for (std::size_t j = 0; j < x.size(); ++j) {
      sum += w[i] * w[j] * f(a1 + (b1 - a1) * x[i], a2 + (b2 - a2) * x[j]);
    }
  }
  return sum * (b1 - a1) * (b2 - a2);
}

double line_integral(const std::function<double(double)>& f) {
  std::vector<double> x, w;
  gauss_legendre(24, x, w);
  double sum = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) sum += w[i] * f(x[i]);
  return sum;
}

double square_integral(const std::function<double(double, double)>& f) {
  return rectangle_integral(f, 0.0, 1.0, 0.0, 1.0);
}

// Polynomial densities (whose moments the quadrature gives exactly) and one that
// is not (exp), over cells of several sizes: every enclosed moment contains the
// reference, and its width falls like the sixth power of the side (the fourth-order
// remainder times the area).
TEST(PlaneDensity, MomentsEncloseQuadrature) {
  const struct {
    const char* text;
    std::function<double(double, double)> f;
  } densities[] = {
      {"4*(1+y1)*(1+y2)/9", [](double a, double b) { return 4 * (1 + a) * (1 + b) / 9; }},
      {"y1^3*y2+2*y2^2", [](double a, double b) { return a * a * a * b + 2 * b * b; }},
      {"exp(y1-y2)", [](double a, double b) { return std::exp(a - b); }},
  };
  const double cells[][4] = {{0, 1, 0, 1}, {0.25, 0.5, 0.5, 0.75}, {0.125, 0.1875, 0, 0.0625}};
  for (const auto& d : densities) {
    SCOPED_TRACE(d.text);
    const plane_density density(expression(d.text), {"y1", "y2"});
    EXPECT_EQ(density.order(), 4);
    for (const auto& c : cells) {
      const plane_moments m = density.moments(c[0], c[1], c[2], c[3], 4);
      const double c1 = (c[0] + c[1]) / 2, c2 = (c[2] + c[3]) / 2;
      for (int p = 0; p <= kMomentPower; ++p) {
        for (int q = 0; p + q <= 4 && q <= kMomentPower; ++q) {
          const double exact = rectangle_integral(
              [&](double a, double b) {
                return d.f(a, b) * std::pow(a - c1, p) * std::pow(b - c2, q);
              },
              c[0], c[1], c[2], c[3]);
          EXPECT_LE(m[p][q].inf(), exact + 1e-15) << p << q;
          EXPECT_GE(m[p][q].sup(), exact - 1e-15) << p << q;
          EXPECT_LT(m[p][q].width(), 0.05 * std::pow(c[1] - c[0], 6) + 1e-14) << p << q;
        }
      }
    }
  }
}

// The hats split the mass: their masses sum to the total, and so do the cells'.
TEST(PlaneDensity, HatsSplitTheMass) {
  const plane_density density(expression("y1^3*y2+2*y2^2"), {"y1", "y2"});
  const double total = 1.0 / 8 + 2.0 / 3;
  const hat_moments h = enclose_hat_moments(density, 16);
  interval hats(0.0), cells(0.0);
  for (const interval& v : h.mass) hats += v;
  for (const interval& v : h.cell_mass) cells += v;
  EXPECT_LE(hats.inf(), total);
  EXPECT_GE(hats.sup(), total);
  EXPECT_LE(cells.inf(), total);
  EXPECT_GE(cells.sup(), total);
  EXPECT_LT(hats.width(), 1e-12);
}

// Every hat's floor lies under the density at every point of the hat's support,
// and is near the density's least value there (within the density's change
// across a cell, for this polynomial at most 4 h).
TEST(PlaneDensity, HatFloorsLieUnderTheDensity) {
  const auto f = [](double a, double b) { return a * a * a * b + 2 * b * b + 0.5; };
  const plane_density density(expression("y1^3*y2+2*y2^2+0.5"), {"y1", "y2"});
  const int m = 16;
  const double h = 1.0 / m;
  const hat_moments hats = enclose_hat_moments(density, m);
  ASSERT_EQ(hats.floor.size(), static_cast<std::size_t>((m + 1) * (m + 1)));
  for (int r = 0; r <= m; ++r) {
    for (int s = 0; s <= m; ++s) {
      const double fl = hats.floor[static_cast<std::size_t>(r * (m + 1) + s)];
      double least = INFINITY;
      for (int i = 0; i <= 8; ++i) {
        for (int j = 0; j <= 8; ++j) {
          const double a = std::clamp((r - 1 + i / 4.0) * h, 0.0, 1.0);
          const double b = std::clamp((s - 1 + j / 4.0) * h, 0.0, 1.0);
          least = std::min(least, f(a, b));
        }
      }
      EXPECT_LE(fl, least) << r << " " << s;
      EXPECT_GE(fl, least - 4 * h) << r << " " << s;
    }
  }
}

// The Brenier map of phi(x) = |x|^2 / 2 + 4 g(x1) g(x2), g(t) = t^2 (1 - t)^2:
// grad phi fixes the boundary of the square and phi is convex, so grad phi pushes
// the density det D^2 phi forward to the uniform one, optimally for the squared
// distance, at the cost int |grad phi(x) - x|^2 det D^2 phi(x) dx.
double g(double t) {
  return t * t * (1 - t) * (1 - t);
}
double g1(double t) {
  return 2 * t * (1 - t) * (1 - 2 * t);
}
double g2(double t) {
  return 2 - 12 * t + 12 * t * t;
}

double brenier_cost() {
  return square_integral([](double a, double b) {
    const double det =
        (1 + 4 * g2(a) * g(b)) * (1 + 4 * g(a) * g2(b)) - 16 * g1(a) * g1(a) * g1(b) * g1(b);
    const double d1 = 4 * g1(a) * g(b), d2 = 4 * g(a) * g1(b);
    return (d1 * d1 + d2 * d2) * det;
  });
}

const std::string kBrenierDensity =
    "(1+4*(2-12*x1+12*x1^2)*x2^2*(1-x2)^2)*(1+4*x1^2*(1-x1)^2*(2-12*x2+12*x2^2))"
    "-16*(2*x1*(1-x1)*(1-2*x1))^2*(2*x2*(1-x2)*(1-2*x2))^2";

struct exact_case {
  std::string name;
  plane_texts texts;
  double exact;
  double tol;   // the width refine must reach
  bool smooth;  // the cost has bounded second derivatives, refine's domain
};

std::vector<exact_case> cases() {
  // From uniform to 2(1 + y)/3 on each axis the quantile map is -1 + sqrt(1 + 3t):
  // W2^2 = 1/270 and W1 = 1/18 per axis.
  const std::string product = "4*(1+y1)*(1+y2)/9";
  // From 2(1 + x)/3 to 2(2 - y)/3 on each axis the quantiles are -1 + sqrt(1 + 3t)
  // and 2 - sqrt(4 - 3t).
  const double mirrored = 2.0 * line_integral([](double t) {
                            const double d = -1 + std::sqrt(1 + 3 * t) - (2 - std::sqrt(4 - 3 * t));
                            return d * d;
                          });
  return {
      {"squared distance, product", {"1", product, "(x1-y1)^2+(x2-y2)^2"}, 2.0 / 270.0, 2e-3, true},
      {"squared distance, products on both sides",
       {"4*(1+x1)*(1+x2)/9", "4*(2-y1)*(2-y2)/9", "(x1-y1)^2+(x2-y2)^2"},
       mirrored,
       2e-3,
       true},
      {"L1, product", {"1", product, "sqrt(sqr(x1-y1))+sqrt(sqr(x2-y2))"}, 1.0 / 9.0, 0.0, false},
      {"squared distance, Brenier map",
       {kBrenierDensity, "1", "(x1-y1)^2+(x2-y2)^2"},
       brenier_cost(),
       2e-3,
       true},
  };
}

TEST(PlaneRefine, EnclosesExactValues) {
  for (const exact_case& c : cases()) {
    if (!c.smooth) continue;
    SCOPED_TRACE(c.name);
    plane_problem problem;
    ASSERT_EQ(load_plane_problem(c.texts, problem), "");
    progress_bar quiet(nullptr);
    const transport_bounds b = plane_refine_bounds(problem, c.tol, quiet, 64);
    EXPECT_LE(b.value.inf(), c.exact);
    EXPECT_GE(b.value.sup(), c.exact);
    EXPECT_LE(b.value.width(), c.tol);
  }
}

// Each grid doubling should cut the width of the second-order method about four
// times on a smooth problem; at least three times is asked.
TEST(PlaneRefine, WidthFallsAtSecondOrder) {
  plane_problem problem;
  ASSERT_EQ(load_plane_problem({"1", "4*(1+y1)*(1+y2)/9", "(x1-y1)^2+(x2-y2)^2"}, problem), "");
  progress_bar quiet(nullptr);
  const double coarse = plane_refine_bounds(problem, 0.0, quiet, 16).value.width();
  const double fine = plane_refine_bounds(problem, 0.0, quiet, 32).value.width();
  EXPECT_LT(fine, coarse / 3);
}

// Between equal densities the optimal plan stays in place and the cost is 0; the
// upper bound's coupling carries most of each hat's mass onto the same hat by the
// identity, so it is far below the h^2 / 3 per side that coupling the hats
// independently costs.
TEST(PlaneRefine, UpperBoundNearZeroBetweenEqualDensities) {
  plane_problem problem;
  ASSERT_EQ(load_plane_problem({"4*(1+x1)*(1+x2)/9", "4*(1+y1)*(1+y2)/9", "(x1-y1)^2+(x2-y2)^2"},
                               problem),
            "");
  progress_bar quiet(nullptr);
  const int m = 32;
  const transport_bounds b = plane_refine_bounds(problem, 0.0, quiet, m);
  EXPECT_LE(b.value.inf(), 0.0);
  EXPECT_GE(b.value.sup(), 0.0);
  EXPECT_LT(b.value.sup(), 1.0 / (8.0 * m * m));
}

// Texts that split into two problems on a line and texts that do not (a factor
// or term in both axes, a constant no double holds).
TEST(PlaneSeparable, SplitsOnlyProductsAndSums) {
  const struct {
    plane_texts texts;
    bool splits;
  } table[] = {
      {{"1", "4*(1+y1)*(1+y2)/9", "sqrt(sqr(x1-y1))+sqrt(sqr(x2-y2))"}, true},
      {{"2*x2/(1+x1)/ln(2)", "1", "(x1-y1)^2"}, true},
      {{"4*x1*x2", "1", "(x1-y1)^2-(x2-y2)^2+3"}, true},
      {{"1", "(y1+y2)", "(x1-y1)^2+(x2-y2)^2"}, false},
      {{"1", "1", "sqrt((x1-y1)^2+(x2-y2)^2)"}, false},
      {{"1", "1", "x1*y2"}, false},
      // Constants that no double holds read back to the same enclosure from
      // their shortest text; a factor of constants alone is dropped.
      {{"1", "1", "0.1*(x1-y1)^2+(x2-y2)^2"}, true},
      {{"exp(x1)*exp(x2)/(2.718281828459045-1)^2", "1", "(x1-y1)^2"}, true},
      // exp of a sum is the product of the exps of its terms.
      {{"exp(x1+x2)/2.9524924420125597", "exp(2-y1-y2)/2.9524924420125597", "(x1-y1)^2"}, true},
      {{"exp(x1*x2)/1.3179021514544038", "1", "(x1-y1)^2"}, false},
      // The shortest text of 0.10000000000000000556 (above the double 0.1) is 0.1,
      // which lies below it: no text keeps that enclosure.
      {{"1", "1", "0.10000000000000000556*(x1-y1)^2+(x2-y2)^2"}, false},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.texts.mu + " | " + row.texts.nu + " | " + row.texts.cost);
    plane_problem problem;
    ASSERT_EQ(load_plane_problem(row.texts, problem), "");
    separable_split split;
    EXPECT_EQ(split_separable(problem, split), row.splits);
  }
}

// Product densities under costs summed over the axes, against closed forms: the
// sums of the axes' one-dimensional values.
TEST(PlaneSeparable, EnclosesExactValues) {
  const std::string product = "4*(1+y1)*(1+y2)/9";
  const double mirrored = line_integral([](double t) {
    const double d = -1 + std::sqrt(1 + 3 * t) - (2 - std::sqrt(4 - 3 * t));
    return d * d;
  });
  const double exponential = line_integral([](double t) {
    const double d = std::log(1 + t * (std::exp(1.0) - 1)) - t;
    return d * d;
  });
  const struct {
    plane_texts texts;
    double exact;
  } table[] = {
      {{"1", product, "sqrt(sqr(x1-y1))+sqrt(sqr(x2-y2))"}, 1.0 / 9.0},
      {{"1", product, "(x1-y1)^2+(x2-y2)^2"}, 1.0 / 135.0},
      {{"1", product, "sqrt(sqr(x1-y1))+(x2-y2)^2+1"}, 1.0 / 18.0 + 1.0 / 270.0 + 1.0},
      {{"4*(1+x1)*(1+x2)/9", "4*(2-y1)*(2-y2)/9", "(x1-y1)^2+(x2-y2)^2"}, 2 * mirrored},
      // exp(x1 + x2) / (e - 1)^2 against the uniform density: F^-1(t) is
      // ln(1 + t (e - 1)) on each axis.
      {{"exp(x1+x2)/2.9524924420125597", "1", "0.1*(x1-y1)^2+(x2-y2)^2"}, 1.1 * exponential},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.texts.cost);
    plane_problem problem;
    ASSERT_EQ(load_plane_problem(row.texts, problem), "");
    separable_split split;
    ASSERT_TRUE(split_separable(problem, split));
    progress_bar quiet(nullptr);
    transport_bounds b;
    ASSERT_TRUE(plane_separable_bounds(split, 1e-6, quiet, b));
    EXPECT_EQ(b.method, "separable");
    EXPECT_LE(b.value.inf(), row.exact);
    EXPECT_GE(b.value.sup(), row.exact);
    EXPECT_LE(b.value.width(), 1e-6);
  }
}

// An axis stopped above its share of the width (here by a time limit of 0 s)
// leaves a certified enclosure and a note that says the width was not reached
// and why.
TEST(PlaneSeparable, SaysWhenTheWidthIsNotReached) {
  plane_problem problem;
  ASSERT_EQ(load_plane_problem({"1", "4*(1+y1)*(1+y2)/9", "(x1-y1)^2+(x2-y2)^2"}, problem), "");
  separable_split split;
  ASSERT_TRUE(split_separable(problem, split));
  progress_bar out_of_time(nullptr, false, 0.0);
  transport_bounds b;
  ASSERT_TRUE(plane_separable_bounds(split, 1e-12, out_of_time, b));
  EXPECT_LE(b.value.inf(), 1.0 / 135.0);
  EXPECT_GE(b.value.sup(), 1.0 / 135.0);
  EXPECT_GT(b.value.width(), 1e-12);
  EXPECT_NE(b.note.find("; the width 1e-12 was not reached: axis 1 ("), std::string::npos)
      << b.note;
  EXPECT_NE(b.note.find("the tolerance was not reached"), std::string::npos) << b.note;
}

TEST(PlaneGrid, EnclosesExactValues) {
  for (const exact_case& c : cases()) {
    SCOPED_TRACE(c.name);
    plane_problem problem;
    ASSERT_EQ(load_plane_problem(c.texts, problem), "");
    progress_bar quiet(nullptr);
    const transport_bounds b = plane_grid_bounds(problem, 0.0, quiet, 32);
    EXPECT_LE(b.value.inf(), c.exact);
    EXPECT_GE(b.value.sup(), c.exact);
    EXPECT_TRUE(std::isfinite(b.value.width()));
  }
}

// A width the largest grid does not reach ends with a note that says so, for
// either method, and the enclosure still holds.
TEST(PlaneMethods, UnreachedWidthIsSaid) {
  plane_problem problem;
  ASSERT_EQ(load_plane_problem({}, problem), "");
  progress_bar quiet(nullptr);
  for (const transport_bounds& b : {plane_grid_bounds(problem, 1e-9, quiet, 16),
                                    plane_refine_bounds(problem, 1e-9, quiet, 16)}) {
    SCOPED_TRACE(b.method);
    EXPECT_NE(b.note.find("the width 1e-09 was not reached"), std::string::npos) << b.note;
    EXPECT_EQ(b.resolution, 16);
    EXPECT_LE(b.value.inf(), 1.0 / 135.0);
    EXPECT_GE(b.value.sup(), 1.0 / 135.0);
  }
}

}  // namespace
