// What decide_method decides: the method a coupling proof allows under auto, the
// grid when nothing is proved, and whether a method left with an infinite end
// hands the problem to its fallback (only under auto: a method asked for by name
// reports the end it could not bound).
#include "otbounds/methods/method_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "otbounds/methods/method_table.h"
#include "otbounds/problem/transport_problem.h"

using namespace otbounds;

namespace {

class silent_meter : public progress_meter {
 public:
  void show(const std::string&, double) override {}
  void finish() override {}
};

TEST(OtboundsMethodSelection, AutoKeepsTheFallbackANamedMethodDoesNot) {
  struct Case {
    const char* cost;
    const char* asked;  // nullptr: auto
    const char* chosen;
    bool fallback_if_unbounded;
  };
  const std::vector<Case> cases = {
      // d2c/dxdy = -2: the comonotone coupling is optimal.
      {"(x-y)^2", nullptr, "monotone", true},
      {"(x-y)^2", "monotone", "monotone", false},
      // d2c/dxdy = 2: the antitone coupling is optimal.
      {"(x+y)^2", nullptr, "antitone", true},
      {"(x+y)^2", "antitone", "antitone", false},
      // No coupling proof for a mixed derivative of both signs: refine.
      {"sin(6*x*y)", nullptr, "refine", true},
      {"sin(6*x*y)", "refine", "refine", false},
      {"(x-y)^2", "grid", "grid", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cost) + " " + (c.asked ? c.asked : "auto"));
    problem_texts texts;
    texts.cost = c.cost;
    transport_problem problem;
    ASSERT_EQ(load_problem(texts, problem), "");
    std::vector<phase_time> phases;
    phase_clock clock(phases);
    silent_meter meter;
    method_request request;
    request.method = c.asked ? method_named(c.asked) : nullptr;
    const method_decision d = decide_method(problem, request, clock, meter);
    ASSERT_NE(d.method, nullptr) << d.refusal;
    EXPECT_STREQ(d.method->name, c.chosen);
    EXPECT_EQ(d.fallback_if_unbounded, c.fallback_if_unbounded);
  }
}

}  // namespace

// The excess method needs both proofs: c |x-y|^p with 0 < p <= 1, and mu - nu
// changing sign at most once. auto takes it only then, before refine.
TEST(OtboundsMethodSelection, ExcessOnlyForConcavePowersAndOneSignChange) {
  struct Case {
    const char* mu;
    const char* nu;
    const char* cost;
    const char* chosen;   // under auto
    bool excess_by_name;  // whether --method excess is accepted
  };
  const std::vector<Case> cases = {
      // 1 - (3/2)(1 - x^2) changes sign once, at 1/sqrt(3).
      {"1", "(3/2)*(-(y^2)+1)", "sqrt(sqrt(sqr(x-y)))", "excess", true},
      {"2*x", "2-2*y", "3*sqrt(sqrt(sqr(y-x)))", "excess", true},
      // 1 - 6x(1 - x) changes sign twice.
      {"1", "6*y*(1-y)", "sqrt(sqrt(sqr(x-y)))", "refine", false},
      // |x-y|^(3/2): h is not concave (monotone proves its convexity).
      {"1", "(3/2)*(-(y^2)+1)", "sqrt(sqr(x-y))*sqrt(sqrt(sqr(x-y)))", "monotone", false},
      // |x-y+0.1|^(1/2) is no function of |x-y|.
      {"1", "(3/2)*(-(y^2)+1)", "sqrt(sqrt(sqr(x-y+0.1)))", "refine", false},
      // -|x-y|^(1/2) is convex in |x-y|, not concave.
      {"1", "(3/2)*(-(y^2)+1)", "-(sqrt(sqrt(sqr(x-y))))", "refine", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mu) + " " + c.nu + " " + c.cost);
    problem_texts texts;
    texts.mu = c.mu;
    texts.nu = c.nu;
    texts.cost = c.cost;
    transport_problem problem;
    ASSERT_EQ(load_problem(texts, problem), "");
    std::vector<phase_time> phases;
    phase_clock clock(phases);
    silent_meter meter;
    method_request request;
    const method_decision automatic = decide_method(problem, request, clock, meter);
    ASSERT_NE(automatic.method, nullptr) << automatic.refusal;
    EXPECT_STREQ(automatic.method->name, c.chosen);
    request.method = method_named("excess");
    const method_decision named = decide_method(problem, request, clock, meter);
    EXPECT_EQ(named.method != nullptr, c.excess_by_name) << named.refusal;
  }
}
