/*
 * Encloses a four-variable cost over boxes of the unit 4-cube, evaluating it through one compiled
 * copy per thread index so that concurrent callers each use their own copy. The constructor builds
 * every copy first and then uses copy 0 to enclose the cost's whole range, which range() returns
 * afterwards.
 */
#include "otbounds/plane/plane_cost.h"

#include <limits>

#include "otbounds/plane/plane_problem.h"

using namespace domain_detail;

namespace otbounds {

plane_cost::plane_cost(const expression& cost, int threads)
    : copies_(static_cast<std::size_t>(threads),
              compiled_expression(cost, plane_cost_variables())) {
  constexpr int kSide = 4;
  range_ = interval::empty();
  std::array<interval, kSide> piece;
  // Each piece is a quarter of [0, 1]; for example, piece[1] = [0.25, 0.5]. The 4^4 = 256 boxes
  // cover the 4-cube, so the hull of their enclosures holds the cost's range.
  for (int i = 0; i < kSide; ++i) piece[i] = interval(i / double(kSide), (i + 1) / double(kSide));
  for (int a = 0; a < kSide; ++a) {
    for (int b = 0; b < kSide; ++b) {
      for (int c = 0; c < kSide; ++c) {
        for (int d = 0; d < kSide; ++d) {
          range_ = range_.hull(over(0, {piece[a], piece[b]}, {piece[c], piece[d]}));
        }
      }
    }
  }
}

interval plane_cost::over(int thread, const std::array<interval, 2>& x,
                          const std::array<interval, 2>& y) const {
  const std::array<interval, 4> box{x[0], x[1], y[0], y[1]};
  const interval c = copies_[static_cast<std::size_t>(thread)](box);
  // An empty enclosure carries no information, so it widens to the whole line to remain a valid
  // bound.
  return c.isEmpty() ? interval::entire() : c;
}

}  // namespace otbounds
