// The pieces behind otbounds' input checks: the proof that a formula is defined
// and bounded on a box, the size bound of a derivative, texts quoted cut, decimal
// constants that no double holds, the phase clock, densities divided by their
// mass, and refinement loops that end on widths that are not finite.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "expression/detail/derive.h"
#include "otbounds/cli/progress_bar.h"
#include "otbounds/methods/monotone_method.h"
#include "otbounds/methods/phase_clock.h"
#include "otbounds/problem/density_integral.h"
#include "otbounds/problem/inexact_constants.h"
#include "otbounds/problem/quoted_text.h"
#include "otbounds/problem/transport_problem.h"
#include "otbounds/proofs/definition_check.h"
#include "otbounds/proofs/derivative_size.h"
#include "tests/support/parsed_expression.h"

using namespace expression_detail;
using namespace otbounds;

namespace {

TEST(DefinitionCheck, TellsWhereEveryOperationIsDefinedOnABox) {
  const interval unit(0.0, 1.0);
  const struct {
    const char* formula;
    interval x, y;
    bool defined;
  } cases[] = {
      {"sqrt(x-y)", unit, unit, false},
      {"sqrt(x-y)", interval(0.5, 1.0), interval(0.0, 0.5), true},
      {"ln(x-y)", interval(0.5, 1.0), interval(0.0, 0.5), false},  // 0 at x = y = 0.5
      {"ln(x-y)", interval(0.75, 1.0), interval(0.0, 0.5), true},
      {"1/x", unit, unit, false},
      {"1/x", interval(0.25, 1.0), unit, true},
      {"x/(y-2)", unit, unit, true},
      {"(x-y)^(-1)", interval(0.5, 1.0), interval(0.0, 0.25), true},
      {"(x-y)^(-1)", unit, unit, false},
      {"(1e300)^3", unit, unit, false},
      {"exp(710*x)", unit, unit, false},
      {"exp(700*x)", unit, unit, true},
      {"tan(x)", unit, unit, true},
      {"tan(2*x)", unit, unit, false},
      {"sqrt(x)", unit, unit, true},  // defined at 0
      {"sqr(x-y)+cosh(x)*sinh(y)-atan(x)+sin(x)*cos(y)", unit, unit, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    const std::string fault = definition_fault(parsed(c.formula).tree, {"x", "y"}, {c.x, c.y});
    EXPECT_EQ(fault.empty(), c.defined) << fault;
  }
}

TEST(DefinitionCheck, ProofBisectsTheSquareAndNamesTheFailingPiece) {
  constexpr definition_region square = definition_region::square;
  constexpr definition_region x_side = definition_region::x_side;
  constexpr definition_region y_side = definition_region::y_side;
  const struct {
    const char* formula;
    definition_region region;
    const char* message;  // empty: proved; else a piece of the message
  } cases[] = {
      {"(x-y)^2", square, ""},
      {"sqrt(sqr(x-y)+1)", square, ""},
      {"1/(x-y+2)", square, ""},  // needs no bisection
      {"1/(x+y+1e-3)", square, ""},
      {"sqrt(x-y)", square, "square root of a number that may be negative for x in [0, 0.0078125]"},
      // Negative on the whole piece: named at once, without bisecting further.
      {"sqrt(x-0.5)", square,
       "a square root of a negative number for x in [0, 0.25], y in [0, 0.5]"},
      {"1/(x-0.75)", x_side, "x in [0.746094, 0.75]"},  // the first failing piece of width 2^-8
      // A density of nu is cut along y, and its pieces are named by y: the
      // natural enclosure of 2y - y + 0.1 goes below 0 on [0, 1] but not on
      // short pieces.
      {"sqrt(2*x-x+0.1)", x_side, ""},
      {"sqrt(2*y-y+0.1)", y_side, ""},
      {"1/(y-0.75)", y_side, "a division by a number that may be 0 for y in [0.746094, 0.75]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    const std::string fault =
        prove_defined(parsed(c.formula).tree, c.region, c.region == square ? 7 : 8, 100000);
    if (*c.message == '\0') {
      EXPECT_EQ(fault, "");
    } else {
      EXPECT_NE(fault.find(c.message), std::string::npos) << fault;
      EXPECT_EQ(fault.find(c.region == y_side ? "x in" : "no such text"), std::string::npos)
          << fault;
    }
  }
  const std::string budget = prove_defined(parsed("sqrt(x-y)").tree, square, 7, 10);
  EXPECT_NE(budget.find("budget"), std::string::npos) << budget;
}

// The same walker over the 4-cube of the two-dimensional cost, bisected along the
// first widest side down to side 1/16: a fault that holds on the whole cube is
// named at once when asked, or bisected like any other down to the corner piece.
// tan(3 x1) reaches its pole at x1 = pi/6 = 0.5236, inside [0.5, 0.5625].
TEST(DefinitionCheck, ProofOverAnyNamesBisectsTheCube) {
  const std::vector<std::string> names{"x1", "x2", "y1", "y2"};
  const std::string corner =
      "for x1 in [0, 0.0625], x2 in [0, 0.0625], y1 in [0, 0.0625], y2 in [0, 0.0625]";
  const std::string whole = "for x1 in [0, 1], x2 in [0, 1], y1 in [0, 1], y2 in [0, 1]";
  const struct {
    const char* formula;
    certain_faults certain;
    std::string message;  // empty: proved
    bool undefined;
  } cases[] = {
      {"(x1-y1)^2+(x2-y2)^2", certain_faults::named, "", false},
      {"sqrt(sqr(x1-y1)+sqr(x2-y2)+1)", certain_faults::like_others, "", false},
      {"x1+1/0", certain_faults::named, "a division by 0 " + whole, true},
      {"x1+1/0", certain_faults::like_others, "a division by a number that may be 0 " + corner,
       false},
      {"x1+sqrt(-1)", certain_faults::named, "a square root of a negative number " + whole, true},
      {"x1+sqrt(-1)", certain_faults::like_others,
       "a square root of a number that may be negative " + corner, false},
      {"x1+0^(-1)", certain_faults::like_others,
       "a negative power of a number that may be 0 " + corner, false},
      {"1/(x1-y2)", certain_faults::named, "a division by a number that may be 0 " + corner, false},
      {"tan(3*x1)", certain_faults::like_others,
       "a value that may be infinite or undefined (overflow) for x1 in [0.5, 0.5625], x2 in [0, "
       "0.0625], y1 in [0, 0.0625], y2 in [0, 0.0625]",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    bool undefined = !c.undefined;
    const std::string fault =
        prove_defined_on_cube(parsed(c.formula).tree, names, 4, 100000, c.certain, &undefined);
    EXPECT_EQ(fault, c.message);
    EXPECT_EQ(undefined, c.undefined);
  }
  // The range holds every value on the cube: the squared distance takes 0 and 2.
  interval range;
  EXPECT_EQ(prove_defined_on_cube(parsed("(x1-y1)^2+(x2-y2)^2").tree, names, 4, 100000,
                                  certain_faults::named, nullptr, &range),
            "");
  EXPECT_TRUE(interval(0.0, 2.0).subset(range)) << range.inf() << " " << range.sup();
  EXPECT_LT(range.sup(), 2.5);
  const std::string budget = prove_defined_on_cube(parsed("sqrt(x1-x1+1/10)").tree, names, 4, 50,
                                                   certain_faults::like_others);
  EXPECT_EQ(budget, "too large to be checked within the budget of evaluations");
  // Proved once x1's side is 1/16 (x1 - x1 then lies in [-1/16, 1/16]), which
  // takes every piece of 13 bisections: 2^14 - 1 boxes.
  EXPECT_EQ(prove_defined_on_cube(parsed("sqrt(x1-x1+1/10)").tree, names, 4, 16383,
                                  certain_faults::like_others),
            "");
}

// The raw derivative, built with the toolkit's own rules, never has more records
// than the bound; the bound is what keeps a product chain from being built.
TEST(DerivativeSize, BoundHoldsAndStopsLongChainsBeforeBuilding) {
  for (const char* text : {"x", "x*y", "(x-y)^2", "sqrt(sqr(x-y)+1)", "x^x", "2^(x*y)",
                           "exp(sin(x)*cos(y))/(1+x^2)", "tan(atan(x))-ln(x+1)", "-(x)*cosh(x)"}) {
    SCOPED_TRACE(text);
    const expression e = parsed(text);
    for (const char* var : {"x", "y"}) {
      std::vector<Node> raw;
      derive_subtree(e.tree, static_cast<int>(e.tree.size()) - 1, var, raw);
      EXPECT_LE(static_cast<double>(raw.size()), derivative_size_bound(e.tree)) << var;
    }
    EXPECT_TRUE(derivative_within(e, "x").has_value());
  }
  std::string chain = "2*x";
  for (int i = 0; i < 8000; ++i) chain += "*1";
  const expression long_chain = parsed(chain);
  EXPECT_GT(derivative_size_bound(long_chain.tree), kLargestRawDerivative);
  EXPECT_FALSE(derivative_within(long_chain, "x").has_value());
  const density_integral f(long_chain, "x");
  EXPECT_EQ(f.order(), 0);
  std::string sum = "1";
  for (int i = 0; i < 500; ++i) sum += "+0*x";
  EXPECT_EQ(density_integral(parsed(sum), "x").order(), 4);
}

TEST(QuotedText, ShortTextsWholeLongOnesCut) {
  const std::string long_text = "2*x" + std::string(1000, '1') + "end";
  const struct {
    std::string text, expected;
  } cases[] = {
      {"", "\"\""},
      {"x+y", "\"x+y\""},
      {std::string(60, 'a'), "\"" + std::string(60, 'a') + "\""},
      {std::string(61, 'a'),
       "\"" + std::string(40, 'a') + "..." + std::string(10, 'a') + "\" (61 characters)"},
      {long_text,
       "\"2*x" + std::string(37, '1') + "..." + std::string(7, '1') + "end\" (1006 characters)"},
  };
  for (const auto& c : cases) EXPECT_EQ(quoted(c.text), c.expected);
  // A two-byte character across the cut is kept whole or left out, never split.
  const std::string accents = std::string(39, 'a') + "\xc3\xa9" + std::string(60, 'b');
  EXPECT_EQ(cut(accents).substr(0, 42), std::string(39, 'a') + "...");
}

// Each decimal is checked here against MPFR reading it at 2000 bits.
TEST(InexactConstants, NamesTheDecimalsNoDoubleHolds) {
  const struct {
    const char* text;
    std::vector<std::string> inexact;
  } cases[] = {
      {"(x-y)^2", {}},
      {"0.5*x+0.25", {}},
      {"0.1*x", {"0.1"}},
      {"1e22+1e23", {"1e23"}},
      {"1e-400+x", {"1e-400"}},
      {"x1+0.3+0.3", {"0.3"}},
      {"2.5e-1*3.14159", {"3.14159"}},
      {"4.9406564584124654e-324", {"4.9406564584124654e-324"}},  // not the subnormal's value
      {"1e400", {"1e400"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<std::string> found = inexact_constants(c.text);
    EXPECT_EQ(found, c.inexact);
    for (const std::string& d : found) {
      mpfr_t wide;
      mpfr_init2(wide, 2000);
      mpfr_set_str(wide, d.c_str(), 10, MPFR_RNDN);
      EXPECT_NE(mpfr_cmp_d(wide, std::strtod(d.c_str(), nullptr)), 0) << d;
      mpfr_clear(wide);
    }
  }
}

TEST(PhaseClock, RecordsEachPhaseOnceInOrder) {
  std::vector<phase_time> phases;
  phase_clock clock(phases);
  clock.stop();  // nothing running: nothing recorded
  EXPECT_TRUE(phases.empty());
  clock.start("first");
  clock.start("second");  // ends the first
  clock.stop();
  clock.stop();
  ASSERT_EQ(phases.size(), 2u);
  EXPECT_EQ(phases[0].name, "first");
  EXPECT_EQ(phases[1].name, "second");
  for (const phase_time& p : phases) EXPECT_GE(p.seconds, 0.0);
}

// A density divided by an enclosure of its mass: every enclosure holds for the
// density divided by any number of the enclosure.
TEST(DensityIntegral, DividedByAMassEnclosure) {
  const struct {
    const char* density;
    interval mass;
    double a, b;
    double exact;  // the integral of density / m over [a, b] for m the exact mass
  } cases[] = {
      {"2", interval(2.0), 0.0, 1.0, 1.0},
      {"3*x^2", interval(1.0), 0.0, 0.5, 0.125},
      {"6*x", interval(std::nextafter(3.0, 0.0), std::nextafter(3.0, 4.0)), 0.5, 1.0, 0.75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.density);
    const density_integral f(parsed(c.density), "x", c.mass);
    const interval m = f.mass(c.a, c.b);
    EXPECT_TRUE(interval(c.exact).subset(m)) << m.inf() << " " << m.sup();
    EXPECT_LT(m.width(), 1e-12);
  }
  const density_integral two(parsed("2"), "x", interval(2.0));
  EXPECT_TRUE(interval(1.0).subset(two.range(0.0, 1.0)));
}

// Costs that are not bounded on the square are refused before any method runs;
// the methods still end on them, with widths that are not finite numbers.
TEST(Termination, MethodsEndOnCostsThatAreNotBounded) {
  const struct {
    const char* mu;
    const char* cost;
    double inside;  // a value the enclosure must hold
  } cases[] = {
      {"6*x*(1-x)", "1/x", 3.0},  // E[1/X] for X ~ Beta(2, 2)
      {"1", "(1e300)^3", std::numeric_limits<double>::infinity()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cost);
    transport_problem p;
    p.mu = parsed(c.mu);
    p.nu = parsed("(3/2)*(-(y^2)+1)");
    p.cost = parsed(c.cost);
    progress_bar quiet(nullptr);
    const transport_bounds b = monotone_bounds(p, 1e-6, quiet, 1 << 12);
    EXPECT_FALSE(std::isfinite(b.value.width()));
    EXPECT_TRUE(b.value.inf() <= c.inside && c.inside <= b.value.sup());
  }
  const density_integral unbounded(parsed("1/x"), "x");
  const interval m = unbounded.mass(0.0, 1.0, 1e-14, 1 << 20);
  EXPECT_EQ(m.sup(), std::numeric_limits<double>::infinity());
}

}  // namespace
