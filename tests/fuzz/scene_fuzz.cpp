// Fuzz target for whole scenes: SoDB::readAll of any bytes, ASCII or
// binary, with every class of the toolkit registered (DEF/USE, field
// connections, engines, unknown nodes and engines, stand-ins). A scene that
// reads is written back in ASCII and in binary; each written text must read
// again, to a scene that writes the same ASCII text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SoDB.h"
#include "SoDebugError.h"
#include "SoInput.h"
#include "SoMemoryError.h"
#include "SoOutput.h"
#include "SoReadError.h"
#include "SoSeparator.h"
#include "SoWriteAction.h"

namespace {

void quiet(const SoError *, void *) {}

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// The scene in one form; FALSE when the writer refused it (a write error,
// such as a NaN asked for in ASCII).
bool writeScene(SoNode *root, bool binary, std::string &text) {
  SoOutput out;
  out.setBuffer(malloc(256), 256, realloc);
  out.setBinary(binary ? TRUE : FALSE);
  SoWriteAction wa(&out);
  wa.apply(root);
  void *p = nullptr;
  size_t n = 0;
  out.getBuffer(p, n);
  text.assign(static_cast<const char *>(p), n);
  free(p);
  return !out.hasWriteError();
}

SoSeparator *readScene(const std::string &text) {
  SoInput in;
  in.setBuffer(text.data(), text.size());
  return SoDB::readAll(&in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool initialised = [] {
    SoDB::init();
    SoReadError::setHandlerCallback(quiet, nullptr);
    SoDebugError::setHandlerCallback(quiet, nullptr);
    SoMemoryError::setHandlerCallback(quiet, nullptr);
    return true;
  }();
  (void)initialised;

  SoInput in;
  in.setBuffer(data, size);
  SoSeparator *root = SoDB::readAll(&in);
  if (root == nullptr) return 0;
  root->ref();

  // The realTime global field holds the time of day, which moves on between
  // two writes: such scenes are written and read back but not compared.
  const bool live = memmem(data, size, "realTime", 8) != nullptr;
  std::string ascii;
  const bool asciiWritten = writeScene(root, false, ascii) && !live;
  for (bool binary : {false, true}) {
    std::string text;
    if (!writeScene(root, binary, text)) continue;
    SoSeparator *again = readScene(text);
    if (again == nullptr && getenv("SCENE_FUZZ_SHOW") != nullptr) {
      SoReadError::setHandlerCallback(SoError::defaultHandlerCB, nullptr);
      fprintf(stderr, "--- written (%s) does not read\n%s\n", binary ? "binary" : "ascii",
              text.c_str());
      readScene(text);
    }
    check(again != nullptr);
    again->ref();
    std::string back;
    if (writeScene(again, false, back) && asciiWritten) {
      if (back != ascii && getenv("SCENE_FUZZ_SHOW") != nullptr)
        fprintf(stderr, "--- first\n%s\n--- again (%s)\n%s\n", ascii.c_str(),
                binary ? "binary" : "ascii", back.c_str());
      check(back == ascii);
    }
    again->unref();
  }
  root->unref();
  return 0;
}
