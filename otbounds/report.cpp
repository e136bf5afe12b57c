/*
 * Formats a transport_bounds as text or as one JSON object. Each end of the enclosure is printed
 * through MPFR with directed rounding, so the printed interval still contains the computed one.
 * The text report gets its precision from digits_for; the JSON report always uses 17 digits. Times
 * come from summing the phases.
 */
#include "otbounds/report.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

// MPFR holds the double exactly at 53 bits and rounds only when it prints.
std::string directed(double v, int digits, mpfr_rnd_t rounding) {
  // NaN and infinities are named directly, so MPFR only ever sees finite values.
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  mpfr_t x;
  mpfr_init2(x, 53);
  mpfr_set_d(x, v, MPFR_RNDN);
  char buffer[64];
  // The clamp keeps the %g output well inside the 64-byte buffer. 17 significant digits already
  // tell any two doubles apart.
  const int p = std::clamp(digits, 1, 17);
  if (rounding == MPFR_RNDD) {
    mpfr_snprintf(buffer, sizeof buffer, "%.*RDg", p, x);
  } else {
    mpfr_snprintf(buffer, sizeof buffer, "%.*RUg", p, x);
  }
  mpfr_clear(x);
  return buffer;
}

double total_seconds(const transport_bounds& b) {
  double s = 0.0;
  for (const phase_time& p : b.phases) s += p.seconds;
  return s;
}

std::string json_string(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
      out += esc;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// JSON has no infinity: an unbounded end is written as null.
std::string json_number(const std::string& decimal) {
  return decimal == "inf" || decimal == "-inf" || decimal == "nan" ? "null" : decimal;
}

std::string seconds_text(double s) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3g s", s);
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
  // A zero, NaN or infinite magnitude falls back to 6 digits.
  if (!(size > 0.0) || !std::isfinite(size)) return 6;
  // A point enclosure, whose width is zero, is shown at the full 17 digits.
  if (!(width > 0.0)) return 17;
  // For [1.2345, 1.2346], size/width is about 12346 and log10 of that is about 4.09. The ceiling
  // is 5, and adding 2 gives 7 digits. For [0, 1] the result is 0 + 2, which the clamp raises to
  // 6.
  const int shown = static_cast<int>(std::ceil(std::log10(size / width))) + 2;
  return std::clamp(shown, 6, 17);
}

std::string text_report(const transport_bounds& b, const std::string& mu, const std::string& nu,
                        const std::string& cost) {
  const double lo = b.value.inf();
  const double hi = b.value.sup();
  const int digits = digits_for(lo, hi);
  std::ostringstream out;
  out << "optimal-transport cost of mu = " << mu << ", nu = " << nu << ", cost = " << cost << "\n";
  out << "enclosure: [" << decimal_down(lo, digits) << ", " << decimal_up(hi, digits) << "]\n";
  out << "width:     " << decimal_up(b.value.width(), 3) << "\n";
  // Grid and refine runs label the resolution n; every other method labels it pieces.
  out << "method:    " << b.method << " ("
      << (b.method == "grid" || b.method == "refine" ? "n = " : "pieces = ") << b.resolution << "; "
      << b.note << ")\n";
  out << "times:    ";
  for (const phase_time& p : b.phases)
    out << " " << p.name << " " << seconds_text(p.seconds) << ";";
  out << " total " << seconds_text(total_seconds(b)) << "\n";
  return out.str();
}

std::string json_report(const transport_bounds& b) {
  std::ostringstream out;
  // The resolution is written twice: under n, and under cells or pieces, chosen as in the text
  // report. eps stays NaN unless a refinement set it, and NaN prints as null.
  out << "{\"lower\": " << json_number(decimal_down(b.value.inf(), 17))
      << ", \"upper\": " << json_number(decimal_up(b.value.sup(), 17))
      << ", \"width\": " << json_number(decimal_up(b.value.width(), 17))
      << ", \"method\": " << json_string(b.method) << ", \"n\": " << b.resolution << ", \""
      << (b.method == "grid" || b.method == "refine" ? "cells" : "pieces") << "\": " << b.resolution
      << ", \"eps\": " << json_number(decimal_up(b.eps, 17))
      << ", \"seconds\": " << json_number(decimal_up(total_seconds(b), 6))
      << ", \"note\": " << json_string(b.note) << ", \"phases\": {";
  for (std::size_t i = 0; i < b.phases.size(); ++i) {
    out << (i == 0 ? "" : ", ") << json_string(b.phases[i].name) << ": "
        << json_number(decimal_up(b.phases[i].seconds, 6));
  }
  out << "}}\n";
  return out.str();
}
