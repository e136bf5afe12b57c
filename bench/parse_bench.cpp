// Parsing speed and memory: building an expression from 1 MB of text, reported as
// MB/s (bytes_per_second) and as heap bytes per record, and the phases of that
// work on the mixed text. The program uses only public entry points, so the same
// file measures any version of the parser; docs/benchmarks.md compares the figures of two
// versions measured in one session.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "expression/detail/globals.h"
#include "expression/detail/parse.h"
#include "expression/detail/scanner.h"
#include "expression/expression.h"

namespace {

constexpr std::size_t kMegabyte = 1000000;

// `unit` repeated to at least one megabyte, closed by "x".
std::string megabyte_of(const std::string& unit) {
  std::string text;
  text.reserve(kMegabyte + unit.size() + 1);
  while (text.size() < kMegabyte) text += unit;
  return text + "x";
}

double heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

// One parse of a megabyte per iteration. held_bytes_per_record is the heap a
// parse leaves held (the expression's tree and the process-wide node vector,
// which keeps its records until the next parse), measured once from a node
// vector without spare capacity.
void BM_ParseMegabyte(benchmark::State& state, const char* unit) {
  const std::string text = megabyte_of(unit);
  std::vector<Node>().swap(arbre_de_node);
  const double before = heap_in_use();
  double records = 0;
  {
    const expression measured(text);
    records = static_cast<double>(measured.tree.size());
    state.counters["held_bytes_per_record"] = (heap_in_use() - before) / records;
  }
  state.counters["records_per_byte"] = records / static_cast<double>(text.size());
  for (auto _ : state) {
    const expression e(text);
    benchmark::DoNotOptimize(e.tree.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
// Functions, products, quotients, powers, numbers and several variables.
BENCHMARK_CAPTURE(BM_ParseMegabyte, mixed, "sin(x)*y-exp(z/3.5)+ln(x)^2+")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
// Long left-associated chains: one record per byte.
BENCHMARK_CAPTURE(BM_ParseMegabyte, sum, "x+")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_ParseMegabyte, products, "(a1*2.5e-3)/b-")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// The first phases of a parse of the mixed megabyte, each measured alone: the
// scanner's tokens (flex, yylex until the end), and the records (scanner and
// grammar writing arbre_de_node, through yyparse). What a whole parse costs
// beyond the records is the expression's copy of them (in fresh memory), the
// variable set, and, in the loop above, the release of the copy.
enum class phase { scan, records };

void BM_ParsePhase(benchmark::State& state, phase measured) {
  const std::string input = megabyte_of("sin(x)*y-exp(z/3.5)+ln(x)^2+") + ";";
  const expression warm(input.substr(0, input.size() - 1));
  for (auto _ : state) {
    switch (measured) {
      case phase::scan: {
        yy_scan_string(input.c_str());
        int tokens = 0;
        while (yylex() != 0) ++tokens;
        yylex_destroy();
        benchmark::DoNotOptimize(tokens);
        break;
      }
      case phase::records:
        arbre_de_node.clear();
        liste_symboles.clear();
        yy_scan_string(input.c_str());
        benchmark::DoNotOptimize(yyparse());
        yylex_destroy();
        break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(input.size() - 1));
  state.counters["records"] = static_cast<double>(warm.tree.size());
}
BENCHMARK_CAPTURE(BM_ParsePhase, scan, phase::scan)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_ParsePhase, records, phase::records)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace
