// The four problems with known optimal-transport costs: every method must enclose
// the exact value, auto must pick the right method, and the widths must meet
// their targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interval/interval.h"
#include "otbounds/cli/progress_bar.h"
#include "otbounds/methods/grid_method.h"
#include "otbounds/methods/monotone_method.h"
#include "otbounds/problem/transport_problem.h"
#include "otbounds/proofs/sign_proof.h"

using namespace otbounds;

namespace {

struct known_case {
  const char* name;
  const char* mu;
  const char* nu;
  const char* cost;
  double numerator, denominator;  // the exact cost, numerator / denominator
  bool monotone;                  // the mixed derivative of the cost is <= 0
};

const known_case kCases[] = {
    {"driver", "1", "(3/2)*(-(y^2)+1)", "(x-y)^2", 2, 105, true},
    {"uniform to 2y", "1", "2*y", "(x-y)^2", 1, 30, true},
    {"antitone", "1", "(3/2)*(-(y^2)+1)", "-((x-y)^2)", -25, 84, false},
    {"identical", "1", "1", "(x-y)^2", 0, 1, true},
};

transport_problem load(const known_case& c) {
  problem_texts texts;
  texts.mu = c.mu;
  texts.nu = c.nu;
  texts.cost = c.cost;
  transport_problem problem;
  EXPECT_EQ(load_problem(texts, problem), "");
  return problem;
}

// [lo, hi] contains the whole enclosure of numerator / denominator.
testing::AssertionResult encloses(const interval& bounds, const known_case& c) {
  const interval exact = interval(c.numerator) / interval(c.denominator);
  if (bounds.inf() <= exact.inf() && exact.sup() <= bounds.sup()) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "[" << bounds.inf() << ", " << bounds.sup() << "] misses "
                                     << c.numerator << "/" << c.denominator;
}

TEST(OtboundsTargets, SignProofSeparatesTheCases) {
  for (const known_case& c : kCases) {
    SCOPED_TRACE(c.name);
    const sign_outcome s = prove_mixed_derivative_nonpositive(load(c).cost);
    EXPECT_EQ(s.verdict, c.monotone ? sign_verdict::proved : sign_verdict::disproved);
  }
}

TEST(OtboundsTargets, GridEnclosesEveryExactValueAndNarrowsWithN) {
  progress_bar quiet(nullptr);
  for (const known_case& c : kCases) {
    SCOPED_TRACE(c.name);
    const transport_problem problem = load(c);
    double previous = 1e300;
    for (int n : {5, 20, 60}) {
      SCOPED_TRACE(n);
      lp_outcome written;
      const transport_bounds b = grid_bounds(problem, n, "", written, quiet);
      EXPECT_FALSE(written.written);
      EXPECT_EQ(b.method, "grid");
      EXPECT_EQ(b.resolution, n);
      EXPECT_TRUE(encloses(b.value, c));
      EXPECT_LT(b.value.width(), previous);
      previous = b.value.width();
    }
  }
}

TEST(OtboundsTargets, MonotoneEnclosesTheMonotoneCasesBelowTheTolerance) {
  progress_bar quiet(nullptr);
  for (const known_case& c : kCases) {
    if (!c.monotone) continue;
    SCOPED_TRACE(c.name);
    for (double tol : {1e-6, 1e-9}) {
      SCOPED_TRACE(tol);
      const transport_bounds b = monotone_bounds(load(c), tol, quiet);
      EXPECT_EQ(b.method, "monotone");
      EXPECT_TRUE(encloses(b.value, c));
      EXPECT_LT(b.value.width(), tol);
    }
  }
}

// Densities that vanish inside [0, 1] or at its ends, where a quantile has an
// infinite slope or jumps, and densities with kinks: the quadrature must still
// reach a fine tolerance and enclose the closed form.
TEST(OtboundsTargets, MonotoneReachesFineTolerancesWhereDensitiesVanish) {
  const known_case cases[] = {
      // Q1 - t = (cbrt(2t - 1) - (2t - 1)) / 2.
      {"zero at one half, to the uniform", "3*(2*x-1)^2", "1", "(x-y)^2", 2, 105, true},
      // By symmetry twice the integral of F - G over [0, 1/2].
      {"zero at one half, to the triangle", "3*(2*x-1)^2", "2-2*sqrt(sqr(2*y-1))", "sqrt(sqr(x-y))",
       5, 24, false},
      // Zero on [1/4, 3/4]: the integral of |F(x) - x|.
      {"zero on the middle half, to the uniform",
       "6*sqr(sqrt(sqr(2*x-1))-0.5+sqrt(sqr(sqrt(sqr(2*x-1))-0.5)))", "1", "sqrt(sqr(x-y))", 3, 16,
       false},
  };
  progress_bar quiet(nullptr);
  for (const known_case& c : cases) {
    SCOPED_TRACE(c.name);
    const transport_bounds b = monotone_bounds(load(c), 1e-9, quiet);
    EXPECT_TRUE(encloses(b.value, c));
    EXPECT_LT(b.value.width(), 1e-9);
  }
}

// On the antitone case the comonotone value is (x-y)^2's 2/105 negated, far from
// the true -25/84: the sign proof is what keeps the monotone method honest.
TEST(OtboundsTargets, ComonotoneValueIsWrongWhenTheSignConditionFails) {
  progress_bar quiet(nullptr);
  const transport_bounds b = monotone_bounds(load(kCases[2]), 1e-6, quiet);
  EXPECT_FALSE(encloses(b.value, kCases[2]));
  EXPECT_LT(b.value.sup(), -0.019);
  EXPECT_GT(b.value.inf(), -0.0191);
}

TEST(OtboundsTargets, GridAtThreeHundredCellsIsNarrowOnTheDriversProblem) {
  progress_bar quiet(nullptr);
  lp_outcome written;
  const transport_bounds b = grid_bounds(load(kCases[0]), 300, "", written, quiet);
  EXPECT_TRUE(encloses(b.value, kCases[0]));
  EXPECT_LT(b.value.width(), 5e-3);
}

// Problems without a known value: every enclosure contains the same true cost, so
// grids of different sizes and the monotone method (where it applies) must agree.
TEST(OtboundsTargets, EnclosuresOfOtherProblemsOverlap) {
  const struct {
    const char* mu;
    const char* nu;
    const char* cost;
  } cases[] = {
      {"6*x*(1-x)", "2*y", "sqrt(sqr(x-y)+1)"},
      {"exp(x)/(exp(1)-1)", "(3/2)*(-(y^2)+1)", "exp(x-y)"},
      {"2*x", "3*sqr(2*y-1)", "sin(3*x*y)"},
  };
  progress_bar quiet(nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cost);
    problem_texts texts;
    texts.mu = c.mu;
    texts.nu = c.nu;
    texts.cost = c.cost;
    transport_problem problem;
    ASSERT_EQ(load_problem(texts, problem), "");
    std::vector<interval> found;
    lp_outcome written;
    for (int n : {10, 40}) found.push_back(grid_bounds(problem, n, "", written, quiet).value);
    if (prove_mixed_derivative_nonpositive(problem.cost).verdict == sign_verdict::proved) {
      found.push_back(monotone_bounds(problem, 1e-8, quiet).value);
      EXPECT_LT(found.back().width(), 1e-8);
    }
    interval common = found.front();
    for (const interval& v : found) common = common.intersect(v);
    EXPECT_FALSE(common.isEmpty());
  }
}

}  // namespace
