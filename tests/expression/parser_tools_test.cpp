// Runs the parser and printer tests under valgrind: no invalid access, no
// uninitialised read and no memory left allocated at exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/sanitized.h"

namespace {

// -q and --error-exitcode=3 turn any invalid access, uninitialised read or leak of any kind into a
// nonzero status. All output is discarded, and the return value is std::system's status, which is
// 0 only when valgrind finds nothing and the tests pass.
int run_under_valgrind(const std::string& test, const std::string& filter) {
  const std::string command =
      "valgrind -q --leak-check=full --errors-for-leak-kinds=all --error-exitcode=3 " +
      std::string(TOOLKIT_BINARY_DIR) + "/tests/" + test + " --gtest_filter='" + filter +
      "' > /dev/null 2>&1";
  return std::system(command.c_str());
}

TEST(ParserTools, CleanUnderValgrind) {
  if (sanitized()) GTEST_SKIP() << "valgrind cannot run a sanitized program";
  if (std::system("valgrind --version > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "valgrind is not installed";
  }
  // The filters pick groups from each test binary. The long robustness runs of parser_test stay
  // out of the parser_test list.
  EXPECT_EQ(run_under_valgrind("parser_test",
                               "Parser.*:ParserRobustness.HighBytes*:"
                               "ParserRobustness.TextAfterNul*:ParserRobustness.DeepNesting*"),
            0);
  EXPECT_EQ(run_under_valgrind("scanner_test", "Scanner.*"), 0);
  EXPECT_EQ(run_under_valgrind("print_test",
                               "Expression.*:Printer.Malformed*:Printer.PrintedForms:"
                               "Printer.PrintParse*"),
            0);
}

}  // namespace
