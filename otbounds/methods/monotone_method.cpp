#include "otbounds/methods/monotone_method.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "domain/compiled.h"
#include "domain/domain.h"
#include "domain/eval.h"
#include "expression/tree.h"
#include "otbounds/methods/phase_clock.h"
#include "otbounds/problem/density_integral.h"
#include "otbounds/problem/distribution.h"
#include "otbounds/proofs/bounded.h"
#include "otbounds/proofs/cost_rewriting.h"
#include "otbounds/proofs/derivative_size.h"
#include "otbounds/proofs/smoothness.h"

// Why each piece's enclosure holds.
//
// With Q1 = F^-1 and Q2 = G^-1 (the left-continuous quantile functions) the cost of
// the comonotone coupling is the integral over [0, 1] of g(t) = c(Q1(t), Q2(t)).
// On a piece [ta, tb] both quantiles are non-decreasing, so (Q1(t), Q2(t)) stays in
// the box B = [lo Q1(ta), hi Q1(tb)] x [lo Q2(ta), hi Q2(tb)] built from the
// quantile enclosures, and the integral lies in c(B) (tb - ta). That first-order
// enclosure is always available.
//
// Where the cost is C^infinity near B (smoothness.h) -- or where every operand u of
// an absolute value sqrt(sqr(u)) in it has one sign on B, so that the cost equals
// on B the branch with u or -u in their place, and that branch is C^infinity near
// B --, f > 0 on the x side of B and g > 0 on its y side (proved by their
// enclosures), the quantiles are twice differentiable: Q1'
// = 1/f(Q1), Q1'' = -f'(Q1)/f(Q1)^3, and the same for Q2. Then g is C^2 on the piece and, with tm
// the exact midpoint and D = tb - ta, Taylor's theorem gives g(t) = g(tm) + g'(tm)(t - tm) +
// g''(xi_t)(t - tm)^2 / 2; the linear term integrates to 0 and the weight (t - tm)^2 is not
// negative, so the integral lies in g(tm) D + g''(B) D^3 / 24, where g'' = cxx Q1'^2 + 2 cxy Q1'
// Q2' + cyy Q2'^2 + cx Q1'' + cy Q2'' is enclosed over B and g(tm) over the box of the quantile
// enclosures at tm. Its width shrinks like D^4 on smooth stretches. Both enclosures hold, so the
// piece keeps their intersection.

namespace {

// Quantile enclosures of both marginals at one t.
struct quantiles {
  interval x, y;
};

struct piece {
  double ta, tb;
  quantiles qa, qm, qb;  // at ta, at the midpoint, at tb
  interval value;        // encloses the integral of g over [ta, tb]
  int idle = 0;          // splits in a row, up to this piece, that did not narrow it
};

class comonotone_integrand {
 public:
  comonotone_integrand(const transport_problem& problem, const difference_form* form)
      : fx_(problem.mu, "x", problem.mu_mass),
        fy_(problem.nu, "y", problem.nu_mass),
        cost_(problem.cost) {
    if (form != nullptr) {
      form_ = *form;
      has_form_ = true;
    } else if (as_function_of_difference(problem.cost, form_.h)) {
      form_.y_sign = -1.0;
      form_.shift = 0.0;
      has_form_ = true;
    }
    // Only a kink makes the plan's enclosure through u worth its evaluation.
    has_form_ = has_form_ && !absolute_values(form_.h).empty();
    kinks_ = absolute_values(cost_);
    whole_ = derivatives_of(cost_);
    box_.intervals["x"] = interval(0.0);
    box_.intervals["y"] = interval(0.0);
    // Smooth near the whole square means smooth near every box in it: no check
    // per piece.
    smooth_everywhere_ = smooth(cost_, interval(0.0, 1.0), interval(0.0, 1.0));
  }

  // Whether the cost's derivatives could be built (their sizes were within
  // bounds): without them every piece keeps the first-order enclosure.
  bool second_order() const { return whole_.complete; }
  // Records of the cost, its derivatives and both densities' derivatives: the work
  // of one piece is proportional to it.
  std::size_t records() const { return whole_.records + fx_.records() + fy_.records(); }

  const density_integral& mu() const { return fx_; }
  const density_integral& nu() const { return fy_; }

  interval enclose(const piece& p) {
    const interval dt = interval(p.tb) - interval(p.ta);
    const interval bx(p.qa.x.inf(), p.qb.x.sup());
    const interval by(p.qa.y.inf(), p.qb.y.sup());
    const interval f = fx_.range(bx.inf(), bx.sup());
    const interval g = fy_.range(by.inf(), by.sup());
    const bool positive = f.inf() > 0.0 && g.inf() > 0.0;
    const interval d1 = interval(1.0) / f;  // Q1'
    const interval d2 = interval(1.0) / g;  // Q2'
    interval first = at(whole_.v, bx, by) * dt;
    if (has_form_ && positive) first = narrower(first, along_plan(p, bx, by, d1, d2) * dt);
    if (!positive) return first;
    // Where every absolute value's operand has one sign on the box, the cost is
    // its smooth branch there, whose derivatives are free of the kink's 0/0 forms.
    const derivative_set* c = smooth_everywhere_ ? &whole_ : branch_on(bx, by);
    if (c == nullptr || !c->complete || !(smooth_everywhere_ || smooth(c->value, bx, by))) {
      return first;
    }
    const interval dd1 = -fx_.slope(bx.inf(), bx.sup()) * power(d1, 3);  // Q1''
    const interval dd2 = -fy_.slope(by.inf(), by.sup()) * power(d2, 3);  // Q2''
    const interval curvature =
        at(c->xx, bx, by) * power(d1, 2) + interval(2.0) * at(c->xy, bx, by) * d1 * d2 +
        at(c->yy, bx, by) * power(d2, 2) + at(c->x, bx, by) * dd1 + at(c->y, bx, by) * dd2;
    const interval centre = at(c->v, p.qm.x, p.qm.y);
    const interval second = centre * dt + curvature * power(dt, 3) / interval(24.0);
    if (!bounded(second)) return first;
    return narrower(first, second);
  }

 private:
  static interval narrower(const interval& a, const interval& b) {
    if (!bounded(b)) return a;
    const interval both = a.intersect(b);
    return both.isEmpty() ? a : both;
  }

  // Encloses h(u(t)) over the piece, u(t) = Q1(t) + s Q2(t) + shift. u is C^1 on
  // the piece (both densities > 0 on the boxes, so Q' = 1/f(Q)), so by the mean
  // value theorem u(t) lies in u(tm) + (Q1' + s Q2')(box) [ta - tm, tb - tm]; it
  // also lies in the box's image. Where u stays close to a kink of h this is far
  // narrower than c over the box, whose x - y spans the width of both sides.
  interval along_plan(const piece& p, const interval& bx, const interval& by, const interval& d1,
                      const interval& d2) {
    const interval s(form_.y_sign);
    const interval shift(form_.shift);
    const double tm = p.ta + (p.tb - p.ta) / 2;
    const interval offset = interval(p.ta) - interval(tm);
    const interval reach = interval(offset.inf(), (interval(p.tb) - interval(tm)).sup());
    const interval centre = p.qm.x + s * p.qm.y + shift;
    const interval u = (centre + (d1 + s * d2) * reach).intersect(bx + s * by + shift);
    if (u.isEmpty()) return interval(-INFINITY, INFINITY);
    box_.intervals["t"] = u;
    return eval_subtree(form_.h.tree, root_of(form_.h.tree), box_);
  }

  // A formula and its derivatives up to the second, compiled over x and y.
  struct derivative_set {
    expression value;
    compiled_expression v, x, y, xx, xy, yy;
    std::size_t records = 0;  // of the formula and the derivatives that were built
    bool complete = false;    // every derivative could be built
  };

  // Each derivative is built only when its size is known to stay reasonable
  // (derivative_size.h); a missing one leaves the set incomplete.
  static derivative_set derivatives_of(const expression& e) {
    derivative_set d;
    d.value = e;
    d.v = compiled_expression(e, kVariables);
    d.records = e.tree.size();
    const std::optional<expression> cx = derivative_within(e, "x");
    const std::optional<expression> cy = derivative_within(e, "y");
    if (!cx || !cy) return d;
    const std::optional<expression> cxx = derivative_within(*cx, "x");
    const std::optional<expression> cxy = derivative_within(*cx, "y");
    const std::optional<expression> cyy = derivative_within(*cy, "y");
    if (!cxx || !cxy || !cyy) return d;
    d.x = compiled_expression(*cx, kVariables);
    d.y = compiled_expression(*cy, kVariables);
    d.xx = compiled_expression(*cxx, kVariables);
    d.xy = compiled_expression(*cxy, kVariables);
    d.yy = compiled_expression(*cyy, kVariables);
    d.records +=
        cx->tree.size() + cy->tree.size() + cxx->tree.size() + cxy->tree.size() + cyy->tree.size();
    d.complete = !(cx->tree.empty() || cy->tree.empty() || cxx->tree.empty() || cxy->tree.empty() ||
                   cyy->tree.empty());
    return d;
  }

  // The cost's derivatives on the box: the whole cost's when it has no absolute
  // value, else those of the branch that the operands' signs on the box select
  // (sqrt(sqr(u)) = u or -u there); nullptr when some sign is not decided.
  const derivative_set* branch_on(const interval& x, const interval& y) {
    if (kinks_.empty()) return &whole_;
    box_.intervals["x"] = x;
    box_.intervals["y"] = y;
    std::vector<int> signs(kinks_.size(), 0);
    for (std::size_t k = 0; k < kinks_.size(); ++k) {
      const int square = cost_.tree[static_cast<std::size_t>(kinks_[k])].left;
      const int u = cost_.tree[static_cast<std::size_t>(square)].left;
      const interval v = eval_subtree(cost_.tree, u, box_);
      if (v.isEmpty()) return nullptr;
      if (v.inf() >= 0.0) {
        signs[k] = 1;
      } else if (v.sup() <= 0.0) {
        signs[k] = -1;
      } else {
        return nullptr;
      }
    }
    auto it = branches_.find(signs);
    if (it == branches_.end()) {
      it = branches_.emplace(signs, derivatives_of(branch(cost_, kinks_, signs))).first;
    }
    return &it->second;
  }

  // e is C^infinity near the box, so its derivatives' formulas are its derivatives
  // there (not so across a kink such as sqrt(sqr(x-y)) at x = y).
  bool smooth(const expression& e, const interval& x, const interval& y) {
    box_.intervals["x"] = x;
    box_.intervals["y"] = y;
    return smooth_on(e.tree, box_);
  }

  // The natural enclosure of e over the box {x: x, y: y}, bit for bit.
  static interval at(const compiled_expression& e, const interval& x, const interval& y) {
    const std::array<interval, 2> box{x, y};
    return e(box);
  }

  inline static const std::vector<std::string> kVariables{"x", "y"};
  density_integral fx_, fy_;
  expression cost_;
  derivative_set whole_;
  std::vector<int> kinks_;  // the cost's absolute values sqrt(sqr(u))
  std::map<std::vector<int>, derivative_set> branches_;
  difference_form form_{expression(), -1.0, 0.0};
  bool has_form_ = false;
  bool smooth_everywhere_ = false;
  domain box_;
};

// The first pieces are 2^kFirstLevels equal parts of [0, 1].
constexpr int kFirstLevels = 4;
// A split whose two halves keep more than this share of the parent's width has
// reached the resolution of the quantile enclosures.
constexpr double kNoProgress = 0.95;
// Splits in a row that may fail to narrow a piece before it leaves the heap: a
// first-order piece whose cost has a kink in its middle (|u| with u through 0)
// narrows only when its halves are split again.
constexpr int kIdleSplits = 2;
// Once there are this many pieces, each doubling of their number must shrink the
// total width below kStall times what it was, or the refinement stops: the
// quadrature shrinks it 8 times per doubling, so a smaller gain means the
// resolution of the quantile enclosures dominates.
constexpr std::size_t kStallCheckFrom = 1024;
constexpr double kStall = 0.7;
// Records evaluated at most by the refinement (compiled, a few nanoseconds each:
// seconds, not minutes): long texts get fewer pieces rather than minutes of work,
// while the driver's problem still gets the 65 536 pieces that --tol 1e-13 needs.
// A piece evaluates the cost and its derivatives a few times and each density a
// few dozen times (quantile steps).
constexpr double kQuadratureRecords = 2e9;
constexpr double kDensityEvaluationsPerPiece = 40.0;

double total_width(const std::vector<piece>& pieces) {
  double w = 0.0;
  for (const piece& p : pieces) w += p.value.width();
  return w;
}

// Pairwise sum of the pieces' enclosures over [first, last): the outward rounding
// then grows with the depth of the sum, log2 of the number of pieces, rather
// than with the number of pieces.
interval pairwise_sum(const std::vector<piece>& pieces, std::size_t first, std::size_t last) {
  if (last - first == 1) return pieces[first].value;
  const std::size_t middle = first + (last - first) / 2;
  return pairwise_sum(pieces, first, middle) + pairwise_sum(pieces, middle, last);
}

// The enclosure of the whole integral.
interval total(const std::vector<piece>& pieces) {
  return pairwise_sum(pieces, 0, pieces.size());
}

}  // namespace

transport_bounds monotone_bounds(const transport_problem& problem, double tol,
                                 progress_meter& progress, int max_pieces,
                                 const difference_form* form) {
  transport_bounds result;
  result.method = "monotone";

  phase_clock clock(result.phases);
  clock.start("distribution functions");
  progress.show("distribution functions", 0.0);
  comonotone_integrand integrand(problem, form);
  const double work_per_piece =
      4.0 * static_cast<double>(integrand.records()) +
      kDensityEvaluationsPerPiece *
          static_cast<double>(integrand.mu().records() + integrand.nu().records());
  max_pieces = static_cast<int>(std::min(static_cast<double>(max_pieces),
                                         std::max(64.0, kQuadratureRecords / work_per_piece)));
  const distribution mu(integrand.mu());
  const distribution nu(integrand.nu());
  const auto quantiles_at = [&](double t) { return quantiles{mu.quantile(t), nu.quantile(t)}; };
  progress.show("distribution functions", 1.0);

  clock.start("quadrature");
  const int first = 1 << kFirstLevels;
  std::vector<quantiles> grid(2 * first + 1);
  for (int k = 0; k <= 2 * first; ++k) grid[k] = quantiles_at(k / (2.0 * first));
  std::vector<piece> pieces;
  pieces.reserve(static_cast<std::size_t>(std::min(max_pieces, 1 << 16)));
  for (int k = 0; k < first; ++k) {
    piece p{k / static_cast<double>(first),
            (k + 1) / static_cast<double>(first),
            grid[2 * k],
            grid[2 * k + 1],
            grid[2 * k + 2],
            interval(),
            0};
    p.value = integrand.enclose(p);
    pieces.push_back(p);
  }
  const auto wider = [&](int a, int b) {
    return pieces[a].value.width() < pieces[b].value.width();
  };
  std::vector<int> heap(pieces.size());
  for (std::size_t i = 0; i < heap.size(); ++i) heap[i] = static_cast<int>(i);
  std::make_heap(heap.begin(), heap.end(), wider);

  const double initial = total_width(pieces);
  double width = initial;
  // The running sum of widths only says when to look at the true sum; when the
  // rounding of that sum keeps it above tol, aim lower.
  double target = tol;
  const auto done = [&]() {
    if (width >= target) return false;
    width = total_width(pieces);
    if (total(pieces).width() < tol) return true;
    target = width / 2;
    return false;
  };
  std::size_t checkpoint_pieces = kStallCheckFrom;
  double checkpoint_width = std::numeric_limits<double>::infinity();
  bool stalled = false;
  while (!done() && !heap.empty() && static_cast<int>(pieces.size()) < max_pieces) {
    if (pieces.size() >= checkpoint_pieces) {
      width = total_width(pieces);
      if (width > kStall * checkpoint_width) {
        stalled = true;
        break;
      }
      checkpoint_width = width;
      checkpoint_pieces *= 2;
    }
    std::pop_heap(heap.begin(), heap.end(), wider);
    const int index = heap.back();
    heap.pop_back();
    const piece parent = pieces[static_cast<std::size_t>(index)];
    const double tm = parent.ta + (parent.tb - parent.ta) / 2;
    const double t1 = parent.ta + (tm - parent.ta) / 2;
    const double t3 = tm + (parent.tb - tm) / 2;
    // A piece too short to split in doubles leaves the heap for good.
    if (!(parent.ta < t1 && t1 < tm && tm < t3 && t3 < parent.tb)) continue;
    piece left{parent.ta, tm, parent.qa, quantiles_at(t1), parent.qm, interval(), 0};
    piece right{tm, parent.tb, parent.qm, quantiles_at(t3), parent.qb, interval(), 0};
    left.value = integrand.enclose(left);
    right.value = integrand.enclose(right);
    const double split = left.value.width() + right.value.width();
    // Halves that stay as wide as their ancestors for kIdleSplits + 1 splits in a
    // row leave the heap: the quantile enclosures, not the length of the piece,
    // limit them now. A width that is not a finite number never counts as
    // progress, so that such pieces leave the heap and the loop ends.
    const bool narrower = std::isfinite(split) && split <= kNoProgress * parent.value.width();
    left.idle = right.idle = narrower ? 0 : parent.idle + 1;
    const bool progressing = std::isfinite(split) && left.idle <= kIdleSplits;
    width += split - parent.value.width();
    if (!std::isfinite(width)) width = total_width(pieces) + split - parent.value.width();
    pieces[static_cast<std::size_t>(index)] = left;
    pieces.push_back(right);
    if (progressing) {
      heap.push_back(index);
      std::push_heap(heap.begin(), heap.end(), wider);
      heap.push_back(static_cast<int>(pieces.size()) - 1);
      std::push_heap(heap.begin(), heap.end(), wider);
    }
    if (initial > tol && width > 0.0) {
      progress.show("quadrature", std::log(initial / width) / std::log(initial / tol));
    }
  }
  const interval sum = total(pieces);
  const std::string order = integrand.second_order()
                                ? "second-order quadrature where both densities are positive"
                                : "first-order quadrature (derivatives of the cost too large)";
  result.value = sum;
  result.resolution = static_cast<int>(pieces.size());
  result.eps = std::min(tol, target);
  if (sum.width() < tol) {
    result.note = "width below the tolerance";
  } else if (heap.empty() || stalled) {
    result.note = "the width cannot shrink further (resolution of the quantile enclosures)";
  } else {
    result.note = "stopped at the limit of pieces";
  }
  result.note += "; " + order;
  clock.stop();
  progress.finish();
  return result;
}
