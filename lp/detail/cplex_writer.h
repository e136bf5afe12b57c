// A linear programme streamed to a file in CPLEX LP format, term by term, with
// every number written so that reading it back gives the same double: the file
// holds exactly the programme it was given, at any size, without a copy of it in
// memory. The file is whole or absent (lp/whole_file.h).
#ifndef LP_DETAIL_CPLEX_WRITER_H
#define LP_DETAIL_CPLEX_WRITER_H

#include <string>
#include <string_view>

#include "lp/whole_file.h"

namespace lp_detail {

// Use: objective_term for every column with a coefficient (after the constructor),
// then for each row begin_row, row_term for its columns and end_row; then finish.
// Column bounds are the format's default, value >= 0. Names must be valid LP names.
class cplex_writer {
 public:
  // Starts the file that will replace path and writes the header (the problem's
  // name, then note as a comment line when not empty) and the start of the
  // objective.
  cplex_writer(const std::string& path, const std::string& problem, bool maximise,
               const std::string& note = "");
  cplex_writer(const cplex_writer&) = delete;
  cplex_writer& operator=(const cplex_writer&) = delete;

  void objective_term(double coefficient, std::string_view column);
  void begin_row(std::string_view name);
  void row_term(double coefficient, std::string_view column);
  // The row reads: sum of its terms = rhs.
  void end_row_equal(double rhs);

  // Ends the file and puts it in path's place. True when every byte reached the
  // file and it replaced path; otherwise error holds the first failure ("cannot
  // open <path>: ...", "cannot write <path>: No space left on device"), path is as
  // it was before and no part of the new file is left.
  bool finish(std::string& error);

  // After a failed finish, the failure in two parts ("cannot write", "No space
  // left on device"), for callers that quote the path their own way.
  const std::string& failed_action() const { return file_.action(); }
  const std::string& failed_reason() const { return file_.reason(); }

 private:
  void term(double coefficient, std::string_view column);
  void put(std::string_view text);
  void put_number(double value);

  std::string path_;
  whole_file file_;
  bool in_rows_ = false;
};

}  // namespace lp_detail

#endif
