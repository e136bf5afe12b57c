#include "otbounds/convexity_proof.h"

#include <cmath>
#include <map>
#include <vector>

#include "domain/domain.h"
#include "domain/eval.h"
#include "otbounds/cost_rewriting.h"
#include "otbounds/smoothness.h"

// Why a proved verdict holds (convex case; the concave one is the same for -h).
// On every closed piece T each operand u of an absolute value has a known sign, so
// sqrt(sqr(u)) = |u| = +-u there and h equals the branch b of that sign pattern on
// all of T. b and the formula of b'' are proved C^infinity near T (smoothness.h),
// so the enclosure of b'' holds at every point of T, and it is >= 0: h is convex on T and its slope
// does not decrease across T. Two neighbouring pieces with the same pattern share the branch, so h'
// is continuous at their common end. Where the pattern changes at p, h is still continuous (one
// formula, equal to both branches at p) and its left slope b_left'(p) is proved <= its right slope
// b_right'(p). So the right derivative of h is non-decreasing on [lo, hi), and a continuous
// function with a non-decreasing right derivative is convex.

namespace {

constexpr double kSmallestPiece = 0x1p-40;

bool bounded(const interval& v) {
  return !v.isEmpty() && std::isfinite(v.inf()) && std::isfinite(v.sup());
}

struct smooth_branch {
  expression value, slope, curve;  // b, b', b''
};

class branches {
 public:
  explicit branches(const expression& h) : h_(h), at_(absolute_values(h)) {}

  // The sign pattern of the absolute values' operands over [a, b]: empty when some
  // operand's sign is not decided there.
  bool pattern(double a, double b, std::vector<int>& signs) {
    signs.assign(at_.size(), 0);
    box_.intervals["t"] = interval(a, b);
    for (std::size_t k = 0; k < at_.size(); ++k) {
      const int square = h_.tree[static_cast<std::size_t>(at_[k])].left;
      const int u = h_.tree[static_cast<std::size_t>(square)].left;
      const interval v = eval_subtree(h_.tree, u, box_);
      if (v.isEmpty()) return false;
      if (v.inf() >= 0.0) {
        signs[k] = 1;
      } else if (v.sup() <= 0.0) {
        signs[k] = -1;
      } else {
        return false;
      }
    }
    return true;
  }

  const smooth_branch& of(const std::vector<int>& signs) {
    auto it = cache_.find(signs);
    if (it != cache_.end()) return it->second;
    smooth_branch s;
    s.value = branch(h_, at_, signs);
    s.slope = s.value.derive("t");
    s.curve = s.slope.derive("t");
    return cache_.emplace(signs, s).first->second;
  }

  interval at(const expression& e, double a, double b) {
    if (e.tree.empty()) return interval(-INFINITY, INFINITY);
    box_.intervals["t"] = interval(a, b);
    return eval_subtree(e.tree, static_cast<int>(e.tree.size()) - 1, box_);
  }

  // e is C^infinity near [a, b], so its enclosures there hold at every point.
  bool smooth(const expression& e, double a, double b) {
    box_.intervals["t"] = interval(a, b);
    return smooth_on(e.tree, box_);
  }

 private:
  const expression& h_;
  std::vector<int> at_;
  std::map<std::vector<int>, smooth_branch> cache_;
  domain box_;
};

}  // namespace

convexity_outcome prove_shape(const expression& h, curvature shape, double lo, double hi,
                              int max_pieces) {
  const double sign = shape == curvature::convex ? 1.0 : -1.0;
  branches pieces_of(h);
  struct span {
    double a, b;
  };
  // Popped left to right, so each proved piece meets the previous one at its left end.
  std::vector<span> pending{{lo, hi}};
  std::vector<int> previous_signs;
  bool have_previous = false;
  convexity_outcome outcome{sign_verdict::undecided, 0, 0};
  std::vector<int> signs;
  while (!pending.empty()) {
    if (outcome.pieces >= max_pieces) return outcome;
    const span s = pending.back();
    pending.pop_back();
    ++outcome.pieces;
    bool proved = false;
    if (pieces_of.pattern(s.a, s.b, signs)) {
      const smooth_branch& b = pieces_of.of(signs);
      const bool smooth =
          pieces_of.smooth(b.value, s.a, s.b) && pieces_of.smooth(b.curve, s.a, s.b);
      const interval curve = interval(sign) * pieces_of.at(b.curve, s.a, s.b);
      if (smooth && bounded(curve) && curve.inf() >= 0.0) {
        proved = true;
      } else if (smooth && bounded(curve) && curve.sup() < 0.0) {
        outcome.verdict = sign_verdict::disproved;
        return outcome;
      }
    }
    if (proved) {
      if (have_previous && signs != previous_signs) {
        // The slope may jump at s.a; it must not jump against the shape. Both
        // branches are smooth on their closed pieces, so their slopes at s.a are
        // the one-sided slopes of h there.
        const smooth_branch& before = pieces_of.of(previous_signs);
        const smooth_branch& after = pieces_of.of(signs);
        if (!pieces_of.smooth(before.slope, s.a, s.a) || !pieces_of.smooth(after.slope, s.a, s.a)) {
          return outcome;
        }
        const interval left = interval(sign) * pieces_of.at(before.slope, s.a, s.a);
        const interval right = interval(sign) * pieces_of.at(after.slope, s.a, s.a);
        if (!bounded(left) || !bounded(right)) return outcome;
        if (left.inf() > right.sup()) {
          outcome.verdict = sign_verdict::disproved;
          return outcome;
        }
        if (!(left.sup() <= right.inf())) return outcome;
        ++outcome.kinks;
      }
      previous_signs = signs;
      have_previous = true;
      continue;
    }
    const double m = s.a + (s.b - s.a) / 2;
    if (!(s.b - s.a > kSmallestPiece) || !(s.a < m && m < s.b)) return outcome;
    pending.push_back({m, s.b});
    pending.push_back({s.a, m});
  }
  outcome.verdict = sign_verdict::proved;
  return outcome;
}
