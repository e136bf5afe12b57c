// transport: the discretised optimal transport of the uniform density on [0, 1] to
// the density 3/2·(1 - y²) on [0, 1] at the cost (x - y)², 300 cells per marginal,
// solved through the relaxed dual programme. It prints the control sums, GLPK's
// messages and the optimum, writes "test_dual.lp" and "test.txt" in the working
// folder, takes no arguments and always exits with status 0.
#include "monge/detail/driver.h"

using namespace monge_detail;

int main() {
  run_driver();
  return 0;
}
