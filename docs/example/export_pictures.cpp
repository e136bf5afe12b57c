// Writes the Graphviz graph and the LaTeX document of "(3/2)*(-(y^2)+1)" into
// the current folder, as STEM.dot and STEM.tex (STEM is the first argument,
// "expression" when there is none).
#include <string>

#include "expression/expression.h"

int main(int argc, char** argv) {
  const std::string stem = argc > 1 ? argv[1] : "expression";
  expression density("(3/2)*(-(y^2)+1)");
  density.ToDot((stem + ".dot").c_str());
  density.ToLatex((stem + ".tex").c_str());
  return 0;
}
