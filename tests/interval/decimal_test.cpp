// enclose_decimal against bounds worked out with exact rational arithmetic: the
// doubles on either side of each decimal, the decimals that doubles hold, the
// ends of the range, and the texts it must refuse.
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <string>
#include <vector>

#include "interval/interval.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(EncloseDecimal, TheDoublesAroundTheNumber) {
  struct Case {
    const char* text;
    double lo;
    double hi;
  };
  const std::vector<Case> cases = {
      {"0.1", 0x1.9999999999999p-4, 0x1.999999999999ap-4},
      {"-0.1", -0x1.999999999999ap-4, -0x1.9999999999999p-4},
      {".1", 0x1.9999999999999p-4, 0x1.999999999999ap-4},
      {"1e23", 0x1.52d02c7e14af6p+76, 0x1.52d02c7e14af7p+76},
      {"0.1234567891", 0x1.f9add37a756dep-4, 0x1.f9add37a756dfp-4},
      {"3.14159265358979323846264338327950288", 0x1.921fb54442d18p+1, 0x1.921fb54442d19p+1},
      // 2^53 + 1 lies between 2^53 and 2^53 + 2.
      {"9007199254740993", 0x1p53, 0x1.0000000000001p53},
      // Below the least subnormal, above half of it.
      {"2.5e-324", 0.0, 0x1p-1074},
      {"1e-400", 0.0, 0x1p-1074},
      {"-1e-400", -0x1p-1074, 0.0},
      {"1e400", DBL_MAX, kInf},
      {"-1E+400", -kInf, -DBL_MAX},
      // Numbers that doubles hold stay points.
      {"0.5", 0.5, 0.5},
      {"+3.", 3.0, 3.0},
      {"1e22", 1e22, 1e22},
      {"0", 0.0, 0.0},
      {"-0.0", 0.0, 0.0},
      {"4.9406564584124654e-324", 0.0, 0x1p-1074},
      {"1.7976931348623157e308", 0x1.ffffffffffffep+1023, DBL_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    interval out(-1.0, 1.0);
    ASSERT_TRUE(enclose_decimal(c.text, out));
    EXPECT_EQ(out.inf(), c.lo);
    EXPECT_EQ(out.sup(), c.hi);
  }
}

TEST(EncloseDecimal, RefusesWhatIsNotADecimalNumber) {
  const std::vector<std::string> refused = {"",      " 1",    "1 ",  "inf",  "nan", "-inf",
                                            "1e",    ".",     "+",   "-.",   "e5",  "1e+",
                                            "0x1p3", "1.2.3", "1,5", "1e5.", "--1", "@Inf@"};
  for (const std::string& text : refused) {
    SCOPED_TRACE(text);
    interval out(-1.0, 2.0);
    EXPECT_FALSE(enclose_decimal(text, out));
    EXPECT_EQ(out.inf(), -1.0);
    EXPECT_EQ(out.sup(), 2.0);
  }
}

}  // namespace
