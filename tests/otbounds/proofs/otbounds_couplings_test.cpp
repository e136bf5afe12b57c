// Costs whose optimal coupling is monotone or antitone without the mixed-derivative
// sign being provable (kinks), or antitone: the proofs, the rewritings they rest
// on, and closed-form values that every enclosure must contain.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "domain/detail/eval.h"
#include "domain/domain.h"
#include "otbounds/cli/progress_bar.h"
#include "otbounds/cli/run.h"
#include "otbounds/methods/grid_method.h"
#include "otbounds/problem/transport_problem.h"
#include "otbounds/proofs/convexity_proof.h"
#include "otbounds/proofs/cost_rewriting.h"
#include "otbounds/proofs/coupling_proof.h"
#include "otbounds/proofs/smoothness.h"
#include "tests/support/otbounds_cli.h"
#include "tests/support/parsed_expression.h"

using namespace domain_detail;
using namespace otbounds;

namespace {

interval value_at(const expression& e, double x, double y, double t = 0.0) {
  domain box;
  box.intervals["x"] = interval(x);
  box.intervals["y"] = interval(y);
  box.intervals["t"] = interval(t);
  return eval_subtree(e.tree, static_cast<int>(e.tree.size()) - 1, box);
}

TEST(OtboundsRewriting, ReflectionEvaluatesTheFormulaAtOneMinusY) {
  const char* texts[] = {"(3/2)*(-(y^2)+1)", "x*y", "sqrt(sqr(x-y))", "-((x-y)^2)", "exp(x-2*y)"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const expression e = parsed(text);
    const expression r = reflected(e, "y");
    for (double x : {0.0, 0.25, 0.7}) {
      for (double y : {0.0, 0.125, 0.5, 1.0}) {
        const interval direct = value_at(e, x, 1.0 - y);  // 1 - y is exact for these y
        const interval mirrored = value_at(r, x, y);
        EXPECT_TRUE(direct.subset(mirrored) || mirrored.subset(direct))
            << x << " " << y << ": " << direct << " vs " << mirrored;
        EXPECT_LE(mirrored.width(), 1e-12);
      }
    }
  }
}

TEST(OtboundsRewriting, CostsOfTheDifferenceAreRecognisedAndOthersAreNot) {
  const struct {
    const char* cost;
    bool of_difference;
  } cases[] = {
      {"sqrt(sqr(x-y))", true},
      {"(x-y+sqrt(sqr(x-y)))/2", true},
      {"sin(y-x)+cosh(x-y)", true},
      {"sqrt(sqr(x-y))^3", true},
      {"x*y", false},
      {"(x-y)^2+x", false},
      {"sqrt(sqr(x-2*y))", false},
      {"exp(x)-y", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cost);
    const expression cost = parsed(c.cost);
    expression h;
    ASSERT_EQ(as_function_of_difference(cost, h), c.of_difference);
    if (!c.of_difference) continue;
    EXPECT_EQ(h.variables, std::set<std::string>{"t"});
    for (double x : {0.0, 0.25, 0.75}) {
      for (double y : {0.0, 0.5, 1.0}) {
        const interval direct = value_at(cost, x, y);
        const interval through_h = value_at(h, 0.0, 0.0, x - y);  // x - y exact here
        EXPECT_TRUE(direct.intersect(through_h).isEmpty() == false) << x << " " << y;
      }
    }
  }
}

// A branch puts u or -u in place of sqrt(sqr(u)); the root may be the operand
// itself. Values by hand at points of the branch's side.
TEST(OtboundsRewriting, BranchesReplaceAbsoluteValuesBySignedOperands) {
  const struct {
    const char* h;
    std::vector<int> signs;
    double t, value;
  } cases[] = {
      {"sqrt(sqr(t))", {1}, 0.5, 0.5},
      {"sqrt(sqr(t))", {-1}, -0.5, 0.5},
      {"sqrt(sqr(t))", {1}, -0.5, -0.5},  // off its side the branch is just t
      {"sqrt(sqr(t))^3", {1}, 0.5, 0.125},
      {"(t+sqrt(sqr(t)))/2", {-1}, -0.5, 0.0},
      {"2*sqrt(sqr(t-1/2))+sqrt(sqr(t))", {-1, 1}, 0.25, 0.75},
      {"sqrt(sqr(sqrt(sqr(t))-1/2))", {-1, -1}, -0.25, 0.25},  // inner, outer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.h);
    const expression h = parsed(c.h);
    const std::vector<int> at = absolute_values(h);
    ASSERT_EQ(at.size(), c.signs.size());
    const expression b = branch(h, at, c.signs);
    EXPECT_TRUE(absolute_values(b).empty()) << b.text;
    const interval v = value_at(b, 0.0, 0.0, c.t);
    EXPECT_TRUE(interval(c.value).subset(v)) << b.text << " at " << c.t << ": " << v;
  }
}

// The operand of each absolute value, as an expression of its own (values by hand).
TEST(OtboundsRewriting, AbsoluteValuesGiveTheirOperands) {
  const struct {
    const char* h;
    std::vector<double> values;  // of each operand at t = 0.25, in the tree's order
  } cases[] = {
      {"sqrt(sqr(t))", {0.25}},
      {"2*sqrt(sqr(t-1/2))+sqrt(sqr(t))^3", {-0.25, 0.25}},
      {"sqrt(sqr(sqrt(sqr(t-1))-1/2))", {-0.75, 0.25}},  // inner, outer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.h);
    const expression h = parsed(c.h);
    const std::vector<int> at = absolute_values(h);
    ASSERT_EQ(at.size(), c.values.size());
    for (std::size_t k = 0; k < at.size(); ++k) {
      const expression u = absolute_value_operand(h, at[k]);
      const interval v = value_at(u, 0.0, 0.0, 0.25);
      EXPECT_TRUE(interval(c.values[k]).subset(v)) << u.text << ": " << v;
    }
  }
}

TEST(OtboundsRewriting, SmoothnessFailsWhereAFormulaHasAKinkOrIsUndefined) {
  const struct {
    const char* text;
    double xa, xb;
    bool smooth;
  } cases[] = {
      {"sqrt(sqr(x))", 0.25, 0.5, true},
      {"sqrt(sqr(x))", -0.5, 0.5, false},
      {"sqrt(sqr(x))", 0.0, 0.5, false},
      {"sqrt(x)", -1.0, 1.0, false},
      {"ln(x)", 0.5, 2.0, true},
      {"1/x", -1.0, 1.0, false},
      {"x^(-2)", 0.5, 1.0, true},
      {"x^(-2)", 0.0, 1.0, false},
      {"tan(x)", 0.0, 1.0, true},
      {"tan(x)", 1.0, 2.0, false},
      {"sin(x)*exp(x)+x^3", -5.0, 5.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    domain box;
    box.intervals["x"] = interval(c.xa, c.xb);
    EXPECT_EQ(smooth_on(parsed(c.text).tree, box), c.smooth);
  }
}

TEST(OtboundsConvexity, ShapesOfFunctionsWithKinks) {
  const struct {
    const char* h;
    curvature shape;
    sign_verdict verdict;
    int kinks;  // checked when proved
  } cases[] = {
      {"sqrt(sqr(t))", curvature::convex, sign_verdict::proved, 1},
      {"sqrt(sqr(t))", curvature::concave, sign_verdict::disproved, 0},
      {"-(sqrt(sqr(t)))", curvature::concave, sign_verdict::proved, 1},
      {"(t+sqrt(sqr(t)))/2", curvature::convex, sign_verdict::proved, 1},
      {"sqrt(sqr(t))^3", curvature::convex, sign_verdict::proved, 1},
      {"sqrt(sqr(t))+sqrt(sqr(t-1/2))+t^2", curvature::convex, sign_verdict::proved, 2},
      {"t^2", curvature::convex, sign_verdict::proved, 0},
      {"-(t^2)", curvature::convex, sign_verdict::disproved, 0},
      {"sin(3*t)+t^2", curvature::concave, sign_verdict::disproved, 0},
      // Convex on each side, but the slope falls by 2 at 0.
      {"t^2-sqrt(sqr(t))", curvature::convex, sign_verdict::disproved, 0},
      {"t^2-sqrt(sqr(t))", curvature::concave, sign_verdict::disproved, 0},
      // Kinks that no dyadic piece isolates: h is the maximum of its two branches
      // there (or the minimum, for concave).
      {"sqrt(sqr(t-1/3))", curvature::convex, sign_verdict::proved, 1},
      {"exp(sqrt(sqr(t-1/3)))+sqrt(sqr(t+1/5))", curvature::convex, sign_verdict::proved, 2},
      // |u|^3 = max(u^3, -u^3) near 1/5 fails (-u^3 is not convex there), but
      // |u|^3 is a convex non-decreasing power of |u|, u affine.
      {"sqrt(sqr(t+1/5))^3", curvature::convex, sign_verdict::proved, 1},
      {"-(sqrt(sqr(t-1/3)))", curvature::concave, sign_verdict::proved, 1},
      {"t^2-sqrt(sqr(t-1/3))", curvature::convex, sign_verdict::undecided, 0},
      // Not a maximum: sqr is not monotone; cos is not.
      {"cos(sqrt(sqr(t-1/3)))", curvature::concave, sign_verdict::undecided, 0},
      // |t|^(3/2) and like powers |u|^p, p >= 1: h'' is unbounded at the kink, so
      // they are proved as powers of |u|, u affine, without derivatives.
      {"sqrt(sqrt(sqr(t))^3)", curvature::convex, sign_verdict::proved, 1},
      {"sqrt(sqrt(sqr(t)))^3", curvature::convex, sign_verdict::proved, 1},
      {"sqrt(sqr(t))*sqrt(sqrt(sqr(t)))", curvature::convex, sign_verdict::proved, 1},
      {"2*sqrt(sqrt(sqr(1/3-t/2)))^5/3", curvature::convex, sign_verdict::proved, 1},
      {"sqrt(sqrt(sqr(t-3)))^3", curvature::convex, sign_verdict::proved, 0},
      {"-(sqrt(sqrt(sqr(t)))^3)", curvature::concave, sign_verdict::proved, 1},
      {"(-2)*sqrt(sqrt(sqr(t)))^3", curvature::concave, sign_verdict::proved, 1},
      // Not convex (or not concave) next to the kink: never proved.
      {"-(sqrt(sqrt(sqr(t)))^3)", curvature::convex, sign_verdict::disproved, 0},
      {"(-2)*sqrt(sqrt(sqr(t)))^3", curvature::convex, sign_verdict::disproved, 0},
      {"sqrt(sqrt(sqr(t)))^3", curvature::concave, sign_verdict::disproved, 0},
      {"sqrt(sqrt(sqr(t)))", curvature::convex, sign_verdict::disproved, 0},   // |t|^(1/2)
      {"sqrt(sqrt(sqr(t)))", curvature::concave, sign_verdict::undecided, 0},  // a cusp
      {"sqrt(sqr(t))*sqrt(sqrt(sqr(t-1/3)))", curvature::convex, sign_verdict::disproved, 0},
      {"sqrt(sqr(t))^3-sqrt(sqr(t))", curvature::convex, sign_verdict::disproved, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.h);
    const convexity_outcome o = prove_shape(parsed(c.h), c.shape, -1.0, 1.0);
    EXPECT_EQ(o.verdict, c.verdict);
    if (c.verdict == sign_verdict::proved) {
      EXPECT_EQ(o.kinks, c.kinks);
    }
  }
}

// Across a kink the formula of d2c/dxdy says nothing about the cost (its mixed
// derivative is a measure on the kink): the sign proofs must not succeed there,
// whatever the formula's enclosures say off the kink. -|x-y| has +2 delta(x-y)
// >= 0 on the diagonal, so a comonotone verdict would be wrong.
TEST(OtboundsCouplings, MixedDerivativeProofsDoNotCrossKinks) {
  const char* kinks[] = {"-(sqrt(sqr(x-y)))", "sqrt(sqr(x-y))", "(x-y+sqrt(sqr(x-y)))/2",
                         "sqrt(sqr(x+y-1))", "sqrt(sqr(x-y-1/3))"};
  for (const char* cost : kinks) {
    SCOPED_TRACE(cost);
    for (coupling kind : {coupling::comonotone, coupling::antitone}) {
      EXPECT_FALSE(prove_by_mixed_derivative(parsed(cost), kind).proved);
    }
  }
}

// The golden-ratio root a = (sqrt(5) - 1) / 2 of a^2 = 1 - a, at 256 bits:
// returns (5/3) a - 3/2 rounded outward to doubles.
interval antitone_kink_reference() {
  mpfr_t a, r;
  mpfr_inits2(256, a, r, static_cast<mpfr_ptr>(nullptr));
  mpfr_sqrt_ui(a, 5, MPFR_RNDN);
  mpfr_sub_ui(a, a, 1, MPFR_RNDN);
  mpfr_div_ui(a, a, 2, MPFR_RNDN);
  mpfr_mul_ui(r, a, 5, MPFR_RNDN);
  mpfr_div_ui(r, r, 3, MPFR_RNDN);
  mpfr_sub_d(r, r, 1.5, MPFR_RNDN);
  const interval out(mpfr_get_d(r, MPFR_RNDD), mpfr_get_d(r, MPFR_RNDU));
  mpfr_clears(a, r, static_cast<mpfr_ptr>(nullptr));
  // The three roundings to nearest at 256 bits move r by far less than a double's
  // last place; widen by one ulp of 1 to cover them.
  return interval(out.inf() - 0x1p-52, out.sup() + 0x1p-52);
}

// Exact costs, by hand from the rearrangements. Comonotone: the cost of
// |x - y| is W1 = integral |F - G|; with X = F^-1(U), Y = G^-1(U) the others are
// expectations over U uniform. Antitone: Y = G^-1(1 - U). Driver's nu has
// G(y) = (3y - y^3)/2 >= y, mean 3/8; 2y has G^-1(s) = sqrt(s); 6x(1-x) has
// F(x) = 3x^2 - 2x^3, which meets G(x) = x at 1/2.
struct closed_form {
  const char* name;
  const char* mu;
  const char* nu;
  const char* cost;
  const char* method;  // what auto must pick
  double numerator, denominator;
};

const closed_form kClosedForms[] = {
    // -(x-y)^2 = -x^2 - y^2 + 2xy: the antitone coupling has the least E[XY].
    {"antitone driver", "1", "(3/2)*(-(y^2)+1)", "-((x-y)^2)", "antitone", -25, 84},
    {"antitone uniform", "1", "1", "-((x-y)^2)", "antitone", -1, 3},  // -E(2U-1)^2
    {"antitone 2y", "1", "2*y", "-((x-y)^2)", "antitone", -3, 10},    // 1/3 - 8/15 + 1/2
    {"xy uniform", "1", "1", "x*y", "antitone", 1, 6},                // E U(1-U)
    {"xy 2y", "1", "2*y", "x*y", "antitone", 4, 15},                  // B(2, 3/2)
    {"W1 driver", "1", "(3/2)*(-(y^2)+1)", "sqrt(sqr(x-y))", "monotone", 1, 8},
    {"W1 2y", "1", "2*y", "sqrt(sqr(x-y))", "monotone", 1, 6},               // x - x^2
    {"W1 crossing", "6*x*(1-x)", "1", "sqrt(sqr(x-y))", "monotone", 1, 16},  // 2 * 1/32
    {"W1 written y-x", "6*x*(1-x)", "1", "sqrt(sqr(y-x))", "monotone", 1, 16},
    {"positive part driver", "1", "(3/2)*(-(y^2)+1)", "(x-y+sqrt(sqr(x-y)))/2", "monotone", 1,
     8},  // E X - E Y
    {"positive part crossing", "6*x*(1-x)", "1", "(x-y+sqrt(sqr(x-y)))/2", "monotone", 1, 32},
    {"cube of |x-y|", "1", "2*y", "sqrt(sqr(x-y))^3", "monotone", 1, 140},  // E(sqrt U - U)^3
    {"-|x-y| uniform", "1", "1", "-(sqrt(sqr(x-y)))", "antitone", -1, 2},   // -E|2U-1|
    // -E|2U-1|^(3/2) = -integral over [-1, 1] of |v|^(3/2) dv / 2 = -2/5.
    {"-|x-y|^(3/2) uniform", "1", "1", "-(sqrt(sqrt(sqr(x-y)))^3)", "antitone", -2, 5},
    // Equal densities: the plan runs along the kink x = y.
    {"W1 equal", "6*x*(1-x)", "6*y*(1-y)", "sqrt(sqr(x-y))", "monotone", 0, 1},
    {"positive part equal", "2*x", "2*y", "(x-y+sqrt(sqr(x-y)))/2", "monotone", 0, 1},
    // A kink at x - y = 1/3, which no dyadic point isolates: X = Y = U.
    {"shifted kink uniform", "1", "1", "sqrt(sqr(x-y-1/3))", "monotone", 1, 3},
    // x = U, y = sqrt(U): E|U - sqrt(U) + 1/3|, where U - sqrt(U) >= -1/4 > -1/3,
    // is 1/2 - 2/3 + 1/3 = 1/6.
    {"shifted kink 2y", "1", "2*y", "sqrt(sqr(x-y+1/3))", "monotone", 1, 6},
};

TEST(OtboundsCouplings, ClosedFormsAreEnclosedNarrowlyByTheMethodAutoPicks) {
  for (const closed_form& c : kClosedForms) {
    SCOPED_TRACE(c.name);
    const cli_outcome o = run_cli({"--json", "--mu", c.mu, "--nu", c.nu, "--cost", c.cost});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(json_text(o.out, "method"), c.method) << o.out;
    const interval exact = interval(c.numerator) / interval(c.denominator);
    EXPECT_LE(json_value(o.out, "lower"), exact.inf()) << o.out;
    EXPECT_GE(json_value(o.out, "upper"), exact.sup()) << o.out;
    EXPECT_LE(json_value(o.out, "width"), 1e-6) << o.out;
  }
}

// -|x-y| between the uniform law and 2y: the antitone plan sends u to
// sqrt(1 - u), which crosses the kink at the golden-ratio root a. The value
// -(integral |u - sqrt(1 - u)|) is (5/3) a - 3/2.
TEST(OtboundsCouplings, AntitoneKinkInsideTheSquare) {
  const interval exact = antitone_kink_reference();
  for (const char* tol : {"1e-6", "1e-9"}) {
    SCOPED_TRACE(tol);
    const cli_outcome o =
        run_cli({"--json", "--nu", "2*y", "--cost", "-(sqrt(sqr(x-y)))", "--tol", tol});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(json_text(o.out, "method"), "antitone");
    EXPECT_LE(json_value(o.out, "lower"), exact.inf()) << o.out;
    EXPECT_GE(json_value(o.out, "upper"), exact.sup()) << o.out;
    EXPECT_LE(json_value(o.out, "width"), std::strtod(tol, nullptr)) << o.out;
  }
}

// A value computed at 256 bits with rounding to nearest, rounded outward to
// doubles and widened by 2^-60, far more than the few roundings at 256 bits.
interval outward(const mpfr_t r) {
  return interval(mpfr_get_d(r, MPFR_RNDD) - 0x1p-60, mpfr_get_d(r, MPFR_RNDU) + 0x1p-60);
}

// Driver's densities, cost |x - y|^(3/2): with t = G(y), |t - G^-1(t)| = G(y) - y =
// y(1 - y^2)/2 and dt = (3/2)(1 - y^2) dy, so the cost is
// (3/2) 2^(-3/2) integral y^(3/2) (1 - y^2)^(5/2) dy, and s = y^2 turns the
// integral into B(5/4, 7/2)/2: (3/8) 2^(-1/2) Gamma(5/4) Gamma(7/2) / Gamma(19/4).
interval power_driver_reference() {
  mpfr_t r, g;
  mpfr_inits2(256, r, g, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_d(g, 1.25, MPFR_RNDN);
  mpfr_gamma(r, g, MPFR_RNDN);
  mpfr_set_d(g, 3.5, MPFR_RNDN);
  mpfr_gamma(g, g, MPFR_RNDN);
  mpfr_mul(r, r, g, MPFR_RNDN);
  mpfr_set_d(g, 4.75, MPFR_RNDN);
  mpfr_gamma(g, g, MPFR_RNDN);
  mpfr_div(r, r, g, MPFR_RNDN);
  mpfr_set_ui(g, 2, MPFR_RNDN);
  mpfr_sqrt(g, g, MPFR_RNDN);
  mpfr_div(r, r, g, MPFR_RNDN);
  mpfr_mul_d(r, r, 0.375, MPFR_RNDN);
  const interval out = outward(r);
  mpfr_clears(r, g, static_cast<mpfr_ptr>(nullptr));
  return out;
}

// Uniform to 2y, cost |x - y|^(3/2): integral (sqrt(t) - t)^(3/2) dt, t = s^2, is
// 2 B(7/2, 5/2) = 2 Gamma(7/2) Gamma(5/2) / Gamma(6) = 3 pi / 128.
interval power_2y_reference() {
  mpfr_t r;
  mpfr_init2(r, 256);
  mpfr_const_pi(r, MPFR_RNDN);
  mpfr_mul_ui(r, r, 3, MPFR_RNDN);
  mpfr_div_ui(r, r, 128, MPFR_RNDN);
  const interval out = outward(r);
  mpfr_clear(r);
  return out;
}

interval rational(double numerator, double denominator) {
  return interval(numerator) / interval(denominator);
}

// Powers |u|^p of an affine u, p >= 1, whose second derivative is unbounded at the
// kink or whose kink no dyadic point isolates: auto must prove the comonotone
// coupling and reach 1e-6. |x - y - 1/5|^3: with the driver's densities
// x - y = G(y) - y <= 2/(3 sqrt 3) < 1/5 (no kink crossed), the cost is
// integral (1/5 - (y - y^3)/2)^3 (3/2)(1 - y^2) dy = 73/56000; with 2y,
// x - y = s^2 - s, the cost is integral (s - s^2 + 1/5)^3 2s ds = 193/3500.
TEST(OtboundsCouplings, PowersOfTheDistanceAreEnclosedByTheMonotoneMethod) {
  const char* driver = "(3/2)*(-(y^2)+1)";
  const struct {
    const char* name;
    const char* nu;
    const char* cost;
    interval exact;
  } cases[] = {
      {"3/2 driver", driver, "sqrt(sqrt(sqr(x-y)))^3", power_driver_reference()},
      {"3/2 driver product", driver, "sqrt(sqr(x-y))*sqrt(sqrt(sqr(x-y)))",
       power_driver_reference()},
      {"3/2 driver root of cube", driver, "sqrt(sqrt(sqr(x-y))^3)", power_driver_reference()},
      {"3/2 2y", "2*y", "sqrt(sqrt(sqr(x-y)))^3", power_2y_reference()},
      {"3/2 2y product", "2*y", "sqrt(sqr(y-x))*sqrt(sqrt(sqr(x-y)))", power_2y_reference()},
      {"3/2 2y root of cube", "2*y", "sqrt(sqrt(sqr(y-x))^3)", power_2y_reference()},
      {"shifted cube driver", driver, "sqrt(sqr(x-y-1/5))^3", rational(73, 56000)},
      {"shifted cube 2y", "2*y", "sqrt(sqr(x-y-1/5))^3", rational(193, 3500)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cli_outcome o = run_cli({"--json", "--nu", c.nu, "--cost", c.cost});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(json_text(o.out, "method"), "monotone") << o.out;
    EXPECT_NE(json_text(o.out, "note").find("convex on [-1, 1]"), std::string::npos) << o.out;
    EXPECT_LE(json_value(o.out, "lower"), c.exact.inf()) << o.out;
    EXPECT_GE(json_value(o.out, "upper"), c.exact.sup()) << o.out;
    EXPECT_LE(json_value(o.out, "width"), 1e-6) << o.out;
  }
}

// Costs h(x - y) with a kink and h not convex (nor concave) are never given a
// coupling proof: |x - y|^(1/2) has a cusp, |x - y|^3 - |x - y| a slope that falls
// by 2 at 0, |x - y| |x - y - 1/3|^(1/2) a cusp at 1/3.
TEST(OtboundsCouplings, KinksOfCostsThatAreNotConvexAreNotProved) {
  const char* costs[] = {"sqrt(sqrt(sqr(x-y)))", "sqrt(sqr(x-y))^3-sqrt(sqr(x-y))",
                         "sqrt(sqr(x-y))*sqrt(sqrt(sqr(x-y-1/3)))"};
  for (const char* cost : costs) {
    SCOPED_TRACE(cost);
    for (coupling kind : {coupling::comonotone, coupling::antitone}) {
      EXPECT_FALSE(prove_by_difference(parsed(cost), kind).proved);
    }
  }
}

TEST(OtboundsCouplings, RequestedMethodsNameTheirProof) {
  const struct {
    const char* method;
    const char* cost;
    const char* words;
  } cases[] = {
      {"antitone", "x*y", "d2c/dxdy >= 0 proved"},
      {"monotone", "sqrt(sqr(x-y))", "with h(t) = sqrt(sqr(t)) convex on [-1, 1]"},
      {"antitone", "-(sqrt(sqr(x-y)))", "concave on [-1, 1]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cost);
    const cli_outcome o = run_cli({"--json", "--method", c.method, "--cost", c.cost});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(json_text(o.out, "method"), c.method);
    EXPECT_NE(o.out.find(c.words), std::string::npos) << o.out;
  }
}

// A cost with no provable monotone or antitone coupling falls back to refine and
// says which proofs failed.
TEST(OtboundsCouplings, AutoFallsBackToRefineAndSaysWhy) {
  const cli_outcome o = run_cli({"--json", "--cost", "sin(3*(x-y))", "--tol", "1e-3"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(json_text(o.out, "method"), "refine");
  const std::string note = json_text(o.out, "note");
  for (const char* words : {"d2c/dxdy", "convex", "concave", "refine"}) {
    EXPECT_NE(note.find(words), std::string::npos) << words << ": " << note;
  }
}

// The progress bar names the proofs and then the quadrature's refinement.
TEST(OtboundsCouplings, ProgressShowsTheProofsAndTheRefinement) {
  const struct {
    const char* cost;
    const char* proof;
  } cases[] = {
      {"-((x-y)^2)", "sign proof"},
      {"sqrt(sqr(x-y))", "convexity proof"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cost);
    const cli_outcome o = run_cli({"--progress", "--cost", c.cost}, true);
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.err.find(c.proof), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("% quadrature"), std::string::npos) << o.err;
    EXPECT_EQ(o.out.find('%'), std::string::npos);
  }
}

std::string decimal(double v) {
  std::ostringstream s;
  s.precision(17);
  s << v;
  return s.str();
}

// Random densities 1 + e (2x - 1) (|e| < 1, mass exactly 1) and random costs of the
// classes: every method's enclosure contains the one true cost, so each must meet
// the grid's.
TEST(OtboundsCouplings, RandomProblemsAgreeWithTheGrid) {
  std::mt19937 random(20261217);
  std::uniform_int_distribution<int> eighths(-7, 7);
  std::uniform_int_distribution<int> weights(1, 8);
  const auto e = [&]() { return decimal(eighths(random) / 8.0); };
  const auto w = [&]() { return decimal(weights(random) / 4.0); };
  progress_bar quiet(nullptr);
  for (int k = 0; k < 8; ++k) {
    const std::string mu = "1+(" + e() + ")*(2*x-1)";
    const std::string nu = "1+(" + e() + ")*(2*y-1)";
    const std::string convex = w() + "*sqrt(sqr(x-y))+" + w() + "*sqr(x-y)+" + w() +
                               "*sqrt(sqr(x-y-1/4))+" + w() + "*sqrt(sqr(y-x-0.3))";
    const struct {
      std::string cost;
      const char* method;
    } costs[] = {
        {convex, "monotone"},
        {"-(" + convex + ")", "antitone"},
        {w() + "*x*y+" + w() + "*sqr(x+y)", "antitone"},
    };
    for (const auto& c : costs) {
      SCOPED_TRACE(mu + " | " + nu + " | " + c.cost);
      const cli_outcome o = run_cli({"--json", "--mu", mu, "--nu", nu, "--cost", c.cost});
      ASSERT_EQ(o.status, 0) << o.err;
      EXPECT_EQ(json_text(o.out, "method"), c.method);
      EXPECT_LE(json_value(o.out, "width"), 1e-6);
      problem_texts texts{mu, nu, c.cost};
      transport_problem problem;
      ASSERT_EQ(load_problem(texts, problem), "");
      lp_outcome written;
      const interval grid = grid_bounds(problem, 40, "", written, quiet).value;
      EXPECT_LE(json_value(o.out, "lower"), grid.sup());
      EXPECT_GE(json_value(o.out, "upper"), grid.inf());
    }
  }
}

}  // namespace
