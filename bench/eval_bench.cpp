// Natural interval evaluation and mesh construction at the sizes the transport
// discretisation uses.
#include <benchmark/benchmark.h>

#include <vector>

#include "domain/domain.h"
#include "domain/eval.h"
#include "expression/expression.h"
#include "mesh/mesh.h"

namespace {

domain unit_box(const char* name) {
  domain box;
  box.intervals[name] = interval(0.25, 0.5);
  return box;
}

// The second marginal density over a one-variable cell, through the public
// by-value entry (the box is copied per call).
void BM_EvalueDensity(benchmark::State& state) {
  expression density("(3/2)*(-(y^2)+1)");
  const domain box = unit_box("y");
  for (auto _ : state) benchmark::DoNotOptimize(density.Evalue(box));
}
BENCHMARK(BM_EvalueDensity);

// The same evaluation without the copy of the box.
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

// One cell of the unit interval cut into 300 sub-cells.
void BM_MeshOfACell(benchmark::State& state) {
  const domain cell = unit_box("y");
  for (auto _ : state) benchmark::DoNotOptimize(mesh(cell, 300).cells.size());
}
BENCHMARK(BM_MeshOfACell);

}  // namespace
