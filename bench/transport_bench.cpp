// The phases of one run of transport at the driver's 300 cells: the two
// discretisations, building the dual programme in GLPK, writing it, solving it
// with GLPK's dual simplex (what dual() does) and with GLPK's defaults (the
// primal simplex), the primal programme, and the whole run. GLPK's messages and
// the printed lines go to /dev/null while a benchmark runs; the files are written
// in a temporary folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "monge/dual.h"
#include "lp/glpk_adapter.h"
#include "monge/monge.h"
#include "monge/primal.h"

namespace {

constexpr int cells = 300;

monge driver_problem() {
  return monge(expression("1"), expression("(3/2)*(-(y^2)+1)"), expression("(x-y)^2"));
}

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
  for (auto _ : state) {
    monge problem(expression("1"), expression("(3/2)*(-(y^2)+1)"), expression("(x-y)^2"));
    problem.construit_marginale(cells);
    problem.construit_cout(cells);
    z = problem.dual(cells);
    std::ofstream summary("test.txt", std::ios::out | std::ios::trunc);
    summary << "x=["
            << "]";
  }
  state.counters["z"] = z;
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
