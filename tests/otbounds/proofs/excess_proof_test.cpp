// The excess proof: which costs read as c |x-y|^p with 0 < p <= 1, which density
// pairs change sign once, and where the change is said to be (against roots known
// in closed form).
#include "otbounds/proofs/excess_proof.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "otbounds/problem/transport_problem.h"
#include "tests/support/parsed_expression.h"

using namespace otbounds;

namespace {

TEST(OtboundsExcessProof, ConcavePowersOfTheDistanceAndOneSignChange) {
  struct Case {
    const char* mu;
    const char* nu;
    const char* cost;
    bool proved;
    double root;  // where mu - nu changes sign (NaN: not checked)
  };
  const std::vector<Case> cases = {
      {"1", "(3/2)*(-(y^2)+1)", "sqrt(sqrt(sqr(x-y)))", true, 1 / std::sqrt(3.0)},
      {"2*x", "2-2*y", "sqrt(sqrt(sqr(x-y)))", true, 0.5},
      // The reverse order of signs: 2 - 2x - 2x changes from + to - at 1/2.
      {"2-2*x", "2*y", "5*sqrt(sqrt(sqr(y-x)))", true, 0.5},
      // p = 1 and p = 1/4 are concave powers too.
      {"2*x", "1", "sqrt(sqr(x-y))", true, 0.5},
      {"2*x", "1", "sqrt(sqrt(sqrt(sqr(x-y))))", true, 0.5},
      // 3x^2 - 1: one change, at 1/sqrt(3).
      {"3*x^2", "1", "sqrt(sqrt(sqr(x-y)))", true, 1 / std::sqrt(3.0)},
      // 1 - 6x(1-x) changes sign at (3 -+ sqrt(3))/6: twice.
      {"1", "6*y*(1-y)", "sqrt(sqrt(sqr(x-y)))", false, NAN},
      // 1 - 12(x - 1/2)^2 is positive in the middle, negative at both ends.
      {"1", "12*(y-0.5)^2", "sqrt(sqrt(sqr(x-y)))", false, NAN},
      // Costs that are not concave non-decreasing powers of |x-y|.
      {"2*x", "1", "(x-y)^2", false, NAN},
      {"2*x", "1", "sqrt(sqr(x-y))^3", false, NAN},
      {"2*x", "1", "-(sqrt(sqrt(sqr(x-y))))", false, NAN},
      {"2*x", "1", "sqrt(sqrt(sqr(x-y-0.1)))", false, NAN},
      {"2*x", "1", "sqrt(sqrt(sqr(x+y)))", false, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mu) + " | " + c.nu + " | " + c.cost);
    const coupling_proof p = prove_excess_coupling(parsed(c.cost), parsed(c.mu), parsed(c.nu));
    EXPECT_EQ(p.proved, c.proved) << p.text;
    if (!c.proved || std::isnan(c.root)) continue;
    // The text names [lo, hi] with nine significant digits.
    const std::size_t at = p.text.find("changes sign once, in [");
    ASSERT_NE(at, std::string::npos) << p.text;
    double lo = 0.0, hi = 0.0;
    ASSERT_EQ(std::sscanf(p.text.c_str() + at, "changes sign once, in [%lf, %lf]", &lo, &hi), 2);
    EXPECT_NEAR(lo, c.root, 1e-8);
    EXPECT_NEAR(hi, c.root, 1e-8);
  }
}

}  // namespace
