// otbounds: a certified enclosure of the continuous optimal-transport cost between
// two densities on [0, 1]. See `otbounds --help`.
#include <unistd.h>

#include <iostream>

#include "otbounds/cli/run.h"

int main(int argc, char** argv) {
  return otbounds::run_otbounds(argc, argv, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
