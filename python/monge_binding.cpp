// The discretised transport problem for transport_toolkit.Monge (_monge.py): the
// enclosures of the cell masses and of the cell-pair costs as NumPy arrays, and
// the relaxed dual and primal programmes solved by GLPK, quietly.
#include <pybind11/numpy.h>

#include <cstddef>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "lp/detail/glpk_adapter.h"
#include "monge/detail/dual.h"
#include "monge/detail/primal.h"
#include "monge/detail/programme_input.h"
#include "monge/detail/solve_outcome.h"
#include "monge/monge.h"
#include "python/bindings.h"

using namespace lp_detail;
using namespace monge_detail;

namespace python_detail {

namespace {

using double_array = py::array_t<double>;

py::tuple bounds_of(const std::vector<interval>& values) {
  double_array lo(static_cast<py::ssize_t>(values.size()));
  double_array hi(static_cast<py::ssize_t>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    lo.mutable_at(i) = values[i].inf();
    hi.mutable_at(i) = values[i].sup();
  }
  return py::make_tuple(lo, hi);
}

py::tuple bounds_of(const std::vector<std::vector<interval>>& rows) {
  const auto n = static_cast<py::ssize_t>(rows.size());
  double_array lo({n, n});
  double_array hi({n, n});
  for (py::ssize_t i = 0; i < n; ++i) {
    for (py::ssize_t j = 0; j < n; ++j) {
      const interval& c = rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      lo.mutable_at(i, j) = c.inf();
      hi.mutable_at(i, j) = c.sup();
    }
  }
  return py::make_tuple(lo, hi);
}

double_array array_of(const std::vector<double>& values) {
  return double_array(static_cast<py::ssize_t>(values.size()), values.data());
}

std::string status_name(solution_status s) {
  switch (s) {
    case solution_status::optimal:
      return "optimal";
    case solution_status::feasible:
      return "feasible";
    case solution_status::infeasible:
      return "infeasible";
    case solution_status::unbounded:
      return "unbounded";
    case solution_status::undefined:
      return "undefined";
  }
  return "undefined";
}

// What f() writes on std::cerr, without the newline at its end. Called with
// toolkit_state() held: nothing else writes on std::cerr meanwhile.
template <class F>
std::string written_on_cerr(F&& f) {
  std::ostringstream lines;
  std::streambuf* const saved = std::cerr.rdbuf(lines.rdbuf());
  f();
  std::cerr.rdbuf(saved);
  std::string text = lines.str();
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

struct lp_answer {
  std::string fault;  // the refusal line of programme_input_ready
  double value = 0.0;
  std::string status;
  std::string no_optimum;  // the line of optimum_or_nan when value is NaN
  std::vector<double> columns;
  std::vector<double> row_duals;
};

// The programme monge::dual (or primal) solves, with the same starting basis,
// simplex and reading of GLPK's answer, without its printed lines and files.
lp_answer solve(const monge& m, int n, programme_kind which) {
  lp_answer out;
  const bool dual = which == programme_kind::dual;
  // The dual's objective, the shifted x masses, is checked once its bounds are.
  dual_sums sums{};
  std::vector<double> a;
  out.fault = written_on_cerr([&] {
    if (!programme_input_ready(m, n, which) || !dual) return;
    a = shifted_x_masses(m, n, sums);
    dual_objective_ready(a, sums, n);
  });
  if (!out.fault.empty()) return out;
  const bool was_on = glpk_messages(false);
  {
    const linear_programme p = dual ? dual_programme(m, n, a) : primal_programme(m, n);
    glpk_problem problem = dual ? warm_started_dual(p, n) : warm_started_primal(p, n);
    const int code =
        problem.simplex(dual ? simplex_method::dual_simplex : simplex_method::glpk_defaults);
    out.no_optimum = written_on_cerr([&] { out.value = optimum_or_nan(problem, code, which, n); });
    out.status = status_name(problem.status());
    out.columns = problem.column_values();
    out.row_duals = problem.row_duals();
  }
  glpk_messages(was_on);
  return out;
}

}  // namespace

void bind_monge(py::module_& m) {
  py::class_<monge>(m, "_Discretisation")
      .def(py::init([](const expression& mu, const expression& nu, const expression& cost, int n) {
             return with_toolkit_state([&] {
               monge problem(mu, nu, cost);
               problem.construit_marginale(n);
               problem.construit_cout(n);
               return problem;
             });
           }),
           py::arg("mu"), py::arg("nu"), py::arg("cost"), py::arg("n"))
      .def("cells",
           [](const monge& p) {
             // The cells of [0, 1] the masses and costs were computed on, as
             // construit_marginale cuts them (the same for x and y).
             domain unit;
             unit.intervals["x"] = interval(0.0, 1.0);
             const mesh cells(unit, static_cast<int>(p.marginale_x.size()));
             std::vector<interval> sides;
             for (const domain& cell : cells.cells) sides.push_back(cell.intervals.at("x"));
             return bounds_of(sides);
           })
      .def("masses_x", [](const monge& p) { return bounds_of(p.marginale_x); })
      .def("masses_y", [](const monge& p) { return bounds_of(p.marginale_y); })
      .def("costs", [](const monge& p) { return bounds_of(p.cout_xy); })
      .def("solve", [](const monge& p, const std::string& which) {
        const programme_kind kind = which == "dual" ? programme_kind::dual : programme_kind::primal;
        const int n = static_cast<int>(p.marginale_x.size());
        lp_answer a = with_toolkit_state([&] { return solve(p, n, kind); });
        if (!a.fault.empty()) throw py::value_error(a.fault);
        return py::make_tuple(a.value, a.status, a.no_optimum, array_of(a.columns),
                              array_of(a.row_duals));
      });
}

}  // namespace python_detail
