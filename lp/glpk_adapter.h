// A linear programme described in plain C++ values, and the few GLPK calls the
// transport problem makes on it. Every index in this header counts from 0; GLPK's
// own header and its 1-based arrays stay inside glpk_adapter.cpp.
#ifndef LP_GLPK_ADAPTER_H
#define LP_GLPK_ADAPTER_H

#include <string>
#include <vector>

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

struct glp_prob;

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
  // and columns, each pair at most once (GLPK aborts the process otherwise).
  explicit glpk_problem(const linear_programme& p);
  // Reads a file in CPLEX LP format with GLPK's reader. When GLPK cannot read it
  // (it says why on standard output), loaded() is false and the problem is empty.
  static glpk_problem read_cplex(const std::string& path);

  glpk_problem(const glpk_problem&) = delete;
  glpk_problem& operator=(const glpk_problem&) = delete;
  ~glpk_problem();

  bool loaded() const { return loaded_; }

  // Writes the problem in CPLEX LP format. Returns GLPK's code: 0 when written;
  // otherwise GLPK has said why and the problem is unchanged.
  int write_cplex(const std::string& path) const;
  // Runs the simplex method; returns GLPK's code (0 when the search ended
  // normally, whatever the status it found).
  int simplex(simplex_method method);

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

#endif
