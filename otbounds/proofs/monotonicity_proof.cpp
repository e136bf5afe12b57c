#include "otbounds/proofs/monotonicity_proof.h"

#include <optional>
#include <vector>

#include "domain/detail/eval.h"
#include "domain/domain.h"
#include "expression/detail/tree.h"
#include "otbounds/proofs/bounded.h"
#include "otbounds/proofs/derivative_size.h"
#include "otbounds/proofs/smoothness.h"

using namespace domain_detail;
using namespace expression_detail;

namespace otbounds {

// Why a proved direction holds. On each closed piece P of the cover, e is
// C^infinity near P, so the formula of de/dvar is its derivative on P and its
// enclosure over P holds at every point: de/dvar >= 0 on P makes e non-decreasing
// on P by the mean value theorem. Consecutive pieces share their end, so e is
// non-decreasing on their union, and the pieces cover [0, 1].

namespace {

// Pieces narrower than this on which the sign is still open hold a point where
// de/dvar changes sign or is not defined.
constexpr double kNarrowest = 0x1p-20;

bool proved_direction(const expression& e, const expression& slope, const std::string& var,
                      int want, int max_pieces) {
  struct span {
    double lo, hi;
  };
  std::vector<span> pending{{0.0, 1.0}};
  domain box;
  int pieces = 0;
  while (!pending.empty()) {
    if (pieces++ >= max_pieces) return false;
    const span s = pending.back();
    pending.pop_back();
    box.intervals[var] = interval(s.lo, s.hi);
    const bool smooth = smooth_on(e.tree, box);
    const interval d = eval_subtree(slope.tree, root_of(slope.tree), box);
    if (smooth && bounded(d) && (want > 0 ? d.inf() >= 0.0 : d.sup() <= 0.0)) continue;
    // A slope of the wrong sign throughout a smooth piece ends the proof.
    if (smooth && bounded(d) && (want > 0 ? d.sup() < 0.0 : d.inf() > 0.0)) return false;
    const double m = s.lo + (s.hi - s.lo) / 2;
    if (!(s.hi - s.lo > kNarrowest) || !(s.lo < m && m < s.hi)) return false;
    pending.push_back({m, s.hi});
    pending.push_back({s.lo, m});
  }
  return true;
}

}  // namespace

int prove_monotone(const expression& e, const std::string& var, int max_pieces) {
  const std::optional<expression> slope = derivative_within(e, var);
  if (!slope || slope->tree.empty()) return 0;
  for (const int want : {1, -1}) {
    if (proved_direction(e, *slope, var, want, max_pieces)) return want;
  }
  return 0;
}

}  // namespace otbounds
