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
