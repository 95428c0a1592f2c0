// Fuzz target for the scene reader: the ASCII tokenizer and the binary
// form, from memory and from a stream. Every string read is also written
// in both forms and must read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SoDebugError.h"
#include "SoInput.h"
#include "SoMemoryError.h"
#include "SoOutput.h"
#include "SoReadError.h"

namespace {

void quiet(const SoError *, void *) {}

// Traps rather than using assert, so a failed check stops the run even in builds that define
// NDEBUG.
void check(bool ok) {
  if (!ok) __builtin_trap();
}

// Writes the string in one form and reads it back.
void roundTrip(const SbString &s, SbBool binary) {
  SoOutput out;
  // Starting at 8 bytes makes longer strings grow the buffer through realloc, which may move it.
  // That is why the pointer freed below is the one getBuffer hands back, not this one.
  out.setBuffer(malloc(8), 8, realloc);
  out.setBinary(binary);
  out.write(s);
  out.reset();
  void *p;
  size_t n;
  check(out.getBuffer(p, n));
  check(!out.hasWriteError());
  SoInput in;
  in.setBuffer(p, n);
  SbString back;
  check(in.read(back));
  check(back == s);
  free(p);
}

// Makes a sequence of typed reads that depends only on the starting state, so an input that fails
// does so again when replayed. The cap of 2048 ends the loop even when failing reads never bring
// the input to its end.
void exercise(SoInput &in, uint32_t state) {
  for (int iter = 0; iter < 2048 && !in.eof(); iter++) {
    state = state * 1103515245u + 12345u;
    // The low bits of this generator repeat after short cycles, so the choice is taken from the
    // upper half.
    switch ((state >> 16) % 14) {
      case 0: {
        int v;
        in.read(v);
        break;
      }
      case 1: {
        unsigned int v;
        in.read(v);
        break;
      }
      case 2: {
        short v;
        in.read(v);
        break;
      }
      case 3: {
        unsigned short v;
        in.read(v);
        break;
      }
      case 4: {
        long v;
        in.read(v);
        break;
      }
      case 5: {
        unsigned long v;
        in.read(v);
        break;
      }
      case 6: {
        float v;
        in.read(v);
        break;
      }
      case 7: {
        double v;
        in.read(v);
        break;
      }
      case 8: {
        SbString s;
        if (in.read(s)) {
          roundTrip(s, FALSE);
          roundTrip(s, TRUE);
        }
        break;
      }
      case 9: {
        SbName n;
        in.read(n, TRUE);
        break;
      }
      case 10: {
        SbName n;
        in.read(n, FALSE);
        break;
      }
      case 11: {
        char c;
        if (in.get(c)) {
          if (state & 0x100) in.putBack(c);
        }
        break;
      }
      case 12: {
        // A count from the data, checked before anything is allocated.
        int count;
        // The read is tested first because count is unset when it fails. The last test limits the
        // vector to about a million items.
        if (!in.read(count) || !in.canReadBinaryItems(count, 4) || count > (1 << 20)) break;
        // The extra element keeps data() a real pointer when count is 0.
        std::vector<float> values(static_cast<size_t>(count) + 1);
        in.readBinaryArray(values.data(), count);
        break;
      }
      case 13: {
        int count;
        if (!in.read(count) || !in.canReadBinaryItems(count, 8) || count > (1 << 20)) break;
        std::vector<double> values(static_cast<size_t>(count) + 1);
        in.readBinaryArray(values.data(), count);
        break;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool initialised = [] {
    SoReadError::setHandlerCallback(quiet, nullptr);
    SoDebugError::setHandlerCallback(quiet, nullptr);
    SoMemoryError::setHandlerCallback(quiet, nullptr);
    return true;
  }();
  (void)initialised;
  if (size < 1) return 0;

  uint8_t mode = data[0];
  const uint8_t *body = data + 1;
  size_t n = size - 1;
  // Setting the low bit keeps the multiplier odd, so modes 6 and 7 both multiply by 7 and share
  // one sequence.
  uint32_t seed = 0x9e3779b9u * (mode | 1u);

  // From memory.
  {
    SoInput in;
    in.setBuffer(body, n);
    in.isValidFile();
    exercise(in, seed);
  }
  // From a stream over the same bytes.
  if (n > 0) {
    // The cast is harmless because mode "r" never writes to the bytes.
    FILE *fp = fmemopen(const_cast<uint8_t *>(body), n, "r");
    if (fp != nullptr) {
      SoInput in;
      in.setFilePointer(fp);
      exercise(in, seed);
      in.closeFile();
      fclose(fp);
    }
  }
  return 0;
}
