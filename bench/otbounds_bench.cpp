// Speed of otbounds on the driver's problem: auto at the default tolerance, the
// grid method at 300 to 3000 cells, the monotone method at tighter tolerances,
// auto on costs of the antitone and kink classes, and densities that vanish.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "otbounds/cli/run.h"

using namespace otbounds;

namespace {

// The whole program but process start-up: options, checks, method and report.
void run_with(benchmark::State& state, std::vector<std::string> args) {
  args.insert(args.begin(), "otbounds");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    std::ostringstream out, err;
    const int status = run_otbounds(static_cast<int>(args.size()), argv.data(), out, err);
    if (status != 0) state.SkipWithError(err.str().c_str());
    benchmark::DoNotOptimize(out.str());
  }
}

void BM_OtboundsAutoDefault(benchmark::State& state) {
  run_with(state, {});
}
BENCHMARK(BM_OtboundsAutoDefault)->Unit(benchmark::kMillisecond);

void BM_OtboundsGrid(benchmark::State& state) {
  run_with(state, {"--method", "grid", "-n", std::to_string(state.range(0))});
}
BENCHMARK(BM_OtboundsGrid)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
// 2000 keeps most rows' lower cost bounds between sweeps, 3000 about a third.
BENCHMARK(BM_OtboundsGrid)->Arg(2000)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OtboundsMonotone(benchmark::State& state) {
  run_with(state, {"--method", "monotone", "--tol", "1e-" + std::to_string(state.range(0))});
}
BENCHMARK(BM_OtboundsMonotone)->Arg(9)->Arg(12)->Unit(benchmark::kMillisecond);

// auto on the other proved classes, same densities and default tolerance: the
// antitone coupling of -(x-y)^2 and the comonotone coupling of |x - y|, whose
// proof goes through the convexity of |t| (after the mixed-derivative proofs fail).
void BM_OtboundsAutoOtherClasses(benchmark::State& state) {
  const char* costs[] = {"-((x-y)^2)", "sqrt(sqr(x-y))", "(x-y+sqrt(sqr(x-y)))/2"};
  run_with(state, {"--cost", costs[state.range(0)]});
}
BENCHMARK(BM_OtboundsAutoOtherClasses)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Densities that vanish: 3(2x - 1)^2 (zero at 1/2) against the triangle 2 - 2|2y - 1|
// (zero at both ends, a kink at 1/2) with |x - y|, and a density zero on [1/4, 3/4]
// against the uniform one with (x - y)^2, at --tol 1e-9 and 1e-12.
void BM_OtboundsVanishingDensities(benchmark::State& state) {
  const std::string tol = "1e-" + std::to_string(state.range(1));
  if (state.range(0) == 0) {
    run_with(state, {"--mu", "3*(2*x-1)^2", "--nu", "2-2*sqrt(sqr(2*y-1))", "--cost",
                     "sqrt(sqr(x-y))", "--tol", tol});
  } else {
    run_with(state, {"--mu", "6*sqr(sqrt(sqr(2*x-1))-0.5+sqrt(sqr(sqrt(sqr(2*x-1))-0.5)))", "--nu",
                     "1", "--cost", "(x-y)^2", "--tol", tol});
  }
}
BENCHMARK(BM_OtboundsVanishingDensities)
    ->ArgsProduct({{0, 1}, {9, 12}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
