// Fuzz target for the preferences file: any bytes as
// "$HOME/.glimmora-preferences" are read into the settings. The settings
// are written back and read again: what was read must then stay the same
// through every further write and read (the first pass may normalise, as
// a proxy "host" without port comes back as "host:80").
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Preferences.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string fileText(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string &home() {
  static std::string dir;
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool initialised = [] {
    char dir[] = "/tmp/gmpreffuzzXXXXXX";
    if (mkdtemp(dir) == nullptr) abort();
    home() = dir;
    setenv("HOME", dir, 1);
    return true;
  }();
  (void)initialised;
  const std::string path = home() + "/.glimmora-preferences";

  FILE *fp = fopen(path.c_str(), "wb");
  if (fp == nullptr) abort();
  fwrite(data, 1, size, fp);
  fclose(fp);

  Preferences first;  // reads the file
  first.writeFile();
  const std::string once = fileText(path);
  Preferences second;
  second.writeFile();
  const std::string twice = fileText(path);
  Preferences third;
  third.writeFile();
  const std::string thrice = fileText(path);
  if (twice != thrice && getenv("PREFERENCES_FUZZ_SHOW") != nullptr)
    fprintf(stderr, "--- once:\n%s--- twice:\n%s--- thrice:\n%s", once.c_str(), twice.c_str(), thrice.c_str());
  check(twice == thrice);
  check(second.showToolbar == third.showToolbar && second.jumpCuts == third.jumpCuts);
  check(second.httpProxyPort == third.httpProxyPort && second.socksServerPort == third.socksServerPort);
  unlink(path.c_str());
  return 0;
}
