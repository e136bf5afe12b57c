// The checks otbounds makes before and during a run: costs that are not defined
// and bounded on the square, masses that cannot be enclosed or are not 1, the
// division by the mass (--normalise), long texts, option spellings, --lp with
// auto, and the note that names rounded constants and the quadrature order.
// References are closed forms evaluated with MPFI at 256 bits.
#include <gtest/gtest.h>
#include <mpfi.h>
#include <mpfr.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "otbounds/cli/run.h"
#include "tests/support/otbounds_cli.h"

using namespace otbounds;

namespace {

// A closed form evaluated in 256-bit interval arithmetic; the doubles around it.
class reference {
 public:
  reference() { mpfi_init2(v_, 256); }
  ~reference() { mpfi_clear(v_); }
  reference(const reference&) = delete;
  reference& operator=(const reference&) = delete;
  mpfi_ptr get() { return v_; }
  double lower() const { return left_double(v_); }
  double upper() const { return right_double(v_); }

 private:
  static double left_double(mpfi_srcptr v) {
    mpfr_t x;
    mpfr_init2(x, 256);
    mpfi_get_left(x, v);
    const double d = mpfr_get_d(x, MPFR_RNDD);
    mpfr_clear(x);
    return d;
  }
  static double right_double(mpfi_srcptr v) {
    mpfr_t x;
    mpfr_init2(x, 256);
    mpfi_get_right(x, v);
    const double d = mpfr_get_d(x, MPFR_RNDU);
    mpfr_clear(x);
    return d;
  }
  mpfi_t v_;
};

// Transport cost of mu = e^x / (e - 1), nu = 1, c = (x - y)^2 on [0, 1]: with
// F(x) = (e^x - 1)/(e - 1) the comonotone cost is the integral of (x - F(x))^2 f(x),
// which is (e - 2)/(e - 1) - (e^2 - 3) / (2 (e - 1)^2) + 1/3.
void exponential_against_uniform(mpfi_ptr out) {
  mpfi_t e, em1, a, b;
  for (mpfi_ptr v : {e, em1, a, b}) mpfi_init2(v, 256);
  mpfi_set_ui(e, 1);
  mpfi_exp(e, e);
  mpfi_sub_ui(em1, e, 1);
  mpfi_sub_ui(a, e, 2);
  mpfi_div(a, a, em1);  // (e - 2)/(e - 1)
  mpfi_sqr(b, e);
  mpfi_sub_ui(b, b, 3);
  mpfi_div(b, b, em1);
  mpfi_div(b, b, em1);
  mpfi_div_ui(b, b, 2);  // (e^2 - 3) / (2 (e - 1)^2)
  mpfi_sub(out, a, b);
  mpfi_set_ui(a, 1);
  mpfi_div_ui(a, a, 3);
  mpfi_add(out, out, a);
  for (mpfi_ptr v : {e, em1, a, b}) mpfi_clear(v);
}

// The mass of e^x / (2.718281828 - 1) on [0, 1]: (e - 1) / (2.718281828 - 1).
void written_exponential_mass(mpfi_ptr out) {
  mpfi_t e, d;
  for (mpfi_ptr v : {e, d}) mpfi_init2(v, 256);
  mpfi_set_ui(e, 1);
  mpfi_exp(e, e);
  mpfi_sub_ui(e, e, 1);
  mpfi_set_str(d, "1.718281828", 10);
  mpfi_div(out, e, d);
  for (mpfi_ptr v : {e, d}) mpfi_clear(v);
}

void ratio(mpfi_ptr out, unsigned long p, unsigned long q) {
  mpfi_set_ui(out, p);
  mpfi_div_ui(out, out, q);
}

struct refused_case {
  const char* name;
  std::vector<std::string> args;
  const char* option;  // the option the one-line message names
  const char* words;   // and a piece of what it says
};

// A rejected text or option gives one line.
void expect_refused(const refused_case& c) {
  SCOPED_TRACE(c.name);
  const cli_outcome o = run_cli(c.args);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err.find("otbounds: " + std::string(c.option)), 0u) << o.err;
  EXPECT_NE(o.err.find(c.words), std::string::npos) << o.err;
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  EXPECT_EQ(o.err.back(), '\n');
}

TEST(OtboundsChecks, CostsNotDefinedAndBoundedOnTheSquareAreRefused) {
  const std::vector<refused_case> cases = {
      // Undefined everywhere, not merely unbounded: named as such on the whole square.
      {"zero over zero",
       {"--cost", "0/0"},
       "--cost",
       "is undefined on the unit square: a division by 0 for x in [0, 1], y in [0, 1]"},
      {"one over x: may be 0", {"--cost", "1/x"}, "--cost", "a division by a number that may be 0"},
      {"x over zero", {"--cost", "x/0"}, "--cost", "division"},
      {"root of x - y", {"--cost", "sqrt(x-y)"}, "--cost", "square root"},
      {"logarithm of x - y", {"--cost", "ln(x-y)"}, "--cost", "logarithm"},
      {"one over x", {"--cost", "1/x"}, "--cost", "x in [0, 0.0078125]"},
      {"overflow", {"--cost", "(1e300)^3"}, "--cost", "overflow"},
      {"root of x - 1/2 added", {"--cost", "(x-y)^2+sqrt(x-0.5)"}, "--cost", "square root"},
      {"one over x with a beta density",
       {"--mu", "6*x*(1-x)", "--cost", "1/x"},
       "--cost",
       "division"},
      {"negative power at 0", {"--cost", "(x-y)^(-2)"}, "--cost", "negative power"},
      {"tangent pole", {"--cost", "tan(2*x)"}, "--cost", "infinite"},
      {"exp overflow", {"--cost", "exp(1000*x)"}, "--cost", "overflow"},
  };
  for (const refused_case& c : cases) expect_refused(c);
}

TEST(OtboundsChecks, CostsDefinedOnTheSquareAreAccepted) {
  for (const char* cost : {"sqrt(x)", "sqrt(sqr(x-y)+1)", "ln(x+1)", "1/(x+1)", "x/(y+1)"}) {
    SCOPED_TRACE(cost);
    const cli_outcome o = run_cli({"--cost", cost, "--method", "grid", "-n", "8"});
    EXPECT_EQ(o.status, 0) << o.err;
  }
}

TEST(OtboundsChecks, DensitiesNotDefinedOnTheUnitIntervalAreRefused) {
  const std::vector<refused_case> cases = {
      {"root of x - 1/2", {"--mu", "sqrt(x-0.5)+1"}, "--mu", "square root"},
      {"logarithm at 0", {"--nu", "ln(y)+2"}, "--nu", "not bounded"},
      // nu's pieces are cut along y and named by y.
      {"root of y - 1/2",
       {"--nu", "sqrt(y-0.5)+1"},
       "--nu",
       "is undefined on [0, 1]: a square root of a negative number for y in [0, 0.25]"},
  };
  for (const refused_case& c : cases) expect_refused(c);
}

TEST(OtboundsChecks, MassesThatCannotBeEnclosedOrAreNotOneAreRefused) {
  const std::vector<refused_case> cases = {
      {"fast sine", {"--mu", "1.3+0.3*sin(1e6*x)"}, "--mu", "cannot be enclosed"},
      {"sine of a huge argument", {"--mu", "2*(1+sin(1e300*x))"}, "--mu", "cannot be enclosed"},
      {"constants written to ten digits",
       {"--mu", "exp(x)/(2.718281828-1)"},
       "--mu",
       "does not contain 1"},
      {"nu twice too heavy", {"--nu", "4*y"}, "--nu", "does not contain 1"},
      {"fast sine even normalised",
       {"--normalise", "--mu", "1.3+0.3*sin(1e6*x)"},
       "--mu",
       "cannot be enclosed"},
      {"zero mass normalised", {"--normalise", "--nu", "0*y"}, "--nu", "not above 0"},
  };
  for (const refused_case& c : cases) expect_refused(c);
}

TEST(OtboundsChecks, NormalisedProblemsAreEnclosed) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    void (*exact)(mpfi_ptr);
  } cases[] = {
      {"exponential against uniform",
       {"--normalise", "--json", "--mu", "exp(x)/(2.718281828-1)", "--nu", "1"},
       exponential_against_uniform},
      {"exponential against uniform, grid",
       {"--normalise", "--json", "--method", "grid", "-n", "60", "--mu", "3*exp(x)", "--nu", "5"},
       exponential_against_uniform},
      {"twice the driver's problem",
       {"--normalise", "--json", "--mu", "2", "--nu", "3*(-(y^2)+1)"},
       [](mpfi_ptr out) { ratio(out, 2, 105); }},
      {"uniform against 2y scaled",
       {"--normalise", "--json", "--mu", "0.5", "--nu", "2*y*7"},
       [](mpfi_ptr out) { ratio(out, 1, 30); }},
      // Equal densities cost 0. The natural enclosure of 2y - y + 0.1 over [0, 1]
      // goes below 0, so nu is proved defined only piece by piece along y.
      {"equal densities proved defined piece by piece",
       {"--normalise", "--json", "--mu", "sqrt(2*x-x+0.1)", "--nu", "sqrt(2*y-y+0.1)"},
       [](mpfi_ptr out) { mpfi_set_ui(out, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cli_outcome o = run_cli(c.args);
    ASSERT_EQ(o.status, 0) << o.err;
    reference exact;
    c.exact(exact.get());
    EXPECT_LE(json_value(o.out, "lower"), exact.lower()) << o.out;
    EXPECT_GE(json_value(o.out, "upper"), exact.upper()) << o.out;
    EXPECT_NE(o.out.find("densities divided by their masses, mu in ["), std::string::npos);
  }
}

TEST(OtboundsChecks, NormalisedRunPrintsAnEnclosureOfTheMass) {
  const cli_outcome o = run_cli({"--normalise", "--mu", "exp(x)/(2.718281828-1)", "--nu", "1"});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::size_t at = o.out.find("mu in [");
  ASSERT_NE(at, std::string::npos) << o.out;
  char* end = nullptr;
  const double lo = std::strtod(o.out.c_str() + at + 7, &end);
  const double hi = std::strtod(end + 2, nullptr);
  reference mass;
  written_exponential_mass(mass.get());
  EXPECT_LE(lo, mass.lower());
  EXPECT_GE(hi, mass.upper());
  EXPECT_LE(hi - lo, 1e-9);
}

TEST(OtboundsChecks, OptionSpellings) {
  const std::vector<refused_case> refused = {
      {"json with a value", {"--json=1"}, "--json", "takes no value"},
      {"progress with a value", {"--progress=yes"}, "--progress", "takes no value"},
      {"normalise with a value", {"--normalise=1"}, "--normalise", "takes no value"},
      {"n blank only", {"-n", "  "}, "-n", "whole number"},
      {"n with inner blank", {"-n", "1 0"}, "-n", "whole number"},
      {"lp with monotone", {"--method", "monotone", "--lp", "a.lp"}, "--lp", "grid"},
  };
  for (const refused_case& c : refused) expect_refused(c);
  for (const char* n : {" 10", "10 ", " 10 ", "\t10"}) {
    SCOPED_TRACE(std::string("-n \"") + n + "\"");
    const cli_outcome o = run_cli({"--method", "grid", "--json", "-n", n});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(json_value(o.out, "n"), 10.0);
  }
  const cli_outcome tol = run_cli({"--json", "--tol", " 1e-3 "});
  EXPECT_EQ(tol.status, 0) << tol.err;
}

TEST(OtboundsChecks, LongTextsAreQuotedCut) {
  const std::string long_name = "--" + std::string(100000, 'a');
  const std::string long_formula = "x" + std::string(50000, '@');
  const std::string long_method(100000, 'm');
  const struct {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"unknown option", {long_name}},
      {"stray argument", {std::string(100000, 'b')}},
      {"bad formula", {"--mu", long_formula}},
      {"bad method", {"--method", long_method}},
      {"bad n", {"-n", std::string(100000, '9')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cli_outcome o = run_cli(c.args);
    EXPECT_EQ(o.status, 2);
    EXPECT_FALSE(o.err.empty());
    EXPECT_LT(o.err.size(), 300u) << o.err.substr(0, 300);
  }
}

TEST(OtboundsChecks, AutoWithAnLpFileRunsTheGrid) {
  char pattern[] = "/tmp/otbounds_auto_lp_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  const std::string file = (folder / "auto.lp").string();
  const cli_outcome o = run_cli({"--lp", file, "-n", "5", "--json"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("\"method\": \"grid\""), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("grid method chosen for --lp"), std::string::npos) << o.out;
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_LE(json_value(o.out, "lower"), 2.0 / 105.0);
  EXPECT_GE(json_value(o.out, "upper"), 2.0 / 105.0);
  std::filesystem::remove_all(folder);
}

TEST(OtboundsChecks, NoteNamesRoundedConstantsAndTheQuadratureOrder) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* present;  // nullptr: the phrase about rounded constants is absent
  } cases[] = {
      {"driver's problem", {}, nullptr},
      {"exact decimals", {"--mu", "0.5+x", "--cost", "0.25*(x-y)^2"}, nullptr},
      {"one tenth", {"--cost", "0.1*(x-y)^2"}, "doubles around them: 0.1"},
      {"tiny constant", {"--cost", "(x-y)^2+1e-400"}, "doubles around them: 1e-400"},
      {"two of them", {"--cost", "0.1*(x-y)^2+0.3", "--json"}, "doubles around them: 0.1, 0.3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cli_outcome o = run_cli(c.args);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("mass quadrature of order 4 (mu) and 4 (nu)"), std::string::npos) << o.out;
    if (c.present == nullptr) {
      EXPECT_EQ(o.out.find("doubles around them"), std::string::npos) << o.out;
    } else {
      EXPECT_NE(o.out.find(c.present), std::string::npos) << o.out;
    }
  }
}

TEST(OtboundsChecks, HelpStatesTheNewRules) {
  const cli_outcome o = run_cli({"--help"});
  for (const char* words : {"--normalise", "between the\ntwo doubles around it",
                            "defined and bounded on the unit square", "1e-9", "--lp with auto"}) {
    EXPECT_NE(o.out.find(words), std::string::npos) << words;
  }
}

}  // namespace

// refine's work grows with the cost's records and has no budget of its own, so a
// long cost that no coupling proof covers goes to the grid (auto) or is refused
// (asked for by name). The cost is sin(3(x-y)) plus 200 terms that add nothing.
TEST(OtboundsChecks, LongCostsAreLeftToTheGrid) {
  std::string cost = "sin(3*(x-y))";
  for (int k = 0; k < 200; ++k) cost += "+0*x*y";
  const cli_outcome asked = run_cli({"--method", "refine", "--cost", cost});
  EXPECT_EQ(asked.status, 2);
  EXPECT_NE(asked.err.find("--method refine: the cost has"), std::string::npos) << asked.err;
  EXPECT_NE(asked.err.find("use --method grid"), std::string::npos) << asked.err;

  const cli_outcome chosen = run_cli({"--json", "-n", "40", "--cost", cost});
  ASSERT_EQ(chosen.status, 0) << chosen.err;
  EXPECT_EQ(json_text(chosen.out, "method"), "grid");
  EXPECT_NE(json_text(chosen.out, "note").find("more than the 1000 refine takes: grid"),
            std::string::npos)
      << chosen.out;
  // The same problem as sin(3(x-y)) alone: the enclosure of the short cost's grid
  // and this one must overlap.
  const cli_outcome plain =
      run_cli({"--json", "--method", "grid", "-n", "40", "--cost", "sin(3*(x-y))"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_LE(json_value(chosen.out, "lower"), json_value(plain.out, "upper"));
  EXPECT_LE(json_value(plain.out, "lower"), json_value(chosen.out, "upper"));
}

// Every method answers for the normalised problem: with --mu "2" --normalise the
// problem is the driver's (mu = 1), whose exact values are known.
TEST(OtboundsChecks, EveryMethodDividesByTheMass) {
  const struct {
    const char* cost;
    const char* method;  // what auto picks
    double exact;
  } cases[] = {
      {"(x-y)^2", "monotone", 2.0 / 105.0},
      {"-((x-y)^2)", "antitone", -25.0 / 84.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cost);
    const cli_outcome o = run_cli({"--json", "--mu", "2", "--normalise", "--cost", c.cost});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(json_text(o.out, "method"), c.method);
    EXPECT_LE(json_value(o.out, "lower"), c.exact);
    EXPECT_GE(json_value(o.out, "upper"), c.exact);
  }
  // refine integrates the densities as given: auto takes the grid instead, and
  // asking for refine by name is refused.
  const cli_outcome chosen =
      run_cli({"--json", "-n", "60", "--mu", "2", "--normalise", "--cost", "sin(3*(x-y))"});
  ASSERT_EQ(chosen.status, 0) << chosen.err;
  EXPECT_EQ(json_text(chosen.out, "method"), "grid");
  const cli_outcome plain =
      run_cli({"--json", "--method", "grid", "-n", "60", "--cost", "sin(3*(x-y))"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_LE(json_value(chosen.out, "lower"), json_value(plain.out, "upper"));
  EXPECT_LE(json_value(plain.out, "lower"), json_value(chosen.out, "upper"));
  const cli_outcome asked =
      run_cli({"--method", "refine", "--mu", "2", "--normalise", "--cost", "sin(3*(x-y))"});
  EXPECT_EQ(asked.status, 2);
  EXPECT_NE(asked.err.find("--normalise"), std::string::npos) << asked.err;
}
