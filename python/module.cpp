// transport_toolkit._core: the compiled half of the Python package; the package's
// __init__.py re-exports it with the parts written in Python.
#include "python/bindings.h"

namespace python_detail {

std::mutex& toolkit_state() {
  static std::mutex state;
  return state;
}

}  // namespace python_detail

PYBIND11_MODULE(_core, m) {
  m.doc() = "The compiled half of transport_toolkit (import transport_toolkit instead).";
  python_detail::bind_interval(m);
  python_detail::bind_expression(m);
  python_detail::bind_evaluate_many(m);
  python_detail::bind_monge(m);
  python_detail::bind_otbounds(m);
}
