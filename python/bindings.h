// The pieces of the module transport_toolkit._core, one function per part of the
// toolkit, and what they share: reading Python values as intervals, and the one
// lock around the expression subsystem's process-wide state.
#ifndef PYTHON_BINDINGS_H
#define PYTHON_BINDINGS_H

#include <pybind11/pybind11.h>

#include <mutex>
#include <utility>

#include "expression/expression.h"
#include "interval/interval.h"

namespace python_detail {

namespace py = pybind11;

void bind_interval(py::module_& m);
void bind_expression(py::module_& m);
void bind_evaluate_many(py::module_& m);
void bind_monge(py::module_& m);
void bind_otbounds(py::module_& m);

// An Interval, a float (the double itself, a point), an int (exact: a point when a
// double holds it, else the two doubles around it) or a decimal str (the two
// doubles around it). Anything else raises TypeError; a str that is not a decimal
// number raises ValueError.
interval to_interval(py::handle value);
// What a box takes for one variable: what to_interval takes, or a pair (lo, hi) of
// such values, read as the hull of both. lo > hi raises ValueError.
interval to_box_component(py::handle value, const char* name);

// text parsed completely (blanks aside), or ValueError with the message otbounds
// gives for such a text.
expression parsed_expression(const std::string& text);

// The parser, the printer, the derivative and the exports share process-wide state
// (one parse at a time), and otbounds runs them with the GIL released: every call
// into that state holds this lock. It is taken with the GIL released, so a thread
// waiting for it never blocks the thread that holds it and wants the GIL back (to
// call a progress callback).
std::mutex& toolkit_state();

// f() with the GIL released and toolkit_state() held; f must not touch Python
// objects.
template <class F>
auto with_toolkit_state(F&& f) {
  py::gil_scoped_release release;
  std::lock_guard<std::mutex> hold(toolkit_state());
  return std::forward<F>(f)();
}

}  // namespace python_detail

#endif
