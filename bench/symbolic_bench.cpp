// The centred form over a two-variable box, and differentiation of larger trees
// (building the derivative, simplifying it and printing it).
#include <benchmark/benchmark.h>

#include <string>

#include "domain/domain.h"
#include "expression/detail/globals.h"
#include "expression/expression.h"

namespace {

domain cell() {
  domain box;
  box.intervals["x"] = interval(0.25, 0.3);
  box.intervals["y"] = interval(0.6, 0.65);
  return box;
}

void centred_form(benchmark::State& state, const char* text) {
  expression e(text);
  const domain box = cell();
  for (auto _ : state) benchmark::DoNotOptimize(e.forme_centre(box));
}
BENCHMARK_CAPTURE(centred_form, square_of_difference, "(x-y)^2");
BENCHMARK_CAPTURE(centred_form, sin_times_exp, "sin(x)*exp(y)");

// For comparison: the natural enclosure of the same expressions.
void natural_enclosure(benchmark::State& state, const char* text) {
  expression e(text);
  const domain box = cell();
  for (auto _ : state) benchmark::DoNotOptimize(e.Evalue(box));
}
BENCHMARK_CAPTURE(natural_enclosure, square_of_difference, "(x-y)^2");
BENCHMARK_CAPTURE(natural_enclosure, sin_times_exp, "sin(x)*exp(y)");

// A sum of terms of 11 nodes each; terms terms give 12 * terms - 1 nodes.
std::string sum_of_terms(int terms) {
  std::string text = "(x-y)^2*sin(x)/exp(y)";
  for (int k = 1; k < terms; ++k) text += "+(x-y)^2*sin(x)/exp(y)";
  return text;
}

// A 1000-node expression (999 nodes: 83 terms).
void BM_Derive1000Nodes(benchmark::State& state) {
  expression e(sum_of_terms(83));
  for (auto _ : state) benchmark::DoNotOptimize(e.derive("x"));
  state.counters["nodes"] = static_cast<double>(e.tree.size());
  state.counters["derivative_records"] = static_cast<double>(arbre_derive.size());
}
BENCHMARK(BM_Derive1000Nodes)->Unit(benchmark::kMicrosecond);

// Growth with the number of nodes (12 per term): linear, since a sum's derivative
// copies no more than its terms.
void BM_DeriveBySize(benchmark::State& state) {
  expression e(sum_of_terms(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(e.derive("x"));
  state.SetComplexityN(static_cast<int64_t>(e.tree.size()));
}
BENCHMARK(BM_DeriveBySize)
    ->RangeMultiplier(2)
    ->Range(250, 4000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace
