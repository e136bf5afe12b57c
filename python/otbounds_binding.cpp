#include "otbounds/transport_problem.h"
#include "python/bindings.h"

void bind_otbounds(py::module_& m) {
  m.def("_otbounds_defaults", [] {
    const problem_texts texts;
    return py::make_tuple(texts.mu, texts.nu, texts.cost);
  });
}
