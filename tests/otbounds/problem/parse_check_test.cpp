// otbounds takes a text as a formula only when the parse was accepted, skipped no
// character but blanks and left no record outside the tree; it prints nothing
// while checking.
#include <gtest/gtest.h>

#include <string>

#include "otbounds/problem/transport_problem.h"

using namespace otbounds;

namespace {

TEST(OtboundsParseCheck, AcceptsCompleteFormulasOnly) {
  struct check_case {
    std::string text;
    bool formula;
  };
  const check_case cases[] = {
      {"(x-y)^2", true},
      {"(x - y) ^ 2", true},
      {"\t1\n", true},
      {"x^2*partial_y+y*partial_x", true},
      {".5", false},  // the point is skipped: 5 is not what was written
      {"1.", false},  // likewise
      {"x@", false},  // a stray character
      {"x\xc3\xa9", false},
      {"log(x)", false},  // syntax error after the name log
      {"x*(y+z", false},  // syntax error at the end
      {"", false},
      {"x y", false},
      {"partial_x+x", false},
      {std::string(197, '(') + "x" + std::string(197, ')'),
       false},  // stack exhausted after x was read
  };
  for (const check_case& c : cases) {
    SCOPED_TRACE(c.text);
    expression e;
    testing::internal::CaptureStdout();
    EXPECT_EQ(parse_completely(c.text, e), c.formula);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(e.text, c.text);
  }
}

}  // namespace
