#include "otbounds/methods/lp_export.h"

#include <algorithm>
#include <cmath>

#include "lp/cplex_writer.h"

namespace {

// The LP format has no infinity; 1e30 is what LP solvers read as one.
double written_cost(double c) {
  return std::isnan(c) ? 1e30 : std::clamp(c, -1e30, 1e30);
}

}  // namespace

bool write_transport_lp(const std::string& path, const std::vector<std::int64_t>& a,
                        const std::vector<std::int64_t>& b, double unit,
                        const std::vector<double>& c, std::string& error) {
  const std::size_t n = a.size();
  const auto column = [](std::size_t i, std::size_t j) {
    return "z_" + std::to_string(i + 1) + "_" + std::to_string(j + 1);
  };
  int exponent = 0;
  std::frexp(unit, &exponent);
  cplex_writer out(path, "transport_grid", false,
                   "z_i_j: mass carried from x cell i to y cell j, in units of 2^" +
                       std::to_string(exponent - 1));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j)
      out.objective_term(written_cost(c[i * n + j]) * unit, column(i, j));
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
  return out.finish(error);
}
