// Cost of interval operations against the plain double operation they replace:
// each iteration runs the operation over 1024 operands (reported per operation).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "interval/interval.h"

namespace {

// Also the length of every operand vector: the index loops in binary and unary read exactly this
// many entries from each.
constexpr int kCount = 1024;

// Fixed seeds make the operands the same from run to run, and a double benchmark and its interval
// counterpart share a seed, so both draw the same points.
std::vector<double> doubles(double lo, double hi, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> d(lo, hi);
  std::vector<double> out(kCount);
  for (double& x : out) x = d(rng);
  return out;
}

// Narrow intervals around the same points, as evaluation over a fine mesh produces.
std::vector<interval> intervals(double lo, double hi, unsigned seed) {
  std::vector<interval> out;
  // Width is 1e-3|x| + 1e-6: x = 2 gives [2, 2.002001], and the 1e-6 term keeps an interval around
  // x = 0 from collapsing to a point.
  for (double x : doubles(lo, hi, seed)) out.emplace_back(x, x + 1e-3 * std::fabs(x) + 1e-6);
  return out;
}

template <typename T, typename Op>
void binary(benchmark::State& state, const std::vector<T>& a, const std::vector<T>& b, Op op) {
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      // Holding the result in r and passing it to DoNotOptimize stops the compiler from removing
      // the operation for each element.
      T r = op(a[i], b[i]);
      benchmark::DoNotOptimize(r);
    }
  }
  // Counting kCount items per iteration makes the reported rate per single operation rather than
  // per pass over the vectors.
  state.SetItemsProcessed(state.iterations() * kCount);
}

template <typename T, typename Op>
void unary(benchmark::State& state, const std::vector<T>& a, Op op) {
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      // Same per-element guard as in binary.
      T r = op(a[i]);
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_DoubleAdd(benchmark::State& s) {
  binary(s, doubles(-10, 10, 1), doubles(-10, 10, 2), [](double x, double y) { return x + y; });
}
void BM_IntervalAdd(benchmark::State& s) {
  binary(s, intervals(-10, 10, 1), intervals(-10, 10, 2),
         [](const interval& x, const interval& y) { return x + y; });
}
void BM_DoubleMul(benchmark::State& s) {
  binary(s, doubles(-10, 10, 1), doubles(-10, 10, 2), [](double x, double y) { return x * y; });
}
void BM_IntervalMul(benchmark::State& s) {
  binary(s, intervals(-10, 10, 1), intervals(-10, 10, 2),
         [](const interval& x, const interval& y) { return x * y; });
}
void BM_DoubleDiv(benchmark::State& s) {
  // Divisors come from [1, 10], so no denominator is zero.
  binary(s, doubles(-10, 10, 1), doubles(1, 10, 2), [](double x, double y) { return x / y; });
}
void BM_IntervalDiv(benchmark::State& s) {
  // The divisor intervals start at 1 or above with a positive width, so none contains 0.
  binary(s, intervals(-10, 10, 1), intervals(1, 10, 2),
         [](const interval& x, const interval& y) { return x / y; });
}
void BM_DoubleExp(benchmark::State& s) {
  unary(s, doubles(-20, 20, 3), [](double x) { return std::exp(x); });
}
void BM_IntervalExp(benchmark::State& s) {
  unary(s, intervals(-20, 20, 3), [](const interval& x) { return exp(x); });
}
void BM_DoubleLog(benchmark::State& s) {
  // Arguments stay in [1e-3, 1e3], keeping log on positive inputs.
  unary(s, doubles(1e-3, 1e3, 4), [](double x) { return std::log(x); });
}
void BM_IntervalLog(benchmark::State& s) {
  // The narrow intervals built from these points lie above zero, so log sees only positive
  // intervals.
  unary(s, intervals(1e-3, 1e3, 4), [](const interval& x) { return log(x); });
}
void BM_DoubleSin(benchmark::State& s) {
  unary(s, doubles(-10, 10, 5), [](double x) { return std::sin(x); });
}
void BM_IntervalSin(benchmark::State& s) {
  unary(s, intervals(-10, 10, 5), [](const interval& x) { return sin(x); });
}
void BM_DoubleCos(benchmark::State& s) {
  unary(s, doubles(-10, 10, 6), [](double x) { return std::cos(x); });
}
void BM_IntervalCos(benchmark::State& s) {
  unary(s, intervals(-10, 10, 6), [](const interval& x) { return cos(x); });
}
void BM_IntervalSqrt(benchmark::State& s) {
  // No double counterpart is measured for sqrt or for the third power.
  unary(s, intervals(1e-3, 1e3, 7), [](const interval& x) { return sqrt(x); });
}
void BM_IntervalPower3(benchmark::State& s) {
  unary(s, intervals(-10, 10, 8), [](const interval& x) { return power(x, 3); });
}
// Fourth and fifth powers of short intervals near 0, as the quadrature's moments
// take them; plain doubles by repeated products for comparison.
void BM_DoublePower4(benchmark::State& s) {
  // Two multiplications give the fourth power.
  unary(s, doubles(-1e-3, 1e-3, 9), [](double x) {
    const double x2 = x * x;
    return x2 * x2;
  });
}
void BM_IntervalPower4(benchmark::State& s) {
  // Seed 9 matches BM_DoublePower4, so both measure the same points.
  unary(s, intervals(-1e-3, 1e-3, 9), [](const interval& x) { return power(x, 4); });
}
void BM_IntervalPower5(benchmark::State& s) {
  unary(s, intervals(-1e-3, 1e-3, 10), [](const interval& x) { return power(x, 5); });
}

// Registration order sets the report order, with each double operation placed next to its interval
// counterpart.
BENCHMARK(BM_DoubleAdd);
BENCHMARK(BM_IntervalAdd);
BENCHMARK(BM_DoubleMul);
BENCHMARK(BM_IntervalMul);
BENCHMARK(BM_DoubleDiv);
BENCHMARK(BM_IntervalDiv);
BENCHMARK(BM_DoubleExp);
BENCHMARK(BM_IntervalExp);
BENCHMARK(BM_DoubleLog);
BENCHMARK(BM_IntervalLog);
BENCHMARK(BM_DoubleSin);
BENCHMARK(BM_IntervalSin);
BENCHMARK(BM_DoubleCos);
BENCHMARK(BM_IntervalCos);
BENCHMARK(BM_IntervalSqrt);
BENCHMARK(BM_IntervalPower3);
BENCHMARK(BM_DoublePower4);
BENCHMARK(BM_IntervalPower4);
BENCHMARK(BM_IntervalPower5);

}  // namespace
