// Reading X bitmap font files: buffered plain, gzip and compress streams,
// atoms, and the PCF and BDF readers.
#include "fontfile.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace fl {

// ---------------------------------------------------------------------------
// Atoms
// ---------------------------------------------------------------------------

namespace {
// The two members mirror each other: names[atom] is the text and byName[text] the atom. Entries
// are added and not removed, so an atom keeps its meaning for the life of the program.
struct AtomTable {
  std::unordered_map<std::string, uint32_t> byName;
  std::vector<std::string> names{std::string()};  // atom 0 is "none"
};
AtomTable &atoms() {
  // Allocated and not freed, so atoms can still be looked up while static objects are destroyed at
  // exit.
  static AtomTable *table = new AtomTable;
  return *table;
}
}  // namespace

// Returns the existing atom for a text or, with create set, the next number. Without create an
// unknown text gives 0. The length is explicit, so text needs no terminator, and an empty text
// gets an atom of its own, distinct from 0.
uint32_t makeAtom(const char *text, size_t length, bool create) {
  AtomTable &t = atoms();
  std::string key(text, length);
  auto it = t.byName.find(key);
  if (it != t.byName.end()) return it->second;
  if (!create) return 0;
  uint32_t atom = static_cast<uint32_t>(t.names.size());
  t.names.push_back(key);
  t.byName.emplace(std::move(key), atom);
  return atom;
}

// The pointer leads into the table's own string, so use or copy it before the next makeAtom, which
// may move the strings as the vector grows.
const char *nameForAtom(uint32_t atom) {
  AtomTable &t = atoms();
  if (atom == 0 || atom >= t.names.size()) return nullptr;
  return t.names[atom].c_str();
}

bool endsWith(const char *s, const char *suffix) {
  size_t n = strlen(s), m = strlen(suffix);
  return n >= m && memcmp(s + n - m, suffix, m) == 0;
}

// ---------------------------------------------------------------------------
// Streams
// ---------------------------------------------------------------------------

// The compress (.Z) format: LZW codes of 9 to maxbits bits, least
// significant bit first, read in groups of n_bits bytes; in block mode code
// 256 clears the table.
struct FontFile::LzwState {
  static constexpr int kMaxBits = 16;
  int maxbits = kMaxBits;
  bool block = false;
  int nBits = 9;
  long maxcode = 511, maxmaxcode = 1L << kMaxBits;
  // The next code to be defined. Once it passes maxcode, lzwCode widens the codes it reads.
  long freeEnt = 257;
  bool clearFlag = false;
  long oldcode = -1;
  int finchar = 0;
  bool done = false;
  // One group of codes. Eight codes of nBits bits fill exactly nBits bytes, so a full group ends
  // on a byte boundary.
  unsigned char gbuf[kMaxBits];
  long offset = 0, size = 0;
  // A code stands for the string of prefix[code] followed by the byte suffix[code]. Following the
  // prefixes down to a value below 256 gives the string backwards, which is why decoded bytes go
  // through a stack.
  std::vector<unsigned short> prefix = std::vector<unsigned short>(1 << kMaxBits);
  std::vector<unsigned char> suffix = std::vector<unsigned char>(1 << kMaxBits);
  std::vector<unsigned char> stack = std::vector<unsigned char>((1 << kMaxBits) + 1);
  long stackTop = 0;  // pending output bytes, stack[stackTop - 1] comes first
};

// The name's ending, not the content, picks the kind of stream. Returns null when the file cannot
// be opened or a .Z header is wrong; otherwise the caller owns the object. Until release, the
// unique_ptr cleans up on each early return.
FontFile *FontFile::open(const char *path) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::unique_ptr<FontFile> f(new FontFile);
  f->fd_ = fd;
  if (endsWith(path, ".gz")) {
    f->kind_ = Gzip;
    // gzclose closes the descriptor it was given, so zlib gets a duplicate and the destructor can
    // still close fd_ itself.
    int gzfd = dup(fd);
    if (gzfd < 0) return nullptr;
    f->gz_ = gzdopen(gzfd, "rb");
    if (!f->gz_) {
      ::close(gzfd);
      return nullptr;
    }
  } else if (endsWith(path, ".Z")) {
    f->kind_ = Lzw;
    f->lzw_ = new LzwState;
    if (!f->lzwStart()) return nullptr;
  }
  return f.release();
}

FontFile::~FontFile() {
  if (gz_) gzclose(static_cast<gzFile>(gz_));
  delete lzw_;
  if (fd_ >= 0) ::close(fd_);
}

// Reads the three-byte header and resets the decoder, so it serves both opening and rewinding. The
// descriptor must be at the start of the file.
bool FontFile::lzwStart() {
  LzwState &z = *lzw_;
  unsigned char head[3];
  long n = 0;
  while (n < 3) {
    // A read may return fewer bytes than asked for, hence the loop.
    ssize_t r = ::read(fd_, head + n, 3 - n);
    if (r <= 0) return false;
    n += r;
  }
  if (head[0] != 0x1f || head[1] != 0x9d) return false;
  z = LzwState();
  // The low five bits hold the largest code width and the top bit the block mode: 0x90 means 16
  // bits with clear codes.
  z.maxbits = head[2] & 0x1f;
  z.block = (head[2] & 0x80) != 0;
  if (z.maxbits < 9 || z.maxbits > LzwState::kMaxBits) return false;
  z.maxmaxcode = 1L << z.maxbits;
  z.freeEnt = z.block ? 257 : 256;
  // The first 256 codes stand for themselves, which gives each prefix chain in lzwRead a place to
  // end.
  for (int c = 0; c < 256; c++) {
    z.prefix[c] = 0;
    z.suffix[c] = static_cast<unsigned char>(c);
  }
  return true;
}

int FontFile::lzwCode() {
  LzwState &z = *lzw_;
  // A new group is read when the current one is used up, and also when the width changes or the
  // table was cleared. In the last two cases the rest of the old group is padding and is dropped.
  if (z.clearFlag || z.offset >= z.size || z.freeEnt > z.maxcode) {
    if (z.freeEnt > z.maxcode) {
      z.nBits++;
      z.maxcode = z.nBits == z.maxbits ? z.maxmaxcode : (1L << z.nBits) - 1;
    }
    // Tested after the widening above, so a clear wins and the width goes back to 9.
    if (z.clearFlag) {
      z.nBits = 9;
      z.maxcode = 511;
      z.clearFlag = false;
    }
    long got = 0;
    while (got < z.nBits) {
      ssize_t r = ::read(fd_, z.gbuf + got, z.nBits - got);
      if (r <= 0) break;
      got += r;
    }
    if (got <= 0) return -1;
    z.offset = 0;
    // The last bit position at which a whole code can still start, plus one. Nine bytes at width 9
    // give 72 - 8 = 64, so the eighth code at bit 63 is accepted; a final group of one byte gives
    // 0 and ends the stream.
    z.size = (got << 3) - (z.nBits - 1);
    if (z.size <= 0) return -1;
  }
  long bit = z.offset;
  long code = 0;
  for (int i = 0; i < z.nBits; i++, bit++)
    if (z.gbuf[bit >> 3] & (1 << (bit & 7))) code |= 1L << i;
  z.offset += z.nBits;
  return static_cast<int>(code);
}

// Decodes until count bytes are out or the codes end. A string longer than the space left stays on
// the stack, and the next call delivers it first.
long FontFile::lzwRead(unsigned char *dst, long count) {
  LzwState &z = *lzw_;
  long out = 0;
  while (out < count) {
    if (z.stackTop > 0) {
      dst[out++] = z.stack[--z.stackTop];
      continue;
    }
    if (z.done) break;
    int code = lzwCode();
    if (code < 0) {
      z.done = true;
      break;
    }
    if (z.oldcode < 0) {  // the first code is a literal
      if (code > 255) {
        z.done = true;
        return -1;
      }
      z.oldcode = code;
      z.finchar = code;
      dst[out++] = static_cast<unsigned char>(code);
      continue;
    }
    if (code == 256 && z.block) {
      z.clearFlag = true;
      // The code after a clear defines an entry as usual; it lands on 256, which is the clear code
      // itself, and real entries begin at 257 again.
      z.freeEnt = 256;
      code = lzwCode();
      if (code < 0) {
        z.done = true;
        break;
      }
    }
    long incode = code;
    long c = code;
    if (c > z.freeEnt || (c == z.freeEnt && z.oldcode < 0)) {
      z.done = true;  // not a code the compressor could have written
      return out > 0 ? out : -1;
    }
    // A code may name the entry that is about to be defined: its string is the previous one plus
    // that string's first byte. In block mode the codes 65, 257 give "A" and then "AA".
    if (c == z.freeEnt) {
      z.stack[z.stackTop++] = static_cast<unsigned char>(z.finchar);
      c = z.oldcode;
    }
    while (c >= 256) {
      // Bounds a prefix chain that damaged data might make endless. One place is kept for the
      // first byte pushed after the loop.
      if (z.stackTop >= static_cast<long>(z.stack.size()) - 1) {
        z.done = true;
        return -1;
      }
      z.stack[z.stackTop++] = z.suffix[c];
      c = z.prefix[c];
    }
    z.finchar = z.suffix[c];
    z.stack[z.stackTop++] = static_cast<unsigned char>(z.finchar);
    // The new entry is the previous string plus the first byte of this one. When the table is full
    // it stays as it is until a clear code.
    if (z.freeEnt < z.maxmaxcode) {
      z.prefix[z.freeEnt] = static_cast<unsigned short>(z.oldcode);
      z.suffix[z.freeEnt] = static_cast<unsigned char>(z.finchar);
      z.freeEnt++;
    }
    z.oldcode = incode;
  }
  return out;
}

// Makes one request to the underlying stream, which may give less than asked; 0 means the end and
// -1 an error. The loop in read makes up the rest.
long FontFile::fill(unsigned char *dst, long count) {
  switch (kind_) {
    case Plain: {
      ssize_t r = ::read(fd_, dst, count);
      return r < 0 ? -1 : r;
    }
    case Gzip: {
      int r = gzread(static_cast<gzFile>(gz_), dst, static_cast<unsigned>(count));
      return r < 0 ? -1 : r;
    }
    case Lzw:
      return lzwRead(dst, count);
  }
  return -1;
}

// Takes what is buffered, then asks for more until count is reached or the stream ends, so a short
// result means the end or an error. An error is reported as -1 only when no byte was delivered
// before it.
long FontFile::read(void *buffer, long count) {
  unsigned char *dst = static_cast<unsigned char *>(buffer);
  long done = 0;
  if (count <= 0) return 0;
  long avail = len_ - pos_;
  if (avail > 0) {
    long n = avail < count ? avail : count;
    memcpy(dst, buf_ + pos_, n);
    pos_ += n;
    done = n;
  }
  while (done < count) {
    long want = count - done;
    // A request at least as large as the buffer goes straight into the caller's memory and saves a
    // copy.
    if (want >= static_cast<long>(sizeof buf_)) {
      long r = fill(dst + done, want);
      if (r < 0) return done > 0 ? done : -1;
      if (r == 0) break;
      done += r;
    } else {
      long r = fill(buf_, sizeof buf_);
      if (r < 0) return done > 0 ? done : -1;
      if (r == 0) break;
      pos_ = 0;
      len_ = r;
      long n = r < want ? r : want;
      memcpy(dst + done, buf_, n);
      pos_ = n;
      done += n;
    }
  }
  return done;
}

int FontFile::getc() {
  unsigned char c;
  // The end of the stream and an error both give -1.
  return read(&c, 1) == 1 ? c : -1;
}

// Skips by reading, which works for compressed streams as well. Returns -1 when the stream ends
// before count bytes have passed.
int FontFile::skip(long count) {
  unsigned char scratch[4096];
  while (count > 0) {
    long n = count < static_cast<long>(sizeof scratch) ? count : static_cast<long>(sizeof scratch);
    long r = read(scratch, n);
    if (r != n) return -1;
    count -= n;
  }
  return 0;
}

bool FontFile::rewind() {
  // The buffered bytes belong to the old position and must go before the stream itself is moved.
  pos_ = len_ = 0;
  switch (kind_) {
    case Plain:
      return lseek(fd_, 0, SEEK_SET) == 0;
    case Gzip:
      return gzrewind(static_cast<gzFile>(gz_)) == 0;
    case Lzw:
      if (lseek(fd_, 0, SEEK_SET) != 0) return false;
      return lzwStart();
  }
  return false;
}

bool readWholeFile(const char *path, std::vector<unsigned char> &out) {
  std::unique_ptr<FontFile> f(FontFile::open(path));
  if (!f) return false;
  out.clear();
  unsigned char chunk[65536];
  for (;;) {
    long r = f->read(chunk, sizeof chunk);
    if (r < 0) return false;
    if (r == 0) break;
    out.insert(out.end(), chunk, chunk + r);
    // The limit of 256 MiB applies to the unpacked bytes, so a small compressed file cannot fill
    // the memory.
    if (out.size() > (size_t(256) << 20)) return false;  // no font is this large
  }
  return true;
}

// Chooses the parser by the name's ending and gives it the whole unpacked file, so both parsers
// work on memory alone. Null means an unknown ending, an unreadable file or a malformed font;
// otherwise the caller owns the result.
BitmapFont *openBitmapFont(const char *path) {
  bool pcf = endsWith(path, ".pcf") || endsWith(path, ".pcf.Z") || endsWith(path, ".pcf.gz");
  bool bdf = endsWith(path, ".bdf") || endsWith(path, ".bdf.Z") || endsWith(path, ".bdf.gz");
  if (!pcf && !bdf) return nullptr;
  std::vector<unsigned char> data;
  if (!readWholeFile(path, data)) return nullptr;
  return pcf ? readPcf(data.data(), data.size()) : readBdf(data.data(), data.size());
}

// ---------------------------------------------------------------------------
// PCF
// ---------------------------------------------------------------------------

namespace {

enum {
  PCF_PROPERTIES = 1,
  PCF_ACCELERATORS = 2,
  PCF_METRICS = 4,
  PCF_BITMAPS = 8,
  PCF_INK_METRICS = 16,
  PCF_BDF_ENCODINGS = 32,
  PCF_SWIDTHS = 64,
  PCF_GLYPH_NAMES = 128,
  PCF_BDF_ACCELERATORS = 256,
};
// The upper 24 bits of a format word tell the layout of the table. The low byte describes byte
// order, bit order and padding, and is masked off before comparing layouts.
constexpr uint32_t kFormatMask = 0xffffff00u;
constexpr uint32_t kDefaultFormat = 0;
// This and kAccelInkBounds share one value; its meaning depends on the table it appears in.
constexpr uint32_t kCompressedMetrics = 0x100;
constexpr uint32_t kAccelInkBounds = 0x100;

// One entry of the table of contents; offset counts from the start of the file.
struct Toc {
  uint32_t type, format, size, offset;
};

// Reads one table of a PCF file held in memory, checking every access.
class Reader {
 public:
  Reader(const unsigned char *data, size_t size) : data_(data), size_(size) {}
  // Moves the position but does not clear an earlier failure.
  bool seek(size_t at) {
    if (at > size_) return false;
    pos_ = at;
    return true;
  }
  size_t pos() const { return pos_; }
  bool ok() const { return ok_; }
  void setFormat(uint32_t f) { format_ = f; }
  // Little-endian whatever the table's format: the file header and each table's format word are
  // stored this way.
  uint32_t lsb32() {
    if (!need(4)) return 0;
    const unsigned char *p = data_ + pos_;
    pos_ += 4;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
  }
  int32_t int32() {
    if (!need(4)) return 0;
    const unsigned char *p = data_ + pos_;
    pos_ += 4;
    // Bit 2 of the format word gives the byte order for everything after that word, so setFormat
    // must come first.
    uint32_t v = (format_ & 4) ? (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]
                               : p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
    return static_cast<int32_t>(v);
  }
  int int16() {  // unsigned 16-bit
    if (!need(2)) return 0;
    const unsigned char *p = data_ + pos_;
    pos_ += 2;
    return (format_ & 4) ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8);
  }
  int byte() {
    if (!need(1)) return 0;
    return data_[pos_++];
  }
  const unsigned char *bytes(size_t n) {
    if (!need(n)) return nullptr;
    const unsigned char *p = data_ + pos_;
    pos_ += n;
    return p;
  }
  bool skip(size_t n) { return bytes(n) != nullptr || n == 0; }

 private:
  // A failure sticks: later reads return 0 or null without moving, so callers can read a whole run
  // of fields and test ok() once. pos_ does not pass size_, so the subtraction cannot wrap.
  bool need(size_t n) {
    if (!ok_ || n > size_ - pos_) {
      ok_ = false;
      return false;
    }
    return true;
  }
  const unsigned char *data_;
  size_t size_;
  size_t pos_ = 0;
  uint32_t format_ = 0;
  bool ok_ = true;
};

CharMetrics readMetric(Reader &r) {
  CharMetrics m;
  // The cast restores the sign: 0xffff read as 65535 becomes -1.
  m.leftSideBearing = static_cast<short>(r.int16());
  m.rightSideBearing = static_cast<short>(r.int16());
  m.characterWidth = static_cast<short>(r.int16());
  m.ascent = static_cast<short>(r.int16());
  m.descent = static_cast<short>(r.int16());
  m.attributes = static_cast<unsigned short>(r.int16());
  return m;
}

CharMetrics readCompressedMetric(Reader &r) {
  CharMetrics m;
  // Compressed metrics are single bytes with 0x80 added, so 0x85 means 5 and 0x7e means -2.
  m.leftSideBearing = static_cast<short>(r.byte() - 0x80);
  m.rightSideBearing = static_cast<short>(r.byte() - 0x80);
  m.characterWidth = static_cast<short>(r.byte() - 0x80);
  m.ascent = static_cast<short>(r.byte() - 0x80);
  m.descent = static_cast<short>(r.byte() - 0x80);
  m.attributes = 0;
  return m;
}

const Toc *findTable(const std::vector<Toc> &toc, uint32_t type) {
  for (const Toc &t : toc)
    if (t.type == type) return &t;
  return nullptr;
}

// Positions the reader at a table and reads its format word.
bool enterTable(Reader &r, const Toc &t, size_t fileSize) {
  // Sizes in the table of contents may be rounded up past the end of the
  // file; every read below is checked against the file instead.
  if (t.offset > fileSize || fileSize - t.offset < 4) return false;
  if (!r.seek(t.offset)) return false;
  // The table repeats the format word from the table of contents. A mismatch means that the offset
  // or the table is wrong, and it is refused.
  uint32_t format = r.lsb32();
  if (!r.ok() || format != t.format) return false;
  r.setFormat(format);
  return true;
}

// Turns one glyph into rows of whole bytes, leftmost pixel in the highest bit, whatever order and
// padding the file uses. An empty box succeeds with no bits.
bool glyphBitsFromFile(const unsigned char *src, size_t avail, uint32_t format, const CharMetrics &m,
                       std::vector<unsigned char> &out) {
  int width = m.rightSideBearing - m.leftSideBearing;
  int height = m.ascent + m.descent;
  out.clear();
  if (width <= 0 || height <= 0) return true;
  // Rows are padded to 1, 2, 4 or 8 bytes: a glyph 10 pixels wide needs 2 bytes but takes 4 in a
  // file padded to 4. unit is the size of the groups in which bytes may be swapped.
  int pad = 1 << (format & 3);
  int unit = 1 << ((format >> 4) & 3);
  size_t rowBytes = (width + 7) / 8;
  size_t srcRow = (rowBytes + pad - 1) / pad * pad;
  if (srcRow * height > avail) return false;
  std::vector<unsigned char> rows(src, src + srcRow * height);
  bool msbBit = (format & 8) != 0, msbByte = (format & 4) != 0;
  if (!msbBit)
    for (unsigned char &b : rows) {
      unsigned char v = b, r = 0;
      // Reverses the bits of a byte, so 0x01 becomes 0x80.
      for (int i = 0; i < 8; i++) r = static_cast<unsigned char>((r << 1) | ((v >> i) & 1));
      b = r;
    }
  // When bit order and byte order differ, the bytes of each unit are stored in reverse and have to
  // be turned round to run from left to right.
  if (msbBit != msbByte && unit > 1 && srcRow % unit == 0)
    for (size_t i = 0; i + unit <= rows.size(); i += unit)
      for (int a = 0, b = unit - 1; a < b; a++, b--) std::swap(rows[i + a], rows[i + b]);
  out.resize(rowBytes * height);
  for (int y = 0; y < height; y++) memcpy(&out[y * rowBytes], &rows[y * srcRow], rowBytes);
  return true;
}

}  // namespace

// Reads the tables in a fixed order of its own, whatever their order in the file, because later
// ones depend on the glyph count of earlier ones. Widths and names are optional; lacking another
// table, or finding a bad offset, gives null and the partial font is freed.
BitmapFont *readPcf(const unsigned char *data, size_t size) {
  Reader r(data, size);
  if (r.lsb32() != 0x70636601u) return nullptr;
  uint32_t count = r.lsb32();
  // Each entry takes 16 bytes, so a count the file could not hold is refused before memory is
  // reserved for it.
  if (!r.ok() || count == 0 || count > 64 || count * 16ull > size) return nullptr;
  std::vector<Toc> toc(count);
  for (Toc &t : toc) {
    t.type = r.lsb32();
    t.format = r.lsb32();
    t.size = r.lsb32();
    t.offset = r.lsb32();
  }
  if (!r.ok()) return nullptr;
  std::unique_ptr<BitmapFont> font(new BitmapFont);

  // Properties.
  const Toc *t = findTable(toc, PCF_PROPERTIES);
  if (!t || !enterTable(r, *t, size) || (t->format & kFormatMask) != kDefaultFormat) return nullptr;
  {
    int32_t nprops = r.int32();
    // A property takes 9 bytes, which limits how many the file can hold. The later size / 12 and
    // size / 5 tests do the same for metrics.
    if (nprops < 0 || static_cast<size_t>(nprops) > size / 9) return nullptr;
    struct Raw {
      int32_t name;
      bool isString;
      int32_t value;
    };
    std::vector<Raw> raw(nprops);
    for (Raw &p : raw) {
      p.name = r.int32();
      p.isString = r.byte() != 0;
      p.value = r.int32();
    }
    // The 9-byte records are padded to a multiple of 4: three of them take 27 bytes and one more
    // is skipped.
    if (nprops & 3) r.skip(4 - (nprops & 3));
    int32_t strSize = r.int32();
    if (!r.ok() || strSize < 0) return nullptr;
    const unsigned char *strings = r.bytes(strSize);
    if (!strings && strSize > 0) return nullptr;
    // Accepts an offset only when it lies inside the string block and a zero byte follows before
    // the block's end, so no string runs past it.
    auto text = [&](int32_t off, uint32_t &atom) {
      if (off < 0 || off >= strSize) return false;
      const void *end = memchr(strings + off, 0, strSize - off);
      if (!end) return false;
      size_t len = static_cast<const unsigned char *>(end) - (strings + off);
      atom = makeAtom(reinterpret_cast<const char *>(strings + off), len, true);
      return true;
    };
    for (const Raw &p : raw) {
      FontProp prop;
      if (!text(p.name, prop.name)) return nullptr;
      prop.isString = p.isString;
      prop.value = p.value;
      if (p.isString) {
        uint32_t atom;
        if (!text(p.value, atom)) return nullptr;
        // A string property keeps the atom of its text in value, a numeric one the number itself;
        // isString tells them apart.
        prop.value = static_cast<int32_t>(atom);
      }
      font->props.push_back(prop);
    }
  }

  // Metrics.
  t = findTable(toc, PCF_METRICS);
  if (!t || !enterTable(r, *t, size)) return nullptr;
  std::vector<CharMetrics> metrics;
  {
    uint32_t f = t->format & kFormatMask;
    long n;
    if (f == kDefaultFormat) {
      n = r.int32();
      if (n < 0 || static_cast<size_t>(n) > size / 12) return nullptr;
      metrics.resize(n);
      for (CharMetrics &m : metrics) m = readMetric(r);
    } else if (f == kCompressedMetrics) {
      n = r.int16();
      if (static_cast<size_t>(n) > size / 5) return nullptr;
      metrics.resize(n);
      for (CharMetrics &m : metrics) m = readCompressedMetric(r);
    } else {
      return nullptr;
    }
    if (!r.ok() || metrics.empty()) return nullptr;
  }

  // Bitmaps.
  t = findTable(toc, PCF_BITMAPS);
  if (!t || !enterTable(r, *t, size) || (t->format & kFormatMask) != kDefaultFormat) return nullptr;
  {
    int32_t n = r.int32();
    // Metrics, bitmaps, widths and names are matched by glyph index, so the bitmap count must
    // equal the metrics count.
    if (!r.ok() || n < 0 || static_cast<size_t>(n) != metrics.size()) return nullptr;
    std::vector<int32_t> offsets(n);
    for (int32_t &o : offsets) o = r.int32();
    int32_t sizes[4];
    for (int32_t &s : sizes) s = r.int32();
    if (!r.ok()) return nullptr;
    // The file lists the size of the bitmap data for each of the four row paddings; the low two
    // bits of the format choose the one in use.
    int32_t total = sizes[t->format & 3];
    if (total < 0) return nullptr;
    const unsigned char *bits = r.bytes(total);
    if (!bits && total > 0) return nullptr;
    font->glyphs.resize(n);
    for (int32_t i = 0; i < n; i++) {
      Glyph &g = font->glyphs[i];
      g.metrics = metrics[i];
      // A negative width or height is refused, while a zero one is allowed, as blank characters
      // have it.
      if (g.metrics.rightSideBearing < g.metrics.leftSideBearing || g.metrics.ascent + g.metrics.descent < 0)
        return nullptr;
      if (offsets[i] < 0 || offsets[i] > total) return nullptr;
      if (!glyphBitsFromFile(bits + offsets[i], total - offsets[i], t->format, g.metrics, g.bits)) return nullptr;
    }
  }

  // Encodings.
  t = findTable(toc, PCF_BDF_ENCODINGS);
  if (!t || !enterTable(r, *t, size) || (t->format & kFormatMask) != kDefaultFormat) return nullptr;
  {
    font->firstCol = r.int16();
    font->lastCol = r.int16();
    font->firstRow = r.int16();
    font->lastRow = r.int16();
    font->defaultCh = r.int16();
    if (!r.ok() || font->firstCol > font->lastCol || font->lastCol > 255 || font->firstRow > font->lastRow ||
        font->lastRow > 255)
      return nullptr;
    // The encoding is a grid stored row by row: a code's place is (row - firstRow) * columns +
    // column - firstCol.
    int n = (font->lastCol - font->firstCol + 1) * (font->lastRow - font->firstRow + 1);
    font->encoding.assign(n, -1);
    font->allExist = true;
    for (int i = 0; i < n; i++) {
      int g = r.int16();
      // 0xffff marks a code without a glyph. An index beyond the glyph table is treated the same
      // way, so each stored index is valid or -1.
      if (g != 0xffff && g < static_cast<int>(font->glyphs.size()))
        font->encoding[i] = g;
      else
        font->allExist = false;
    }
    if (!r.ok()) return nullptr;
  }

  // Accelerators (the BDF ones first).
  t = findTable(toc, PCF_BDF_ACCELERATORS);
  if (!t) t = findTable(toc, PCF_ACCELERATORS);
  if (t && enterTable(r, *t, size)) {
    uint32_t f = t->format & kFormatMask;
    if (f != kDefaultFormat && f != kAccelInkBounds) return nullptr;
    // The first eight bytes are single flags. Those not kept must still be read, or the 32-bit
    // fields after them would be taken from the wrong place.
    r.byte();  // no overlap
    r.byte();  // constant metrics
    r.byte();  // terminal font
    font->constantWidth = r.byte() != 0;
    r.byte();  // ink inside
    r.byte();  // ink metrics
    font->drawDirection = r.byte();
    r.byte();
    font->fontAscent = r.int32();
    font->fontDescent = r.int32();
    r.int32();
    font->minbounds = readMetric(r);
    font->maxbounds = readMetric(r);
    if (f == kAccelInkBounds) {
      font->inkMin = readMetric(r);
      font->inkMax = readMetric(r);
    } else {
      // Without separate ink bounds, the ordinary bounds are used in their place.
      font->inkMin = font->minbounds;
      font->inkMax = font->maxbounds;
    }
    if (!r.ok()) return nullptr;
  } else {
    return nullptr;
  }

  // Scalable widths and glyph names (optional).
  const Toc *sw = findTable(toc, PCF_SWIDTHS);
  const Toc *gn = findTable(toc, PCF_GLYPH_NAMES);
  // Either table alone makes room for both arrays, so a missing one reads as zeros instead of
  // being too short.
  if (sw || gn) {
    font->hasExtra = true;
    font->sWidths.assign(font->glyphs.size(), 0);
    font->glyphNames.assign(font->glyphs.size(), 0);
  }
  if (sw && enterTable(r, *sw, size) && (sw->format & kFormatMask) == kDefaultFormat) {
    int32_t n = r.int32();
    // A count that does not match the glyphs leaves the zeros in place and does not fail the font.
    if (n == static_cast<int32_t>(font->glyphs.size()))
      for (int32_t i = 0; i < n; i++) font->sWidths[i] = r.int32();
    if (!r.ok()) return nullptr;
  }
  if (gn && enterTable(r, *gn, size) && (gn->format & kFormatMask) == kDefaultFormat) {
    int32_t n = r.int32();
    if (n == static_cast<int32_t>(font->glyphs.size())) {
      std::vector<int32_t> offs(n);
      for (int32_t &o : offs) o = r.int32();
      int32_t strSize = r.int32();
      if (!r.ok() || strSize < 0) return nullptr;
      const unsigned char *strings = r.bytes(strSize);
      if (!strings && strSize > 0) return nullptr;
      for (int32_t i = 0; i < n; i++) {
        if (offs[i] < 0 || offs[i] >= strSize) return nullptr;
        const void *end = memchr(strings + offs[i], 0, strSize - offs[i]);
        if (!end) return nullptr;
        size_t len = static_cast<const unsigned char *>(end) - (strings + offs[i]);
        font->glyphNames[i] = makeAtom(reinterpret_cast<const char *>(strings + offs[i]), len, true);
      }
    }
  }
  return font.release();
}

// ---------------------------------------------------------------------------
// BDF
// ---------------------------------------------------------------------------

namespace {

class Lines {
 public:
  // Keeps pointers into the caller's data and copies none of it, so the data must outlive this
  // object.
  Lines(const unsigned char *data, size_t size) : p_(reinterpret_cast<const char *>(data)), end_(p_ + size) {}
  // Next line without its end; false at the end of the data.
  bool next(std::string &line) {
    if (p_ >= end_) return false;
    const char *e = static_cast<const char *>(memchr(p_, '\n', end_ - p_));
    // A last line without a line end is still returned.
    const char *stop = e ? e : end_;
    line.assign(p_, stop);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    p_ = e ? e + 1 : end_;
    return true;
  }

 private:
  const char *p_, *end_;
};

// Matches a whole word: CHARS is found in "CHARS 95" but not in "CHARSET". On success rest points
// into line just after the word, and goes stale when the next line is read.
bool keyword(const std::string &line, const char *kw, const char **rest) {
  size_t n = strlen(kw);
  if (line.compare(0, n, kw) != 0) return false;
  if (line.size() > n && line[n] != ' ' && line[n] != '\t') return false;
  *rest = line.c_str() + n;
  return true;
}

// Reads up to max integers; the count read.
int ints(const char *s, long *out, int max) {
  int n = 0;
  while (n < max) {
    while (*s == ' ' || *s == '\t') s++;
    if (!*s) break;
    char *end;
    long v = strtol(s, &end, 10);
    if (end == s) break;
    // A number outside the 16-bit range makes the whole result -1, since these values mostly end
    // up in short metrics. Callers must look at the count before using out.
    if (v > 32767 || v < -32768) return -1;
    out[n++] = v;
    s = end;
  }
  return n;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Reads the header up to CHARS, then one glyph for each STARTCHAR block, and last works out the
// encoding grid and the bounds that a PCF file would have supplied. A malformed glyph block fails
// the whole font.
BitmapFont *readBdf(const unsigned char *data, size_t size) {
  Lines in(data, size);
  std::string line;
  const char *rest;
  if (!in.next(line) || !keyword(line, "STARTFONT", &rest)) return nullptr;
  std::unique_ptr<BitmapFont> font(new BitmapFont);
  long fbb[4] = {0, 0, 0, 0};
  bool haveAscent = false, haveDescent = false, haveDefault = false;
  long nchars = -1;
  while (nchars < 0 && in.next(line)) {
    if (keyword(line, "FONTBOUNDINGBOX", &rest)) {
      if (ints(rest, fbb, 4) != 4) return nullptr;
    } else if (keyword(line, "STARTPROPERTIES", &rest)) {
      while (in.next(line) && !keyword(line, "ENDPROPERTIES", &rest)) {
        size_t sp = line.find_first_of(" \t");
        if (sp == std::string::npos || sp == 0) continue;
        std::string name = line.substr(0, sp);
        size_t v = line.find_first_not_of(" \t", sp);
        if (v == std::string::npos) continue;
        FontProp prop;
        prop.name = makeAtom(name.data(), name.size(), true);
        if (line[v] == '"') {
          std::string value;
          for (size_t i = v + 1; i < line.size(); i++) {
            if (line[i] == '"') {
              // Two quotes in a row stand for one: "a""b" yields a"b. A single quote ends the
              // value.
              if (i + 1 < line.size() && line[i + 1] == '"') {
                value += '"';
                i++;
                continue;
              }
              break;
            }
            value += line[i];
          }
          prop.isString = true;
          prop.value = static_cast<int32_t>(makeAtom(value.data(), value.size(), true));
        } else {
          prop.isString = false;
          prop.value = static_cast<int32_t>(strtol(line.c_str() + v, nullptr, 10));
        }
        // These three set fields of the font and are also kept as ordinary properties.
        if (name == "FONT_ASCENT" && !prop.isString) {
          font->fontAscent = prop.value;
          haveAscent = true;
        } else if (name == "FONT_DESCENT" && !prop.isString) {
          font->fontDescent = prop.value;
          haveDescent = true;
        } else if (name == "DEFAULT_CHAR" && !prop.isString) {
          font->defaultCh = prop.value;
          haveDefault = true;
        }
        font->props.push_back(prop);
      }
    } else if (keyword(line, "CHARS", &rest)) {
      nchars = strtol(rest, nullptr, 10);
      // The count ends the header loop and is checked against the file size; the number of glyphs
      // comes from the STARTCHAR blocks themselves.
      if (nchars < 0 || static_cast<size_t>(nchars) > size / 16 + 1) return nullptr;
    }
  }
  if (nchars < 0) return nullptr;
  // Without the properties, the font's bounding box decides: a height of 16 with a y offset of -4
  // gives an ascent of 12 and a descent of 4.
  if (!haveAscent) font->fontAscent = static_cast<int>(fbb[1] + fbb[3]);
  if (!haveDescent) font->fontDescent = static_cast<int>(-fbb[3]);

  struct Coded {
    long code;
    int glyph;
  };
  std::vector<Coded> coded;
  font->hasExtra = true;
  while (in.next(line)) {
    if (keyword(line, "ENDFONT", &rest)) break;
    if (!keyword(line, "STARTCHAR", &rest)) continue;
    while (*rest == ' ' || *rest == '\t') rest++;
    std::string name(rest);
    long code = -1, swidth = 0, dwidth = 0, bbx[4] = {0, 0, 0, 0};
    bool haveBbx = false;
    Glyph g;
    bool ended = false;
    while (in.next(line)) {
      long v[2];
      if (keyword(line, "ENCODING", &rest)) {
        int n = ints(rest, v, 2);
        if (n < 1) return nullptr;
        code = v[0];
        // A glyph outside the standard encoding is written as -1 and may be followed by a number,
        // which is then used as its code.
        if (code < 0 && n == 2) code = v[1];
      } else if (keyword(line, "SWIDTH", &rest)) {
        if (ints(rest, v, 2) >= 1) swidth = v[0];
      } else if (keyword(line, "DWIDTH", &rest)) {
        if (ints(rest, v, 2) >= 1) dwidth = v[0];
      } else if (keyword(line, "BBX", &rest)) {
        if (ints(rest, bbx, 4) != 4 || bbx[0] < 0 || bbx[1] < 0) return nullptr;
        haveBbx = true;
      } else if (keyword(line, "BITMAP", &rest)) {
        // The box gives the number and the length of the rows, so BBX must come before BITMAP.
        if (!haveBbx) return nullptr;
        size_t rowBytes = (bbx[0] + 7) / 8;
        g.bits.assign(rowBytes * bbx[1], 0);
        for (long y = 0; y < bbx[1]; y++) {
          if (!in.next(line)) return nullptr;
          // A row with too few digits leaves the remaining pixels blank, and extra digits are
          // ignored.
          for (size_t i = 0; i < rowBytes && 2 * i + 1 < line.size(); i++) {
            int hi = hexDigit(line[2 * i]), lo = hexDigit(line[2 * i + 1]);
            if (hi < 0 || lo < 0) return nullptr;
            g.bits[y * rowBytes + i] = static_cast<unsigned char>(hi << 4 | lo);
          }
        }
      } else if (keyword(line, "ENDCHAR", &rest)) {
        ended = true;
        break;
      }
    }
    if (!ended || !haveBbx) return nullptr;
    // The box is width, height, x offset and y offset: 6 9 1 -2 gives bearings 1 and 7, ascent 7
    // and descent 2.
    g.metrics.leftSideBearing = static_cast<short>(bbx[2]);
    g.metrics.rightSideBearing = static_cast<short>(bbx[2] + bbx[0]);
    g.metrics.characterWidth = static_cast<short>(dwidth);
    g.metrics.ascent = static_cast<short>(bbx[1] + bbx[3]);
    g.metrics.descent = static_cast<short>(-bbx[3]);
    g.metrics.attributes = 0;
    // A glyph without a usable code is checked like the others but not stored, because no
    // character could select it.
    if (code < 0 || code > 0xffff) continue;
    // Supplies blank rows when the glyph had no BITMAP, or when a later BBX changed its size.
    if (g.bits.size() != static_cast<size_t>((bbx[0] + 7) / 8 * bbx[1])) g.bits.assign((bbx[0] + 7) / 8 * bbx[1], 0);
    // The index is the glyph's place before it is added. glyphNames, sWidths and glyphs grow
    // together and must stay in step.
    coded.push_back({code, static_cast<int>(font->glyphs.size())});
    font->glyphNames.push_back(makeAtom(name.data(), name.size(), true));
    font->sWidths.push_back(static_cast<int>(swidth));
    font->glyphs.push_back(std::move(g));
  }
  if (coded.empty()) return nullptr;
  // The limits start out inverted, so the first code sets all four. The high byte of a code is its
  // row and the low byte its column: 0x2041 is row 32, column 65.
  font->firstCol = font->firstRow = 255;
  font->lastCol = font->lastRow = 0;
  for (const Coded &c : coded) {
    int row = static_cast<int>(c.code >> 8), col = static_cast<int>(c.code & 0xff);
    font->firstRow = std::min(font->firstRow, row);
    font->lastRow = std::max(font->lastRow, row);
    font->firstCol = std::min(font->firstCol, col);
    font->lastCol = std::max(font->lastCol, col);
  }
  int cols = font->lastCol - font->firstCol + 1;
  font->encoding.assign(cols * (font->lastRow - font->firstRow + 1), -1);
  for (const Coded &c : coded) {
    int row = static_cast<int>(c.code >> 8), col = static_cast<int>(c.code & 0xff);
    // When two glyphs have the same code, the later one in the file wins.
    font->encoding[(row - font->firstRow) * cols + (col - font->firstCol)] = c.glyph;
  }
  font->allExist = true;
  for (int e : font->encoding)
    if (e < 0) font->allExist = false;
  // Without a DEFAULT_CHAR property the field holds 0xffff.
  if (!haveDefault) font->defaultCh = 0xffff;
  // Bounds over every glyph.
  bool first = true;
  for (const Glyph &g : font->glyphs) {
    const CharMetrics &m = g.metrics;
    if (first) {
      // The first glyph sets both limits; starting from zero would falsify a minimum or maximum
      // that never reaches it.
      font->minbounds = font->maxbounds = m;
      first = false;
      continue;
    }
    CharMetrics &lo = font->minbounds, &hi = font->maxbounds;
    lo.leftSideBearing = std::min(lo.leftSideBearing, m.leftSideBearing);
    lo.rightSideBearing = std::min(lo.rightSideBearing, m.rightSideBearing);
    lo.characterWidth = std::min(lo.characterWidth, m.characterWidth);
    lo.ascent = std::min(lo.ascent, m.ascent);
    lo.descent = std::min(lo.descent, m.descent);
    hi.leftSideBearing = std::max(hi.leftSideBearing, m.leftSideBearing);
    hi.rightSideBearing = std::max(hi.rightSideBearing, m.rightSideBearing);
    hi.characterWidth = std::max(hi.characterWidth, m.characterWidth);
    hi.ascent = std::max(hi.ascent, m.ascent);
    hi.descent = std::max(hi.descent, m.descent);
  }
  font->minbounds.attributes = font->maxbounds.attributes = 0;
  // No ink bounds are computed from the bitmaps; the box bounds are used for both.
  font->inkMin = font->minbounds;
  font->inkMax = font->maxbounds;
  font->constantWidth = font->minbounds.characterWidth == font->maxbounds.characterWidth;
  return font.release();
}

}  // namespace fl
