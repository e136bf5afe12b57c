// Validated ODE integration: the Lorenz system (sigma 10, rho 28, beta 8/3)
// from (15, 15, 36) to t = 10 and t = 20 at order 24, from the box of radius
// 0.01 around that point to t = 1, and the harmonic oscillator to t = 100. The
// counters give the widest component of the final enclosure and the steps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interval/interval.h"
#include "ode/integrator.h"
#include "ode/system.h"

namespace {

ode_system make(const std::vector<std::pair<std::string, std::string>>& equations) {
  std::string error;
  return *make_system(equations, error);
}

void integrate_case(benchmark::State& state,
                    const std::vector<std::pair<std::string, std::string>>& equations,
                    const std::vector<interval>& start, double t_end) {
  const ode_system s = make(equations);
  ode_outcome r;
  for (auto _ : state) {
    r = integrate(s.program, start, t_end, t_end, ode_settings{});
    benchmark::DoNotOptimize(r.state.data());
  }
  double widest = 0.0;
  for (const interval& x : r.state) widest = std::max(widest, x.width());
  state.counters["widest"] = widest;
  state.counters["steps"] = static_cast<double>(r.steps);
}

const std::vector<std::pair<std::string, std::string>> kLorenz = {
    {"x", "10*(y-x)"}, {"y", "x*(28-z)-y"}, {"z", "x*y-(8/3)*z"}};

void BM_LorenzPoint(benchmark::State& state) {
  integrate_case(state, kLorenz, {interval(15.0), interval(15.0), interval(36.0)},
                 static_cast<double>(state.range(0)));
}
BENCHMARK(BM_LorenzPoint)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_LorenzBox(benchmark::State& state) {
  integrate_case(state, kLorenz,
                 {interval(14.99, 15.01), interval(14.99, 15.01), interval(35.99, 36.01)}, 1.0);
}
BENCHMARK(BM_LorenzBox)->Unit(benchmark::kMillisecond);

void BM_Oscillator(benchmark::State& state) {
  integrate_case(state, {{"x", "y"}, {"y", "-x"}}, {interval(1.0), interval(0.0)}, 100.0);
}
BENCHMARK(BM_Oscillator)->Unit(benchmark::kMillisecond);

}  // namespace
