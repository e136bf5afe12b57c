// The phases of one run of transport at the driver's 300 cells: the two
// discretisations, describing the dual programme and loading it into GLPK,
// writing it, solving it cold with GLPK's dual simplex and with GLPK's defaults
// (the primal simplex), the network simplex behind the warm start, the primal
// programme cold and warm, and the whole run set against a bare GLPK solve of the
// file it writes (ratio in the same run). GLPK's messages and
// the printed lines go to /dev/null while a benchmark runs; the files are written
// in a temporary folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "lp/detail/glpk_adapter.h"
#include "lp/detail/network_simplex.h"
#include "monge/detail/driver.h"
#include "monge/detail/dual.h"
#include "monge/detail/primal.h"
#include "monge/monge.h"

using namespace lp_detail;
using namespace monge_detail;

namespace {

constexpr int cells = driver_cells;

const monge& discretised_problem() {
  static const monge problem = [] {
    monge p = driver_problem();
    p.construit_marginale(cells);
    p.construit_cout(cells);
    return p;
  }();
  return problem;
}

// Standard output goes to /dev/null while one of these lives.
class silenced_stdout {
 public:
  silenced_stdout() {
    std::cout.flush();
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~silenced_stdout() {
    std::cout.flush();
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  silenced_stdout(const silenced_stdout&) = delete;
  silenced_stdout& operator=(const silenced_stdout&) = delete;

 private:
  int saved_;
};

// The working folder is a temporary folder from the first call until the program
// ends; the folder is removed then.
void work_in_scratch_folder() {
  struct scratch {
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::path folder;
    scratch() {
      std::string pattern = (std::filesystem::temp_directory_path() / "transport_XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) std::abort();
      folder = pattern;
      std::filesystem::current_path(folder);
    }
    ~scratch() {
      std::filesystem::current_path(previous);
      std::filesystem::remove_all(folder);
    }
  };
  static const scratch folder;
}

void BM_ConstruitMarginale(benchmark::State& state) {
  monge problem = driver_problem();
  for (auto _ : state) problem.construit_marginale(cells);
  benchmark::DoNotOptimize(problem.marginale_y.data());
}
BENCHMARK(BM_ConstruitMarginale)->Unit(benchmark::kMillisecond);

void BM_ConstruitCout(benchmark::State& state) {
  monge problem = driver_problem();
  for (auto _ : state) problem.construit_cout(cells);
  benchmark::DoNotOptimize(problem.cout_xy.data());
}
BENCHMARK(BM_ConstruitCout)->Unit(benchmark::kMillisecond);

// The programme's description alone (rows, columns, names, matrix as C++ values).
void BM_DualDescribe(benchmark::State& state) {
  const monge& problem = discretised_problem();
  for (auto _ : state) {
    dual_sums sums{};
    const linear_programme p = dual_programme(problem, cells, sums);
    benchmark::DoNotOptimize(p.rows.data());
  }
}
BENCHMARK(BM_DualDescribe)->Unit(benchmark::kMillisecond);

// GLPK's own work to take the programme in (names, bounds, matrix), from a ready
// description.
void BM_DualLoadIntoGlpk(benchmark::State& state) {
  dual_sums sums{};
  const linear_programme p = dual_programme(discretised_problem(), cells, sums);
  for (auto _ : state) {
    const glpk_problem loaded(p);
    benchmark::DoNotOptimize(&loaded);
  }
  glpk_free_environment();
}
BENCHMARK(BM_DualLoadIntoGlpk)->Unit(benchmark::kMillisecond);

// The programme's description and its load into GLPK (rows, columns, bounds,
// names, matrix).
void BM_DualBuild(benchmark::State& state) {
  const monge& problem = discretised_problem();
  for (auto _ : state) {
    dual_sums sums{};
    const linear_programme p = dual_programme(problem, cells, sums);
    const glpk_problem loaded(p);
    benchmark::DoNotOptimize(&loaded);
  }
  glpk_free_environment();
}
BENCHMARK(BM_DualBuild)->Unit(benchmark::kMillisecond);

// The transportation problem behind the dual programme, with its basis tree: what
// the warm start adds before GLPK runs.
void BM_DualNetworkSimplex(benchmark::State& state) {
  dual_sums sums{};
  const linear_programme p = dual_programme(discretised_problem(), cells, sums);
  std::vector<double> a(cells), b(cells);
  for (int i = 0; i < cells; ++i) {
    a[i] = p.columns[i].objective;
    b[i] = p.columns[cells + i].objective;
  }
  const std::int64_t total = std::int64_t{1} << 40;
  for (auto _ : state) {
    const transportation_solution s = solve_transportation(
        proportional_integers(a, total), proportional_integers(b, total),
        [&p](std::size_t i, std::size_t j) { return p.rows[i * cells + j].bounds.upper; }, true);
    benchmark::DoNotOptimize(s.tree.data());
  }
}
BENCHMARK(BM_DualNetworkSimplex)->Unit(benchmark::kMillisecond);

void BM_DualWriteFile(benchmark::State& state) {
  work_in_scratch_folder();
  const silenced_stdout quiet;
  dual_sums sums{};
  {
    const glpk_problem loaded(dual_programme(discretised_problem(), cells, sums));
    for (auto _ : state) loaded.write_cplex("test_dual.lp");
  }
  glpk_free_environment();
}
BENCHMARK(BM_DualWriteFile)->Unit(benchmark::kMillisecond);

void solve_dual(benchmark::State& state, simplex_method method) {
  const silenced_stdout quiet;
  dual_sums sums{};
  const linear_programme p = dual_programme(discretised_problem(), cells, sums);
  double z = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      glpk_problem loaded(p);
      state.ResumeTiming();
      loaded.simplex(method);
      state.PauseTiming();
      z = loaded.objective_value();
    }
    glpk_free_environment();
    state.ResumeTiming();
  }
  state.counters["z"] = z;
}

void BM_DualSolveDualSimplex(benchmark::State& state) {
  solve_dual(state, simplex_method::dual_simplex);
}
BENCHMARK(BM_DualSolveDualSimplex)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DualSolveGlpkDefaults(benchmark::State& state) {
  solve_dual(state, simplex_method::glpk_defaults);
}
BENCHMARK(BM_DualSolveGlpkDefaults)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PrimalSolve(benchmark::State& state) {
  const silenced_stdout quiet;
  const linear_programme p = primal_programme(discretised_problem(), cells);
  double z = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      glpk_problem loaded(p);
      state.ResumeTiming();
      loaded.simplex(simplex_method::glpk_defaults);
      state.PauseTiming();
      z = loaded.objective_value();
    }
    glpk_free_environment();
    state.ResumeTiming();
  }
  state.counters["z"] = z;
}
BENCHMARK(BM_PrimalSolve)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PrimalSolveWarm(benchmark::State& state) {
  const silenced_stdout quiet;
  const linear_programme p = primal_programme(discretised_problem(), cells);
  double z = 0.0;
  for (auto _ : state) {
    {
      glpk_problem loaded = warm_started_primal(p, cells);
      loaded.simplex(simplex_method::glpk_defaults);
      z = loaded.objective_value();
    }
    glpk_free_environment();
  }
  state.counters["z"] = z;
}
BENCHMARK(BM_PrimalSolveWarm)->Unit(benchmark::kMillisecond)->Iterations(3);

// What primal(300) does: build, load, solve, write "test.lp", print.
void BM_PrimalCall(benchmark::State& state) {
  work_in_scratch_folder();
  const silenced_stdout quiet;
  monge problem = discretised_problem();
  for (auto _ : state) benchmark::DoNotOptimize(problem.primal(cells));
}
BENCHMARK(BM_PrimalCall)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole road of the transport program, from the three texts to "test.txt".
void BM_WholeRun(benchmark::State& state) {
  work_in_scratch_folder();
  const silenced_stdout quiet;
  double z = 0.0;
  for (auto _ : state) z = run_driver();
  state.counters["z"] = z;
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

namespace {

// The whole run of transport against what it replaces: a program that only loads
// the "test_dual.lp" the run wrote and solves it with GLPK's dual simplex (the
// same control parameters as dual()). Both are timed in each iteration; the
// counter ratio is whole run / bare load and solve, ratio_solve the same against
// the solve alone.
void BM_WholeRunVersusBareSolve(benchmark::State& state) {
  work_in_scratch_folder();
  const silenced_stdout quiet;
  using clock = std::chrono::steady_clock;
  double whole = 0.0, bare = 0.0, solve = 0.0;
  for (auto _ : state) {
    auto start = clock::now();
    run_driver();
    whole += std::chrono::duration<double>(clock::now() - start).count();

    start = clock::now();
    {
      glpk_problem read = glpk_problem::read_cplex("test_dual.lp");
      const auto solve_start = clock::now();
      read.simplex(simplex_method::dual_simplex);
      solve += std::chrono::duration<double>(clock::now() - solve_start).count();
      benchmark::DoNotOptimize(read.objective_value());
    }
    glpk_free_environment();
    bare += std::chrono::duration<double>(clock::now() - start).count();
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["whole_ms"] = 1e3 * whole / runs;
  state.counters["bare_ms"] = 1e3 * bare / runs;
  state.counters["ratio"] = whole / bare;
  state.counters["ratio_solve"] = whole / solve;
}
BENCHMARK(BM_WholeRunVersusBareSolve)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
