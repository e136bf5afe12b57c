// Proof that a formula in several named variables is defined and bounded on a box:
// every operation is applied only where it is defined (no division by a number
// that may be 0, no logarithm of a number that may be <= 0, no square root of a
// number that may be negative, no negative power of a number that may be 0) and
// every intermediate value is finite. The two-dimensional problem needs it over
// the unit square (a density in two variables) and the 4-cube (the cost).
#ifndef OTBOUNDS_PLANE_BOX_DEFINITION_H
#define OTBOUNDS_PLANE_BOX_DEFINITION_H

#include <string>
#include <vector>

#include "expression/node.h"
#include "interval/interval.h"

namespace otbounds {

// Evaluates the whole tree once with names[k] in box[k] (other names read as
// [0, 0]) and returns the empty string when every record is proved defined and
// finite there, else a short reason. Exponents are read as whole constants (the
// upper bound of their enclosure, truncated), as natural evaluation reads them.
std::string box_definition_fault(const std::vector<Node>& tree,
                                 const std::vector<std::string>& names,
                                 const std::vector<interval>& box);

// Bisects [0, 1]^names.size() along its widest side wherever box_definition_fault
// is not empty, down to pieces of side 2^-depth_per_side, evaluating at most
// max_boxes boxes. Returns the empty string when every piece of the cover passed
// (the formula is defined and bounded on the whole cube), else "<reason> for x1
// in [a, b], ..." for the first piece that failed at the smallest size, or a
// message saying the budget ran out.
std::string prove_defined_on_cube(const std::vector<Node>& tree,
                                  const std::vector<std::string>& names, int depth_per_side,
                                  long max_boxes);

}  // namespace otbounds

#endif
