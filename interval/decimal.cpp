// Decimal texts enclosed by the nearest double and the side of it on which the
// number lies: the rule the scanner uses for the constants of a text, so a number
// is enclosed alike wherever it is read.
#include <cctype>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>

#include "interval/detail/decimal_rounding.h"
#include "interval/interval.h"

using namespace interval_detail;

namespace {

bool is_digit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Skips the digits from position i; returns how many there were.
std::size_t digits(const std::string& text, std::size_t& i) {
  const std::size_t first = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  return i - first;
}

// Sign, digits with an optional point, optional exponent: strtod alone would
// also take "inf", "nan", hexadecimal numbers and leading blanks.
bool is_decimal(const std::string& text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits(text, i);
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits(text, i);
  }
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits(text, i) == 0) return false;
  }
  return i == text.size();
}

}  // namespace

bool enclose_decimal(const std::string& text, interval& out) {
  if (!is_decimal(text)) return false;
  const bool negative = text.front() == '-';
  const std::string_view magnitude =
      std::string_view(text).substr(text.front() == '-' || text.front() == '+' ? 1 : 0);
  const double value = nearest_double(magnitude);
  const int side = decimal_rounding(magnitude, value);
  const double infinity = std::numeric_limits<double>::infinity();
  double lo = value;
  double hi = value;
  if (side > 0) hi = std::nextafter(value, infinity);
  if (side < 0) lo = std::nextafter(value, -infinity);
  out = negative ? interval(-hi, -lo) : interval(lo, hi);
  return true;
}
