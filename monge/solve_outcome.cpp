#include "monge/detail/solve_outcome.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <string>

using namespace lp_detail;
using namespace monge_detail;

double monge_detail::optimum_or_nan(const glpk_problem& problem, int simplex_code,
                                    programme_kind which, int n) {
  std::string how = problem.not_optimal(simplex_code);
  const double z = problem.objective_value();
  // An optimum whose value overflowed (a product of two large bounds) is no
  // number either.
  if (how.empty() && std::isfinite(z)) return z;
  if (how.empty()) how = "status GLP_OPT with the objective value " + std::to_string(z);
  // Built apart, so that it reads the same whatever format the caller left on
  // std::cerr.
  const std::string line =
      std::string("ERREUR: ") + (which == programme_kind::dual ? "dual" : "primal") + "(" +
      std::to_string(n) + "): GLPK found no optimum (" + how + "); NaN returned\n";
  std::cerr.write(line.data(), static_cast<std::streamsize>(line.size())).flush();
  return std::numeric_limits<double>::quiet_NaN();
}
