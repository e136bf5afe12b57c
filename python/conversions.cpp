// Python values read as intervals, without a silent rounding: a float is the
// double it is, an int or a decimal str that no double holds is enclosed.
#include <cmath>
#include <string>

#include "python/bindings.h"

namespace python_detail {

namespace {

interval from_int(py::handle value) {
  const py::int_ whole = py::reinterpret_borrow<py::object>(value).attr("__index__")();
  // float(whole) may round (or overflow); the int is a double exactly when the
  // double converts back to it.
  try {
    const double d = py::float_(whole);
    if (py::int_(py::reinterpret_steal<py::object>(PyLong_FromDouble(d))).equal(whole)) {
      return interval(d);
    }
  } catch (const py::error_already_set&) {
    // Beyond the doubles: the decimal digits are enclosed below.
  }
  interval out;
  enclose_decimal(std::string(py::str(py::object(whole))), out);
  return out;
}

}  // namespace

interval to_interval(py::handle value) {
  if (py::isinstance<interval>(value)) return value.cast<interval>();
  if (PyFloat_Check(value.ptr())) {
    const double d = PyFloat_AsDouble(value.ptr());
    if (std::isnan(d)) throw py::value_error("an interval bound is NaN");
    return interval(d, d);
  }
  if (PyLong_Check(value.ptr()) || py::hasattr(value, "__index__")) return from_int(value);
  if (PyUnicode_Check(value.ptr())) {
    const std::string text = value.cast<std::string>();
    interval out;
    if (!enclose_decimal(text, out)) {
      throw py::value_error("\"" + text + "\" is not a decimal number");
    }
    return out;
  }
  throw py::type_error(std::string("an Interval is made of a float, an int, a decimal str or ") +
                       "an Interval, not " +
                       std::string(py::str(value.get_type().attr("__name__"))));
}

interval to_box_component(py::handle value, const char* name) {
  if (PyTuple_Check(value.ptr()) || PyList_Check(value.ptr())) {
    const py::sequence pair = py::reinterpret_borrow<py::sequence>(value);
    if (pair.size() != 2) {
      throw py::value_error(std::string("the box gives ") + name +
                            " a sequence that is not a pair (lo, hi)");
    }
    const interval lo = to_interval(pair[0]);
    const interval hi = to_interval(pair[1]);
    if (!(lo.inf() <= hi.sup())) {
      throw py::value_error(std::string("the box gives ") + name + " a pair with lo > hi");
    }
    return interval(lo.inf(), hi.sup());
  }
  return to_interval(value);
}

}  // namespace python_detail
