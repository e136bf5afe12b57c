// lpdemo: builds one fixed two-variable linear programme, solves it with GLPK's
// exact (rational) simplex, writes it to "test.lp" in CPLEX LP format and prints
// the optimum. Nothing is validated; the exit status is always 0.
#include <glpk.h>

#include <cstdio>

int main() {
  glp_prob* lp = glp_create_prob();
  glp_set_prob_name(lp, "short");
  glp_set_obj_dir(lp, GLP_MAX);

  glp_add_rows(lp, 2);
  glp_set_row_name(lp, 1, "p");
  glp_set_row_bnds(lp, 1, GLP_UP, 0.0, 1.0);
  glp_set_row_name(lp, 2, "q");
  glp_set_row_bnds(lp, 2, GLP_UP, 0.0, 2.0);

  glp_add_cols(lp, 2);
  glp_set_col_name(lp, 1, "x1");
  glp_set_col_bnds(lp, 1, GLP_LO, 0.0, 0.0);
  glp_set_obj_coef(lp, 1, 0.6);
  glp_set_col_name(lp, 2, "x2");
  glp_set_col_bnds(lp, 2, GLP_LO, 0.0, 0.0);
  glp_set_obj_coef(lp, 2, 0.5);

  // GLPK reads the matrix from index 1; index 0 is unused.
  int ia[1 + 4] = {0, 1, 1, 2, 2};
  int ja[1 + 4] = {0, 1, 2, 1, 2};
  double ar[1 + 4] = {0.0, 1.0, 2.0, 3.0, 1.0};
  glp_load_matrix(lp, 4, ia, ja, ar);

  glp_exact(lp, nullptr);
  glp_write_lp(lp, nullptr, "test.lp");

  const double z = glp_get_obj_val(lp);
  const double x1 = glp_get_col_prim(lp, 1);
  const double x2 = glp_get_col_prim(lp, 2);
  std::printf("z = %g; x1 = %g; x2 = %g\n", z, x1, x2);

  glp_delete_prob(lp);
  glp_free_env();
  return 0;
}
