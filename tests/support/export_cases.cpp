/*
 * Supplies the shared export cases, which mix parsed texts with two trees built record by record
 * through node_builder. It also gives helpers that make a scratch folder and read back what was
 * written there.
 */
#include "export_cases.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/node_builder.h"

expression simplified_x_times_one() {
  expression e;
  e.text = "x";
  // The last record is the root, a copy of x, so records 0 and 1 are unreachable.
  e.tree = {variable_node("x", 0, "x"), constant_node(1, 1), variable_node("x", 2, "x")};
  e.variables = {"x"};
  return e;
}

expression renamed_variable() {
  expression e;
  e.text = "u+1";
  e.tree = {variable_node("u", 0, "x"), constant_node(1, 1), make_node('+', 2, 0, 1)};
  e.variables = {"u"};
  return e;
}

const std::vector<ExportCase>& export_cases() {
  // The list is built once, on the first call, and the returned reference stays valid for the rest
  // of the run.
  static const std::vector<ExportCase> cases = [] {
    std::vector<ExportCase> list;
    list.push_back({"sum", expression("x+1")});
    list.push_back({"docs_example", expression("(3/2)*(-(y^2)+1)")});
    list.push_back({"empty", expression()});
    list.push_back({"constants", expression("0.1*3+1e-7")});
    list.push_back({"unreachable", simplified_x_times_one()});
    list.push_back({"partials", expression("x*partial_y+partial_z")});
    list.push_back(
        {"functions",
         expression("sin(x)-cos(y)*tan(x)/exp(y)+ln(x)^sqrt(y)+sqr(x)*cosh(y)-sinh(-x)")});
    list.push_back({"arctangent", expression("atan(x)")});
    list.push_back({"renamed", renamed_variable()});
    return list;
  }();
  return cases;
}

std::filesystem::path fresh_temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "export_test_XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place and creates the folder; on failure the empty path is
  // returned.
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}
