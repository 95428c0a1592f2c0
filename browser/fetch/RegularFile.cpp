#include "RegularFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

RegularFileResult readRegularFile(const char *path, size_t maxBytes, std::string &text) {
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    struct stat st;
    // A link that leads nowhere is still something of the user's there.
    if (error == ENOENT && lstat(path, &st) != 0) return REGULAR_FILE_MISSING;
    errno = error;
    return REGULAR_FILE_UNREADABLE;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return REGULAR_FILE_UNREADABLE;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return REGULAR_FILE_NOT_REGULAR;
  }
  char buffer[4096];
  while (text.size() < maxBytes) {
    const size_t want = maxBytes - text.size() < sizeof buffer ? maxBytes - text.size() : sizeof buffer;
    const ssize_t n = read(fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      close(fd);
      errno = error;
      return REGULAR_FILE_UNREADABLE;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return REGULAR_FILE_READ;
}

}  // namespace

FILE *openRegularFile(const char *path, size_t maxBytes, RegularFileResult *result) {
  std::string text;
  RegularFileResult found = readRegularFile(path, maxBytes, text);
  FILE *fp = nullptr;
  if (found == REGULAR_FILE_READ) {
    // A stream of its own over the bytes read (its buffer is freed by
    // fclose); an empty file gives one that is at its end at once.
    fp = fmemopen(nullptr, text.size() > 0 ? text.size() : 1, "w+");
    if (fp != nullptr && (fwrite(text.data(), 1, text.size(), fp) != text.size() || fseek(fp, 0, SEEK_SET) != 0)) {
      fclose(fp);
      fp = nullptr;
    }
    if (fp == nullptr) found = REGULAR_FILE_UNREADABLE;
  }
  if (result != nullptr) *result = found;
  return fp;
}
