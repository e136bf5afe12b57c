#include "monge/detail/dual.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

#include "lp/detail/network_simplex.h"
#include "monge/detail/programme_input.h"
#include "monge/detail/solve_outcome.h"

using namespace lp_detail;
using namespace monge_detail;

std::vector<double> monge_detail::shifted_x_masses(const monge& m, int n, dual_sums& sums) {
  const auto count = static_cast<std::size_t>(n);
  sums.sx = 0.0;
  for (std::size_t i = 0; i < count; ++i) sums.sx += m.marginale_x[i].sup();
  sums.sy = 0.0;
  for (std::size_t j = 0; j < count; ++j) sums.sy += m.marginale_y[j].sup();
  // Shifting every upper x mass by the same amount makes the two marginals carry
  // the same total, up to rounding, so the programme is bounded.
  const double shift = (sums.sy - sums.sx) / static_cast<double>(n);
  std::vector<double> a(count);
  sums.sum_a = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    a[i] = shift + m.marginale_x[i].sup();
    sums.sum_a += a[i];
  }
  return a;
}

linear_programme monge_detail::dual_programme(const monge& m, int n, const std::vector<double>& a) {
  const auto count = static_cast<std::size_t>(n);
  linear_programme p;
  p.name = "dual_relache";
  p.maximise = true;
  p.rows.reserve(count * count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string prefix = "contrainte_" + std::to_string(i + 1) + "_";
    for (std::size_t j = 0; j < count; ++j) {
      p.rows.push_back(
          {prefix + std::to_string(j + 1), {bound_kind::upper, 0.0, m.cout_xy[i][j].sup()}});
    }
  }
  p.columns.reserve(2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    p.columns.push_back({"phi_" + std::to_string(i + 1), {bound_kind::free, 0.0, 0.0}, a[i]});
  }
  for (std::size_t j = 0; j < count; ++j) {
    p.columns.push_back(
        {"psi_" + std::to_string(j + 1), {bound_kind::free, 0.0, 0.0}, m.marginale_y[j].sup()});
  }
  p.entries.reserve(2 * count * count);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) p.entries.push_back({i * n + j, i, 1.0});
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) p.entries.push_back({i * n + j, n + j, 1.0});
  }
  return p;
}

linear_programme monge_detail::dual_programme(const monge& m, int n, dual_sums& sums) {
  return dual_programme(m, n, shifted_x_masses(m, n, sums));
}

namespace {

// Installs in problem, which holds p = dual_programme(n), a starting basis taken
// from the programme it is the dual of: the transportation problem with supplies
// a_i, demands b_j and costs c_ij, solved by the network simplex (on masses and
// costs scaled to integers). Its optimal tree of 2n - 1 cells becomes the rows held
// at their bounds, phi_i + psi_j = c_ij; every other row is basic, and so is every
// column but phi_1, which fixes the one free shift of the potentials. With the
// same data that basis is optimal up to the scaling, so GLPK only has to confirm
// it; when GLPK refuses it, it starts from its own basis instead. Changes nothing
// but the problem's starting basis.
void install_transport_basis(glpk_problem& problem, const linear_programme& p, int n) {
  if (n <= 0) return;
  const auto count = static_cast<std::size_t>(n);
  std::vector<double> a(count), b(count);
  for (std::size_t i = 0; i < count; ++i) {
    a[i] = p.columns[i].objective;
    b[i] = p.columns[count + i].objective;
  }
  const transportation_solution tree = solve_transportation(
      proportional_integers(a, kNetworkMassTotal), proportional_integers(b, kNetworkMassTotal),
      [&p, count](std::size_t i, std::size_t j) { return p.rows[i * count + j].bounds.upper; },
      true);
  if (!tree.optimal()) return;
  std::vector<basis_status> rows(count * count, basis_status::basic);
  std::vector<basis_status> columns(2 * count, basis_status::basic);
  for (const transport_arc& arc : tree.tree)
    rows[arc.source * count + arc.sink] = basis_status::at_upper;
  columns[0] = basis_status::free;
  problem.start_from(rows, columns);
}

// Prints the four control sums, then hands the programme built on the objective
// coefficients a to GLPK with its starting basis. The description is dropped as
// soon as GLPK holds it, before the solve needs its memory.
glpk_problem load_dual(const monge& m, int n, const std::vector<double>& a, const dual_sums& sums) {
  const linear_programme description = dual_programme(m, n, a);
  // Formatted apart, in the default notation with six significant digits, so the
  // lines are the same whatever flags, precision, width or locale the caller has
  // set on std::cout.
  std::ostringstream lines;
  lines.imbue(std::locale::classic());
  lines << sums.sx << '\n' << sums.sy << '\n' << sums.sum_a << '\n' << sums.sy - sums.sum_a << '\n';
  const std::string text = lines.str();
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
  // GLPK writes its messages through C's stdout: everything before them must be
  // out first.
  std::cout.flush();
  return warm_started_dual(description, n);
}

}  // namespace

glpk_problem monge_detail::warm_started_dual(const linear_programme& p, int n) {
  glpk_problem problem(p);
  install_transport_basis(problem, p, n);
  return problem;
}

// Prints the four control sums, builds dual_programme(n) in GLPK, writes it to
// "test_dual.lp", solves it with GLPK's dual simplex (GLPK's other defaults kept,
// its messages included) from the optimal basis of the network simplex, prints "z = %f; " and
// returns the objective value when GLPK ends with an optimal solution; otherwise prints one
// "ERREUR: dual(n): ..." line naming GLPK's status on standard error instead and returns NaN
// (the file is written all the same). The object is not changed. n = 0 gives the empty programme
// and 0. Lists that hold fewer than n entries, n < 0, an upper bound among the first n entries, or
// an objective coefficient derived from them, of magnitude above 1e149 or not a number (see
// programme_input_ready and dual_objective_ready): one line on standard error, nothing built,
// nothing printed on standard output, no file written, NaN returned.
double monge::dual(int n) {
  if (!programme_input_ready(*this, n, programme_kind::dual)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  // The shifted x masses, computed once: checked here, then the objective.
  dual_sums sums{};
  const std::vector<double> a = shifted_x_masses(*this, n, sums);
  if (!dual_objective_ready(a, sums, n)) return std::numeric_limits<double>::quiet_NaN();

  double z = 0.0;
  {
    glpk_problem problem = load_dual(*this, n, a, sums);
    // Written before the solve, so the file exists whatever the solver makes of it.
    problem.write_cplex("test_dual.lp");
    const int code = problem.simplex(simplex_method::dual_simplex);
    // GLPK's messages went to C's stdout; the error line goes after them.
    std::fflush(stdout);
    z = optimum_or_nan(problem, code, programme_kind::dual, n);
    if (!std::isnan(z)) {
      std::printf("z = %f; \n", z);
      std::fflush(stdout);
    }
  }
  glpk_free_environment();
  return z;
}
