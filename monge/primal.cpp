#include "monge/primal.h"

#include <cstddef>
#include <cstdio>
#include <iostream>
#include <limits>
#include <string>

#include "monge/programme_input.h"

linear_programme primal_programme(const monge& m, int n) {
  const auto count = static_cast<std::size_t>(n);

  linear_programme p;
  p.name = "primal_relache";
  p.maximise = false;
  p.rows.reserve(2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    const interval& mass = m.marginale_x[i];
    p.rows.push_back({"contrainte_X_" + std::to_string(i + 1),
                      {bound_kind::double_bounded, mass.inf(), mass.sup() + x_row_slack}});
  }
  for (std::size_t j = 0; j < count; ++j) {
    const interval& mass = m.marginale_y[j];
    p.rows.push_back({"contrainte_Y_" + std::to_string(j + 1),
                      {bound_kind::double_bounded, mass.inf(), mass.sup()}});
  }
  p.columns.reserve(count * count);
  for (std::size_t i = 0; i < count; ++i) {
    // Appended piece by piece: GCC 12 at -O2 warns (-Wrestrict) on "z" + string.
    std::string prefix = "z";
    prefix += std::to_string(i + 1);
    prefix += '_';
    for (std::size_t j = 0; j < count; ++j) {
      p.columns.push_back(
          {prefix + std::to_string(j + 1), {bound_kind::lower, 0.0, 0.0}, m.cout_xy[i][j].inf()});
    }
  }
  p.entries.reserve(2 * count * count);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) p.entries.push_back({i, i * n + j, 1.0});
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) p.entries.push_back({n + j, i * n + j, 1.0});
  }
  return p;
}

namespace {

// Describes the programme, prints n, then hands the programme to GLPK. The
// description is dropped as soon as GLPK holds it, before the solve needs its
// memory.
glpk_problem load_primal(const monge& m, int n) {
  const linear_programme description = primal_programme(m, n);
  std::cout << n << std::endl;
  return glpk_problem(description);
}

}  // namespace

// Builds primal_programme(n) in GLPK, prints n, solves it with GLPK's default
// parameters, writes it to "test.lp", prints "z = %f; " and returns the objective
// value as GLPK reports it, whatever the solver's status. The object is not
// changed. n = 0 gives the empty programme and 0. Lists that hold fewer than n
// entries, or n < 0: one line on standard error, nothing built, NaN returned.
double monge::primal(int n) {
  if (!programme_input_ready(*this, n, "primal")) {
    return std::numeric_limits<double>::quiet_NaN();
  }

  double z = 0.0;
  {
    glpk_problem problem = load_primal(*this, n);
    problem.simplex(simplex_method::glpk_defaults);
    problem.write_cplex("test.lp");
    z = problem.objective_value();
    std::printf("z = %f; \n", z);
    std::fflush(stdout);
  }
  glpk_free_environment();
  return z;
}
