#include "monge/detail/driver.h"

#include <fstream>

using namespace monge_detail;

monge monge_detail::driver_problem() {
  // Parsed one after the other, in this order (arguments would be parsed in any order).
  const expression first_density("1");
  const expression second_density("(3/2)*(-(y^2)+1)");
  const expression transport_cost("(x-y)^2");
  return monge(first_density, second_density, transport_cost);
}

double monge_detail::run_driver() {
  monge problem = driver_problem();
  problem.construit_marginale(driver_cells);
  problem.construit_cout(driver_cells);
  const double z = problem.dual(driver_cells);

  // A file that cannot be opened is simply not written.
  std::ofstream summary("test.txt", std::ios::out | std::ios::trunc);
  summary << "x=["
          << "]";
  return z;
}
