#include "interval/detail/decimal_rounding.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

using namespace interval_detail;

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

using u128 = unsigned __int128;

int bit_length(u128 x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  const auto low = static_cast<std::uint64_t>(x);
  if (high != 0) return 128 - __builtin_clzll(high);
  return low != 0 ? 64 - __builtin_clzll(low) : 0;
}

// The sign of x * 2^a - y * 2^b, for x, y >= 1.
int compare_scaled(u128 x, int a, u128 y, int b) {
  const int sign = a >= b ? 1 : -1;
  if (a < b) {
    std::swap(x, y);
    std::swap(a, b);
  }
  // Now x * 2^s against y, s >= 0.
  const int s = a - b;
  const int lx = bit_length(x) + s;
  const int ly = bit_length(y);
  if (lx != ly) return lx > ly ? sign : -sign;
  const u128 shifted = x << s;  // s < 128 here: lx == ly <= 128
  if (shifted == y) return 0;
  return shifted > y ? sign : -sign;
}

// A positive number as digits * 10^power, digits below 10^19.
struct small_decimal {
  std::uint64_t digits = 0;
  long power = 0;
};

// text as a small decimal, when its significant digits (from the first one not 0
// to the last one not 0) are at most 19 and its exponent has at most 6 digits;
// false otherwise, and for a text that is 0.
bool read_small(std::string_view text, small_decimal& d) {
  int significant = 0;
  long pending_zeros = 0;  // zeros after the last digit not 0
  long fraction = 0;       // digits after the point
  bool point = false;
  std::size_t i = 0;
  for (; i < text.size() && (is_digit(text[i]) || text[i] == '.'); ++i) {
    const char c = text[i];
    if (c == '.') {
      point = true;
      continue;
    }
    if (point) ++fraction;
    if (c == '0') {
      if (significant > 0) ++pending_zeros;
      continue;
    }
    if (significant + pending_zeros + 1 > 19) return false;
    for (; pending_zeros > 0; --pending_zeros, ++significant) d.digits *= 10;
    d.digits = d.digits * 10 + static_cast<std::uint64_t>(c - '0');
    ++significant;
  }
  if (significant == 0) return false;
  long power = 0;
  if (i < text.size()) {  // e or E, an optional sign, digits
    ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (text.size() - i > 6) return false;
    for (; i < text.size(); ++i) power = power * 10 + (text[i] - '0');
    if (negative) power = -power;
  }
  d.power = power - fraction + pending_zeros;
  return true;
}

// The side of value (positive, finite) on which d lies, decided in 128-bit
// integers when d's power of ten is within 5^27 (below 2^64); false otherwise.
// With d = D * 10^p and value = m * 2^e: D * 10^p - m * 2^e has the sign of
// (D * 5^p) * 2^p - m * 2^e for p >= 0, and of D - (m * 5^-p) * 2^(e - p) for p < 0.
bool small_decimal_side(const small_decimal& d, double value, int& side) {
  const long p = d.power;
  if (p > 27 || p < -27) return false;
  int e2 = 0;
  const double f = std::frexp(value, &e2);
  const auto m = static_cast<std::uint64_t>(std::ldexp(f, 53));  // exact: value = m * 2^(e2 - 53)
  const int e = e2 - 53;
  std::uint64_t five = 1;
  for (long k = 0; k < (p >= 0 ? p : -p); ++k) five *= 5;
  if (p >= 0) {
    side = compare_scaled(u128{d.digits} * five, static_cast<int>(p), m, e);
  } else {
    side = compare_scaled(d.digits, 0, u128{m} * five, e - static_cast<int>(p));
  }
  return true;
}

}  // namespace

int interval_detail::decimal_rounding(std::string_view text, double value) {
  // Whole numbers of up to 15 digits are below 2^53: doubles, the common case.
  if (text.size() <= 15 && text.find_first_not_of("0123456789") == std::string_view::npos) {
    return 0;
  }
  // Most numbers have few digits and a small exponent: decided without
  // allocating. Every other one is compared digit by digit with the double's
  // exact decimal expansion.
  small_decimal small;
  int side = 0;
  if (std::isfinite(value) && value > 0.0 && read_small(text, small) &&
      small_decimal_side(small, value, side)) {
    return side;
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

double interval_detail::nearest_double(std::string_view text) {
  double value = 0.0;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (fault != std::errc() || end != text.data() + text.size()) {
    return std::strtod(std::string(text).c_str(), nullptr);
  }
  return value;
}
