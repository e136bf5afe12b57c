#include "monge/primal.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>
#include <string>

#include "lp/network_simplex.h"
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

// Masses go to the network simplex as integers over 2^40.
const auto kMassTotal = std::int64_t{1} << 40;

// Installs in problem, which holds p = primal_programme(n), a starting basis from
// the network simplex on the transportation problem with the centres of the mass
// ranges as supplies and demands and the same costs l_ij. Its optimal tree of
// 2n - 1 cells gives the basic columns; the row of the first y cell is basic too
// (the potentials' free shift puts its multiplier at 0), and every other row sits
// at its lower bound when its multiplier, a potential, is >= 0 and at its upper
// bound otherwise, which is what optimality asks of it. The ranges are narrow, so
// GLPK has little left to do; when GLPK refuses the basis it starts from its own
// instead. Changes nothing but the problem's starting basis.
void install_transport_basis(glpk_problem& problem, const linear_programme& p, int n) {
  if (n <= 0) return;
  const auto count = static_cast<std::size_t>(n);
  std::vector<double> supply(count), demand(count);
  for (std::size_t i = 0; i < count; ++i) {
    const lp_bounds& x = p.rows[i].bounds;
    const lp_bounds& y = p.rows[count + i].bounds;
    supply[i] = x.lower + (x.upper - x.lower) / 2.0;
    demand[i] = y.lower + (y.upper - y.lower) / 2.0;
  }
  const transportation_solution tree = solve_transportation(
      proportional_integers(supply, kMassTotal), proportional_integers(demand, kMassTotal),
      [&p, count](std::size_t i, std::size_t j) { return p.columns[i * count + j].objective; },
      true);
  if (!tree.optimal) return;
  std::vector<basis_status> rows(2 * count);
  std::vector<basis_status> columns(count * count, basis_status::at_lower);
  for (const transport_arc& arc : tree.tree) {
    columns[arc.source * count + arc.sink] = basis_status::basic;
  }
  const double shift = tree.sink_potentials[0];
  for (std::size_t i = 0; i < count; ++i) {
    rows[i] =
        tree.source_potentials[i] + shift >= 0.0 ? basis_status::at_lower : basis_status::at_upper;
    rows[count + i] =
        tree.sink_potentials[i] - shift >= 0.0 ? basis_status::at_lower : basis_status::at_upper;
  }
  rows[count] = basis_status::basic;
  problem.start_from(rows, columns);
}

// Describes the programme, prints n, then hands the programme to GLPK with its
// starting basis. The description is dropped as soon as GLPK holds it, before the
// solve needs its memory.
glpk_problem load_primal(const monge& m, int n) {
  const linear_programme description = primal_programme(m, n);
  std::cout << n << std::endl;
  return warm_started_primal(description, n);
}

}  // namespace

glpk_problem warm_started_primal(const linear_programme& p, int n) {
  glpk_problem problem(p);
  install_transport_basis(problem, p, n);
  return problem;
}

// Builds primal_programme(n) in GLPK, prints n, solves it with GLPK's default
// parameters from the basis of the network simplex, writes it to "test.lp", prints "z = %f; " and
// returns the objective value as GLPK reports it, whatever the solver's status. The object is not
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
