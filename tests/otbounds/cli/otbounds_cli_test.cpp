// The command line of otbounds: options, the checks made before any work (each
// naming its option, exit status 2), and the text and JSON output.
#include "tests/support/otbounds_cli.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "otbounds/cli/run.h"
#include "otbounds/methods/method_table.h"

using namespace otbounds;

namespace {

// One row of the rejection table: the arguments are passed alone, so every option not named keeps
// its default, and the message must contain both the option and the piece of text.
struct rejected_case {
  const char* name;
  std::vector<std::string> args;
  const char* option;  // the option the message must name
  const char* words;   // and a piece of what it says
};

TEST(OtboundsCli, RejectsBadInputBeforeAnyWorkWithStatusTwo) {
  // The "n too large" case passes --cells yet expects the message to name -n, so the long spelling
  // is reported under the short one; the monotone and antitone rows reject a cost whose proof
  // fails, not just a bad text.
  const std::vector<rejected_case> cases = {
      {"syntax error", {"--mu", "x y"}, "--mu", "not a formula"},
      {"unbalanced", {"--cost", "(x-y"}, "--cost", "not a formula"},
      {"empty text", {"--nu", ""}, "--nu", "not a formula"},
      {"stray character", {"--mu", "1@"}, "--mu", "not a formula"},
      {"wrong variable in mu", {"--mu", "2*y"}, "--mu", "variable y"},
      {"wrong variable in nu", {"--nu", "2*x"}, "--nu", "variable x"},
      {"third variable in cost", {"--cost", "(x-z)^2"}, "--cost", "variable z"},
      {"variable in an exponent", {"--mu", "x^x+1"}, "--mu", "exponent"},
      {"fractional exponent", {"--cost", "(x-y)^(1/2)"}, "--cost", "exponent"},
      {"negative density", {"--mu", "x-1/2"}, "--mu", "below 0"},
      {"mass not one", {"--mu", "2"}, "--mu", "does not contain 1"},
      {"mass of nu not one", {"--nu", "3*y^2+1"}, "--nu", "does not contain 1"},
      {"unbounded density", {"--mu", "1/x"}, "--mu", "not bounded"},
      {"undefined density",
       {"--mu", "sqrt(x-2)"},
       "--mu",
       "undefined for x in [0, 1]: a square root of a negative number"},
      {"unknown method", {"--method", "fast"}, "--method", "auto, grid, monotone"},
      {"n not a number", {"-n", "ten"}, "-n", "whole number"},
      {"n too small", {"-n", "0"}, "-n", "whole number"},
      {"n too large", {"--cells", "100000"}, "-n", "whole number"},
      {"tol not positive", {"--tol", "0"}, "--tol", "positive"},
      {"tol with junk", {"--tol", "1e-6x"}, "--tol", "positive"},
      {"missing value", {"--mu"}, "--mu", "missing"},
      {"unknown option", {"--speed"}, "--speed", "unknown option"},
      {"stray argument", {"extra"}, "extra", "unexpected"},
      {"lp with monotone", {"--method", "monotone", "--lp", "a.lp"}, "--lp", "grid"},
      {"monotone on a cost that is not",
       {"--method", "monotone", "--cost", "-((x-y)^2)"},
       "--method monotone",
       "grid"},
      {"antitone among the methods", {"--method", "anti"}, "--method", "monotone, antitone"},
      {"lp with antitone", {"--method", "antitone", "--lp", "a.lp"}, "--lp", "grid"},
      {"antitone on a cost that is not",
       {"--method", "antitone", "--cost", "(x-y)^2"},
       "--method antitone",
       "antitone coupling is not known to be optimal"},
      {"monotone on a concave cost of x-y",
       {"--method", "monotone", "--cost", "-sqrt(sqr(x-y))"},
       "--method monotone",
       "not convex"},
  };
  for (const rejected_case& c : cases) {
    // SCOPED_TRACE labels any failing expectation below with the case name, since all cases share
    // one test.
    SCOPED_TRACE(c.name);
    const cli_outcome o = run_cli(c.args);
    EXPECT_EQ(o.status, 2);
    // An empty standard output shows that the refusal came before any work or report.
    EXPECT_EQ(o.out, "");
    // The option must follow the program prefix directly, as in "otbounds: --mu", not merely
    // appear somewhere in the message.
    EXPECT_NE(o.err.find(std::string("otbounds: ") + c.option), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(c.words), std::string::npos) << o.err;
  }
}

TEST(OtboundsCli, ParserOutputStaysOffStandardOutput) {
  // The capture takes what reaches the process's real standard output, beside o.out, so it catches
  // parser text printed outside the run's own streams.
  testing::internal::CaptureStdout();
  const cli_outcome o = run_cli({"--mu", "x y"});
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(printed, "");
}

TEST(OtboundsCli, HelpListsEveryOptionAndExamples) {
  const cli_outcome o = run_cli({"--help"});
  EXPECT_EQ(o.status, 0);
  for (const char* word : {"--mu", "--nu", "--cost", "--method", "-n", "--tol", "--lp", "--json",
                           "--progress", "Examples:"}) {
    EXPECT_NE(o.out.find(word), std::string::npos) << word;
  }
}

// Every method of the table is listed by --method with the first line of its help
// beside its name, and the parser takes its name; no line is wider than 80 columns.
TEST(OtboundsCli, HelpListsEveryMethodOfTheTable) {
  const cli_outcome o = run_cli({"--help"});
  EXPECT_EQ(o.status, 0);
  for (const method_entry& m : method_table()) {
    const std::string help = m.help;
    std::string name = m.name;
    // resize pads the name with spaces to 10 columns (and would cut a longer one), so "grid"
    // becomes "grid      " before the first line of its help.
    name.resize(10, ' ');
    const std::string line = "  " + name + help.substr(0, help.find('\n')) + "\n";
    EXPECT_NE(o.out.find(line), std::string::npos) << line;
    // Read by the parser (the default cost may still lack the method's proof).
    const cli_outcome run = run_cli({"--method", m.name, "-n", "8", "--tol", "0.1"});
    EXPECT_EQ(run.err.find("Try 'otbounds --help'"), std::string::npos) << run.err;
  }
  std::istringstream lines(o.out);
  // Each line of the help, examples included, must fit in 80 columns.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST(OtboundsCli, DefaultRunPrintsAnEnclosureOfTwoOver105) {
  const cli_outcome o = run_cli({});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("method:    monotone"), std::string::npos) << o.out;
  const std::size_t open = o.out.find("enclosure: [");
  ASSERT_NE(open, std::string::npos) << o.out;
  char* end = nullptr;
  // The offset 12 skips the 12 characters of "enclosure: [", and end + 2 below skips the ", "
  // between the two bounds.
  const double lower = std::strtod(o.out.c_str() + open + 12, &end);
  const double upper = std::strtod(end + 2, nullptr);
  // With the default cost and densities the exact value 2/105 must lie inside an enclosure
  // narrower than 1.1e-6.
  EXPECT_LE(lower, 2.0 / 105.0);
  EXPECT_GE(upper, 2.0 / 105.0);
  EXPECT_LT(upper - lower, 1.1e-6);
  EXPECT_NE(o.out.find("times:"), std::string::npos);
}

// -((x-y)^2) has d2c/dxdy = 2 >= 0: auto proves the antitone coupling optimal and
// takes the antitone method; the grid still encloses the same value.
TEST(OtboundsCli, JsonHasTheDocumentedKeysAndAutoPicksAntitone) {
  // Each case gives the method JSON must report, the key holding its count of cells or pieces, and
  // the widest enclosure allowed.
  const struct {
    std::vector<std::string> args;
    const char* method;
    const char* count_key;  // "cells" for the grid, "pieces" for the quadratures
    double max_width;
  } cases[] = {
      {{"--json", "--cost", "-((x-y)^2)", "-n", "40"}, "antitone", "pieces", 1.1e-6},
      {{"--json", "--cost", "-((x-y)^2)", "--method", "grid", "-n", "40"}, "grid", "cells", 0.1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    const cli_outcome o = run_cli(c.args);
    EXPECT_EQ(o.status, 0) << o.err;
    for (const char* key :
         {"lower", "upper", "width", "method", "n", "eps", "seconds", "note", "phases"}) {
      EXPECT_NE(o.out.find(std::string("\"") + key + "\": "), std::string::npos) << key;
    }
    EXPECT_NE(o.out.find(std::string("\"method\": \"") + c.method + "\""), std::string::npos)
        << o.out;
    // The count must equal n, e.g. 40 pieces for antitone and 40 cells for the grid with -n 40.
    EXPECT_EQ(json_value(o.out, c.count_key), json_value(o.out, "n"));
    // -25/84 is the cost of -((x-y)^2) under the default densities; the grid's enclosure, up to
    // 0.1 wide, must still hold it.
    EXPECT_LE(json_value(o.out, "lower"), -25.0 / 84.0);
    EXPECT_GE(json_value(o.out, "upper"), -25.0 / 84.0);
    EXPECT_LT(json_value(o.out, "upper") - json_value(o.out, "lower"), c.max_width);
  }
  // The -n given on the command line is echoed as the "n" key.
  EXPECT_EQ(json_value(run_cli({"--json", "--method", "grid", "-n", "40"}).out, "n"), 40.0);
}

TEST(OtboundsCli, ProgressBarGoesToStandardError) {
  // The second argument true runs with standard error as a terminal, so the bar is drawn and
  // reaches 100%.
  const cli_outcome o = run_cli({"--progress", "--method", "grid", "-n", "20"}, true);
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.err.find("100%"), std::string::npos) << o.err;
  // No percent sign may reach standard output, which holds only the report.
  EXPECT_EQ(o.out.find('%'), std::string::npos);
}

class OtboundsLpFile : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so pattern ends up holding the name of the folder it
    // created.
    char pattern[] = "/tmp/otbounds_lp_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  // remove_all deletes the folder with any LP file a test wrote into it.
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(OtboundsLpFile, GridWritesItsProgrammeInCplexFormat) {
  const std::string file = (folder_ / "grid.lp").string();
  const cli_outcome o = run_cli({"--method", "grid", "-n", "3", "--lp", file});
  EXPECT_EQ(o.status, 0) << o.err;
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const std::string lp = text.str();
  // With n 3 the file names constraints mu_1 and nu_3 and the variable z_3_3, so the names run up
  // to n.
  for (const char* piece : {"Minimize", "Subject To", "mu_1:", "nu_3:", "z_3_3"}) {
    EXPECT_NE(lp.find(piece), std::string::npos) << piece;
  }
}

TEST_F(OtboundsLpFile, UnwritableFileGivesStatusOne) {
  // The folder "missing" is never created, so opening the file fails with "No such file or
  // directory".
  const std::string file = (folder_ / "missing" / "grid.lp").string();
  const cli_outcome o = run_cli({"--method", "grid", "-n", "3", "--lp", file});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("--lp: cannot open \"" + file + "\": No such file or directory"),
            std::string::npos)
      << o.err;
  // The enclosure is still printed even though the LP file failed and the status is 1.
  EXPECT_NE(o.out.find("enclosure"), std::string::npos);
}

}  // namespace
