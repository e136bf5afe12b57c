/*
 * Writes the grid's transport programme as a CPLEX LP file through cplex_writer.
 * objective_exponent first checks that every cost is finite and picks the scale 2^-k under which
 * every coefficient fits within 1e30 and stays exact; only after it succeeds is a writer opened.
 * write_transport_lp then writes the objective, one equality row per x cell and one per y cell,
 * and copies the writer's action and reason into the outcome when finishing fails.
 */
#include "otbounds/methods/lp_export.h"

#include <algorithm>
#include <cmath>

#include "lp/detail/cplex_writer.h"

using namespace lp_detail;

namespace otbounds {

namespace {

// LP solvers read coefficients of this size and beyond as infinite.
constexpr double kLargestCoefficient = 1e30;

std::string index_pair(std::size_t i, std::size_t j) {
  return "(" + std::to_string(i + 1) + ", " + std::to_string(j + 1) + ")";
}

// The k of the objective's unit 2^k, or the reason there is none: every
// coefficient c * unit * 2^-k must be at most 1e30 in size and exact.
bool objective_exponent(std::size_t n, double unit,
                        const std::function<double(std::size_t, std::size_t)>& c, int& k,
                        std::string& why) {
  double largest = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const double v = c(i, j);
      if (!std::isfinite(v)) {
        why = "the cost on cell " + index_pair(i, j) +
              " has no finite lower bound, and the LP format has no infinity";
        return false;
      }
      // Measured in the file's units, after multiplying by unit, so that k scales what is actually
      // written.
      largest = std::max(largest, std::fabs(v) * unit);
    }
  }
  // k grows until 1e30 * 2^k reaches the largest coefficient: a largest of 3e30 gives k = 2, since
  // 2e30 < 3e30 <= 4e30.
  k = 0;
  while (largest > std::ldexp(kLargestCoefficient, k)) ++k;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const double v = c(i, j);
      // Scaling by 2^-k, back by 2^k and dividing by unit must give v again; any bit lost in v *
      // unit or by underflow of the scaled value breaks the equality, and the programme is
      // refused.
      if (std::ldexp(std::ldexp(v * unit, -k), k) / unit != v) {
        why = "the cost on cell " + index_pair(i, j) +
              " cannot be written exactly once the costs are scaled to at most 1e30";
        return false;
      }
    }
  }
  return true;
}

}  // namespace

lp_outcome write_transport_lp(const std::string& path, const std::vector<std::int64_t>& a,
                              const std::vector<std::int64_t>& b, double unit, int cost_exponent,
                              const std::function<double(std::size_t, std::size_t)>& c) {
  lp_outcome outcome;
  const std::size_t n = a.size();
  int k = 0;
  if (!objective_exponent(n, unit, c, k, outcome.reason)) {
    outcome.action = "cannot write the programme exactly to";
    return outcome;
  }
  const auto column = [](std::size_t i, std::size_t j) {
    return "z_" + std::to_string(i + 1) + "_" + std::to_string(j + 1);
  };
  int exponent = 0;
  // frexp gives unit = m * 2^exponent with m in [0.5, 1), so a power of two is 2^(exponent - 1):
  // unit 1/1024 gives m = 0.5, exponent -9, and the note says 2^-10.
  std::frexp(unit, &exponent);
  std::string note = "z_i_j: mass carried from x cell i to y cell j, in units of 2^" +
                     std::to_string(exponent - 1);
  // With a total exponent of 0 or less the note states no objective scale.
  if (k + cost_exponent > 0) {
    note += "; objective: the transport cost times 2^-" + std::to_string(k + cost_exponent);
  }
  cplex_writer out(path, "transport_grid", false, note);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j)
      out.objective_term(std::ldexp(c(i, j) * unit, -k), column(i, j));
  }
  for (std::size_t i = 0; i < n; ++i) {
    out.begin_row("mu_" + std::to_string(i + 1));
    for (std::size_t j = 0; j < n; ++j) out.row_term(1.0, column(i, j));
    out.end_row_equal(static_cast<double>(a[i]));
  }
  for (std::size_t j = 0; j < n; ++j) {
    out.begin_row("nu_" + std::to_string(j + 1));
    for (std::size_t i = 0; i < n; ++i) out.row_term(1.0, column(i, j));
    out.end_row_equal(static_cast<double>(b[j]));
  }
  std::string error;
  outcome.written = out.finish(error);
  if (!outcome.written) {
    outcome.action = out.failed_action();
    outcome.reason = out.failed_reason();
  }
  return outcome;
}

}  // namespace otbounds
