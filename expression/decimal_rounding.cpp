#include "expression/decimal_rounding.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>

namespace {

// A positive number as 0.digits * 10^exponent, the first digit not 0 and no
// trailing 0: two such forms compare by exponent first, then as strings.
struct decimal {
  std::string digits;
  long exponent = 0;
};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The written number in that form; empty digits for a number that is 0.
decimal written(std::string_view text) {
  decimal d;
  std::size_t i = 0;
  long whole = 0;  // digits before the point
  for (; i < text.size() && is_digit(text[i]); ++i, ++whole) d.digits += text[i];
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && is_digit(text[i]); ++i) d.digits += text[i];
  }
  long power = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // Why the cap: past 10^6 every such number is far beyond the doubles (their
    // decimal exponents lie within +-330), so a larger exponent compares the
    // same and cannot overflow the count.
    for (; i < text.size() && is_digit(text[i]); ++i) {
      if (power < 1000000) power = power * 10 + (text[i] - '0');
    }
    if (negative) power = -power;
  }
  const std::size_t first = d.digits.find_first_not_of('0');
  if (first == std::string::npos) return decimal{};
  d.digits.erase(0, first);
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  d.exponent = whole - static_cast<long>(first) + power;
  return d;
}

// A positive finite double in that form, exactly: every double is a finite
// decimal of at most 767 significant digits, so 800 digits print it whole.
decimal exact(double value) {
  char text[832];
  const char* const end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 800).ptr;
  decimal d;
  const char* p = text;
  for (; p != end && *p != 'e'; ++p) {
    if (is_digit(*p)) d.digits += *p;
  }
  long power = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, power);
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  d.exponent = power + 1;
  return d;
}

}  // namespace

int decimal_rounding(std::string_view text, double value) {
  // Whole numbers of up to 15 digits are below 2^53: doubles, the common case.
  if (text.size() <= 15 && text.find_first_not_of("0123456789") == std::string_view::npos) {
    return 0;
  }
  const decimal w = written(text);
  if (w.digits.empty()) return value == 0.0 ? 0 : (value > 0.0 ? -1 : 1);
  if (std::isinf(value)) return value > 0.0 ? -1 : 1;
  if (value <= 0.0) return 1;  // a positive number read as 0
  const decimal d = exact(value);
  if (w.exponent != d.exponent) return w.exponent > d.exponent ? 1 : -1;
  const int order = w.digits.compare(d.digits);
  return order == 0 ? 0 : (order > 0 ? 1 : -1);
}
