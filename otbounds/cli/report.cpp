#include "otbounds/cli/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "otbounds/problem/decimal_text.h"

namespace {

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

std::string text_report(const transport_bounds& b, const std::string& mu, const std::string& nu,
                        const std::string& cost) {
  const double lo = b.value.inf();
  const double hi = b.value.sup();
  const int digits = digits_for(lo, hi);
  std::ostringstream out;
  out << "optimal-transport cost of mu = " << mu << ", nu = " << nu << ", cost = " << cost << "\n";
  out << "enclosure: [" << decimal_down(lo, digits) << ", " << decimal_up(hi, digits) << "]\n";
  out << "width:     " << decimal_up(b.value.width(), 3) << "\n";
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
