// Proof that a formula in named variables is defined and bounded on a box: every
// operation of the tree is applied only where it is defined (no division by a
// number that may be 0, no logarithm of a number that may be <= 0, no square root
// of a number that may be negative, no negative power of a number that may be 0)
// and every intermediate value is finite. Natural evaluation alone cannot tell
// this: sqrt([-1, 1]) is [0, 1], the root of the part of the argument where it
// exists. Both dimensions of otbounds prove their texts with it: on [0, 1] and the
// unit square in x and y, on the unit square in x1, x2 (or y1, y2) and the 4-cube.
#ifndef OTBOUNDS_PROOFS_DEFINITION_CHECK_H
#define OTBOUNDS_PROOFS_DEFINITION_CHECK_H

#include <string>
#include <vector>

#include "expression/node.h"
#include "interval/interval.h"

namespace otbounds {

// Evaluates the whole tree once with names[k] in box[k] (other names read as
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
std::string definition_fault(const std::vector<Node>& tree, const std::vector<std::string>& names,
                             const std::vector<interval>& box, bool* certain = nullptr,
                             interval* enclosure = nullptr);

// What a proof over many pieces makes of a fault that holds on a whole piece.
enum class certain_faults {
  named,       // said as such ("a division by 0") for that piece, at once
  like_others  // said as a possible fault, after bisecting down to the smallest pieces
};

// Bisects [0, 1]^names.size() along its widest side (the first of the widest)
// wherever definition_fault is not empty, down to pieces of side
// 2^-depth_per_side, and evaluates at most max_boxes boxes. Returns the empty
// string when every piece of the cover passed (so the formula is defined and
// bounded on the whole cube), or a message "<reason> for x in [a, b], y in
// [c, d]" (every name in order) for the first piece that failed at the smallest
// size or, when certain is named, with a certain fault (then undefined, when
// given, is set and the piece is not bisected further), or a message saying the
// budget ran out. range, when given and the proof succeeds, receives the hull of
// the formula's enclosures over the pieces: a finite interval that holds every
// value.
std::string prove_defined_on_cube(const std::vector<Node>& tree,
                                  const std::vector<std::string>& names, int depth_per_side,
                                  long max_boxes, certain_faults certain, bool* undefined = nullptr,
                                  interval* range = nullptr);

// The region a formula of the one-dimensional problem is proved defined on: the
// unit square in x and y for a cost; [0, 1] for a density, a formula in its one
// variable, x (mu) or y (nu).
enum class definition_region { square, x_side, y_side };

// prove_defined_on_cube over the region's variables, with certain faults named.
std::string prove_defined(const std::vector<Node>& tree, definition_region region,
                          int depth_per_side, long max_boxes, bool* undefined = nullptr,
                          interval* range = nullptr);

}  // namespace otbounds

#endif
