// The integrator against closed forms, at every step: every step's end box
// holds the exact solution at its end time, and its a priori box holds it at
// the step's start, end and interior times. The Lorenz system, which has no
// closed form, against a 256-bit MPFR Taylor integration. Then the stops:
// blow-up, a right-hand side undefined on the set, a final time between two
// doubles.
#include "ode/integrator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interval/interval.h"
#include "ode/decimal.h"
#include "ode/system.h"
#include "tests/support/exact.h"

namespace {

ode_system system_of(const std::vector<std::pair<std::string, std::string>>& equations) {
  std::string error;
  std::optional<ode_system> s = make_system(equations, error);
  EXPECT_TRUE(s) << error;
  return s ? *s : ode_system{};
}

exact exp_of(const exact& x) {
  return x.map(mpfr_exp);
}

// The exact solution's component i at time t, for one starting point.
using solution = std::function<exact(int i, double t)>;

struct closed_form {
  const char* name;
  std::vector<std::pair<std::string, std::string>> equations;
  std::vector<interval> start;
  std::vector<solution> solutions;  // one per point of the start set checked
  double t_end;
  int order;
  double widest;  // the final enclosure's widest component, at most
};

testing::AssertionResult holds(const solution& x, int n, double t,
                               const std::vector<interval>& box) {
  for (int i = 0; i < n; ++i) {
    const exact value = x(i, t);
    if (!value.inside(box[static_cast<std::size_t>(i)])) {
      return testing::AssertionFailure()
             << "component " << i << " at t = " << t << ": " << value.nearest() << " outside "
             << box[static_cast<std::size_t>(i)];
    }
  }
  return testing::AssertionSuccess();
}

TEST(Integrator, ClosedFormsAtEveryStep) {
  const auto oscillator = [](int i, double t) {
    return i == 0 ? exact(t).map(mpfr_cos) : exact(0.0) - exact(t).map(mpfr_sin);
  };
  // x' = -2x + y, y' = x - 2y from (1, 0): (e^-t +- e^-3t) / 2.
  const auto coupled = [](int i, double t) {
    const exact a = exp_of(exact(-t));
    const exact b = exp_of(exact(-3.0 * t));
    return (i == 0 ? a + b : a - b) / exact(2.0);
  };
  const auto reciprocal = [](double y0) {
    return [y0](int, double t) { return exact(y0) / (exact(1.0) + exact(y0) * exact(t)); };
  };
  const auto log_one_plus = [](int i, double t) {
    return i == 0 ? (exact(1.0) + exact(t)).map(mpfr_log) : exact(t);
  };
  const auto sine = [](int i, double t) { return i == 0 ? exact(t).map(mpfr_sin) : exact(t); };
  const std::vector<closed_form> cases = {
      {"oscillator",
       {{"x", "y"}, {"y", "-x"}},
       {interval(1.0), interval(0.0)},
       {oscillator},
       100.0,
       24,
       1e-9},
      {"coupled decay",
       {{"x", "-2*x+y"}, {"y", "x-2*y"}},
       {interval(1.0), interval(0.0)},
       {coupled},
       5.0,
       24,
       1e-12},
      {"y' = -y^2", {{"y", "-(y^2)"}}, {interval(1.0)}, {reciprocal(1.0)}, 10.0, 24, 1e-12},
      {"y' = -y^2 from a box",
       {{"y", "-(y*y)"}},
       {interval(0.9, 1.1)},
       {reciprocal(0.9), reciprocal(1.1), reciprocal(1.0)},
       5.0,
       20,
       0.0075},  // exact: 0.0056
      {"division and time", {{"x", "1/(1+t)"}}, {interval(0.0)}, {log_one_plus}, 10.0, 24, 1e-12},
      {"exp, not polynomial",
       {{"x", "exp(0-x)"}},
       {interval(0.0)},
       {log_one_plus},
       10.0,
       24,
       1e-12},
      {"cos of the time", {{"x", "cos(t)"}}, {interval(0.0)}, {sine}, 20.0, 16, 1e-12},
      {"low order",
       {{"x", "y"}, {"y", "-x"}},
       {interval(1.0), interval(0.0)},
       {oscillator},
       10.0,
       8,
       1e-9},
  };
  for (const closed_form& c : cases) {
    SCOPED_TRACE(c.name);
    const ode_system s = system_of(c.equations);
    std::vector<interval> start = c.start;
    if (s.reads_time) start.emplace_back(0.0);
    ode_settings settings;
    settings.order = c.order;
    settings.keep_steps = true;
    const ode_outcome r = integrate(s.program, start, c.t_end, c.t_end, settings);
    ASSERT_EQ(r.stop, ode_stop::reached);
    ASSERT_EQ(static_cast<long>(r.trace.size()), r.steps);
    ASSERT_GT(r.steps, 0);
    EXPECT_EQ(r.trace.back().t1, c.t_end);
    const int n = static_cast<int>(c.start.size());
    double previous = 0.0;
    for (const ode_step& step : r.trace) {
      ASSERT_EQ(step.t0, previous);
      ASSERT_GT(step.t1, step.t0);
      previous = step.t1;
      for (const solution& x : c.solutions) {
        ASSERT_TRUE(holds(x, n, step.t1, step.end));
        for (int j = 0; j <= 4; ++j) {
          const double t = j == 4 ? step.t1 : step.t0 + (step.t1 - step.t0) * j / 4;
          ASSERT_TRUE(holds(x, n, t, step.a_priori));
        }
      }
    }
    for (const solution& x : c.solutions) EXPECT_TRUE(holds(x, n, c.t_end, r.state));
    for (int i = 0; i < n; ++i) EXPECT_LE(r.state[static_cast<std::size_t>(i)].width(), c.widest);
  }
}

// The Lorenz system by Taylor series in 256-bit MPFR with steps of 1/64 and
// order 30: its truncation and rounding errors are far below 1e-20 at t = 10.
std::vector<exact> lorenz_reference(std::vector<exact> x, double t_end) {
  const int order = 30;
  const exact h = exact(1.0) / exact(64.0);
  const exact beta = exact(8.0) / exact(3.0);
  const int steps = static_cast<int>(t_end * 64.0);
  std::vector<exact> a(order + 1), b(order + 1), c(order + 1);
  for (int s = 0; s < steps; ++s) {
    a[0] = x[0];
    b[0] = x[1];
    c[0] = x[2];
    for (int k = 0; k < order; ++k) {
      exact xz(0.0), xy(0.0);
      for (int j = 0; j <= k; ++j) {
        xz = xz + a[j] * c[k - j];
        xy = xy + a[j] * b[k - j];
      }
      const exact next(k + 1.0);
      a[k + 1] = exact(10.0) * (b[k] - a[k]) / next;
      b[k + 1] = (exact(28.0) * a[k] - xz - b[k]) / next;
      c[k + 1] = (xy - beta * c[k]) / next;
    }
    for (auto* series : {&a, &b, &c}) {
      exact sum = (*series)[order];
      for (int k = order - 1; k >= 0; --k) sum = (*series)[k] + h * sum;
      x[static_cast<std::size_t>(series == &a ? 0 : series == &b ? 1 : 2)] = sum;
    }
  }
  return x;
}

const std::vector<std::pair<std::string, std::string>> kLorenz = {
    {"x", "10*(y-x)"}, {"y", "x*(28-z)-y"}, {"z", "x*y-(8/3)*z"}};

TEST(Integrator, LorenzFromAPoint) {
  const ode_system s = system_of(kLorenz);
  const ode_outcome r = integrate(s.program, {interval(15.0), interval(15.0), interval(36.0)}, 10.0,
                                  10.0, ode_settings{});
  ASSERT_EQ(r.stop, ode_stop::reached);
  const std::vector<exact> x = lorenz_reference({exact(15.0), exact(15.0), exact(36.0)}, 10.0);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(x[i].inside(r.state[i])) << r.state[i];
    EXPECT_LE(r.state[i].width(), 5.5e-8);
  }
}

// From the box of radius 0.01 around (15, 15, 36) to t = 1: the enclosure
// holds the solutions from the box's corners and centre, and stays under a
// width of 1.
TEST(Integrator, LorenzFromABox) {
  const ode_system s = system_of(kLorenz);
  const std::vector<interval> box = {interval(14.99, 15.01), interval(14.99, 15.01),
                                     interval(35.99, 36.01)};
  const ode_outcome r = integrate(s.program, box, 1.0, 1.0, ode_settings{});
  ASSERT_EQ(r.stop, ode_stop::reached);
  for (int corner = 0; corner < 9; ++corner) {
    SCOPED_TRACE(corner);
    std::vector<exact> x0;
    for (std::size_t i = 0; i < 3; ++i) {
      x0.emplace_back(corner == 8 ? box[i].mid() : (corner >> i) & 1 ? box[i].sup() : box[i].inf());
    }
    const std::vector<exact> x = lorenz_reference(x0, 1.0);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(x[i].inside(r.state[i])) << r.state[i];
  }
  for (const interval& c : r.state) EXPECT_LE(c.width(), 1.0);
}

// y' = y^2 from 1 leaves every bounded set at t = 1: the integration stops
// before 1, with a finite enclosure of the solution 1/(1 - t) at the time it
// reports.
TEST(Integrator, BlowUpStops) {
  const ode_system s = system_of({{"y", "y^2"}});
  const ode_outcome r = integrate(s.program, {interval(1.0)}, 2.0, 2.0, ode_settings{});
  EXPECT_TRUE(r.stop == ode_stop::step_floor || r.stop == ode_stop::blow_up);
  EXPECT_LT(r.t_lo, 1.0);
  EXPECT_GT(r.t_lo, 0.999);
  EXPECT_EQ(r.t_lo, r.t_hi);
  ASSERT_TRUE(std::isfinite(r.state[0].inf()) && std::isfinite(r.state[0].sup()));
  EXPECT_TRUE((exact(1.0) / (exact(1.0) - exact(r.t_lo))).inside(r.state[0])) << r.state[0];
}

// y' = sqrt(y) over a start set that reaches below 0 is undefined at once:
// the integration stops at 0 with the start set.
TEST(Integrator, UndefinedStops) {
  const ode_system s = system_of({{"y", "sqrt(y)"}});
  const ode_outcome r = integrate(s.program, {interval(-1.0, 1.0)}, 1.0, 1.0, ode_settings{});
  EXPECT_EQ(r.stop, ode_stop::undefined);
  EXPECT_EQ(r.t_lo, 0.0);
  EXPECT_EQ(r.steps, 0);
  EXPECT_EQ(r.state[0].inf(), -1.0);
  EXPECT_EQ(r.state[0].sup(), 1.0);
}

// y' = -sqrt(y) from 1 is (1 - t/2)^2, which reaches 0, where the square root
// is not smooth, at t = 2: the series' radius shrinks to 0 there, so the steps
// do, and the integration stops before 2 with the solution inside its last
// enclosure.
TEST(Integrator, SingularityAhead) {
  const ode_system s = system_of({{"y", "-sqrt(y)"}});
  const ode_outcome r = integrate(s.program, {interval(1.0)}, 3.0, 3.0, ode_settings{});
  EXPECT_NE(r.stop, ode_stop::reached);
  EXPECT_LT(r.t_lo, 2.0);
  EXPECT_GT(r.t_lo, 1.9);
  const exact half_way = exact(1.0) - exact(r.t_lo) / exact(2.0);
  EXPECT_TRUE((half_way * half_way).inside(r.state[0])) << r.state[0];
}

// A final time written 0.1 lies between two doubles: the enclosure holds the
// solution at both, and at 1/10 itself.
TEST(Integrator, FinalTimeBetweenDoubles) {
  const ode_system s = system_of({{"y", "-(y^2)"}});
  const std::optional<interval> t = enclose_decimal("0.1");
  ASSERT_TRUE(t);
  ASSERT_LT(t->inf(), t->sup());
  const ode_outcome r = integrate(s.program, {interval(1.0)}, t->inf(), t->sup(), ode_settings{});
  ASSERT_EQ(r.stop, ode_stop::reached);
  EXPECT_EQ(r.t_lo, t->inf());
  EXPECT_EQ(r.t_hi, t->sup());
  for (double end : {t->inf(), t->sup()}) {
    EXPECT_TRUE((exact(1.0) / (exact(1.0) + exact(end))).inside(r.state[0])) << r.state[0];
  }
  EXPECT_TRUE((exact(10.0) / exact(11.0)).inside(r.state[0])) << r.state[0];
  EXPECT_LE(r.state[0].width(), 1e-14);
}

}  // namespace
