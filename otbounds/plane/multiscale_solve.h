// The discrete transport programme of one level of a two-dimensional method,
// solved sparsely: the network simplex runs on a set of arcs (those near the plan
// of the level below, and a set that makes any margins feasible), every left-out
// arc is priced by bounds over blocks of arcs, the arcs whose reduced cost is
// negative are added, and the solve repeats until none is left.
#ifndef OTBOUNDS_PLANE_MULTISCALE_SOLVE_H
#define OTBOUNDS_PLANE_MULTISCALE_SOLVE_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "lp/detail/network_simplex.h"
#include "otbounds/plane/site_grid.h"

namespace otbounds {

// The costs of a level's programme, as the method defines them. Both functions are
// called from several threads at once, each with its own thread number (below
// plane_thread_count()), and must give the same value for the same arguments.
struct level_costs {
  // c_kl of the arc from x site k to y site l.
  std::function<double(int thread, std::size_t k, std::size_t l)> arc;
  // A number <= c_kl for every x site k in block bx and y site l in block by.
  std::function<double(int thread, int bx, int by)> block;
  // The solver's costs are llround(c_kl * scale), clamped to +-2^41
  // (scale = network_cost_scale of the largest |c_kl|).
  double scale = 1.0;
  // The share of a solve's arcs (besides those that carry flow) that the next
  // solve keeps: those of least reduced cost. Below 1 it saves time where few
  // arcs are added per round (refine, whose costs are point values); on costs
  // with many ties (the grid's lower ends over cells) it makes rounds many.
  double kept_share = 1.0;
};

struct level_plan {
  bool optimal = false;  // solved, and no left-out arc has a negative reduced cost
  bool solved = false;   // the network simplex found an optimum on its arcs
  std::vector<lp_detail::transport_arc> arcs;  // the arcs that carry flow
  std::vector<std::int64_t> amounts;           // what each carries, > 0
  // Potentials u_k, v_l divided by the scale: nearly u_k + v_l <= c_kl on every
  // arc, with equality where flow goes.
  std::vector<double> u, v;
  std::size_t arcs_solved = 0;  // arcs in the last solve
  int rounds = 0;               // solves
  bool out_of_time = false;     // the deadline came before the pricing found nothing
};

// Solves the level from the given arcs. The supplies' sums must be equal. Stops
// adding arcs when more than max_arcs would be solved, or once the deadline has
// passed when a pricing finds arcs to add; the plan is then not optimal but still a feasible
// flow with potentials.
level_plan solve_level(
    const block_tree& xs, const std::vector<std::int64_t>& supply, const block_tree& ys,
    const std::vector<std::int64_t>& demand, std::vector<lp_detail::transport_arc> arcs,
    const level_costs& costs, std::size_t max_arcs,
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

// The time point seconds from now (the far future for an infinite or huge count).
std::chrono::steady_clock::time_point deadline_after(double seconds);

// The seconds the next grid (four times the sites) is expected to take, from the
// seconds the last two took (before: 0 when there was none): 1.5 times the last
// growth, between 10 and 20 times the last grid. A grid took 6 to 18 times as long
// as the one before it in our runs, more on finer grids (the network simplex grows
// faster than its arcs).
double next_grid_seconds(double took, double before);

// Every arc of an nx-site by ny-site programme.
std::vector<lp_detail::transport_arc> all_arcs(std::size_t nx, std::size_t ny);

// The arcs of the north-west-corner flow of these margins (in index order): with
// them any programme with these margins is feasible.
std::vector<lp_detail::transport_arc> corner_arcs(const std::vector<std::int64_t>& supply,
                                                  const std::vector<std::int64_t>& demand);

// The arcs of a level near the plan of the level below: for each arc of the coarse
// plan, every child of its x site to every child of its y site and their
// neighbours (the fine site r of an axis has the coarse site r / 2 as parent).
std::vector<lp_detail::transport_arc> refined_arcs(const level_plan& coarse,
                                                   const site_grid& coarse_x,
                                                   const site_grid& coarse_y,
                                                   const site_grid& fine_x,
                                                   const site_grid& fine_y);

// Sorts and removes repeated arcs.
void unique_arcs(std::vector<lp_detail::transport_arc>& arcs);

}  // namespace otbounds

#endif
