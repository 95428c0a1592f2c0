// Fuzz target for whole scenes: SoDB::readAll of any bytes, ASCII or
// binary, with every class of the toolkit registered (DEF/USE, field
// connections, engines, unknown nodes and engines, stand-ins). A scene that
// reads is written back in ASCII and in binary; each written text must read
// again, to a scene whose ASCII text is the first one, or (when the first
// write left out something that the file format does not keep, such as the
// declaration of an unknown node's field at its default value) a text that
// then stays the same through every further write and read.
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

bool showing() { return getenv("SCENE_FUZZ_SHOW") != nullptr; }

void show(const char *what, const std::string &a, const std::string &b) {
  if (showing()) fprintf(stderr, "--- %s:\n%s\n--- then:\n%s\n", what, a.c_str(), b.c_str());
}

// Reads a written text (which must read) and writes it in ASCII; FALSE when
// the writer refused the scene read back.
bool readAndWrite(const std::string &text, bool binary, std::string &ascii) {
  SoSeparator *again = readScene(text);
  if (again == nullptr && showing()) {
    SoReadError::setHandlerCallback(SoError::defaultHandlerCB, nullptr);
    show(binary ? "written binary text does not read" : "written text does not read", text, "");
    readScene(text);
  }
  check(again != nullptr);
  again->ref();
  const bool written = writeScene(again, false, ascii);
  again->unref();
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool initialised = [] {
    SoDB::init();
    // SCENE_FUZZ_SHOW=1 shows the read errors and the texts that differ.
    if (!showing()) {
      SoReadError::setHandlerCallback(quiet, nullptr);
      SoDebugError::setHandlerCallback(quiet, nullptr);
      SoMemoryError::setHandlerCallback(quiet, nullptr);
    }
    return true;
  }();
  (void)initialised;

  SoInput in;
  in.setBuffer(data, size);
  SoSeparator *root = SoDB::readAll(&in);
  if (root == nullptr) return 0;
  root->ref();

  // The realTime global field holds the time of day, which moves on between
  // two writes (and time engines connect to it): such scenes are written and
  // read back but not compared.
  std::string ascii;
  const bool written = writeScene(root, false, ascii);
  const bool live = memmem(data, size, "realTime", 8) != nullptr || ascii.find("realTime") != std::string::npos;
  const bool asciiWritten = written && !live;
  for (bool binary : {false, true}) {
    std::string text;
    if (!writeScene(root, binary, text)) continue;
    std::string back;
    if (!readAndWrite(text, binary, back) || !asciiWritten || back == ascii) continue;
    // Numbers printed to six digits and read again can settle one pass
    // later (a rotation's axis is normalised again on reading, its last
    // digit moving once): a few passes, never an endless drift.
    std::string stable;
    for (int pass = 0;; ++pass) {
      check(readAndWrite(back, false, stable));
      if (stable == back) break;
      if (pass == 3) show("the written text changes on every pass", back, stable);
      check(pass < 3);
      back = stable;
    }
  }
  root->unref();
  return 0;
}
