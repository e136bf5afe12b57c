// otbounds --dim 2 on the command line: its checks (each naming its option, exit
// status 2), its result against exact values of product problems, and an end it
// cannot bound (exit status 3).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/otbounds_cli.h"

namespace {

struct rejected_case {
  const char* name;
  std::vector<std::string> args;
  const char* option;
  const char* words;
};

TEST(OtboundsPlaneCli, RejectsBadInputWithStatusTwo) {
  const std::vector<rejected_case> cases = {
      {"dim out of range", {"--dim", "3"}, "--dim", "not 1 or 2"},
      {"one-dimensional mu", {"--dim", "2", "--mu", "2*x"}, "--mu", "only x1 and x2"},
      {"nu in x", {"--dim", "2", "--nu", "x1+1/2"}, "--nu", "only y1 and y2"},
      {"cost with z", {"--dim", "2", "--cost", "(x1-z)^2"}, "--cost", "variable z"},
      {"negative density", {"--dim", "2", "--mu", "x1-1/2"}, "--mu", "below 0"},
      {"mass not one", {"--dim", "2", "--nu", "2"}, "--nu", "does not contain 1"},
      {"undefined cost", {"--dim", "2", "--cost", "1/(x1-y1)"}, "--cost", "4-cube"},
      {"monotone", {"--dim", "2", "--method", "monotone"}, "--method", "--dim 1"},
      {"cells", {"--dim", "2", "-n", "40"}, "-n", "--tol"},
      {"lp", {"--dim", "2", "--lp", "a.lp"}, "--lp", "no programme"},
  };
  for (const rejected_case& c : cases) {
    SCOPED_TRACE(c.name);
    const cli_outcome o = run_cli(c.args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find(std::string("otbounds: ") + c.option), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(c.words), std::string::npos) << o.err;
  }
}

// Product densities, costs summed over the axes: twice the one-dimensional value
// from uniform to 2(1 + y)/3, W2^2 = 1/270 and W1 = 1/18 per axis.
TEST(OtboundsPlaneCli, JsonEnclosesExactValues) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* method;
    double exact;
    double max_width;
  } cases[] = {
      {"default problem, auto",
       {"--dim", "2", "--json", "--tol", "1e-6"},
       "separable",
       1.0 / 135.0,
       1e-6},
      {"default problem, refine",
       {"--dim", "2", "--json", "--tol", "0.01", "--method", "refine"},
       "refine",
       1.0 / 135.0,
       0.01},
      {"L1, auto",
       {"--dim", "2", "--json", "--tol", "1e-6", "--cost", "sqrt(sqr(x1-y1))+sqrt(sqr(x2-y2))"},
       "separable",
       1.0 / 9.0,
       1e-6},
      {"L1, grid",
       {"--dim", "2", "--json", "--tol", "0.3", "--method", "grid", "--cost",
        "sqrt(sqr(x1-y1))+sqrt(sqr(x2-y2))"},
       "grid",
       1.0 / 9.0,
       0.3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cli_outcome o = run_cli(c.args);
    EXPECT_EQ(o.status, 0) << o.err;
    const bool grid = std::string(c.method) != "separable";
    for (const char* key : {"lower", "upper", "width", "method", "dim", "n",
                            grid ? "cells" : "pieces", "seconds", "note", "phases"}) {
      EXPECT_NE(o.out.find(std::string("\"") + key + "\": "), std::string::npos) << key;
    }
    EXPECT_NE(o.out.find(std::string("\"method\": \"") + c.method + "\""), std::string::npos)
        << o.out;
    EXPECT_EQ(json_value(o.out, "dim"), 2.0);
    EXPECT_LE(json_value(o.out, "lower"), c.exact);
    EXPECT_GE(json_value(o.out, "upper"), c.exact);
    EXPECT_LE(json_value(o.out, "upper") - json_value(o.out, "lower"), c.max_width);
  }
}

// A time limit that has passed before the first grid ends stops either method
// after that grid, with the enclosure it has and one note saying so; status 0.
TEST(OtboundsPlaneCli, TimeLimitEndsWithTheEnclosureSoFar) {
  for (const char* method : {"grid", "refine"}) {
    SCOPED_TRACE(method);
    const cli_outcome o =
        run_cli({"--dim", "2", "--json", "--tol", "1e-9", "--time-limit", "0", "--method", method});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("the width 1e-09 was not reached: the time limit came before a grid of "
                         "16 cells per side"),
              std::string::npos)
        << o.out;
    EXPECT_LE(json_value(o.out, "lower"), 1.0 / 135.0);
    EXPECT_GE(json_value(o.out, "upper"), 1.0 / 135.0);
  }
}

// The cost is proved bounded on the pieces of side 1/16 its check cuts the 4-cube
// into, but its enclosure over a quarter of the 4-cube reaches the pole of tan:
// the price of making a plan's margins exact (nu's constant 0.1 is not a double,
// so its cell masses are not points and the margins need it) has no bound on any
// grid. The exact cost is tan(1.4) (x1 - x1 + x2 - x2 is 0), and the lower end
// printed must stay below it (MPFR, 20 digits).
TEST(OtboundsPlaneCli, AnEndThatCannotBeBoundedExitsWithStatusThree) {
  const double tan_1_4 = 5.7978837154828896437;
  // refine here; the grid from Python (tests/python/test_otbounds.py).
  const cli_outcome o = run_cli({"--dim", "2", "--method", "refine", "--nu", "0.1*10", "--cost",
                                 "tan(1.4+x1-x1+x2-x2)", "--tol", "0.01", "--json"});
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.out, "");
  ASSERT_FALSE(o.err.empty());
  EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
  EXPECT_EQ(o.err.rfind("otbounds: --method refine: the upper end of the enclosure could not be "
                        "bounded: ",
                        0),
            0u)
      << o.err;
  // The end that was bounded is still a bound.
  const std::size_t at = o.err.find("; the lower end is ");
  ASSERT_NE(at, std::string::npos) << o.err;
  const double lower = std::strtod(o.err.c_str() + at + 19, nullptr);
  EXPECT_TRUE(std::isfinite(lower));
  EXPECT_LE(lower, tan_1_4);
}

}  // namespace
