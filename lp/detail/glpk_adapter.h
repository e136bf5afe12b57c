// A linear programme described in plain C++ values, and the few GLPK calls the
// transport problem makes on it. Every index in this header counts from 0; GLPK's
// own header and its 1-based arrays stay inside glpk_adapter.cpp.
#ifndef LP_DETAIL_GLPK_ADAPTER_H
#define LP_DETAIL_GLPK_ADAPTER_H

#include <string>
#include <vector>

struct glp_prob;

namespace lp_detail {

// How a row or a column is bounded; the names follow GLPK's bound types.
enum class bound_kind {
  free,            // no bound
  lower,           // lower <= value
  upper,           // value <= upper
  double_bounded,  // lower <= value <= upper
  fixed,           // value == lower == upper
};

struct lp_bounds {
  bound_kind kind;
  double lower;  // read for lower, double_bounded and fixed
  double upper;  // read for upper, double_bounded and fixed
};

struct lp_row {
  std::string name;
  lp_bounds bounds;
};

struct lp_column {
  std::string name;
  lp_bounds bounds;
  double objective;  // coefficient in the objective
};

// One coefficient of the constraint matrix.
struct lp_entry {
  int row;
  int column;
  double value;
};

struct linear_programme {
  std::string name;
  bool maximise = false;
  std::vector<lp_row> rows;
  std::vector<lp_column> columns;
  std::vector<lp_entry> entries;  // in the order they are handed to GLPK
};

enum class simplex_method {
  glpk_defaults,  // glp_simplex with no control parameters: GLPK's primal simplex
  dual_simplex,   // GLPK's defaults except meth = GLP_DUALP (falls back to primal)
};

// The status of a row or a column in a simplex basis; non-basic ones sit at a
// bound (a free one at 0, a fixed one at its value).
enum class basis_status {
  basic,
  at_lower,
  at_upper,
  free,   // non-basic free variable, value 0
  fixed,  // non-basic fixed variable
};

// How the last simplex call ended, as far as the callers need to know.
enum class solution_status {
  optimal,
  feasible,    // a feasible point, not proved optimal
  infeasible,  // no feasible point (or none found)
  unbounded,
  undefined,  // no solve yet, or the solver stopped early
};

// GLPK's own limits: it aborts the process when a problem would get more rows,
// or more columns, than glpk_most_rows_or_columns, or more matrix entries than
// glpk_most_entries.
inline constexpr long long glpk_most_rows_or_columns = 100000000;
inline constexpr long long glpk_most_entries = 500000000;

// One GLPK problem object, deleted with this object. GLPK prints its own messages
// on standard output; nothing here checks or hides them. glpk_free_environment()
// frees every GLPK object of the process, so no glpk_problem may outlive a call of
// it.
class glpk_problem {
 public:
  // Loads p into a new GLPK problem: name, direction, rows, columns, bounds,
  // objective coefficients and matrix, in that order. A double-bounded row or
  // column whose two bounds are equal is handed to GLPK as fixed, since GLPK's
  // simplex rejects double bounds that are equal. Entries must name existing rows
  // and columns, each pair at most once, and the counts must stay within GLPK's
  // limits above (GLPK aborts the process otherwise).
  explicit glpk_problem(const linear_programme& p);
  // Reads a file in CPLEX LP format with GLPK's reader. When GLPK cannot read it
  // (it says why on standard output), loaded() is false and the problem is empty.
  static glpk_problem read_cplex(const std::string& path);

  glpk_problem(const glpk_problem&) = delete;
  glpk_problem& operator=(const glpk_problem&) = delete;
  // Takes over other's GLPK problem; other may then only be destroyed.
  glpk_problem(glpk_problem&& other) noexcept : lp_(other.lp_), loaded_(other.loaded_) {
    other.lp_ = nullptr;
  }
  glpk_problem& operator=(glpk_problem&&) = delete;
  ~glpk_problem();

  bool loaded() const { return loaded_; }

  // Writes the problem in CPLEX LP format. Returns GLPK's code: 0 when written;
  // otherwise GLPK has said why and the problem is unchanged.
  int write_cplex(const std::string& path) const;
  // Runs the simplex method; returns GLPK's code (0 when the search ended
  // normally, whatever the status it found). It starts from the problem's current
  // basis when GLPK holds a valid one (see start_from), otherwise from GLPK's
  // standard one.
  int simplex(simplex_method method);

  // Installs a starting basis, one status per row and per column (0-based), and
  // has GLPK factorise it. True when GLPK accepts it: as many basic rows and
  // columns as rows, a non-singular, well-conditioned basis matrix; the next
  // simplex() then starts there. Otherwise GLPK's advanced starting basis is put in
  // its place and false is returned, so simplex() still starts from a valid basis
  // and solves the problem all the same. Sizes that do not match: false, the same
  // fallback.
  bool start_from(const std::vector<basis_status>& rows, const std::vector<basis_status>& columns);

  // After a solve: the status GLPK reports, and the simplex iterations it made in
  // this problem's life.
  solution_status status() const;
  int iterations() const;
  // After simplex() returned simplex_code: empty when GLPK ended with an optimal
  // solution (code 0 and status GLP_OPT); otherwise how it ended, in GLPK's own
  // names ("status GLP_NOFEAS (no feasible solution exists), simplex code 0").
  std::string not_optimal(int simplex_code) const;

  // After a solve, as GLPK reports them: the objective value, the column values
  // and the rows' dual values (Lagrange multipliers), 0-based.
  double objective_value() const;
  std::vector<double> column_values() const;
  std::vector<double> row_duals() const;

  // The problem as GLPK holds it: name (empty when unset), direction, rows,
  // columns, bounds, objective, and the matrix row by row (within a row in GLPK's
  // storage order). Bounds a row or column does not have are read as 0.
  linear_programme contents() const;

 private:
  glpk_problem(glp_prob* lp, bool loaded) : lp_(lp), loaded_(loaded) {}
  glp_prob* lp_;
  bool loaded_;
};

// glp_free_env: releases all GLPK memory, problem objects included.
void glpk_free_environment();

// Turns GLPK's messages on standard output on or off (glp_term_out) until the next
// call; returns whether they were on.
bool glpk_messages(bool on);

}  // namespace lp_detail

#endif
