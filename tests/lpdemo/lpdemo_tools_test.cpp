// Runs the lpdemo program in a fresh folder and reads its LP file back with GLPK's
// own CPLEX LP reader.
#include <glpk.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string RunIn(const fs::path& dir, const std::string& program, int* status) {
  const std::string command = "cd '" + dir.string() + "' && '" + program + "'";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  std::size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  *status = pclose(pipe);
  return out;
}

TEST(LpDemo, PrintsTheOptimumAndWritesAProgrammeThatSolvesTheSame) {
  char pattern[] = "/tmp/lpdemo_test_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir(pattern);

  int status = -1;
  const std::string out = RunIn(dir, TOOLKIT_BINARY_DIR "/lpdemo/lpdemo", &status);
  EXPECT_EQ(status, 0);
  // GLPK's own messages come first; the program's line is the last one.
  const std::string expected = "z = 0.46; x1 = 0.6; x2 = 0.2\n";
  ASSERT_GE(out.size(), expected.size());
  EXPECT_EQ(out.substr(out.size() - expected.size()), expected);

  const fs::path lp_file = dir / "test.lp";
  ASSERT_TRUE(fs::exists(lp_file));
  glp_prob* lp = glp_create_prob();
  ASSERT_EQ(glp_read_lp(lp, nullptr, lp_file.c_str()), 0);
  EXPECT_EQ(glp_get_num_rows(lp), 2);
  EXPECT_EQ(glp_get_num_cols(lp), 2);
  EXPECT_EQ(glp_get_obj_dir(lp), GLP_MAX);
  glp_smcp parm;
  glp_init_smcp(&parm);
  parm.msg_lev = GLP_MSG_OFF;
  ASSERT_EQ(glp_simplex(lp, &parm), 0);
  ASSERT_EQ(glp_get_status(lp), GLP_OPT);
  EXPECT_NEAR(glp_get_obj_val(lp), 0.46, 1e-12);

  // Certificate: the primal point is feasible and the dual prices give the same
  // objective (both rows are tight at the optimum).
  const double x1 = glp_get_col_prim(lp, 1), x2 = glp_get_col_prim(lp, 2);
  EXPECT_NEAR(x1, 0.6, 1e-12);
  EXPECT_NEAR(x2, 0.2, 1e-12);
  EXPECT_LE(x1 + 2 * x2, 1 + 1e-12);
  EXPECT_LE(3 * x1 + x2, 2 + 1e-12);
  const double y1 = glp_get_row_dual(lp, 1), y2 = glp_get_row_dual(lp, 2);
  EXPECT_GE(y1, -1e-12);
  EXPECT_GE(y2, -1e-12);
  EXPECT_GE(y1 + 3 * y2, 0.6 - 1e-12);
  EXPECT_GE(2 * y1 + y2, 0.5 - 1e-12);
  EXPECT_NEAR(y1 * 1 + y2 * 2, 0.46, 1e-12);
  glp_delete_prob(lp);
  fs::remove_all(dir);
}

}  // namespace
