#include "otbounds/problem/inexact_constants.h"

#include <mpfr.h>

#include <algorithm>
#include <cctype>

namespace otbounds {

namespace {

bool digit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool letter(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// The end of the number that starts at begin (a digit), matched as the scanner
// matches it: the longest of DIGIT+ ("." DIGIT+)? ([eE][+-]? DIGIT+)?.
std::size_t number_end(const std::string& t, std::size_t begin) {
  std::size_t i = begin;
  while (i < t.size() && digit(t[i])) ++i;
  if (i + 1 < t.size() && t[i] == '.' && digit(t[i + 1])) {
    i += 1;
    while (i < t.size() && digit(t[i])) ++i;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    if (j < t.size() && digit(t[j])) {
      while (j < t.size() && digit(t[j])) ++j;
      i = j;
    }
  }
  return i;
}

// Exact when MPFR reads the decimal into 53 bits without rounding and the double
// it then gives (with the double's own exponent range) is that same number.
bool exact_double(const std::string& decimal) {
  mpfr_t x;
  mpfr_init2(x, 53);
  const int rounded = mpfr_strtofr(x, decimal.c_str(), nullptr, 10, MPFR_RNDN);
  const double d = mpfr_get_d(x, MPFR_RNDN);
  const bool exact = rounded == 0 && mpfr_cmp_d(x, d) == 0;
  mpfr_clear(x);
  return exact;
}

}  // namespace

std::vector<std::string> inexact_constants(const std::string& text) {
  std::vector<std::string> found;
  std::size_t i = 0;
  while (i < text.size()) {
    if (letter(text[i])) {
      while (i < text.size() && (letter(text[i]) || digit(text[i]))) ++i;
    } else if (digit(text[i])) {
      const std::size_t end = number_end(text, i);
      const std::string decimal = text.substr(i, end - i);
      if (!exact_double(decimal) && std::find(found.begin(), found.end(), decimal) == found.end()) {
        found.push_back(decimal);
      }
      i = end;
    } else {
      ++i;
    }
  }
  return found;
}

}  // namespace otbounds
