#include "ode/decimal.h"

#include <mpfr.h>

#include <cctype>
#include <cmath>
#include <optional>
#include <string>

namespace {

// The decimal grammar, checked by hand so that MPFR's other forms ("inf",
// "nan", hexadecimal, leading blanks) are not numbers here.
bool is_decimal(const std::string& s) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    return i - from;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == s.size();
}

// The text's number rounded in one direction to a double (to 53 bits first,
// then to the double range, both in the same direction, so the bound holds).
double rounded(const std::string& text, mpfr_rnd_t direction) {
  mpfr_t x;
  mpfr_init2(x, 53);
  mpfr_strtofr(x, text.c_str(), nullptr, 10, direction);
  const double d = mpfr_get_d(x, direction);
  mpfr_clear(x);
  return d;
}

std::string trimmed(const std::string& s) {
  std::size_t from = 0;
  std::size_t to = s.size();
  while (from < to && std::isspace(static_cast<unsigned char>(s[from]))) ++from;
  while (to > from && std::isspace(static_cast<unsigned char>(s[to - 1]))) --to;
  return s.substr(from, to - from);
}

}  // namespace

std::optional<interval> enclose_decimal(const std::string& text) {
  if (!is_decimal(text)) return std::nullopt;
  const double lo = rounded(text, MPFR_RNDD);
  const double hi = rounded(text, MPFR_RNDU);
  if (!std::isfinite(lo) || !std::isfinite(hi)) return std::nullopt;
  return interval(lo, hi);
}

std::optional<interval> enclose_value(const std::string& text) {
  const std::string s = trimmed(text);
  if (s.size() < 2 || s.front() != '[' || s.back() != ']') return enclose_decimal(s);
  const std::string inside = s.substr(1, s.size() - 2);
  const std::size_t comma = inside.find(',');
  if (comma == std::string::npos) return std::nullopt;
  const std::optional<interval> lo = enclose_decimal(trimmed(inside.substr(0, comma)));
  const std::optional<interval> hi = enclose_decimal(trimmed(inside.substr(comma + 1)));
  // Crossed bounds are refused; bounds so close that their enclosures overlap
  // give the hull, which holds every number between them either way.
  if (!lo || !hi || lo->inf() > hi->sup()) return std::nullopt;
  return interval(lo->inf(), hi->sup());
}
