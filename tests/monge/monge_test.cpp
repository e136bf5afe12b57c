// The transport problem: enclosures of the discretisation against exact values,
// the layout of both linear programmes, their optima checked by LP certificates,
// the files GLPK writes, the refusals, and the transport program itself.
#include "monge/monge.h"

#include <gtest/gtest.h>
#include <mpfr.h>
#include <sys/wait.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "lp/detail/glpk_adapter.h"
#include "monge/detail/dual.h"
#include "monge/detail/primal.h"
#include "tests/support/boxes.h"
#include "tests/support/exact.h"
#include "tests/support/lp_certificate.h"

using namespace lp_detail;
using namespace monge_detail;

namespace {

constexpr double continuous_optimum = 2.0 / 105.0;

monge driver_problem() {
  return monge(expression("1"), expression("(3/2)*(-(y^2)+1)"), expression("(x-y)^2"));
}

monge discretised_driver_problem(int n) {
  monge problem = driver_problem();
  problem.construit_marginale(n);
  problem.construit_cout(n);
  return problem;
}

// Two cells per marginal with distinct bounds everywhere, so that every number of
// a programme shows where it came from.
monge hand_made_problem() {
  monge problem = driver_problem();
  problem.marginale_x = {interval(0.125, 0.375), interval(0.5, 0.75)};
  problem.marginale_y = {interval(0.25, 0.3125), interval(0.625, 0.875)};
  problem.cout_xy = {{interval(0.0, 1.0), interval(2.0, 3.0)},
                     {interval(4.0, 5.0), interval(6.0, 7.0)}};
  return problem;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string file_contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string z_line(double z) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "z = %f; ", z);
  return buffer;
}

// Runs the test inside a fresh temporary folder, so that the files GLPK writes in
// the working folder land there; the previous working folder is restored after.
class in_temp_folder : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "monge_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path previous_;
  std::filesystem::path folder_;
};

// Exact mass of 3/2·(1 - y²) on [a, b]: 3/2·(b - a) - 1/2·(b³ - a³).
exact second_density_mass(double a, double b) {
  const exact ea(a), eb(b);
  return exact(1.5) * (eb - ea) - exact(0.5) * (eb * eb * eb - ea * ea * ea);
}

// Exact range of (x - y)² over [a, b] × [c, d]: 0 when the intervals meet, else the
// square of the gap; at most the larger square of b - c and d - a.
std::pair<exact, exact> cost_range(double a, double b, double c, double d) {
  const exact lower_gap = exact(c) - exact(b);
  const exact upper_gap = exact(a) - exact(d);
  exact low(0.0);
  if (exact(0.0) < lower_gap) low = lower_gap * lower_gap;
  if (exact(0.0) < upper_gap) low = upper_gap * upper_gap;
  const exact s = exact(b) - exact(c);
  const exact t = exact(d) - exact(a);
  const exact high = s * s < t * t ? t * t : s * s;
  return {low, high};
}

// Solves p in GLPK and checks the solution by its certificate; returns the
// optimum.
double certified_optimum(const linear_programme& p, simplex_method method) {
  double z = 0.0;
  {
    glpk_problem problem(p);
    testing::internal::CaptureStdout();
    problem.simplex(method);
    testing::internal::GetCapturedStdout();
    const certificate c = certify(p, problem.column_values(), problem.row_duals());
    z = problem.objective_value();
    EXPECT_LT(c.primal_violation, 1e-12);
    EXPECT_LT(c.dual_violation, 1e-12);
    EXPECT_NEAR(c.primal_objective, z, 1e-12);
    EXPECT_NEAR(c.dual_objective, z, 1e-12);
  }
  glpk_free_environment();
  return z;
}

std::vector<std::tuple<int, int, double>> sorted_entries(const linear_programme& p) {
  std::vector<std::tuple<int, int, double>> entries;
  for (const lp_entry& e : p.entries) entries.emplace_back(e.row, e.column, e.value);
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The file GLPK wrote holds the same rows, columns, bounds, objective and matrix
// as p; numbers go through 15 significant digits of text, hence the tolerance.
void expect_file_holds(const std::string& path, const linear_programme& p) {
  {
    testing::internal::CaptureStdout();
    const glpk_problem read = glpk_problem::read_cplex(path);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(read.loaded());
    const linear_programme back = read.contents();
    EXPECT_EQ(back.maximise, p.maximise);
    ASSERT_EQ(back.rows.size(), p.rows.size());
    ASSERT_EQ(back.columns.size(), p.columns.size());
    for (std::size_t r = 0; r < p.rows.size(); ++r) {
      SCOPED_TRACE(p.rows[r].name);
      EXPECT_EQ(back.rows[r].name, p.rows[r].name);
      EXPECT_EQ(back.rows[r].bounds.kind, p.rows[r].bounds.kind);
      EXPECT_NEAR(back.rows[r].bounds.upper, p.rows[r].bounds.upper, 1e-14);
      EXPECT_NEAR(back.rows[r].bounds.lower, p.rows[r].bounds.lower, 1e-14);
    }
    for (std::size_t j = 0; j < p.columns.size(); ++j) {
      SCOPED_TRACE(p.columns[j].name);
      EXPECT_EQ(back.columns[j].name, p.columns[j].name);
      EXPECT_EQ(back.columns[j].bounds.kind, p.columns[j].bounds.kind);
      EXPECT_NEAR(back.columns[j].objective, p.columns[j].objective, 1e-14);
    }
    EXPECT_EQ(sorted_entries(back), sorted_entries(p));
  }
  glpk_free_environment();
  EXPECT_NE(file_contents(path).find("\\* Problem: " + p.name + " *\\"), std::string::npos);
}

// Reads an LP file back with GLPK's reader and solves it.
double optimum_of_file(const std::string& path, simplex_method method) {
  double z = std::nan("");
  {
    testing::internal::CaptureStdout();
    glpk_problem read = glpk_problem::read_cplex(path);
    if (read.loaded()) {
      read.simplex(method);
      z = read.objective_value();
    }
    testing::internal::GetCapturedStdout();
  }
  glpk_free_environment();
  return z;
}

// ---------------------------------------------------------------- discretisation

TEST(Discretisation, EveryEnclosureHoldsTheExactValue) {
  const int n = 300;
  const monge problem = discretised_driver_problem(n);
  ASSERT_EQ(problem.marginale_x.size(), static_cast<std::size_t>(n));
  ASSERT_EQ(problem.marginale_y.size(), static_cast<std::size_t>(n));
  ASSERT_EQ(problem.cout_xy.size(), static_cast<std::size_t>(n));

  domain unit;
  unit.intervals["t"] = interval(0.0, 1.0);
  const mesh cells(unit, n);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE("cell " + std::to_string(i));
    const double a = cells.cells[i].intervals.at("t").inf();
    const double b = cells.cells[i].intervals.at("t").sup();
    EXPECT_TRUE((exact(b) - exact(a)).inside(problem.marginale_x[i]));
    EXPECT_TRUE(second_density_mass(a, b).inside(problem.marginale_y[i]));
    // The uniform density is enclosed by a point: only rounding widens its mass.
    EXPECT_LT(problem.marginale_x[i].width(), 1e-15);
    // The second density decreases, and so do both bounds of its masses.
    if (i > 0) {
      EXPECT_LT(problem.marginale_y[i].inf(), problem.marginale_y[i - 1].inf());
      EXPECT_LT(problem.marginale_y[i].sup(), problem.marginale_y[i - 1].sup());
    }
    ASSERT_EQ(problem.cout_xy[i].size(), static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
      const double c = cells.cells[j].intervals.at("t").inf();
      const double d = cells.cells[j].intervals.at("t").sup();
      const auto [low, high] = cost_range(a, b, c, d);
      ASSERT_TRUE(low.inside(problem.cout_xy[i][j])) << "pair " << i << ", " << j;
      ASSERT_TRUE(high.inside(problem.cout_xy[i][j])) << "pair " << i << ", " << j;
    }
  }
}

// With mu = 1 and n = 5 the first cell is [0, s] with s the double nearest to
// 0.2; its mass is s itself, which a sum of rounded sub-cell widths can miss.
TEST(Discretisation, UniformMassHoldsTheExactCellWidth) {
  const int counts[] = {1, 3, 5, 7, 49, 98};
  for (const int n : counts) {
    SCOPED_TRACE("n = " + std::to_string(n));
    monge problem = driver_problem();
    problem.construit_marginale(n);
    domain unit;
    unit.intervals["x"] = interval(0.0, 1.0);
    const mesh cells(unit, n);
    for (int i = 0; i < n; ++i) {
      const interval& side = cells.cells[i].intervals.at("x");
      EXPECT_TRUE((exact(side.sup()) - exact(side.inf())).inside(problem.marginale_x[i]))
          << "cell " << i;
      EXPECT_LT(problem.marginale_x[i].width(), 1e-15);
    }
  }
}

// Exact mass on [a, b] of each density of the table below, in closed form.
exact mass_of_one(double a, double b) {
  return exact(b) - exact(a);
}
exact mass_of_exp(double a, double b) {
  return exact(b).map(mpfr_exp) - exact(a).map(mpfr_exp);
}
// 2/3 t^(3/2)
exact mass_of_sqrt(double a, double b) {
  const exact ea(a), eb(b);
  return exact(2.0) / exact(3.0) * (eb * eb.map(mpfr_sqrt) - ea * ea.map(mpfr_sqrt));
}
// t²/2 - t/2: negative on the lower half, positive on the upper.
exact mass_of_affine(double a, double b) {
  const exact ea(a), eb(b);
  return exact(0.5) * (eb * eb - ea * ea) - exact(0.5) * (eb - ea);
}
// sin(3t)/3
exact mass_of_cos(double a, double b) {
  return (exact(3.0 * b).map(mpfr_sin) - exact(3.0 * a).map(mpfr_sin)) / exact(3.0);
}
// ln(1 + t)
exact mass_of_reciprocal(double a, double b) {
  return (exact(1.0) + exact(b)).map(mpfr_log) - (exact(1.0) + exact(a)).map(mpfr_log);
}
// t⁴/4
exact mass_of_cube(double a, double b) {
  const exact ea(a), eb(b);
  return (eb * eb * eb * eb - ea * ea * ea * ea) / exact(4.0);
}

// Every mass enclosure holds the exact mass of its density on its cell (the
// cell's bounds as the mesh gives them), for densities of both signs and shapes,
// at every count up to 60, at every count up to 400 whose mesh of [0, 1] needs its last
// bound mended, and at the driver's count. Each problem carries two densities,
// one per marginal.
TEST(Discretisation, EveryMassEnclosureHoldsTheExactMass) {
  struct Density {
    const char* name;
    const char* x_text;
    const char* y_text;
    exact (*mass)(double, double);
  };
  const Density densities[] = {
      {"uniform", "1", "1", mass_of_one},
      {"driver", "(3/2)*(-(x^2)+1)", "(3/2)*(-(y^2)+1)", second_density_mass},
      {"exp", "exp(x)", "exp(y)", mass_of_exp},
      {"sqrt", "sqrt(x)", "sqrt(y)", mass_of_sqrt},
      {"affine", "x-0.5", "y-0.5", mass_of_affine},
      {"cos", "cos(3*x)", "cos(3*y)", mass_of_cos},
      {"reciprocal", "1/(1+x)", "1/(1+y)", mass_of_reciprocal},
      {"cube", "x^3", "y^3", mass_of_cube},
  };
  std::vector<int> counts;
  for (int n = 1; n <= 60; ++n) counts.push_back(n);
  for (const int n : {98,  103, 107, 161, 187, 196, 197, 206, 214, 237, 239,
                      249, 253, 300, 322, 347, 374, 389, 392, 394, 400}) {
    counts.push_back(n);
  }
  for (std::size_t k = 0; k + 1 < std::size(densities); k += 2) {
    const Density& first = densities[k];
    const Density& second = densities[k + 1];
    monge problem(expression(first.x_text), expression(second.y_text), expression("0"));
    for (const int n : counts) {
      problem.construit_marginale(n);
      domain unit;
      unit.intervals["t"] = interval(0.0, 1.0);
      const mesh cells(unit, n);
      ASSERT_EQ(problem.marginale_x.size(), static_cast<std::size_t>(n));
      ASSERT_EQ(problem.marginale_y.size(), static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        const double a = cells.cells[i].intervals.at("t").inf();
        const double b = cells.cells[i].intervals.at("t").sup();
        ASSERT_TRUE(first.mass(a, b).inside(problem.marginale_x[i]))
            << first.name << ", n = " << n << ", cell " << i;
        ASSERT_TRUE(second.mass(a, b).inside(problem.marginale_y[i]))
            << second.name << ", n = " << n << ", cell " << i;
      }
    }
  }
}

// The masses as first defined, box by box: the mesh of [0, 1] in var into n
// cells, each cell meshed into 300 sub-cells, Evalue of the density on each
// sub-cell's box times the outward width of the sub-cell within its cell,
// summed outward in mesh order.
std::vector<interval> masses_box_by_box(expression density, const std::string& var, int n) {
  domain unit;
  unit.intervals[var] = interval(0.0, 1.0);
  std::vector<interval> masses;
  for (const domain& cell : mesh(unit, n).cells) {
    const double hi = cell.intervals.at(var).sup();
    interval mass;
    for (const domain& piece : mesh(cell, 300).cells) {
      const interval& side = piece.intervals.at(var);
      mass = mass +
             density.Evalue(piece) * (interval(std::min(side.sup(), hi)) - interval(side.inf()));
    }
    masses.push_back(mass);
  }
  return masses;
}

// The costs as first defined: Evalue of the cost on the direct sum of the x cell's
// box and the y cell's box.
std::vector<std::vector<interval>> costs_box_by_box(expression cost, int n) {
  domain x_unit;
  x_unit.intervals["x"] = interval(0.0, 1.0);
  domain y_unit;
  y_unit.intervals["y"] = interval(0.0, 1.0);
  std::vector<std::vector<interval>> costs;
  for (const domain& x_cell : mesh(x_unit, n).cells) {
    costs.emplace_back();
    for (const domain& y_cell : mesh(y_unit, n).cells) {
      costs.back().push_back(cost.Evalue(x_cell.direct_sum(y_cell)));
    }
  }
  return costs;
}

// The discretisation walks the mesh's pieces without a box for each and evaluates
// compiled programs; every mass and every cost must stay what the box-by-box
// definition gives, bit for bit, for densities and costs of every kind of record
// (constants only, powers, elementary functions, quotients, a variable the
// density does not name), at counts whose last cell bound is mended and at the
// driver's count.
TEST(Discretisation, MassesAndCostsAreThoseOfTheBoxByBoxDefinitionBitForBit) {
  struct Problem {
    const char* mu;
    const char* nu;
    const char* cost;
  };
  const Problem problems[] = {
      {"1", "(3/2)*(-(y^2)+1)", "(x-y)^2"},
      {"exp(x)/(1+x)", "sqrt(y)*cos(3*y)", "sqrt(sqr(x-y))"},
      {"x^3-0.5", "y", "sin(x)*exp(y)+x/(1+y)"},
      {"z+1", "2.5", "x*x+y^(-2)"},
  };
  for (const Problem& p : problems) {
    monge problem(expression(p.mu), expression(p.nu), expression(p.cost));
    for (const int n : {1, 2, 7, 98, 103, 300}) {
      SCOPED_TRACE(std::string(p.mu) + ", " + p.nu + ", " + p.cost + ", n = " + std::to_string(n));
      problem.construit_marginale(n);
      const std::vector<interval> mu_masses = masses_box_by_box(expression(p.mu), "x", n);
      const std::vector<interval> nu_masses = masses_box_by_box(expression(p.nu), "y", n);
      ASSERT_EQ(problem.marginale_x.size(), mu_masses.size());
      ASSERT_EQ(problem.marginale_y.size(), nu_masses.size());
      for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(same_interval(problem.marginale_x[i], mu_masses[i])) << "x cell " << i;
        ASSERT_TRUE(same_interval(problem.marginale_y[i], nu_masses[i])) << "y cell " << i;
      }
      if (n > 103) continue;  // the costs' pairs grow as n²; the smaller counts cover them
      problem.construit_cout(n);
      const std::vector<std::vector<interval>> costs = costs_box_by_box(expression(p.cost), n);
      ASSERT_EQ(problem.cout_xy.size(), costs.size());
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(problem.cout_xy[i].size(), costs[i].size());
        for (int j = 0; j < n; ++j) {
          ASSERT_TRUE(same_interval(problem.cout_xy[i][j], costs[i][j]))
              << "pair " << i << ", " << j;
        }
      }
    }
  }
}

TEST(Discretisation, SmallCountsAndRepeatedCalls) {
  monge problem = driver_problem();
  problem.construit_marginale(1);
  problem.construit_cout(1);
  ASSERT_EQ(problem.marginale_x.size(), 1u);
  ASSERT_EQ(problem.marginale_y.size(), 1u);
  ASSERT_EQ(problem.cout_xy.size(), 1u);
  ASSERT_EQ(problem.cout_xy[0].size(), 1u);
  EXPECT_TRUE(exact(1.0).inside(problem.marginale_x[0]));
  EXPECT_TRUE(exact(1.0).inside(problem.marginale_y[0]));
  EXPECT_EQ(problem.cout_xy[0][0].inf(), 0.0);
  EXPECT_EQ(problem.cout_xy[0][0].sup(), 1.0);

  // A later call replaces the lists.
  problem.construit_marginale(4);
  problem.construit_cout(4);
  problem.construit_marginale(2);
  problem.construit_cout(2);
  EXPECT_EQ(problem.marginale_x.size(), 2u);
  EXPECT_EQ(problem.marginale_y.size(), 2u);
  ASSERT_EQ(problem.cout_xy.size(), 2u);
  EXPECT_EQ(problem.cout_xy[1].size(), 2u);

  problem.construit_marginale(0);
  problem.construit_cout(0);
  EXPECT_TRUE(problem.marginale_x.empty());
  EXPECT_TRUE(problem.marginale_y.empty());
  EXPECT_TRUE(problem.cout_xy.empty());
}

// ---------------------------------------------------------------- programme layout

struct layout_row {
  const char* name;
  bound_kind kind;
  double lower;
  double upper;
};
struct layout_column {
  const char* name;
  bound_kind kind;
  double objective;
};

void expect_layout(const linear_programme& p, const std::vector<layout_row>& rows,
                   const std::vector<layout_column>& columns,
                   const std::vector<std::pair<int, int>>& entries_one_based) {
  ASSERT_EQ(p.rows.size(), rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE(rows[r].name);
    EXPECT_EQ(p.rows[r].name, rows[r].name);
    EXPECT_EQ(p.rows[r].bounds.kind, rows[r].kind);
    if (has_lower(rows[r].kind)) {
      EXPECT_EQ(p.rows[r].bounds.lower, rows[r].lower);
    }
    if (has_upper(rows[r].kind)) {
      EXPECT_EQ(p.rows[r].bounds.upper, rows[r].upper);
    }
  }
  ASSERT_EQ(p.columns.size(), columns.size());
  for (std::size_t j = 0; j < columns.size(); ++j) {
    SCOPED_TRACE(columns[j].name);
    EXPECT_EQ(p.columns[j].name, columns[j].name);
    EXPECT_EQ(p.columns[j].bounds.kind, columns[j].kind);
    if (has_lower(columns[j].kind)) {
      EXPECT_EQ(p.columns[j].bounds.lower, 0.0);
    }
    EXPECT_EQ(p.columns[j].objective, columns[j].objective);
  }
  ASSERT_EQ(p.entries.size(), entries_one_based.size());
  for (std::size_t k = 0; k < entries_one_based.size(); ++k) {
    SCOPED_TRACE("entry " + std::to_string(k + 1));
    EXPECT_EQ(p.entries[k].row + 1, entries_one_based[k].first);
    EXPECT_EQ(p.entries[k].column + 1, entries_one_based[k].second);
    EXPECT_EQ(p.entries[k].value, 1.0);
  }
}

class programme_layout : public in_temp_folder {};

TEST_F(programme_layout, DualForOneAndTwoCells) {
  const monge problem = hand_made_problem();
  {
    SCOPED_TRACE("n = 1");
    dual_sums sums{};
    const linear_programme p = dual_programme(problem, 1, sums);
    EXPECT_EQ(p.name, "dual_relache");
    EXPECT_TRUE(p.maximise);
    EXPECT_EQ(sums.sx, 0.375);
    EXPECT_EQ(sums.sy, 0.3125);
    const double a1 = (0.3125 - 0.375) / 1.0 + 0.375;
    EXPECT_EQ(sums.sum_a, a1);
    expect_layout(p, {{"contrainte_1_1", bound_kind::upper, 0.0, 1.0}},
                  {{"phi_1", bound_kind::free, a1}, {"psi_1", bound_kind::free, 0.3125}},
                  {{1, 1}, {1, 2}});
  }
  {
    SCOPED_TRACE("n = 2");
    dual_sums sums{};
    const linear_programme p = dual_programme(problem, 2, sums);
    const double sx = 0.375 + 0.75;
    const double sy = 0.3125 + 0.875;
    const double a1 = (sy - sx) / 2.0 + 0.375;
    const double a2 = (sy - sx) / 2.0 + 0.75;
    EXPECT_EQ(sums.sx, sx);
    EXPECT_EQ(sums.sy, sy);
    EXPECT_EQ(sums.sum_a, a1 + a2);
    expect_layout(p,
                  {{"contrainte_1_1", bound_kind::upper, 0.0, 1.0},
                   {"contrainte_1_2", bound_kind::upper, 0.0, 3.0},
                   {"contrainte_2_1", bound_kind::upper, 0.0, 5.0},
                   {"contrainte_2_2", bound_kind::upper, 0.0, 7.0}},
                  {{"phi_1", bound_kind::free, a1},
                   {"phi_2", bound_kind::free, a2},
                   {"psi_1", bound_kind::free, 0.3125},
                   {"psi_2", bound_kind::free, 0.875}},
                  {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {1, 3}, {2, 4}, {3, 3}, {4, 4}});

    // What GLPK writes holds the same programme.
    {
      testing::internal::CaptureStdout();
      const glpk_problem loaded(p);
      EXPECT_EQ(loaded.write_cplex("layout.lp"), 0);
      testing::internal::GetCapturedStdout();
    }
    glpk_free_environment();
    expect_file_holds("layout.lp", p);
  }
}

TEST_F(programme_layout, PrimalForOneAndTwoCells) {
  const monge problem = hand_made_problem();
  const auto db = bound_kind::double_bounded;
  {
    SCOPED_TRACE("n = 1");
    const linear_programme p = primal_programme(problem, 1);
    EXPECT_EQ(p.name, "primal_relache");
    EXPECT_FALSE(p.maximise);
    expect_layout(
        p, {{"contrainte_X_1", db, 0.125, 0.375 + 1e-12}, {"contrainte_Y_1", db, 0.25, 0.3125}},
        {{"z1_1", bound_kind::lower, 0.0}}, {{1, 1}, {2, 1}});
  }
  {
    SCOPED_TRACE("n = 2");
    const linear_programme p = primal_programme(problem, 2);
    expect_layout(p,
                  {{"contrainte_X_1", db, 0.125, 0.375 + 1e-12},
                   {"contrainte_X_2", db, 0.5, 0.75 + 1e-12},
                   {"contrainte_Y_1", db, 0.25, 0.3125},
                   {"contrainte_Y_2", db, 0.625, 0.875}},
                  {{"z1_1", bound_kind::lower, 0.0},
                   {"z1_2", bound_kind::lower, 2.0},
                   {"z2_1", bound_kind::lower, 4.0},
                   {"z2_2", bound_kind::lower, 6.0}},
                  {{1, 1}, {1, 2}, {2, 3}, {2, 4}, {3, 1}, {3, 3}, {4, 2}, {4, 4}});
  }
}

// ---------------------------------------------------------------- runs and optima

class programme_run : public in_temp_folder {};

TEST_F(programme_run, DualPrintsSumsThenGlpkThenTheOptimum) {
  struct case_ {
    const char* name;
    std::vector<interval> x;
    std::vector<interval> y;
    const char* shift_line;  // the fourth printed line
  };
  const std::vector<case_> cases = {
      {"different totals",
       {interval(0.125, 0.375), interval(0.5, 0.75)},
       {interval(0.25, 0.3125), interval(0.625, 0.875)},
       nullptr},
      {"equal totals",
       {interval(0.125, 0.25), interval(0.5, 0.75)},
       {interval(0.25, 0.5), interval(0.25, 0.5)},
       "0"},
  };
  for (const case_& c : cases) {
    SCOPED_TRACE(c.name);
    monge problem = hand_made_problem();
    problem.marginale_x = c.x;
    problem.marginale_y = c.y;
    dual_sums sums{};
    const linear_programme p = dual_programme(problem, 2, sums);
    std::filesystem::remove("test_dual.lp");

    testing::internal::CaptureStdout();
    const double z = problem.dual(2);
    const std::vector<std::string> out = lines_of(testing::internal::GetCapturedStdout());

    ASSERT_GE(out.size(), 6u);
    std::ostringstream expected;
    expected << sums.sx << '\n' << sums.sy << '\n' << sums.sum_a << '\n' << sums.sy - sums.sum_a;
    EXPECT_EQ(out[0] + '\n' + out[1] + '\n' + out[2] + '\n' + out[3], expected.str());
    if (c.shift_line != nullptr) {
      EXPECT_EQ(out[3], c.shift_line);
      for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(p.columns[i].objective, c.x[i].sup());
    }
    EXPECT_EQ(out[4], "Writing problem data to 'test_dual.lp'...");
    EXPECT_EQ(out.back(), z_line(z));
    EXPECT_NEAR(z, certified_optimum(p, simplex_method::glpk_defaults), 1e-12);
    expect_file_holds("test_dual.lp", p);
  }
}

// Keeps a stream's format for a test that changes it, and gives it back.
class format_kept {
 public:
  explicit format_kept(std::ostream& stream) : stream_(stream) { saved_.copyfmt(stream); }
  ~format_kept() { stream_.copyfmt(saved_); }

 private:
  std::ostream& stream_;
  std::ios saved_{nullptr};
};

// The lines dual and primal print are their own, whatever format the caller left
// on std::cout and std::cerr: the sums were printed in fixed notation with 17
// digits and a sign, and primal's n and a refusal's count in hexadecimal ("a"
// for 10).
TEST_F(programme_run, PrintedLinesIgnoreTheCallersStreamFormat) {
  monge problem = hand_made_problem();  // exact sums: Sx = 1.125, Sy = 1.1875
  const format_kept kept_out(std::cout);
  const format_kept kept_err(std::cerr);
  testing::internal::CaptureStdout();
  std::cout << std::hex << std::showpos << std::fixed << std::setprecision(17) << std::uppercase;
  const double dual_z = problem.dual(2);
  std::cout << std::setw(12);
  problem.primal(2);
  const std::vector<std::string> out = lines_of(testing::internal::GetCapturedStdout());

  ASSERT_GE(out.size(), 4u);
  // a_i = 1/32 + the upper x masses: 0.40625 and 0.78125, summing to Sy exactly.
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 4),
            std::vector<std::string>({"1.125", "1.1875", "1.1875", "0"}));
  const auto dual_end = std::find(out.begin(), out.end(), z_line(dual_z));
  ASSERT_NE(dual_end, out.end());
  ASSERT_NE(dual_end + 1, out.end());
  EXPECT_EQ(*(dual_end + 1), "2");

  // A refusal names the count in decimal too (it read "dual(11)").
  std::cerr << std::hex << std::setw(30);
  testing::internal::CaptureStderr();
  problem.dual(17);
  EXPECT_EQ(
      testing::internal::GetCapturedStderr().rfind("ERREUR: dual(17): marginale_x holds 2 ", 0),
      0u);
}

TEST_F(programme_run, DriverDataAtModerateCountsIsCertifiedAndBracketsTheContinuousValue) {
  for (const int n : {1, 2, 7, 30}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    monge problem = discretised_driver_problem(n);

    testing::internal::CaptureStdout();
    const double dual_z = problem.dual(n);
    const double primal_z = problem.primal(n);
    const std::vector<std::string> out = lines_of(testing::internal::GetCapturedStdout());

    dual_sums sums{};
    const linear_programme dual_p = dual_programme(problem, n, sums);
    const linear_programme primal_p = primal_programme(problem, n);
    EXPECT_NEAR(dual_z, certified_optimum(dual_p, simplex_method::dual_simplex), 1e-12);
    EXPECT_NEAR(primal_z, certified_optimum(primal_p, simplex_method::glpk_defaults), 1e-12);
    // The dual programme is built from upper cost bounds and the primal one from
    // lower bounds, with the exact cell masses inside its ranges.
    EXPECT_GT(dual_z, continuous_optimum);
    EXPECT_LE(primal_z, continuous_optimum);

    // primal prints n alone first, right after dual's last line.
    const auto dual_end = std::find(out.begin(), out.end(), z_line(dual_z));
    ASSERT_NE(dual_end, out.end());
    ASSERT_NE(dual_end + 1, out.end());
    EXPECT_EQ(*(dual_end + 1), std::to_string(n));
    EXPECT_EQ(out.back(), z_line(primal_z));

    // Both files, read back by GLPK and solved, give the same optima.
    EXPECT_NEAR(optimum_of_file("test_dual.lp", simplex_method::dual_simplex), dual_z, 1e-12);
    EXPECT_NEAR(optimum_of_file("test.lp", simplex_method::glpk_defaults), primal_z, 1e-12);
  }
}

// GLPK's iteration count on its last progress line ("*   575: obj = ..." or
// "    599: sum = ..."), or -1.
int last_iteration(const std::vector<std::string>& lines) {
  int count = -1;
  for (const std::string& line : lines) {
    const std::size_t digits = line.find_first_not_of(" *#");
    if (digits == std::string::npos) continue;
    const std::size_t colon = line.find_first_not_of("0123456789", digits);
    if (colon == digits || colon == std::string::npos) continue;
    const std::string rest = line.substr(colon);
    if (rest.rfind(": obj =", 0) == 0 || rest.rfind(": sum =", 0) == 0) {
      count = std::stoi(line.substr(digits, colon - digits));
    }
  }
  return count;
}

TEST(warm_start, BothProgrammesStartNearTheirOptimumAndEndOnACertifiedOne) {
  struct case_ {
    const char* name;
    const char* mu;
    const char* nu;
    const char* cost;
    int n;
  };
  const std::vector<case_> cases = {
      {"the driver's data", "1", "(3/2)*(-(y^2)+1)", "(x-y)^2", 60},
      {"a concave cost", "1", "2*y", "sqrt(sqr(x-y)+1/100)", 25},
      {"a cost full of ties", "2*x", "1", "1", 12},
      {"a product cost", "6*x*(1-x)", "(3/2)*(-(y^2)+1)", "x*y", 20},
      {"a negative cost", "1", "2*y", "-((x-y)^2)", 15},
      {"costs from 1 to 5e8", "1", "1", "exp(20*x*y)", 18},
      {"one cell", "1", "1", "(x-y)^2", 1},
  };
  for (const case_& c : cases) {
    SCOPED_TRACE(c.name);
    monge problem(expression(c.mu), expression(c.nu), expression(c.cost));
    problem.construit_marginale(c.n);
    problem.construit_cout(c.n);
    dual_sums sums{};
    const linear_programme dual_p = dual_programme(problem, c.n, sums);
    const linear_programme primal_p = primal_programme(problem, c.n);
    const double cold_dual = certified_optimum(dual_p, simplex_method::dual_simplex);
    const double cold_primal = certified_optimum(primal_p, simplex_method::glpk_defaults);

    for (const bool dual_side : {true, false}) {
      SCOPED_TRACE(dual_side ? "dual" : "primal");
      const linear_programme& p = dual_side ? dual_p : primal_p;
      {
        glpk_problem warm = dual_side ? warm_started_dual(p, c.n) : warm_started_primal(p, c.n);
        testing::internal::CaptureStdout();
        warm.simplex(dual_side ? simplex_method::dual_simplex : simplex_method::glpk_defaults);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(warm.status(), solution_status::optimal);
        const certificate cert = certify(p, warm.column_values(), warm.row_duals());
        EXPECT_LT(cert.primal_violation, 1e-12);
        EXPECT_LT(cert.dual_violation, 1e-12);
        EXPECT_NEAR(cert.primal_objective, warm.objective_value(), 1e-12);
        EXPECT_NEAR(cert.dual_objective, warm.objective_value(), 1e-12);
        EXPECT_NEAR(warm.objective_value(), dual_side ? cold_dual : cold_primal, 1e-12);
        // Both bases are the transportation optimum itself, up to the network's
        // integer scaling: GLPK only has to confirm it.
        EXPECT_LE(warm.iterations(), 2);
      }
      glpk_free_environment();
    }
  }
}

TEST_F(programme_run, PointMassesAreSolvedRatherThanRejected) {
  // GLPK's simplex refuses a double-bounded row whose bounds are equal; a mass
  // enclosed by a point must still be transported.
  monge problem = hand_made_problem();
  problem.marginale_y = {interval(0.3125, 0.3125), interval(0.625, 0.625)};
  testing::internal::CaptureStdout();
  const double z = problem.primal(2);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("incorrect bounds"), std::string::npos) << out;
  EXPECT_NE(out.find("OPTIMAL LP SOLUTION FOUND"), std::string::npos) << out;
  EXPECT_NEAR(z, certified_optimum(primal_programme(problem, 2), simplex_method::glpk_defaults),
              1e-12);
  EXPECT_GT(z, 0.0);
}

TEST_F(programme_run, NoCellsGiveAnEmptyProgramme) {
  monge problem = discretised_driver_problem(0);
  testing::internal::CaptureStdout();
  const double dual_z = problem.dual(0);
  const double primal_z = problem.primal(0);
  const std::vector<std::string> out = lines_of(testing::internal::GetCapturedStdout());
  EXPECT_EQ(dual_z, 0.0);
  EXPECT_EQ(primal_z, 0.0);
  ASSERT_GE(out.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 4),
            std::vector<std::string>({"0", "0", "0", "0"}));
  const auto dual_end = std::find(out.begin(), out.end(), "z = 0.000000; ");
  ASSERT_NE(dual_end, out.end());
  ASSERT_NE(dual_end + 1, out.end());
  EXPECT_EQ(*(dual_end + 1), "0");
  EXPECT_EQ(out.back(), "z = 0.000000; ");
  EXPECT_TRUE(std::filesystem::exists("test_dual.lp"));
  EXPECT_TRUE(std::filesystem::exists("test.lp"));
}

// ---------------------------------------------------------------- refusals

class refusals : public in_temp_folder {};

TEST_F(refusals, ListsShorterThanTheCountBuildNothing) {
  struct case_ {
    const char* name;
    int discretised;  // count the lists were built for (-1: never built)
    int n;
    std::function<void(monge&)> spoil;
    const char* names;  // what the message must name
  };
  const std::vector<case_> cases = {
      {"nothing discretised", -1, 3, [](monge&) {}, "marginale_x holds 0 entries, fewer than 3"},
      {"discretised for fewer cells", 2, 3, [](monge&) {},
       "marginale_x holds 2 entries, fewer than 3"},
      {"masses only", -1, 2, [](monge& m) { m.construit_marginale(2); },
       "cout_xy holds 0 rows, fewer than 2"},
      {"short y masses", 3, 3, [](monge& m) { m.marginale_y.pop_back(); },
       "marginale_y holds 2 entries"},
      {"short cost row", 3, 3, [](monge& m) { m.cout_xy[1].pop_back(); },
       "cout_xy[1] holds 2 entries"},
      {"negative count", 3, -1, [](monge&) {}, "negative"},
      // GLPK aborts the process past 10^8 rows or columns: refused before the
      // lists are even read (they would hold 1.6 GB of costs).
      {"more cells than GLPK takes", -1, 10001, [](monge&) {}, "100020001 "},
      {"2n² beyond the int range", -1, 32768, [](monge&) {}, "more than GLPK takes (100000000)"},
  };
  for (const case_& c : cases) {
    for (const char* operation : {"dual", "primal"}) {
      SCOPED_TRACE(std::string(c.name) + ", " + operation);
      monge problem = driver_problem();
      if (c.discretised >= 0) {
        problem.construit_marginale(c.discretised);
        problem.construit_cout(c.discretised);
      }
      c.spoil(problem);

      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      const double z = operation == std::string("dual") ? problem.dual(c.n) : problem.primal(c.n);
      const std::string err = testing::internal::GetCapturedStderr();
      const std::string out = testing::internal::GetCapturedStdout();

      EXPECT_TRUE(std::isnan(z));
      EXPECT_EQ(out, "");
      ASSERT_EQ(lines_of(err).size(), 1u) << err;
      EXPECT_EQ(
          err.rfind(std::string("ERREUR: ") + operation + "(" + std::to_string(c.n) + "): ", 0), 0u)
          << err;
      EXPECT_NE(err.find(c.names), std::string::npos) << err;
      EXPECT_FALSE(std::filesystem::exists("test_dual.lp"));
      EXPECT_FALSE(std::filesystem::exists("test.lp"));
    }
  }
}

// A bound that is infinite or NaN cannot go into a programme: GLPK writes it as
// "inf", cannot read that file back, and reports a meaningless optimum. The dual
// reads only upper bounds, the primal both bounds of the masses and the lower
// bounds of the costs, so each refuses exactly the bounds it would read.
TEST_F(refusals, BoundsThatAreNotFiniteBuildNothing) {
  struct case_ {
    const char* name;
    const char* mu;
    const char* cost;
    int n;
    std::function<void(monge&)> spoil;
    const char* dual_names;    // what the dual's message names; nullptr: it solves
    const char* primal_names;  // the same for the primal
  };
  const auto keep = [](monge&) {};
  const std::vector<case_> cases = {
      // (x - y) holds 0 on every diagonal pair: its reciprocal is the whole line.
      {"cost 1/(x-y)", "1", "1/(x-y)", 2, keep, "the upper bound of cout_xy[0][0] is inf",
       "the lower bound of cout_xy[0][0] is -inf"},
      // 1/x over the first sub-cell [0, s] is [1/s, +inf].
      {"density 1/x", "1/x", "(x-y)^2", 2, keep, "the upper bound of marginale_x[0] is inf",
       "the upper bound of marginale_x[0] is inf"},
      {"empty y mass", "1", "(x-y)^2", 3, [](monge& m) { m.marginale_y[1] = interval::empty(); },
       "marginale_y[1] is empty", "marginale_y[1] is empty"},
      {"unbounded below x mass", "1", "(x-y)^2", 3,
       [](monge& m) { m.marginale_x[2] = interval(-INFINITY, 0.5); }, nullptr,
       "the lower bound of marginale_x[2] is -inf"},
      {"unbounded above cost", "1", "(x-y)^2", 3,
       [](monge& m) { m.cout_xy[1][0] = interval(0.5, INFINITY); },
       "the upper bound of cout_xy[1][0] is inf", nullptr},
      // Every bound is within GLPK's range (1e149 at most), but the dual's shift
      // (Sy - Sx)/n = 5e148 takes a_1 past it. (Masses of 1e308 made Sx inf and
      // every a_i NaN; GLPK called that NaN optimal.) The primal reads the same
      // masses and solves.
      {"objective coefficient past GLPK's range", "1", "(x-y)^2", 2,
       [](monge& m) {
         m.marginale_x = {interval(0, 1e149), interval(0, 0)};
         m.marginale_y = {interval(0, 1e149), interval(0, 1e149)};
       },
       "the objective coefficient of phi_1, (Sy - Sx)/n + the upper bound of marginale_x[0], is "
       "1.5e+149 (Sx = 1e+149, Sy = 2e+149)",
       nullptr},
      // GLPK's own mark of a missing bound: two costs of upper bound DBL_MAX made
      // its dual simplex stop the process.
      {"costs of upper bound DBL_MAX", "1", "(x-y)^2", 2,
       [](monge& m) {
         m.cout_xy[0][0] = interval(0, DBL_MAX);
         m.cout_xy[1][1] = interval(0, DBL_MAX);
       },
       "the upper bound of cout_xy[0][0] is 1.7976931348623157e+308", nullptr},
  };
  for (const case_& c : cases) {
    for (const char* operation : {"dual", "primal"}) {
      SCOPED_TRACE(std::string(c.name) + ", " + operation);
      const bool dual = operation == std::string("dual");
      monge problem(expression(c.mu), expression("(3/2)*(-(y^2)+1)"), expression(c.cost));
      problem.construit_marginale(c.n);
      problem.construit_cout(c.n);
      c.spoil(problem);

      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      const double z = dual ? problem.dual(c.n) : problem.primal(c.n);
      const std::string err = testing::internal::GetCapturedStderr();
      const std::string out = testing::internal::GetCapturedStdout();

      const char* names = dual ? c.dual_names : c.primal_names;
      const char* file = dual ? "test_dual.lp" : "test.lp";
      if (names == nullptr) {
        EXPECT_TRUE(std::isfinite(z));
        EXPECT_EQ(err, "");
        EXPECT_NE(out.find(z_line(z)), std::string::npos) << out;
        EXPECT_TRUE(std::filesystem::exists(file));
        std::filesystem::remove(file);
        continue;
      }
      EXPECT_TRUE(std::isnan(z));
      EXPECT_EQ(out, "");
      ASSERT_EQ(lines_of(err).size(), 1u) << err;
      EXPECT_EQ(err, std::string("ERREUR: ") + operation + "(" + std::to_string(c.n) +
                         "): " + names + ", which GLPK cannot take; nothing built\n");
      EXPECT_FALSE(std::filesystem::exists(file));
    }
  }
}

// The largest magnitude GLPK is handed is 1e149: at the limit the programme is
// built, solved and written; one double beyond it nothing is built. Checked for
// every kind of number each programme reads.
TEST_F(refusals, GlpkRangeEndsAt1e149) {
  const double limit = 1e149;
  const double beyond = std::nextafter(limit, INFINITY);
  struct case_ {
    const char* name;
    bool dual;
    std::function<void(monge&, double)> set;  // puts a number of the given size in place
    const char* names;                        // what a refusal names
  };
  const std::vector<case_> cases = {
      {"upper cost (dual)", true, [](monge& m, double v) { m.cout_xy[1][0] = interval(0, v); },
       "the upper bound of cout_xy[1][0] is "},
      {"upper y mass (dual)", true, [](monge& m, double v) { m.marginale_y[1] = interval(0.5, v); },
       "the upper bound of marginale_y[1] is "},
      {"lower cost (primal)", false, [](monge& m, double v) { m.cout_xy[0][1] = interval(-v, 1); },
       "the lower bound of cout_xy[0][1] is -"},
      {"lower x mass (primal)", false,
       [](monge& m, double v) { m.marginale_x[0] = interval(-v, 0.75); },
       "the lower bound of marginale_x[0] is -"},
  };
  for (const case_& c : cases) {
    for (const double v : {limit, beyond}) {
      SCOPED_TRACE(std::string(c.name) + (v == limit ? ", at the limit" : ", beyond it"));
      monge problem = hand_made_problem();
      c.set(problem, v);
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      const double z = c.dual ? problem.dual(2) : problem.primal(2);
      const std::string err = testing::internal::GetCapturedStderr();
      const std::string out = testing::internal::GetCapturedStdout();
      const char* file = c.dual ? "test_dual.lp" : "test.lp";
      if (v == limit) {
        EXPECT_EQ(err.find("cannot take"), std::string::npos) << err;
        EXPECT_NE(out.find("GLPK Simplex Optimizer"), std::string::npos) << out;
        EXPECT_TRUE(std::filesystem::exists(file));
        // Solved: either an optimum or one line naming how GLPK ended.
        if (std::isnan(z)) {
          EXPECT_NE(err.find("GLPK found no optimum"), std::string::npos);
        }
        std::filesystem::remove(file);
      } else {
        EXPECT_TRUE(std::isnan(z));
        EXPECT_EQ(out, "");
        EXPECT_NE(err.find(c.names), std::string::npos) << err;
        EXPECT_NE(err.find("which GLPK cannot take; nothing built"), std::string::npos) << err;
        EXPECT_FALSE(std::filesystem::exists(file));
      }
    }
  }
}

// A programme GLPK does not solve to optimality gives NaN and one line naming
// GLPK's status instead of the value it reports. Feasibility is decided by the
// closed form of the transportation problem: the primal is feasible exactly when
// some plan z >= 0 meets every mass range, the dual bounded exactly then.
TEST_F(refusals, ProgrammesWithoutAnOptimumAreNotNumbers) {
  struct case_ {
    const char* name;
    bool dual;
    std::vector<interval> x;
    std::vector<interval> y;
    const char* status;  // nullptr: optimal, with the value below
    double optimum;
  };
  const std::vector<case_> cases = {
      // x masses sum to 1.2, y masses to 1: no plan carries both.
      {"primal with masses 1.2 against 1",
       false,
       {interval(0.6), interval(0.6)},
       {interval(0.5), interval(0.5)},
       "GLP_NOFEAS",
       0},
      // A demand of -1 cannot be met by z >= 0: the dual grows without bound.
      {"dual with a negative y mass",
       true,
       {interval(1), interval(1)},
       {interval(3), interval(-1)},
       "GLP_UNBND",
       0},
      // Diagonal plan, each half a unit at costs 1 and 1: optimum 1 (both).
      {"primal of a balanced problem",
       false,
       {interval(0.5), interval(0.5)},
       {interval(0.5), interval(0.5)},
       nullptr,
       1},
      {"dual of a balanced problem",
       true,
       {interval(0.5), interval(0.5)},
       {interval(0.5), interval(0.5)},
       nullptr,
       1},
  };
  for (const case_& c : cases) {
    SCOPED_TRACE(c.name);
    monge problem = driver_problem();
    problem.marginale_x = c.x;
    problem.marginale_y = c.y;
    problem.cout_xy = {{interval(1), interval(2)}, {interval(3), interval(1)}};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const double z = c.dual ? problem.dual(2) : problem.primal(2);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    const char* file = c.dual ? "test_dual.lp" : "test.lp";
    EXPECT_TRUE(std::filesystem::exists(file));  // written whatever the solve gives
    std::filesystem::remove(file);
    if (c.status == nullptr) {
      EXPECT_NEAR(z, c.optimum, 1e-12);
      EXPECT_EQ(err, "");
      EXPECT_NE(out.find(z_line(z)), std::string::npos) << out;
      continue;
    }
    EXPECT_TRUE(std::isnan(z));
    EXPECT_EQ(out.find("z = "), std::string::npos) << out;
    ASSERT_EQ(lines_of(err).size(), 1u) << err;
    const std::string head = std::string("ERREUR: ") + (c.dual ? "dual" : "primal") +
                             "(2): GLPK found no optimum (status ";
    EXPECT_EQ(err.rfind(head, 0), 0u) << err;
    EXPECT_NE(err.find(c.status), std::string::npos) << err;
  }
}

TEST_F(refusals, AFileThatCannotBeWrittenLeavesTheRunGoing) {
  // A folder in the file's place cannot be opened for writing, even by root.
  std::filesystem::create_directory("test_dual.lp");
  std::filesystem::create_directory("test.lp");
  monge problem = discretised_driver_problem(3);

  testing::internal::CaptureStdout();
  const double dual_z = problem.dual(3);
  const double primal_z = problem.primal(3);
  const std::string out = testing::internal::GetCapturedStdout();

  EXPECT_NE(out.find("Unable to create 'test_dual.lp'"), std::string::npos) << out;
  EXPECT_NE(out.find("Unable to create 'test.lp'"), std::string::npos) << out;
  EXPECT_NE(out.find(z_line(dual_z)), std::string::npos);
  EXPECT_NE(out.find(z_line(primal_z)), std::string::npos);
  EXPECT_GT(dual_z, continuous_optimum);
  EXPECT_LE(primal_z, continuous_optimum);
}

// ---------------------------------------------------------------- the program

class transport_program : public in_temp_folder {};

TEST_F(transport_program, RunsTheDriverProblemEndToEnd) {
  const std::string program = TOOLKIT_BINARY_DIR "/monge/transport";
  ASSERT_TRUE(std::filesystem::exists(program)) << "build the target transport first";
  {
    std::ofstream old("test.txt");
    old << "left over from an earlier run\n";
  }
  const std::string command = "'" + program + "' > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  const std::vector<std::string> out = lines_of(file_contents("out.txt"));
  ASSERT_GE(out.size(), 7u);
  EXPECT_EQ(out[0], "1");
  EXPECT_EQ(out[1], "1.00001");
  EXPECT_EQ(out[2], "1.00001");
  EXPECT_LT(std::fabs(std::atof(out[3].c_str())), 1e-12) << out[3];
  EXPECT_EQ(out[4], "Writing problem data to 'test_dual.lp'...");
  const auto solved = std::find(out.begin(), out.end(), "OPTIMAL LP SOLUTION FOUND");
  EXPECT_NE(solved, out.end());
  EXPECT_EQ(solved + 1, out.end() - 1);
  // GLPK starts from the network simplex's optimal basis and only confirms it (a
  // cold start takes about 600 iterations).
  const int iterations = last_iteration(out);
  EXPECT_GE(iterations, 0);
  EXPECT_LE(iterations, 10);

  double z = 0.0;
  ASSERT_EQ(std::sscanf(out.back().c_str(), "z = %lf; ", &z), 1) << out.back();
  EXPECT_EQ(out.back(), z_line(z));
  EXPECT_NEAR(z, 0.019893, 1e-6);
  EXPECT_GT(z, continuous_optimum);

  EXPECT_EQ(file_contents("err.txt"), "");
  EXPECT_EQ(file_contents("test.txt"), "x=[]");
  EXPECT_EQ(file_contents("test_dual.lp").rfind("\\* Problem: dual_relache *\\", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists("test.lp"));
}

}  // namespace
