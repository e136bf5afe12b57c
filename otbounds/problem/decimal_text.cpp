#include "otbounds/problem/decimal_text.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>

namespace otbounds {

namespace {

// MPFR holds the double exactly at 53 bits and rounds only when it prints.
std::string directed(double v, int digits, mpfr_rnd_t rounding) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  mpfr_t x;
  mpfr_init2(x, 53);
  mpfr_set_d(x, v, MPFR_RNDN);
  char buffer[64];
  const int p = std::clamp(digits, 1, 17);
  if (rounding == MPFR_RNDD) {
    mpfr_snprintf(buffer, sizeof buffer, "%.*RDg", p, x);
  } else {
    mpfr_snprintf(buffer, sizeof buffer, "%.*RUg", p, x);
  }
  mpfr_clear(x);
  return buffer;
}

}  // namespace

std::string decimal_down(double v, int digits) {
  return directed(v, digits, MPFR_RNDD);
}
std::string decimal_up(double v, int digits) {
  return directed(v, digits, MPFR_RNDU);
}

int digits_for(double lo, double hi) {
  const double size = std::max(std::fabs(lo), std::fabs(hi));
  const double width = hi - lo;
  if (!(size > 0.0) || !std::isfinite(size)) return 6;
  if (!(width > 0.0)) return 17;
  const int shown = static_cast<int>(std::ceil(std::log10(size / width))) + 2;
  return std::clamp(shown, 6, 17);
}

std::string decimal_bracket(const interval& v, int digits) {
  // Appended piece by piece: "literal" + a temporary string makes GCC's optimiser
  // warn of a memcpy overlap that cannot happen (-Wrestrict).
  std::string out = "[";
  out += decimal_down(v.inf(), digits);
  out += ", ";
  out += decimal_up(v.sup(), digits);
  out += ']';
  return out;
}

}  // namespace otbounds
