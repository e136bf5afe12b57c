// The result of a certified run: an enclosure of the continuous optimal-transport
// cost, with what produced it.
#ifndef OTBOUNDS_TRANSPORT_BOUNDS_H
#define OTBOUNDS_TRANSPORT_BOUNDS_H

#include <cmath>
#include <string>
#include <vector>

#include "interval/interval.h"

struct phase_time {
  std::string name;
  double seconds;
};

struct transport_bounds {
  interval value;      // contains the optimal-transport cost
  std::string method;  // "grid", "monotone" or "antitone"
  int resolution = 0;  // grid: cells per marginal; otherwise pieces of [0, 1] in t
  double eps = NAN;    // the last width target of a refinement (none for the grid)
  std::string note;    // how the run ended or what it proved, for the reader
  std::vector<phase_time> phases;
};

#endif
