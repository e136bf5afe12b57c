// Proof that a formula in x and y is defined and bounded on a box: every operation
// of the tree is applied only where it is defined (no division by a number that
// may be 0, no logarithm of a number that may be <= 0, no square root of a number
// that may be negative, no negative power of a number that may be 0) and every
// intermediate value is finite. Natural evaluation alone cannot tell this:
// sqrt([-1, 1]) is [0, 1], the root of the part of the argument where it exists.
#ifndef OTBOUNDS_PROOFS_DEFINITION_CHECK_H
#define OTBOUNDS_PROOFS_DEFINITION_CHECK_H

#include <string>
#include <vector>

#include "expression/node.h"
#include "interval/interval.h"

namespace otbounds {

// Evaluates the whole tree once over x in bx, y in by (other names read as
// [0, 0]) and returns the empty string when every node is proved defined and
// finite there, else a short reason ("a square root of a number that may be
// negative"). Every value, exponents and decimal constants included, is the one
// natural evaluation gives (domain/eval_rules.h). The tree is not changed; links
// that do not point below their node count as undefined. certain, when given, is
// set when the fault holds at every point of the box (a division by 0, a square
// root of a negative number, a logarithm of a number <= 0, a negative power of 0:
// "a division by 0" rather than "a division by a number that may be 0"), so that
// the formula is undefined there rather than unproved.
// enclosure, when given, receives the formula's enclosure over the box when it
// is proved.
std::string definition_fault(const std::vector<Node>& tree, const interval& bx, const interval& by,
                             bool* certain = nullptr, interval* enclosure = nullptr);

// The region a formula is proved defined on: the unit square for a cost; [0, 1]
// for a density, a formula in its one variable, x (mu) or y (nu).
enum class definition_region { square, x_side, y_side };

// Bisects the region along its wider side (a density's along its variable)
// wherever definition_fault is not empty, down to pieces of side
// 2^-depth_per_side, and evaluates at most max_boxes boxes. Returns the empty
// string when every piece of the cover passed (so the formula is defined and
// bounded on the whole region), or a message "<reason> for x in [a, b], y in
// [c, d]" (for a density its variable alone) for the first piece that failed at
// the smallest size or with a certain fault (then undefined, when given, is set
// and the piece is not bisected further), or a message saying the budget ran out.
// range, when given and the proof succeeds, receives the hull of the formula's
// enclosures over the pieces: a finite interval that holds every value.
std::string prove_defined(const std::vector<Node>& tree, definition_region region,
                          int depth_per_side, long max_boxes, bool* undefined = nullptr,
                          interval* range = nullptr);

}  // namespace otbounds

#endif
