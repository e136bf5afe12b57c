#include "otbounds/methods/refine_method.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "lp/detail/network_simplex.h"
#include "otbounds/methods/hat_slices.h"
#include "otbounds/methods/margin_repair.h"
#include "otbounds/methods/node_grid.h"
#include "otbounds/methods/phase_clock.h"
#include "otbounds/methods/refine_alignment.h"
#include "otbounds/methods/refine_common.h"
#include "otbounds/methods/refine_cost.h"
#include "otbounds/methods/refine_dual.h"
#include "otbounds/methods/refine_fitted.h"
#include "otbounds/methods/refine_graph.h"
#include "otbounds/methods/refine_moments.h"
#include "otbounds/methods/refine_pieces.h"
#include "otbounds/methods/refine_plan.h"
#include "otbounds/methods/refine_threads.h"
#include "otbounds/problem/density_integral.h"
#include "otbounds/proofs/bounded.h"

using namespace lp_detail;

namespace otbounds {

// Why the enclosure [L, U] holds.
//
// Nodes 0 = x_0 < ... < x_n = 1 (node_grid.h) and hats h_k (1 at x_k, 0 at the
// other nodes, linear between) split the marginals exactly: mu = sum_k mu_k with mu_k = h_k f dx
// of mass w_k, nu = sum_k nu_k with nu_k = h_k g dy of mass v_k. The discrete
// problem moves the masses w_k at x_k to the masses v_k at y_k at cost c(x_i, y_j).
//
// Lower bound (weak duality). phi and psi are linear between the nodes, with the
// node values of the discrete duals. refine_dual proves phi(x) + psi(y) <= c(x, y)
// + v_i for x in [x_i, x_i+1]. Lower phi by the hat interpolant e of
// e_k = max(v_k-1, v_k): on [x_i, x_i+1] e >= min(e_i, e_i+1) >= v_i, so
// Phi = phi - e and psi satisfy Phi(x) + psi(y) <= c(x, y) on the whole square, and
// every coupling pi of mu and nu costs at least
//   int (Phi + psi) dpi = int Phi dmu + int psi dnu = sum_k (phi_k - e_k) w_k + sum_k psi_k v_k,
// since a function linear between nodes is sum_k (its value at x_k) h_k. With the
// masses enclosed, the lower end of that sum is L.
//
// Upper bound (a coupling). The simplex's plan g_ij has margins a_i, b_j near w_i,
// v_j; mass is removed and added as in the grid method until the margins are
// exactly w_i and v_j (at most R moved, margin_repair.h), giving G. Then
// pi = sum_ij G_ij pi_ij, with pi_ij any coupling of p_i = mu_i / w_i and
// q_j = nu_j / v_j, has margins sum_i w_i p_i = mu and nu: it is a coupling, and
// OT <= int c dpi <= sum_ij g_ij E_ij + R (sup c - inf c) = U, with E_ij an upper
// bound of the cost of pi_ij. pi_ij is the product p_i x q_j, whose cost is the
// expectation of c over independent x ~ p_i and y ~ q_j in B = supp p_i x supp q_j.
// Taylor's theorem at (x_i, y_j) with the remainder at some point of B:
//   E c = c + cx E(x - x_i) + cy E(y - y_j)
//         + E[cxx(xi) (x - x_i)^2 + 2 cxy(xi) (x - x_i)(y - y_j) + cyy(xi) (y - y_j)^2] / 2,
// and the expectation of the remainder lies in (cxx(B) E(x - x_i)^2 + cyy(B)
// E(y - y_j)^2) / 2 + [-1, 1] |cxy(B)| E|x - x_i| E|y - y_j| by independence; the
// moments come from refine_moments. The plain enclosure c(B) holds too.
// For i = j and a cost of x - y alone, c(t, t) = c(0, 0) = c0, and pi_ii may keep
// the part min(p_i, q_i) of mass s >= s_lo in place (cost s c0) and couple the
// rest (mass 1 - s) in any way (cost at most M = sup c(B) >= c0): its cost is at
// most s c0 + (1 - s) M <= s_lo c0 + (1 - s_lo) M. That matters for costs that
// are not smooth on the diagonal, where the product coupling would cost O(sqrt h).
// Where c has no bounded second derivatives on B, the product's cost is also
// bounded box by box on sub-intervals of the two supports (refine_pieces.h), and a
// coupling that moves x to T(x), T linear between the nodes, is priced as well
// (refine_graph.h): along a kink through the nodes it is the one of second order.
//
// A second coupling for a cost of x - y alone: with s = min(f, g), mu = s + mu'
// and nu = s + nu', mu' and nu' of the same mass m'. Keeping s in place costs
// int c(t, t) s = c0 (1 - m'), c(t, t) = c0 = c(0, 0) for every t; mu' / m' and
// nu' / m' are coupled as above on their own hats (refine_common.h) at a cost of
// at most U'. The sum of the two is a coupling of mu and nu, so
// OT <= c0 (1 - m') + m' U' for every m' in the enclosure of m'; U is the lesser
// of the two couplings' bounds.

namespace {

constexpr std::size_t kGiveUpNodes = 256;
// How many times as long as the last grid the next one is taken to need.
constexpr double kNextGridTimes = 5.0;
// Pieces per half-cell for the lower bound of the mass a diagonal pair keeps in place.
constexpr int kSharedPieces = 8;
const double kInfinity = std::numeric_limits<double>::infinity();
const auto kMassScale = static_cast<double>(kNetworkMassTotal);

// The lower ends of the hats' masses; -inf where a mass has no enclosure.
std::vector<double> lower_masses(const std::vector<hat_moments>& hats) {
  std::vector<double> low(hats.size());
  for (std::size_t i = 0; i < hats.size(); ++i) low[i] = lower_end(hats[i].mass);
  return low;
}

// Lower bound of int min(h_k f / w_k, h_k g / v_k): on each piece the hat is linear
// and f, g are at least their enclosures' lower ends.
double shared_fraction(const density_integral& f, const density_integral& g, const hat_moments& mf,
                       const hat_moments& mg, std::size_t k, const node_grid& grid) {
  const double wf = upper_end(mf.mass), wg = upper_end(mg.mass);
  if (!(wf > 0.0 && wg > 0.0) || !std::isfinite(wf) || !std::isfinite(wg)) return 0.0;
  interval sum(0.0);
  for (const hat_slice& s : hat_slices(grid, k, kSharedPieces)) {
    const double low_f = std::max(lower_end(f.range(s.lo, s.hi)), 0.0);
    const double low_g = std::max(lower_end(g.range(s.lo, s.hi)), 0.0);
    const interval density = interval(std::min(lower_end(interval(low_f) / interval(wf)),
                                               lower_end(interval(low_g) / interval(wg))));
    sum += s.weight * density;
  }
  return std::clamp(lower_end(sum), 0.0, 1.0);
}

struct grid_result {
  interval value;
  double eps = 0.0;      // the proved dual violation, integrated
  std::size_t arcs = 0;  // arcs of the last discrete programme
  std::vector<std::pair<std::size_t, std::size_t>> support;  // the plan's node pairs
};

// Integers summing to exactly kNetworkMassTotal, proportional to the centres of
// the hats' masses.
std::vector<std::int64_t> node_masses(const std::vector<hat_moments>& hats) {
  std::vector<double> centres;
  centres.reserve(hats.size());
  for (const hat_moments& m : hats) centres.push_back(m.mass.mid());
  return proportional_integers(centres, kNetworkMassTotal);
}

// What one pair of hats (i, j) is priced with: the nodes, the supports of the two
// hats and their moments.
struct hat_pair {
  interval x, y;    // the nodes x_i, y_j
  interval bx, by;  // the supports of h_i and h_j
  double hx, hy;    // at least |x - x_i| and |y - y_j| on the supports
  const hat_moments& mx;
  const hat_moments& my;
};

// c + c_x E(x - x_i) + c_y E(y - y_j) + (c_xx E(x - x_i)^2 + c_yy E(y - y_j)^2) / 2,
// the terms that the expansions of second and third order share, with c and its
// first derivatives at the nodes and the second ones over (sx, sy).
interval shared_terms(const refine_cost& c, const hat_pair& p, const interval& sx,
                      const interval& sy) {
  return c.at(cost_part::value, p.x, p.y) + c.at(cost_part::dx, p.x, p.y) * p.mx.mean +
         c.at(cost_part::dy, p.x, p.y) * p.my.mean +
         (c.at(cost_part::dxx, sx, sy) * p.mx.second + c.at(cost_part::dyy, sx, sy) * p.my.second) /
             interval(2.0);
}

// Encloses the cost of the product coupling of the pair by Taylor's theorem with
// the remainder over the supports: second derivatives over the supports, and the
// cross term within [-1, 1] |c_xy| E|x - x_i| E|y - y_j| (independence).
interval second_order(const refine_cost& c, const hat_pair& p) {
  return shared_terms(c, p, p.bx, p.by) +
         c.at(cost_part::dxy, p.bx, p.by) * interval(-1.0, 1.0) * p.mx.absolute * p.my.absolute;
}

// One order more: the cross term becomes c_xy E(x - x_i) E(y - y_j), and the
// third-order remainder is at most
// (|c_xxx| h_x s_x + 3 |c_xxy| s_x a_y + 3 |c_xyy| a_x s_y + |c_yyy| h_y s_y) / 6
// (|x - x_i| <= h_x, |y - y_j| <= h_y, independence), third derivatives over the
// supports.
interval third_order(const refine_cost& c, const hat_pair& p) {
  const auto size = [&](cost_part part) {
    const interval v = c.at(part, p.bx, p.by);
    return interval(bounded(v) ? std::max(std::fabs(v.inf()), std::fabs(v.sup())) : kInfinity);
  };
  const interval remainder = (size(cost_part::dxxx) * interval(p.hx) * p.mx.second +
                              interval(3.0) * size(cost_part::dxxy) * p.mx.second * p.my.absolute +
                              interval(3.0) * size(cost_part::dxyy) * p.mx.absolute * p.my.second +
                              size(cost_part::dyyy) * interval(p.hy) * p.my.second) /
                             interval(6.0);
  return shared_terms(c, p, p.x, p.y) + c.at(cost_part::dxy, p.x, p.y) * p.mx.mean * p.my.mean +
         interval(-1.0, 1.0) * remainder;
}

// The least of the upper bounds of the cost of the pair's coupling: the plain
// enclosure over the supports, the expansions of second and third order, and, on
// the diagonal of a cost of x - y alone, the bound by the mass kept in place
// (shared, c00 = c(0, 0)). smooth: whether the second-order form holds.
double pair_cost_bound(const refine_cost& c, const hat_pair& p, bool same_node, const interval& c00,
                       double shared, bool& smooth) {
  const interval plain = c.at(cost_part::value, p.bx, p.by);
  double best = upper_end(plain);
  const interval second = second_order(c, p);
  smooth = bounded(second);
  if (smooth) {
    best = std::min(best, upper_end(second));
    // Tried where the second-order form holds: elsewhere the third derivatives
    // are not bounded either.
    const interval third = third_order(c, p);
    if (bounded(third)) best = std::min(best, upper_end(third));
  }
  if (same_node && bounded(plain) && bounded(c00)) {
    const interval s(shared);
    best = std::min(best, upper_end(s * c00 + (interval(1.0) - s) * interval(plain.sup())));
  }
  return best;
}

// The upper bound of each pair's coupling cost, on every arc of the programme;
// rx and ry enclose the densities the hats cut (those of mu and nu, or of the parts
// the in-place coupling moves). fx and fy: the densities of mu and nu when the hats
// are theirs (null for the moved parts); then on the diagonal of a cost of x - y
// alone on one grid for both marginals, the part both hats share may stay in place.
std::vector<double> pair_costs(const refine_cost& cost, const density_range& rx,
                               const density_range& ry, const density_integral* fx,
                               const density_integral* fy, const std::vector<hat_moments>& mx,
                               const std::vector<hat_moments>& my, const node_grid& xs,
                               const node_grid& ys,
                               const std::vector<std::pair<std::size_t, std::size_t>>& arcs) {
  const bool diagonal = fx && fy && cost.of_difference_only() && xs.nodes() == ys.nodes();
  const interval c00 = cost.at(cost_part::value, interval(0.0), interval(0.0));
  // Computed before the threads start: the density enclosures reuse one box each.
  std::vector<double> shared(diagonal ? mx.size() : 0);
  for (std::size_t k = 0; k < shared.size(); ++k)
    shared[k] = shared_fraction(*fx, *fy, mx[k], my[k], k, xs);
  const auto reach = [](const node_grid& g, std::size_t k) {
    const double left = k > 0 ? g.length(k - 1).sup() : 0.0;
    const double right = k < g.cells() ? g.length(k).sup() : 0.0;
    return std::max(left, right);
  };
  std::vector<double> bound(arcs.size());
  std::vector<char> kinked(arcs.size(), 0);
  for_rows(arcs.size(), cost, [&](std::size_t r, const refine_cost& c) {
    const std::size_t ai = arcs[r].first, aj = arcs[r].second;
    const hat_pair p{interval(xs[ai]), interval(ys[aj]), xs.support(ai), ys.support(aj),
                     reach(xs, ai),    reach(ys, aj),    mx[ai],         my[aj]};
    const bool same_node = diagonal && ai == aj;
    bool smooth = false;
    bound[r] = pair_cost_bound(c, p, same_node, c00, same_node ? shared[ai] : 0.0, smooth);
    kinked[r] = smooth ? 0 : 1;
  });
  // Where the cost has no bounded second derivatives on a pair's box (a kink
  // crosses it), the product's cost is enclosed box by box on sub-intervals, and
  // the coupling along the map from hat to hat is priced in both directions.
  std::vector<std::size_t> rows;
  for (std::size_t r = 0; r < arcs.size(); ++r) {
    if (kinked[r]) rows.push_back(r);
  }
  if (rows.empty()) return bound;
  const hat_pieces px(rx, mx, xs), py(ry, my, ys);
  const cell_floors lx(rx, xs), ly(ry, ys);
  for_rows(rows.size(), cost, [&](std::size_t k, const refine_cost& c) {
    const std::size_t r = rows[k];
    const std::size_t i = arcs[r].first, j = arcs[r].second;
    double best = std::min(bound[r], product_cost_by_pieces(c, px.of(i), py.of(j)));
    const graph_pair pair{xs, ys, lx, ly, i, j, mx[i].mass, my[j].mass};
    best = std::min(best, graph_coupling_bound(c, pair, true));
    bound[r] = std::min(best, graph_coupling_bound(c, pair, false));
  });
  return bound;
}

// U: the cost of the plan on these arcs cheapest for the pair bounds (the plan of
// the lower costs, plan, if that one fails), plus the price of making its margins
// exact. Adds the plan's node pairs to support.
interval coupling_bound(const refine_cost& cost, const discrete_plan& plan,
                        const std::vector<double>& pair_cost, const std::vector<std::int64_t>& ka,
                        const std::vector<std::int64_t>& kb, const std::vector<hat_moments>& mx,
                        const std::vector<hat_moments>& my,
                        std::vector<std::pair<std::size_t, std::size_t>>& support) {
  const std::vector<std::pair<std::size_t, std::size_t>>& arcs = plan.arcs;
  // Any plan on these arcs gives a coupling; the one cheapest for the upper bounds
  // gives the lowest U.
  std::vector<plan_arc> flows = cheapest_plan(arcs, pair_cost, ka, kb);
  if (flows.empty()) flows = plan.flows;
  for (const plan_arc& a : flows) support.emplace_back(a.i, a.j);
  interval coupling(0.0);
  for (const plan_arc& a : flows) {
    const auto at = std::lower_bound(arcs.begin(), arcs.end(), std::make_pair(a.i, a.j));
    const double c = pair_cost[static_cast<std::size_t>(at - arcs.begin())];
    coupling += interval(static_cast<double>(a.flow) / kMassScale) * interval(c);
  }
  const interval whole = cost.at(cost_part::value, interval(0.0, 1.0), interval(0.0, 1.0));
  add_margin_repair(coupling, ka, lower_masses(mx), kb, lower_masses(my), lower_end(whole),
                    upper_end(whole));
  return coupling;
}

// L, the lower end of the dual value of the potentials lowered by their proved
// violation, and that violation integrated (eps); -inf when the duals are not all
// finite.
double dual_bound(const refine_cost& cost, const discrete_plan& plan,
                  const std::vector<hat_moments>& mx, const std::vector<hat_moments>& my,
                  const node_grid& xs, const node_grid& ys, double coupling_upper, double tol,
                  std::chrono::steady_clock::time_point deadline, double& eps_out) {
  const std::vector<double>& phi = plan.phi;
  const std::vector<double>& psi = plan.psi;
  const bool finite_duals =
      std::all_of(phi.begin(), phi.end(), [](double p) { return std::isfinite(p); }) &&
      std::all_of(psi.begin(), psi.end(), [](double p) { return std::isfinite(p); });
  if (!finite_duals) return -kInfinity;
  const std::size_t nodes = phi.size(), sinks = psi.size();
  // Why the violation need only be proved to a fraction of this grid's gap: the
  // lower bound holds for any proved violation (only its size changes), and
  // the grid's width is at least U - D0, D0 the dual value without the
  // violation. Proving it below (U - D0)/64 widens this grid by at most a
  // sixty-fourth, while a coarse grid, whose gap is far above tol, would otherwise
  // split the cells along a kink of the cost to reach tol/8. A grid that can
  // reach tol has U - D0 below 2 tol, and keeps the target tol/8.
  interval psi_part(0.0);
  for (std::size_t k = 0; k < sinks; ++k) psi_part += interval(psi[k]) * my[k].mass;
  interval plain_dual = psi_part;
  for (std::size_t k = 0; k < nodes; ++k) plain_dual += interval(phi[k]) * mx[k].mass;
  const double gap = coupling_upper - plain_dual.inf();
  const double target = std::isfinite(gap) ? std::max(tol / 8, gap / 64) : tol / 8;
  const std::vector<double> v =
      dual_violation(cost, phi, psi, xs, ys, target, refine_thread_count(), deadline);
  interval dual = psi_part, eps(0.0);
  for (std::size_t k = 0; k < nodes; ++k) {
    const double e = std::max(k > 0 ? v[k - 1] : 0.0, k < nodes - 1 ? v[k] : 0.0);
    dual += (interval(phi[k]) - interval(e)) * mx[k].mass;
    eps += interval(e) * mx[k].mass;
  }
  eps_out = upper_end(eps);
  return lower_end(dual);
}

// What the coupling that keeps the common part of mu and nu in place carries from
// one grid to the next.
struct in_place_state {
  bool tried = true;  // false once it lost to the other coupling on a grid
  std::vector<std::pair<std::size_t, std::size_t>> hint;  // its plan's node pairs
};

// The upper end of the cost of the coupling that keeps s = min(f, g) in place and
// moves the rest by the discrete plan of mu' and nu' (refine_common.h): c0 (1 - m')
// + m' U', c0 = c(0, 0) = c(t, t) for a cost of x - y alone and U' the bound of the
// coupling of mu' / m' and nu' / m' built as the main one is. +inf where m' is not
// bounded away from 0 (c0 when m' = 0: nothing moves) or the programme fails.
double in_place_bound(const refine_cost& cost, const density_integral& fx,
                      const density_integral& fy, const std::vector<hat_moments>& mx,
                      const std::vector<hat_moments>& my, const node_grid& grid,
                      in_place_state& state) {
  const interval c0 = cost.at(cost_part::value, interval(0.0), interval(0.0));
  const common_split split = split_common(fx, fy, mx, my, grid);
  if (split.moved.sup() == 0.0) return upper_end(c0);
  if (split.x.empty()) return kInfinity;
  const std::vector<std::int64_t> ka = node_masses(split.x);
  const std::vector<std::int64_t> kb = node_masses(split.y);
  const discrete_plan plan = solve_discrete(cost, ka, kb, grid, grid, state.hint);
  if (!plan.solved) return kInfinity;
  const std::vector<double> pair_cost =
      pair_costs(cost, excess_range(fx, fy, split.moved), excess_range(fy, fx, split.moved),
                 nullptr, nullptr, split.x, split.y, grid, grid, plan.arcs);
  std::vector<std::pair<std::size_t, std::size_t>> support;
  const interval moved = coupling_bound(cost, plan, pair_cost, ka, kb, split.x, split.y, support);
  state.hint = support;
  return upper_end(c0 + split.moved * (interval(upper_end(moved)) - c0));
}

grid_result solve_grid(const transport_problem& problem, const refine_cost& cost,
                       const density_integral& fx, const density_integral& fy, const node_grid& xs,
                       const node_grid& ys,
                       const std::vector<std::pair<std::size_t, std::size_t>>& hint, double tol,
                       std::chrono::steady_clock::time_point deadline, in_place_state& in_place,
                       progress_meter& progress) {
  const std::string phase = "refine n=" + std::to_string(std::max(xs.cells(), ys.cells()));
  progress.show(phase, 0.0);
  const std::vector<hat_moments> mx = hat_moments_of(problem.mu, "x", xs);
  const std::vector<hat_moments> my = hat_moments_of(problem.nu, "y", ys);
  const std::vector<std::int64_t> ka = node_masses(mx);
  const std::vector<std::int64_t> kb = node_masses(my);
  const discrete_plan plan = solve_discrete(cost, ka, kb, xs, ys, hint);
  progress.show(phase, 0.5);
  grid_result out;
  out.value = interval::entire();
  if (!plan.solved) return out;
  out.arcs = plan.arcs.size();
  for (const plan_arc& a : plan.flows) out.support.emplace_back(a.i, a.j);

  const std::vector<double> pair_cost =
      pair_costs(cost, range_of(fx), range_of(fy), &fx, &fy, mx, my, xs, ys, plan.arcs);
  const interval coupling = coupling_bound(cost, plan, pair_cost, ka, kb, mx, my, out.support);
  double upper = upper_end(coupling);
  // For a cost of x - y alone, c(t, t) is the same for every t, and the coupling
  // that leaves the common part of mu and nu where it is may be cheaper (for the
  // concave costs of |x - y| it is the optimum). Tried until it loses on a grid.
  if (in_place.tried && cost.of_difference_only() && xs.nodes() == ys.nodes()) {
    const double kept = in_place_bound(cost, fx, fy, mx, my, xs, in_place);
    in_place.tried = kept < upper;
    upper = std::min(upper, kept);
  }
  progress.show(phase, 0.8);

  const double lower_bound = dual_bound(cost, plan, mx, my, xs, ys, upper, tol, deadline, out.eps);
  out.value = interval(lower_bound, upper);
  progress.show(phase, 1.0);
  return out;
}

// Moves node pairs of the grids (xs, ys) to the nodes of the finer grids (fx, fy)
// at the same places (or the nearest ones).
void moved_to(std::vector<std::pair<std::size_t, std::size_t>>& pairs, const node_grid& xs,
              const node_grid& ys, const node_grid& fx, const node_grid& fy) {
  const auto at = [](const node_grid& fine, double where) {
    const std::vector<double>& t = fine.nodes();
    const auto above = std::lower_bound(t.begin(), t.end(), where);
    std::size_t k = static_cast<std::size_t>(above - t.begin());
    if (k == t.size() || (k > 0 && where - t[k - 1] < t[k] - where)) --k;
    return k;
  };
  for (auto& [i, j] : pairs) {
    i = at(fx, xs[i]);
    j = at(fy, ys[j]);
  }
}

}  // namespace

transport_bounds refine_bounds(const transport_problem& problem, double tol,
                               progress_meter& progress, int max_nodes) {
  transport_bounds result;
  result.method = "refine";
  const refine_cost cost(problem.cost);
  const density_integral fx(problem.mu, "x");
  const density_integral fy(problem.nu, "y");
  interval best = interval::entire();
  double eps = 0.0;
  // Uniform grids, aligned with the kinks of a cost of x - y, or grids that follow
  // the one kink of the cost along a monotone curve; each level halves every cell
  // of the one before.
  const std::optional<fitted_grids> fitted = fitted_grids::of(cost);
  const int first = first_cells(cost);
  const auto grids_of = [&](int level) {
    if (fitted) return fitted->level(level);
    const node_grid g = node_grid::uniform(first << level);
    return std::make_pair(g, g);
  };
  std::vector<std::pair<std::size_t, std::size_t>> hint;
  int level = 0;
  std::size_t n = 0;
  std::size_t arcs = 0;
  in_place_state in_place;
  phase_clock clock(result.phases);
  bool out_of_time = false;
  // The proof of the potentials stops refining its bounds at the deadline, so that
  // a grid whose search would run long still ends, with a weaker lower bound.
  const double left = progress.seconds_left();
  const auto deadline = left < 1e9
                            ? std::chrono::steady_clock::now() +
                                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(std::max(left, 0.0)))
                            : std::chrono::steady_clock::time_point::max();
  std::pair<node_grid, node_grid> grids = grids_of(0);
  for (;;) {
    const node_grid& xs = grids.first;
    const node_grid& ys = grids.second;
    n = std::max(xs.cells(), ys.cells());
    clock.start("grid of " + std::to_string(n) + " cells");
    const auto started = std::chrono::steady_clock::now();
    const grid_result r =
        solve_grid(problem, cost, fx, fy, xs, ys, hint, tol, deadline, in_place, progress);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    hint = r.support;
    arcs = r.arcs;
    const interval both = best.intersect(r.value);
    if (!both.isEmpty()) best = both;
    progress.level("refine n=" + std::to_string(n), best);
    eps = r.eps;
    result.resolution = static_cast<int>(n);
    const double width = best.sup() - best.inf();
    if (width <= tol || 2 * n > static_cast<std::size_t>(max_nodes)) break;
    // An end that stays infinite on a fine grid comes from a cost without bounded
    // enclosures somewhere (a pole, a domain error): finer grids do not change that.
    const bool failed = !std::isfinite(r.value.inf()) || !std::isfinite(r.value.sup());
    if (failed && n >= kGiveUpNodes) break;
    // The next grid has twice the nodes per marginal, four times the cells: it
    // takes about four times as long (more where its branch and bound splits
    // more), so it starts only when that fits in the time left.
    if (progress.seconds_left() < kNextGridTimes * took.count()) {
      out_of_time = true;
      break;
    }
    std::pair<node_grid, node_grid> finer = grids_of(++level);
    moved_to(hint, xs, ys, finer.first, finer.second);
    moved_to(in_place.hint, xs, xs, finer.first, finer.first);
    grids = std::move(finer);
  }
  clock.stop();
  result.value = best;
  result.eps = eps;
  progress.finish();
  char eps_text[32];
  std::snprintf(eps_text, sizeof eps_text, "%.2g", eps);
  result.note = std::string("piecewise-linear potentials proved feasible up to eps = ") + eps_text +
                " by interval branch and bound; coupling built on the discrete plan of " +
                std::to_string(n) + " cells (" + std::to_string(arcs) +
                " arcs in the last programme)";
  if (out_of_time) {
    result.note += "; stopped at the time limit before a grid of " + std::to_string(2 * n) +
                   " cells: the tolerance was not reached";
  }
  if (!std::isfinite(best.inf()) || !std::isfinite(best.sup())) {
    result.note += "; no finite bound where the cost has no bounded enclosure on the square";
  } else if (!(best.width() <= tol)) {
    char width_text[32];
    std::snprintf(width_text, sizeof width_text, "%.2g", best.width());
    result.note += std::string("; stopped above the tolerance: width ") + width_text +
                   (out_of_time ? "" : " on the largest grid");
  }
  return result;
}

}  // namespace otbounds
