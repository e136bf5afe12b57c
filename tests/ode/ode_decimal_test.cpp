// Decimal texts enclosed by the two doubles around them: every bound compared
// exactly (256-bit MPFR) with the decimal's value, and the texts that are not
// numbers refused.
#include "ode/decimal.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "interval/interval.h"

namespace {

// -1, 0 or 1 as the double d is below, at or above the decimal text's value.
int compare(double d, const std::string& text) {
  mpfr_t x;
  mpfr_init2(x, 512);
  mpfr_set_str(x, text.c_str(), 10, MPFR_RNDN);
  const int c = -mpfr_cmp_d(x, d);
  mpfr_clear(x);
  return c > 0 ? 1 : c < 0 ? -1 : 0;
}

TEST(Decimal, EnclosesWithTheNeighbouringDoubles) {
  const std::vector<std::string> texts = {
      "0.1",    "15",       "-0.3",   "1e-3",
      "2.5E+2", "36",       "1e-320", "123456789012345678901234567890",
      "-7.25",  "0.000001", "+4.4"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::optional<interval> x = enclose_decimal(text);
    ASSERT_TRUE(x);
    const int lo = compare(x->inf(), text);
    const int hi = compare(x->sup(), text);
    EXPECT_LE(lo, 0);
    EXPECT_GE(hi, 0);
    if (lo == 0 || hi == 0) {
      EXPECT_EQ(x->inf(), x->sup()) << "an exact double is a point";
    } else {
      EXPECT_EQ(std::nextafter(x->inf(), INFINITY), x->sup()) << "neighbours";
    }
  }
}

TEST(Decimal, RefusesOtherTexts) {
  for (const char* text : {"", "x", "1e", ".", "-", "--1", "1.2.3", "inf", "nan", "0x10", " 1",
                           "1 ", "1e400", "-1e400", "1,5", "[1,2]"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(enclose_decimal(text));
  }
}

TEST(Decimal, Intervals) {
  std::optional<interval> x = enclose_value("[0.1, 0.2]");
  ASSERT_TRUE(x);
  EXPECT_EQ(x->inf(), enclose_decimal("0.1")->inf());
  EXPECT_EQ(x->sup(), enclose_decimal("0.2")->sup());
  x = enclose_value("[ -1 , 2 ]");
  ASSERT_TRUE(x);
  EXPECT_EQ(x->inf(), -1.0);
  EXPECT_EQ(x->sup(), 2.0);
  x = enclose_value("3");
  ASSERT_TRUE(x);
  EXPECT_EQ(x->inf(), 3.0);
  for (const char* text : {"[2, 1]", "[1 2]", "[1,]", "[,1]", "[1, 2", "1, 2]", "[a, b]", "[]"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(enclose_value(text));
  }
}

}  // namespace
