// The expressions whose Graphviz and LaTeX exports the tests check: the fast
// tests compare the files byte for byte, the tools tests hand the same files to
// Graphviz and LaTeX. Keeping one list makes every exported file reach the tools.
#ifndef TESTS_SUPPORT_EXPORT_CASES_H
#define TESTS_SUPPORT_EXPORT_CASES_H

#include <filesystem>
#include <string>
#include <vector>

#include "expression/expression.h"

struct ExportCase {
  std::string name;  // also the file stem: letters, digits and '_' only
  expression expr;
};

// Parsed and hand-built expressions covering every node kind, the empty tree,
// unreachable records, partial-derivative symbols and a renamed variable.
const std::vector<ExportCase>& export_cases();

// The tree left by simplifying x*1 at its root: the root record is overwritten by
// a copy of x, so records 0 (x) and 1 (the constant 1) are unreachable.
expression simplified_x_times_one();

// x+1 whose x was renamed u: symbol and text say u, the name characters still x.
expression renamed_variable();

// A fresh, empty folder of its own under the system's temporary folder.
std::filesystem::path fresh_temp_dir();

// The whole content of a file ("" when it cannot be read).
std::string read_file(const std::filesystem::path& path);

#endif
