// Two-dimensional problems that are two problems on a line: product densities
// under a cost that is a function of (x1, y1) plus one of (x2, y2). Every
// coupling of the square's densities projects on each axis to a coupling of that
// axis's factors, and the product of optimal couplings of the factors is a
// coupling of the products, so the cost is the sum of the two one-dimensional
// costs, each enclosed by the one-dimensional methods.
#ifndef OTBOUNDS_PLANE_SEPARABLE_METHOD_H
#define OTBOUNDS_PLANE_SEPARABLE_METHOD_H

#include <array>

#include "otbounds/methods/progress_meter.h"
#include "otbounds/methods/transport_bounds.h"
#include "otbounds/plane/plane_problem.h"
#include "otbounds/problem/transport_problem.h"

namespace otbounds {

// The one-dimensional problem of each axis, in x and y: the factors of mu and nu
// in that axis's variable and the cost's terms in it.
using separable_split = std::array<problem_texts, 2>;

// True when the problem's texts split: each density is a product (and quotient)
// of factors each in one variable or none, with every constant exact as written,
// and the cost a sum (and difference) of terms each in x1 and y1, x2 and y2, or no
// variable. out then holds the two problems (constants dropped from the
// densities, which each one-dimensional problem divides by its mass; constant
// terms of the cost on the first axis).
bool split_separable(const plane_problem& problem, separable_split& out);

// Encloses each axis's problem with the one-dimensional choice of method (each
// density divided by its enclosed mass, target width tol / 4) and returns the
// sum of the two enclosures, method "separable". False when a one-dimensional
// problem is refused or an end is not finite (out is then not a result).
bool plane_separable_bounds(const separable_split& split, double tol, progress_meter& progress,
                            transport_bounds& out);

}  // namespace otbounds

#endif
