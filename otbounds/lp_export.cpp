/*
 * Builds the grid transport programme in a GLPK problem object, writes it in CPLEX LP format,
 * frees the object and restores GLPK's previous terminal-output setting.
 */
#include "otbounds/lp_export.h"

#include <glpk.h>

bool write_transport_lp(const std::string& path, const std::vector<double>& a,
                        const std::vector<double>& b, const std::vector<double>& c) {
  const int n = static_cast<int>(a.size());
  // GLPK announces every file it writes on standard output; keep it quiet.
  const int terminal = glp_term_out(GLP_OFF);
  glp_prob* lp = glp_create_prob();
  glp_set_prob_name(lp, "transport_grid");
  glp_set_obj_dir(lp, GLP_MIN);
  glp_add_rows(lp, 2 * n);
  for (int i = 1; i <= n; ++i) {
    glp_set_row_name(lp, i, ("mu_" + std::to_string(i)).c_str());
    glp_set_row_bnds(lp, i, GLP_FX, a[i - 1], a[i - 1]);
    glp_set_row_name(lp, n + i, ("nu_" + std::to_string(i)).c_str());
    glp_set_row_bnds(lp, n + i, GLP_FX, b[i - 1], b[i - 1]);
  }
  glp_add_cols(lp, n * n);
  int rows[3];
  // glp_set_mat_col reads its arrays from index 1, so slot 0 is unused; each column z_i_j gets
  // coefficient 1 in row mu_i and in row nu_j.
  double ones[3] = {0.0, 1.0, 1.0};
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      // GLPK numbers columns from 1, so c[col - 1] is c[(i-1)*n + (j-1)]; for n = 3, i = 2, j = 1
      // this is col 4 and c[3].
      const int col = (i - 1) * n + j;
      glp_set_col_name(lp, col, ("z_" + std::to_string(i) + "_" + std::to_string(j)).c_str());
      glp_set_col_bnds(lp, col, GLP_LO, 0.0, 0.0);
      glp_set_obj_coef(lp, col, c[static_cast<std::size_t>(col - 1)]);
      rows[1] = i;
      rows[2] = n + j;
      glp_set_mat_col(lp, col, 2, rows, ones);
    }
  }
  const bool written = glp_write_lp(lp, nullptr, path.c_str()) == 0;
  glp_delete_prob(lp);
  glp_term_out(terminal);
  return written;
}
