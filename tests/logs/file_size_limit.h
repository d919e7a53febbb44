#pragma once
// Sets the soft file-size limit of this process (and so of the application in it) for a scope.
// A write past it fails with EFBIG (the program ignores SIGXFSZ, as the application does).

#include <sys/resource.h>

#include "logs/file_access.h"

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    file_access::ignore_file_size_signal();
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit l = old_;
    l.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &l);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
};
