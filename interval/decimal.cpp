// Decimal texts enclosed by MPFR: the text is read once rounded down and once
// rounded up, at the 53 bits of a double.
#include <mpfr.h>

#include <cctype>
#include <cstddef>

#include "interval/interval.h"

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

// Sign, digits with an optional point, optional exponent: mpfr_strtofr alone
// would also take "inf", "nan", "@" exponents and leading blanks.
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

// Rounding the exact number to 53 bits and then to a double, both in the same
// direction, is rounding it once in that direction: the doubles are a subset of
// the 53-bit numbers (subnormals included), so the second rounding cannot cross
// a double that the first one did not.
double rounded(const std::string& text, mpfr_rnd_t direction) {
  mpfr_t x;
  mpfr_init2(x, 53);
  mpfr_strtofr(x, text.c_str(), nullptr, 10, direction);
  const double d = mpfr_get_d(x, direction);
  mpfr_clear(x);
  return d;
}

}  // namespace

bool enclose_decimal(const std::string& text, interval& out) {
  if (!is_decimal(text)) return false;
  out = interval(rounded(text, MPFR_RNDD), rounded(text, MPFR_RNDU));
  return true;
}
