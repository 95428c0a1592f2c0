#include "ReplaceFile.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

int (*replaceFileWriteFault)(int fd, size_t count) = nullptr;

const char *ReplaceFileResult::reason() const {
  if (step == REPLACE_FILE_DONE) return "";
  if (step == REPLACE_FILE_NOT_REGULAR) return "It is not a regular file";
  return strerror(error);
}

namespace {

// The name the bytes go to: the file a link leads to (a link that leads
// nowhere is itself replaced).
std::string finalName(const char *path) {
  struct stat st;
  if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
    char *real = realpath(path, nullptr);
    if (real != nullptr) {
      std::string name = real;
      free(real);
      return name;
    }
  }
  return path;
}

bool writeAll(int fd, const char *data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const size_t count = size - done;
    if (replaceFileWriteFault != nullptr) {
      const int fault = replaceFileWriteFault(fd, count);
      if (fault != 0) {
        errno = fault;
        return false;
      }
    }
    const ssize_t n = write(fd, data + done, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

ReplaceFileResult failed(ReplaceFileStep step, int error, bool existed) { return {step, error, existed}; }

}  // namespace

ReplaceFileResult replaceFile(const char *path, const char *data, size_t size, int mode) {
  const std::string name = finalName(path);
  struct stat there;
  const bool existed = stat(name.c_str(), &there) == 0;
  if (existed && !S_ISREG(there.st_mode)) return failed(REPLACE_FILE_NOT_REGULAR, 0, true);
  // A file that may not be written is not replaced either.
  if (existed && access(name.c_str(), W_OK) != 0) return failed(REPLACE_FILE_CREATING, errno, true);
  mode_t bits;
  if (mode >= 0) {
    bits = static_cast<mode_t>(mode) & 07777;
  } else if (existed) {
    bits = there.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    bits = 0666 & ~mask;
  }

  std::string tmpl = name + ".XXXXXX";
  const int fd = mkostemp(&tmpl[0], O_CLOEXEC);
  if (fd < 0) return failed(REPLACE_FILE_CREATING, errno, existed);
  int error = 0;
  // The owner of the file that is there stays its owner, where this
  // process may say so (a file of another user that root saves over).
  if (existed) {
    struct stat made;
    if (fstat(fd, &made) == 0 && (made.st_uid != there.st_uid || made.st_gid != there.st_gid)) {
      // Where it may not, it is this process's: the bytes matter more.
      const bool given = fchown(fd, there.st_uid, there.st_gid) == 0;
      (void)given;
    }
  }
  if (fchmod(fd, bits) != 0 || !writeAll(fd, data, size) || fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    unlink(tmpl.c_str());
    return failed(REPLACE_FILE_WRITING, error, existed);
  }
  if (rename(tmpl.c_str(), name.c_str()) != 0) {
    error = errno;
    unlink(tmpl.c_str());
    return failed(REPLACE_FILE_RENAMING, error, existed);
  }
  return {REPLACE_FILE_DONE, 0, existed};
}
