/*
 * Translates between lp_detail's 0-based plain values and GLPK's 1-based calls. Small converters
 * map bound kinds and basis statuses both ways. The constructor loads a linear_programme and
 * contents reads one back, with every row and column index shifted by one at each GLPK call.
 * simplex and start_from drive a solve, and status, not_optimal and the value accessors report on
 * the last one from the same GLPK problem object.
 */
#include "lp/detail/glpk_adapter.h"

#include <glpk.h>

#include <cstddef>

using namespace lp_detail;

namespace {

// Starting from GLP_FR, a value outside the listed kinds is handed over as free. Equal double
// bounds become fixed, so {double_bounded, 3, 3} goes to GLPK as GLP_FX with 3 and 3.
int glpk_bound_type(const lp_bounds& b) {
  int type = GLP_FR;
  switch (b.kind) {
    case bound_kind::free:
      type = GLP_FR;
      break;
    case bound_kind::lower:
      type = GLP_LO;
      break;
    case bound_kind::upper:
      type = GLP_UP;
      break;
    case bound_kind::double_bounded:
      type = b.lower == b.upper ? GLP_FX : GLP_DB;
      break;
    case bound_kind::fixed:
      type = GLP_FX;
      break;
  }
  return type;
}

// The reverse of glpk_bound_type: a bound the type lacks is read as 0, so GLP_LO with lower 2
// gives {lower, 2, 0}. GLP_FR and any unknown type give free.
lp_bounds bounds_from_glpk(int type, double lower, double upper) {
  switch (type) {
    case GLP_LO:
      return {bound_kind::lower, lower, 0.0};
    case GLP_UP:
      return {bound_kind::upper, 0.0, upper};
    case GLP_DB:
      return {bound_kind::double_bounded, lower, upper};
    case GLP_FX:
      return {bound_kind::fixed, lower, upper};
    default:
      return {bound_kind::free, 0.0, 0.0};
  }
}

// Starting from GLP_BS, a value outside the listed statuses counts as basic.
int glpk_status(basis_status b) {
  int stat = GLP_BS;
  switch (b) {
    case basis_status::basic:
      stat = GLP_BS;
      break;
    case basis_status::at_lower:
      stat = GLP_NL;
      break;
    case basis_status::at_upper:
      stat = GLP_NU;
      break;
    case basis_status::free:
      stat = GLP_NF;
      break;
    case basis_status::fixed:
      stat = GLP_NS;
      break;
  }
  return stat;
}

}  // namespace

glpk_problem::glpk_problem(const linear_programme& p) : lp_(glp_create_prob()), loaded_(true) {
  glp_set_prob_name(lp_, p.name.c_str());
  glp_set_obj_dir(lp_, p.maximise ? GLP_MAX : GLP_MIN);

  // GLPK aborts the process when asked to add zero rows or columns, so an empty
  // programme simply stays without them.
  const int m = static_cast<int>(p.rows.size());
  if (m > 0) glp_add_rows(lp_, m);
  for (int r = 0; r < m; ++r) {
    const lp_row& row = p.rows[r];
    // GLPK numbers rows and columns from 1, so index r of p.rows is GLPK row r + 1.
    glp_set_row_name(lp_, r + 1, row.name.c_str());
    glp_set_row_bnds(lp_, r + 1, glpk_bound_type(row.bounds), row.bounds.lower, row.bounds.upper);
  }
  const int n = static_cast<int>(p.columns.size());
  if (n > 0) glp_add_cols(lp_, n);
  for (int c = 0; c < n; ++c) {
    const lp_column& col = p.columns[c];
    glp_set_col_name(lp_, c + 1, col.name.c_str());
    glp_set_col_bnds(lp_, c + 1, glpk_bound_type(col.bounds), col.bounds.lower, col.bounds.upper);
    glp_set_obj_coef(lp_, c + 1, col.objective);
  }

  // GLPK reads the three arrays from index 1; index 0 is a placeholder.
  const std::size_t ne = p.entries.size();
  std::vector<int> ia(ne + 1, 0);
  std::vector<int> ja(ne + 1, 0);
  std::vector<double> ar(ne + 1, 0.0);
  for (std::size_t k = 0; k < ne; ++k) {
    // Each entry is shifted to GLPK's 1-based rows and columns; the count is passed as int, which
    // the header's entry limit keeps in range.
    ia[k + 1] = p.entries[k].row + 1;
    ja[k + 1] = p.entries[k].column + 1;
    ar[k + 1] = p.entries[k].value;
  }
  glp_load_matrix(lp_, static_cast<int>(ne), ia.data(), ja.data(), ar.data());
}

glpk_problem glpk_problem::read_cplex(const std::string& path) {
  glp_prob* lp = glp_create_prob();
  // The problem object is created before reading, so it is deleted by the destructor even when the
  // read fails and loaded() is false.
  const int code = glp_read_lp(lp, nullptr, path.c_str());
  return glpk_problem(lp, code == 0);
}

glpk_problem::~glpk_problem() {
  if (lp_ != nullptr) glp_delete_prob(lp_);
}

int glpk_problem::write_cplex(const std::string& path) const {
  return glp_write_lp(lp_, nullptr, path.c_str());
}

int glpk_problem::simplex(simplex_method method) {
  // glp_init_smcp fills the defaults; only the dual path changes them, while glpk_defaults passes
  // no parameters at all.
  glp_smcp parm;
  glp_init_smcp(&parm);
  switch (method) {
    case simplex_method::glpk_defaults:
      return glp_simplex(lp_, nullptr);
    case simplex_method::dual_simplex:
      parm.meth = GLP_DUALP;
      break;
  }
  return glp_simplex(lp_, &parm);
}

bool glpk_problem::start_from(const std::vector<basis_status>& rows,
                              const std::vector<basis_status>& columns) {
  const int m = glp_get_num_rows(lp_);
  const int n = glp_get_num_cols(lp_);
  // A size mismatch skips the status calls and goes straight to the fallback basis.
  bool valid = static_cast<int>(rows.size()) == m && static_cast<int>(columns.size()) == n;
  if (valid) {
    for (int r = 0; r < m; ++r) glp_set_row_stat(lp_, r + 1, glpk_status(rows[r]));
    for (int c = 0; c < n; ++c) glp_set_col_stat(lp_, c + 1, glpk_status(columns[c]));
    // glp_warm_up counts the basic variables, factorises the basis matrix and
    // computes the basic solution: 0 exactly when the simplex method can start here.
    valid = glp_warm_up(lp_) == 0;
  }
  if (!valid) {
    // Quietly: the fallback must not add lines to what GLPK prints for the solve.
    const int terminal = glp_term_out(GLP_OFF);
    // glp_adv_basis takes 0 as its flags argument.
    glp_adv_basis(lp_, 0);
    // Restores whatever message setting was in force before.
    glp_term_out(terminal);
  }
  return valid;
}

solution_status glpk_problem::status() const {
  // GLP_INFEAS and GLP_NOFEAS both map to infeasible; GLP_UNDEF and any other value map to
  // undefined.
  switch (glp_get_status(lp_)) {
    case GLP_OPT:
      return solution_status::optimal;
    case GLP_FEAS:
      return solution_status::feasible;
    case GLP_INFEAS:
    case GLP_NOFEAS:
      return solution_status::infeasible;
    case GLP_UNBND:
      return solution_status::unbounded;
    default:
      return solution_status::undefined;
  }
}

namespace {

// GLPK's name of a solution status (glp_get_status), with its manual's meaning.
std::string status_name(int status) {
  switch (status) {
    case GLP_UNDEF:
      return "GLP_UNDEF (solution is undefined)";
    case GLP_FEAS:
      return "GLP_FEAS (solution is feasible, not proved optimal)";
    case GLP_INFEAS:
      return "GLP_INFEAS (solution is infeasible)";
    case GLP_NOFEAS:
      return "GLP_NOFEAS (no feasible solution exists)";
    case GLP_OPT:
      return "GLP_OPT (solution is optimal)";
    case GLP_UNBND:
      return "GLP_UNBND (solution is unbounded)";
    default:
      // Values without a name are given as their number.
      return std::to_string(status);
  }
}

// GLPK's name of a glp_simplex return code.
std::string simplex_code_name(int code) {
  switch (code) {
    case 0:
      return "0";
    case GLP_EBADB:
      return "GLP_EBADB (invalid basis)";
    case GLP_ESING:
      return "GLP_ESING (singular basis matrix)";
    case GLP_ECOND:
      return "GLP_ECOND (ill-conditioned basis matrix)";
    case GLP_EBOUND:
      return "GLP_EBOUND (invalid bounds)";
    case GLP_EFAIL:
      return "GLP_EFAIL (solver failed)";
    case GLP_EOBJLL:
      return "GLP_EOBJLL (objective lower limit reached)";
    case GLP_EOBJUL:
      return "GLP_EOBJUL (objective upper limit reached)";
    case GLP_EITLIM:
      return "GLP_EITLIM (iteration limit exceeded)";
    case GLP_ETMLIM:
      return "GLP_ETMLIM (time limit exceeded)";
    case GLP_ENOPFS:
      return "GLP_ENOPFS (no primal feasible solution)";
    case GLP_ENODFS:
      return "GLP_ENODFS (no dual feasible solution)";
    default:
      return std::to_string(code);
  }
}

}  // namespace

std::string glpk_problem::not_optimal(int simplex_code) const {
  const int status = glp_get_status(lp_);
  // Empty only when both hold: code 0 with GLP_FEAS still gives "status GLP_FEAS (solution is
  // feasible, not proved optimal), simplex code 0".
  if (simplex_code == 0 && status == GLP_OPT) return std::string();
  return "status " + status_name(status) + ", simplex code " + simplex_code_name(simplex_code);
}

int glpk_problem::iterations() const {
  // GLPK keeps this count across every simplex call on the problem.
  return glp_get_it_cnt(lp_);
}

double glpk_problem::objective_value() const {
  return glp_get_obj_val(lp_);
}

std::vector<double> glpk_problem::column_values() const {
  const int n = glp_get_num_cols(lp_);
  // With no columns the vector is empty; GLPK's column c + 1 lands at x[c].
  std::vector<double> x(n);
  for (int c = 0; c < n; ++c) x[c] = glp_get_col_prim(lp_, c + 1);
  return x;
}

std::vector<double> glpk_problem::row_duals() const {
  const int m = glp_get_num_rows(lp_);
  std::vector<double> pi(m);
  for (int r = 0; r < m; ++r) pi[r] = glp_get_row_dual(lp_, r + 1);
  return pi;
}

linear_programme glpk_problem::contents() const {
  linear_programme p;
  const char* name = glp_get_prob_name(lp_);
  // A missing name comes back as an empty string, matching the header's promise.
  p.name = name != nullptr ? name : "";
  p.maximise = glp_get_obj_dir(lp_) == GLP_MAX;

  const int m = glp_get_num_rows(lp_);
  const int n = glp_get_num_cols(lp_);
  for (int r = 1; r <= m; ++r) {
    const char* row_name = glp_get_row_name(lp_, r);
    p.rows.push_back({row_name != nullptr ? row_name : "",
                      bounds_from_glpk(glp_get_row_type(lp_, r), glp_get_row_lb(lp_, r),
                                       glp_get_row_ub(lp_, r))});
  }
  for (int c = 1; c <= n; ++c) {
    const char* col_name = glp_get_col_name(lp_, c);
    p.columns.push_back(
        {col_name != nullptr ? col_name : "",
         bounds_from_glpk(glp_get_col_type(lp_, c), glp_get_col_lb(lp_, c), glp_get_col_ub(lp_, c)),
         glp_get_obj_coef(lp_, c)});
  }
  // glp_get_mat_row fills its arrays from index 1 and needs room for n + 1 places.
  std::vector<int> ind(n + 1);
  std::vector<double> val(n + 1);
  for (int r = 1; r <= m; ++r) {
    // len entries sit at indices 1..len; each is stored back 0-based with its row.
    const int len = glp_get_mat_row(lp_, r, ind.data(), val.data());
    for (int k = 1; k <= len; ++k) p.entries.push_back({r - 1, ind[k] - 1, val[k]});
  }
  return p;
}

void lp_detail::glpk_free_environment() {
  // Every glpk_problem still alive would be left holding a freed object.
  glp_free_env();
}

bool lp_detail::glpk_messages(bool on) {
  // glp_term_out returns the previous setting, so the result tells whether messages were on before
  // this call.
  return glp_term_out(on ? GLP_ON : GLP_OFF) == GLP_ON;
}
