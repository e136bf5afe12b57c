// transport: the discretised optimal transport of the uniform density on [0, 1] to
// the density 3/2·(1 - y²) on [0, 1] at the cost (x - y)², 300 cells per marginal,
// solved through the relaxed dual programme. It prints the control sums, GLPK's
// messages and the optimum, writes "test_dual.lp" and "test.txt" in the working
// folder, takes no arguments and always exits with status 0.
#include <fstream>

#include "monge/monge.h"

int main() {
  const expression first_density("1");
  const expression second_density("(3/2)*(-(y^2)+1)");
  const expression transport_cost("(x-y)^2");
  const int n = 300;

  monge problem(first_density, second_density, transport_cost);
  problem.construit_marginale(n);
  problem.construit_cout(n);
  problem.dual(n);

  // A file that cannot be opened is simply not written.
  std::ofstream summary("test.txt", std::ios::out | std::ios::trunc);
  summary << "x=["
          << "]";
  return 0;
}
