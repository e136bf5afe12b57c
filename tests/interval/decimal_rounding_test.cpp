// Which side of its double a written number lies on, against MPFR's reading of
// the same decimal.
#include "interval/detail/decimal_rounding.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "expression/expression.h"

using namespace interval_detail;

namespace {

// The side of value on which the decimal text lies, read by MPFR at 4096 bits
// (far more than the number of digits of any case below needs to decide it).
int mpfr_side(const std::string& text, double value) {
  mpfr_t x;
  mpfr_init2(x, 4096);
  mpfr_strtofr(x, text.c_str(), nullptr, 10, MPFR_RNDN);
  const int order = mpfr_cmp_d(x, value);
  mpfr_clear(x);
  return order > 0 ? 1 : (order < 0 ? -1 : 0);
}

TEST(DecimalRounding, SideOfTheScannedDoubleAgreesWithMpfr) {
  const char* const cases[] = {"0",
                               "0.000",
                               "1",
                               "00012.500",
                               "0.5",
                               "0.1",
                               "0.3",
                               "0.1234567891",
                               "3.14159",
                               "1e22",
                               "1e23",
                               "1E+5",
                               "1.5e-3",
                               "9007199254740992",
                               "9007199254740993",
                               "123456789012345678901234567890",
                               "2.99999999999999999",
                               "3.00000000000000001",
                               "1e-400",
                               "4.9406564584124654e-324",
                               "2.4703282292062328e-324",
                               "2.2250738585072014e-308",
                               "1.7976931348623157e308",
                               "1.7976931348623159e308",
                               "1e400",
                               "1e999999",
                               "1e-999999",
                               "0.1000000000000000055511151231257827021181583404541015625"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    const expression e(text);
    ASSERT_EQ(e.tree.size(), 1u);
    const Node& n = e.tree[0];
    EXPECT_EQ(n.value, std::strtod(text, nullptr));  // the double callers read is unchanged
    EXPECT_EQ(n.rounding, mpfr_side(text, n.value));
    EXPECT_EQ(decimal_rounding(text, n.value), mpfr_side(text, n.value));
  }
}

// Random decimals of 1 to 25 digits, with and without a point and an exponent of
// up to +-40: the short ones take the integer comparison, the others the digit
// by digit one.
TEST(DecimalRounding, RandomDecimalsAgreeWithMpfr) {
  std::mt19937_64 random(21);
  int sides[3] = {0, 0, 0};
  for (int k = 0; k < 20000; ++k) {
    const int length = 1 + static_cast<int>(random() % 25);
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>('0' + random() % 10);
    if (length > 1 && random() % 2 == 0) {
      text.insert(1 + random() % static_cast<unsigned>(length - 1), ".");
    }
    if (random() % 2 == 0) {
      text += "e" + std::to_string(static_cast<int>(random() % 81) - 40);
    }
    SCOPED_TRACE(text);
    const double value = std::strtod(text.c_str(), nullptr);
    const int side = mpfr_side(text, value);
    ASSERT_EQ(decimal_rounding(text, value), side);
    ++sides[side + 1];
  }
  // All three answers are reached many times.
  for (const int count : sides) EXPECT_GT(count, 1000);
}

// Exponents past MPFR's own range: the number is plainly beyond every double.
TEST(DecimalRounding, ExponentsOfAnyLength) {
  EXPECT_EQ(decimal_rounding("1e99999999999999999999", std::strtod("1e999", nullptr)), -1);
  EXPECT_EQ(decimal_rounding("1e-99999999999999999999", 0.0), 1);
  EXPECT_EQ(decimal_rounding("0e99999999999999999999", 0.0), 0);
}

// Exact decimals stay exact: every double printed with all its digits reads back
// with no side, its neighbours in the last digit with the side they lie on.
TEST(DecimalRounding, EveryDigitOfADoubleCounts) {
  for (const double v : {0.1, 1.0 / 3.0, 2.5e-310, 1e300, 6.02214076e23}) {
    char text[1100];
    std::snprintf(text, sizeof text, "%.1074e", v);
    SCOPED_TRACE(text);
    EXPECT_EQ(decimal_rounding(text, v), 0);
    std::string above = text;
    const std::size_t e = above.find('e');
    above.insert(e, "1");  // one more digit: just above v
    EXPECT_EQ(decimal_rounding(above, v), 1);
    EXPECT_EQ(mpfr_side(above, v), 1);
  }
}

}  // namespace
