/*
 * Runs the odebounds command line: parses the options, builds the system, encloses each initial
 * value and the final time, integrates, then prints the enclosures as text or as one JSON object.
 * Every input check writes one line to err and returns 2 before integration starts. A blow-up or a
 * step-size floor returns 3 and still prints the last enclosure reached. Bounds are printed
 * rounded outward through MPFR, so the printed intervals contain the computed ones.
 */
#include "ode/cli.h"

#include <mpfr.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ode/decimal.h"
#include "ode/detail/options.h"
#include "ode/integrator.h"
#include "ode/system.h"

using namespace ode_detail;

namespace {

// A bound printed in the fewest significant digits that still read back as the
// same double, rounded toward the outside: a lower bound is printed at or below
// its value, an upper one at or above, so the printed interval holds the
// enclosure.
std::string bound_text(double x, bool lower) {
  mpfr_t m;
  mpfr_init2(m, 53);
  mpfr_set_d(m, x, MPFR_RNDN);
  std::string best;
  char buffer[64];
  // Tries 1 to 17 significant digits and stops at the first text that reads back as x, keeping the
  // last attempt otherwise. For example, the upper bound 0.29999999999999998889 prints as "0.3" at
  // one digit, because strtod("0.3") gives the same double.
  for (int digits = 1; digits <= 17; ++digits) {
    // RD rounds a lower bound down and RU rounds an upper bound up, so the printed bound never
    // moves inside the enclosure.
    mpfr_snprintf(buffer, sizeof buffer, lower ? "%.*RDg" : "%.*RUg", digits, m);
    best = buffer;
    if (std::strtod(buffer, nullptr) == x) break;
  }
  mpfr_clear(m);
  return best;
}

std::string bracket(const interval& x) {
  std::string s(1, '[');
  s += bound_text(x.inf(), true);
  s += ", ";
  s += bound_text(x.sup(), false);
  s += ']';
  return s;
}

// A time as a JSON number: the shortest text that reads back as the double.
std::string time_text(double t) {
  char buffer[64];
  // to_chars with no format gives the shortest text that reads back as t, and 64 bytes hold any
  // such text.
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, t);
  return std::string(buffer, r.ptr);
}

// The results at time t: the final time as the double nearest to the text
// given (the enclosure holds between the two doubles around it), or the last
// time reached.
void print(std::ostream& out, bool json, const ode_system& s, std::size_t shown, double t,
           const ode_outcome& r, double seconds) {
  if (!json) {
    out << "t = " << time_text(t) << "\n";
    for (std::size_t i = 0; i < shown; ++i)
      out << s.names[i] << " = " << bracket(r.state[i]) << "\n";
    return;
  }
  out << "{\"t\": " << time_text(t) << ", \"state\": {";
  for (std::size_t i = 0; i < shown; ++i) {
    out << (i ? ", " : "") << "\"" << s.names[i] << "\": " << bracket(r.state[i]);
  }
  out << "}, \"steps\": " << r.steps << ", \"seconds\": " << time_text(seconds);
  if (r.stop == ode_stop::blow_up) out << ", \"stopped\": \"blow-up\"";
  if (r.stop == ode_stop::step_floor) out << ", \"stopped\": \"step floor\"";
  out << "}\n";
}

}  // namespace

int run_odebounds(int argc, char** argv, std::ostream& out, std::ostream& err) {
  odebounds_options o;
  const std::string fault = parse_options(argc, argv, o);
  if (!fault.empty()) {
    err << "odebounds: " << fault << "\n";
    return 2;
  }
  std::string reason;
  std::optional<ode_system> system = make_system(o.equations, reason);
  if (!system) {
    err << "odebounds: " << reason << "\n";
    return 2;
  }
  const std::size_t shown = o.equations.size();
  // An empty optional marks a component with no --init yet, which lets the loop below catch a
  // repeated --init and the loop after it catch a missing one.
  std::vector<std::optional<interval>> init(shown);
  for (const auto& [name, text] : o.inits) {
    std::size_t k = 0;
    while (k < shown && system->names[k] != name) ++k;
    if (k == shown) {
      err << "odebounds: --init " << name << ": no such component\n";
      return 2;
    }
    if (init[k]) {
      err << "odebounds: --init " << name << " given twice\n";
      return 2;
    }
    init[k] = enclose_value(text);
    if (!init[k]) {
      err << "odebounds: --init " << name << "=" << text
          << ": a finite decimal number or [lo, hi] is needed\n";
      return 2;
    }
  }
  std::vector<interval> x0;
  for (std::size_t k = 0; k < shown; ++k) {
    if (!init[k]) {
      err << "odebounds: no --init for " << system->names[k] << "\n";
      return 2;
    }
    x0.push_back(*init[k]);
  }
  // When the right-hand side reads time, time becomes one extra state component starting at 0.
  // shown leaves it out, so it is never printed.
  if (system->reads_time) x0.emplace_back(0.0);
  const std::optional<interval> t = enclose_decimal(o.t);
  // The whole enclosure of the final time is passed to integrate. Only a negative lower bound is
  // refused, so "0" is accepted.
  if (!t || t->inf() < 0.0) {
    err << "odebounds: --t " << o.t << ": a finite decimal number, 0 or more, is needed\n";
    return 2;
  }

  ode_settings settings;
  settings.order = o.order;
  // last_report is captured by reference. The callback runs only during integrate, while this
  // frame is alive, and writes to err at most once every 200 ms.
  auto last_report = std::chrono::steady_clock::now();
  if (o.progress) {
    settings.progress = [&](double now, long steps) {
      const auto clock = std::chrono::steady_clock::now();
      if (clock - last_report < std::chrono::milliseconds(200)) return;
      last_report = clock;
      err << "\rodebounds: t = " << time_text(now) << " of " << o.t << ", " << steps << " steps"
          << std::flush;
    };
  }
  const auto start = std::chrono::steady_clock::now();
  const ode_outcome r = integrate(system->program, x0, t->inf(), t->sup(), settings);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The carriage return overwrites the last progress line, and the newline ends it before any
  // message below.
  if (o.progress) err << "\rodebounds: t = " << time_text(r.t_lo) << ", " << r.steps << " steps\n";
  switch (r.stop) {
    case ode_stop::reached:
      print(out, o.json, *system, shown, std::strtod(o.t.c_str(), nullptr), r, seconds);
      return 0;
    case ode_stop::undefined:
      err << "odebounds: a right-hand side is undefined or not smooth on the enclosure at t = "
          << time_text(r.t_lo) << "\n";
      return 2;
    case ode_stop::blow_up:
      err << "odebounds: the enclosure blew up after t = " << time_text(r.t_lo)
          << "; the last enclosure reached follows\n";
      print(out, o.json, *system, shown, r.t_lo, r, seconds);
      return 3;
    case ode_stop::step_floor:
      err << "odebounds: the step size fell below " << time_text(r.floor)
          << " at t = " << time_text(r.t_lo) << "; the last enclosure reached follows\n";
      print(out, o.json, *system, shown, r.t_lo, r, seconds);
      return 3;
  }
  // Any stop value the switch does not list also gives exit status 3.
  return 3;
}
