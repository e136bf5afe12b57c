// otbounds on long texts, too slow for the test suite: a run must end (with a
// result or a refusal) within a minute and a few tens of MB. Each runs once; the
// status is recorded as a counter (0 result, 2 refusal) rather than an error.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "otbounds/cli/run.h"

using namespace otbounds;

namespace {

std::string repeated(const std::string& head, const std::string& piece, int times) {
  std::string text = head;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

void run_long(benchmark::State& state, const std::string& option, const std::string& text) {
  std::vector<std::string> args = {"otbounds", option, text};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int status = 0;
  for (auto _ : state) {
    std::ostringstream out, err;
    status = run_otbounds(static_cast<int>(args.size()), argv.data(), out, err);
    benchmark::DoNotOptimize(out.str());
  }
  state.counters["status"] = status;
  state.counters["bytes"] = static_cast<double>(text.size());
}

// 1 followed by +0*x a given number of times: 495 and 500 used to differ 200-fold
// (the derivative was dropped past a size).
void BM_OtboundsLongSumDensity(benchmark::State& state) {
  run_long(state, "--mu", repeated("1", "+0*x", static_cast<int>(state.range(0))));
}
BENCHMARK(BM_OtboundsLongSumDensity)
    ->Arg(495)
    ->Arg(500)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// 2*x*1*...*1 with 8000 factors (16 KB): its derivatives would take gigabytes.
void BM_OtboundsLongProductDensity(benchmark::State& state) {
  run_long(state, "--mu", repeated("2*x", "*1", static_cast<int>(state.range(0))));
}
BENCHMARK(BM_OtboundsLongProductDensity)->Arg(8000)->Iterations(1)->Unit(benchmark::kMillisecond);

// A 100 KB cost: refused by the grid's budget, since its sign cannot be proved.
void BM_OtboundsLongCost(benchmark::State& state) {
  run_long(state, "--cost", repeated("(x-y)^2", "+0*x*y", static_cast<int>(state.range(0))));
}
BENCHMARK(BM_OtboundsLongCost)->Arg(16000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
