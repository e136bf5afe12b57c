// The odebounds command line, run in-process: results against closed forms
// (with the printed bounds compared exactly), the JSON form, a table of bad
// inputs (exit status 2, one line, nothing on standard output) and the stops
// with exit status 3.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <sstream>
#include <string>
#include <vector>

#include "ode/cli.h"
#include "tests/support/exact.h"

namespace {

struct outcome {
  int status;
  std::string out, err;
};

outcome run(std::vector<std::string> args) {
  args.insert(args.begin(), "odebounds");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::ostringstream out, err;
  const int status = run_odebounds(static_cast<int>(args.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}

// The printed bracket after "name = " (or "\"name\": ") as two decimal texts.
std::pair<std::string, std::string> bracket_of(const std::string& text, const std::string& name,
                                               bool json) {
  const std::string key = json ? "\"" + name + "\": [" : name + " = [";
  const std::size_t at = text.find(key);
  EXPECT_NE(at, std::string::npos) << name << " in " << text;
  if (at == std::string::npos) return {};
  const std::size_t from = at + key.size();
  const std::size_t comma = text.find(", ", from);
  const std::size_t end = text.find(']', comma);
  return {text.substr(from, comma - from), text.substr(comma + 2, end - comma - 2)};
}

// The exact value lies in the printed decimal bracket: it is at least the
// lower decimal rounded up to a double, and at most the upper one rounded
// down, which is a stronger condition.
testing::AssertionResult printed_holds(const std::pair<std::string, std::string>& b,
                                       const exact& value) {
  mpfr_t lo, hi;
  mpfr_inits2(512, lo, hi, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_str(lo, b.first.c_str(), 10, MPFR_RNDN);
  mpfr_set_str(hi, b.second.c_str(), 10, MPFR_RNDN);
  const bool inside = value.within(mpfr_get_d(lo, MPFR_RNDU), mpfr_get_d(hi, MPFR_RNDD));
  mpfr_clears(lo, hi, static_cast<mpfr_ptr>(nullptr));
  if (inside) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << value.nearest() << " outside [" << b.first << ", " << b.second << "]";
}

TEST(OdeboundsCli, OscillatorToOneHundred) {
  const outcome r =
      run({"--eq", "x=y", "--eq", "y=-x", "--init", "x=1", "--init", "y=0", "--t", "100"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind("t = 100\n", 0), 0u) << r.out;
  const auto x = bracket_of(r.out, "x", false);
  const auto y = bracket_of(r.out, "y", false);
  EXPECT_TRUE(printed_holds(x, exact(100.0).map(mpfr_cos)));
  EXPECT_TRUE(printed_holds(y, exact(0.0) - exact(100.0).map(mpfr_sin)));
  EXPECT_LE(std::stod(x.second) - std::stod(x.first), 1e-9);
  EXPECT_LE(std::stod(y.second) - std::stod(y.first), 1e-9);
}

// A decimal start is enclosed, not rounded: x' = 0 from 0.1 keeps 1/10
// itself, not only the double nearest to it; the JSON form has every field.
TEST(OdeboundsCli, DecimalStartAndJson) {
  const outcome r = run({"--eq", "x=0*x", "--init", "x=0.1", "--t", "1", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto x = bracket_of(r.out, "x", true);
  EXPECT_TRUE(printed_holds(x, exact(1.0) / exact(10.0)));
  EXPECT_NE(x.first, x.second);
  EXPECT_EQ(r.out.rfind("{\"t\": 1, \"state\": {\"x\": [", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\"steps\": "), std::string::npos);
  EXPECT_NE(r.out.find("\"seconds\": "), std::string::npos);
  EXPECT_EQ(r.out.find("stopped"), std::string::npos);
  EXPECT_EQ(r.out.back(), '\n');
}

// A final time between two doubles is printed as written, and the enclosure
// holds the solution at the decimal time itself: x' = -x from 1 at t = 1/10.
TEST(OdeboundsCli, DecimalFinalTime) {
  const outcome r = run({"--eq", "x=-x", "--init", "x=1", "--t", "0.1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("t = 0.1\n", 0), 0u) << r.out;
  EXPECT_TRUE(
      printed_holds(bracket_of(r.out, "x", false), (exact(-1.0) / exact(10.0)).map(mpfr_exp)));
}

// The time as a component's right-hand side and a box start: y' = -t y from
// [1, 2] is y0 e^(-t^2/2).
TEST(OdeboundsCli, TimeAndBox) {
  const outcome r = run({"--eq", "y=-t*y", "--init", "y=[1,2]", "--t", "2", "--progress"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto y = bracket_of(r.out, "y", false);
  const exact decay = exact(-2.0).map(mpfr_exp);
  EXPECT_TRUE(printed_holds(y, decay));
  EXPECT_TRUE(printed_holds(y, exact(2.0) * decay));
  EXPECT_EQ(r.out.find("t = "), 0u);
  EXPECT_EQ(r.out.find("\nt ="), std::string::npos) << "t is not printed as a component";
  EXPECT_NE(r.err.find("odebounds: t = 2"), std::string::npos) << r.err;
}

TEST(OdeboundsCli, BadInput) {
  const std::vector<std::string> lorenz_rest = {"--init", "x=1", "--t", "1"};
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "no --eq"},
      {{"--eq", "x=1", "--init", "x=1"}, "no --t"},
      {{"--eq", "x=1", "--init", "x=1", "--t"}, "--t needs a value"},
      {{"--eq", "x", "--init", "x=1", "--t", "1"}, "NAME=RHS is needed"},
      {{"--eq", "x=", "--init", "x=1", "--t", "1"}, "does not parse"},
      {{"--eq", "x=x+*2", "--init", "x=1", "--t", "1"}, "does not parse"},
      {{"--eq", "x=x+$", "--init", "x=1", "--t", "1"}, "does not parse"},
      {{"--eq", "x=q", "--init", "x=1", "--t", "1"}, "unknown name q"},
      {{"--eq", "x=1", "--eq", "x=2", "--init", "x=1", "--t", "1"}, "two equations for x"},
      {{"--eq", "t=1", "--init", "t=1", "--t", "1"}, "t is the time"},
      {{"--eq", "x y=1", "--init", "x=1", "--t", "1"}, "not a variable name"},
      {{"--eq", "x=x^x", "--init", "x=1", "--t", "1"}, "exponent that reads a component"},
      {{"--eq", "x=x+1/0", "--init", "x=1", "--t", "1"}, "no finite value"},
      {{"--eq", "x=1", "--t", "1"}, "no --init for x"},
      {{"--eq", "x=1", "--init", "y=1", "--t", "1"}, "--init y: no such component"},
      {{"--eq", "x=1", "--init", "x=1", "--init", "x=2", "--t", "1"}, "given twice"},
      {{"--eq", "x=1", "--init", "x=abc", "--t", "1"}, "a finite decimal number or [lo, hi]"},
      {{"--eq", "x=1", "--init", "x=[2,1]", "--t", "1"}, "a finite decimal number or [lo, hi]"},
      {{"--eq", "x=1", "--init", "x=1e999", "--t", "1"}, "a finite decimal number or [lo, hi]"},
      {{"--eq", "x=1", "--init", "x=1", "--t", "inf"}, "--t inf"},
      {{"--eq", "x=1", "--init", "x=1", "--t", "nan"}, "--t nan"},
      {{"--eq", "x=1", "--init", "x=1", "--t", "1e999"}, "--t 1e999"},
      {{"--eq", "x=1", "--init", "x=1", "--t", "-1"}, "0 or more"},
      {{"--eq", "x=1", "--init", "x=1", "--t", "1", "--order", "3"}, "from 4 to 60"},
      {{"--eq", "x=1", "--init", "x=1", "--t", "1", "--order", "61"}, "from 4 to 60"},
      {{"--eq", "x=1", "--init", "x=1", "--t", "1", "--order", "2x"}, "from 4 to 60"},
      {{"--eq", "x=1", "--init", "x=1", "--t", "1", "--step", "1"}, "unknown option --step"},
      {{"--eq", "x=ln(x)", "--init", "x=[-1,1]", "--t", "1"}, "undefined or not smooth"},
      {{"--eq", "x=sqrt(x)", "--init", "x=0", "--t", "1"}, "undefined or not smooth"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    const outcome r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("odebounds: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

// y' = y^2 from 1 blows up at t = 1: exit status 3, a line that names the time
// reached, and the proved enclosure there, finite, on standard output.
TEST(OdeboundsCli, BlowUp) {
  for (bool json : {false, true}) {
    SCOPED_TRACE(json);
    std::vector<std::string> args = {"--eq", "y=y^2", "--init", "y=1", "--t", "2"};
    if (json) args.push_back("--json");
    const outcome r = run(args);
    ASSERT_EQ(r.status, 3);
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_NE(r.err.find("at t = 0.9999"), std::string::npos) << r.err;
    const std::size_t at = r.out.find(json ? "\"t\": " : "t = ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const double t = std::stod(r.out.substr(at + (json ? 5 : 4)));
    EXPECT_LT(t, 1.0);
    EXPECT_GT(t, 0.999);
    const auto y = bracket_of(r.out, "y", json);
    EXPECT_TRUE(printed_holds(y, exact(1.0) / (exact(1.0) - exact(t))));
    EXPECT_EQ(r.out.find("inf"), std::string::npos);
    if (json) {
      EXPECT_NE(r.out.find("\"stopped\": \""), std::string::npos) << r.out;
    }
  }
}

}  // namespace
