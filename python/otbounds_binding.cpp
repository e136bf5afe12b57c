// otbounds for the Python package (_otbounds.py): the program's options read from
// an argument list, the run of the command line without its printing (either
// dimension, under the program's time limit), and the result as plain values. The
// run releases the GIL; a progress callable is called with it held again.
#include <pybind11/functional.h>
#include <pybind11/stl.h>

#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "otbounds/cli/enclosure_run.h"
#include "otbounds/cli/options.h"
#include "otbounds/cli/report.h"
#include "otbounds/plane/plane_problem.h"
#include "otbounds/problem/transport_problem.h"
#include "python/bindings.h"

using namespace otbounds;

namespace python_detail {

namespace {

// Hands each report to a Python callable. The first exception it raises is kept,
// later reports are dropped, and the exception is raised again once the run is
// over (unwinding through the methods' threads is not an option).
class python_progress : public progress_meter {
 public:
  explicit python_progress(py::object callback) : callback_(std::move(callback)) {}

  // The run's time limit ends seconds from now, as the program's bar keeps it.
  void start_clock(double seconds) {
    start_ = std::chrono::steady_clock::now();
    seconds_ = seconds;
  }
  double seconds_left() const override {
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start_;
    return seconds_ - spent.count();
  }

  void show(const std::string& phase, double fraction) override {
    // As the bar: only when the whole percentage or the phase changes.
    const int percent = static_cast<int>(fraction * 100.0);
    if (percent == percent_ && phase == phase_) return;
    percent_ = percent;
    phase_ = phase;
    call(phase, fraction, nullptr);
  }
  void level(const std::string& phase, const interval& bounds) override {
    call(phase, 1.0, &bounds);
  }
  void finish() override {}

  void raise_if_failed() {
    if (failure_) {
      py::error_already_set failure = std::move(*failure_);
      failure_.reset();
      throw failure;
    }
  }

 private:
  // Called without the GIL: every Python object is made once it is held.
  void call(const std::string& phase, double fraction, const interval* bounds) {
    py::gil_scoped_acquire hold;
    if (callback_.is_none() || failure_) return;
    try {
      callback_(phase, fraction,
                bounds == nullptr ? py::object(py::none())
                                  : py::object(py::make_tuple(bounds->inf(), bounds->sup())));
    } catch (py::error_already_set& e) {
      failure_.emplace(std::move(e));
    }
  }

  py::object callback_;
  std::optional<py::error_already_set> failure_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  double seconds_ = std::numeric_limits<double>::infinity();
  std::string phase_;
  int percent_ = -1;
};

py::dict run(const std::vector<std::string>& arguments, const py::object& progress) {
  std::vector<std::string> args = arguments;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  options opts;
  python_progress meter(progress);
  std::string fault;
  enclosure_outcome outcome;
  {
    // getopt's state is process-wide too.
    py::gil_scoped_release release;
    std::lock_guard<std::mutex> hold(toolkit_state());
    fault = parse_options(static_cast<int>(args.size()), argv.data(), opts);
    if (fault.empty()) {
      // The clock starts before the checks, so they count against the limit.
      meter.start_clock(opts.time_limit);
      outcome = enclosure_run(opts, meter);
    }
  }
  meter.raise_if_failed();
  if (!fault.empty()) throw py::value_error("otbounds: " + fault);
  if (!outcome.refused.empty()) throw py::value_error("otbounds: " + outcome.refused);
  if (!outcome.unbounded.empty()) throw std::runtime_error("otbounds: " + outcome.unbounded);
  if (!outcome.lp_fault.empty()) {
    PyErr_SetString(PyExc_OSError, ("otbounds: " + outcome.lp_fault).c_str());
    throw py::error_already_set();
  }
  const transport_bounds& b = outcome.bounds;
  py::list phases;
  for (const phase_time& p : b.phases) phases.append(py::make_tuple(p.name, p.seconds));
  py::dict r;
  r["lower"] = b.value.inf();
  r["upper"] = b.value.sup();
  r["width"] = b.value.width();
  r["method"] = b.method;
  r["dim"] = b.dim;
  r["n"] = b.resolution;
  r["eps"] = b.eps;
  r["note"] = b.note;
  r["phases"] = phases;
  r["report"] = text_report(b, outcome.mu, outcome.nu, outcome.cost);
  return r;
}

}  // namespace

void bind_otbounds(py::module_& m) {
  m.def(
      "_otbounds_defaults",
      [](int dim) {
        if (dim == 2) {
          const plane_texts texts;
          return py::make_tuple(texts.mu, texts.nu, texts.cost);
        }
        const problem_texts texts;
        return py::make_tuple(texts.mu, texts.nu, texts.cost);
      },
      py::arg("dim") = 1);
  m.def("_otbounds_time_limit", [] { return kTimeLimit; });
  m.def("_otbounds_run", &run, py::arg("arguments"), py::arg("progress"));
}

}  // namespace python_detail
