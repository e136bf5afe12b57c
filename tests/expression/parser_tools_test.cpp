// Runs the parser and printer tests under valgrind: no invalid access, no
// uninitialised read and no memory left allocated at exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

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
