// The grid method past the size at which it keeps every row's lower cost bounds
// between sweeps: from 1774 cells on, the leading rows' bounds are kept and the
// others evaluated again, in the simplex and in the lower certificate. A row taken
// from the wrong place would show as an enclosure that misses the exact cost or
// one much wider than the grid's resolution allows.
#include "otbounds/methods/grid_method.h"

#include <gtest/gtest.h>

#include "interval/interval.h"
#include "otbounds/cli/progress_bar.h"
#include "otbounds/problem/transport_problem.h"

using namespace otbounds;

namespace {

struct large_grid_case {
  const char* name;
  const char* cost;
  double numerator, denominator;  // the exact cost, numerator / denominator
  int n;
  double max_width;  // about 1.3 times the width the grid reaches at this n
};

// The driver's densities (uniform against 3/2 (1 - y^2)); the exact costs are the
// closed forms of the comonotone and antitone couplings.
const large_grid_case kCases[] = {
    {"quadratic, partly kept", "(x-y)^2", 2, 105, 1800, 3.6e-4},
    {"negated quadratic, partly kept", "-((x-y)^2)", -25, 84, 1800, 1.4e-3},
    {"quadratic, all kept", "(x-y)^2", 2, 105, 1700, 3.8e-4},
};

TEST(GridMethod, LargeGridsEncloseTheExactCostAtTheirResolution) {
  progress_bar quiet(nullptr);
  for (const large_grid_case& c : kCases) {
    SCOPED_TRACE(c.name);
    problem_texts texts;
    texts.cost = c.cost;
    transport_problem problem;
    ASSERT_EQ(load_problem(texts, problem), "");
    lp_outcome written;
    const transport_bounds b = grid_bounds(problem, c.n, "", written, quiet);
    const interval exact = interval(c.numerator) / interval(c.denominator);
    EXPECT_LE(b.value.inf(), exact.inf());
    EXPECT_GE(b.value.sup(), exact.sup());
    EXPECT_LT(b.value.width(), c.max_width);
    EXPECT_FALSE(written.written);
  }
}

}  // namespace
