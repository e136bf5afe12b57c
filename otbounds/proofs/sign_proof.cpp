#include "otbounds/proofs/sign_proof.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "domain/domain.h"
#include "domain/eval.h"
#include "expression/tree.h"
#include "otbounds/proofs/derivative_size.h"
#include "otbounds/proofs/smoothness.h"

namespace {

// Records evaluated at most by the proof.
constexpr double kSignRecords = 2e8;
// A box this narrow on which the cost is still not proved smooth holds a kink or a
// singularity of it: bisection will not get rid of that.
constexpr double kNarrowest = 0x1p-10;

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

  struct square {
    interval x, y;
  };
  std::vector<square> pending{{interval(0.0, 1.0), interval(0.0, 1.0)}};
  domain box;
  box.intervals["x"] = pending.front().x;
  box.intervals["y"] = pending.front().y;
  // Where the cost is C^infinity the formula of d2c/dxdy is its mixed derivative;
  // across a kink (sqrt(sqr(x-y)) at x = y) the formula's enclosure says nothing
  // about the cost, whose derivative is a measure there.
  const bool smooth_everywhere = smooth_on(cost.tree, box);
  int boxes = 0;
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
    if (s.x.width() >= s.y.width()) {
      const double m = s.x.mid();
      pending.push_back({interval(s.x.inf(), m), s.y});
      pending.push_back({interval(m, s.x.sup()), s.y});
    } else {
      const double m = s.y.mid();
      pending.push_back({s.x, interval(s.y.inf(), m)});
      pending.push_back({s.x, interval(m, s.y.sup())});
    }
  }
  return {sign_verdict::proved, boxes};
}
