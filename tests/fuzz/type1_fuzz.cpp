// Fuzz target for Type 1 font files (fonts named by worlds): the bytes are
// the plain text of the encrypted part (the private dictionary, subroutines
// and charstrings), which the target encrypts behind a fixed header, so that
// mutations reach the structures rather than the cipher. Every character the
// font defines is then fetched.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Type1Builder.h"
#include "flint.h"

namespace {

char fontDir[] = "/tmp/type1_fuzz.XXXXXX";

void removeFontDir() {
  unlink((std::string(fontDir) + "/font.pfa").c_str());
  rmdir(fontDir);
}

// One file in a private directory of its own, rewritten for every input and
// removed at exit.
const std::string &fontPath() {
  static const std::string path = [] {
    if (mkdtemp(fontDir) == nullptr) abort();
    atexit(removeFontDir);
    return std::string(fontDir) + "/font.pfa";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string plain(reinterpret_cast<const char *>(data), size);
  const std::string font =
      "%!PS-AdobeFont-1.0: Fuzz 001\n/FontName /Fuzz def\n/isFixedPitch false def\n"
      "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\ncurrentfile eexec\n" +
      fonttest::eexecHex(plain) + "0000000000000000\ncleartomark\n";
  int fd = open(fontPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  const bool written = write(fd, font.data(), font.size()) == static_cast<ssize_t>(font.size());
  close(fd);
  if (!written) return 0;
  objfnt *of = __fl_readtype1(fontPath().c_str(), 4.0f, 0, nullptr);
  if (of != nullptr) {
    for (int code = 0; code < 256; code++) __fl_getchardesc(of, code);
    __fl_freeobjfnt(of);
  }
  return 0;
}
