// Cost of Taylor expansion: "exp(x)*sin(x)" composed with the series of x in
// interval arithmetic (Taylor_ode) and in doubles (Taylor). The counter
// per_coefficient is the time of one call divided by its order + 1 coefficients;
// it grows linearly with the order, since the product and the recurrences cost
// O(order^2) per call.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "domain/domain.h"
#include "domain/taylor.h"
#include "expression/expression.h"
#include "interval/interval.h"

namespace {

void set_per_coefficient(benchmark::State& state, int order) {
  state.counters["per_coefficient"] = benchmark::Counter(
      order + 1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TaylorOdeExpSin(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  const expression e("exp(x)*sin(x)");
  taylor u;
  std::vector<interval>& x = u.series["x"];
  x.assign(static_cast<std::size_t>(order) + 1, interval(0.0));
  x[0] = interval(0.5, 0.5000001);
  x[1] = interval(1.0);
  const int root = static_cast<int>(e.tree.size()) - 1;
  for (auto _ : state) {
    std::vector<interval> c = Taylor_ode(e.tree, root, u, order);
    benchmark::DoNotOptimize(c.data());
  }
  set_per_coefficient(state, order);
}
BENCHMARK(BM_TaylorOdeExpSin)->Arg(10)->Arg(20)->Arg(40)->Arg(80);

void BM_TaylorPointExpSin(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  const expression e("exp(x)*sin(x)");
  domain box;
  box.intervals["x"] = interval(0.5, 1.0);
  const int root = static_cast<int>(e.tree.size()) - 1;
  for (auto _ : state) {
    std::vector<double> c = Taylor(e.tree, root, box, order);
    benchmark::DoNotOptimize(c.data());
  }
  set_per_coefficient(state, order);
}
BENCHMARK(BM_TaylorPointExpSin)->Arg(10)->Arg(40);

}  // namespace
