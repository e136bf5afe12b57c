// A linear programme streamed to a file in CPLEX LP format, term by term, with
// every number written so that reading it back gives the same double: the file
// holds exactly the programme it was given, at any size, without a copy of it in
// memory.
#ifndef LP_CPLEX_WRITER_H
#define LP_CPLEX_WRITER_H

#include <cstdio>
#include <string>
#include <string_view>

// Use: objective_term for every column with a coefficient (after the constructor),
// then for each row begin_row, row_term for its columns and end_row; then finish.
// Column bounds are the format's default, value >= 0. Names must be valid LP names.
class cplex_writer {
 public:
  // Opens path for writing (truncating it) and writes the header (the problem's
  // name, then note as a comment line when not empty) and the start of the
  // objective.
  cplex_writer(const std::string& path, const std::string& problem, bool maximise,
               const std::string& note = "");
  cplex_writer(const cplex_writer&) = delete;
  cplex_writer& operator=(const cplex_writer&) = delete;
  ~cplex_writer();

  void objective_term(double coefficient, std::string_view column);
  void begin_row(std::string_view name);
  void row_term(double coefficient, std::string_view column);
  // The row reads: sum of its terms = rhs.
  void end_row_equal(double rhs);

  // Ends the file and closes it. True when every byte reached the file and it
  // closed cleanly; otherwise error holds the first failure ("cannot open ...",
  // "... No space left on device") and the file is incomplete.
  bool finish(std::string& error);

 private:
  void term(double coefficient, std::string_view column);
  void put(std::string_view text);
  void put_number(double value);
  void fail(const char* what);

  std::string path_;
  std::FILE* file_;
  bool in_rows_ = false;
  std::string error_;
};

#endif
