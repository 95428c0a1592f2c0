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
  if (mkdtemp(templ.data())) path_ = templ;
}

TempDir::~TempDir() {
  if (!path_.empty()) {
    std::error_code ec;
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

#ifndef GLIMMORA_SOURCE_DIR_FALLBACK
#define GLIMMORA_SOURCE_DIR_FALLBACK "."
#endif

std::string sourceDir() {
  if (const char *s = getenv("GLIMMORA_SOURCE_DIR")) return s;
  return GLIMMORA_SOURCE_DIR_FALLBACK;
}

std::string corpusDir() { return sourceDir() + "/../shared/corpus"; }

}  // namespace glimmora_test
