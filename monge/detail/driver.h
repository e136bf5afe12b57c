// The run of the program transport, so that the program and the benchmarks of
// its whole road run the same code.
#ifndef MONGE_DETAIL_DRIVER_H
#define MONGE_DETAIL_DRIVER_H

#include "monge/monge.h"

namespace monge_detail {

// The driver's cells per marginal.
inline constexpr int driver_cells = 300;

// The driver's problem, not yet discretised: the uniform density on [0, 1] to
// the density 3/2·(1 - y²) on [0, 1] at the cost (x - y)².
monge driver_problem();

// The whole run of transport: driver_problem() discretised with driver_cells
// cells per marginal and solved through the relaxed dual programme (its control
// sums, GLPK's messages and "z = ..." on standard output, "test_dual.lp" in the
// working folder), then "test.txt" holding exactly "x=[]" (a file that cannot be
// opened is not written). Returns the optimum that dual() returns.
double run_driver();

}  // namespace monge_detail

#endif
