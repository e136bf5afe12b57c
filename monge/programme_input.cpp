#include "monge/detail/programme_input.h"

#include <cmath>
#include <cstddef>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "lp/detail/glpk_adapter.h"

using namespace lp_detail;
using namespace monge_detail;

namespace {

// One line on standard error, built apart so that it reads the same whatever
// format the caller left on std::cerr.
void refuse(const char* operation, int n, const std::string& why) {
  const std::string line = std::string("ERREUR: ") + operation + "(" + std::to_string(n) +
                           "): " + why + "; nothing built\n";
  std::cerr.write(line.data(), static_cast<std::streamsize>(line.size())).flush();
}

std::string too_few(const std::string& what, std::size_t held, const char* unit, int n) {
  return what + " holds " + std::to_string(held) + " " + unit + ", fewer than " +
         std::to_string(n) + "; run construit_marginale(" + std::to_string(n) +
         ") and construit_cout(" + std::to_string(n) + ") first";
}

// Which bounds of an enclosure a programme reads.
struct bounds_read {
  bool lower;
  bool upper;
};

// The largest magnitude of a bound or objective coefficient handed to GLPK.
// Why 1e149: in these programmes (coefficients 0 and 1, a basis inverse of 0 and
// +-1) GLPK's basic values and reduced costs are sums of at most 2n <= 2e4 such
// numbers, and its pricing squares reduced costs: (2e4 * 1e149)^2 = 4e306 stays
// below DBL_MAX. Larger ones overflowed into inf - inf inside GLPK, which then
// stopped the process on a failed assertion (two costs of upper bound DBL_MAX,
// GLPK's own mark of a missing bound; masses near +-DBL_MAX whose infeasibility
// summed to inf). A product of two such numbers that overflows in the objective
// value is caught after the solve.
constexpr double kGlpkLargest = 1e149;

bool within_glpk_range(double v) {
  return std::fabs(v) <= kGlpkLargest;
}

bool within_range_where_read(const interval& x, bounds_read read) {
  return (!read.lower || within_glpk_range(x.inf())) && (!read.upper || within_glpk_range(x.sup()));
}

// Why x, named what, is not within GLPK's range where read ("marginale_x[3] is
// empty", "the upper bound of cout_xy[0][1] is inf"). Only for an x that is not.
std::string why_out_of_range(const interval& x, bounds_read read, const std::string& what) {
  if (x.isEmpty()) return what + " is empty";
  std::ostringstream why;
  why.precision(17);
  if (read.lower && !within_glpk_range(x.inf())) {
    why << "the lower bound of " << what << " is " << x.inf();
  } else {
    why << "the upper bound of " << what << " is " << x.sup();
  }
  return why.str();
}

// The first entry, in the order the programme reads them (x masses, y masses,
// costs row by row), with a bound that is read and not within GLPK's range; empty
// if none.
// Only a failing entry pays for its name.
std::string first_bound_out_of_range(const monge& m, std::size_t count, programme_kind which) {
  const bool primal = which == programme_kind::primal;
  const bounds_read masses{primal, true};
  const bounds_read costs{primal, !primal};
  for (std::size_t i = 0; i < count; ++i) {
    if (within_range_where_read(m.marginale_x[i], masses)) continue;
    return why_out_of_range(m.marginale_x[i], masses, "marginale_x[" + std::to_string(i) + "]");
  }
  for (std::size_t j = 0; j < count; ++j) {
    if (within_range_where_read(m.marginale_y[j], masses)) continue;
    return why_out_of_range(m.marginale_y[j], masses, "marginale_y[" + std::to_string(j) + "]");
  }
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t j = 0; j < count; ++j) {
      if (within_range_where_read(m.cout_xy[i][j], costs)) continue;
      return why_out_of_range(m.cout_xy[i][j], costs,
                              "cout_xy[" + std::to_string(i) + "][" + std::to_string(j) + "]");
    }
  }
  return {};
}

}  // namespace

bool monge_detail::programme_input_ready(const monge& m, int n, programme_kind which) {
  const char* operation = which == programme_kind::dual ? "dual" : "primal";
  if (n < 0) {
    refuse(operation, n, "the cell count is negative");
    return false;
  }
  // The dual has n² rows, the primal n² columns, both 2n² entries: past GLPK's
  // limits GLPK would abort the process once the whole description is built.
  const long long cells = static_cast<long long>(n) * n;
  if (cells > glpk_most_rows_or_columns || 2 * cells > glpk_most_entries) {
    refuse(operation, n,
           std::to_string(cells) + (which == programme_kind::dual ? " rows" : " columns") +
               " are more than GLPK takes (" + std::to_string(glpk_most_rows_or_columns) + ")");
    return false;
  }
  const auto count = static_cast<std::size_t>(n);
  if (m.marginale_x.size() < count) {
    refuse(operation, n, too_few("marginale_x", m.marginale_x.size(), "entries", n));
    return false;
  }
  if (m.marginale_y.size() < count) {
    refuse(operation, n, too_few("marginale_y", m.marginale_y.size(), "entries", n));
    return false;
  }
  if (m.cout_xy.size() < count) {
    refuse(operation, n, too_few("cout_xy", m.cout_xy.size(), "rows", n));
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (m.cout_xy[i].size() < count) {
      refuse(operation, n,
             too_few("cout_xy[" + std::to_string(i) + "]", m.cout_xy[i].size(), "entries", n));
      return false;
    }
  }
  const std::string why = first_bound_out_of_range(m, count, which);
  if (!why.empty()) {
    refuse(operation, n, why + ", which GLPK cannot take");
    return false;
  }
  return true;
}

// The masses are within GLPK's range here, but their sums may overflow (two upper
// masses of 1e308 make Sx inf and every a_i NaN).
bool monge_detail::dual_objective_ready(const std::vector<double>& a, const dual_sums& sums,
                                        int n) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (within_glpk_range(a[i])) continue;
    std::ostringstream why;
    why << "the objective coefficient of phi_" << i + 1
        << ", (Sy - Sx)/n + the upper bound of marginale_x[" << i << "], is " << a[i]
        << " (Sx = " << sums.sx << ", Sy = " << sums.sy << "), which GLPK cannot take";
    refuse("dual", n, why.str());
    return false;
  }
  return true;
}
