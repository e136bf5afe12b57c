// Expression.evaluate_many: the natural enclosure over many boxes at once, given as
// NumPy arrays of lower and upper bounds, through the compiled evaluator.
#include <pybind11/numpy.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "domain/detail/compiled.h"
#include "python/bindings.h"

using namespace domain_detail;

namespace python_detail {

namespace {

// A thread takes at least this many boxes (a box costs tens of nanoseconds, a
// thread tens of microseconds to start), and there are at most kMostThreads.
constexpr std::size_t kBoxesPerThread = 1 << 16;
constexpr std::size_t kMostThreads = 8;

using bounds_array = py::array_t<double, py::array::c_style | py::array::forcecast>;

py::object bound_of(const py::dict& bounds, const std::string& name, const char* which) {
  if (!bounds.contains(name)) {
    throw py::value_error(std::string("evaluate_many: ") + which +
                          " has no array for the variable " + name);
  }
  return bounds[py::str(name)];
}

py::tuple evaluate_many(const expression& e, const py::dict& lower, const py::dict& upper) {
  const std::vector<std::string> names(e.variables.begin(), e.variables.end());
  const py::module_ numpy = py::module_::import("numpy");
  // Both bounds of every variable, broadcast to one shape as NumPy does.
  py::list given;
  for (const std::string& name : names) {
    given.append(numpy.attr("asarray")(bound_of(lower, name, "lower"), "float64"));
    given.append(numpy.attr("asarray")(bound_of(upper, name, "upper"), "float64"));
  }
  py::list arrays;
  if (!names.empty()) arrays = numpy.attr("broadcast_arrays")(*given);
  std::vector<bounds_array> columns;
  for (const py::handle a : arrays) columns.push_back(bounds_array::ensure(a));
  const std::vector<py::ssize_t> shape =
      columns.empty()
          ? std::vector<py::ssize_t>{}
          : std::vector<py::ssize_t>(columns[0].shape(), columns[0].shape() + columns[0].ndim());
  bounds_array lo(shape);
  bounds_array hi(shape);
  const compiled_expression program(e, names);
  std::vector<const double*> reads;
  for (const bounds_array& c : columns) reads.push_back(c.data());
  double* const out_lo = lo.mutable_data();
  double* const out_hi = hi.mutable_data();
  const auto count = static_cast<std::size_t>(lo.size());
  // Boxes first to last, each through its own copy of the program (an evaluation
  // writes the program's registers).
  const auto evaluate = [&](std::size_t first, std::size_t last) {
    const compiled_expression own = program;
    std::vector<interval> box(names.size());
    for (std::size_t i = first; i < last; ++i) {
      for (std::size_t k = 0; k < box.size(); ++k) {
        box[k] = interval(reads[2 * k][i], reads[2 * k + 1][i]);
      }
      const interval v = own(box);
      out_lo[i] = v.inf();
      out_hi[i] = v.sup();
    }
  };
  {
    py::gil_scoped_release release;
    const std::size_t threads = std::clamp<std::size_t>(
        std::min<std::size_t>(std::thread::hardware_concurrency(), count / kBoxesPerThread), 1,
        kMostThreads);
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) {
      pool.emplace_back(evaluate, count * t / threads, count * (t + 1) / threads);
    }
    evaluate(0, count / threads);
    for (std::thread& t : pool) t.join();
  }
  return py::make_tuple(lo, hi);
}

}  // namespace

void bind_evaluate_many(py::module_& m) {
  auto cls = py::reinterpret_borrow<py::class_<expression>>(m.attr("Expression"));
  cls.def("evaluate_many", &evaluate_many, py::arg("lower"), py::arg("upper"), R"doc(
The natural enclosure over many boxes at once (certified, box by box).

lower and upper map each variable name to an array (or a number) of lower and
upper bounds; the arrays broadcast together as NumPy's do. Returns two float64
arrays (lo, hi) of the broadcast shape: box i's enclosure is [lo[i], hi[i]],
bit for bit what evaluate() gives on that box. A box with lower > upper or a NaN
bound is empty: NaN at both ends.)doc");
}

}  // namespace python_detail
