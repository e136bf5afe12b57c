// Natural interval evaluation and mesh construction at the sizes the transport
// discretisation uses.
#include <benchmark/benchmark.h>

#include <array>
#include <span>
#include <vector>

#include "domain/detail/compiled.h"
#include "domain/detail/eval.h"
#include "domain/domain.h"
#include "expression/expression.h"
#include "mesh/mesh.h"

using namespace domain_detail;

namespace {

domain unit_box(const char* name) {
  domain box;
  box.intervals[name] = interval(0.25, 0.5);
  return box;
}

// The second marginal density over a one-variable cell, through the public entry
// (the box by const reference: no copy).
void BM_EvalueDensity(benchmark::State& state) {
  expression density("(3/2)*(-(y^2)+1)");
  const domain box = unit_box("y");
  for (auto _ : state) benchmark::DoNotOptimize(density.Evalue(box));
}
BENCHMARK(BM_EvalueDensity);

// The same evaluation by the tree walk, without Evalue's kept programs.
void BM_EvalSubtreeDensity(benchmark::State& state) {
  const expression density("(3/2)*(-(y^2)+1)");
  const domain box = unit_box("y");
  const int root = static_cast<int>(density.tree.size()) - 1;
  for (auto _ : state) benchmark::DoNotOptimize(eval_subtree(density.tree, root, box));
}
BENCHMARK(BM_EvalSubtreeDensity);

// The cost over a two-variable cell, as for every pair of cells.
void BM_EvalueCost(benchmark::State& state) {
  expression cost("(x-y)^2");
  domain box = unit_box("x");
  box.intervals["y"] = interval(0.5, 0.75);
  for (auto _ : state) benchmark::DoNotOptimize(cost.Evalue(box));
}
BENCHMARK(BM_EvalueCost);

// The copy of that box alone (and its release), which Evalue cost every call while
// it took its box by value.
void BM_CopyOfTheCostBox(benchmark::State& state) {
  domain box = unit_box("x");
  box.intervals["y"] = interval(0.5, 0.75);
  for (auto _ : state) {
    domain copy = box;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyOfTheCostBox);

// The same cost by the tree walk.
void BM_EvalSubtreeCost(benchmark::State& state) {
  const expression cost("(x-y)^2");
  domain box = unit_box("x");
  box.intervals["y"] = interval(0.5, 0.75);
  const int root = static_cast<int>(cost.tree.size()) - 1;
  for (auto _ : state) benchmark::DoNotOptimize(eval_subtree(cost.tree, root, box));
}
BENCHMARK(BM_EvalSubtreeCost);

// The compiled density over the value of y, as the hot loops evaluate it.
void BM_CompiledDensity(benchmark::State& state) {
  const compiled_expression density(expression("(3/2)*(-(y^2)+1)"), {"y"});
  const interval y(0.25, 0.5);
  for (auto _ : state) benchmark::DoNotOptimize(density(std::span<const interval>(&y, 1)));
}
BENCHMARK(BM_CompiledDensity);

// The compiled density over a box (one name looked up per evaluation).
void BM_CompiledDensityOverABox(benchmark::State& state) {
  const compiled_expression density(expression("(3/2)*(-(y^2)+1)"), {"y"});
  const domain box = unit_box("y");
  for (auto _ : state) benchmark::DoNotOptimize(density(box));
}
BENCHMARK(BM_CompiledDensityOverABox);

void BM_CompiledCost(benchmark::State& state) {
  const compiled_expression cost(expression("(x-y)^2"), {"x", "y"});
  const std::array<interval, 2> xy{interval(0.25, 0.5), interval(0.5, 0.75)};
  for (auto _ : state) benchmark::DoNotOptimize(cost(xy));
}
BENCHMARK(BM_CompiledCost);

// The same interval operations written out by hand, with the variable read from
// the box as the evaluators do: the floor for any evaluator.
void BM_HandWrittenDensity(benchmark::State& state) {
  const domain box = unit_box("y");
  for (auto _ : state) {
    const interval y = box.intervals.find("y")->second;
    benchmark::DoNotOptimize((interval(3.0) / interval(2.0)) *
                             ((interval() - power(y, 2)) + interval(1.0)));
  }
}
BENCHMARK(BM_HandWrittenDensity);

void BM_HandWrittenCost(benchmark::State& state) {
  domain box = unit_box("x");
  box.intervals["y"] = interval(0.5, 0.75);
  for (auto _ : state) {
    const interval x = box.intervals.find("x")->second;
    const interval y = box.intervals.find("y")->second;
    benchmark::DoNotOptimize(power(x - y, 2));
  }
}
BENCHMARK(BM_HandWrittenCost);

// One cell of the unit interval cut into 300 sub-cells.
void BM_MeshOfACell(benchmark::State& state) {
  const domain cell = unit_box("y");
  for (auto _ : state) benchmark::DoNotOptimize(mesh(cell, 300).cells.size());
}
BENCHMARK(BM_MeshOfACell);

}  // namespace
