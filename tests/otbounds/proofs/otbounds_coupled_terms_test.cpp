// Costs h(a(x) + b(y)) with h convex or concave and a, b monotone, plus terms in x
// or y alone: the reading of the cost as such terms, the coupling proof that rests
// on it (and its refusals), and closed-form values that every enclosure must
// contain.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "domain/detail/eval.h"
#include "domain/domain.h"
#include "otbounds/cli/progress_bar.h"
#include "otbounds/methods/grid_method.h"
#include "otbounds/problem/transport_problem.h"
#include "otbounds/proofs/cost_rewriting.h"
#include "otbounds/proofs/coupling_proof.h"
#include "otbounds/proofs/monotonicity_proof.h"
#include "tests/support/otbounds_cli.h"
#include "tests/support/parsed_expression.h"

using namespace domain_detail;
using namespace otbounds;

namespace {

interval value_at(const expression& e, const interval& x, const interval& y, const interval& t) {
  domain box;
  box.intervals["x"] = x;
  box.intervals["y"] = y;
  box.intervals["t"] = t;
  return eval_subtree(e.tree, static_cast<int>(e.tree.size()) - 1, box);
}

// Each cost is separable + s k h(a(x) + b(y)) with the separable part and k known
// by hand; the reading must give s, and h, a, b whose values rebuild the cost.
TEST(OtboundsCoupledTerms, ReadingsRebuildTheCost) {
  const struct {
    const char* cost;
    const char* separable;
    int sign;
    double k;
  } cases[] = {
      {"sqrt(sqr(x+y-1))", "0", 1, 1.0},
      {"(x+y-1+sqrt(sqr(x+y-1)))/2", "(x+y-1)/2", 1, 0.5},
      {"(x+y+sqrt(sqr(x-y)))/2", "(x+y)/2", 1, 0.5},
      {"exp(x)-3*sqrt(sqr(x^2-y))", "exp(x)", -1, 3.0},
      {"-(sqrt(sqr(2*x-y-0.3)))/2", "0", -1, 0.5},
      {"cos(x+exp(y))+y", "y", 1, 1.0},
      {"y-(x/(-4)-sqrt(y))^3", "y", -1, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cost);
    const expression cost = parsed(c.cost);
    const expression separable = parsed(c.separable);
    std::vector<coupled_term> terms;
    ASSERT_TRUE(as_coupled_terms(cost, terms));
    ASSERT_EQ(terms.size(), 1u);
    const coupled_term& term = terms.front();
    EXPECT_EQ(term.sign, c.sign);
    EXPECT_EQ(term.a.variables, std::set<std::string>{"x"}) << term.a.text;
    EXPECT_EQ(term.b.variables, std::set<std::string>{"y"}) << term.b.text;
    EXPECT_EQ(term.h.variables, std::set<std::string>{"t"}) << term.h.text;
    for (double x : {0.0, 0.3, 0.75, 1.0}) {
      for (double y : {0.0, 0.2, 0.5, 1.0}) {
        const interval ix(x), iy(y);
        const interval u = value_at(term.a, ix, iy, 0.0) + value_at(term.b, ix, iy, 0.0);
        const interval rebuilt =
            value_at(separable, ix, iy, 0.0) + interval(c.sign * c.k) * value_at(term.h, ix, iy, u);
        const interval direct = value_at(cost, ix, iy, 0.0);
        EXPECT_FALSE(direct.intersect(rebuilt).isEmpty()) << x << " " << y;
        EXPECT_LE(rebuilt.width(), 1e-12) << x << " " << y;
      }
    }
  }
}

TEST(OtboundsCoupledTerms, CostsOfOtherShapesAreNotRead) {
  const char* costs[] = {
      "x*y",                     // a product of x and y
      "sqrt(sqr(x*y-0.2))",      // its kink is no curve a(x) + b(y) = c
      "exp(x)+sin(y)",           // separable: no term holds both
      "(x-y)*(x+y)",             // x and y under a product of two parts
      "sqrt(sqr(x-y))*x",        // x outside the term's argument
      "sqrt(sqr(x-y))*(y-1/2)",  // a factor of unknown sign holding y
      "exp(x*(y+1))+sqr(x-y)",   // one term of the two is not of the form
      "sqrt(sqr(x-y))/(x+1)+y",  // a divisor in x
  };
  for (const char* text : costs) {
    SCOPED_TRACE(text);
    std::vector<coupled_term> terms;
    EXPECT_FALSE(as_coupled_terms(parsed(text), terms));
    EXPECT_TRUE(terms.empty());
  }
}

TEST(OtboundsCoupledTerms, MonotonicityOfTheInnerFunctions) {
  const struct {
    const char* e;
    const char* var;
    int direction;
  } cases[] = {
      {"x", "x", 1},          {"(x)^(2)", "x", 1},          {"0-y", "y", -1},
      {"exp(-(y))", "y", -1}, {"x-sqr(x)/2", "x", 1},       {"cos(5*x)", "x", 0},
      {"sqr(x-1/3)", "x", 0}, {"sqrt(sqr(x-1/2))", "x", 0},  // a kink inside [0, 1]
      {"sqrt(y)", "y", 0},                                   // no derivative at 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.e);
    EXPECT_EQ(prove_monotone(parsed(c.e), c.var), c.direction);
  }
}

// Which coupling each cost gets proved by the proof of terms; a cost for which
// neither is optimal in general, or whose h is neither convex nor concave, gets
// none. The mixed-derivative proof cannot decide any of them (kinks).
TEST(OtboundsCoupledTerms, ProofsClaimTheRightCouplingAndOnlyIt) {
  const struct {
    const char* cost;
    bool comonotone, antitone;
  } cases[] = {
      {"sqrt(sqr(x+y-1))", false, true},
      {"sqrt(sqr(x^2-y))", true, false},
      {"sqrt(sqr(2*x-y-0.3))", true, false},
      {"(x+y-1+sqrt(sqr(x+y-1)))/2", false, true},
      {"(x+y+sqrt(sqr(x-y)))/2", true, false},    // max(x, y)
      {"(x+y-sqrt(sqr(x-y)))/2", false, true},    // min(x, y)
      {"-(sqrt(sqr(exp(x)+y-2)))", true, false},  // concave h, same directions
      {"sqrt(sqr(x+y-1))^3+exp(y)", false, true},
      {"sqrt(sqr(sqrt(sqr(x-y))-0.3))", false, false},  // h not convex in x - y
      {"sqrt(sqr(cos(5*x)-y))", false, false},          // a not monotone
      {"sqrt(sqr(x*y-0.2))", false, false},
      {"sqrt(sqr(x-y))+sqrt(sqr(x+y-1))", false, false},  // terms pulling apart
      {"sqrt(sqrt(sqr(x^2-y)))", false, false},           // h = |t|^(1/2)
      {"sqrt(sqr(x+y-1))-sqrt(sqr(x+y-1))^3", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cost);
    const expression cost = parsed(c.cost);
    const coupling_proof co = prove_by_difference(cost, coupling::comonotone);
    const coupling_proof anti = prove_by_difference(cost, coupling::antitone);
    EXPECT_EQ(co.proved, c.comonotone) << co.text;
    EXPECT_EQ(anti.proved, c.antitone) << anti.text;
    if (c.comonotone || c.antitone) {
      EXPECT_NE((c.comonotone ? co : anti).text.find("h(a(x)+b(y))"), std::string::npos);
    }
  }
}

// F(1) - 2 F(r) with F(t) = t^4 - (2/3) t^3 - (3/10) t^2 and r = (1 + sqrt(17/5)) / 4,
// at 256 bits: the cost |2x - y - 3/10| from the uniform law to 2y. The plan sends
// u to (u, sqrt(u)); with t = sqrt(u) the cost is the integral over [0, 1] of
// |2t^2 - t - 3/10| 2t dt, whose integrand changes sign at the root r, and F is
// the antiderivative of (2t^2 - t - 3/10) 2t.
interval shifted_kink_2y_reference() {
  mpfr_t r, f, p, s;
  mpfr_inits2(256, r, f, p, s, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_ui(r, 17, MPFR_RNDN);
  mpfr_div_ui(r, r, 5, MPFR_RNDN);
  mpfr_sqrt(r, r, MPFR_RNDN);
  mpfr_add_ui(r, r, 1, MPFR_RNDN);
  mpfr_div_ui(r, r, 4, MPFR_RNDN);
  mpfr_pow_ui(f, r, 4, MPFR_RNDN);  // F(r)
  mpfr_pow_ui(p, r, 3, MPFR_RNDN);
  mpfr_mul_ui(p, p, 2, MPFR_RNDN);
  mpfr_div_ui(p, p, 3, MPFR_RNDN);
  mpfr_sub(f, f, p, MPFR_RNDN);
  mpfr_sqr(p, r, MPFR_RNDN);
  mpfr_mul_ui(p, p, 3, MPFR_RNDN);
  mpfr_div_ui(p, p, 10, MPFR_RNDN);
  mpfr_sub(f, f, p, MPFR_RNDN);
  mpfr_set_ui(s, 1, MPFR_RNDN);  // F(1) = 1/30
  mpfr_div_ui(s, s, 30, MPFR_RNDN);
  mpfr_mul_ui(f, f, 2, MPFR_RNDN);
  mpfr_sub(s, s, f, MPFR_RNDN);
  const interval out(mpfr_get_d(s, MPFR_RNDD) - 0x1p-60, mpfr_get_d(s, MPFR_RNDU) + 0x1p-60);
  mpfr_clears(r, f, p, s, static_cast<mpfr_ptr>(nullptr));
  return out;
}

interval rational(double numerator, double denominator) {
  return interval(numerator) / interval(denominator);
}

// Exact costs from the rearrangements: comonotone X = F^-1(U), Y = G^-1(U);
// antitone Y = G^-1(1 - U). The driver's nu has G^-1(s) <= s and mean 3/8; 2x has
// F^-1(s) = sqrt(s).
TEST(OtboundsCoupledTerms, ClosedFormsAreEnclosedNarrowlyByTheMethodAutoPicks) {
  const char* driver = "(3/2)*(-(y^2)+1)";
  const struct {
    const char* name;
    const char* mu;
    const char* nu;
    const char* cost;
    const char* method;
    interval exact;
  } cases[] = {
      // U + G^-1(1 - U) - 1 = G^-1(s) - s <= 0 with s = 1 - U: E(s - G^-1(s)).
      {"|x+y-1| driver", "1", driver, "sqrt(sqr(x+y-1))", "antitone", rational(1, 8)},
      {"(x+y-1)+ driver", "1", driver, "(x+y-1+sqrt(sqr(x+y-1)))/2", "antitone", rational(0, 1)},
      // sqrt(U) + sqrt(1 - U) >= 1: 2/3 + 2/3 - 1.
      {"|x+y-1| 2x 2y", "2*x", "2*y", "sqrt(sqr(x+y-1))", "antitone", rational(1, 3)},
      {"(x+y-1)+ 2x 2y", "2*x", "2*y", "(x+y-1+sqrt(sqr(x+y-1)))/2", "antitone", rational(1, 3)},
      {"|x^2-y| uniform", "1", "1", "sqrt(sqr(x^2-y))", "monotone", rational(1, 6)},
      {"|x^2-y| to 2y", "1", "2*y", "sqrt(sqr(x^2-y))", "monotone", rational(1, 3)},
      {"|2x-y-0.3| uniform", "1", "1", "sqrt(sqr(2*x-y-0.3))", "monotone", rational(29, 100)},
      {"|2x-y-0.3| to 2y", "1", "2*y", "sqrt(sqr(2*x-y-0.3))", "monotone",
       shifted_kink_2y_reference()},
      {"max driver", "1", driver, "(x+y+sqrt(sqr(x-y)))/2", "monotone", rational(1, 2)},
      {"max to 2y", "1", "2*y", "(x+y+sqrt(sqr(x-y)))/2", "monotone", rational(2, 3)},
      {"min uniform", "1", "1", "(x+y-sqrt(sqr(x-y)))/2", "antitone", rational(1, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cli_outcome o = run_cli({"--json", "--mu", c.mu, "--nu", c.nu, "--cost", c.cost});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(json_text(o.out, "method"), c.method) << o.out;
    EXPECT_LE(json_value(o.out, "lower"), c.exact.inf()) << o.out;
    EXPECT_GE(json_value(o.out, "upper"), c.exact.sup()) << o.out;
    EXPECT_LE(json_value(o.out, "width"), 1e-6) << o.out;
  }
}

std::string decimal(double v) {
  std::ostringstream s;
  s.precision(17);
  s << v;
  return s.str();
}

// Random densities 1 + e (2x - 1) and random sums of terms of the new classes:
// the enclosure of the coupling auto proves contains the one true cost, so it must
// meet the grid's, which needs no proof.
TEST(OtboundsCoupledTerms, RandomProblemsAgreeWithTheGrid) {
  std::mt19937 random(20261218);
  std::uniform_int_distribution<int> eighths(-7, 7);
  std::uniform_int_distribution<int> weights(1, 8);
  const auto e = [&]() { return decimal(eighths(random) / 8.0); };
  const auto w = [&]() { return decimal(weights(random) / 4.0); };
  progress_bar quiet(nullptr);
  for (int k = 0; k < 6; ++k) {
    const std::string mu = "1+(" + e() + ")*(2*x-1)";
    const std::string nu = "1+(" + e() + ")*(2*y-1)";
    const struct {
      std::string cost;
      const char* method;
    } costs[] = {
        {w() + "*sqrt(sqr(x^2-y-(" + e() + ")/2))+" + w() + "*(x+y+sqrt(sqr(x-y)))+" + w() +
             "*exp(y)",
         "monotone"},
        {w() + "*sqrt(sqr(x+y-1-(" + e() + ")/2))+" + w() + "*sqr(exp(x)+y)-" + w() + "*x^3",
         "antitone"},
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
