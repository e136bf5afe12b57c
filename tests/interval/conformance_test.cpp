// The interval type against the public ITF1788 test vectors (tests/data/conformance),
// with the extended-mode answers where they differ in kind from IEEE 1788.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "interval/interval.h"
#include "tests/interval/ulps.h"

namespace {

using interval_testing::same;
using interval_testing::within_ulps;

// TEST_DATA_DIR is a macro supplied at build time; the data file names below are appended to this
// directory.
const std::string kDir = std::string(TEST_DATA_DIR) + "/conformance/";

// getline on '\t' keeps an empty field between two consecutive tabs but yields nothing after a
// trailing tab.
std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream ss(line);
  std::string field;
  while (std::getline(ss, field, '\t')) out.push_back(field);
  return out;
}

// strtod with no end pointer gives 0 for unreadable text and reads "nan" and "inf", which the NaN
// check in the test relies on.
double number(const std::string& s) {
  return std::strtod(s.c_str(), nullptr);
}

// Expects "[lo,hi]": the first substring runs from after '[' up to the comma, the second from
// after the comma up to the final ']'. For "[1,2]" the comma is at 2, giving substr(1,1) = "1" and
// substr(3,1) = "2"; strtod skips leading blanks, so "[1, 2]" reads the same.
interval parse_interval(const std::string& s) {
  if (s == "[empty]") return interval::empty();
  if (s == "[entire]") return interval::entire();
  const auto comma = s.find(',');
  return interval(number(s.substr(1, comma - 1)),
                  number(s.substr(comma + 1, s.size() - comma - 2)));
}

// Interval answers are told from number and boolean answers only by their leading bracket.
bool is_interval(const std::string& s) {
  return !s.empty() && s.front() == '[';
}

// One case: operation, arguments, expected answer (text as in the files).
struct test_case {
  std::string where;
  std::string op;
  std::vector<std::string> args;
  std::string expected;
};

// Both file readers build keys this way, so a difference row matches a case only when the
// operation and every argument text are identical character for character.
std::string key(const std::string& op, const std::vector<std::string>& args) {
  std::string k = op;
  for (const auto& a : args) k += "\t" + a;
  return k;
}

// The extended-mode answers, by operation and arguments.
std::map<std::string, std::string> extended_answers() {
  std::map<std::string, std::string> out;
  // If the file cannot be opened the loop reads nothing and the map stays empty, which the test's
  // ASSERT_FALSE reports.
  std::ifstream in(kDir + "filib_extended_semantic_diffs.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto f = split_tabs(line);
    std::vector<std::string> args;
    std::size_t i = 1;
    // Fields after the operation up to "=" are arguments; the answer is the last field, so any
    // fields between "=" and the last one are ignored.
    for (; i < f.size() && f[i] != "="; ++i) args.push_back(f[i]);
    out[key(f[0], args)] = f.back();
  }
  return out;
}

std::vector<test_case> itf_cases() {
  std::vector<test_case> out;
  // Each row is: two location fields, the operation, arguments up to "=", and the expected answer
  // right after "=". f.at throws std::out_of_range when no field follows the "=".
  std::ifstream in(kDir + "itf1788_bare_selected.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto f = split_tabs(line);
    test_case c{f[0] + " " + f[1], f[2], {}, {}};
    std::size_t i = 3;
    for (; i < f.size() && f[i] != "="; ++i) c.args.push_back(f[i]);
    c.expected = f.at(i + 1);
    out.push_back(c);
  }
  return out;
}

// How closely an interval answer must match the reference.
enum class accuracy { exact, few_ulps };

// run computes the answer from a case's argument texts; acc selects exact equality or a 4-ulp
// tolerance in the test.
struct interval_op {
  std::function<interval(const test_case&)> run;
  accuracy acc;
};

interval arg(const test_case& c, std::size_t i) {
  return parse_interval(c.args.at(i));
}

const std::map<std::string, interval_op>& interval_ops() {
  // A function-local static, built once on first use. recip is computed as 1 / x, sqr as power 2,
  // and pown reads its integer exponent from the second argument text with std::stoi, which throws
  // on a non-number.
  static const std::map<std::string, interval_op> ops = {
      {"add", {[](const test_case& c) { return arg(c, 0) + arg(c, 1); }, accuracy::exact}},
      {"sub", {[](const test_case& c) { return arg(c, 0) - arg(c, 1); }, accuracy::exact}},
      {"mul", {[](const test_case& c) { return arg(c, 0) * arg(c, 1); }, accuracy::exact}},
      {"div", {[](const test_case& c) { return arg(c, 0) / arg(c, 1); }, accuracy::exact}},
      {"recip", {[](const test_case& c) { return interval(1.0) / arg(c, 0); }, accuracy::exact}},
      {"neg", {[](const test_case& c) { return -arg(c, 0); }, accuracy::exact}},
      {"sqr", {[](const test_case& c) { return power(arg(c, 0), 2); }, accuracy::exact}},
      {"sqrt", {[](const test_case& c) { return sqrt(arg(c, 0)); }, accuracy::exact}},
      {"convexHull",
       {[](const test_case& c) { return arg(c, 0).hull(arg(c, 1)); }, accuracy::exact}},
      {"intersection",
       {[](const test_case& c) { return arg(c, 0).intersect(arg(c, 1)); }, accuracy::exact}},
      {"pown",
       {[](const test_case& c) { return power(arg(c, 0), std::stoi(c.args.at(1))); },
        accuracy::few_ulps}},
      {"exp", {[](const test_case& c) { return exp(arg(c, 0)); }, accuracy::few_ulps}},
      {"log", {[](const test_case& c) { return log(arg(c, 0)); }, accuracy::few_ulps}},
      {"sin", {[](const test_case& c) { return sin(arg(c, 0)); }, accuracy::few_ulps}},
      {"cos", {[](const test_case& c) { return cos(arg(c, 0)); }, accuracy::few_ulps}},
      {"tan", {[](const test_case& c) { return tan(arg(c, 0)); }, accuracy::few_ulps}},
      {"atan", {[](const test_case& c) { return atan(arg(c, 0)); }, accuracy::few_ulps}},
      {"sinh", {[](const test_case& c) { return sinh(arg(c, 0)); }, accuracy::few_ulps}},
      {"cosh", {[](const test_case& c) { return cosh(arg(c, 0)); }, accuracy::few_ulps}},
  };
  return ops;
}

// Answers from these are compared with exact equality, except that an expected NaN requires a NaN.
const std::map<std::string, std::function<double(const test_case&)>>& number_ops() {
  static const std::map<std::string, std::function<double(const test_case&)>> ops = {
      {"inf", [](const test_case& c) { return arg(c, 0).inf(); }},
      {"sup", [](const test_case& c) { return arg(c, 0).sup(); }},
      {"mid", [](const test_case& c) { return arg(c, 0).mid(); }},
      {"wid", [](const test_case& c) { return arg(c, 0).width(); }},
  };
  return ops;
}

// equal goes through the same() helper rather than the interval type's own comparison.
const std::map<std::string, std::function<bool(const test_case&)>>& boolean_ops() {
  static const std::map<std::string, std::function<bool(const test_case&)>> ops = {
      {"subset", [](const test_case& c) { return arg(c, 0).subset(arg(c, 1)); }},
      {"disjoint", [](const test_case& c) { return arg(c, 0).disjoint(arg(c, 1)); }},
      {"equal", [](const test_case& c) { return same(arg(c, 0), arg(c, 1)); }},
      {"isEmpty", [](const test_case& c) { return arg(c, 0).isEmpty(); }},
      {"isEntire", [](const test_case& c) { return arg(c, 0).isEntire(); }},
  };
  return ops;
}

// Operations the type does not offer (abs, tanh, mag, mig, rad, interior).
const std::set<std::string> kNotOffered = {"abs", "tanh", "mag", "mig", "rad", "interior"};

// The listed sin and cos differences are not differences of kind: the reference
// library's bounds there miss the exact range by a few ulps, so those cases are held
// to the IEEE 1788 answer like the rest.
const std::set<std::string> kReferenceInaccuracies = {"sin", "cos"};

// Each case is dispatched by its operation name to the interval, number or boolean tables, in that
// order.
TEST(Conformance, EveryOfferedCaseMatchesTheReference) {
  const auto cases = itf_cases();
  const auto extended = extended_answers();
  // The fixed row count guards against a truncated or replaced data file.
  ASSERT_EQ(cases.size(), 2582u);
  ASSERT_FALSE(extended.empty());
  int checked = 0;
  int extended_checked = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where + ": " + key(c.op, c.args) + " = " + c.expected);
    // Skipped before counting, so checked excludes these rows.
    if (kNotOffered.count(c.op)) continue;
    std::string expected = c.expected;
    const auto diff = extended.find(key(c.op, c.args));
    // A matching difference row replaces the IEEE 1788 answer, except for operations in
    // kReferenceInaccuracies.
    const bool use_extended = diff != extended.end() && !kReferenceInaccuracies.count(c.op);
    if (use_extended) {
      expected = diff->second;
      ++extended_checked;
    }
    ++checked;
    if (const auto it = interval_ops().find(c.op); it != interval_ops().end()) {
      // ASSERT ends the whole test, not just this case, when an interval operation's answer is not
      // bracketed.
      ASSERT_TRUE(is_interval(expected));
      const interval want = parse_interval(expected);
      const interval got = it->second.run(c);
      if (!use_extended) {
        // Containment of the reference in the result is required only for IEEE answers; extended
        // answers differ in kind, so only the equality below applies to them.
        EXPECT_TRUE(want.subset(got)) << "got " << got.inf() << " " << got.sup();
      }
      // Exact operations and all extended answers need identical bounds; the rest may differ by up
      // to 4 ulps.
      if (it->second.acc == accuracy::exact || use_extended) {
        EXPECT_TRUE(same(got, want)) << "got " << got.inf() << " " << got.sup();
      } else {
        EXPECT_TRUE(within_ulps(got, want, 4)) << "got " << got.inf() << " " << got.sup();
      }
    } else if (const auto nt = number_ops().find(c.op); nt != number_ops().end()) {
      const double want = number(expected);
      const double got = nt->second(c);
      // want != want holds only for NaN, and EXPECT_EQ would fail on NaN == NaN, so NaN is checked
      // as got != got.
      if (want != want) {
        EXPECT_NE(got, got);
      } else {
        EXPECT_EQ(got, want);
      }
    } else if (const auto bt = boolean_ops().find(c.op); bt != boolean_ops().end()) {
      // Any expected text other than "true" counts as false.
      EXPECT_EQ(bt->second(c), expected == "true");
    } else {
      // An operation neither offered in the three tables nor listed in kNotOffered fails the test,
      // so new rows in the file cannot slip through unchecked.
      ADD_FAILURE() << "operation not handled: " << c.op;
    }
  }
  // Everything but the 6 operations the type lacks (171 cases) is checked, and the
  // extended-mode rows other than the reference's sin/cos inaccuracies are used.
  EXPECT_EQ(checked, 2582 - 171);
  // Pins how many difference rows were used, so a change in the sin and cos exclusion or in the
  // difference file shows up here.
  EXPECT_EQ(extended_checked, 63);
}

}  // namespace
