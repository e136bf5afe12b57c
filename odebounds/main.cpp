// odebounds: encloses the solution of an ODE system at a final time.
#include <iostream>

#include "ode/cli.h"

int main(int argc, char** argv) {
  return run_odebounds(argc, argv, std::cout, std::cerr);
}
