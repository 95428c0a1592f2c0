#include "ReplaceFile.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

int (*replaceFileWriteFault)(int fd, size_t count) = nullptr;
int (*replaceFileAllocateFault)(int fd) = nullptr;
long long (*replaceFileRoomFree)(int fd) = nullptr;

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

// Writes size bytes at offset (pwrite), or appends them (offset < 0).
bool writeAll(int fd, const char *data, size_t size, off_t offset = -1) {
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
    const ssize_t n =
        offset < 0 ? write(fd, data + done, count) : pwrite(fd, data + done, count, offset + static_cast<off_t>(done));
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

ReplaceFileResult failed(ReplaceFileStep step, int error, bool existed) { return {step, error, existed, false, false}; }

// Whether a failure to make or rename a file in the folder is one of
// permission: the folder may not be written, or the name not taken over.
bool notPermitted(int error) { return error == EACCES || error == EPERM; }

// Six letters or digits no other name need share.
std::string randomLetters() {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // No entropy to be had yet: the clock and a count, which the O_EXCL
    // creation checks all the same.
    static unsigned counter = 0;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t v =
        static_cast<uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ULL ^ static_cast<uint64_t>(getpid()) << 20 ^ ++counter;
    for (unsigned char &b : bytes) {
      b = static_cast<unsigned char>(v);
      v = v >> 8 | v << 56;
      v *= 0xC2B2AE3D27D4EB4FULL;
    }
  }
  std::string s;
  for (unsigned char b : bytes) s += letters[b % (sizeof letters - 1)];
  return s;
}

// A fresh file of this process's in the folder dir (open as a directory),
// named after base ("base.XXXXXX", base shortened where the folder's
// longest name asks it, never inside a character of several bytes): its
// descriptor and name, or -1 with errno.
int makeBeside(int dir, const std::string &base, std::string &made) {
  long most = fpathconf(dir, _PC_NAME_MAX);
  if (most <= 0) most = NAME_MAX;
  const size_t suffix = 7;  // ".XXXXXX"
  size_t keep = base.size();
  if (keep + suffix > static_cast<size_t>(most)) {
    keep = static_cast<size_t>(most) > suffix ? static_cast<size_t>(most) - suffix : 0;
    // Back to the start of a character: no byte 10xxxxxx first after the cut.
    while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) keep--;
  }
  for (int attempt = 0; attempt < 100; attempt++) {
    made = base.substr(0, keep) + "." + randomLetters();
    const int fd = openat(dir, made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Takes the room for the file's first size bytes on the disk (its length
// kept): 0, or the errno of the failure.
int allocate(int fd, size_t size) {
  if (replaceFileAllocateFault != nullptr) {
    const int fault = replaceFileAllocateFault(fd);
    if (fault != 0) return fault;
  }
  int r;
  do r = fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
  while (r != 0 && errno == EINTR);
  return r == 0 ? 0 : errno;
}

// Whether the file system the file st (open as fd) lies on has the room
// its first size bytes need beyond the blocks it holds now: the blocks of
// the new length less those of the old file's data that lie within it (a
// hole holds none; a block in 128 of those the file holds is taken to map
// the others; of a file cut shorter, the blocks past the new length are
// taken to be whole), and a block in 128 more to map the new ones. True
// where the room free cannot be known.
bool roomFor(int fd, const struct stat &st, size_t size) {
  long long room = replaceFileRoomFree != nullptr ? replaceFileRoomFree(fd) : -1;
  unsigned long long block = 4096;
  struct statvfs vfs;
  if (fstatvfs(fd, &vfs) == 0 && vfs.f_frsize > 0) {
    block = vfs.f_frsize;
    if (room < 0 && vfs.f_bavail <= LLONG_MAX / vfs.f_frsize)
      room = static_cast<long long>(vfs.f_bavail * vfs.f_frsize);
  }
  if (room < 0) return true;
  // In blocks.
  const unsigned long long old = (static_cast<unsigned long long>(st.st_size) + block - 1) / block;
  const unsigned long long wanted = (static_cast<unsigned long long>(size) + block - 1) / block;
  const unsigned long long held = static_cast<unsigned long long>(st.st_blocks) * 512 / block;
  unsigned long long within = held - held / 128;
  if (wanted < old) within -= std::min(within, old - wanted);
  if (wanted <= within) return true;
  const unsigned long long more = wanted - within;
  const unsigned long long need = more + (more + 127) / 128;
  return need <= static_cast<unsigned long long>(room) / block;
}

// Writes the file at name over in place. Nothing of its old bytes is
// touched until the new length is sure to fit.
ReplaceFileResult writeInPlace(const std::string &name, const char *data, size_t size, int mode) {
  const int fd = open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return failed(REPLACE_FILE_CREATING, errno, true);
  ReplaceFileResult result = {REPLACE_FILE_DONE, 0, true, true, false};
  auto fail = [&](int error, bool damaged) {
    close(fd);
    result.step = REPLACE_FILE_WRITING;
    result.error = error;
    result.damaged = damaged;
    return result;
  };
  struct stat st;
  if (fstat(fd, &st) != 0) return fail(errno, false);
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return {REPLACE_FILE_NOT_REGULAR, 0, true, true, false};
  }
  const size_t old = static_cast<size_t>(st.st_size);
  // The length the file may take (the signal is ignored: a write past it
  // would fail half way).
  struct rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur)
    return fail(EFBIG, false);
  // The disk's room for the whole new length, taken now where the file
  // system can (past the old end it stays beyond the file's length). A
  // file system that cannot take it is asked for the room free: the new
  // bytes that go where the old file has no block (its holes, and past
  // its end) must find it there, or the file is left as it was.
  if (size > 0) {
    const int error = allocate(fd, size);
    if (error == EOPNOTSUPP || error == ENOSYS || error == EINVAL) {
      if (!roomFor(fd, st, size)) return fail(ENOSPC, false);
    } else if (error != 0) {
      return fail(error, false);
    }
  }
  // What lies past the old end first: where it does not fit, the file is
  // cut back to its old length, its old bytes untouched.
  if (size > old && !writeAll(fd, data + old, size - old, static_cast<off_t>(old))) {
    const int error = errno;
    const bool cut = ftruncate(fd, static_cast<off_t>(old)) == 0;
    return fail(error, !cut);
  }
  // Then the old bytes, and the length.
  if (!writeAll(fd, data, std::min(size, old), 0)) return fail(errno, true);
  if (size < old && ftruncate(fd, static_cast<off_t>(size)) != 0) return fail(errno, true);
  if (fsync(fd) != 0) return fail(errno, true);
  if (mode >= 0 && (st.st_mode & 07777) != (static_cast<mode_t>(mode) & 07777) &&
      fchmod(fd, static_cast<mode_t>(mode) & 07777) != 0) {
    // Not this process's file to change: it keeps its bits.
  }
  if (close(fd) != 0) {
    result.step = REPLACE_FILE_WRITING;
    result.error = errno;
    result.damaged = true;
  }
  return result;
}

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

  // The folder, opened once: the names below are made in it, so that only
  // the file's own name need fit, not the whole path.
  const size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  const int dir = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return failed(REPLACE_FILE_CREATING, errno, existed);
  std::string fresh;
  const int fd = makeBeside(dir, base, fresh);
  if (fd < 0) {
    const int error = errno;
    close(dir);
    // No new file may be made in the folder: the file that is there is
    // written in place.
    if (existed && notPermitted(error)) return writeInPlace(name, data, size, mode);
    return failed(REPLACE_FILE_CREATING, error, existed);
  }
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
    unlinkat(dir, fresh.c_str(), 0);
    close(dir);
    return failed(REPLACE_FILE_WRITING, error, existed);
  }
  if (renameat(dir, fresh.c_str(), dir, base.c_str()) != 0) {
    error = errno;
    unlinkat(dir, fresh.c_str(), 0);
    close(dir);
    // The name may not be taken over (another user's file in a sticky
    // folder): the file is written in place.
    if (existed && notPermitted(error)) return writeInPlace(name, data, size, mode);
    return failed(REPLACE_FILE_RENAMING, error, existed);
  }
  close(dir);
  return {REPLACE_FILE_DONE, 0, existed, false, false};
}
