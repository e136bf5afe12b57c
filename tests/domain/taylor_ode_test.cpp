// Interval Taylor arithmetic: the documented cases, the exact order of the
// prescribed recurrences (bit for bit, with wide intervals where the order of
// the rounded operations shows), undefined inputs, domain trouble, and a small
// validated Taylor-series integrator for y' = f(y).
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "domain/taylor.h"
#include "expression/expression.h"
#include "interval/interval.h"
#include "tests/support/boxes.h"

namespace {

using Series = std::vector<interval>;

const double kInf = std::numeric_limits<double>::infinity();

interval pt(double m) {
  return interval(m);
}

Series points(std::initializer_list<double> values) {
  Series s;
  for (double v : values) s.emplace_back(v);
  return s;
}

taylor one_series(const std::string& name, const Series& coefficients) {
  taylor u;
  u.series[name] = coefficients;
  return u;
}

testing::AssertionResult same_series(const Series& actual, const Series& expected) {
  if (actual.size() != expected.size()) {
    return testing::AssertionFailure()
           << actual.size() << " coefficients, expected " << expected.size();
  }
  for (std::size_t k = 0; k < actual.size(); ++k) {
    testing::AssertionResult same = same_interval(actual[k], expected[k]);
    if (!same) return testing::AssertionFailure() << "coefficient " << k << ": " << same.message();
  }
  return testing::AssertionSuccess();
}

bool all_entire(const Series& s) {
  return std::all_of(s.begin(), s.end(), [](const interval& x) { return x.isEntire(); });
}

// The documented cases, exactly where the values are exact, by enclosure where
// they are not.
TEST(TaylorOde, DocumentedCases) {
  const Series identity_at_0 = points({0, 1, 0, 0});
  struct Case {
    const char* name;
    const char* text;
    taylor u;
    int order;
    Series expected;
  };
  taylor xy;
  xy.series["x"] = points({1, 1, 0});
  xy.series["y"] = points({2, 0, 1});
  const std::vector<Case> exact = {
      {"product", "x*x", one_series("x", points({2, 1, 0})), 2, points({4, 4, 1})},
      {"power by recurrence", "x^3", one_series("x", points({2, 1, 0, 0})), 3,
       points({8, 12, 6, 1})},
      {"power by products",
       "x^2",
       one_series("x", {interval(-1, 1), pt(1), pt(0)}),
       2,
       {interval(-1, 1), interval(-2, 2), pt(1)}},
      {"series cut to the order", "x", one_series("x", points({1, 2, 3})), 1, points({1, 2})},
      {"constant", "3", one_series("x", points({5, 5, 5})), 2, points({3, 0, 0})},
      {"constant without series", "3", taylor(), 2, points({3, 0, 0})},
      {"negation",
       "-x",
       one_series("x", {interval(1, 2), pt(-3), interval(-1, 4)}),
       2,
       {interval(-2, -1), pt(3), interval(-4, 1)}},
      {"zeroth power", "x^0", one_series("x", {interval(2, 3), pt(1), pt(5)}), 2,
       points({1, 0, 0})},
      {"two variables", "x*y", xy, 2, points({2, 2, 1})},
      {"sum and difference", "x+y-x", xy, 2, points({2, 0, 1})},
  };
  for (const Case& c : exact) {
    SCOPED_TRACE(c.name);
    expression e(c.text);
    EXPECT_TRUE(same_series(e.taylor_ode(c.u, c.order), c.expected));
  }

  struct Enclosed {
    const char* text;
    std::vector<double> values;  // exact values, as doubles or as 1/den
  };
  const std::vector<Enclosed> enclosed = {
      {"exp(x)", {1.0, 1.0, 0.5, 1.0 / 6.0}},
      {"sin(x)", {0.0, 1.0, 0.0, -1.0 / 6.0}},
      {"cos(x)", {1.0, 0.0, -0.5, 0.0}},
  };
  for (const Enclosed& c : enclosed) {
    SCOPED_TRACE(c.text);
    const Series s = expression(c.text).taylor_ode(one_series("x", identity_at_0), 3);
    ASSERT_EQ(s.size(), 4U);
    for (std::size_t k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      // 1/6 is not a double: the enclosure holds both neighbours of the rounded value.
      const interval want = c.values[k] == 1.0 / 6.0 || c.values[k] == -1.0 / 6.0
                                ? pt(1.0) / pt(c.values[k] > 0 ? 6.0 : -6.0)
                                : pt(c.values[k]);
      EXPECT_TRUE(want.subset(s[k])) << s[k];
      EXPECT_LT(s[k].width(), 1e-15);
    }
  }
}

// Transcriptions of the prescribed recurrences, operation by operation, so that
// any change in the order of the rounded operations shows as a different bound.
Series product_rule(const Series& a, const Series& b) {
  Series c(a.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    interval s(0.0);
    for (std::size_t j = 0; j <= k; ++j) s = s + a[j] * b[k - j];
    c[k] = s;
  }
  return c;
}

Series exp_rule(const Series& a) {
  Series c(a.size());
  c[0] = exp(a[0]);
  for (std::size_t k = 1; k < a.size(); ++k) {
    interval s(0.0);
    for (std::size_t j = 0; j < k; ++j) s = s + (pt(double(k - j)) * c[j]) * a[k - j];
    c[k] = s / pt(double(k));
  }
  return c;
}

Series sin_cos_rule(const Series& a, bool cosine) {
  Series g(a.size());
  Series h(a.size());
  g[0] = cos(a[0]);
  h[0] = sin(a[0]);
  for (std::size_t k = 1; k < a.size(); ++k) {
    interval gk(0.0);
    interval hk(0.0);
    for (std::size_t j = 0; j < k; ++j) {
      gk = gk - (h[j] * pt(double(k - j))) * a[k - j];
      hk = hk + (g[j] * pt(double(k - j))) * a[k - j];
    }
    g[k] = gk / pt(double(k));
    h[k] = hk / pt(double(k));
  }
  return cosine ? g : h;
}

Series power_rule(const Series& a, int n) {
  const interval c0 = power(a[0], n);
  if (!interval(0.0).subset(c0)) {
    Series c(a.size());
    c[0] = c0;
    for (std::size_t k = 1; k < a.size(); ++k) {
      interval s(0.0);
      for (std::size_t l = 0; l < k; ++l) s = s + (pt(n) * pt(double(k - l))) * (c[l] * a[k - l]);
      for (std::size_t m = 1; m < k; ++m) s = s - (pt(double(k - m)) * c[k - m]) * a[m];
      c[k] = s / (pt(double(k)) * a[0]);
    }
    return c;
  }
  Series c = a;
  for (int i = 2; i <= n; ++i) c = product_rule(c, a);
  return c;
}

TEST(TaylorOde, PrescribedRulesBitForBit) {
  // Bounds with full mantissas, so that nearly every operation rounds.
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> draw(-1.0, 1.0);
  const auto rough = [&](double centre) {
    Series s;
    for (int k = 0; k <= 8; ++k) {
      const double m = k == 0 ? centre : draw(rng);
      const double r = 0.05 * std::fabs(draw(rng));
      s.emplace_back(m - r, m + r);
    }
    return s;
  };
  const Series wide = rough(0.21);
  const Series other = rough(-0.35);
  Series straddling = wide;
  straddling[0] = interval(-0.1, 0.3);
  const int order = static_cast<int>(wide.size()) - 1;
  taylor u;
  u.series["x"] = wide;
  u.series["y"] = other;
  u.series["z"] = straddling;

  struct Case {
    const char* text;
    Series expected;
  };
  const std::vector<Case> cases = {
      {"x*y", product_rule(wide, other)},
      {"exp(y)", exp_rule(other)},
      {"sin(y)", sin_cos_rule(other, false)},
      {"cos(y)", sin_cos_rule(other, true)},
      {"x^3", power_rule(wide, 3)},
      {"x^(-2)", power_rule(wide, -2)},
      {"z^3", power_rule(straddling, 3)},
      {"z^2", power_rule(straddling, 2)},
      {"x^2.9", power_rule(wide, 2)},
      {"exp(x)*sin(y)", product_rule(exp_rule(wide), sin_cos_rule(other, false))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(same_series(expression(c.text).taylor_ode(u, order), c.expected));
  }
}

// The exponent is the whole number its first coefficient gives, every value of
// it truncated toward zero (3 for all of [3, 3.9]); its higher coefficients are
// not read.
TEST(TaylorOde, ExponentFromTheUpperBound) {
  taylor u;
  u.series["x"] = points({2, 1, 0, 0});
  u.series["n"] = {interval(3.0, 3.9), pt(100), pt(-100), pt(7)};
  EXPECT_TRUE(same_series(expression("x^n").taylor_ode(u, 3), points({8, 12, 6, 1})));
}

// Inputs without a value make every coefficient the whole line; a negative order
// gives no coefficient.
TEST(TaylorOde, UndefinedInputsGiveTheWholeLine) {
  const taylor u = one_series("x", points({1, 1, 0, 0}));
  expression with_partial("x*partial_y");
  expression looped("x+1");
  looped.tree[2].right = 2;
  struct Case {
    const char* name;
    std::vector<Node> tree;
    int index;
    taylor series;
  };
  const std::vector<Case> cases = {
      {"variable without series", expression("x+y").tree, 2, u},
      {"series too short", expression("x").tree, 0, one_series("x", points({1, 1}))},
      {"missing variable under a bounded function", expression("sin(y)*0").tree, 3, u},
      {"partial-derivative operator", with_partial.tree, 2, u},
      {"empty tree", {}, -1, u},
      {"index past the end", expression("x").tree, 4, u},
      {"links that loop", looped.tree, 2, u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Series s = Taylor_ode(c.tree, c.index, c.series, 3);
    EXPECT_EQ(s.size(), 4U);
    EXPECT_TRUE(all_entire(s));
  }
  EXPECT_TRUE(all_entire(expression().taylor_ode(u, 2)));
  EXPECT_TRUE(expression("x").taylor_ode(u, -1).empty());
  EXPECT_TRUE(Taylor_ode({}, 0, taylor(), -2).empty());
}

// Domain trouble gives the interval library's extended results, never a crash.
TEST(TaylorOde, DomainTrouble) {
  // No point of the base is in the logarithm's domain: nothing at all.
  const Series log_negative =
      expression("ln(x)").taylor_ode(one_series("x", {interval(-2, -1), pt(1), pt(0)}), 2);
  for (const interval& c : log_negative) EXPECT_TRUE(c.isEmpty()) << c;

  // Only the positive part of [-1, 2] counts: 1/x over (0, 2] is [0.5, +inf].
  const Series log_straddling =
      expression("ln(x)").taylor_ode(one_series("x", {interval(-1, 2), pt(1), pt(0)}), 1);
  EXPECT_TRUE(same_interval(log_straddling[1], interval(0.5, kInf)));

  EXPECT_TRUE(all_entire(
      expression("1/x").taylor_ode(one_series("x", {interval(-1, 1), pt(1), pt(0)}), 2)));
  // A pole: the reciprocal's value set is the whole line and no higher
  // coefficient is known.
  EXPECT_TRUE(all_entire(
      expression("x^(-1)").taylor_ode(one_series("x", {interval(-1, 1), pt(1), pt(0)}), 2)));
  // A pole of the tangent: its value set is the whole line, its slope 1 + tan^2
  // still at least 1.
  const Series tangent =
      expression("tan(x)").taylor_ode(one_series("x", {interval(1, 2), pt(1), pt(0)}), 2);
  EXPECT_TRUE(tangent[0].isEntire());
  EXPECT_TRUE(same_interval(tangent[1], interval(1, kInf)));
  EXPECT_TRUE(tangent[2].isEntire());

  // Exponents without an int value: the power node is unknown, and so is what
  // depends on it.
  const taylor bad = [] {
    taylor t;
    t.series["x"] = points({2, 1, 0});
    t.series["e"] = {interval::empty(), pt(0), pt(0)};
    t.series["big"] = points({1e10, 0, 0});
    return t;
  }();
  EXPECT_TRUE(all_entire(expression("x^e").taylor_ode(bad, 2)));
  EXPECT_TRUE(all_entire(expression("x^big").taylor_ode(bad, 2)));
  const Series bounded = expression("sin(x^big)").taylor_ode(bad, 0);
  EXPECT_TRUE(same_interval(bounded[0], interval(-1, 1)));
}

// --- A validated Taylor-series integrator for the autonomous y' = f(y) -----------

// Coefficients 0..n of the solution through y0: y_{k+1} = f(y)_k / (k + 1), each
// f(y)_k from the coefficients y_0..y_k found so far.
Series solution_series(expression& f, const interval& y0, int n) {
  taylor u;
  Series& y = u.series["y"];
  y = {y0};
  for (int k = 0; k < n; ++k) y.push_back(f.taylor_ode(u, k)[k] / pt(k + 1.0));
  return y;
}

interval slope(expression& f, const interval& y) {
  return f.taylor_ode(one_series("y", {y}), 0)[0];
}

// An interval Y that holds y(t) for every t in [0, h]: Y passes the test
// y0 + [0, h] * f(Y) within Y (Picard iteration maps Y into itself). Found by
// inflating the Euler guess by a tenth of its width until the test passes.
bool a_priori_enclosure(expression& f, const interval& y0, double h, interval& Y) {
  const interval times(0.0, h);
  interval guess = y0 + times * slope(f, y0);
  for (int i = 0; i < 10; ++i) {
    const double r = 0.1 * guess.width() + 1e-12;
    Y = guess + interval(-r, r);
    guess = y0 + times * slope(f, Y);
    if (guess.subset(Y)) return true;
  }
  return false;
}

// One step of length h (an interval, so that a decimal step is held exactly):
// y(h) lies in sum_{k<=n} y_k h^k plus the Lagrange remainder y_{n+1}(Y) [0, h]^(n+1),
// where y_{n+1}(Y) is the coefficient of order n + 1 for any start value in Y
// (the equation is autonomous, so the coefficients at time t depend on y(t) only).
interval taylor_step(expression& f, const interval& y0, const interval& h, int n) {
  interval Y;
  if (!a_priori_enclosure(f, y0, h.sup(), Y)) return interval::entire();
  const Series y = solution_series(f, y0, n);
  interval sum = y[n];
  for (int k = n - 1; k >= 0; --k) sum = sum * h + y[k];  // Horner
  const interval remainder =
      solution_series(f, Y, n + 1)[n + 1] * power(interval(0.0, h.sup()), n + 1);
  return sum + remainder;
}

// The real number p/q at 256 bits, rounded both ways.
bool holds_ratio(const interval& x, long p, long q, bool exponential) {
  mpfr_t lo;
  mpfr_t hi;
  mpfr_inits2(256, lo, hi, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_si(lo, p, MPFR_RNDN);
  mpfr_div_si(lo, lo, q, MPFR_RNDD);
  mpfr_set_si(hi, p, MPFR_RNDN);
  mpfr_div_si(hi, hi, q, MPFR_RNDU);
  if (exponential) {
    mpfr_exp(lo, lo, MPFR_RNDD);
    mpfr_exp(hi, hi, MPFR_RNDU);
  }
  const bool inside = mpfr_cmp_d(lo, x.inf()) >= 0 && mpfr_cmp_d(hi, x.sup()) <= 0;
  mpfr_clears(lo, hi, static_cast<mpfr_ptr>(nullptr));
  return inside;
}

TEST(TaylorOde, IntegratorEnclosesTheSolutions) {
  // The step 0.1 is not a double: [nextafter(0.1, 0), 0.1] holds it.
  const interval h(std::nextafter(0.1, 0.0), 0.1);
  constexpr int kOrderOfStep = 20;

  expression growth("y");  // y' = y, y(0) = 1: y(0.1) = e^0.1
  const interval e_step = taylor_step(growth, pt(1.0), h, kOrderOfStep);
  EXPECT_TRUE(holds_ratio(e_step, 1, 10, true)) << e_step;
  EXPECT_LT(e_step.width(), 1e-14);

  // y' = -y^2, y(0) = 1: y(0.1) = 1/1.1, written with the power and with a
  // product. The remainder's coefficient of order 21 over the a-priori interval
  // is much wider with the power (its recurrence subtracts terms that depend on
  // the same wide base) than with the product.
  expression decay("-(y^2)");
  const interval decay_step = taylor_step(decay, pt(1.0), h, kOrderOfStep);
  EXPECT_TRUE(holds_ratio(decay_step, 10, 11, false)) << decay_step;
  EXPECT_LT(decay_step.width(), 1e-12);
  expression decay_product("-(y*y)");
  const interval product_step = taylor_step(decay_product, pt(1.0), h, kOrderOfStep);
  EXPECT_TRUE(holds_ratio(product_step, 10, 11, false)) << product_step;
  EXPECT_LT(product_step.width(), 1e-14);

  // The series of the solution are the known ones: 1/k! and (-1)^k.
  const Series growth_series = solution_series(growth, pt(1.0), kOrderOfStep);
  const Series decay_series = solution_series(decay, pt(1.0), kOrderOfStep);
  double factorial = 1.0;
  for (int k = 0; k <= kOrderOfStep; ++k) {
    SCOPED_TRACE(k);
    if (k > 0) factorial *= k;
    EXPECT_TRUE(holds_ratio(growth_series[k], 1, static_cast<long>(factorial), false))
        << growth_series[k];
    EXPECT_TRUE(same_interval(decay_series[k], pt(k % 2 == 0 ? 1.0 : -1.0)));
  }
}

}  // namespace

namespace {

// Binomial coefficient C(n, k) times x^(n-k): the k-th Taylor coefficient of
// (x + t)^n, in 256-bit MPFR rounded to the nearest double.
double power_coefficient(int n, int k, double x) {
  if (k > n) return 0.0;
  mpfr_t c, p;
  mpfr_inits2(256, c, p, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_ui(c, 1, MPFR_RNDN);
  for (int i = 0; i < k; ++i) {
    mpfr_mul_ui(c, c, static_cast<unsigned long>(n - i), MPFR_RNDN);
    mpfr_div_ui(c, c, static_cast<unsigned long>(i + 1), MPFR_RNDN);
  }
  mpfr_set_d(p, x, MPFR_RNDN);
  mpfr_pow_si(p, p, n - k, MPFR_RNDN);
  mpfr_mul(c, c, p, MPFR_RNDN);
  const double result = mpfr_get_d(c, MPFR_RNDN);
  mpfr_clears(c, p, static_cast<mpfr_ptr>(nullptr));
  return result;
}

}  // namespace

// A base holding 0 takes repeated multiplication; large exponents go by squaring
// and must still enclose the coefficients of every point of the base.
TEST(TaylorOde, LargePowersOfABaseHoldingZeroEncloseEveryPoint) {
  for (const int n : {2, 7, 64, 65, 100, 1000}) {
    SCOPED_TRACE(n);
    taylor u;
    u.series["x"] = {interval(-0.5, 0.5), interval(1.0), interval(0.0), interval(0.0)};
    const std::vector<interval> c = expression("x^" + std::to_string(n)).taylor_ode(u, 3);
    ASSERT_EQ(c.size(), 4u);
    for (const double x : {-0.5, -0.25, 0.0, 0.125, 0.5}) {
      for (int k = 0; k <= 3; ++k) {
        // The exact coefficient lies within one ulp of its rounded value.
        const double exact = power_coefficient(n, k, x);
        const double inf = std::numeric_limits<double>::infinity();
        EXPECT_LE(c[k].inf(), std::nextafter(exact, inf)) << "k=" << k << " x=" << x;
        EXPECT_GE(c[k].sup(), std::nextafter(exact, -inf)) << "k=" << k << " x=" << x;
      }
    }
  }
  // An exponent of 2^30 returns at once instead of after 2^30 products.
  taylor u;
  u.series["x"] = {interval(-1.0, 1.0), interval(1.0), interval(0.0)};
  const std::vector<interval> c = expression("x^1073741824").taylor_ode(u, 2);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_TRUE(interval(1.0).subset(c[0]));
  EXPECT_TRUE(interval(0.0).subset(c[0]));
}
