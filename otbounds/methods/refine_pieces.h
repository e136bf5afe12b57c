// The cost of the product of two hat pieces where the cost has a kink between
// them: the pieces are cut into sub-intervals, and the product's cost is enclosed
// box by box, so that its excess over the true cost shrinks with the sub-boxes
// instead of with the whole pair's box.
#ifndef OTBOUNDS_METHODS_REFINE_PIECES_H
#define OTBOUNDS_METHODS_REFINE_PIECES_H

#include <vector>

#include "otbounds/methods/density_range.h"
#include "otbounds/methods/node_grid.h"
#include "otbounds/methods/refine_cost.h"
#include "otbounds/methods/refine_moments.h"

namespace otbounds {

// Sub-intervals of each hat's support, with an upper bound of the probability that
// the hat piece h_k f / w_k gives each.
class hat_pieces {
 public:
  struct piece {
    double lo, hi;  // the sub-interval
    double upper;   // at least its probability, at most 1
  };

  // From the density f and its hat moments m on grid (one per node). Each side of
  // a hat's support is cut into pieces from the nodes as they are (hat_slices.h).
  // Evaluates f (not safe to share with other threads while it runs).
  hat_pieces(const density_range& f, const std::vector<hat_moments>& m, const node_grid& grid);

  const std::vector<piece>& of(std::size_t k) const { return pieces_[k]; }

 private:
  std::vector<std::vector<piece>> pieces_;
};

// An upper bound of the cost of the product of the hat pieces cut into px and py:
// with c0 <= c on the pair's box and P_a, Q_b the pieces' probabilities (which
// sum to 1), E c = c0 + sum_ab P_a Q_b E[c - c0 | a, b] <= c0 + sum_ab P_a^+ Q_b^+
// (sup c(a x b) - c0). +inf where an enclosure of the cost is unbounded.
double product_cost_by_pieces(const refine_cost& cost, const std::vector<hat_pieces::piece>& px,
                              const std::vector<hat_pieces::piece>& py);

}  // namespace otbounds

#endif
