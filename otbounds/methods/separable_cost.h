// Costs of x alone plus y alone, c(x, y) = a(x) + b(y): every coupling of mu and nu
// costs the same, int a dmu + int b dnu, so the optimum is two integrals in one
// variable.
#ifndef OTBOUNDS_METHODS_SEPARABLE_COST_H
#define OTBOUNDS_METHODS_SEPARABLE_COST_H

#include "expression/expression.h"
#include "interval/interval.h"
#include "otbounds/problem/transport_problem.h"

namespace otbounds {

// True when the cost is, through sums, differences, negations, and products and
// quotients by parts without variables, made of parts each in x alone or in y
// alone: then c(x, y) = c(x, 0) + c(0, y) - c(0, 0) wherever it is defined.
bool separable(const expression& cost);

// For a checked problem with a separable cost: encloses
// int c(x, 0) dmu + int c(0, y) dnu - c(0, 0), which is the cost of every coupling
// (the masses are 1), by the densities' validated quadrature.
interval separable_value(const transport_problem& problem);

}  // namespace otbounds

#endif
