// Resource limits: parsing texts of 1 to 10 MB, and walking chains of up to
// 200 000 records. Time and memory per input byte (or per record) that stay
// the same from one size to the next show linear cost.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <fstream>
#include <string>
#include <vector>

#include "domain/domain.h"
#include "domain/taylor.h"
#include "expression/detail/globals.h"
#include "expression/expression.h"

namespace {

constexpr std::size_t kMegabyte = 1000000;

// A text of at least `bytes` bytes: the unit repeated, then "x" to close it.
std::string text_of(const std::string& unit, std::size_t bytes) {
  std::string text;
  text.reserve(bytes + unit.size() + 1);
  while (text.size() < bytes) text += unit;
  return text + "x";
}

// Bytes the heap holds (small blocks and mapped blocks).
double heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

// A field of /proc/self/status in bytes, or -1 when it cannot be read.
double status_bytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    double kilobytes = 0;
    if (key == field + ":" && status >> kilobytes) return 1024 * kilobytes;
    status.ignore(1 << 12, '\n');
  }
  return -1;
}

// Resets the peak resident size to the current one; false when the system
// does not allow it.
bool reset_peak_resident() {
  std::ofstream clear("/proc/self/clear_refs");
  return static_cast<bool>(clear << "5" << std::flush);
}

// Parsing a long text: time per input byte, records per input byte, the heap
// that the parse leaves held (the expression's tree and the process-wide node
// vector, which keeps its contents until the next parse) and the peak of the
// resident memory during the parse, all per input byte.
void BM_ParseText(benchmark::State& state, const char* unit) {
  const std::string text = text_of(unit, static_cast<std::size_t>(state.range(0)) * kMegabyte);
  const double bytes = static_cast<double>(text.size());

  // Measured once outside the timed loop, from a process-wide vector emptied of
  // the capacity that earlier parses left it.
  std::vector<Node>().swap(arbre_de_node);
  const bool peak_known = reset_peak_resident();
  const double resident_before = status_bytes("VmRSS");
  const double heap_before = heap_in_use();
  {
    const expression measured(text);
    state.counters["records_per_byte"] = static_cast<double>(measured.tree.size()) / bytes;
    state.counters["held_heap_per_byte"] = (heap_in_use() - heap_before) / bytes;
  }
  if (peak_known && resident_before >= 0) {
    state.counters["peak_resident_per_byte"] = (status_bytes("VmHWM") - resident_before) / bytes;
  }

  for (auto _ : state) {
    const expression e(text);
    benchmark::DoNotOptimize(e.tree.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["time_per_byte"] = benchmark::Counter(
      bytes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// x+x+...+x: one record per byte.
BENCHMARK_CAPTURE(BM_ParseText, sum, "x+")
    ->Arg(1)
    ->Arg(2)
    ->Arg(5)
    ->Arg(10)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// Functions, products, quotients, powers, numbers and several variables.
BENCHMARK_CAPTURE(BM_ParseText, mixed, "sin(x)*y-exp(z/3.5)+ln(x)^2+")
    ->Arg(1)
    ->Arg(2)
    ->Arg(5)
    ->Arg(10)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// -(-(...-(x+0)+0...)+0): a chain of negations and sums with 0, built as a tree
// (the parser's stack would not take its nesting). Each simplification rewrites
// every sum; differentiation copies nothing.
std::vector<Node> negated_sums(int levels) {
  std::vector<Node> tree;
  const auto add = [&](char type, int left, int right, double value, const char* symbol) {
    Node n;
    n.type = type;
    n.number = static_cast<int>(tree.size());
    n.left = left;
    n.right = right;
    n.value = value;
    n.symbol = symbol;
    tree.push_back(n);
    return n.number;
  };
  int at = add('V', -1, -1, 0, "x");
  for (int i = 0; i < levels; ++i) {
    const int zero = add('r', -1, -1, 0, "");
    at = add('N', add('+', at, zero, 0, ""), -1, 0, "");
  }
  return tree;
}

expression chain(int levels) {
  expression e;
  e.tree = negated_sums(levels);
  e.variables_eq();
  return e;
}

void set_records(benchmark::State& state, const expression& e) {
  state.SetComplexityN(static_cast<int64_t>(e.tree.size()));
  state.counters["records"] = static_cast<double>(e.tree.size());
}

void BM_DeepChainPrint(benchmark::State& state) {
  expression e = chain(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    e.ArbreToChaine();
    benchmark::DoNotOptimize(e.text.data());
  }
  set_records(state, e);
}

void BM_DeepChainSimplify(benchmark::State& state) {
  const expression source = chain(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    expression e = source;
    e.Simplify();
    benchmark::DoNotOptimize(e.text.data());
  }
  set_records(state, source);
}

void BM_DeepChainDerive(benchmark::State& state) {
  expression e = chain(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(e.derive("x").tree.data());
  set_records(state, e);
}

void BM_DeepChainEvaluate(benchmark::State& state) {
  expression e = chain(static_cast<int>(state.range(0)));
  domain box;
  box.intervals["x"] = interval(0.5, 1);
  for (auto _ : state) benchmark::DoNotOptimize(e.Evalue(box));
  set_records(state, e);
}

void BM_DeepChainCentredForm(benchmark::State& state) {
  expression e = chain(static_cast<int>(state.range(0)));
  domain box;
  box.intervals["x"] = interval(0.5, 1);
  for (auto _ : state) benchmark::DoNotOptimize(e.forme_centre(box));
  set_records(state, e);
}

void BM_DeepChainTaylorOde(benchmark::State& state) {
  expression e = chain(static_cast<int>(state.range(0)));
  taylor u;
  u.series["x"] = {interval(0.5, 1), interval(1), interval(0), interval(0), interval(0)};
  for (auto _ : state) benchmark::DoNotOptimize(e.taylor_ode(u, 4).data());
  set_records(state, e);
}

// 8 192 to 65 536 levels: about 25 000 to 200 000 records.
void chain_lengths(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(2)->Range(1 << 13, 1 << 16)->Unit(benchmark::kMillisecond);
  b->Complexity(benchmark::oN);
}

BENCHMARK(BM_DeepChainPrint)->Apply(chain_lengths);
BENCHMARK(BM_DeepChainSimplify)->Apply(chain_lengths);
BENCHMARK(BM_DeepChainDerive)->Apply(chain_lengths);
BENCHMARK(BM_DeepChainEvaluate)->Apply(chain_lengths);
BENCHMARK(BM_DeepChainCentredForm)->Apply(chain_lengths);
BENCHMARK(BM_DeepChainTaylorOde)->Apply(chain_lengths);

}  // namespace
