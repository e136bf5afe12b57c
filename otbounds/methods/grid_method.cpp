#include "otbounds/methods/grid_method.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "domain/detail/compiled.h"
#include "lp/detail/network_simplex.h"
#include "otbounds/methods/lp_export.h"
#include "otbounds/methods/margin_repair.h"
#include "otbounds/methods/phase_clock.h"
#include "otbounds/problem/density_integral.h"
#include "otbounds/proofs/bounded.h"

using namespace domain_detail;
using namespace lp_detail;

namespace otbounds {

// Why the enclosure [L, U] holds.
//
// Cut [0, 1] into cells X_i (for x) and Y_j (for y). M_i and N_j enclose the true
// masses m_i = mu(X_i) and n_j = nu(Y_j); [lo_ij, hi_ij] encloses the cost on
// X_i x Y_j. Cell boundaries carry no mass, as both marginals have densities.
//
// Lower bound (weak duality). For any potentials phi_i, psi_j with
// phi_i + psi_j <= lo_ij, every coupling pi of mu and nu costs
//   int c dpi >= sum_ij pi(X_i x Y_j) lo_ij >= sum_ij pi(X_i x Y_j) (phi_i + psi_j)
//             = sum_i phi_i m_i + sum_j psi_j n_j,
// which lies in the interval sum_i phi_i M_i + sum_j psi_j N_j; its lower end is L.
// The potentials come from the network simplex on rounded data, so they are only
// nearly feasible; psi_j = min_i (lo_ij - phi_i), rounded down, makes them exactly
// feasible, and phi_i = min_j (lo_ij - psi_j), rounded down, can only raise L.
//
// Upper bound (a feasible coupling). The simplex also gives a plan g_ij >= 0 whose
// margins are masses a_i, b_j that sum to 1 exactly (integers over 2^40) but are
// only near m_i, n_j. Moving at most R of mass (margin_repair.h) gives a plan G
// with margins exactly m_i and n_j, and
//   pi = sum_ij G_ij (mu restricted to X_i / m_i) x (nu restricted to Y_j / n_j)
// is a coupling of mu and nu that costs at most sum_ij G_ij hi_ij
//   <= sum_ij g_ij hi_ij + R (max hi - min hi) = U.
// Every sum is taken with outward-rounded intervals.

namespace {

const auto kMassScale = static_cast<double>(kNetworkMassTotal);
const interval kNonNegative(0.0, std::numeric_limits<double>::infinity());
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The lo_ij of the first sweep's leading rows are kept for the network simplex and
// the lower certificate, which then evaluate only the other rows again. They take
// at most this much: every row up to n = 1773; at n = 3000 the first 1048, with
// the peak memory (the network's 53 bytes per arc) still below 500 MiB.
constexpr std::size_t kHeldBoundsBytes = std::size_t{24} << 20;
// Records evaluated at most while cells with an unbounded enclosure are split (a
// few seconds).
constexpr double kSplitRecords = 2e8;

// Cell masses. M_i and N_j contain mu(X_i) and nu(Y_j) for the cells cut at
// edge, and hold no negative number.
struct cell_masses {
  std::vector<interval> x;
  std::vector<interval> y;
};

cell_masses enclose_cell_masses(const transport_problem& problem, const std::vector<double>& edge) {
  const std::size_t cells = edge.size() - 1;
  const density_integral fx(problem.mu, "x", problem.mu_mass);
  const density_integral fy(problem.nu, "y", problem.nu_mass);
  cell_masses m{std::vector<interval>(cells), std::vector<interval>(cells)};
  for (std::size_t i = 0; i < cells; ++i) {
    m.x[i] = fx.mass(edge[i], edge[i + 1], 1e-13, 16).intersect(kNonNegative);
    m.y[i] = fy.mass(edge[i], edge[i + 1], 1e-13, 16).intersect(kNonNegative);
  }
  return m;
}

// Cost bounds. at(i, j) = [lo_ij, hi_ij] contains the cost on X_i x Y_j (the
// whole line when the evaluation has nothing to say). No bound is stored here:
// every call evaluates again, with the same bits each time, so the n^2 bounds
// never need to be held while the network simplex holds its own n^2 arcs (at
// n = 3000 those take 455 MiB; all the bounds would add 137 MiB more). The cost is
// compiled once, so an evaluation is a flat run of interval operations with the
// same enclosure as the tree walk; the cells are made once, and the x cell is set
// again only when the row changes, since every sweep goes row by row.
class cell_costs {
 public:
  cell_costs(const expression& cost, const std::vector<double>& edge)
      : cost_(cost, {"x", "y"}),
        split_budget_(static_cast<long>(
            std::max(1e5, kSplitRecords / static_cast<double>(cost.tree.size() + 1)))) {
    for (std::size_t k = 0; k + 1 < edge.size(); ++k) cells_.emplace_back(edge[k], edge[k + 1]);
    set_row(0);
  }
  cell_costs(const cell_costs&) = delete;
  cell_costs& operator=(const cell_costs&) = delete;

  interval at(std::size_t i, std::size_t j) {
    if (i != row_) set_row(i);
    cell_[1] = cells_[j];
    const interval c = cost_(cell_);
    if (bounded(c)) return c;
    const auto split = split_cells_.find(i * cells_.size() + j);
    if (split != split_cells_.end()) return split->second;
    const interval pieces = split_enclosure(cells_[i], cells_[j]);
    split_cells_.emplace(i * cells_.size() + j, pieces);
    return pieces;
  }

  // Cells whose enclosure stayed unbounded after splitting.
  std::size_t unbounded_cells() const {
    std::size_t count = 0;
    for (const auto& [cell, c] : split_cells_) count += bounded(c) ? 0 : 1;
    return count;
  }

 private:
  // The hull of the cost's enclosures over pieces of the cell x by y: first the
  // cell is cut along the lines k/128, the pieces of the proof that the cost is
  // defined and bounded (problem/transport_problem.h), each of which holds every
  // piece cut here, so the enclosure of each is finite as it was there (natural
  // evaluation of a smaller box gives a smaller enclosure); pieces still
  // unbounded (a sharper evaluation order could differ) are bisected down to
  // side 2^-12. The whole line when a piece stays unbounded or the budget of
  // evaluations runs out.
  interval split_enclosure(const interval& x, const interval& y) {
    const interval whole(-kInfinity, kInfinity);
    std::vector<std::array<interval, 2>> pending;
    for (const interval& a : dyadic_pieces(x)) {
      for (const interval& b : dyadic_pieces(y)) pending.push_back({a, b});
    }
    interval hull;
    bool first = true;
    std::array<interval, 2> box;
    while (!pending.empty()) {
      box = pending.back();
      pending.pop_back();
      if (split_budget_-- <= 0) return whole;
      const interval c = cost_(box);
      if (!bounded(c)) {
        const int wide = box[0].width() >= box[1].width() ? 0 : 1;
        if (!(box[wide].width() > kSmallestPiece)) return whole;
        const double m = box[wide].mid();
        std::array<interval, 2> low = box, high = box;
        low[wide] = interval(box[wide].inf(), m);
        high[wide] = interval(m, box[wide].sup());
        pending.push_back(low);
        pending.push_back(high);
        continue;
      }
      hull = first ? c : hull.hull(c);
      first = false;
    }
    return hull;
  }

  // [a, b] cut at every k/128 strictly inside it.
  static std::vector<interval> dyadic_pieces(const interval& side) {
    std::vector<interval> out;
    double from = side.inf();
    for (double k = std::floor(side.inf() * 128.0) + 1.0; k / 128.0 < side.sup(); k += 1.0) {
      out.emplace_back(from, k / 128.0);
      from = k / 128.0;
    }
    out.emplace_back(from, side.sup());
    return out;
  }

  void set_row(std::size_t i) {
    row_ = i;
    cell_[0] = cells_[i];
  }

  // Pieces smaller than this are not split further.
  static constexpr double kSmallestPiece = 1.0 / 4096;

  compiled_expression cost_;
  std::vector<interval> cells_;                            // [edge_k, edge_k+1]
  std::unordered_map<std::size_t, interval> split_cells_;  // i * n + j: the split enclosure
  long split_budget_;  // pieces that splitting may still evaluate
  std::size_t row_ = 0;
  std::array<interval, 2> cell_;  // the x cell, then the y cell
};

// What one sweep over every cost bound tells: the scale of the solver's costs (from
// the largest finite |lo_ij|) and the range [min hi, max hi] of the upper bounds.
struct cost_summary {
  double cost_scale;
  double hi_min;
  double hi_max;
};

// One sweep; it also leaves lo_ij of the first held_rows rows in lo (row-major).
cost_summary summarise_costs(cell_costs& costs, std::size_t cells, std::size_t held_rows,
                             std::vector<double>& lo, progress_meter& progress) {
  double largest = 0.0;
  cost_summary s{1.0, kInfinity, -kInfinity};
  lo.reserve(held_rows * cells);
  for (std::size_t i = 0; i < cells; ++i) {
    for (std::size_t j = 0; j < cells; ++j) {
      const interval c = costs.at(i, j);
      if (i < held_rows) lo.push_back(c.inf());
      if (std::isfinite(c.inf())) largest = std::max(largest, std::fabs(c.inf()));
      s.hi_max = std::max(s.hi_max, c.sup());
      s.hi_min = std::min(s.hi_min, c.sup());
    }
    progress.show("cost enclosures", static_cast<double>(i + 1) / static_cast<double>(cells));
  }
  s.cost_scale = network_cost_scale(largest);
  return s;
}

std::vector<double> midpoints(const std::vector<interval>& masses) {
  std::vector<double> mid(masses.size());
  for (std::size_t i = 0; i < masses.size(); ++i) mid[i] = masses[i].mid();
  return mid;
}

std::vector<double> lower_ends(const std::vector<interval>& masses) {
  std::vector<double> low(masses.size());
  for (std::size_t i = 0; i < masses.size(); ++i) low[i] = masses[i].inf();
  return low;
}

// std::min(m, d) for d = (interval(a) - interval(b)).inf(), a - b rounded down,
// with the interval arithmetic skipped where it cannot change the result. Why that
// is the same number: when a - b rounded to nearest, r, is finite and above m,
// then a and b are finite, d is r or the double below r, and that double is >= m
// since m is a double < r; so d >= m and std::min keeps m, as it would. NaN,
// infinite or small r go the full way. m is never NaN (std::min keeps m against a
// NaN d).
double min_with_difference(double m, double a, double b) {
  const double r = a - b;
  if (r > m && r <= std::numeric_limits<double>::max()) return m;
  return std::min(m, (interval(a) - interval(b)).inf());
}

// Lower certificate. Returns L, the lower end of sum_i phi_i M_i + sum_j psi_j N_j
// for potentials made exactly feasible (phi_i + psi_j <= lo_ij for every cell),
// starting from the solver's phi (0 when it has none); -inf when that sum is not a
// number. lo ends with every lo_ij (row-major), which the LP file reuses: the
// rows it holds are taken as given, the others evaluated here.
double lower_certificate(const transportation_solution& solved, cell_costs& costs,
                         const cell_masses& masses, std::vector<double>& lo) {
  const std::size_t cells = masses.x.size();
  const std::size_t held_rows = lo.size() / cells;
  lo.resize(cells * cells);
  std::vector<double> phi(cells, 0.0), psi(cells, kInfinity);
  if (solved.optimal()) phi = solved.source_potentials;
  // psi_j = min_i (lo_ij - phi_i), taken row by row as each lo_ij is evaluated (one
  // pass over memory rather than a column stride). Every psi_j still sees i = 0,
  // 1, ... in turn, so it is the same number, down to the sign of a zero.
  for (std::size_t i = 0; i < cells; ++i) {
    double* lo_i = lo.data() + i * cells;
    for (std::size_t j = 0; j < cells; ++j) {
      if (i >= held_rows) lo_i[j] = costs.at(i, j).inf();
      psi[j] = min_with_difference(psi[j], lo_i[j], phi[i]);
    }
  }
  for (std::size_t i = 0; i < cells; ++i) {
    const double* lo_i = lo.data() + i * cells;
    double m = kInfinity;
    for (std::size_t j = 0; j < cells; ++j) m = min_with_difference(m, lo_i[j], psi[j]);
    phi[i] = m;
  }
  interval dual(0.0);
  for (std::size_t i = 0; i < cells; ++i) dual += interval(phi[i]) * masses.x[i];
  for (std::size_t j = 0; j < cells; ++j) dual += interval(psi[j]) * masses.y[j];
  return std::isnan(dual.inf()) ? -kInfinity : dual.inf();
}

// Upper certificate. Returns U, the upper end of the cost of the solver's plan at
// the hi_ij (the product of the two margins when the solver has no plan), plus the
// mass that may have to move times (max hi - min hi); +inf when that is not a
// number.
double upper_certificate(const transportation_solution& solved, cell_costs& costs,
                         const cost_summary& summary, const cell_masses& masses,
                         const std::vector<std::int64_t>& ka, const std::vector<std::int64_t>& kb) {
  const std::size_t cells = masses.x.size();
  interval plan(0.0);
  if (solved.optimal()) {
    for (const transport_flow& f : solved.flows) {
      plan += interval(static_cast<double>(f.amount) / kMassScale) *
              interval(costs.at(f.source, f.sink).sup());
    }
  } else {
    for (std::size_t i = 0; i < cells; ++i) {
      for (std::size_t j = 0; j < cells; ++j) {
        const double gij =
            static_cast<double>(ka[i]) / kMassScale * (static_cast<double>(kb[j]) / kMassScale);
        plan += interval(gij) * interval(costs.at(i, j).sup());
      }
    }
  }
  add_margin_repair(plan, ka, lower_ends(masses.x), kb, lower_ends(masses.y), summary.hi_min,
                    summary.hi_max);
  return std::isnan(plan.sup()) ? kInfinity : plan.sup();
}

}  // namespace

transport_bounds grid_bounds(const transport_problem& problem, int n, const std::string& lp_file,
                             lp_outcome& lp, progress_meter& progress) {
  transport_bounds result;
  result.method = "grid";
  result.resolution = n;
  const std::size_t cells = static_cast<std::size_t>(n);
  std::vector<double> edge(cells + 1);
  for (std::size_t i = 0; i <= cells; ++i) edge[i] = static_cast<double>(i) / n;

  phase_clock clock(result.phases);
  clock.start("cell masses");
  const cell_masses masses = enclose_cell_masses(problem, edge);

  clock.start("cost enclosures");
  cell_costs costs(problem.cost, edge);
  std::vector<double> lo;
  const std::size_t held_rows = std::min(cells, kHeldBoundsBytes / sizeof(double) / cells);
  const cost_summary summary = summarise_costs(costs, cells, held_rows, lo, progress);

  clock.start("network simplex");
  progress.show("network simplex", 0.0);
  const std::vector<std::int64_t> ka =
      proportional_integers(midpoints(masses.x), kNetworkMassTotal);
  const std::vector<std::int64_t> kb =
      proportional_integers(midpoints(masses.y), kNetworkMassTotal);
  const transportation_solution solved = solve_transportation(
      ka, kb,
      [&](std::size_t i, std::size_t j) {
        return i < held_rows ? lo[i * cells + j] : costs.at(i, j).inf();
      },
      summary.cost_scale);
  progress.show("network simplex", 1.0);

  clock.start("certificates");
  progress.show("certificates", 0.0);
  const double lower = lower_certificate(solved, costs, masses, lo);
  const double upper = upper_certificate(solved, costs, summary, masses, ka, kb);
  result.value = interval(lower, upper);
  clock.stop();
  progress.show("certificates", 1.0);
  result.note = solved.optimal() ? "dual certificate and primal plan from the network simplex"
                                 : "the network simplex found no optimum; product plan used";

  if (!bounded(result.value)) {
    const std::size_t unbounded = costs.unbounded_cells();
    result.unbounded_why =
        unbounded > 0
            ? "the cost's enclosure stays unbounded on " + std::to_string(unbounded) +
                  " cells even when they are split (pieces of side 1/4096 at least, within a "
                  "budget of evaluations); a larger -n may help"
            : "a sum of the cost bounds exceeds the largest double";
  }
  lp = lp_outcome();
  if (!lp_file.empty() && !bounded(result.value)) {
    // A file whose optimum is not a finite L would claim what was not proved.
    lp.action = "cannot write";
    lp.reason = "the grid's bounds are not finite";
  } else if (!lp_file.empty()) {
    clock.start("LP file");
    lp = write_transport_lp(lp_file, ka, kb, 1.0 / kMassScale, problem.cost_exponent,
                            [&](std::size_t i, std::size_t j) { return lo[i * cells + j]; });
    clock.stop();
  }
  progress.level("grid n=" + std::to_string(cells), result.value);
  progress.finish();
  return result;
}

}  // namespace otbounds
