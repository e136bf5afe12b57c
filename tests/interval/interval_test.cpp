// The interval type's own behaviour: construction, queries, set operations, the
// extended-mode answers, printed forms and the untouched rounding mode.
#include "interval/interval.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <functional>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/interval/ulps.h"

namespace {

using interval_testing::same;

// These constants are used wherever an expected bound is infinite or undefined.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// An infinite point is represented as the half-line beyond the largest finite double; tests
// compare results with these two forms.
const interval kPlusInfty(DBL_MAX, kInf);
const interval kMinusInfty(-kInf, -DBL_MAX);

// Prints with a fresh stream's default settings; used for trace and failure messages and in the
// printing tests.
std::string text(const interval& x) {
  std::ostringstream os;
  os << x;
  return os.str();
}

// A default interval is [0, 0]; crossed bounds or a NaN bound give the empty set, whose bounds
// both read as NaN.
TEST(IntervalConstruction, DefaultPointCrossedAndInfinitePoints) {
  EXPECT_TRUE(same(interval(), interval(0.0, 0.0)));
  EXPECT_TRUE(same(interval(2.5), interval(2.5, 2.5)));
  EXPECT_TRUE(interval(2.0, 1.0).isEmpty());
  EXPECT_TRUE(interval(kNaN, 1.0).isEmpty());
  EXPECT_TRUE(interval(0.0, kNaN).isEmpty());
  EXPECT_TRUE(std::isnan(interval::empty().inf()));
  EXPECT_TRUE(std::isnan(interval::empty().sup()));
  EXPECT_TRUE(interval::entire().isEntire());
  // An infinite point is kept as the half-line beyond the largest double.
  EXPECT_TRUE(same(interval(kInf), kPlusInfty));
  // Both bounds at -inf give [-inf, -DBL_MAX], the same form as a single -inf point.
  EXPECT_TRUE(same(interval(-kInf, -kInf), kMinusInfty));
  // A zero bound is always +0.
  EXPECT_FALSE(std::signbit(interval(-0.0, 1.0).inf()));
  // The sign of a zero bound is checked on an arithmetic result as well as after construction.
  EXPECT_FALSE(std::signbit((interval(-1.0, 0.0) * interval(1.0, 2.0)).sup()));
}

TEST(IntervalQueries, MidWidthAndPoint) {
  struct row {
    interval x;
    double mid;
    double width;
    bool point;
  };
  // The DBL_MAX row: the width 1.5 * DBL_MAX overflows to inf while the mid stays finite at
  // DBL_MAX / 4. The last row: width 1 - 2^-60 rounds up to 1, while the mid 0.5 + 2^-61 is exact.
  // Half-lines have infinite mids, the entire line has mid 0.
  const std::vector<row> rows = {
      {interval(1.0, 3.0), 2.0, 2.0, false},
      {interval(4.0), 4.0, 0.0, true},
      {interval(-5.0, 5.0), 0.0, 10.0, false},
      {interval::entire(), 0.0, kInf, false},
      {interval(0.0, kInf), kInf, kInf, false},
      {interval(-kInf, 1.0), -kInf, kInf, false},
      {interval(DBL_MAX / 2 * -1, DBL_MAX), DBL_MAX / 4, kInf, false},  // no overflow in mid
      {interval(0.0, 1.0 / 3.0), 1.0 / 6.0, 1.0 / 3.0, false},
      // width rounds up: 1 - 2^-60 is not a double.
      {interval(0x1p-60, 1.0), 0.5 + 0x1p-61, 1.0, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(text(r.x));
    EXPECT_EQ(r.x.mid(), r.mid);
    EXPECT_EQ(r.x.width(), r.width);
    EXPECT_EQ(r.x.isPoint(), r.point);
  }
  // The empty set has NaN mid and width and is not a point.
  EXPECT_TRUE(std::isnan(interval::empty().mid()));
  EXPECT_TRUE(std::isnan(interval::empty().width()));
  EXPECT_FALSE(interval::empty().isPoint());
}

// Empty is a subset of every interval, itself included, is disjoint from every interval, and hull
// with empty returns the other operand.
TEST(IntervalSets, SubsetDisjointIntersectHull) {
  const interval a(0.0, 2.0);
  const interval b(1.0, 3.0);
  const interval c(2.0, 4.0);
  const interval d(5.0, 6.0);
  const interval e = interval::empty();
  EXPECT_TRUE(interval(0.5, 1.0).subset(a));
  EXPECT_TRUE(a.subset(a));
  EXPECT_FALSE(b.subset(a));
  EXPECT_TRUE(e.subset(a));
  EXPECT_TRUE(e.subset(e));
  EXPECT_FALSE(a.subset(e));
  EXPECT_FALSE(a.disjoint(c));  // touching is not disjoint
  EXPECT_TRUE(a.disjoint(d));
  EXPECT_TRUE(a.disjoint(e));
  EXPECT_TRUE(e.disjoint(a));
  EXPECT_TRUE(same(a.intersect(b), interval(1.0, 2.0)));
  // Intervals that only touch intersect in a single point.
  EXPECT_TRUE(same(a.intersect(c), interval(2.0)));
  EXPECT_TRUE(a.intersect(d).isEmpty());
  EXPECT_TRUE(a.intersect(e).isEmpty());
  EXPECT_TRUE(same(a.hull(d), interval(0.0, 6.0)));
  EXPECT_TRUE(same(a.hull(e), a));
  EXPECT_TRUE(same(e.hull(a), a));
  EXPECT_TRUE(e.hull(e).isEmpty());
}

// Extended-mode answers and exact results, as a table.
struct expected_case {
  const char* name;
  std::function<interval()> run;
  interval want;
};

// Division rules covered: a [0, 0] divisor gives a half-line or the entire line by the sign of the
// numerator; a divisor with zero strictly inside gives the entire line; a zero end point of the
// divisor gives a half-line, e.g. [1, 2] / [0, 4] = [1/4, inf], its finite bound from 1 / 4.
TEST(IntervalExtendedMode, ArithmeticEdges) {
  const interval e = interval::empty();
  const std::vector<expected_case> rows = {
      {"[0,1]+[1,1]", [] { return interval(0.0, 1.0) + interval(1.0); }, interval(1.0, 2.0)},
      {"[2,2]*[4,4]", [] { return interval(2.0) * interval(4.0); }, interval(8.0)},
      {"[0,0]*entire", [] { return interval(0.0) * interval::entire(); }, interval(0.0)},
      {"[0,1]*[1,inf]", [] { return interval(0.0, 1.0) * interval(1.0, kInf); },
       interval(0.0, kInf)},
      {"overflow +", [] { return interval(DBL_MAX) + interval(DBL_MAX); }, kPlusInfty},
      {"overflow *", [] { return interval(-DBL_MAX) * interval(2.0); }, kMinusInfty},
      {"empty +", [e] { return e + interval(1.0); }, e},
      {"empty *", [e] { return interval::entire() * e; }, e},
      {"-empty", [e] { return -e; }, e},
      {"[1,2]/[0,0]", [] { return interval(1.0, 2.0) / interval(0.0); }, kPlusInfty},
      {"[-2,-1]/[0,0]", [] { return interval(-2.0, -1.0) / interval(0.0); }, kMinusInfty},
      {"[-1,2]/[0,0]", [] { return interval(-1.0, 2.0) / interval(0.0); }, interval::entire()},
      {"[0,0]/[0,0]", [] { return interval(0.0) / interval(0.0); }, interval::entire()},
      {"[1,2]/[-1,4]", [] { return interval(1.0, 2.0) / interval(-1.0, 4.0); }, interval::entire()},
      {"[-1,2]/[1,4]", [] { return interval(-1.0, 2.0) / interval(1.0, 4.0); },
       interval(-1.0, 2.0)},
      {"[-1,2]/[0,4]", [] { return interval(-1.0, 2.0) / interval(0.0, 4.0); }, interval::entire()},
      {"[1,2]/[0,4]", [] { return interval(1.0, 2.0) / interval(0.0, 4.0); }, interval(0.25, kInf)},
      {"[-2,-1]/[0,4]", [] { return interval(-2.0, -1.0) / interval(0.0, 4.0); },
       interval(-kInf, -0.25)},
      {"[1,2]/[-4,0]", [] { return interval(1.0, 2.0) / interval(-4.0, 0.0); },
       interval(-kInf, -0.25)},
      {"[-2,-1]/[-4,0]", [] { return interval(-2.0, -1.0) / interval(-4.0, 0.0); },
       interval(0.25, kInf)},
      {"[0,2]/[0,4]", [] { return interval(0.0, 2.0) / interval(0.0, 4.0); }, interval(0.0, kInf)},
      {"[0,0]/[-1,4]", [] { return interval(0.0) / interval(-1.0, 4.0); }, interval(0.0)},
      {"empty/[0,0]", [e] { return e / interval(0.0); }, e},
      {"[1,2]/empty", [e] { return interval(1.0, 2.0) / e; }, e},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The streamed message is evaluated only on failure, so the second run() call happens only to
    // print the wrong result.
    EXPECT_TRUE(same(r.run(), r.want)) << text(r.run());
  }
  // Compound assignments give the same as the operators.
  interval c(1.0, 2.0);
  c += interval(0.5);
  EXPECT_TRUE(same(c, interval(1.5, 2.5)));
  c -= interval(1.0, 2.0);
  EXPECT_TRUE(same(c, interval(-0.5, 1.5)));
  c *= interval(-2.0);
  EXPECT_TRUE(same(c, interval(-3.0, 1.0)));
  c /= interval(4.0);
  EXPECT_TRUE(same(c, interval(-0.75, 0.25)));
  // Inexact quotient: the two bounds are adjacent doubles around 1/3.
  const interval third = interval(1.0) / interval(3.0);
  EXPECT_LT(third.inf(), third.sup());
  // The bounds are one ulp apart, the tightest enclosure of an inexact quotient.
  EXPECT_EQ(std::nextafter(third.inf(), kInf), third.sup());
}

TEST(IntervalExtendedMode, DomainsOfFunctions) {
  const interval e = interval::empty();
  // Rows ending in lower or upper wrap a single bound in a point interval, so same() tests only
  // that bound. log keeps the part of its argument inside its domain, log of [0, 0] gives the -inf
  // half-line rather than empty, and exp overflow gives the +inf half-line.
  const std::vector<expected_case> rows = {
      {"log[-1,2] lower", [] { return interval(log(interval(-1.0, 2.0)).inf()); }, -kInf},
      {"log[0,0]", [] { return log(interval(0.0)); }, kMinusInfty},
      {"log[-inf,0]", [] { return log(interval(-kInf, 0.0)); }, kMinusInfty},
      {"log[-2,-1]", [] { return log(interval(-2.0, -1.0)); }, e},
      {"log[1,1]", [] { return log(interval(1.0)); }, interval(0.0)},
      {"sqrt[-4,-1]", [] { return sqrt(interval(-4.0, -1.0)); }, e},
      {"sqrt[-1,4]", [] { return sqrt(interval(-1.0, 4.0)); }, interval(0.0, 2.0)},
      {"sqrt[0,inf]", [] { return sqrt(interval(0.0, kInf)); }, interval(0.0, kInf)},
      {"exp[0,0]", [] { return exp(interval(0.0)); }, interval(1.0)},
      {"exp[-inf,0]", [] { return exp(interval(-kInf, 0.0)); }, interval(0.0, 1.0)},
      {"exp overflow", [] { return exp(interval(710.0, 800.0)); }, kPlusInfty},
      {"cosh[-1,0]", [] { return interval(cosh(interval(-1.0, 0.0)).inf()); }, interval(1.0)},
      {"sinh[0,0]", [] { return sinh(interval(0.0)); }, interval(0.0)},
      {"sin entire", [] { return sin(interval::entire()); }, interval(-1.0, 1.0)},
      {"cos[-inf,0]", [] { return cos(interval(-kInf, 0.0)); }, interval(-1.0, 1.0)},
      {"sin[1,2] upper", [] { return interval(sin(interval(1.0, 2.0)).sup()); }, interval(1.0)},
      {"cos[3,3.5] lower", [] { return interval(cos(interval(3.0, 3.5)).inf()); }, interval(-1.0)},
      {"cos[-1,1] upper", [] { return interval(cos(interval(-1.0, 1.0)).sup()); }, interval(1.0)},
      {"tan[1,2]", [] { return tan(interval(1.0, 2.0)); }, interval::entire()},
      {"tan[-5,-4]", [] { return tan(interval(-5.0, -4.0)); }, interval::entire()},
      {"tan around pi/2", [] { return tan(interval(0x1.921fb54442d18p+0, 0x1.921fb54442d19p+0)); },
       interval::entire()},
      {"atan entire", [] { return atan(interval::entire()); },
       interval(-0x1.921fb54442d19p+0, 0x1.921fb54442d19p+0)},
      {"sin of empty", [e] { return sin(e); }, e},
      {"tan of empty", [e] { return tan(e); }, e},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(same(r.run(), r.want)) << text(r.run());
  }
}

// Bounds from monotone pieces: the extremum is not reached, so both bounds lie
// strictly inside [-1, 1] and enclose the end values.
TEST(IntervalFunctions, SinAndCosAwayFromExtrema) {
  // Lower bound exactly 0, upper bound below 1 but not below the double sin(1).
  const interval s = sin(interval(0.0, 1.0));
  EXPECT_EQ(s.inf(), 0.0);
  EXPECT_LT(s.sup(), 1.0);
  EXPECT_LE(std::sin(1.0), s.sup());
  // Just below pi/2 (the largest double under it): no maximum inside.
  const interval below = sin(interval(1.0, 0x1.921fb54442d18p+0));
  EXPECT_LE(below.sup(), 1.0);
  EXPECT_LT(0.9999999999999, below.sup());
  // 0x1.921fb54442d19p+0 is above pi/2, so cos is negative over the whole interval and its minimum
  // -1 at pi is not reached.
  const interval c = cos(interval(0x1.921fb54442d19p+0, 3.0));  // past pi/2, before pi
  EXPECT_LT(c.sup(), 0.0);
  EXPECT_GT(c.inf(), -1.0);
  // Far out, a narrow interval is still located exactly (MPFR path).
  const double big = 0x1p+30;
  // At 2^30 the argument needs accurate reduction; the result must still enclose both end values
  // and stay narrower than 1e-5.
  const interval far = sin(interval(big, big + 0x1p-20));
  EXPECT_LE(far.inf(), std::sin(big));
  EXPECT_GE(far.sup(), std::sin(big + 0x1p-20));
  EXPECT_LT(far.width(), 1e-5);
  // No interior extremum for tan either: a finite, increasing enclosure.
  const interval t = tan(interval(big, big + 0x1p-20));
  EXPECT_LE(t.inf(), std::tan(big));
  EXPECT_LT(t.width(), 1e-5);
}

// Worked values: 3^20 = 3486784401 and (-1.5)^5 = -7.59375 are exact doubles; an even power of an
// interval holding 0 starts at 0; 2^1200 overflows to the +inf half-line and 2^-1200 underflows to
// [0, denorm_min].
TEST(IntervalPower, ExactWhenRepresentableAndPolesHandled) {
  const interval e = interval::empty();
  const std::vector<expected_case> rows = {
      {"[2,2]^3", [] { return power(interval(2.0), 3); }, interval(8.0)},
      {"[-1,2]^2", [] { return power(interval(-1.0, 2.0), 2); }, interval(0.0, 4.0)},
      {"[-3,-2]^2", [] { return power(interval(-3.0, -2.0), 2); }, interval(4.0, 9.0)},
      {"[-2,-1]^3", [] { return power(interval(-2.0, -1.0), 3); }, interval(-8.0, -1.0)},
      {"[3,3]^20", [] { return power(interval(3.0), 20); }, interval(3486784401.0)},
      {"[-1.5,1]^5", [] { return power(interval(-1.5, 1.0), 5); }, interval(-7.59375, 1.0)},
      {"[1,2]^0", [] { return power(interval(1.0, 2.0), 0); }, interval(1.0)},
      {"entire^0", [] { return power(interval::entire(), 0); }, interval(1.0)},
      {"empty^0", [e] { return power(e, 0); }, e},
      {"empty^3", [e] { return power(e, 3); }, e},
      {"[2,4]^-1", [] { return power(interval(2.0, 4.0), -1); }, interval(0.25, 0.5)},
      {"[2,4]^-2", [] { return power(interval(2.0, 4.0), -2); }, interval(0.0625, 0.25)},
      {"[-1,2]^-1", [] { return power(interval(-1.0, 2.0), -1); }, interval::entire()},
      {"[-1,2]^-2", [] { return power(interval(-1.0, 2.0), -2); }, interval(0.25, kInf)},
      {"[0,2]^-1", [] { return power(interval(0.0, 2.0), -1); }, interval(0.5, kInf)},
      {"[-2,0]^-1", [] { return power(interval(-2.0, 0.0), -1); }, interval(-kInf, -0.5)},
      {"[-2,0]^-2", [] { return power(interval(-2.0, 0.0), -2); }, interval(0.25, kInf)},
      {"[0,0]^-2", [] { return power(interval(0.0), -2); }, interval(0.0, kInf)},
      {"[0,0]^-1", [] { return power(interval(0.0), -1); }, kPlusInfty},
      {"[2^600]^2", [] { return power(interval(0x1p600), 2); }, kPlusInfty},
      {"[2^-600]^2", [] { return power(interval(0x1p-600), 2); },
       interval(0.0, std::numeric_limits<double>::denorm_min())},
      // Unbounded bases beyond the cube: an infinite end point is no double to
      // power, and the finite one still gets its exact power.
      {"[1,inf]^4", [] { return power(interval(1.0, kInf), 4); }, interval(1.0, kInf)},
      {"[-inf,-2]^5", [] { return power(interval(-kInf, -2.0), 5); }, interval(-kInf, -32.0)},
      {"[-inf,-2]^6", [] { return power(interval(-kInf, -2.0), 6); }, interval(64.0, kInf)},
      {"[2,inf]^-4", [] { return power(interval(2.0, kInf), -4); }, interval(0.0, 0.0625)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(same(r.run(), r.want)) << text(r.run());
  }
}

// Finite bounds print with three significant digits, -0 prints as 0, and empty, entire and the two
// infinite-point half-lines have word forms; other half-lines print inf.
TEST(IntervalPrinting, TextForms) {
  const std::vector<std::pair<interval, std::string>> rows = {
      {interval(0.0, 1.0), "[0, 1]"},
      {interval(0.25, 0.5), "[0.25, 0.5]"},
      {interval(1.0) / interval(3.0), "[0.333, 0.333]"},
      {interval(-1234.5, 1e-7), "[-1.23e+03, 1e-07]"},
      {interval(-0.0, 0.0), "[0, 0]"},
      {interval::empty(), "[ EMPTY ]"},
      {interval::entire(), "[ ENTIRE ]"},
      {kMinusInfty, "[ -INFTY ]"},
      {kPlusInfty, "[ +INFTY ]"},
      {interval(-kInf, 3.0), "[-inf, 3]"},
      {interval(2.0, kInf), "[2, inf]"},
      {interval(-kInf, -1.0), "[-inf, -1]"},
  };
  for (const auto& [x, want] : rows) EXPECT_EQ(text(x), want);
}

// The fixed and precision settings set on the stream do not change how the interval prints and are
// still in force afterwards, so 0.5 prints with ten decimals.
TEST(IntervalPrinting, StreamSettingsComeBack) {
  std::ostringstream os;
  os << std::fixed << std::setprecision(10);
  os << interval(0.25, 1.0 / 3.0) << ' ' << 0.5;
  EXPECT_EQ(os.str(), "[0.25, 0.333] 0.5000000000");
  EXPECT_EQ(os.precision(), 10);
  EXPECT_TRUE(os.flags() & std::ios_base::fixed);
}

// The operations work in round-to-nearest through error-free transformations; the
// mode is read before and after each one, slow paths (subnormals, overflow, MPFR)
// included.
TEST(IntervalRoundingMode, UnchangedByEveryOperation) {
  // tiny reaches subnormals and huge reaches overflow; the sin row near 2^900 needs large-argument
  // reduction.
  const interval tiny(std::numeric_limits<double>::denorm_min(), 0x1p-1000);
  const interval huge(0x1p1000, DBL_MAX);
  const interval mixed(-3.0, 7.0);
  const std::vector<std::function<interval()>> ops = {
      [&] { return tiny + huge; },      [&] { return tiny - mixed; },
      [&] { return tiny * tiny; },      [&] { return huge * huge; },
      [&] { return tiny / huge; },      [&] { return mixed / interval(0.0, 2.0); },
      [&] { return sqrt(tiny); },       [&] { return exp(mixed); },
      [&] { return log(huge); },        [&] { return sin(interval(0x1p900, 0x1.0001p900)); },
      [&] { return cos(mixed); },       [&] { return tan(mixed); },
      [&] { return atan(huge); },       [&] { return sinh(mixed); },
      [&] { return cosh(mixed); },      [&] { return power(interval(1.1, 1.3), 17); },
      [&] { return power(mixed, -3); }, [&] { return power(interval(1.1, 1.3), -5); },
  };
  // The starting mode is asserted first, so a later mismatch can only come from the operation just
  // run.
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  for (std::size_t i = 0; i < ops.size(); ++i) {
    SCOPED_TRACE(i);
    const interval r = ops[i]();
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    // Each chosen operation must give a non-empty result.
    EXPECT_FALSE(r.isEmpty());
  }
}

}  // namespace
