// A file that is written whole or not at all: the bytes go to a temporary file in
// the target's folder, which replaces the target (rename) only once every byte has
// been written and flushed to the device. A reader of the target sees the earlier
// file or the new one, never a part; a failed write leaves the earlier one as it
// was.
#ifndef LP_WHOLE_FILE_H
#define LP_WHOLE_FILE_H

#include <cstdio>
#include <string>
#include <string_view>

class whole_file {
 public:
  // Creates the temporary file next to path. A path that names something other
  // than a regular file or a link to one (a device such as /dev/null, a pipe) is
  // written in place: replacing it would remove the device rather than write to
  // it. A folder is refused. On failure every later call does nothing and
  // commit reports the failure.
  explicit whole_file(const std::string& path);
  whole_file(const whole_file&) = delete;
  whole_file& operator=(const whole_file&) = delete;
  // Removes the temporary file unless commit succeeded.
  ~whole_file();

  void put(std::string_view text);

  // Flushes, syncs, closes and renames the temporary file over the target. True
  // when all of it succeeded; otherwise the temporary file is removed, the target
  // is untouched (a device written in place holds what reached it), and action
  // ("cannot open", "cannot write", "cannot replace") and reason (the system's
  // words) tell the first failure.
  bool commit();

  const std::string& action() const { return action_; }
  const std::string& reason() const { return reason_; }

 private:
  void fail(const char* action, int error_number);

  std::string target_;
  std::string temporary_;  // empty when writing in place
  std::FILE* file_ = nullptr;
  std::string action_, reason_;
};

#endif
