// How many cells the first grid of the refine method has. A kink of the cost that
// the plan runs along is sampled at O(h) from the curve by a grid whose nodes miss
// it, and both bounds then fall like 1 / n; when the nodes lie on the kink, the
// discrete programme, the proof of the potentials and the coupling along the kink
// are all of second order.
#ifndef OTBOUNDS_METHODS_REFINE_ALIGNMENT_H
#define OTBOUNDS_METHODS_REFINE_ALIGNMENT_H

#include "otbounds/methods/refine_cost.h"

namespace otbounds {

// The cells of the first uniform grid, between 33 and 64; every later grid doubles
// it. For a cost c(x, y) = H(x - y) whose kinks (the points d where H has no
// bounded second derivative) are all rational numbers p / q, q <= 64, of a common
// denominator L <= 64, the largest multiple of L up to 64, so that x_i - y_j = d
// for nodes of every grid; 64 otherwise (then the nodes are exact doubles).
int first_cells(const refine_cost& cost);

}  // namespace otbounds

#endif
