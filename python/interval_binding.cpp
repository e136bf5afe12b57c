// transport_toolkit.Interval and the module's elementary functions: the toolkit's
// interval type with Python's operators. Every result is an outward-rounded
// enclosure (certified); nothing turns an Interval into a float silently.
#include <pybind11/operators.h>

#include <cmath>
#include <limits>
#include <string>

#include "python/bindings.h"

namespace python_detail {

namespace {

// With no hi, Interval(x) is to_interval(x), so Interval("0.1") is the two-double enclosure rather
// than a point. Otherwise each bound is enclosed on its own and the result runs from a's lower end
// to b's upper end.
interval made(const py::object& lo, const py::object& hi) {
  if (hi.is_none()) return to_interval(lo);
  const interval a = to_interval(lo);
  const interval b = to_interval(hi);
  // The negated test also rejects an empty Interval passed as a bound, because its NaN ends make
  // every comparison false. Interval(1, 1) passes.
  if (!(a.inf() <= b.sup())) throw py::value_error("Interval(lo, hi) with lo > hi");
  return interval(a.inf(), b.sup());
}

// Python's own shortest round-trip text of a double ("0.1", "inf").
std::string float_text(double d) {
  // A shortest round-trip text means a repr rebuilds the same doubles bit for bit: 0.1 prints as
  // "0.1", not as its long decimal expansion.
  return py::repr(py::float_(d));
}

py::object contains(const interval& self, const py::object& value) {
  // The empty interval contains nothing, not even another empty interval.
  if (self.isEmpty()) return py::bool_(false);
  if (py::isinstance<interval>(value) || PyUnicode_Check(value.ptr())) {
    // An Interval or a str is enclosed and tested for inclusion. "0.1" in Interval(0.1) is False,
    // because the decimal's enclosure spans two doubles and the point is only one of them.
    return py::bool_(to_interval(value).subset(self));
  }
  // Python compares a float with an int, a Fraction or a Decimal exactly.
  const py::object lo = py::float_(self.inf());
  // The bounds become Python floats, and Python's own comparison does the rest. Fraction(1, 10) in
  // Interval(0.1) is False, because the double 0.1 is slightly above 1/10. A value that cannot be
  // compared with a float makes the comparison raise.
  const py::object hi = py::float_(self.sup());
  return py::bool_(lo <= value && value <= hi);
}

// bool passes PyLong_Check, so True acts as the exponent 1.
int whole_exponent(const py::object& n) {
  if (!PyLong_Check(n.ptr())) {
    throw py::type_error("an Interval is raised to an int power only (exp(y*log(x)) otherwise)");
  }
  // The value is read as long long first and then range-checked, so 2**31 gives the ValueError
  // below.
  const long long v = n.cast<long long>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
    throw py::value_error("the exponent is out of the range of a C int");
  }
  return static_cast<int>(v);
}

// The template parameter's type picks the interval overload of each name at compile time. Each
// module function takes anything to_interval does.
template <interval (*F)(const interval&)>
void function(py::module_& m, const char* name, const char* doc) {
  m.def(
      name, [](const py::object& x) { return F(to_interval(x)); }, py::arg("x"), doc);
}

}  // namespace

void bind_interval(py::module_& m) {
  py::class_<interval> cls(m, "Interval", R"doc(
A closed interval of doubles with outward-rounded arithmetic (certified: every
result contains the exact result for every point of the operands).

Interval(lo, hi=None): lo and hi are floats (taken as the doubles they are), ints
(exact, or the two doubles around them) or decimal strs: Interval("0.1") holds the
decimal 0.1, between the two doubles around it. Interval(x) is the point x (or the
enclosure of the decimal x). lo > hi or a NaN raises ValueError.

Operators + - * / (extended division: a divisor holding 0 gives a half-line or
the whole line) and ** with an int; floats, ints and decimal strs mix in. x in I
tests membership exactly (ints, Fractions and Decimals included) and J in I
inclusion. float(I) raises TypeError: read .lo, .hi or .mid.)doc");
  cls.def(py::init(&made), py::arg("lo"), py::arg("hi") = py::none())
      .def_static("empty", &interval::empty, "The empty interval.")
      .def_static("entire", &interval::entire, "The whole line [-inf, inf].")
      .def_property_readonly("lo", &interval::inf, "Lower bound (NaN if empty).")
      .def_property_readonly("hi", &interval::sup, "Upper bound (NaN if empty).")
      .def_property_readonly("a", &interval::inf, "Lower bound, as mpmath names it.")
      .def_property_readonly("b", &interval::sup, "Upper bound, as mpmath names it.")
      .def_property_readonly("mid", &interval::mid,
                             "A double inside the interval near its centre (not certified to "
                             "be the exact centre; NaN if empty).")
      .def_property_readonly("width", &interval::width,
                             "hi - lo rounded up: at least the exact width (NaN if empty).")
      .def_property_readonly("delta", &interval::width, "The width, as mpmath names it.")
      .def_property_readonly("is_empty", &interval::isEmpty, "True for the empty interval.")
      .def_property_readonly("is_point", &interval::isPoint, "lo == hi.")
      .def(
          "intersect",
          [](const interval& a, const py::object& b) { return a.intersect(to_interval(b)); },
          py::arg("other"), "The common part (empty when they do not meet).")
      .def(
          "hull", [](const interval& a, const py::object& b) { return a.hull(to_interval(b)); },
          py::arg("other"), "The smallest interval holding both.")
      .def("__contains__", &contains)
      .def(-py::self)
      .def("__pos__", [](const interval& a) { return a; })
      .def("__add__", [](const interval& a, const py::object& b) { return a + to_interval(b); })
      .def("__radd__", [](const interval& a, const py::object& b) { return to_interval(b) + a; })
      .def("__sub__", [](const interval& a, const py::object& b) { return a - to_interval(b); })
      .def("__rsub__", [](const interval& a, const py::object& b) { return to_interval(b) - a; })
      .def("__mul__", [](const interval& a, const py::object& b) { return a * to_interval(b); })
      .def("__rmul__", [](const interval& a, const py::object& b) { return to_interval(b) * a; })
      .def("__truediv__", [](const interval& a, const py::object& b) { return a / to_interval(b); })
      .def("__rtruediv__",
           [](const interval& a, const py::object& b) { return to_interval(b) / a; })
      .def("__pow__",
           [](const interval& a, const py::object& n) { return power(a, whole_exponent(n)); })
      .def("__eq__",
           [](const interval& a, const py::object& b) -> py::object {
             // Returning NotImplemented lets Python try the other operand, then fall back to
             // identity, so Interval(1) == 1 is False, not an error.
             if (!py::isinstance<interval>(b))
               return py::reinterpret_borrow<py::object>(Py_NotImplemented);
             const interval c = b.cast<interval>();
             // Empty intervals are tested apart because their NaN bounds would make a plain bound
             // comparison call two empties unequal.
             return py::bool_(a.isEmpty()
                                  ? c.isEmpty()
                                  : !c.isEmpty() && a.inf() == c.inf() && a.sup() == c.sup());
           })
      .def("__hash__",
           [](const interval& a) {
             // The hash follows __eq__: every empty interval hashes as the empty tuple, and any
             // other interval as its (lo, hi) pair.
             return py::hash(a.isEmpty() ? py::make_tuple() : py::make_tuple(a.inf(), a.sup()));
           })
      .def("__float__",
           [](const interval&) -> double {
             // Raising here also makes functions that convert through __float__, such as those of
             // math, refuse an Interval.
             throw py::type_error(
                 "an Interval is not a float: read .lo, .hi or .mid (which is not certified)");
           })
      .def("__repr__",
           [](const interval& a) {
             // The empty interval has NaN bounds, so it is printed by name instead.
             if (a.isEmpty()) return std::string("Interval.empty()");
             return "Interval(" + float_text(a.inf()) + ", " + float_text(a.sup()) + ")";
           })
      .def("__str__",
           [](const interval& a) {
             if (a.isEmpty()) return std::string("[empty]");
             return "[" + float_text(a.inf()) + ", " + float_text(a.sup()) + "]";
           })
      .def(py::pickle(
          [](const interval& a) { return py::make_tuple(a.inf(), a.sup()); },
          [](const py::tuple& t) { return interval(t[0].cast<double>(), t[1].cast<double>()); }));

  // Each name here is registered as a module-level function, not a method of Interval.
  function<sqrt>(m, "sqrt", "Square root, enclosed (certified; empty below 0).");
  function<exp>(m, "exp", "Exponential, enclosed (certified).");
  function<log>(m, "log", "Natural logarithm, enclosed (certified; over the part >= 0).");
  function<sin>(m, "sin", "Sine, enclosed (certified).");
  function<cos>(m, "cos", "Cosine, enclosed (certified).");
  function<tan>(m, "tan", "Tangent, enclosed (certified; the whole line across a pole).");
  function<atan>(m, "atan", "Arc tangent, enclosed (certified).");
  function<sinh>(m, "sinh", "Hyperbolic sine, enclosed (certified).");
  function<cosh>(m, "cosh", "Hyperbolic cosine, enclosed (certified).");
  m.def(
      "power",
      [](const py::object& x, const py::object& n) {
        // The exponent rules are those of Interval.__pow__: an int only, within a C int.
        return power(to_interval(x), whole_exponent(n));
      },
      py::arg("x"), py::arg("n"), "x**n for an int n, enclosed (certified).");
}

}  // namespace python_detail
