// The cost c(x, y) of a transport problem with its partial derivatives up to the
// third, each enclosed over boxes by natural interval evaluation.
#ifndef OTBOUNDS_METHODS_REFINE_COST_H
#define OTBOUNDS_METHODS_REFINE_COST_H

#include <vector>

#include "domain/detail/compiled.h"
#include "expression/expression.h"
#include "interval/interval.h"

namespace otbounds {

enum class cost_part { value, dx, dy, dxx, dxy, dyy, dxxx, dxxy, dxyy, dyyy };

// The parts of a branch of a cost with absolute values (refine_cost::pattern_at).
enum class branch_part { value, dx, dy, dxx, dyy };

class refine_cost {
 public:
  // Builds the derivatives once (through the process-wide derivation state, so
  // construct these objects from one thread at a time).
  explicit refine_cost(const expression& cost);

  // Encloses the part over the box x X y: contains its value at every point (the
  // natural enclosure, bit for bit). [-inf, +inf] when that derivative could not
  // be built. Safe to call from one thread per object (the evaluation registers
  // are reused).
  interval at(cost_part part, const interval& x, const interval& y) const;

  // True when every x and y of the cost appears only inside a difference x - y or
  // y - x of the two bare variables: then c(x, y) = H(x - y) with H(d) = c(d, 0),
  // and in particular c(t, t) = c(0, 0) for every t.
  bool of_difference_only() const { return difference_only_; }

  // The absolute values |g_0|, ..., |g_K-1| (written sqrt(sqr(g))) that the
  // branches follow: K = kinks() when the cost holds K <= kMaxKinks of them and is,
  // at every point of the square, a nondecreasing (kink_sign(k) = +1) or
  // nonincreasing (-1) function of each node's value, the others held: every node
  // on the path from the root to it is a sum, a difference, a negation, or a
  // product or quotient (|g_k| in the numerator) by a part proved of one sign on
  // the square. No such path passes through another absolute value, so the g_k
  // hold none. 0 otherwise.
  static constexpr int kMaxKinks = 4;
  int kinks() const { return static_cast<int>(kink_signs_.size()); }
  int kink_sign(int k) const { return kink_signs_[static_cast<std::size_t>(k)]; }
  // kink_sign(0) when the cost has one such absolute value, 0 otherwise.
  int kink_sign() const { return kinks() == 1 ? kink_signs_.front() : 0; }
  // Encloses g_k over x X y, as at() does for the cost.
  interval kink_argument(int k, const interval& x, const interval& y) const;
  // Encloses a part of the branch of a sign pattern over x X y, as at() does for
  // the cost: the cost with each |g_k| replaced by -g_k where bit k of pattern is
  // set, by g_k where it is clear (pattern < 2^kinks()). Wherever every g_k has
  // the sign its bit gives (or is 0), the branch equals the cost. With one kink,
  // c = max(c+, c-) (kink_sign() = +1) or min(c+, c-) (-1), c+ pattern 0 and c-
  // pattern 1; with several, the same holds for kink k between the two patterns
  // that differ in bit k, wherever the other g_m have the signs of their bits.
  interval pattern_at(unsigned pattern, branch_part part, const interval& x,
                      const interval& y) const;
  // The patterns whose branches bound the cost over x X y, when kinks() > 0:
  // writes into pattern the signs of the g_k proved over the box, and into free
  // the one kink whose sign is not proved (its bit clear), -1 when all are. With
  // one kink that kink is always free and its g is not evaluated: the pair of
  // branches bounds the cost on any box. False when two or more signs are not
  // proved: then no branch equals the cost near the box's kinks.
  bool patterns_over(const interval& x, const interval& y, unsigned& pattern, int& free) const;

 private:
  std::vector<domain_detail::compiled_expression> parts_;  // indexed by cost_part, over (x, y)
  bool difference_only_ = false;
  std::vector<int> kink_signs_;
  std::vector<domain_detail::compiled_expression> arguments_;  // g_k, by kink
  // By pattern, then by branch_part.
  std::vector<domain_detail::compiled_expression> branch_parts_;
};

}  // namespace otbounds

#endif
