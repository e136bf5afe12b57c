// The compiled Taylor recurrences: the solution's Taylor coefficients against
// closed forms for every kind of operation, the derivative parts (one column of
// the variational equations) against the closed form's derivative, the
// remainder by Picard's operator against the exact remainder, and the refusals.
#include "ode/taylor_program.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interval/interval.h"
#include "ode/system.h"
#include "tests/support/exact.h"

namespace {

ode_system system_of(const std::vector<std::pair<std::string, std::string>>& equations) {
  std::string error;
  std::optional<ode_system> s = make_system(equations, error);
  EXPECT_TRUE(s) << error;
  return s ? *s : ode_system{};
}

exact ratio(double p, double q) {
  return exact(p) / exact(q);
}

struct series_case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> equations;
  std::vector<double> start;              // the components' values at 0 (t last, if read)
  std::function<exact(int)> coefficient;  // of the first component, t^k
};

// x(t) for each case has a known Taylor series; each of its coefficients must
// lie in the computed enclosure, and the enclosure must be narrow.
TEST(TaylorProgram, SeriesOfClosedForms) {
  const int order = 12;
  const std::vector<series_case> cases = {
      // x' = -x^2, x(0) = 1: 1/(1+t).
      {"product", {{"x", "-(x*x)"}}, {1.0}, [](int k) { return exact(k % 2 ? -1.0 : 1.0); }},
      {"square", {{"x", "-(x^2)"}}, {1.0}, [](int k) { return exact(k % 2 ? -1.0 : 1.0); }},
      // x' = x, x(0) = 2: 2 e^t.
      {"linear",
       {{"x", "x"}},
       {2.0},
       [](int k) {
         exact f(2.0);
         for (int j = 2; j <= k; ++j) f = f / exact(j);
         return f;
       }},
      // x' = exp(x), x(0) = 0: -ln(1 - t).
      {"exp", {{"x", "exp(x)"}}, {0.0}, [](int k) { return k == 0 ? exact(0.0) : ratio(1, k); }},
      // x' = 1/(1+t): ln(1+t).
      {"quotient",
       {{"x", "1/(1+t)"}},
       {0.0, 0.0},
       [](int k) { return k == 0 ? exact(0.0) : ratio(k % 2 ? 1 : -1, k); }},
      // x' = (1+t)^-2: 1 - 1/(1+t).
      {"negative power",
       {{"x", "(1+t)^(0-2)"}},
       {0.0, 0.0},
       [](int k) { return k == 0 ? exact(0.0) : exact(k % 2 ? 1.0 : -1.0); }},
      // x' = ln(1+t): (1+t) ln(1+t) - t.
      {"log",
       {{"x", "ln(1+t)"}},
       {0.0, 0.0},
       [](int k) { return k < 2 ? exact(0.0) : ratio(k % 2 ? -1 : 1, double(k) * (k - 1)); }},
      // x' = sqrt(x), x(0) = 1: (1 + t/2)^2.
      {"sqrt",
       {{"x", "sqrt(x)"}},
       {1.0},
       [](int k) {
         return k == 0 ? exact(1.0) : k == 1 ? exact(1.0) : k == 2 ? ratio(1, 4) : exact(0.0);
       }},
      // x' = cos(t): sin t.
      {"cos",
       {{"x", "cos(t)"}},
       {0.0, 0.0},
       [](int k) {
         if (k % 2 == 0) return exact(0.0);
         exact f((k / 2) % 2 ? -1.0 : 1.0);
         for (int j = 2; j <= k; ++j) f = f / exact(j);
         return f;
       }},
      // x' = sin(t): 1 - cos t.
      {"sin",
       {{"x", "sin(t)"}},
       {0.0, 0.0},
       [](int k) {
         if (k % 2 == 1 || k == 0) return exact(0.0);
         exact f((k / 2) % 2 ? 1.0 : -1.0);
         for (int j = 2; j <= k; ++j) f = f / exact(j);
         return f;
       }},
      // x' = cosh(t): sinh t; y' = sinh(t) is checked through x' = sinh(t): cosh t - 1.
      {"cosh",
       {{"x", "cosh(t)"}},
       {0.0, 0.0},
       [](int k) {
         if (k % 2 == 0) return exact(0.0);
         exact f(1.0);
         for (int j = 2; j <= k; ++j) f = f / exact(j);
         return f;
       }},
      {"sinh",
       {{"x", "sinh(t)"}},
       {0.0, 0.0},
       [](int k) {
         if (k % 2 == 1 || k == 0) return exact(0.0);
         exact f(1.0);
         for (int j = 2; j <= k; ++j) f = f / exact(j);
         return f;
       }},
      // x' = 1 + x^2, x(0) = 0: tan t.
      {"tan through a square",
       {{"x", "1+x^2"}},
       {0.0},
       [](int k) {
         const double num[] = {0, 1, 0, 1, 0, 2, 0, 17, 0, 62, 0, 1382, 0};
         const double den[] = {1, 1, 1, 3, 1, 15, 1, 315, 1, 2835, 1, 155925, 1};
         return ratio(num[k], den[k]);
       }},
      // x' = tan(t): -ln(cos t).
      {"tan",
       {{"x", "tan(t)"}},
       {0.0, 0.0},
       [](int k) {
         const double num[] = {0, 0, 1, 0, 1, 0, 1, 0, 17, 0, 31, 0, 691};
         const double den[] = {1, 1, 2, 1, 12, 1, 45, 1, 2520, 1, 14175, 1, 935550};
         return ratio(num[k], den[k]);
       }},
      // x' = atan(t): t atan t - ln(1 + t^2)/2.
      {"atan",
       {{"x", "atan(t)"}},
       {0.0, 0.0},
       [](int k) {
         if (k % 2 == 1 || k == 0) return exact(0.0);
         const int n = k / 2 - 1;
         return ratio(n % 2 ? -1 : 1, double(2 * n + 1) * (2 * n + 2));
       }},
  };
  for (const series_case& c : cases) {
    SCOPED_TRACE(c.name);
    const ode_system s = system_of(c.equations);
    std::vector<interval> start(c.start.begin(), c.start.end());
    std::vector<interval> out;
    ASSERT_TRUE(s.program.series(start, order, out));
    for (int k = 0; k <= order; ++k) {
      SCOPED_TRACE(k);
      const interval got = out[static_cast<std::size_t>(k)];
      EXPECT_TRUE(c.coefficient(k).inside(got)) << got;
      EXPECT_LE(got.width(), 1e-12);
    }
  }
}

// x' = -x^2 from x0: c_k = (-1)^k x0^(k+1), whose derivative with respect to
// x0 is (-1)^k (k+1) x0^k; over a box of x0 both enclose every point's values.
TEST(TaylorProgram, DerivativeParts) {
  const ode_system s = system_of({{"x", "-(x^2)"}});
  const std::vector<dual> start = {{interval(0.5, 0.75), interval(1.0)}};
  std::vector<dual> out;
  ASSERT_TRUE(s.program.series(std::span<const dual>(start), 10, out));
  for (double x0 : {0.5, 0.6, 0.75}) {
    for (int k = 0; k <= 10; ++k) {
      SCOPED_TRACE(k);
      exact value(k % 2 ? -1.0 : 1.0);
      exact slope(k % 2 ? -(k + 1.0) : k + 1.0);
      for (int j = 0; j < k; ++j) {
        value = value * exact(x0);
        slope = slope * exact(x0);
      }
      value = value * exact(x0);
      EXPECT_TRUE(value.inside(out[static_cast<std::size_t>(k)].v));
      EXPECT_TRUE(slope.inside(out[static_cast<std::size_t>(k)].d));
    }
  }
}

// x' = -x^2, x(0) = 1 on [0, h]: x(t) = sum_{k<=K} (-t)^k + Y(t) t^(K+1) with
// Y(t) = (-1)^(K+1) / (1 + t). Picard's operator maps a candidate that holds
// Y's range into a box that holds it too, and inside the candidate; a
// candidate that misses Y's range is not mapped into itself.
TEST(TaylorProgram, PicardRemainder) {
  const ode_system s = system_of({{"x", "-(x*x)"}});
  ASSERT_TRUE(s.program.polynomial());
  const int order = 8;
  const double h = 0.125;
  std::vector<interval> p;
  for (int k = 0; k <= order; ++k) p.emplace_back(k % 2 ? -1.0 : 1.0);
  const exact low = exact(-1.0);                    // Y(0), K + 1 odd
  const exact high = exact(-1.0) / exact(1.0 + h);  // Y(h)
  const std::vector<interval> candidate = {interval(-1.01, -0.85)};
  std::vector<interval> image;
  ASSERT_TRUE(s.program.picard_remainder(p, candidate, order, interval(0.0, h), image));
  EXPECT_TRUE(low.inside(image[0])) << image[0];
  EXPECT_TRUE(high.inside(image[0])) << image[0];
  EXPECT_TRUE(image[0].subset(candidate[0])) << image[0];
  const std::vector<interval> too_small = {interval(-0.5, 0.5)};
  ASSERT_TRUE(s.program.picard_remainder(p, too_small, order, interval(0.0, h), image));
  EXPECT_FALSE(image[0].subset(too_small[0])) << image[0];
}

// A decimal constant is the language's enclosure of it, not its nearest double:
// x' = 0.1 has the slope 1/10 itself.
TEST(TaylorProgram, DecimalConstantsEnclosed) {
  const ode_system s = system_of({{"x", "0.1"}});
  std::vector<interval> out;
  ASSERT_TRUE(s.program.series(std::vector<interval>{interval(0.0)}, 2, out));
  EXPECT_TRUE((exact(1.0) / exact(10.0)).inside(out[1])) << out[1];
  EXPECT_FALSE(out[1].isPoint());
}

// Right-hand sides that cannot be integrated are refused when the system is
// made, each with its own reason.
TEST(TaylorProgram, Refusals) {
  const std::vector<std::pair<std::vector<std::pair<std::string, std::string>>, std::string>>
      cases = {
          {{{"x", "y"}}, "unknown name y"},
          {{{"x", "x^y"}, {"y", "1"}}, "exponent that reads a component"},
          {{{"x", "x^(0.1*30)"}}, "exponent without one integer value"},
          {{{"x", "x+ln(0-1)"}}, "constant part has no finite value"},
          {{{"x", "x+1/0"}}, "constant part has no finite value"},
          {{{"x", "x+"}}, "does not parse"},
          {{{"x", "x y"}}, "does not parse"},
          {{{"2x", "1"}}, "not a variable name"},
          {{{"sin", "1"}}, "not a variable name"},
          {{{"t", "1"}}, "t is the time"},
          {{{"x", "1"}, {"x", "2"}}, "two equations for x"},
          {{}, "no equation"},
      };
  for (const auto& [equations, reason] : cases) {
    SCOPED_TRACE(reason);
    std::string error;
    EXPECT_FALSE(make_system(equations, error));
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
}

// Domain trouble met by the recurrences is reported, not turned into a wide
// enclosure.
TEST(TaylorProgram, UndefinedOnTheSet) {
  const std::vector<std::pair<std::string, std::vector<interval>>> cases = {
      {"ln(x)", {interval(-1.0, 1.0)}},
      {"sqrt(x)", {interval(0.0, 1.0)}},
      {"1/x", {interval(-1.0, 1.0)}},
      {"tan(x)", {interval(1.0, 2.0)}},
  };
  for (const auto& [text, start] : cases) {
    SCOPED_TRACE(text);
    const ode_system s = system_of({{"x", text}});
    std::vector<interval> out;
    EXPECT_FALSE(s.program.series(start, 4, out));
  }
}

}  // namespace
