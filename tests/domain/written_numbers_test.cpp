// Enclosures of the numbers users write: decimal constants that no double holds,
// and exponents whose enclosure meets several whole numbers. References in MPFR
// from the decimal texts themselves.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "domain/detail/compiled.h"
#include "domain/domain.h"
#include "domain/taylor.h"
#include "expression/expression.h"
#include "tests/support/boxes.h"

using namespace domain_detail;

namespace {

const double kInf = std::numeric_limits<double>::infinity();

// A 512-bit number, released with its owner.
struct Big {
  Big() { mpfr_init2(v, 512); }
  ~Big() { mpfr_clear(v); }
  Big(const Big&) = delete;
  Big& operator=(const Big&) = delete;
  mpfr_t v;
};

void read(mpfr_t out, const char* decimal) {
  mpfr_strtofr(out, decimal, nullptr, 10, MPFR_RNDN);
}

// True when x holds the number r (to 512 bits; every reference below is a
// decimal or a function of one, never within 2^-512 of a double bound).
bool holds(const interval& x, const mpfr_t r) {
  return !x.isEmpty() && mpfr_cmp_d(r, x.inf()) >= 0 && mpfr_cmp_d(r, x.sup()) <= 0;
}

// Every enclosing evaluation of text over box: natural, compiled, centred form and
// the first coefficient of the interval Taylor series (variables as constants).
std::vector<std::pair<const char*, interval>> enclosures(const char* text, const domain& box) {
  expression e(text);
  taylor u;
  for (const auto& [name, x] : box.intervals) u.series[name] = {x, interval(0.0)};
  return {{"Evalue", e.Evalue(box)},
          {"Eval", Eval(e.tree, static_cast<int>(e.tree.size()) - 1, box)},
          {"compiled", compiled_expression(e)(box)},
          {"forme_centre", e.forme_centre(box)},
          {"taylor_ode", e.taylor_ode(u, 1)[0]}};
}

TEST(WrittenNumbers, DecimalConstantsAreEnclosedInEveryEvaluation) {
  struct Case {
    const char* text;
    std::function<void(mpfr_t)> reference;  // the value of the text as written
  };
  const domain box = box_of({{"x", {2, 2}}});
  const std::vector<Case> cases = {
      {"0.1234567891", [](mpfr_t r) { read(r, "0.1234567891"); }},
      {"0.1+0.2-0.3", [](mpfr_t r) { mpfr_set_ui(r, 0, MPFR_RNDN); }},
      {"x*0.7", [](mpfr_t r) { read(r, "1.4"); }},
      {"ln(1e-400)",
       [](mpfr_t r) {
         read(r, "1e-400");
         mpfr_log(r, r, MPFR_RNDN);
       }},
      {"1e-400*1e400", [](mpfr_t r) { mpfr_set_ui(r, 1, MPFR_RNDN); }},
      {"sqrt(1e-400)", [](mpfr_t r) { read(r, "1e-200"); }},
      {"exp(0.1)",
       [](mpfr_t r) {
         read(r, "0.1");
         mpfr_exp(r, r, MPFR_RNDN);
       }},
      {"1/3.00000000000000001",
       [](mpfr_t r) {
         read(r, "3.00000000000000001");
         mpfr_ui_div(r, 1, r, MPFR_RNDN);
       }},
  };
  for (const Case& c : cases) {
    Big r;
    c.reference(r.v);
    for (const auto& [how, x] : enclosures(c.text, box)) {
      SCOPED_TRACE(std::string(c.text) + " by " + how);
      EXPECT_TRUE(holds(x, r.v)) << "[" << x.inf() << ", " << x.sup() << "]";
    }
  }
}

// A constant no double holds is the pair of doubles around it, no wider; one a
// double holds stays that point.
TEST(WrittenNumbers, ConstantsAreTheDoublesAroundThemOrAPoint) {
  struct Case {
    const char* text;
    bool exact;
  };
  const std::vector<Case> cases = {{"1", true},       {"0.5", true},    {"1e22", true},
                                   {"1.5e-3", false}, {"0.1", false},   {"1e23", false},
                                   {"1e-400", false}, {"1e400", false}, {"0.0", true}};
  for (const Case& c : cases) {
    Big r;
    read(r.v, c.text);
    for (const auto& [how, x] : enclosures(c.text, domain())) {
      SCOPED_TRACE(std::string(c.text) + " by " + how);
      if (c.exact) {
        EXPECT_TRUE(x.isPoint());
        EXPECT_EQ(mpfr_cmp_d(r.v, x.inf()), 0);
      } else {
        EXPECT_TRUE(holds(x, r.v));
        EXPECT_EQ(std::nextafter(x.inf(), kInf), x.sup());
      }
    }
  }
}

// The exponent rule at a point: a^b = a^n, n = b truncated toward zero.
void point_power(mpfr_t out, double a, double b) {
  mpfr_set_d(out, a, MPFR_RNDN);
  mpfr_pow_si(out, out, static_cast<long>(std::trunc(b)), MPFR_RNDN);
}

TEST(WrittenNumbers, VariableExponentsHoldEveryPointOfTheBox) {
  struct Case {
    const char* name;
    domain box;
  };
  const std::vector<Case> cases = {
      {"issue's box", box_of({{"x", {2, 3}}, {"y", {0.5, 2.5}}})},
      {"negative base, exponents -1 to 3", box_of({{"x", {-2, -0.5}}, {"y", {-1.5, 3.2}}})},
      {"base around 0, exponents 0 to 4", box_of({{"x", {-0.5, 1.5}}, {"y", {0, 4.9}}})},
      {"base below 1, exponents -2 to 6", box_of({{"x", {0.25, 0.75}}, {"y", {-2.5, 6.5}}})},
      {"wide exponent", box_of({{"x", {-1.25, 1.125}}, {"y", {-7.5, 40}}})},
  };
  constexpr int kSteps = 40;
  for (const Case& c : cases) {
    const interval X = c.box.intervals.at("x");
    const interval Y = c.box.intervals.at("y");
    for (const auto& [how, enclosure] : enclosures("x^y", c.box)) {
      SCOPED_TRACE(std::string(c.name) + " by " + how);
      for (int i = 0; i <= kSteps; ++i) {
        for (int j = 0; j <= kSteps; ++j) {
          const double a = X.inf() + (X.sup() - X.inf()) * i / kSteps;
          const double b = Y.inf() + (Y.sup() - Y.inf()) * j / kSteps;
          if (a == 0.0 && std::trunc(b) < 0) continue;  // a pole
          Big r;
          point_power(r.v, a, b);
          ASSERT_TRUE(holds(enclosure, r.v)) << "x = " << a << ", y = " << b << ": ["
                                             << enclosure.inf() << ", " << enclosure.sup() << "]";
        }
      }
    }
  }
  // The case is the hull [1, 9] exactly (x^0, x^1 and x^2 over [2, 3]).
  expression e("x^y");
  const interval x = e.Evalue(cases[0].box);
  EXPECT_EQ(x.inf(), 1.0);
  EXPECT_EQ(x.sup(), 9.0);
}

// Where the exponents are unbounded there is no hull but the whole line; a single
// whole exponent gives the integer power itself, bit for bit.
TEST(WrittenNumbers, ExponentEnclosuresOfOneOrUnboundedManyWholeNumbers) {
  struct Case {
    const char* name;
    interval exponent;
    interval expected;
  };
  const interval base(-1.5, 2.25);
  const std::vector<Case> cases = {
      {"point 2", interval(2.0), power(base, 2)},
      {"2 to 2.9", interval(2.0, 2.9), power(base, 2)},
      {"-3.5 to -3", interval(-3.5, -3.0), power(base, -3)},
      {"0 to 0.99", interval(0.0, 0.99), interval(1.0)},
      {"up to +inf", interval(1.0, kInf), interval::entire()},
      {"past the int range", interval(1.0, 3e9), interval::entire()},
      {"empty", interval::empty(), interval::entire()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const domain box = box_of({{"x", base}, {"y", c.exponent}});
    expression e("x^y");
    const interval got = e.Evalue(box);
    EXPECT_EQ(got.inf(), c.expected.inf());
    EXPECT_EQ(got.sup(), c.expected.sup());
  }
}

// A decimal exponent is the written number under the same rule: 2.99999999999999999
// lies below 3, so a^b takes both 2 and 3 from its enclosure; every other decimal
// meets one whole number.
TEST(WrittenNumbers, DecimalExponentsFollowTheExponentRule) {
  const domain box = box_of({{"x", {2, 2}}});
  struct Case {
    const char* text;
    interval expected;
  };
  const std::vector<Case> cases = {
      {"x^2.99999999999999999", interval(4, 8)},  // 2^2 as written, 2^3 the double's
      {"x^3.00000000000000001", interval(8, 8)},
      {"x^0.1", interval(1, 1)},
      {"x^2.5", interval(4, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    expression e(c.text);
    const interval got = e.Evalue(box);
    EXPECT_EQ(got.inf(), c.expected.inf());
    EXPECT_EQ(got.sup(), c.expected.sup());
  }
}

// The interval Taylor series of a power whose exponent meets several whole numbers
// has the hull as its value and no higher coefficients.
TEST(WrittenNumbers, TaylorSeriesOfAPowerBetweenWholeExponents) {
  expression e("x^y");
  taylor u;
  u.series["x"] = {interval(2, 3), interval(1.0), interval(0.0)};
  u.series["y"] = {interval(0.5, 2.5), interval(0.0), interval(0.0)};
  const std::vector<interval> c = e.taylor_ode(u, 2);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].inf(), 1.0);
  EXPECT_EQ(c[0].sup(), 9.0);
  EXPECT_TRUE(c[1].isEntire());
  EXPECT_TRUE(c[2].isEntire());
}

}  // namespace
