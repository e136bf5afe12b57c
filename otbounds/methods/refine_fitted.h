// Grids whose nodes follow a kink of the cost along a monotone curve. With one
// absolute value |g| in the cost, the kink is the curve g = 0; when it crosses the
// square as the graph of a strictly monotone function, nodes spaced evenly along
// it (x nodes its abscissae, y nodes its ordinates) put it through the corners of
// the cells it meets: the discrete programme then samples the kink exactly, and the
// potentials and the coupling along it are of second order. Outside the curve's
// projections the nodes are evenly spaced.
#ifndef OTBOUNDS_METHODS_REFINE_FITTED_H
#define OTBOUNDS_METHODS_REFINE_FITTED_H

#include <optional>
#include <utility>
#include <vector>

#include "otbounds/methods/node_grid.h"
#include "otbounds/methods/refine_cost.h"

namespace otbounds {

class fitted_grids {
 public:
  // The curve of the cost's one kink, when it is found (by sampling: a curve that
  // is not found only leaves the uniform grids) and is the graph of a strictly
  // monotone function that enters and leaves the square once. Keeps a reference to
  // cost, which must outlive the result.
  static std::optional<fitted_grids> of(const refine_cost& cost);

  // The x and y grids of level k >= 0: level k + 1 halves every cell of level k
  // (its nodes include those of level k); level 0's cells are at most 2^-6 long.
  // Evaluates the cost (one thread at a time).
  std::pair<node_grid, node_grid> level(int k) const;

 private:
  fitted_grids() = default;
  // The curve's point at a fraction t of its length, found again on the line
  // through the table's neighbouring points, so that every level gets the same.
  std::pair<double, double> point_at(double t) const;

  const refine_cost* cost_ = nullptr;
  // The curve meets each line x - y = tau (a falling curve) or x + y = tau (a
  // rising one) once, at tau_[k] for its k-th sample.
  bool rising_ = false;
  std::vector<double> tau_;
  std::vector<double> length_;  // arc length up to each sample
  double corner_[2][2] = {};    // the curve's first and last point
  int curve_cells_ = 0;         // cells along the curve at level 0
  double spacing_ = 0.0;        // the cells' length at level 0
};

}  // namespace otbounds

#endif
