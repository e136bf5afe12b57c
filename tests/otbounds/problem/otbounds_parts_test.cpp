// The pieces behind otbounds: validated integrals of a density, distribution and
// quantile enclosures, the sign proof of the mixed derivative, and decimal
// printing that keeps an enclosure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "expression/expression.h"
#include "interval/interval.h"
#include "otbounds/problem/decimal_text.h"
#include "otbounds/problem/density_integral.h"
#include "otbounds/problem/distribution.h"
#include "otbounds/problem/transport_problem.h"
#include "otbounds/proofs/sign_proof.h"
#include "tests/support/parsed_expression.h"

using namespace otbounds;

namespace {

struct integral_case {
  const char* name;
  const char* density;
  double a, b;
  interval exact;
  double width;  // the enclosure must be narrower than this
};

// 24 s^2 for s = (|2x - 1| - 1/2)+, written so that its natural enclosure is never
// negative: zero on [1/4, 3/4], mass 1.
constexpr const char* kMiddleHalfZero =
    "6*sqr(sqrt(sqr(2*x-1))-0.5+sqrt(sqr(sqrt(sqr(2*x-1))-0.5)))";

TEST(DensityIntegral, EnclosesKnownIntegralsTightly) {
  const interval one(1.0);
  const integral_case cases[] = {
      {"constant", "1", 0.0, 1.0, one, 1e-15},
      {"cubic", "3*x^2", 0.25, 0.75, power(interval(0.75), 3) - power(interval(0.25), 3), 1e-14},
      {"exponential", "exp(x)", 0.0, 1.0, exp(one) - one, 1e-12},
      {"sine", "sin(x)", 0.0, 0.5, one - cos(interval(0.5)), 1e-14},
      {"quotient", "1/(1+x)", 0.0, 1.0, log(interval(2.0)), 1e-9},
      {"square root at its singular end", "sqrt(x)", 0.0, 0.25,
       interval(2.0) / interval(3.0) * power(sqrt(interval(0.25)), 3), 1e-6},
      {"empty interval", "exp(x)", 0.5, 0.5, interval(0.0), 1e-300},
      // Kinks: each piece on one side of a kink integrates the smooth branch there.
      {"triangle across its kink", "2-2*sqrt(sqr(2*x-1))", 0.25, 0.75, interval(0.75), 1e-14},
      {"triangle on its rising side", "2-2*sqrt(sqr(2*x-1))", 0.1, 0.4,
       interval(2.0) * (power(interval(0.4), 2) - power(interval(0.1), 2)), 1e-14},
      {"triangle on its falling side", "2-2*sqrt(sqr(2*x-1))", 0.5, 0.9,
       interval(2.0) * (power(interval(0.5), 2) - power(interval(1.0) - interval(0.9), 2)), 1e-14},
      // Zero on [1/4, 3/4], 24 (1/4 - x)^2 below and 24 (x - 3/4)^2 above: the mass
      // on [a, b] is 32 (1/4 - a)^3 + 32 (b - 3/4)^3.
      {"zero on the middle half", kMiddleHalfZero, 0.2, 0.8,
       interval(32.0) *
           (power(interval(0.25) - interval(0.2), 3) + power(interval(0.8) - interval(0.75), 3)),
       1e-14},
      {"zero on the middle half, one side", kMiddleHalfZero, 0.0, 0.3, interval(0.5), 1e-14},
  };
  for (const integral_case& c : cases) {
    SCOPED_TRACE(c.name);
    const density_integral f(parsed(c.density), "x");
    const interval m = f.mass(c.a, c.b);
    EXPECT_FALSE(m.disjoint(c.exact)) << m.inf() << " " << m.sup();
    EXPECT_LE(m.width(), c.width);
  }
}

TEST(DensityIntegral, MassesOfCellsAddUpToTheWhole) {
  const density_integral f(parsed("(3/2)*(-(x^2)+1)"), "x");
  interval sum(0.0);
  for (int i = 0; i < 7; ++i) sum += f.mass(i / 7.0, (i + 1) / 7.0);
  EXPECT_TRUE(interval(1.0).subset(sum));
  EXPECT_LT(sum.width(), 1e-13);
}

TEST(Distribution, QuantilesOfTwoYAreSquareRootsWithProvedBrackets) {
  const density_integral f(parsed("2*x"), "x");
  const distribution d(f);
  EXPECT_TRUE(interval(1.0).subset(d.total()));
  for (double t : {1e-9, 0.01, 0.25, 0.5, 0.7, 0.999999, 1.0}) {
    SCOPED_TRACE(t);
    const interval q = d.quantile(t);
    EXPECT_FALSE(q.disjoint(sqrt(interval(t))));
    EXPECT_LT(q.width(), 1e-12);
    EXPECT_TRUE(q.inf() == 0.0 || d.cdf(q.inf()).sup() < t);
    EXPECT_TRUE(q.sup() == 1.0 || d.cdf(q.sup()).inf() >= t);
  }
  EXPECT_EQ(d.quantile(0.0).sup(), 0.0);
}

// The triangle 2 - 2|2x - 1| vanishes at both ends and has a kink at 1/2: Q(t) =
// sqrt(t/2) up to 1/2, 1 - sqrt((1 - t)/2) beyond. Its masses are those of the
// linear branches on either side, so the quantiles stay as narrow as a smooth
// density's, up to both ends.
TEST(Distribution, QuantilesOfTheTriangleAreNarrowUpToBothEnds) {
  const density_integral f(parsed("2-2*sqrt(sqr(2*x-1))"), "x");
  const distribution d(f);
  EXPECT_TRUE(interval(1.0).subset(d.total()));
  EXPECT_LT(d.total().width(), 1e-14);
  for (double t : {1e-9, 1e-6, 0.1, 0.49, 0.5, 0.5001, 0.9, 0.999, 0.999999}) {
    SCOPED_TRACE(t);
    const interval q = d.quantile(t);
    const interval exact =
        t <= 0.5 ? sqrt(interval(t) / interval(2.0))
                 : interval(1.0) - sqrt((interval(1.0) - interval(t)) / interval(2.0));
    EXPECT_FALSE(q.disjoint(exact));
    EXPECT_LT(q.width(), 1e-12);
    EXPECT_TRUE(q.inf() == 0.0 || d.cdf(q.inf()).sup() < t);
    EXPECT_TRUE(q.sup() == 1.0 || d.cdf(q.sup()).inf() >= t);
  }
}

// F(x) = 1/2 + (2x - 1)^3 / 2 is flat at 1/2: Newton has nothing to work with and
// bisection must still close in.
TEST(Distribution, QuantileWhereTheDensityVanishes) {
  const density_integral f(parsed("3*sqr(2*x-1)"), "x");
  const distribution d(f);
  const interval q = d.quantile(0.5);
  EXPECT_TRUE(interval(0.5).subset(q));
  EXPECT_LT(q.width(), 1e-3);
}

TEST(SignProof, DecidesTheMixedDerivativeOfCommonCosts) {
  const struct {
    const char* cost;
    sign_verdict verdict;
  } cases[] = {
      {"(x-y)^2", sign_verdict::proved},       {"sqrt(sqr(x-y)+1)", sign_verdict::proved},
      {"exp(x-y)", sign_verdict::proved},      {"x+y", sign_verdict::proved},
      {"-(x*y)", sign_verdict::proved},        {"x*y", sign_verdict::disproved},
      {"-((x-y)^2)", sign_verdict::disproved}, {"sqrt(sqr(x-y))", sign_verdict::undecided},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cost);
    const sign_outcome s = prove_mixed_derivative_nonpositive(parsed(c.cost), 500);
    EXPECT_EQ(s.verdict, c.verdict);
    EXPECT_GE(s.boxes, 1);
    EXPECT_LE(s.boxes, 500);
  }
}

// A kink inside the square is found by halving towards it, before the proof
// splits the boxes beside it: a few hundred boxes, not the budget of 20 000. A
// slope of the wrong sign away from the kink is still found.
TEST(SignProof, KinksInsideTheSquareEndTheProofEarly) {
  const struct {
    const char* cost;
    sign_verdict verdict;
  } cases[] = {
      {"sqrt(sqr(2*x-y-0.3))", sign_verdict::undecided},
      {"sqrt(sqr(x+y-1))", sign_verdict::undecided},
      {"(x-y+sqrt(sqr(x-y)))/2", sign_verdict::undecided},
      {"sqrt(sqr(x*y-0.2))", sign_verdict::disproved},  // d2c/dxdy = 1 where xy > 0.2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cost);
    const sign_outcome s = prove_mixed_derivative_nonpositive(parsed(c.cost));
    EXPECT_EQ(s.verdict, c.verdict);
    EXPECT_LE(s.boxes, 400);
  }
}

TEST(Report, DirectedDecimalsStillEnclose) {
  for (double v : {2.0 / 105.0, 1.0 / 3.0, -0.1, -25.0 / 84.0, 1e-300, 123456.789, 0.0}) {
    for (int digits : {3, 6, 10, 17}) {
      SCOPED_TRACE(std::to_string(v) + " " + std::to_string(digits));
      const double down = std::strtod(decimal_down(v, digits).c_str(), nullptr);
      const double up = std::strtod(decimal_up(v, digits).c_str(), nullptr);
      EXPECT_LE(down, v);
      EXPECT_GE(up, v);
      EXPECT_LE(up - down, 2.0 * std::pow(10.0, 1 - digits) * std::fabs(v));
    }
  }
  EXPECT_EQ(decimal_down(0.5, 17), "0.5");
  EXPECT_EQ(decimal_up(-INFINITY, 6), "-inf");
  EXPECT_EQ(decimal_down(1.0 / 3.0, 3), "0.333");
  EXPECT_EQ(decimal_up(1.0 / 3.0, 3), "0.334");
}

TEST(Report, DigitsFollowTheRelativeWidth) {
  EXPECT_EQ(digits_for(0.019, 0.02), 6);
  EXPECT_EQ(digits_for(0.0190476190, 0.0190476191), 11);
  EXPECT_EQ(digits_for(1.0, 1.0), 17);
  EXPECT_EQ(digits_for(0.0, 0.0), 6);
}

}  // namespace
