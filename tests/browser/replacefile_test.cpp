// A file of the user's replaced whole or not at all: the bytes go into a
// file beside it that takes its name only once written, flushed and
// closed; on a full disk (a file size limit here, or a write that fails)
// the user's file keeps its bytes and nothing is left beside it. Any name
// the folder takes will do; in a folder where no file may be made the
// file is written in place, its old bytes touched only once the new
// length is sure to fit.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ReplaceFile.h"
#include "TestFiles.h"

namespace {

using glimmora_test::TempDir;

// The names in dir.
std::vector<std::string> namesIn(const std::string &dir) {
  std::vector<std::string> names;
  DIR *d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (struct dirent *e = readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
  closedir(d);
  return names;
}

mode_t modeOf(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

std::string bytes(size_t n, char first) {
  std::string s(n, ' ');
  for (size_t i = 0; i < n; i++) s[i] = static_cast<char>(first + i % 23);
  return s;
}

}  // namespace

// A new file, a file that is there (its permission bits kept), a link (the
// file it leads to replaced, the link kept) and a mode asked for.
TEST(ReplaceFile, ReplacesWholeAndKeepsWhatTheFileWas) {
  const mode_t mask = umask(022);
  TempDir dir;
  const std::string data = bytes(100000, 'a');

  const std::string fresh = dir.file("fresh.wrl");
  ReplaceFileResult r = replaceFile(fresh.c_str(), data.data(), data.size());
  EXPECT_TRUE(r.ok());
  EXPECT_FALSE(r.existed);
  EXPECT_EQ(glimmora_test::readFile(fresh), data);
  EXPECT_EQ(modeOf(fresh), 0644u) << "as open would have made it";

  const std::string kept = dir.file("kept.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(kept, "old"));
  ASSERT_EQ(chmod(kept.c_str(), 0640), 0);
  r = replaceFile(kept.c_str(), data.data(), data.size());
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.existed);
  EXPECT_EQ(glimmora_test::readFile(kept), data);
  EXPECT_EQ(modeOf(kept), 0640u);

  const std::string target = dir.file("target.wrl"), link = dir.file("link.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(target, "old"));
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_TRUE(replaceFile(link.c_str(), "new", 3).ok());
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(glimmora_test::readFile(target), "new");

  EXPECT_TRUE(replaceFile(kept.c_str(), "x", 1, 0600).ok());
  EXPECT_EQ(modeOf(kept), 0600u);
  EXPECT_EQ(glimmora_test::readFile(kept), "x");

  // A directory at the name is left alone.
  const std::string folder = dir.file("folder.wrl");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  r = replaceFile(folder.c_str(), "x", 1);
  EXPECT_EQ(r.step, REPLACE_FILE_NOT_REGULAR);
  EXPECT_STREQ(r.reason(), "It is not a regular file");

  EXPECT_EQ(namesIn(dir.path()).size(), 5u) << "nothing left beside the files";
  umask(mask);
}

// A disk that fills up (files of the process may not grow past 64 KB, the
// new source takes 100 KB) and writes that fail: the user's 40 KB file
// keeps its bytes and its mode, the file written beside it is gone, and
// the result says why.
TEST(ReplaceFile, AFullDiskLeavesTheFileAsItWas) {
  TempDir dir;
  const std::string user = bytes(40 << 10, 'A');
  const std::string source = bytes(100000, 'a');
  const std::string path = dir.file("mine.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(path, user));
  ASSERT_EQ(chmod(path.c_str(), 0604), 0);

  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 64 << 10;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(100);
    const ReplaceFileResult r = replaceFile(path.c_str(), source.data(), source.size());
    _exit(r.step == REPLACE_FILE_WRITING && r.error == EFBIG && r.existed ? 0 : 10 + r.step);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(glimmora_test::readFile(path), user);
  EXPECT_EQ(modeOf(path), 0604u);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"mine.wrl"});

  struct Case {
    const char *name;
    int error;
  };
  for (const Case &c : {Case{"no space", ENOSPC}, Case{"input/output error", EIO}}) {
    SCOPED_TRACE(c.name);
    static int fault;
    fault = c.error;
    replaceFileWriteFault = [](int, size_t) { return fault; };
    const ReplaceFileResult r = replaceFile(path.c_str(), source.data(), source.size());
    replaceFileWriteFault = nullptr;
    EXPECT_EQ(r.step, REPLACE_FILE_WRITING);
    EXPECT_EQ(r.error, c.error);
    EXPECT_TRUE(r.existed);
    EXPECT_STREQ(r.reason(), strerror(c.error));
    EXPECT_EQ(glimmora_test::readFile(path), user);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"mine.wrl"});
  }

  // A folder where no file can be made: nothing changes.
  const std::string missing = dir.file("no/such/dir/x.wrl");
  const ReplaceFileResult r = replaceFile(missing.c_str(), source.data(), source.size());
  EXPECT_EQ(r.step, REPLACE_FILE_CREATING);
  EXPECT_EQ(r.error, ENOENT);
  EXPECT_FALSE(r.existed);
}

// Names as long as the folder takes (255 bytes, one of them cut inside a
// character of two bytes if a name beside it were simply shortened): a new
// file, and a file that is there, are written whole, and nothing is left
// beside them.
TEST(ReplaceFile, NamesAsLongAsTheFolderTakes) {
  TempDir dir;
  const std::string data = bytes(5000, 'a');
  struct Case {
    const char *what;
    std::string name;
  };
  std::string twoByteLetters;
  while (twoByteLetters.size() < 254) twoByteLetters += "\xC3\xA9";  // e acute
  const Case cases[] = {
      {"249 bytes", std::string(249, 'n')},
      {"250 bytes", std::string(250, 'n')},
      {"255 bytes", std::string(251, 'n') + ".wrl"},
      {"255 bytes of two-byte letters", "x" + twoByteLetters},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.file(c.name);
    ReplaceFileResult r = replaceFile(path.c_str(), data.data(), data.size());
    EXPECT_TRUE(r.ok()) << r.reason();
    EXPECT_EQ(glimmora_test::readFile(path), data);
    r = replaceFile(path.c_str(), "new", 3);
    EXPECT_TRUE(r.ok()) << r.reason();
    EXPECT_TRUE(r.existed);
    EXPECT_EQ(glimmora_test::readFile(path), "new");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{c.name});
    unlink(path.c_str());
  }
}

namespace {

// What a replaceFile in a child process found (run: it ran as a user the
// folder's permissions apply to).
struct AsUser {
  bool run = false;
  ReplaceFileResult r{REPLACE_FILE_DONE, 0, false, false, false};
};

int faultAt, faultError, writes;
long long roomFree;

// A file system as the child sees it: one without fallocate (its room
// cannot be taken) where only room bytes are free (negative: as it is).
struct FileSystem {
  bool noAllocate = false;
  long long room = -1;
};

// Runs replaceFile(path, data) in a child process as a user the
// permissions apply to (root becomes nobody, with no other groups), its
// files held to limit bytes (0: as they are), its writeAt-th write
// (counted from 1; 0: none) failing with error, on fs.
AsUser replaceAsUser(const std::string &path, const std::string &data, rlim_t limit = 0, int writeAt = 0, int error = 0,
                     FileSystem fs = FileSystem()) {
  int channel[2];
  AsUser out;
  if (pipe(channel) != 0) return out;
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
    if (geteuid() == 0 || access(path.c_str(), W_OK) != 0) _exit(77);  // root still, or the file out of reach
    if (limit > 0) {
      signal(SIGXFSZ, SIG_IGN);  // as the program has it
      struct rlimit l;
      getrlimit(RLIMIT_FSIZE, &l);
      l.rlim_cur = limit;
      if (setrlimit(RLIMIT_FSIZE, &l) != 0) _exit(78);
    }
    faultAt = writeAt;
    faultError = error;
    writes = 0;
    if (writeAt > 0) replaceFileWriteFault = [](int, size_t) { return ++writes == faultAt ? faultError : 0; };
    if (fs.noAllocate) replaceFileAllocateFault = [](int) { return EOPNOTSUPP; };
    roomFree = fs.room;
    if (fs.room >= 0) replaceFileRoomFree = [](int) { return roomFree; };
    const ReplaceFileResult r = replaceFile(path.c_str(), data.data(), data.size());
    const ssize_t n = write(channel[1], &r, sizeof r);
    _exit(n == sizeof r ? 0 : 79);
  }
  close(channel[1]);
  ssize_t n = read(channel[0], &out.r, sizeof out.r);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  out.run = n == sizeof out.r && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

}  // namespace

// Save As over a file the user may write in a folder where the user may
// make no file: the file is written in place, longer or shorter, its mode
// kept and nothing made beside it. Where the new length does not fit (the
// file size limit, or a disk that fills past the old end) the old bytes
// are untouched and the result says so; a disk that fails while the old
// bytes are written over leaves the file partly written, and the result
// says that. (As root the child process becomes nobody: the folder's
// permissions must apply.)
TEST(ReplaceFile, AFolderWhereNoFileMayBeMadeIsWrittenInPlace) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string folder = dir.file("shut");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string path = folder + "/mine.wrl";
  const std::string old = bytes(40 << 10, 'A');
  struct Case {
    const char *what;
    size_t size;
    rlim_t limit;
    int writeAt, error;
    bool ok, damaged;
    int wantError;
  };
  const Case cases[] = {
      {"longer", 100000, 0, 0, 0, true, false, 0},
      {"shorter", 1000, 0, 0, 0, true, false, 0},
      {"as long", 40 << 10, 0, 0, 0, true, false, 0},
      {"past the file size limit", 100000, 64 << 10, 0, 0, false, false, EFBIG},
      {"a disk full past the old end", 100000, 0, 1, ENOSPC, false, false, ENOSPC},
      {"a disk that fails over the old bytes", 100000, 0, 2, EIO, false, true, EIO},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    ASSERT_TRUE(glimmora_test::writeFile(path, old));
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const std::string data = bytes(c.size, 'a');
    const AsUser a = replaceAsUser(path, data, c.limit, c.writeAt, c.error);
    if (!a.run) {
      chmod(folder.c_str(), 0755);
      GTEST_SKIP() << "no user the folder's permissions apply to could reach it";
    }
    EXPECT_EQ(a.r.ok(), c.ok) << a.r.reason();
    EXPECT_TRUE(a.r.existed);
    EXPECT_TRUE(a.r.inPlace);
    EXPECT_EQ(a.r.damaged, c.damaged);
    EXPECT_EQ(a.r.error, c.wantError);
    EXPECT_EQ(a.r.unchanged(), !c.ok && !c.damaged);
    if (c.ok) {
      EXPECT_EQ(glimmora_test::readFile(path), data);
    }
    if (a.r.unchanged()) {
      EXPECT_EQ(glimmora_test::readFile(path), old);
    }
    EXPECT_EQ(modeOf(path), 0666u);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"mine.wrl"});
  }
  chmod(folder.c_str(), 0755);
}

namespace {
// The blocks a file holds (of 512 bytes).
long long blocksOf(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_blocks) : -1;
}
}  // namespace

// Save As in place on a file system that cannot take the room before it
// writes (no fallocate), over a user's sparse file (3 MB long, 64 KB of
// data at each end): the room the new bytes need beyond the blocks the old
// file holds (its hole needs room of its own) is found free first, or the
// file is left as it was, not a byte written, and the result says so
// ("The file was not changed"). Where there is room it is written whole,
// and so is a dense file rewritten at its length on a disk with no room
// at all.
TEST(ReplaceFile, InPlaceWithoutFallocateTheRoomIsCheckedFirst) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string folder = dir.file("shut");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string path = folder + "/mine.wrl";
  const size_t kLong = 3 << 20, kEnd = 64 << 10;
  std::string sparse(kLong, '\0');
  sparse.replace(0, kEnd, bytes(kEnd, 'A'));
  sparse.replace(kLong - kEnd, kEnd, bytes(kEnd, 'K'));
  const std::string dense = bytes(256 << 10, 'D');
  struct Case {
    const char *what;
    bool sparseFile;
    size_t size;
    long long room;
    bool ok;
  };
  const Case cases[] = {
      {"over its hole, no room", true, 1 << 20, 256 << 10, false},
      {"over its hole and past its end, no room", true, 4 << 20, 2 << 20, false},
      {"shorter, over its hole, no room", true, 2 << 20, 1 << 20, false},
      {"over its hole, room enough", true, 1 << 20, 2 << 20, true},
      {"a dense file at its length, no room at all", false, 256 << 10, 0, true},
      {"a dense file past its end, no room at all", false, 300 << 10, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    unlink(path.c_str());
    const std::string old = c.sparseFile ? sparse : dense;
    if (c.sparseFile) {
      // Its two ends written, the rest a hole.
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(pwrite(fd, old.data(), kEnd, 0), static_cast<ssize_t>(kEnd));
      ASSERT_EQ(pwrite(fd, old.data() + kLong - kEnd, kEnd, off_t(kLong - kEnd)), static_cast<ssize_t>(kEnd));
      close(fd);
    } else {
      ASSERT_TRUE(glimmora_test::writeFile(path, old));
    }
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    const long long blocks = blocksOf(path);
    if (c.sparseFile && blocks * 512 >= static_cast<long long>(kLong)) GTEST_SKIP() << "no holes in files here";
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const std::string data = bytes(c.size, 'a');
    FileSystem fs;
    fs.noAllocate = true;
    fs.room = c.room;
    const AsUser a = replaceAsUser(path, data, 0, 0, 0, fs);
    if (!a.run) {
      chmod(folder.c_str(), 0755);
      GTEST_SKIP() << "no user the folder's permissions apply to could reach it";
    }
    EXPECT_TRUE(a.r.inPlace);
    EXPECT_EQ(a.r.ok(), c.ok) << a.r.reason();
    EXPECT_FALSE(a.r.damaged);
    if (c.ok) {
      EXPECT_EQ(glimmora_test::readFile(path), data);
    } else {
      EXPECT_EQ(a.r.error, ENOSPC);
      EXPECT_TRUE(a.r.unchanged());
      EXPECT_EQ(glimmora_test::readFile(path), old);
      EXPECT_EQ(blocksOf(path), blocks) << "a byte was written";
    }
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"mine.wrl"});
  }
  chmod(folder.c_str(), 0755);
}

// Another user's file, open to all, in a sticky folder open to all (as
// /tmp is): the file beside it is made, but may not take the name, so the
// file is written in place and stays its owner's. Only root can make
// another user's file here.
TEST(ReplaceFile, AnotherUsersFileInAStickyFolderIsWrittenInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "another user's file needs root to make it";
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string folder = dir.file("sticky");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
  const std::string path = folder + "/theirs.wrl";
  ASSERT_TRUE(glimmora_test::writeFile(path, bytes(3000, 'A')));
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  const std::string data = bytes(7000, 'a');
  const AsUser a = replaceAsUser(path, data);
  ASSERT_TRUE(a.run);
  EXPECT_TRUE(a.r.ok()) << a.r.reason();
  EXPECT_TRUE(a.r.inPlace);
  EXPECT_EQ(glimmora_test::readFile(path), data);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u) << "the file stays its owner's";
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"theirs.wrl"});
}
