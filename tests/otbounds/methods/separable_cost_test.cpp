// Costs a(x) + b(y): the shape test on trees, and the value every coupling has
// against closed forms (MPFR at 256 bits), through the monotone and antitone methods.
#include "otbounds/methods/separable_cost.h"

#include <gtest/gtest.h>

#include <string>

#include "interval/interval.h"
#include "otbounds/cli/progress_bar.h"
#include "otbounds/methods/antitone_method.h"
#include "otbounds/methods/monotone_method.h"
#include "otbounds/problem/transport_problem.h"
#include "tests/support/exact.h"
#include "tests/support/parsed_expression.h"

using namespace otbounds;

namespace {

TEST(SeparableCost, RecognisesSumsOfTermsInOneVariable) {
  struct shape_case {
    const char* cost;
    bool separable;
  };
  const shape_case cases[] = {
      {"exp(x)+sin(y)", true},
      {"3*x^2-2*(sin(y)/2+0.1)", true},
      {"-(x)+y/3", true},
      {"(x^2-y)/2", true},
      {"exp(x)*sin(y)", false},
      {"(x-y)^2", false},
      {"x*y", false},
      {"sin(x+y)", false},
      {"(x+1)*(y+1)", false},
      {"sqrt(sqr(x))+sqrt(sqr(y-0.5))", true},
      {"sqrt(sqr(x+y-1))", false},
      {"x/(y+1)", false},
  };
  for (const shape_case& c : cases) {
    SCOPED_TRACE(c.cost);
    expression e;
    ASSERT_TRUE(parse_completely(c.cost, e));
    EXPECT_EQ(separable(e), c.separable);
  }
}

TEST(SeparableCost, EveryCouplingCostsTheIntegrals) {
  // With nu = 3/2 (1 - y^2): int_0^1 e^x = e - 1 and int_0^1 sin y (3/2)(1 - y^2) dy
  // = 9/2 - 3 cos 1 - 3 sin 1. With mu = 6x(1 - x) and nu = 2y: int x^3 6x(1 - x) =
  // 1/5 and int y 2y = 2/3; the constant 0.1 (no double) is enclosed as written.
  struct value_case {
    const char* mu;
    const char* nu;
    const char* cost;
    exact value;
  };
  const exact separable_driver = exact::e_to(1.0) - exact(1.0) + exact(4.5) -
                                 exact(3) * exact::cosine(1.0) - exact(3) * exact::sine(1.0);
  const value_case cases[] = {
      {"1", "(3/2)*(-(y^2)+1)", "exp(x)+sin(y)", separable_driver},
      {"6*x*(1-x)", "2*y", "x^3+y", exact(1) / exact(5) + exact(2) / exact(3)},
      {"6*x*(1-x)", "2*y", "(x^3+y)/10-0.1",
       (exact(1) / exact(5) + exact(2) / exact(3) - exact(1)) / exact(10)},
  };
  for (const value_case& c : cases) {
    SCOPED_TRACE(c.cost);
    const transport_problem problem = loaded_problem(c.mu, c.nu, c.cost);
    progress_bar quiet(nullptr);
    for (const transport_bounds& r :
         {monotone_bounds(problem, 1e-6, quiet), antitone_bounds(problem, 1e-6, quiet)}) {
      SCOPED_TRACE(r.method);
      EXPECT_TRUE(c.value.within(r.value.inf(), r.value.sup()))
          << "[" << r.value.inf() << ", " << r.value.sup() << "] misses " << c.value.nearest();
      EXPECT_LT(r.value.width(), 1e-10);
      EXPECT_NE(r.note.find("every coupling costs"), std::string::npos) << r.note;
    }
  }
}

}  // namespace
