#include "lp/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The folder part of path, with its slash ("" for a bare name).
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Where a link leads, so that the rename replaces the file it names rather than
// the link; path itself when it is not a link or cannot be resolved.
std::string resolved(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string out = real;
  std::free(real);
  return out;
}

}  // namespace

whole_file::whole_file(const std::string& path) : target_(path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      fail("cannot open", EISDIR);
      return;
    }
    if (!S_ISREG(info.st_mode)) {
      file_ = std::fopen(path.c_str(), "w");
      if (file_ == nullptr) fail("cannot open", errno);
      return;
    }
    target_ = resolved(path);
  }
  // open with O_EXCL never takes over a file someone else made; mode 0666 lets the
  // umask decide, as for any new file.
  const std::string stem = folder_of(target_) + "." + target_.substr(folder_of(target_).size()) +
                           ".tmp" + std::to_string(getpid()) + "_";
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary_ = stem + std::to_string(attempt);
    fd = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int error_number = errno;
    temporary_.clear();
    fail("cannot open", error_number);
    return;
  }
  // A replaced file keeps its permissions.
  if (stat(target_.c_str(), &info) == 0) fchmod(fd, info.st_mode & 07777);
  file_ = fdopen(fd, "w");
  if (file_ == nullptr) {
    fail("cannot open", errno);
    close(fd);
  }
}

whole_file::~whole_file() {
  if (file_ != nullptr) std::fclose(file_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

void whole_file::fail(const char* action, int error_number) {
  if (!action_.empty()) return;
  action_ = action;
  reason_ = std::strerror(error_number);
}

void whole_file::put(std::string_view text) {
  if (file_ == nullptr || !action_.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) fail("cannot write", errno);
}

bool whole_file::commit() {
  // Buffered bytes meet the disk only here: a full device or a file size limit
  // shows at the flush, the sync or the close, not at the writes.
  if (file_ != nullptr) {
    if (std::fflush(file_) != 0) fail("cannot write", errno);
    if (!temporary_.empty() && action_.empty() && fsync(fileno(file_)) != 0) {
      fail("cannot write", errno);
    }
    if (std::fclose(file_) != 0) fail("cannot close", errno);
    file_ = nullptr;
  }
  if (action_.empty() && !temporary_.empty()) {
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
      fail("cannot replace", errno);
    } else {
      temporary_.clear();
    }
  }
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    temporary_.clear();
  }
  return action_.empty();
}
