// transport_toolkit._core: the compiled half of the Python package; the package's
// __init__.py re-exports it with the parts written in Python.
#include "python/bindings.h"

std::mutex& toolkit_state() {
  static std::mutex state;
  return state;
}

PYBIND11_MODULE(_core, m) {
  m.doc() = "The compiled half of transport_toolkit (import transport_toolkit instead).";
  bind_interval(m);
  bind_expression(m);
  bind_evaluate_many(m);
  bind_monge(m);
  bind_otbounds(m);
}
