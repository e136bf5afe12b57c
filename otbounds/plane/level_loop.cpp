/*
 * Runs a method's grids, m doubling from kFirstCells, and narrows the result by intersecting each
 * grid's certified enclosure. Each pass sets up, builds arcs, solves sparsely and certifies. The
 * previous plan and its sites carry over to the next pass, and the first reason to stop becomes
 * the note.
 */
#include "otbounds/plane/level_loop.h"

#include <chrono>
#include <utility>

#include "lp/detail/network_simplex.h"
#include "otbounds/proofs/general_number.h"

using namespace lp_detail;

namespace otbounds {

namespace {

constexpr int kFirstCells = 8;
// Arcs one solve may hold: about 60 bytes each in the solver and here, so the
// largest solve stays near 1.5 GiB.
constexpr std::size_t kMaxArcs = std::size_t{24} << 20;

}  // namespace

void run_levels(const level_method& method, double tol, int max_cells, progress_meter& progress,
                phase_clock& clock, transport_bounds& result) {
  level_plan previous;
  site_grid previous_sites;
  std::string ended;
  // One deadline for the whole run, from the time left at the start, bounds every grid's solve.
  const auto deadline = deadline_after(progress.seconds_left());
  double previous_took = 0.0;  // seconds of the grid before the last
  for (int m = kFirstCells; m <= max_cells; m *= 2) {
    const auto started = std::chrono::steady_clock::now();
    const std::string level = method.name + " " + std::to_string(m) + "x" + std::to_string(m);
    clock.start(level + ": " + method.setup_phase);
    progress.show(level + ": " + method.setup_phase, 0.0);
    const level_setup setup = method.setup(m);
    const site_grid& sites = setup.xs->grid();

    clock.start(level + ": network simplex");
    progress.show(level + ": network simplex", 0.0);
    std::vector<transport_arc> arcs;
    // The first grid takes every arc. Later grids take the arcs near the previous plan, plus the
    // north-west-corner arcs that keep the programme feasible.
    if (m == kFirstCells) {
      arcs = all_arcs(sites.size(), sites.size());
    } else {
      arcs = refined_arcs(previous, previous_sites, previous_sites, sites, sites);
      const std::vector<transport_arc> corner = corner_arcs(setup.supply, setup.demand);
      arcs.insert(arcs.end(), corner.begin(), corner.end());
    }
    // Checked before solving, so a grid too large ends the run with the last certified result
    // kept.
    if (arcs.size() > kMaxArcs) {
      ended = "the next grid would solve more than " + std::to_string(kMaxArcs) + " arcs";
      break;
    }
    level_plan plan = solve_level(*setup.xs, setup.supply, *setup.ys, setup.demand, std::move(arcs),
                                  setup.costs, kMaxArcs, deadline);
    if (!plan.solved) {
      ended = "the network simplex found no optimum at " + level;
      break;
    }

    clock.start(level + ": certificates");
    progress.show(level + ": certificates", 0.0);
    const interval here = setup.certify(plan);
    clock.stop();
    // Each grid's enclosure holds the value, so their intersection does too and never widens.
    result.value = result.value.intersect(here);
    result.resolution = m;
    progress.show(level + ": width " + general_number(here.width(), 3), 1.0);
    progress.level(level, result.value);
    previous = std::move(plan);
    previous_sites = sites;
    // Checked before out_of_time, so a grid that reached the width ends with done_note.
    if (result.value.width() <= tol) break;
    if (previous.out_of_time) {
      ended = "the time limit came before the programme of " + level +
              " was solved (its plan and potentials give the bounds all the same)";
      break;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    // For example, took 10 s after 2 s: growth 1.5 * 5 = 7.5, clamped to 10, so 100 s expected.
    // With no grid before, growth 0 also gives 10.
    const double expected = next_grid_seconds(took.count(), previous_took);
    previous_took = took.count();
    if (2 * m <= max_cells && progress.seconds_left() < expected) {
      ended = "the time limit came before a grid of " + std::to_string(2 * m) + " cells per side";
      break;
    }
  }
  // Written as !(width <= tol) so a NaN width also counts as not reached.
  if (ended.empty() && !(result.value.width() <= tol)) {
    ended = "the grid reached its largest size, " + std::to_string(result.resolution) +
            " cells per side";
  }
  result.note = ended.empty()
                    ? method.done_note
                    : "the width " + general_number(tol, 3) + " was not reached: " + ended;
  progress.finish();
}

std::vector<std::int64_t> level_supplies(const std::vector<interval>& masses) {
  std::vector<double> mid(masses.size());
  for (std::size_t k = 0; k < masses.size(); ++k) mid[k] = masses[k].mid();
  // proportional_integers makes the masses sum to kNetworkMassTotal, so supply and demand totals
  // match for the solver.
  return proportional_integers(mid, kNetworkMassTotal);
}

std::vector<double> lower_ends(const std::vector<interval>& masses) {
  std::vector<double> low(masses.size());
  for (std::size_t k = 0; k < masses.size(); ++k) low[k] = masses[k].inf();
  return low;
}

}  // namespace otbounds
