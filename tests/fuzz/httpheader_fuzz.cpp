// Fuzz target for the header of an HTTP reply, as the fetch reads it from
// the network: the bytes go to one MimeHeader at once and to another in
// pieces of changing sizes (a reply comes in reads of any length). Both
// must agree on where the body starts, the status, the content type,
// encoding and length, however the reply was cut.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "MimeHeader.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// Where the body starts when the reply is fed in pieces, or -1 when the
// header does not end within it. The piece sizes cycle through 1..13,
// starting from a size taken from the reply's length.
long feedInPieces(MimeHeader &header, const char *bytes, size_t size) {
  size_t at = 0;
  unsigned piece = static_cast<unsigned>(size % 13) + 1;
  while (at < size) {
    unsigned count = static_cast<unsigned>(size - at < piece ? size - at : piece);
    int remaining = -2;
    check(header.process(bytes + at, count, remaining));
    check(remaining >= -1 && remaining <= static_cast<int>(count));
    if (remaining >= 0) return static_cast<long>(at + count - static_cast<unsigned>(remaining));
    at += count;
    piece = piece % 13 + 1;
  }
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const char *bytes = reinterpret_cast<const char *>(data);
  MimeHeader whole;
  int remaining = -2;
  check(whole.process(bytes, static_cast<unsigned>(size), remaining));
  check(remaining >= -1 && remaining <= static_cast<int>(size));
  const long bodyAt = remaining < 0 ? -1 : static_cast<long>(size) - remaining;

  MimeHeader pieces;
  long piecesBodyAt = feedInPieces(pieces, bytes, size);
  check(piecesBodyAt == bodyAt);
  check(pieces.ended() == whole.ended());
  check(pieces.status == whole.status);
  check(pieces.contentLength == whole.contentLength);
  check(strcmp(pieces.contentType.getString(), whole.contentType.getString()) == 0);
  check(strcmp(pieces.contentEncoding.getString(), whole.contentEncoding.getString()) == 0);

  // An ended header consumes nothing more.
  if (whole.ended()) {
    int after = -2;
    whole.process("x\n", 2, after);
    check(after == 2);
  }
  return 0;
}
