#include "lp/cplex_writer.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

cplex_writer::cplex_writer(const std::string& path, const std::string& problem, bool maximise,
                           const std::string& note)
    : path_(path), file_(std::fopen(path.c_str(), "w")) {
  if (file_ == nullptr) {
    fail("cannot open");
    return;
  }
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

cplex_writer::~cplex_writer() {
  if (file_ != nullptr) std::fclose(file_);
}

void cplex_writer::fail(const char* what) {
  if (!error_.empty()) return;
  error_ = std::string(what) + " " + path_ + ": " + std::strerror(errno);
}

void cplex_writer::put(std::string_view text) {
  if (file_ == nullptr || !error_.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) fail("cannot write");
}

// The shortest decimal that reads back as the same double, so the file holds the
// programme's numbers exactly.
void cplex_writer::put_number(double value) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  put(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

void cplex_writer::term(double coefficient, std::string_view column) {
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
  // Buffered bytes meet the disk only here: a full device shows at the flush or
  // the close, not at the writes.
  if (file_ != nullptr) {
    if (std::fflush(file_) != 0) fail("cannot write");
    if (std::fclose(file_) != 0) fail("cannot close");
    file_ = nullptr;
  }
  error = error_;
  return error_.empty();
}
