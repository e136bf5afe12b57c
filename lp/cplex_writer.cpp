/*
 * Writes a linear programme as CPLEX LP text into a whole_file, piece by piece, through put. The
 * constructor writes the header and the objective heading, objective_term and row_term share term
 * for one signed coefficient and its column, begin_row opens the constraint section on its first
 * call, and finish writes "End" and commits the file.
 */
#include "lp/detail/cplex_writer.h"

#include <charconv>
#include <cmath>

using namespace lp_detail;

cplex_writer::cplex_writer(const std::string& path, const std::string& problem, bool maximise,
                           const std::string& note)
    : path_(path), file_(path) {
  put("\\* Problem: ");
  put(problem);
  put(" *\\\n");
  if (!note.empty()) {
    put("\\* ");
    put(note);
    put(" *\\\n");
  }
  put("\n");
  put(maximise ? "Maximize\n" : "Minimize\n");
  put(" obj:\n");
}

void cplex_writer::put(std::string_view text) {
  file_.put(text);
}

// The shortest decimal that reads back as the same double, so the file holds the
// programme's numbers exactly.
void cplex_writer::put_number(double value) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  put(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

void cplex_writer::term(double coefficient, std::string_view column) {
  // The sign is written as the operator and the number without it, so -2.5 for column x gives " -
  // 2.5 x"; signbit makes -0.0 come out as " - 0".
  put(std::signbit(coefficient) ? " - " : " + ");
  put_number(std::fabs(coefficient));
  put(" ");
  put(column);
  put("\n");
}

void cplex_writer::objective_term(double coefficient, std::string_view column) {
  term(coefficient, column);
}

void cplex_writer::begin_row(std::string_view name) {
  // in_rows_ makes the "Subject To" heading appear once, before the first row only.
  if (!in_rows_) {
    put("\nSubject To\n");
    in_rows_ = true;
  }
  put(" ");
  put(name);
  put(":\n");
}

void cplex_writer::row_term(double coefficient, std::string_view column) {
  term(coefficient, column);
}

void cplex_writer::end_row_equal(double rhs) {
  put(" = ");
  put_number(rhs);
  put("\n");
}

bool cplex_writer::finish(std::string& error) {
  put("\nEnd\n");
  if (file_.commit()) {
    error.clear();
    return true;
  }
  // The message joins whole_file's two parts around the path, e.g. "cannot write <path>: No space
  // left on device".
  error = file_.action() + " " + path_ + ": " + file_.reason();
  return false;
}
