/*
 * Formats a transport_bounds either as lines for a reader or as one JSON line. Both formats sum
 * the phase times for the total. Both label the resolution as cells or pieces by the method
 * table's unit for the named method. Ends are printed through decimal_down and decimal_up, and in
 * JSON an end written as inf, -inf or nan becomes null.
 */
#include "otbounds/cli/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "otbounds/methods/method_table.h"
#include "otbounds/problem/decimal_text.h"
#include "otbounds/problem/quoted_text.h"

namespace otbounds {

namespace {

// Whether the method counts cells per marginal (else pieces of [0, 1] in t).
bool counts_cells(const transport_bounds& bounds) {
  const method_entry* m = method_named(bounds.method);
  // A method name the table lacks is labelled as pieces.
  return m != nullptr && m->resolution == resolution_unit::cells;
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
  // Three significant digits: 0.012345 gives "0.0123 s", and 1234.5 gives "1.23e+03 s".
  std::snprintf(buffer, sizeof buffer, "%.3g s", s);
  return buffer;
}

}  // namespace

std::string text_report(const transport_bounds& bounds, const std::string& mu,
                        const std::string& nu, const std::string& cost) {
  // One number of digits is chosen from both ends together, and decimal_bracket prints both ends
  // with it.
  const int digits = digits_for(bounds.value.inf(), bounds.value.sup());
  std::ostringstream out;
  // The texts are the user's: a line end or an escape sequence in them is written
  // out rather than acted on.
  out << "optimal-transport cost of mu = " << escaped(mu) << ", nu = " << escaped(nu)
      << ", cost = " << escaped(cost) << "\n";
  out << "enclosure: " << decimal_bracket(bounds.value, digits) << "\n";
  out << "width:     " << decimal_up(bounds.value.width(), 3) << "\n";
  out << "method:    " << bounds.method << " (" << (counts_cells(bounds) ? "n = " : "pieces = ")
      << bounds.resolution << "; " << bounds.note << ")\n";
  out << "times:    ";
  for (const phase_time& p : bounds.phases)
    out << " " << p.name << " " << seconds_text(p.seconds) << ";";
  out << " total " << seconds_text(total_seconds(bounds)) << "\n";
  return out.str();
}

std::string json_report(const transport_bounds& bounds) {
  std::ostringstream out;
  // "n" and the cells-or-pieces key both carry the resolution, and "dim" appears only for two
  // dimensions. lower is rounded down and every other number up.
  out << "{\"lower\": " << json_number(decimal_down(bounds.value.inf(), 17))
      << ", \"upper\": " << json_number(decimal_up(bounds.value.sup(), 17))
      << ", \"width\": " << json_number(decimal_up(bounds.value.width(), 17))
      << ", \"method\": " << json_string(bounds.method) << (bounds.dim == 2 ? ", \"dim\": 2" : "")
      << ", \"n\": " << bounds.resolution << ", \"" << (counts_cells(bounds) ? "cells" : "pieces")
      << "\": " << bounds.resolution << ", \"eps\": " << json_number(decimal_up(bounds.eps, 17))
      << ", \"seconds\": " << json_number(decimal_up(total_seconds(bounds), 6))
      << ", \"note\": " << json_string(bounds.note) << ", \"phases\": {";
  for (std::size_t i = 0; i < bounds.phases.size(); ++i) {
    out << (i == 0 ? "" : ", ") << json_string(bounds.phases[i].name) << ": "
        << json_number(decimal_up(bounds.phases[i].seconds, 6));
  }
  out << "}}\n";
  return out.str();
}

}  // namespace otbounds
