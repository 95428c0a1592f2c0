/*
 * Gives tests scratch directories, whole-file reads and writes, and counts of directory entries or
 * open descriptors. Failure to create, open or list comes back as a value: an empty path, false,
 * an empty string or 0.
 */
#include "TestFiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace glimmora_test {

TempDir::TempDir() {
  const char *base = getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/glimmora-test-XXXXXX";
  // mkdtemp fills in the X's within templ itself, so path_ gets the real name; on failure it stays
  // empty, which the destructor checks.
  if (mkdtemp(templ.data())) path_ = templ;
}

TempDir::~TempDir() {
  if (!path_.empty()) {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
}

bool writeFile(const std::string &path, const std::string &contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
  return bool(out);
}

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int countFilesStartingWith(const std::string &dir, const std::vector<std::string> &prefixes) {
  int n = 0;
  std::error_code ec;
  for (const auto &entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    for (const std::string &prefix : prefixes)
      if (name.compare(0, prefix.size(), prefix) == 0) {
        n++;
        // Counts an entry once even when several prefixes match it.
        break;
      }
  }
  return n;
}

int countOpenFilesIn(const std::string &pid, const std::string &dir) {
  int n = 0;
  std::error_code ec;
  // The slash keeps /tmp/a from matching /tmp/ab/x. Link targets are absolute, resolved paths, so
  // dir must be one too.
  const std::string prefix = dir + "/";
  for (const auto &entry : std::filesystem::directory_iterator("/proc/" + pid + "/fd", ec)) {
    // A deleted file's link still begins with its old path, so it counts.
    const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), ec);
    if (!ec && target.string().compare(0, prefix.size(), prefix) == 0) n++;
  }
  return n;
}

#ifndef GLIMMORA_SOURCE_DIR_FALLBACK
#define GLIMMORA_SOURCE_DIR_FALLBACK "."
#endif

std::string sourceDir() {
  if (const char *s = getenv("GLIMMORA_SOURCE_DIR")) return s;
  return GLIMMORA_SOURCE_DIR_FALLBACK;
}

std::string corpusDir() { return sourceDir() + "/../shared/corpus"; }

}  // namespace glimmora_test
