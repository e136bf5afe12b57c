/*
 * Builds compiled enclosures of a cost in x and y and of its first and second derivatives, and,
 * for a cost with absolute values, picks on each box the smooth branch that the operands' signs
 * select. derivatives_of compiles a formula and its five derivatives. cost_branches keeps the
 * whole cost's set, the kink nodes and a cache of branch sets keyed by sign pattern. One domain is
 * reused for every box, so each call to on or smooth overwrites its x and y intervals.
 */
#include "otbounds/methods/cost_branches.h"

#include <optional>

#include "domain/detail/eval.h"
#include "otbounds/proofs/cost_rewriting.h"
#include "otbounds/proofs/derivative_size.h"
#include "otbounds/proofs/smoothness.h"

using namespace domain_detail;

namespace otbounds {

namespace {

const std::vector<std::string> kVariables{"x", "y"};

}  // namespace

derivative_set derivatives_of(const expression& e) {
  derivative_set d;
  d.value = e;
  d.v = compiled_expression(e, kVariables);
  d.records = e.tree.size();
  const std::optional<expression> cx = derivative_within(e, "x");
  const std::optional<expression> cy = derivative_within(e, "y");
  // When a first derivative cannot be built, only value and v are set, records counts e alone, and
  // complete stays false.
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
  // Even with every derivative built, an empty tree leaves the set incomplete.
  d.complete = !(cx->tree.empty() || cy->tree.empty() || cxx->tree.empty() || cxy->tree.empty() ||
                 cyy->tree.empty());
  return d;
}

cost_branches::cost_branches(const expression& cost)
    : cost_(cost), whole_(derivatives_of(cost)), kinks_(absolute_values(cost)) {
  box_.intervals["x"] = interval(0.0);
  box_.intervals["y"] = interval(0.0);
}

const derivative_set* cost_branches::on(const interval& x, const interval& y) {
  if (kinks_.empty()) return &whole_;
  box_.intervals["x"] = x;
  box_.intervals["y"] = y;
  std::vector<int> signs(kinks_.size(), 0);
  for (std::size_t k = 0; k < kinks_.size(); ++k) {
    // Each kink index names the sqrt node: its left child is the square, and the square's left
    // child is u.
    const int square = cost_.tree[static_cast<std::size_t>(kinks_[k])].left;
    const int u = cost_.tree[static_cast<std::size_t>(square)].left;
    const interval v = eval_subtree(cost_.tree, u, box_);
    if (v.isEmpty()) return nullptr;
    // A zero end counts as decided: u in [0, 2] gives +1, u in [-1, 0] gives -1, and u in [-1, 2]
    // returns nullptr.
    if (v.inf() >= 0.0) {
      signs[k] = 1;
    } else if (v.sup() <= 0.0) {
      signs[k] = -1;
    } else {
      return nullptr;
    }
  }
  // A branch is built once per sign vector; std::map nodes never move, so the returned pointer
  // stays valid.
  auto it = branches_.find(signs);
  if (it == branches_.end()) {
    it = branches_.emplace(signs, derivatives_of(branch(cost_, kinks_, signs))).first;
  }
  return &it->second;
}

bool cost_branches::smooth(const expression& e, const interval& x, const interval& y) {
  box_.intervals["x"] = x;
  box_.intervals["y"] = y;
  return smooth_on(e.tree, box_);
}

}  // namespace otbounds
