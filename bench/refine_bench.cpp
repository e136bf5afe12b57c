// Speed and width of the refine method (tolerance 1e-5) on costs that no other
// method certifies narrowly, next to the grid method at 1000 cells on the same
// problems: compare the times of one run as ratios; the widths are counters.
#include <benchmark/benchmark.h>

#include <string>

#include "otbounds/cli/progress_bar.h"
#include "otbounds/methods/grid_method.h"
#include "otbounds/methods/refine_method.h"
#include "otbounds/problem/transport_problem.h"

using namespace otbounds;

namespace {

// The driver's densities with three costs: smooth of both signs of the mixed
// derivative, concave in |x - y|, and antitone.
const char* const kCosts[] = {"sin(3*(x-y))", "sqrt(sqrt(sqr(x-y)))", "-((x-y)^2)"};

// Kinks along curves that no coupling proof covers: two where the plan crosses the
// kink, two where it runs along it (nodes put on the kink: a uniform grid aligned
// with x - y = +-0.3, grids that follow xy = 0.2), and two kinks at once.
const char* const kKinks[] = {"sqrt(sqr(sqrt(sqr(x-y))-0.3))", "sqrt(sqr(cos(5*x)-y))",
                              "sqrt(sqr((x-y)^2-0.09))", "sqrt(sqr(x*y-0.2))",
                              "sqrt(sqr(x-y))+sqrt(sqr(x+y-1))"};

transport_problem problem_with(benchmark::State& state, const char* cost) {
  problem_texts texts;
  texts.cost = cost;
  transport_problem problem;
  const std::string fault = load_problem(texts, problem);
  if (!fault.empty()) state.SkipWithError(fault.c_str());
  state.SetLabel(texts.cost);
  return problem;
}

transport_problem problem_for(benchmark::State& state) {
  return problem_with(state, kCosts[state.range(0)]);
}

void BM_Refine(benchmark::State& state) {
  const transport_problem problem = problem_for(state);
  double width = 0.0;
  for (auto _ : state) {
    progress_bar quiet(nullptr);
    const transport_bounds r = refine_bounds(problem, 1e-5, quiet);
    width = r.value.width();
    benchmark::DoNotOptimize(width);
  }
  state.counters["width"] = width;
}
BENCHMARK(BM_Refine)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

// The whole method at its default time limit of 40 s and at most 8192 cells.
void BM_RefineKink(benchmark::State& state) {
  const transport_problem problem = problem_with(state, kKinks[state.range(0)]);
  double width = 0.0;
  int cells = 0;
  for (auto _ : state) {
    progress_bar quiet(nullptr, false, 40.0);
    const transport_bounds r = refine_bounds(problem, 1e-5, quiet);
    width = r.value.width();
    cells = r.resolution;
    benchmark::DoNotOptimize(width);
  }
  state.counters["width"] = width;
  state.counters["cells"] = cells;
}
BENCHMARK(BM_RefineKink)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GridNextToRefine(benchmark::State& state) {
  const transport_problem problem = problem_for(state);
  double width = 0.0;
  for (auto _ : state) {
    progress_bar quiet(nullptr);
    lp_outcome written;
    const transport_bounds r = grid_bounds(problem, 1000, "", written, quiet);
    width = r.value.width();
    benchmark::DoNotOptimize(width);
  }
  state.counters["width"] = width;
}
BENCHMARK(BM_GridNextToRefine)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
