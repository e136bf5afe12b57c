// transport_toolkit.Expression: a formula of the toolkit's expression language,
// printed, simplified, differentiated, combined, exported and enclosed over boxes.
#include <pybind11/stl.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "domain/domain.h"
#include "expression/detail/dot.h"
#include "expression/detail/latex.h"
#include "otbounds/problem/transport_problem.h"
#include "python/bindings.h"

using namespace expression_detail;
using namespace otbounds;

namespace python_detail {

// The parse runs inside with_toolkit_state, so the GIL is released and the lock held while
// formula_fault uses the shared parser state. The message is only copied out there. The ValueError
// is raised after the GIL is back. An empty fault means the text passed every check.
expression parsed_expression(const std::string& text) {
  std::string fault;
  expression e = with_toolkit_state([&] {
    expression out;
    fault = formula_fault(text, out);
    return out;
  });
  if (!fault.empty()) throw py::value_error(fault);
  return e;
}

namespace {

// A number or a text as an expression; an Expression as itself.
expression operand(const py::object& value) {
  // An Expression operand is returned as a copy. A float or an int goes through its repr. A str is
  // parsed as it stands.
  if (py::isinstance<expression>(value)) return value.cast<expression>();
  if (PyFloat_Check(value.ptr()) || PyLong_Check(value.ptr())) {
    // The language reads "inf" and "nan" as variable names.
    if (PyFloat_Check(value.ptr()) && !std::isfinite(PyFloat_AsDouble(value.ptr()))) {
      throw py::value_error("an Expression takes finite numbers only");
    }
    // repr gives Python's shortest round-trip text, so the parsed constant is that decimal: 0.1
    // becomes "0.1", 3 becomes "3", and 1e-07 becomes "1e-07".
    return parsed_expression(py::repr(value));
  }
  if (PyUnicode_Check(value.ptr())) return parsed_expression(value.cast<std::string>());
  throw py::type_error("an Expression combines with an Expression, a number or a str only");
}

// The box of names to intervals that the evaluations take; every variable of e
// must have a value (the C++ evaluations would read a missing one as [0, 0]).
domain to_domain(const expression& e, const py::dict& box) {
  // Each key is turned into its str and each value read by to_box_component, so an Interval, a
  // number, a decimal str or a pair (lo, hi) all work. Names that e does not use are kept, not
  // rejected.
  domain out;
  for (const auto& [key, value] : box) {
    const std::string name = py::str(key);
    out.intervals[name] = to_box_component(value, name.c_str());
  }
  // The check runs after every value has been converted. For e = x*y and box {"x": (0, 1)}, the
  // ValueError names y.
  for (const std::string& name : e.variables) {
    if (out.intervals.count(name) == 0) {
      throw py::value_error("the box has no value for the variable " + name);
    }
  }
  return out;
}

// Results of the subsystem get their variable set (derive leaves it empty).
expression with_variables(expression e) {
  // e is taken by value, so the caller's expression is left as it was.
  e.variables_eq();
  return e;
}

// operand(b) runs before the lock is taken. It may call parsed_expression, which takes
// toolkit_state itself, and doing that inside would lock the same std::mutex twice. It also
// touches Python objects, which the locked function must not do.
template <class F>
expression combined(const expression& a, const py::object& b, F&& op) {
  expression right = operand(b);
  return with_toolkit_state([&] { return with_variables(op(expression(a), std::move(right))); });
}

}  // namespace

// This must run before bind_evaluate_many, which fetches m.attr("Expression") to add its method to
// this class.
void bind_expression(py::module_& m) {
  py::class_<expression>(m, "Expression", R"doc(
A formula of the toolkit's expression language (+ - * / ^ ( ), sin cos exp ln
sqrt tan atan sinh cosh sqr, decimal numbers, variables), parsed once.

Expression(text) raises ValueError when the text does not parse completely.
str(e) is its text. The algebra (+ - * with Expressions, numbers or texts, and
** with an int) and simplify(), derive() return new Expressions. evaluate() and
centred() return certified enclosures; taylor() does not (plain doubles).)doc")
      .def(py::init([](const std::string& text) { return parsed_expression(text); }),
           py::arg("text"))
      .def_readonly("text", &expression::text, "The text, as given or as printed by the toolkit.")
      .def_property_readonly(
          "variables",
          [](const expression& e) {
            // The names are copied out of e.variables in that container's order, into an immutable
            // tuple.
            return py::tuple(
                py::cast(std::vector<std::string>(e.variables.begin(), e.variables.end())));
          },
          "The variable names, sorted.")
      .def("__str__", [](const expression& e) { return e.text; })
      .def("__repr__",
           [](const expression& e) {
             // py::repr of a str quotes and escapes it as Python does, so the repr reads back as a
             // call: Expression('x+1').
             return "Expression(" + std::string(py::repr(py::str(e.text))) + ")";
           })
      .def(
          "printed",
          [](const expression& e) {
            // The printer writes into the copy's text, so e.text keeps the text as it was given.
            return with_toolkit_state([&] {
              expression copy = e;
              copy.ArbreToChaine();
              return copy.text;
            });
          },
          "The text the toolkit prints for the tree (fully parenthesised; constants with six "
          "significant digits).")
      .def(
          "simplify",
          [](const expression& e) {
            // Simplify changes the tree in place, hence the copy. with_variables then fills in the
            // copy's variable set.
            return with_toolkit_state([&] {
              expression copy = e;
              copy.Simplify();
              return with_variables(std::move(copy));
            });
          },
          "The simplified expression, its text printed by the toolkit.")
      .def(
          "derive",
          [](const expression& e, const std::string& name) {
            // derive is called on a temporary copy of e.
            return with_toolkit_state([&] { return with_variables(expression(e).derive(name)); });
          },
          py::arg("name"),
          "The derivative with respect to name, simplified (its text printed: "
          "\"((2)*(x))-(1)\" for x^2-x).")
      .def(
          "substitute",
          [](const expression& e, const std::string& name, const py::object& by) {
            // A str means a rename, so substitute gets the new name first and the old one second.
            // The str test comes before the number test.
            if (PyUnicode_Check(by.ptr())) {
              const std::string new_name = by.cast<std::string>();
              return with_toolkit_state([&] { return expression(e).substitute(new_name, name); });
            }
            if (!PyFloat_Check(by.ptr()) && !PyLong_Check(by.ptr())) {
              throw py::type_error("substitute takes a variable name (str) or a number");
            }
            // py::float_ rounds an int to the nearest double: 2**53 + 1 becomes 9007199254740992.
            const double value = py::float_(by);
            return with_toolkit_state([&] { return expression(e).substitute(value, name); });
          },
          py::arg("name"), py::arg("by"),
          "name renamed to the str by, or replaced by the number by (the nearest double).")
      .def("__add__",
           [](const expression& a, const py::object& b) {
             return combined(a, b, [](expression x, expression y) { return x + y; });
           })
      .def("__radd__",
           [](const expression& a, const py::object& b) {
             // For a reflected operator, Python passes the Expression as a and the left operand as
             // b, so the lambda puts y first. For 2 + e, this gives operand(2) + e.
             return combined(a, b, [](expression x, expression y) { return y + x; });
           })
      .def("__sub__",
           [](const expression& a, const py::object& b) {
             return combined(a, b, [](expression x, expression y) { return x - y; });
           })
      .def("__rsub__",
           [](const expression& a, const py::object& b) {
             // For 1 - e, Python calls e.__rsub__(1): x is e, y is the parsed "1", and the result
             // is y - x, that is 1 - e.
             return combined(a, b, [](expression x, expression y) { return y - x; });
           })
      .def("__mul__",
           [](const expression& a, const py::object& b) {
             return combined(a, b, [](expression x, expression y) { return x * y; });
           })
      .def("__rmul__",
           [](const expression& a, const py::object& b) {
             return combined(a, b, [](expression x, expression y) { return y * x; });
           })
      .def("__pow__",
           [](const expression& a, const py::object& n) {
             // PyLong_Check rejects float exponents even when they are whole: e ** 2.0 raises
             // TypeError.
             if (!PyLong_Check(n.ptr()))
               throw py::type_error("an Expression is raised to an int power only");
             const int k = n.cast<int>();
             return with_toolkit_state([&] { return with_variables(expression(a).pow(k)); });
           })
      .def(
          "evaluate",
          [](const expression& e, const py::dict& box) {
            // to_domain has already checked that every variable has a value. Evalue runs on a copy
            // of e.
            domain d = to_domain(e, box);
            return expression(e).Evalue(std::move(d));
          },
          py::arg("box"),
          "Natural interval enclosure over box, a dict of name -> Interval, (lo, hi) or number "
          "(certified: contains the value at every point of the box).")
      .def(
          "centred",
          [](const expression& e, const py::dict& box) {
            domain d = to_domain(e, box);
            // forme_centre runs under toolkit_state, with the GIL released.
            return with_toolkit_state([&] { return expression(e).forme_centre(std::move(d)); });
          },
          py::arg("box"),
          "Centred-form (mean-value) enclosure over box (certified), often narrower than "
          "evaluate() on small boxes.")
      .def(
          "taylor",
          [](const expression& e, const py::dict& box, int order) {
            // order is passed through unchanged. The coefficients come back as plain doubles.
            domain d = to_domain(e, box);
            return expression(e).taylor_f(std::move(d), order);
          },
          py::arg("box"), py::arg("order"),
          "Coefficients 0..order of t -> e(lo + t) along the all-ones direction from the box's "
          "lower corner, in plain doubles (not certified).")
      .def(
          "taylor_series",
          [](const expression& e, const std::map<std::string, std::vector<py::object>>& series,
             int order) {
            // Each coefficient goes through to_interval and is appended in list order, so index k
            // stays the coefficient of t^k. The stl caster requires str keys and sequence values.
            taylor u;
            for (const auto& [name, coefficients] : series) {
              for (const py::object& c : coefficients) u.series[name].push_back(to_interval(c));
            }
            return expression(e).taylor_ode(std::move(u), order);
          },
          py::arg("series"), py::arg("order"),
          "Interval coefficients 0..order of e composed with the series (a dict of name -> "
          "coefficients, index k the coefficient of t^k), enclosed (certified).")
      .def(
          "latex",
          [](const expression& e) {
            // The export reads e.text and e.tree without copying them. The output goes to a string
            // stream under the lock, because the exports share the subsystem's state.
            return with_toolkit_state([&] {
              std::ostringstream out;
              write_latex(out, e.text, e.tree);
              return out.str();
            });
          },
          "The LaTeX document of the export (the text, the tree drawn with pstricks, the "
          "records).")
      .def(
          "dot",
          [](const expression& e) {
            // The Graphviz text is built the same way: from the tree only, under the lock.
            return with_toolkit_state([&] {
              std::ostringstream out;
              write_dot(out, e.tree);
              return out.str();
            });
          },
          "The Graphviz graph of the tree.");
}

}  // namespace python_detail
