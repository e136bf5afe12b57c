#include "monge/detail/primal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>
#include <string>

#include "lp/detail/network_simplex.h"
#include "monge/detail/programme_input.h"
#include "monge/detail/solve_outcome.h"

using namespace lp_detail;
using namespace monge_detail;

linear_programme monge_detail::primal_programme(const monge& m, int n) {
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

// The range [lower, upper] of a mass as whole multiples of 1/scale inside it (the
// nearest multiple of its centre when none fits).
margin_range integer_range(const lp_bounds& b, double scale) {
  const double lo = std::ceil(std::max(b.lower, 0.0) * scale);
  const double hi = std::floor(std::max(b.upper, 0.0) * scale);
  if (lo <= hi) return {static_cast<std::int64_t>(lo), static_cast<std::int64_t>(hi)};
  const auto centre = static_cast<std::int64_t>(std::llround((lo + hi) / 2.0));
  return {centre, centre};
}

// Installs in problem, which holds p = primal_programme(n), a starting basis from
// the network simplex on the same programme: the transportation problem whose
// margins are the mass ranges, in whole multiples of 2^-40 (of the largest mass),
// with the same costs l_ij. Its spanning tree gives the basic columns (cells) and
// the basic rows (margins strictly inside their range, or needed to span); every
// other row sits at the end of its range where the optimal flow put it, every
// other column at 0. Up to the scaling that basis is optimal, so GLPK has little
// left to do; when GLPK refuses it, it starts from its own instead. Changes
// nothing but the problem's starting basis.
void install_transport_basis(glpk_problem& problem, const linear_programme& p, int n) {
  if (n <= 0) return;
  const auto count = static_cast<std::size_t>(n);
  double largest = 0.0;
  for (const lp_row& row : p.rows) largest = std::max(largest, std::fabs(row.bounds.upper));
  int exponent = 0;
  std::frexp(largest > 0.0 ? largest : 1.0, &exponent);
  const double scale = std::ldexp(1.0, 40 - exponent);
  std::vector<margin_range> sources(count), sinks(count);
  for (std::size_t i = 0; i < count; ++i) {
    sources[i] = integer_range(p.rows[i].bounds, scale);
    sinks[i] = integer_range(p.rows[count + i].bounds, scale);
  }
  const transportation_solution tree = solve_ranged_transportation(
      sources, sinks,
      [&p, count](std::size_t i, std::size_t j) { return p.columns[i * count + j].objective; },
      true);
  if (!tree.optimal()) return;
  std::vector<std::int64_t> sent(count, 0), received(count, 0);
  for (const transport_flow& f : tree.flows) {
    sent[f.source] += f.amount;
    received[f.sink] += f.amount;
  }
  const auto at_end = [](std::int64_t total, const margin_range& r) {
    return total <= r.lower ? basis_status::at_lower : basis_status::at_upper;
  };
  std::vector<basis_status> rows(2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    rows[i] = at_end(sent[i], sources[i]);
    rows[count + i] = at_end(received[i], sinks[i]);
  }
  std::vector<basis_status> columns(count * count, basis_status::at_lower);
  for (const transport_arc& arc : tree.tree) {
    if (arc.sink == transport_arc::margin) {
      rows[arc.source] = basis_status::basic;
    } else if (arc.source == transport_arc::margin) {
      rows[count + arc.sink] = basis_status::basic;
    } else {
      columns[arc.source * count + arc.sink] = basis_status::basic;
    }
  }
  problem.start_from(rows, columns);
}

// Describes the programme, prints n, then hands the programme to GLPK with its
// starting basis. The description is dropped as soon as GLPK holds it, before the
// solve needs its memory.
glpk_problem load_primal(const monge& m, int n) {
  const linear_programme description = primal_programme(m, n);
  // In decimal, whatever flags, width or locale the caller has set on std::cout.
  const std::string line = std::to_string(n) + '\n';
  std::cout.write(line.data(), static_cast<std::streamsize>(line.size())).flush();
  return warm_started_primal(description, n);
}

}  // namespace

glpk_problem monge_detail::warm_started_primal(const linear_programme& p, int n) {
  glpk_problem problem(p);
  install_transport_basis(problem, p, n);
  return problem;
}

// Builds primal_programme(n) in GLPK, prints n, solves it with GLPK's default
// parameters from the basis of the network simplex, writes it to "test.lp", prints "z = %f; " and
// returns the objective value when GLPK ends with an optimal solution; otherwise prints one
// "ERREUR: primal(n): ..." line naming GLPK's status on standard error instead and returns NaN
// (the file is written all the same). The object is not changed. n = 0 gives the empty programme
// and 0. Lists that hold fewer than n entries, n < 0, or a bound it reads among the first n
// entries of magnitude above 1e149 or not a number (either bound of a mass, the lower bound of a
// cost; see programme_input_ready): one line on standard
// error, nothing built, nothing printed on standard output, no file written, NaN
// returned.
double monge::primal(int n) {
  if (!programme_input_ready(*this, n, programme_kind::primal)) {
    return std::numeric_limits<double>::quiet_NaN();
  }

  double z = 0.0;
  {
    glpk_problem problem = load_primal(*this, n);
    const int code = problem.simplex(simplex_method::glpk_defaults);
    problem.write_cplex("test.lp");
    // GLPK's messages went to C's stdout; the error line goes after them.
    std::fflush(stdout);
    z = optimum_or_nan(problem, code, programme_kind::primal, n);
    if (!std::isnan(z)) {
      std::printf("z = %f; \n", z);
      std::fflush(stdout);
    }
  }
  glpk_free_environment();
  return z;
}
