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

transport_problem problem_for(benchmark::State& state) {
  problem_texts texts;
  texts.cost = kCosts[state.range(0)];
  transport_problem problem;
  const std::string fault = load_problem(texts, problem);
  if (!fault.empty()) state.SkipWithError(fault.c_str());
  state.SetLabel(texts.cost);
  return problem;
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
