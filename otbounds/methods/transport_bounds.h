// The result of a certified run: an enclosure of the continuous optimal-transport
// cost, with what produced it.
#ifndef OTBOUNDS_METHODS_TRANSPORT_BOUNDS_H
#define OTBOUNDS_METHODS_TRANSPORT_BOUNDS_H

#include <cmath>
#include <string>
#include <vector>

#include "interval/interval.h"

namespace otbounds {

struct phase_time {
  std::string name;
  double seconds;
};

struct transport_bounds {
  interval value;      // contains the optimal-transport cost
  std::string method;  // "grid", "monotone", "antitone" or "refine"
  int resolution = 0;  // grid, refine: cells per marginal; otherwise pieces of [0, 1] in t
  int dim = 1;         // 2: densities on the unit square, resolution cells per side
  // monotone, antitone: the last width target of the refinement; refine: the
  // proved dual violation eps, integrated; none for the grid.
  double eps = NAN;
  std::string note;  // how the run ended or what it proved, for the reader
  // Why an end of value is not finite, when the method knows (empty otherwise).
  std::string unbounded_why;
  std::vector<phase_time> phases;
};

}  // namespace otbounds

#endif
