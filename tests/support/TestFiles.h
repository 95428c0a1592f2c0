// Small file helpers for tests: private temporary directories, reading and
// writing whole files, and the locations of the source tree and the corpus.
#pragma once

#include <string>
#include <vector>

namespace glimmora_test {

// A directory made with mkdtemp, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

bool writeFile(const std::string &path, const std::string &contents);
std::string readFile(const std::string &path);

// How many entries of directory dir have a name that begins with one of
// prefixes (0 when dir cannot be read).
int countFilesStartingWith(const std::string &dir, const std::vector<std::string> &prefixes);

// The browser's fetch temporary files ("GMWRL...", "GMTEX...") named in dir.
inline int countTempFiles(const std::string &dir) { return countFilesStartingWith(dir, {"GMWRL", "GMTEX"}); }

// How many descriptors process pid ("self" for this one) holds open on
// files in directory dir, named or no longer (0 when its descriptors
// cannot be read).
int countOpenFilesIn(const std::string &pid, const std::string &dir);

std::string sourceDir();  // the top of the source tree
std::string corpusDir();  // shared/corpus beside the source tree

}  // namespace glimmora_test
