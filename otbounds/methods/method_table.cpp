#include "otbounds/methods/method_table.h"

#include <algorithm>
#include <cmath>

#include "otbounds/methods/antitone_method.h"
#include "otbounds/methods/excess_method.h"
#include "otbounds/methods/monotone_method.h"
#include "otbounds/methods/refine_method.h"

namespace otbounds {

namespace {

constexpr double kNoTolerance = NAN;

// Cost records the grid evaluates at most (n^2 cells of the square, about 20 s at
// worst): a long cost is refused with the largest n that fits rather than computed
// for minutes.
constexpr double kGridRecords = 5e8;

// Cost records refine takes at most: it then ends within seconds (a cost of 6 000
// records took 17 s, one of 96 000 did not end in 14 minutes). refine evaluates the
// cost and its derivatives over many thousands of boxes at every level, so a long
// cost is left to the grid, whose work is bounded by -n; and it integrates the
// densities as given, so a normalised problem is too.
constexpr std::size_t kRefineCostRecords = 1000;

// Refine's own target width: its second-order certificates reach 1e-5 within
// seconds on every cost tried, while 1e-6 can take half a minute (|x-y|^(1/2)).
constexpr double kRefineTol = 1e-5;
constexpr double kQuadratureTol = 1e-6;
// The excess method's: the quadrature of the excesses is slower per piece than the
// monotone one's (their quantiles start where the densities vanish), but still
// reaches 1e-8 within a third of a second on the driver's |x-y|^(1/2), where a
// network simplex on a fine midpoint grid is within 1e-7 in that time.
constexpr double kExcessTol = 1e-8;

const std::vector<method_entry> kMethods = {
    {.name = "grid",
     .help = "any cost; n cells per marginal, lower bound by\n"
             "weak duality (LEMON network simplex), upper\n"
             "bound from a feasible coupling",
     .needs_proof = std::nullopt,
     .resolution = resolution_unit::cells,
     .default_tol = kNoTolerance,
     .max_cost_records = 0,
     .takes_normalised = true,
     .writes_lp = true,
     .cell_records = kGridRecords,
     .fallback = nullptr,
     .timed_proof_phase = false,
     .auto_otherwise = false,
     .run =
         [](const method_run& r) {
           return grid_bounds(r.problem, r.n, r.lp_file, r.lp, r.progress);
         }},
    {.name = "monotone",
     .help = "costs with d2c/dxdy <= 0 on the unit square,\n"
             "or sums of f(x), g(y) and h(a(x)-b(y)) with\n"
             "a, b monotone the same way and h convex\n"
             "(|x-y|, max(x,y), |x^2-y|), or opposite ways\n"
             "and h concave, kinks included (proved by the\n"
             "program); comonotone coupling, validated\n"
             "quadrature of c(F^-1(t), G^-1(t))",
     .needs_proof = coupling::comonotone,
     .resolution = resolution_unit::pieces,
     .default_tol = kQuadratureTol,
     .max_cost_records = 0,
     .takes_normalised = true,
     .writes_lp = false,
     .cell_records = 0.0,
     .fallback = "grid",
     .timed_proof_phase = true,
     .auto_otherwise = false,
     .run = [](const method_run& r) { return monotone_bounds(r.problem, r.tol, r.progress); }},
    {.name = "antitone",
     .help = "costs with d2c/dxdy >= 0, or such sums with\n"
             "the shapes of h swapped (|x+y-1|, min(x,y));\n"
             "quadrature of c(F^-1(t), G^-1(1-t))",
     .needs_proof = coupling::antitone,
     .resolution = resolution_unit::pieces,
     .default_tol = kQuadratureTol,
     .max_cost_records = 0,
     .takes_normalised = true,
     .writes_lp = false,
     .cell_records = 0.0,
     .fallback = "grid",
     .timed_proof_phase = true,
     .auto_otherwise = false,
     .run = [](const method_run& r) { return antitone_bounds(r.problem, r.tol, r.progress); }},
    {.name = "excess",
     .help = "costs k |x-y|^p with 0 < p <= 1 when mu - nu\n"
             "changes sign once (proved by the program):\n"
             "min(mu, nu) stays in place, antitone coupling\n"
             "of (mu - nu)+ and (nu - mu)+ by quadrature",
     .needs_proof = coupling::antitone_of_excess,
     .resolution = resolution_unit::pieces,
     .default_tol = kExcessTol,
     .max_cost_records = 0,
     .takes_normalised = false,
     .writes_lp = false,
     .cell_records = 0.0,
     .fallback = "grid",
     .timed_proof_phase = true,
     .auto_otherwise = false,
     .run = [](const method_run& r) { return excess_bounds(r.problem, r.tol, r.progress); }},
    {.name = "refine",
     .help = "any cost; grids of hat functions, refined\n"
             "until the width is below --tol; potentials\n"
             "proved feasible by interval branch and bound\n"
             "(costs of at most {records} records, and not with\n"
             "--normalise: auto takes the {fallback} then)",
     .needs_proof = std::nullopt,
     .resolution = resolution_unit::cells,
     .default_tol = kRefineTol,
     .max_cost_records = kRefineCostRecords,
     .takes_normalised = false,
     .writes_lp = false,
     .cell_records = 0.0,
     .fallback = "grid",
     .timed_proof_phase = true,
     .auto_otherwise = true,
     .run = [](const method_run& r) { return refine_bounds(r.problem, r.tol, r.progress); }},
};

const method_entry& first_where(bool (*wanted)(const method_entry&)) {
  return *std::find_if(kMethods.begin(), kMethods.end(), wanted);
}

}  // namespace

const std::vector<method_entry>& method_table() {
  return kMethods;
}

const method_entry* method_named(const std::string& name) {
  for (const method_entry& m : kMethods) {
    if (name == m.name) return &m;
  }
  return nullptr;
}

const method_entry& auto_otherwise() {
  return first_where([](const method_entry& m) { return m.auto_otherwise; });
}

const method_entry& lp_writer() {
  return first_where([](const method_entry& m) { return m.writes_lp; });
}

std::string method_names(bool last_or) {
  std::string names;
  for (std::size_t k = 0; k < kMethods.size(); ++k) {
    if (k > 0) names += last_or && k + 1 == kMethods.size() ? " or " : ", ";
    names += kMethods[k].name;
  }
  return names;
}

int largest_cell_count(const method_entry& m, const transport_problem& problem) {
  if (!(m.cell_records > 0.0)) return kMaxCells;
  const double records = static_cast<double>(problem.cost.tree.size());
  return static_cast<int>(
      std::min<double>(kMaxCells, std::floor(std::sqrt(m.cell_records / records))));
}

}  // namespace otbounds
