// The programme otbounds writes with --lp: the exact problem it claims to be
// (feasible for an exact solver, margins equal in exact arithmetic), and a write
// that fails is a failed run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lp/detail/glpk_adapter.h"
#include "otbounds/cli/run.h"
#include "tests/support/otbounds_cli.h"

using namespace lp_detail;
using namespace otbounds;

namespace {

std::string file_contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class OtboundsLpExport : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "otbounds_lp_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(OtboundsLpExport, AFailedWriteOrCloseExitsWithStatusOne) {
  const struct {
    const char* name;
    std::string path;
    const char* reason;  // the system's own words for the fault
  } cases[] = {
      {"full device: the error shows when the buffer reaches it", "/dev/full",
       "No space left on device"},
      {"folder that does not exist", (folder_ / "missing" / "grid.lp").string(),
       "No such file or directory"},
      {"a folder in the file's place", folder_.string(), "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cli_outcome o = run_cli({"--method", "grid", "-n", "10", "--lp", c.path});
    EXPECT_EQ(o.status, 1);
    // One line: what could not be done to which file, and the system's reason.
    EXPECT_EQ(o.err.rfind("otbounds: --lp: cannot ", 0), 0u) << o.err;
    EXPECT_NE(o.err.find("\"" + c.path + "\": " + c.reason + "\n"), std::string::npos) << o.err;
    // The enclosure itself is still reported.
    EXPECT_NE(o.out.find("enclosure"), std::string::npos) << o.out;
  }
}

TEST_F(OtboundsLpExport, BothMarginsSumToTheSameExactValue) {
  for (const char* n : {"1", "3", "40"}) {
    SCOPED_TRACE(n);
    const std::string file = (folder_ / "grid.lp").string();
    const cli_outcome o = run_cli({"--method", "grid", "-n", n, "--nu", "2*y", "--lp", file});
    ASSERT_EQ(o.status, 0) << o.err;
    double mu_sum = 0.0, nu_sum = 0.0;
    {
      testing::internal::CaptureStdout();
      const glpk_problem read = glpk_problem::read_cplex(file);
      testing::internal::GetCapturedStdout();
      ASSERT_TRUE(read.loaded());
      const linear_programme p = read.contents();
      const int cells = std::atoi(n);
      ASSERT_EQ(p.rows.size(), static_cast<std::size_t>(2 * cells));
      ASSERT_EQ(p.columns.size(), static_cast<std::size_t>(cells * cells));
      for (std::size_t r = 0; r < p.rows.size(); ++r) {
        const lp_bounds& b = p.rows[r].bounds;
        ASSERT_EQ(b.kind, bound_kind::fixed);
        // Whole numbers below 2^53: every sum below is exact.
        EXPECT_EQ(b.lower, std::nearbyint(b.lower));
        EXPECT_GE(b.lower, 0.0);
        (r < static_cast<std::size_t>(cells) ? mu_sum : nu_sum) += b.lower;
      }
    }
    glpk_free_environment();
    EXPECT_EQ(mu_sum, std::ldexp(1.0, 40));
    EXPECT_EQ(nu_sum, std::ldexp(1.0, 40));
  }
}

TEST_F(OtboundsLpExport, AnExactSolverFindsTheProgrammeFeasibleAndSolvesIt) {
  for (const char* cost : {"(x-y)^2", "sqrt(sqr(x-y)+1)", "x*y"}) {
    SCOPED_TRACE(cost);
    const std::string file = (folder_ / "grid.lp").string();
    const std::string report = (folder_ / "glpsol.txt").string();
    const cli_outcome o = run_cli({"--method", "grid", "-n", "40", "--cost", cost, "--lp", file});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string command = "glpsol --lp '" + file + "' --exact > '" + report + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0)
        << "glpsol (from glpk-utils) is needed: " << file_contents(report);
    const std::string text = file_contents(report);
    EXPECT_NE(text.find("OPTIMAL SOLUTION FOUND"), std::string::npos) << text;
    EXPECT_EQ(text.find("NO FEASIBLE"), std::string::npos) << text;
  }
}

// The file's exact optimum is the programme's: costs beyond the LP format's 1e30
// are scaled by a power of two that the file names, never clamped.
TEST_F(OtboundsLpExport, AnExactSolverFindsTheGridsLowerBoundHoweverLargeTheCosts) {
  const struct {
    const char* cost;
    int exponent;  // the objective is the cost times 2^-exponent
  } cases[] = {{"(x-y)^2", 0}, {"1e35*(x-y)^2", 0}, {"1e50*(x-y)^2", 26}, {"-1e60*(x-y)^2", 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cost);
    const std::string file = (folder_ / "grid.lp").string();
    const std::string solution = (folder_ / "solution.txt").string();
    const cli_outcome o =
        run_cli({"--method", "grid", "-n", "10", "--cost", c.cost, "--json", "--lp", file});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string lp = file_contents(file);
    const std::string unit = "objective: the transport cost times 2^-" + std::to_string(c.exponent);
    EXPECT_EQ(lp.find(unit) != std::string::npos, c.exponent > 0) << lp.substr(0, 200);
    const std::string command =
        "glpsol --lp '" + file + "' --exact -o '" + solution + "' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "glpsol (from glpk-utils) is needed";
    const std::string text = file_contents(solution);
    const std::size_t at = text.find("obj = ");
    ASSERT_NE(at, std::string::npos) << text;
    const double optimum = std::ldexp(std::strtod(text.c_str() + at + 6, nullptr), c.exponent);
    // L is the dual value of the same programme with the masses enclosed rather
    // than rounded to units of 2^-40; glpsol prints 10 digits.
    const double lower = json_value(o.out, "lower");
    EXPECT_NEAR(optimum, lower, 1e-8 * std::fabs(lower) + 1e-12);
  }
}

TEST_F(OtboundsLpExport, AProgrammeThatCannotBeWrittenExactlyIsNotWritten) {
  const std::string file = (folder_ / "grid.lp").string();
  std::ofstream(file) << "the earlier file\n";
  // 1e-300 in units of 2^-40, scaled by the 2^-524 that brings 1e200 below 1e30,
  // is no longer a double.
  const cli_outcome o =
      run_cli({"--method", "grid", "-n", "10", "--cost", "1e200*(x-y)^2+1e-300", "--lp", file});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("--lp: cannot write the programme exactly to \"" + file +
                       "\": the cost on cell (1, 1) cannot be written exactly"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(file_contents(file), "the earlier file\n");
}

}  // namespace
