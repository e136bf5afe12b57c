// Runs the two programs under valgrind: no invalid read or write, no use of an
// uninitialised value and no leaked block anywhere in the process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/sanitized.h"

namespace {

namespace fs = std::filesystem;

// Each parameter is a program path relative to TOOLKIT_BINARY_DIR.
class UnderValgrind : public testing::TestWithParam<const char*> {};

TEST_P(UnderValgrind, RunsClean) {
  if (sanitized()) GTEST_SKIP() << "valgrind cannot run a sanitized program";
  if (std::system("valgrind --version > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "valgrind is not installed";
  }
  // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array; each run gets a
  // fresh directory.
  char pattern[] = "/tmp/valgrind_run_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir(pattern);
  // The program runs inside that directory, so any files it writes land there; --error-exitcode=3
  // turns any memory error or leak of the listed kinds into a nonzero exit.
  const std::string command = "cd '" + dir.string() +
                              "' && valgrind -q --error-exitcode=3 --leak-check=full "
                              "--show-leak-kinds=definite,indirect,possible "
                              "--errors-for-leak-kinds=definite,indirect,possible '" +
                              std::string(TOOLKIT_BINARY_DIR) + "/" + GetParam() +
                              "' > output.txt 2> valgrind.txt";
  const int status = std::system(command.c_str());
  // std::system returns a wait status; a program killed by a signal fails here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see " << (dir / "valgrind.txt");
  // On failure the directory stays so valgrind.txt can be read.
  if (WEXITSTATUS(status) == 0) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Programs, UnderValgrind,
                         testing::Values("lpdemo/lpdemo", "monge/transport"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           // Names follow the index, so they must match the order of the Values
                           // above.
                           return std::string(param.index == 0 ? "lpdemo" : "transport");
                         });

}  // namespace
