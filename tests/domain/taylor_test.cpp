// Taylor coefficients of every node kind, in doubles (Taylor) and in intervals
// (Taylor_ode), against a 256-bit MPFR reference built independently of the
// recurrences under test: closed forms of the derivatives of each function,
// composed with the inner series by plain power-series substitution.
#include "domain/taylor.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "domain/domain.h"
#include "expression/expression.h"
#include "interval/interval.h"

namespace {

constexpr mpfr_prec_t kPrecision = 256;
constexpr int kOrder = 8;

// A 256-bit MPFR number with value semantics.
class Mp {
 public:
  Mp() {
    mpfr_init2(v_, kPrecision);
    mpfr_set_zero(v_, 1);
  }
  Mp(double d) : Mp() { mpfr_set_d(v_, d, MPFR_RNDN); }  // exact
  Mp(const Mp& other) : Mp() { mpfr_set(v_, other.v_, MPFR_RNDN); }
  Mp& operator=(const Mp& other) {
    mpfr_set(v_, other.v_, MPFR_RNDN);
    return *this;
  }
  ~Mp() { mpfr_clear(v_); }

  mpfr_ptr get() { return v_; }
  mpfr_srcptr get() const { return v_; }
  double to_double() const { return mpfr_get_d(v_, MPFR_RNDN); }

 private:
  mpfr_t v_;
};

using MpFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

Mp apply(MpFunction f, const Mp& x) {
  Mp r;
  f(r.get(), x.get(), MPFR_RNDN);
  return r;
}
Mp operator+(const Mp& a, const Mp& b) {
  Mp r;
  mpfr_add(r.get(), a.get(), b.get(), MPFR_RNDN);
  return r;
}
Mp operator-(const Mp& a, const Mp& b) {
  Mp r;
  mpfr_sub(r.get(), a.get(), b.get(), MPFR_RNDN);
  return r;
}
Mp operator*(const Mp& a, const Mp& b) {
  Mp r;
  mpfr_mul(r.get(), a.get(), b.get(), MPFR_RNDN);
  return r;
}
Mp operator/(const Mp& a, const Mp& b) {
  Mp r;
  mpfr_div(r.get(), a.get(), b.get(), MPFR_RNDN);
  return r;
}
Mp operator-(const Mp& a) {
  return apply(mpfr_neg, a);
}
Mp pow_int(const Mp& a, long n) {
  Mp r;
  mpfr_pow_si(r.get(), a.get(), n, MPFR_RNDN);
  return r;
}
Mp pi() {
  Mp r;
  mpfr_const_pi(r.get(), MPFR_RNDN);
  return r;
}
Mp factorial(int m) {
  Mp r;
  mpfr_fac_ui(r.get(), static_cast<unsigned long>(m), MPFR_RNDN);
  return r;
}

using MpSeries = std::vector<Mp>;

MpSeries add(const MpSeries& a, const MpSeries& b) {
  MpSeries c(a.size());
  for (std::size_t k = 0; k < a.size(); ++k) c[k] = a[k] + b[k];
  return c;
}
MpSeries negate(const MpSeries& a) {
  MpSeries c(a.size());
  for (std::size_t k = 0; k < a.size(); ++k) c[k] = -a[k];
  return c;
}
MpSeries multiply(const MpSeries& a, const MpSeries& b) {
  MpSeries c(a.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    for (std::size_t j = 0; j <= k; ++j) c[k] = c[k] + a[j] * b[k - j];
  }
  return c;
}

// Coefficients f^(m)(y) / m!, m = 0..n-1, of one function at the point y.
using Derivatives = std::function<MpSeries(const Mp& y, std::size_t n)>;

// h(t) = f(g(t)) = sum_m f_m (g(t) - g_0)^m, truncated to the length of g.
MpSeries compose(const Derivatives& f, const MpSeries& g) {
  const MpSeries fm = f(g[0], g.size());
  MpSeries delta = g;
  delta[0] = Mp(0.0);
  MpSeries power(g.size());
  power[0] = Mp(1.0);
  MpSeries h(g.size());
  for (std::size_t m = 0; m < g.size(); ++m) {
    for (std::size_t k = 0; k < g.size(); ++k) h[k] = h[k] + fm[m] * power[k];
    power = multiply(power, delta);
  }
  return h;
}

MpSeries exp_derivatives(const Mp& y, std::size_t n) {
  MpSeries c(n);
  const Mp e = apply(mpfr_exp, y);
  for (std::size_t m = 0; m < n; ++m) c[m] = e / factorial(static_cast<int>(m));
  return c;
}

// sin^(m) = sin, cos, -sin, -cos, ...; cos^(m) starts one step later.
MpSeries trig_derivatives(const Mp& y, std::size_t n, int shift, bool hyperbolic) {
  const Mp s = apply(hyperbolic ? mpfr_sinh : mpfr_sin, y);
  const Mp c = apply(hyperbolic ? mpfr_cosh : mpfr_cos, y);
  MpSeries d(n);
  for (std::size_t m = 0; m < n; ++m) {
    const std::size_t phase = (m + static_cast<std::size_t>(shift)) % 4;
    Mp v = phase % 2 == 0 ? s : c;
    if (!hyperbolic && phase >= 2) v = -v;
    d[m] = v / factorial(static_cast<int>(m));
  }
  return d;
}

MpSeries log_derivatives(const Mp& y, std::size_t n) {
  MpSeries c(n);
  c[0] = apply(mpfr_log, y);
  for (std::size_t m = 1; m < n; ++m) {
    const Mp term = Mp(1.0) / (Mp(static_cast<double>(m)) * pow_int(y, static_cast<long>(m)));
    c[m] = m % 2 == 1 ? term : -term;
  }
  return c;
}

// (y + t)^alpha = y^alpha * sum_m binomial(alpha, m) (t / y)^m, for alpha =
// numerator / 2 when half, else alpha = numerator.
MpSeries binomial_derivatives(const Mp& y, std::size_t n, long numerator, bool half) {
  const Mp alpha = half ? Mp(numerator / 2.0) : Mp(static_cast<double>(numerator));
  const Mp base = half ? pow_int(apply(mpfr_sqrt, y), numerator) : pow_int(y, numerator);
  MpSeries c(n);
  Mp binomial(1.0);
  for (std::size_t m = 0; m < n; ++m) {
    c[m] = binomial * base / pow_int(y, static_cast<long>(m));
    binomial = binomial * (alpha - Mp(static_cast<double>(m))) / Mp(static_cast<double>(m + 1));
  }
  return c;
}

// atan^(m)(y) = (m-1)! cos^m(theta) sin(m (theta + pi/2)), theta = atan(y).
MpSeries atan_derivatives(const Mp& y, std::size_t n) {
  const Mp theta = apply(mpfr_atan, y);
  const Mp cosine = apply(mpfr_cos, theta);
  MpSeries c(n);
  c[0] = theta;
  for (std::size_t m = 1; m < n; ++m) {
    const Mp mm(static_cast<double>(m));
    const Mp angle = mm * (theta + pi() / Mp(2.0));
    c[m] = pow_int(cosine, static_cast<long>(m)) * apply(mpfr_sin, angle) / mm;
  }
  return c;
}

// tan^(m)(y) = P_m(tan y) with P_0(T) = T and P_{m+1} = (1 + T^2) P_m'(T): integer
// polynomials, exact in 64 bits for the orders used here.
MpSeries tan_derivatives(const Mp& y, std::size_t n) {
  const Mp t = apply(mpfr_tan, y);
  std::vector<std::int64_t> p{0, 1};
  MpSeries c(n);
  for (std::size_t m = 0; m < n; ++m) {
    Mp value;
    for (std::size_t i = p.size(); i-- > 0;) value = value * t + Mp(static_cast<double>(p[i]));
    c[m] = value / factorial(static_cast<int>(m));
    std::vector<std::int64_t> next(p.size() + 1, 0);
    for (std::size_t i = 1; i < p.size(); ++i) {
      const std::int64_t d = static_cast<std::int64_t>(i) * p[i];  // coefficient of T^(i-1) in P'
      next[i - 1] += d;
      next[i + 1] += d;
    }
    p = next;
  }
  return c;
}

MpSeries constant_series(double v, std::size_t n) {
  MpSeries c(n);
  c[0] = Mp(v);
  return c;
}

// One case: a text in which every "U" stands for the inner argument, and the
// reference of that text given the inner argument's series g.
struct KindCase {
  const char* kind;
  const char* text;
  std::function<MpSeries(const MpSeries& g)> reference;
  double lowest;  // the inner value must stay above this (domain of ln, sqrt)
};

Derivatives binomial(long numerator, bool half) {
  return [=](const Mp& y, std::size_t n) { return binomial_derivatives(y, n, numerator, half); };
}

Derivatives trig(int shift, bool hyperbolic) {
  return [=](const Mp& y, std::size_t n) { return trig_derivatives(y, n, shift, hyperbolic); };
}

const std::vector<KindCase>& kind_cases() {
  static const std::vector<KindCase> cases = {
      {"V", "U", [](const MpSeries& g) { return g; }, -1e300},
      {"r", "2.5", [](const MpSeries& g) { return constant_series(2.5, g.size()); }, -1e300},
      {"+", "U+exp(U)", [](const MpSeries& g) { return add(g, compose(exp_derivatives, g)); },
       -1e300},
      {"-", "exp(U)-U",
       [](const MpSeries& g) { return add(compose(exp_derivatives, g), negate(g)); }, -1e300},
      {"*", "exp(U)*sin(U)",
       [](const MpSeries& g) {
         return multiply(compose(exp_derivatives, g), compose(trig(0, false), g));
       },
       -1e300},
      // sin(g) / exp(g) = sin(g) * exp(-g): the reference never divides series.
      {"/", "sin(U)/exp(U)",
       [](const MpSeries& g) {
         return multiply(compose(trig(0, false), g), compose(exp_derivatives, negate(g)));
       },
       -1e300},
      {"N", "-sin(U)", [](const MpSeries& g) { return negate(compose(trig(0, false), g)); },
       -1e300},
      {"P cube", "(U)^3", [](const MpSeries& g) { return compose(binomial(3, false), g); }, -1e300},
      {"P negative", "(U)^(-2)", [](const MpSeries& g) { return compose(binomial(-2, false), g); },
       0.0},
      {"P zero", "(U)^0", [](const MpSeries& g) { return constant_series(1.0, g.size()); }, 0.0},
      {"S", "sin(U)", [](const MpSeries& g) { return compose(trig(0, false), g); }, -1e300},
      {"C", "cos(U)", [](const MpSeries& g) { return compose(trig(1, false), g); }, -1e300},
      {"T", "tan(U)", [](const MpSeries& g) { return compose(tan_derivatives, g); }, -1e300},
      {"A", "atan(U)", [](const MpSeries& g) { return compose(atan_derivatives, g); }, -1e300},
      {"E", "exp(U)", [](const MpSeries& g) { return compose(exp_derivatives, g); }, -1e300},
      {"L", "ln(U)", [](const MpSeries& g) { return compose(log_derivatives, g); }, 0.0},
      {"R", "sqrt(U)", [](const MpSeries& g) { return compose(binomial(1, true), g); }, 0.0},
      {"2", "sqr(U)", [](const MpSeries& g) { return compose(binomial(2, false), g); }, -1e300},
      {"h", "cosh(U)", [](const MpSeries& g) { return compose(trig(1, true), g); }, -1e300},
      {"i", "sinh(U)", [](const MpSeries& g) { return compose(trig(0, true), g); }, -1e300},
  };
  return cases;
}

std::string with_inner(std::string text, const std::string& inner) {
  for (std::size_t at = text.find('U'); at != std::string::npos; at = text.find('U', at)) {
    text.replace(at, 1, inner);
    at += inner.size();
  }
  return text;
}

MpSeries mp_series(const std::vector<double>& g) {
  MpSeries s;
  for (double v : g) s.emplace_back(v);
  return s;
}

double magnitude(const MpSeries& s) {
  double m = 1.0;
  for (const Mp& v : s) m = std::max(m, std::fabs(v.to_double()));
  return m;
}

testing::AssertionResult near_reference(const std::vector<double>& actual, const MpSeries& expected,
                                        double relative) {
  if (actual.size() != expected.size()) {
    return testing::AssertionFailure()
           << actual.size() << " coefficients, expected " << expected.size();
  }
  const double tolerance = relative * magnitude(expected);
  for (std::size_t k = 0; k < actual.size(); ++k) {
    const double want = expected[k].to_double();
    if (!(std::fabs(actual[k] - want) <= tolerance)) {
      return testing::AssertionFailure()
             << "coefficient " << k << " is " << actual[k] << ", expected " << want;
    }
  }
  return testing::AssertionSuccess();
}

// Every coefficient contains the reference and is no wider than width_limit
// relative to the series' magnitude (a whole-line answer would contain anything;
// an infinite limit still asks for finite bounds).
testing::AssertionResult encloses_reference(const std::vector<interval>& actual,
                                            const MpSeries& expected, double width_limit) {
  if (actual.size() != expected.size()) {
    return testing::AssertionFailure()
           << actual.size() << " coefficients, expected " << expected.size();
  }
  const double allowed = width_limit * magnitude(expected);
  for (std::size_t k = 0; k < actual.size(); ++k) {
    const mpfr_srcptr want = expected[k].get();
    if (actual[k].isEmpty() || mpfr_cmp_d(want, actual[k].inf()) < 0 ||
        mpfr_cmp_d(want, actual[k].sup()) > 0) {
      return testing::AssertionFailure()
             << "coefficient " << k << " = " << actual[k] << " misses " << expected[k].to_double();
    }
    if (!std::isfinite(actual[k].width()) || !(actual[k].width() <= allowed)) {
      return testing::AssertionFailure()
             << "coefficient " << k << " = " << actual[k] << " is too wide";
    }
  }
  return testing::AssertionSuccess();
}

domain point_box(const std::string& name, double lower) {
  domain box;
  box.intervals[name] = interval(lower, lower + 1.0);
  return box;
}

taylor series_of(const std::string& name, const std::vector<interval>& coefficients) {
  taylor u;
  u.series[name] = coefficients;
  return u;
}

// Points of the expansion; a case skips the ones its domain excludes.
const std::vector<double> kPoints = {-1.3, 0.7, 2.25};

// Taylor along x from x0: the inner argument x has the series (x0, 1, 0, ...).
TEST(TaylorPoint, EveryKindMatchesTheDerivatives) {
  for (const KindCase& c : kind_cases()) {
    for (double x0 : kPoints) {
      if (x0 <= c.lowest) continue;
      SCOPED_TRACE(std::string(c.kind) + " at " + std::to_string(x0));
      expression e(with_inner(c.text, "x"));
      std::vector<double> g(kOrder + 1, 0.0);
      g[0] = x0;
      g[1] = 1.0;
      EXPECT_TRUE(
          near_reference(e.taylor_f(point_box("x", x0), kOrder), c.reference(mp_series(g)), 1e-12));
    }
  }
}

// The same through an inner polynomial, so that every rule sees an operand whose
// higher coefficients are not zero: x + 0.5*x*x = x0 + x0^2/2 + (1 + x0) t + t^2/2.
TEST(TaylorPoint, EveryKindComposesWithAPolynomial) {
  for (const KindCase& c : kind_cases()) {
    for (double x0 : {-1.3, 0.3, 0.6}) {
      MpSeries g(kOrder + 1);
      g[0] = Mp(x0) + Mp(0.5) * Mp(x0) * Mp(x0);
      if (g[0].to_double() <= c.lowest) continue;
      SCOPED_TRACE(std::string(c.kind) + " at " + std::to_string(x0));
      expression e(with_inner(c.text, "(x+0.5*x*x)"));
      g[1] = Mp(1.0) + Mp(x0);
      g[2] = Mp(0.5);
      const std::vector<double> actual =
          Taylor(e.tree, static_cast<int>(e.tree.size()) - 1, point_box("x", x0), kOrder);
      EXPECT_TRUE(near_reference(actual, c.reference(g), 1e-11));
    }
  }
}

// An inner series with every coefficient non-zero and of both signs.
std::vector<double> inner_series(double x0) {
  std::vector<double> g{x0};
  double v = 0.75;
  for (int k = 1; k <= kOrder; ++k, v *= -0.5) g.push_back(v);
  return g;
}

TEST(TaylorOde, EveryKindEnclosesTheComposedSeries) {
  for (const KindCase& c : kind_cases()) {
    for (double x0 : kPoints) {
      if (x0 <= c.lowest) continue;
      SCOPED_TRACE(std::string(c.kind) + " at " + std::to_string(x0));
      expression e(with_inner(c.text, "x"));
      const std::vector<double> g = inner_series(x0);
      std::vector<interval> u(g.begin(), g.end());
      EXPECT_TRUE(encloses_reference(e.taylor_ode(series_of("x", u), kOrder),
                                     c.reference(mp_series(g)), 1e-9));
    }
  }
}

// Interval inputs: whatever point series lies in the intervals, its exact
// coefficients lie in the result. Checked at the two extreme point series. Widths
// are not compared: recurrences that subtract (the power rule above all) widen
// with every order when their inputs are intervals.
TEST(TaylorOde, IntervalInputsEncloseEveryPointSeriesInThem) {
  constexpr double kRadius = 1e-3;
  for (const KindCase& c : kind_cases()) {
    for (double x0 : kPoints) {
      if (x0 - kRadius <= c.lowest) continue;
      SCOPED_TRACE(std::string(c.kind) + " at " + std::to_string(x0));
      const std::vector<double> g = inner_series(x0);
      std::vector<interval> u;
      std::vector<double> low;
      std::vector<double> high;
      for (double v : g) {
        u.emplace_back(v - kRadius, v + kRadius);
        low.push_back(v - kRadius);
        high.push_back(v + kRadius);
      }
      expression e(with_inner(c.text, "x"));
      const std::vector<interval> result = e.taylor_ode(series_of("x", u), kOrder);
      const double any = std::numeric_limits<double>::infinity();
      EXPECT_TRUE(encloses_reference(result, c.reference(mp_series(low)), any));
      EXPECT_TRUE(encloses_reference(result, c.reference(mp_series(high)), any));
    }
  }
}

// The documented cases of the point expansion, exactly.
TEST(TaylorPoint, DocumentedCases) {
  struct Case {
    const char* name;
    const char* text;
    domain box;
    int order;
    std::vector<double> expected;
  };
  domain xy;
  xy.intervals["x"] = interval(1.0, 2.0);
  xy.intervals["y"] = interval(3.0, 4.0);
  domain y_only;
  y_only.intervals["y"] = interval(7.0, 8.0);
  const std::vector<Case> cases = {
      {"square of 2 + t", "x*x", point_box("x", 2.0), 2, {4.0, 4.0, 1.0}},
      {"exp from 0", "exp(x)", point_box("x", 0.0), 3, {1.0, 1.0, 0.5, 1.0 / 6.0}},
      {"both variables move", "x+y", xy, 2, {4.0, 2.0, 0.0}},
      {"difference", "2-x", point_box("x", 5.0), 1, {-3.0, -1.0}},
      {"missing variable starts at 0", "x", y_only, 3, {0.0, 1.0, 0.0, 0.0}},
      {"order 0 is the value", "x*x+exp(y)", xy, 0, {1.0 + std::exp(3.0)}},
      {"negation", "-x", point_box("x", 3.0), 2, {-3.0, -1.0, -0.0}},
      {"quotient 1/(1+t)", "1/x", point_box("x", 1.0), 3, {1.0, -1.0, 1.0, -1.0}},
      {"power by recurrence", "x^3", point_box("x", 2.0), 3, {8.0, 12.0, 6.0, 1.0}},
      {"power by products at 0", "x^3", point_box("x", 0.0), 4, {0.0, 0.0, 0.0, 1.0, 0.0}},
      {"square", "sqr(x)", point_box("x", -3.0), 2, {9.0, -6.0, 1.0}},
      {"square root of 4 + t", "sqrt(x)", point_box("x", 4.0), 2, {2.0, 0.25, -1.0 / 64.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expression e(c.text);
    EXPECT_EQ(e.taylor_f(c.box, c.order), c.expected);
  }
}

bool all_nan(const std::vector<double>& c) {
  return std::all_of(c.begin(), c.end(), [](double v) { return std::isnan(v); });
}

// Trees without a value give NaN for every coefficient, never a crash; a negative
// order gives no coefficient at all.
TEST(TaylorPoint, UndefinedTreesGiveNaN) {
  const domain box = point_box("x", 1.0);
  expression with_partial("x*partial_y");
  ASSERT_EQ(with_partial.tree.size(), 3U);
  expression x("x");
  std::vector<Node> unknown_code = x.tree;
  unknown_code[0].type = '?';
  expression looped("x+1");
  looped.tree[2].left = 2;  // the sum is its own operand
  expression dangling("sin(x)");
  dangling.tree[1].left = 7;

  struct Case {
    const char* name;
    std::vector<Node> tree;
    int index;
  };
  const std::vector<Case> cases = {
      {"partial-derivative operator", with_partial.tree, 2},
      {"empty tree", {}, -1},
      {"index past the end", x.tree, 1},
      {"negative index", x.tree, -1},
      {"code outside the language", unknown_code, 0},
      {"links that loop", looped.tree, 2},
      {"child outside the tree", dangling.tree, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> result = Taylor(c.tree, c.index, box, 3);
    EXPECT_EQ(result.size(), 4U);
    EXPECT_TRUE(all_nan(result));
  }
  EXPECT_TRUE(all_nan(expression().taylor_f(box, 2)));
  EXPECT_EQ(expression().taylor_f(box, 2).size(), 3U);
  EXPECT_TRUE(x.taylor_f(box, -1).empty());
  EXPECT_TRUE(Taylor({}, 0, box, -3).empty());
}

// Functions outside their domain follow IEEE arithmetic; the logarithm below 0
// has no series at all.
TEST(TaylorPoint, OutsideTheDomain) {
  EXPECT_TRUE(all_nan(expression("ln(x)").taylor_f(point_box("x", -1.0), 3)));
  EXPECT_TRUE(all_nan(expression("sqrt(x)").taylor_f(point_box("x", -1.0), 3)));
  const std::vector<double> at_zero = expression("1/x").taylor_f(point_box("x", 0.0), 1);
  EXPECT_TRUE(std::isinf(at_zero[0]));
}

// A long left-associative chain is walked without deep recursion.
TEST(TaylorPoint, LongChains) {
  std::string text = "x";
  for (int i = 0; i < 20000; ++i) text += "+x";
  expression e(text);
  EXPECT_EQ(e.taylor_f(point_box("x", 1.0), 1), (std::vector<double>{20001.0, 20001.0}));
}

}  // namespace
