#include "otbounds/proofs/convexity_proof.h"

#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "domain/detail/eval.h"
#include "domain/detail/eval_rules.h"
#include "domain/domain.h"
#include "expression/detail/tree.h"
#include "otbounds/proofs/bounded.h"
#include "otbounds/proofs/cost_rewriting.h"
#include "otbounds/proofs/derivative_size.h"
#include "otbounds/proofs/power_of_absolute.h"
#include "otbounds/proofs/smoothness.h"

using namespace domain_detail;
using namespace expression_detail;

namespace otbounds {

// Why a proved verdict holds (convex case; the concave one is the same for -h).
// On a closed piece T where each operand u of an absolute value has a known sign,
// sqrt(sqr(u)) = |u| = +-u, so h equals the branch b of that sign pattern on all
// of T. b and the formula of b'' are proved C^infinity near T (smoothness.h), so
// the enclosure of b'' holds at every point of T, and it is >= 0: h is convex on T
// and its slope there is b'. On a piece G where the sign of one operand u is not
// known (a kink that no dyadic point isolates, such as |t - 1/3|), h = F(|u|) is
// proved non-decreasing in |u| along the path from that node to the root, so
// h = max(b+, b-) on G, b+- the branches with u and -u; both are proved convex on
// G, so h is, and at an end where u has a known sign the active branch b_k has
// b_k = h there and b_k <= h nearby, which bounds h's one-sided slope there by
// b_k' (from below on the right of the end, from above on its left).
// Neighbouring pieces share their end p, where h is continuous (one formula). With
// the same single branch on both, h' is continuous at p. Otherwise the left slope
// h'_-(p) is proved <= the right slope h'_+(p) from those values and bounds. So the
// right derivative of h is non-decreasing on [lo, hi), and a continuous function
// with a non-decreasing right derivative is convex.

namespace {

constexpr double kSmallestPiece = 0x1p-40;

struct smooth_branch {
  expression value, slope, curve;  // b, b', b''
};

class branches {
 public:
  explicit branches(const expression& h)
      : h_(h), at_(absolute_values(h)), parent_(h.tree.size(), -1) {
    for (std::size_t i = 0; i < h.tree.size(); ++i) {
      for (const Side side : {Side::Left, Side::Right}) {
        const int o = ::operand(h.tree, static_cast<int>(i), side);
        if (o >= 0) parent_[static_cast<std::size_t>(o)] = static_cast<int>(i);
      }
    }
  }

  // The signs of the absolute values' operands over [a, b] (0 where not decided);
  // returns how many are not decided.
  int pattern(double a, double b, std::vector<int>& signs) {
    signs.assign(at_.size(), 0);
    int open = 0;
    for (std::size_t k = 0; k < at_.size(); ++k) {
      const interval v = at_node(operand(k), a, b);
      if (!v.isEmpty() && v.inf() >= 0.0) {
        signs[k] = 1;
      } else if (!v.isEmpty() && v.sup() <= 0.0) {
        signs[k] = -1;
      } else {
        ++open;
      }
    }
    return open;
  }

  // The sign of operand k at the point p, 0 when not decided.
  int sign_at(std::size_t k, double p) {
    const interval v = at_node(operand(k), p, p);
    if (!v.isEmpty() && v.inf() >= 0.0) return 1;
    if (!v.isEmpty() && v.sup() <= 0.0) return -1;
    return 0;
  }

  // Whether h = F(|u_k|) moves with w = |u_k| in the direction want (+1:
  // non-decreasing, -1: non-increasing) for every w in [-|u_k|, |u_k|] over [a, b],
  // by the monotonicity of each operation on the path from the node to the root in
  // its operand on the path (on the whole line, or on its domain for sqrt and ln;
  // the operands off the path do not depend on w). Then F(|u|) >= F(-|u|) (or <=).
  bool moves_with(std::size_t k, double a, double b, int want) {
    int direction = 1;
    int child = at_[k];
    for (int node = parent_[static_cast<std::size_t>(child)]; node >= 0;
         child = node, node = parent_[static_cast<std::size_t>(node)]) {
      const Node& n = h_.tree[static_cast<std::size_t>(node)];
      const int other = n.left == child ? n.right : n.left;
      const int turn = monotone_in(n, child, other, a, b);
      if (turn == 0) return false;
      direction *= turn;
    }
    return direction == want;
  }

  const smooth_branch& of(const std::vector<int>& signs) {
    auto it = cache_.find(signs);
    if (it != cache_.end()) return it->second;
    smooth_branch s;
    s.value = branch(h_, at_, signs);
    // A derivative too long to build stays empty: its enclosure is then the whole
    // line and the branch is not proved smooth, so the proof stays undecided.
    if (std::optional<expression> slope = derivative_within(s.value, "t")) {
      s.slope = std::move(*slope);
      if (std::optional<expression> curve = derivative_within(s.slope, "t")) {
        s.curve = std::move(*curve);
      }
    }
    return cache_.emplace(signs, s).first->second;
  }

  interval at(const expression& e, double a, double b) {
    if (e.tree.empty()) return interval(-INFINITY, INFINITY);
    return at_tree(e.tree, root_of(e.tree), a, b);
  }

  // e is C^infinity near [a, b], so its enclosures there hold at every point.
  bool smooth(const expression& e, double a, double b) {
    box_.intervals["t"] = interval(a, b);
    return smooth_on(e.tree, box_);
  }

 private:
  int operand(std::size_t k) const {
    const int square = h_.tree[static_cast<std::size_t>(at_[k])].left;
    return h_.tree[static_cast<std::size_t>(square)].left;
  }

  // Node i of h over t in [a, b]. The enclosures of all nodes are computed in one
  // pass per [a, b] and kept: walking from a kink to the root asks for the operand
  // of every node on the way, and evaluating each alone would read the records
  // before it again, quadratic in a chain of 50 000 factors.
  interval at_node(int i, double a, double b) {
    if (values_.empty() || a != values_at_.first || b != values_at_.second) {
      box_.intervals["t"] = interval(a, b);
      values_.assign(h_.tree.size(), unknown_enclosure());
      for (std::size_t k = 0; k < h_.tree.size(); ++k) {
        const Node& n = h_.tree[k];
        const auto kind = kind_of(n.type);
        const auto info = kind_info(n.type);
        if (!kind || !info) continue;
        const auto operand = [&](int link) {
          return link >= 0 && static_cast<std::size_t>(link) < k
                     ? values_[static_cast<std::size_t>(link)]
                     : unknown_enclosure();
        };
        const interval left = info->arity >= 1 ? operand(n.left) : interval();
        const interval right = info->arity == 2 ? operand(n.right) : interval();
        values_[k] = apply_rule(*kind, n, box_, left, right);
      }
      values_at_ = {a, b};
    }
    return values_[static_cast<std::size_t>(i)];
  }

  interval at_tree(const std::vector<Node>& tree, int i, double a, double b) {
    box_.intervals["t"] = interval(a, b);
    return eval_subtree(tree, i, box_);
  }

  // +1 when node n is non-decreasing in its operand child, whatever that operand's
  // value, over [a, b], -1 when non-increasing, 0 when that is not shown.
  int monotone_in(const Node& n, int child, int other, double a, double b) {
    const auto kind = kind_of(n.type);
    if (!kind) return 0;
    const auto sign_of = [&](int i) {
      const interval v = at_node(i, a, b);
      if (v.isEmpty()) return 0;
      return v.inf() >= 0.0 ? 1 : v.sup() <= 0.0 ? -1 : 0;
    };
    switch (*kind) {
      case Kind::Sum:
        return 1;
      case Kind::Difference:
        return n.left == child ? 1 : -1;
      case Kind::Negation:
        return -1;
      case Kind::Product:
        return sign_of(other);
      case Kind::Quotient: {
        if (n.left != child) return 0;
        const interval d = at_node(other, a, b);
        return d.isEmpty() ? 0 : d.inf() > 0.0 ? 1 : d.sup() < 0.0 ? -1 : 0;
      }
      case Kind::SquareRoot:
      case Kind::Logarithm:
      case Kind::Exponential:
      case Kind::Arctangent:
      case Kind::HypSine:
        return 1;
      case Kind::Power: {
        // Odd powers only: an even one is not monotone on [-|u|, |u|].
        if (n.left != child) return 0;
        const interval e = at_node(n.right, a, b);
        if (!e.isPoint() || e.inf() != std::trunc(e.inf()) || e.inf() < 1.0) return 0;
        return std::fmod(e.inf(), 2.0) != 0.0 ? 1 : 0;
      }
      case Kind::Square:
      case Kind::HypCosine:
      case Kind::Sine:
      case Kind::Cosine:
      case Kind::Tangent:
      case Kind::Constant:
      case Kind::Variable:
      case Kind::Partial:
        return 0;
    }
    return 0;
  }

  const expression& h_;
  std::vector<int> at_;
  std::vector<int> parent_;
  std::map<std::vector<int>, smooth_branch> cache_;
  domain box_;
  std::vector<interval> values_;  // every node of h over values_at_
  std::pair<double, double> values_at_;
};

// The proof for h = s c |u|^p on [lo, hi]. Why it holds: w -> w^p is convex and
// non-decreasing on [0, inf) for p >= 1, |u| is convex for u affine, and a convex
// non-decreasing function of a convex function is convex; c >= 0 keeps that, and
// s = -1 makes h concave. h is continuous. No derivative of h is used, so the
// kink u = 0 and an unbounded h'' next to it (p < 2) do not matter.
convexity_outcome power_shape(const expression& h, curvature shape, double lo, double hi) {
  convexity_outcome outcome{sign_verdict::undecided, 1, 0};
  if (h.tree.empty()) return outcome;
  const auto r = read_power_of_absolute(h.tree, root_of(h.tree));
  const int want = shape == curvature::convex ? 1 : -1;
  if (!r || r->sign != want || !(r->power >= 1.0)) return outcome;
  domain box;
  box.intervals["t"] = interval(lo, hi);
  const interval u = eval_subtree(h.tree, r->operand, box);
  outcome.kinks = !u.isEmpty() && u.inf() < 0.0 && u.sup() > 0.0 ? 1 : 0;
  outcome.verdict = sign_verdict::proved;
  outcome.power = r->power;
  return outcome;
}

// What a proved piece tells its neighbours.
struct proved_piece {
  std::vector<int> signs;  // the pattern on the piece (0 for the operand not known)
  bool single;             // h is one branch on it (not the maximum of two)
  std::vector<int> left_branch, right_branch;  // the branches active at a and at b
  interval left, right;  // sign * slope bounds at a (its inf counts) and at b (its sup)
};

convexity_outcome piecewise_shape(const expression& h, curvature shape, double lo, double hi,
                                  int max_pieces) {
  const double sign = shape == curvature::convex ? 1.0 : -1.0;
  const interval signed_one(sign);
  branches pieces_of(h);
  // b has the shape on [a, b]: C^infinity near it, sign * b'' >= 0. Sets wrong
  // when sign * b'' < 0 throughout.
  const auto shaped = [&](const smooth_branch& b, double a, double c, bool& wrong) {
    wrong = false;
    if (!pieces_of.smooth(b.value, a, c) || !pieces_of.smooth(b.curve, a, c)) return false;
    const interval curve = signed_one * pieces_of.at(b.curve, a, c);
    if (!bounded(curve)) return false;
    wrong = curve.sup() < 0.0;
    return curve.inf() >= 0.0;
  };
  const auto slope_at = [&](const smooth_branch& b, double p) {
    return signed_one * pieces_of.at(b.slope, p, p);
  };

  struct span {
    double a, b;
  };
  // Popped left to right, so each proved piece meets the previous one at its left end.
  std::vector<span> pending{{lo, hi}};
  proved_piece previous{{}, true, {}, {}, interval(), interval()};
  bool have_previous = false;
  convexity_outcome outcome{sign_verdict::undecided, 0, 0};
  std::vector<int> signs;
  while (!pending.empty()) {
    if (outcome.pieces >= max_pieces) return outcome;
    const span s = pending.back();
    pending.pop_back();
    ++outcome.pieces;
    const int open = pieces_of.pattern(s.a, s.b, signs);
    bool proved = false;
    proved_piece current{signs, true, signs, signs, interval(), interval()};
    if (open == 0) {
      const smooth_branch& b = pieces_of.of(signs);
      bool wrong = false;
      proved = shaped(b, s.a, s.b, wrong);
      if (wrong) {
        outcome.verdict = sign_verdict::disproved;
        return outcome;
      }
      if (proved) {
        current.left = slope_at(b, s.a);
        current.right = slope_at(b, s.b);
      }
    } else if (open == 1) {
      std::size_t k = 0;
      while (signs[k] != 0) ++k;
      const int at_a = pieces_of.sign_at(k, s.a);
      const int at_b = pieces_of.sign_at(k, s.b);
      if (at_a != 0 && at_b != 0 && pieces_of.moves_with(k, s.a, s.b, static_cast<int>(sign))) {
        std::vector<int> plus = signs, minus = signs;
        plus[k] = 1;
        minus[k] = -1;
        bool wrong = false;
        proved = shaped(pieces_of.of(plus), s.a, s.b, wrong) &&
                 shaped(pieces_of.of(minus), s.a, s.b, wrong);
        if (proved) {
          current.single = false;
          current.left_branch = at_a > 0 ? plus : minus;
          current.right_branch = at_b > 0 ? plus : minus;
          current.left = slope_at(pieces_of.of(current.left_branch), s.a);
          current.right = slope_at(pieces_of.of(current.right_branch), s.b);
          ++outcome.kinks;
        }
      }
    }
    if (!proved) {
      const double m = s.a + (s.b - s.a) / 2;
      if (!(s.b - s.a > kSmallestPiece) || !(s.a < m && m < s.b)) return outcome;
      pending.push_back({m, s.b});
      pending.push_back({s.a, m});
      continue;
    }
    if (!bounded(current.left) || !bounded(current.right)) return outcome;
    // The same branch active on both sides of s.a bounds the slope from the left
    // from above and from the right from below: no jump against the shape.
    if (have_previous && previous.right_branch != current.left_branch) {
      // The slope may jump at s.a; it must not jump against the shape.
      if (previous.single && current.single && previous.right.inf() > current.left.sup()) {
        outcome.verdict = sign_verdict::disproved;
        return outcome;
      }
      if (!(previous.right.sup() <= current.left.inf())) return outcome;
      for (std::size_t k = 0; k < signs.size(); ++k) {
        if (previous.signs[k] * signs[k] < 0) {
          ++outcome.kinks;  // an operand changes sign at s.a
          break;
        }
      }
    }
    previous = current;
    have_previous = true;
  }
  outcome.verdict = sign_verdict::proved;
  return outcome;
}

}  // namespace

convexity_outcome prove_shape(const expression& h, curvature shape, double lo, double hi,
                              int max_pieces) {
  const convexity_outcome piecewise = piecewise_shape(h, shape, lo, hi, max_pieces);
  if (piecewise.verdict != sign_verdict::undecided) return piecewise;
  const convexity_outcome power = power_shape(h, shape, lo, hi);
  return power.verdict == sign_verdict::proved ? power : piecewise;
}

}  // namespace otbounds
