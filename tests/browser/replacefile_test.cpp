// A file of the user's replaced whole or not at all: the bytes go into a
// file beside it that takes its name only once written, flushed and
// closed; on a full disk (a file size limit here, or a write that fails)
// the user's file keeps its bytes and nothing is left beside it.
#include <dirent.h>
#include <errno.h>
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
