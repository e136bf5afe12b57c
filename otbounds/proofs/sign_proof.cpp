#include "otbounds/proofs/sign_proof.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "domain/detail/eval.h"
#include "domain/domain.h"
#include "expression/detail/tree.h"
#include "otbounds/proofs/derivative_size.h"
#include "otbounds/proofs/smoothness.h"

using namespace domain_detail;
using namespace expression_detail;

namespace otbounds {

namespace {

// Records evaluated at most by the proof.
constexpr double kSignRecords = 2e8;
// A box this narrow on which the cost is still not proved smooth holds a kink or a
// singularity of it: bisection will not get rid of that.
constexpr double kNarrowest = 0x1p-10;

struct square {
  interval x, y;
};

// Halves of s across its wider side.
std::pair<square, square> halves(const square& s) {
  if (s.x.width() >= s.y.width()) {
    const double m = s.x.mid();
    return {{interval(s.x.inf(), m), s.y}, {interval(m, s.x.sup()), s.y}};
  }
  const double m = s.y.mid();
  return {{s.x, interval(s.y.inf(), m)}, {s.x, interval(m, s.y.sup())}};
}

// Whether halving from the unit square, always into a half near which the cost
// is not proved smooth, reaches a box narrower than kNarrowest within max_boxes
// evaluations in all. Such a box ends
// the proof below as undecided unless a box where the mixed derivative is
// provably positive comes first; found at once, it spares the proof the many
// boxes it would split beside the kink, where the enclosures of the formula widen.
bool kink_reached(const expression& cost, domain& box, int& boxes, int max_boxes) {
  square s{interval(0.0, 1.0), interval(0.0, 1.0)};
  while (std::max(s.x.width(), s.y.width()) >= kNarrowest) {
    bool found = false;
    const std::pair<square, square> h = halves(s);
    for (const square& half : {h.first, h.second}) {
      box.intervals["x"] = half.x;
      box.intervals["y"] = half.y;
      if (boxes++ >= max_boxes) return false;
      if (!smooth_on(cost.tree, box)) {
        s = half;
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

// Whether the mixed derivative is provably positive at one of the points of a
// 17 x 17 grid on the unit square near which the cost is smooth, within
// max_boxes evaluations in all.
bool positive_somewhere(const expression& cost, const expression& mixed, domain& box, int& boxes,
                        int max_boxes) {
  constexpr int kSteps = 16;
  for (int i = 0; i <= kSteps; ++i) {
    for (int j = 0; j <= kSteps; ++j) {
      box.intervals["x"] = interval(i / static_cast<double>(kSteps));
      box.intervals["y"] = interval(j / static_cast<double>(kSteps));
      if (boxes++ >= max_boxes) return false;
      if (!smooth_on(cost.tree, box)) continue;
      const interval d = eval_subtree(mixed.tree, root_of(mixed.tree), box);
      if (!d.isEmpty() && d.inf() > 0.0) return true;
    }
  }
  return false;
}

}  // namespace

sign_outcome prove_mixed_derivative_nonpositive(const expression& cost, int max_boxes) {
  // Each derivative is built only when its size bound is reasonable; a cost too
  // large for that is left undecided (the grid method takes it).
  const std::optional<expression> cx = derivative_within(cost, "x");
  if (!cx) return {sign_verdict::undecided, 0};
  const std::optional<expression> mixed_or_none = derivative_within(*cx, "y");
  if (!mixed_or_none) return {sign_verdict::undecided, 0};
  const expression& mixed = *mixed_or_none;
  const int root = root_of(mixed.tree);
  if (root < 0) return {sign_verdict::undecided, 0};
  // A bounded number of records evaluated in all, so that a long cost is decided
  // (or left undecided) in seconds.
  max_boxes = static_cast<int>(std::min<double>(
      max_boxes, std::max(64.0, kSignRecords / static_cast<double>(mixed.tree.size()))));

  std::vector<square> pending{{interval(0.0, 1.0), interval(0.0, 1.0)}};
  domain box;
  box.intervals["x"] = pending.front().x;
  box.intervals["y"] = pending.front().y;
  // Where the cost is C^infinity the formula of d2c/dxdy is its mixed derivative;
  // across a kink (sqrt(sqr(x-y)) at x = y) the formula's enclosure says nothing
  // about the cost, whose derivative is a measure there.
  const bool smooth_everywhere = smooth_on(cost.tree, box);
  int boxes = 0;
  if (!smooth_everywhere && kink_reached(cost, box, boxes, max_boxes)) {
    const bool positive = positive_somewhere(cost, mixed, box, boxes, max_boxes);
    return {positive ? sign_verdict::disproved : sign_verdict::undecided, boxes};
  }
  while (!pending.empty()) {
    if (boxes >= max_boxes) return {sign_verdict::undecided, boxes};
    const square s = pending.back();
    pending.pop_back();
    box.intervals["x"] = s.x;
    box.intervals["y"] = s.y;
    const interval d = eval_subtree(mixed.tree, root, box);
    ++boxes;
    const bool smooth = smooth_everywhere || smooth_on(cost.tree, box);
    if (smooth && !d.isEmpty() && d.inf() > 0.0) return {sign_verdict::disproved, boxes};
    if (smooth && !d.isEmpty() && std::isfinite(d.inf()) && d.sup() <= 0.0) continue;
    if (!smooth && std::max(s.x.width(), s.y.width()) < kNarrowest) {
      return {sign_verdict::undecided, boxes};
    }
    const std::pair<square, square> h = halves(s);
    pending.push_back(h.first);
    pending.push_back(h.second);
  }
  return {sign_verdict::proved, boxes};
}

}  // namespace otbounds
