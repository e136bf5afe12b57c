#include "otbounds/methods/refine_dual.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>

#include "otbounds/methods/block_quarters.h"
#include "otbounds/methods/range_max.h"
#include "otbounds/proofs/bounded.h"

namespace otbounds {

// Why v[i] bounds the violation.
//
// On a block X x Y of the node grid, phi(x) <= max of phi at the nodes in X and
// psi(y) likewise (linear between nodes), so phi + psi - c <= max phi + max psi
// - inf c(X x Y), with c enclosed by interval evaluation. That coarse bound clears
// the blocks far from where the potentials are tight.
//
// Inside one cell [x_i, x_i+1] x [y_j, y_j+1] (a rectangle: its sides enter the
// bound apart), A = phi(x) + psi(y) is affine. On a sub-box S = [u0, u1] x [v0, v1] let I be the
// bilinear interpolation at the four corners; I reproduces A, so A - c = I(A - c) + (I c - c). The
// first term is at most the largest corner value of A - c. For the second, I = Ix Iy and
//   I c - c = Ix (Iy c - c) + (Ix c - c),
//   Ix c - c = -(x - u0)(x - u1) cxx(xi, y) / 2 <= (u1 - u0)^2 / 8 * max(sup cxx(S), 0),
// and Ix of a function is a convex combination of its values on the two edges, so
// the first part is at most (v1 - v0)^2 / 8 * max(sup cyy(S), 0). That bound is of
// second order in the size of S (and exact where c is concave in x and in y). Where
// c has no bounded second derivatives (the diagonal of a concave cost of |x - y|)
// the first-order bound max A - inf c(S) is used. Both hold; the smaller is kept,
// and S is split in four while that helps.
//
// For a cost c(x, y) = H(x - y) the cell [x0, x1] x [y0, y1] is searched along
// d = x - y instead. Its segment {x - y = d}, for d in [x0 - y1, x1 - y0], runs
// from P(d) = (max(x0, y0 + d), max(y0, x0 - d)), which turns from the left edge to
// the bottom one at d = x0 - y0, to Q(d) = (min(x1, y1 + d), min(y1, x1 - d)), which
// turns from the top edge to the right one at d = x1 - y1. Between consecutive
// breakpoints among x0 - y1, x0 - y0, x1 - y1, x1 - y0 both ends move linearly
// along fixed edges, so the largest value of the affine A on the segment,
// l(d) = max(A(P(d)), A(Q(d))), is there the larger of two linear functions:
// convex, so on any [d0, d1] inside such a piece l is at most its chord and at most
// max(l(d0), l(d1)) (the latter serves a piece too short for its chord's slope to
// be enclosed). The breakpoints are enclosed (differences of the nodes, which are
// doubles), and so are the ends at them, so l there is bounded above by A at
// enclosed points. The violation is then the largest of L(d) - H(d), L one of those
// two lines, over a range [e0, e1] of doubles covering the piece: a problem in one
// variable, bounded by the larger end value plus (e1 - e0)^2 / 8 * max(sup
// H''([e0, e1]), 0), or by max L - inf H([e0, e1]), with H'' = cxx(d, 0). A piece
// is halved at a double, where l is bounded anew, so that the chords close in on l.
// A square cell has an empty middle piece, so two pieces; and a kink of H at a
// breakpoint is reached by halving the pieces next to it only.

namespace {

constexpr int kMaxDepth = 10;       // sub-box levels inside one cell
constexpr int kMaxDepthAlong = 40;  // halvings of a piece in d = x - y
constexpr int kStrips = 16;         // fixed work split, so the result does not depend on threads

const double kInfinity = std::numeric_limits<double>::infinity();

// The lower end of an enclosure of c, or -inf unless the enclosure is bounded: an
// unbounded one may hide a point where c is not defined (a pole on the box's
// edge gives a half-line), and then no bound of the violation is claimed.
double floor_of(const interval& c) {
  return bounded(c) ? c.inf() : -kInfinity;
}

// What the searches share: the cost, the potentials and their range maxima, the
// target, and per row of cells the bound proved so far (v) and the violation
// surely reached (known).
struct violation_state {
  const refine_cost& cost;
  const std::vector<double>& phi;
  const std::vector<double>& psi;
  const range_max& phi_max;
  const range_max& psi_max;
  const node_grid& xs;
  const node_grid& ys;
  double target;
  std::vector<double>& v;
  std::vector<double>& known;
  // Past it every bound is taken as it stands, unrefined: a bound found at any
  // depth is valid, only wider.
  std::chrono::steady_clock::time_point deadline;

  // phi at u, psi at w: linear interpolation in cell i of xs, j of ys, enclosed;
  // u and w enclose a point of that cell (which is why t may be cut to [0, 1]).
  interval phi_at(std::size_t i, const interval& u) const { return linear(phi, xs, i, u); }
  interval psi_at(std::size_t j, const interval& w) const { return linear(psi, ys, j, w); }
  // A bound b of row i needs no further split: it is below the target, below
  // what the row already has, or within the target of what is surely reached; or
  // the deadline has passed.
  bool settled(std::size_t i, double b) const {
    return b <= target || b <= v[i] || b - std::max(known[i], 0.0) <= target ||
           std::chrono::steady_clock::now() >= deadline;
  }

 private:
  static interval linear(const std::vector<double>& p, const node_grid& g, std::size_t k,
                         const interval& u) {
    // A node gives its value as it stands.
    if (u.isPoint() && u.inf() == g[k]) return interval(p[k]);
    if (u.isPoint() && u.inf() == g[k + 1]) return interval(p[k + 1]);
    const interval t = ((u - interval(g[k])) / g.length(k)).intersect(interval(0.0, 1.0));
    return interval(p[k]) + (interval(p[k + 1]) - interval(p[k])) * t;
  }
};

// The bound inside one cell of a general cost, by sub-boxes and the bilinear
// interpolation of the corners.
class cell_search {
 public:
  explicit cell_search(violation_state& s) : s_(s) {}

  // Upper bound of A - c over [u0, u1] x [w0, w1] inside cell (i, j).
  double cell(std::size_t i, std::size_t j, double u0, double u1, double w0, double w1, int depth) {
    double corner_gap = -kInfinity;
    double a_max = -kInfinity;
    for (double u : {u0, u1}) {
      for (double w : {w0, w1}) {
        const interval a = s_.phi_at(i, u) + s_.psi_at(j, w);
        const interval c = s_.cost.at(cost_part::value, interval(u), interval(w));
        const interval gap = a - c;
        corner_gap = std::max(corner_gap, bounded(c) ? upper_end(gap) : kInfinity);
        s_.known[i] = std::max(s_.known[i], lower_end(gap));
        a_max = std::max(a_max, upper_end(a));
      }
    }
    // A point inside shows how large the violation surely is (the corners of a
    // tight cell show nothing where c bends away between them).
    const double um = u0 + (u1 - u0) / 2;
    const double wm = w0 + (w1 - w0) / 2;
    s_.known[i] =
        std::max(s_.known[i], lower_end(s_.phi_at(i, um) + s_.psi_at(j, wm) -
                                        s_.cost.at(cost_part::value, interval(um), interval(wm))));
    const interval x(u0, u1), y(w0, w1);
    const interval c_box = s_.cost.at(cost_part::value, x, y);
    double b = upper_end(interval(a_max) - interval(floor_of(c_box)));
    // Taylor's theorem needs c twice differentiable on the whole box: bounded
    // enclosures of c and of both second derivatives (not only their upper ends).
    const interval cxx_box = s_.cost.at(cost_part::dxx, x, y);
    const interval cyy_box = s_.cost.at(cost_part::dyy, x, y);
    if (bounded(c_box) && bounded(cxx_box) && bounded(cyy_box) && corner_gap < kInfinity) {
      const double cxx = cxx_box.sup(), cyy = cyy_box.sup();
      const interval du = interval(u1) - interval(u0);
      const interval dw = interval(w1) - interval(w0);
      const interval eighth(0.125);
      const double second =
          upper_end(interval(corner_gap) + du * du * eighth * interval(std::max(cxx, 0.0)) +
                    dw * dw * eighth * interval(std::max(cyy, 0.0)));
      b = std::min(b, second);
    }
    if (s_.cost.kinks() > 0) b = std::min(b, below_branches(i, j, u0, u1, w0, w1));
    const bool settled = s_.settled(i, b);
    if (settled || depth >= kMaxDepth) return b;
    double worst = cell(i, j, u0, um, w0, wm, depth + 1);
    worst = std::max(worst, cell(i, j, u0, um, wm, w1, depth + 1));
    worst = std::max(worst, cell(i, j, um, u1, w0, wm, depth + 1));
    return std::max(worst, cell(i, j, um, u1, wm, w1, depth + 1));
  }

 private:
  // For a cost with kinks |g_k| (refine_cost's kinks), c equals on the sub-box the
  // branch of the pattern of the signs proved there when every sign is; then A - c
  // is smooth and the corner bound of second order applies to it. When one kink k
  // is left (at every point of the sub-box the others have their proved signs),
  // c = max(c+, c-) or min(c+, c-) (kink_sign(k)), c+ and c- the branches with g_k
  // and with -g_k in its place, smooth where g is. For the max, c >= l c+ +
  // (1 - l) c- for every l in [0, 1], so A - c <= A - (l c+ + (1 - l) c-), a
  // smooth function to which the corner bound applies; the least over a few l is
  // kept (where A and the branches are affine on the sub-box, the least over l of
  // the largest corner value is the largest value of A - c, by the minimax
  // theorem). For the min, A - c = max(A - c+, A - c-), each bounded so. With two
  // or more kinks left no bound is claimed here.
  double below_branches(std::size_t i, std::size_t j, double u0, double u1, double w0, double w1) {
    const interval x(u0, u1), y(w0, w1);
    unsigned pattern = 0;
    int free = -1;
    if (!s_.cost.patterns_over(x, y, pattern, free)) return kInfinity;
    const interval du = interval(u1) - interval(u0);
    const interval dw = interval(w1) - interval(w0);
    const interval eighth(0.125);
    if (free < 0) {
      const interval bxx = s_.cost.pattern_at(pattern, branch_part::dxx, x, y);
      const interval byy = s_.cost.pattern_at(pattern, branch_part::dyy, x, y);
      if (!bounded(bxx) || !bounded(byy) ||
          !bounded(s_.cost.pattern_at(pattern, branch_part::value, x, y)))
        return kInfinity;
      double corner = -kInfinity;
      for (double u : {u0, u1}) {
        for (double w : {w0, w1}) {
          const interval a = s_.phi_at(i, u) + s_.psi_at(j, w);
          corner = std::max(corner, upper_end(a - s_.cost.pattern_at(pattern, branch_part::value,
                                                                     interval(u), interval(w))));
        }
      }
      return upper_end(interval(corner) + du * du * eighth * interval(std::max(bxx.sup(), 0.0)) +
                       dw * dw * eighth * interval(std::max(byy.sup(), 0.0)));
    }
    const unsigned plus_pattern = pattern, minus_pattern = pattern | 1u << free;
    interval curvature[4];  // c+_xx, c+_yy, c-_xx, c-_yy over the sub-box
    const unsigned of[4] = {plus_pattern, plus_pattern, minus_pattern, minus_pattern};
    const branch_part parts[4] = {branch_part::dxx, branch_part::dyy, branch_part::dxx,
                                  branch_part::dyy};
    for (int k = 0; k < 4; ++k) {
      curvature[k] = s_.cost.pattern_at(of[k], parts[k], x, y);
      if (!bounded(curvature[k])) return kInfinity;
    }
    if (!bounded(s_.cost.pattern_at(plus_pattern, branch_part::value, x, y)) ||
        !bounded(s_.cost.pattern_at(minus_pattern, branch_part::value, x, y)))
      return kInfinity;
    interval a[4], plus[4], minus[4];
    int k = 0;
    for (double u : {u0, u1}) {
      for (double w : {w0, w1}) {
        a[k] = s_.phi_at(i, u) + s_.psi_at(j, w);
        plus[k] = s_.cost.pattern_at(plus_pattern, branch_part::value, interval(u), interval(w));
        minus[k] = s_.cost.pattern_at(minus_pattern, branch_part::value, interval(u), interval(w));
        ++k;
      }
    }
    // The bound of A - (l c+ + (1 - l) c-).
    const auto bound = [&](double l) {
      const interval lp(l), lm = interval(1.0) - interval(l);
      double corner = -kInfinity;
      for (int c = 0; c < 4; ++c) {
        corner = std::max(corner, upper_end(a[c] - lp * plus[c] - lm * minus[c]));
      }
      const interval gxx = lp * curvature[0] + lm * curvature[2];
      const interval gyy = lp * curvature[1] + lm * curvature[3];
      return upper_end(interval(corner) + du * du * eighth * interval(std::max(gxx.sup(), 0.0)) +
                       dw * dw * eighth * interval(std::max(gyy.sup(), 0.0)));
    };
    if (s_.cost.kink_sign(free) < 0) return std::max(bound(1.0), bound(0.0));
    // The largest corner value is a convex piecewise-linear function of l; its
    // least is at an end of [0, 1] or where two corners' lines cross.
    double best = std::min(bound(0.0), bound(1.0));
    for (int p = 0; p < 4; ++p) {
      for (int q = p + 1; q < 4; ++q) {
        // Corner c's line: (a - c-) - l (c+ - c-).
        const double slope_p = plus[p].mid() - minus[p].mid();
        const double slope_q = plus[q].mid() - minus[q].mid();
        if (slope_p == slope_q) continue;
        const double l =
            ((a[p].mid() - minus[p].mid()) - (a[q].mid() - minus[q].mid())) / (slope_p - slope_q);
        if (l > 0.0 && l < 1.0) best = std::min(best, bound(l));
      }
    }
    return best;
  }

  violation_state& s_;
};

// The bound inside one cell of a cost of x - y alone, along d = x - y.
class difference_search {
 public:
  explicit difference_search(violation_state& s) : s_(s) {}

  // Upper bound of A - H(x - y) over cell (i, j).
  double along_difference(std::size_t i, std::size_t j) {
    cell_ = {i, j, s_.xs[i], s_.xs[i + 1], s_.ys[j], s_.ys[j + 1]};
    const interval x0(cell_.x0), x1(cell_.x1), y0(cell_.y0), y1(cell_.y1);
    const interval corner_low = x0 - y1, corner_high = x1 - y0;
    const interval turn_p = x0 - y0, turn_q = x1 - y1;
    const interval first(std::min(turn_p.inf(), turn_q.inf()),
                         std::min(turn_p.sup(), turn_q.sup()));
    const interval second(std::max(turn_p.inf(), turn_q.inf()),
                          std::max(turn_p.sup(), turn_q.sup()));
    const end_value a = at(corner_low), b = at(first), c = at(second), e = at(corner_high);
    double worst = std::max(piece(a, b, 0), piece(c, e, 0));
    // The middle piece is empty for a square cell.
    if (!(first.isPoint() && second.isPoint() && first.inf() == second.inf())) {
      worst = std::max(worst, piece(b, c, 0));
    }
    return worst;
  }

 private:
  struct cell_nodes {
    std::size_t i, j;
    double x0, x1, y0, y1;
  };
  // A d, enclosed, and an upper bound of l at every d it encloses.
  struct end_value {
    interval d;
    double l;
  };

  // An upper bound of l at every d that d encloses: A at the segment's two ends,
  // whose points are enclosed. The violation at those ends is surely reached.
  end_value at(const interval& d) {
    const interval x(cell_.x0, cell_.x1), y(cell_.y0, cell_.y1);
    const interval p_x = larger(cell_.x0, interval(cell_.y0) + d).intersect(x);
    const interval p_y = larger(cell_.y0, interval(cell_.x0) - d).intersect(y);
    const interval q_x = smaller(cell_.x1, interval(cell_.y1) + d).intersect(x);
    const interval q_y = smaller(cell_.y1, interval(cell_.x1) - d).intersect(y);
    const interval a_p = s_.phi_at(cell_.i, p_x) + s_.psi_at(cell_.j, p_y);
    const interval a_q = s_.phi_at(cell_.i, q_x) + s_.psi_at(cell_.j, q_y);
    const interval h = s_.cost.at(cost_part::value, d, interval(0.0));
    s_.known[cell_.i] =
        std::max(s_.known[cell_.i], std::max(lower_end(a_p - h), lower_end(a_q - h)));
    return {d, std::max(upper_end(a_p), upper_end(a_q))};
  }

  // max(a, b) and min(a, b) for every b in the interval: both monotone in b.
  static interval larger(double a, const interval& b) {
    return interval(std::max(a, b.inf()), std::max(a, b.sup()));
  }
  static interval smaller(double a, const interval& b) {
    return interval(std::min(a, b.inf()), std::min(a, b.sup()));
  }

  // Upper bound of l(d) - H(d) for d between the d of lo and of hi, which lie in one
  // piece between breakpoints (where l is convex).
  double piece(const end_value& lo, const end_value& hi, int depth) {
    const double e0 = lo.d.inf(), e1 = hi.d.sup();
    const interval h0 = s_.cost.at(cost_part::value, interval(e0), interval(0.0));
    const interval h1 = s_.cost.at(cost_part::value, interval(e1), interval(0.0));
    const interval h_piece = s_.cost.at(cost_part::value, interval(e0, e1), interval(0.0));
    const interval hxx_piece = s_.cost.at(cost_part::dxx, interval(e0, e1), interval(0.0));
    const interval de = interval(e1) - interval(e0);
    const bool smooth = bounded(h0) && bounded(h1) && bounded(h_piece) && bounded(hxx_piece);
    const interval bend = smooth
                              ? de * de * interval(0.125) * interval(std::max(hxx_piece.sup(), 0.0))
                              : interval(0.0);
    // The bound for a line through (e0, l0) and (e1, l1) that lies above l.
    const auto bound = [&](double l0, double l1) {
      double b = upper_end(interval(std::max(l0, l1)) - interval(floor_of(h_piece)));
      if (smooth) {
        const double end_gap = std::max(upper_end(interval(l0) - h0), upper_end(interval(l1) - h1));
        b = std::min(b, upper_end(interval(end_gap) + bend));
      }
      return b;
    };
    double b = bound(std::max(lo.l, hi.l), std::max(lo.l, hi.l));
    const interval width = hi.d - lo.d;
    if (width.inf() > 0.0) {
      // The chord through the two enclosed ends, extended to e0 and e1.
      const interval rise = interval(hi.l) - interval(lo.l);
      const auto chord = [&](double e) {
        return upper_end(interval(lo.l) + rise * (interval(e) - lo.d) / width);
      };
      b = std::min(b, bound(chord(e0), chord(e1)));
    }
    const double em = e0 + (e1 - e0) / 2;
    // The piece is halved only where the halves are pieces again.
    const bool splits = lo.d.sup() < em && em < hi.d.inf();
    const end_value mid = splits ? at(interval(em)) : end_value{};
    if (!splits || s_.settled(cell_.i, b) || depth >= kMaxDepthAlong) return b;
    return std::max(piece(lo, mid, depth + 1), piece(mid, hi, depth + 1));
  }

  violation_state& s_;
  cell_nodes cell_{};
};

// The descent over blocks of cells: a block whose coarse bound is below the target
// is settled whole; a single cell goes to the search of its cost's kind.
class violation_search {
 public:
  explicit violation_search(violation_state& s) : s_(s), cells_(s), differences_(s) {}

  // Block of cells [i0, i1) x [j0, j1).
  void block(std::size_t i0, std::size_t i1, std::size_t j0, std::size_t j1) {
    const interval x(s_.xs[i0], s_.xs[i1]);
    const interval y(s_.ys[j0], s_.ys[j1]);
    const double c = floor_of(s_.cost.at(cost_part::value, x, y));
    const double b =
        upper_end(interval(s_.phi_max(i0, i1)) + interval(s_.psi_max(j0, j1)) - interval(c));
    if (b <= s_.target) {
      if (b > 0.0) {
        for (std::size_t i = i0; i < i1; ++i) s_.v[i] = std::max(s_.v[i], b);
      }
      return;
    }
    if (i1 - i0 == 1 && j1 - j0 == 1) {
      const double leaf =
          s_.cost.of_difference_only()
              ? differences_.along_difference(i0, j0)
              : cells_.cell(i0, j0, s_.xs[i0], s_.xs[i0 + 1], s_.ys[j0], s_.ys[j0 + 1], 0);
      s_.v[i0] = std::max(s_.v[i0], std::max(leaf, 0.0));
      return;
    }
    for_each_quarter(i0, i1, j0, j1,
                     [this](std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
                       block(a0, a1, b0, b1);
                     });
  }

 private:
  violation_state& s_;
  cell_search cells_;
  difference_search differences_;
};

}  // namespace

std::vector<double> dual_violation(const refine_cost& cost, const std::vector<double>& phi,
                                   const std::vector<double>& psi, const node_grid& xs,
                                   const node_grid& ys, double target, int threads,
                                   std::chrono::steady_clock::time_point deadline) {
  if (phi.size() != xs.size() || psi.size() != ys.size()) {
    throw std::invalid_argument("potentials and grid nodes differ in number");
  }
  const std::size_t cells = xs.cells();
  std::vector<double> v(cells, 0.0), known(cells, -kInfinity);
  const range_max phi_max(phi), psi_max(psi);
  // Where the potentials are tight, c meets phi + psi, and every value the search
  // compares is rounded at the size of the potentials: no split brings a bound
  // closer to the proved violation than a few ulps of that size. A target below
  // that would send every tight cell to the deepest level (2^40 pieces along
  // x - y), so it is raised to 2^-40 of that size (a few thousand ulps, far below
  // any width the grid reaches at that size).
  double size = 0.0;
  for (const std::vector<double>* p : {&phi, &psi}) {
    double largest = 0.0;
    for (double value : *p) largest = std::max(largest, std::fabs(value));
    size += largest;
  }
  if (std::isfinite(size)) target = std::max(target, std::ldexp(size, -40));
  const std::size_t strips = std::min<std::size_t>(cells, kStrips);
  std::atomic<std::size_t> next{0};
  const auto work = [&]() {
    const refine_cost own = cost;  // the evaluation box is per object
    violation_state state{own, phi, psi, phi_max, psi_max, xs, ys, target, v, known, deadline};
    violation_search search(state);
    for (std::size_t s = next++; s < strips; s = next++) {
      // Each strip owns its rows of v and known, and is searched in a fixed order.
      search.block(s * cells / strips, (s + 1) * cells / strips, 0, ys.cells());
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < std::max(threads, 1); ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  return v;
}

}  // namespace otbounds
