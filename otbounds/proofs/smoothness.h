// A check that a formula is infinitely differentiable near a box: interval
// evaluation follows partial functions (sqrt of [-1, 4] is [0, 2], 0 / [0, 1] is
// 0), so a bounded enclosure alone does not say that a formula is defined, let
// alone differentiable, at every point of the box.
#ifndef OTBOUNDS_PROOFS_SMOOTHNESS_H
#define OTBOUNDS_PROOFS_SMOOTHNESS_H

#include <vector>

#include "domain/domain.h"
#include "expression/node.h"

namespace otbounds {

// True when every operation under the tree's root (its last node) is C^infinity on
// a neighbourhood of box: divisors, arguments of sqrt and ln, and bases of
// negative powers are enclosed away from 0 (and above 0 for sqrt and ln), tan
// stays between poles, exponents are whole constants. Then the formula is
// C^infinity near the box and its symbolic derivatives are its derivatives there.
// False for an empty tree. Neither argument is changed.
bool smooth_on(const std::vector<Node>& tree, const domain& box);

}  // namespace otbounds

#endif
