// Damaged and hostile font files: truncated, oversized counts and lengths,
// recursive subroutines.  Each loads or fails, quickly and cleanly.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "FontTestSupport.h"
#include "Type1Builder.h"
#include "TestFiles.h"
#include "flint.h"

using namespace fonttest;
using glimmora_test::readFile;
using glimmora_test::TempDir;
using glimmora_test::writeFile;

namespace {

// Times only the read, and checks after it returns, so a reader that never finished would hang
// here and not fail. The caller owns the result, which may be null.
objfnt *readWithin(const std::string &path, double maxSeconds) {
  auto t0 = std::chrono::steady_clock::now();
  objfnt *of = __fl_readtype1(path.c_str(), 4.0f, 0, nullptr);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(s, maxSeconds);
  return of;
}

// First a sound font proves that the builder and reader agree, then fonts with one broken
// structure each must be refused. In the box, numbers over 107 take two bytes: 248, 136 is (248 -
// 247) * 256 + 136 + 108 = 500, 247, 192 is 300, and 251, 192 is -300.
TEST(HostileFonts, Type1SmallFontReadsAndBadStructuresFail) {
  TempDir dir;
  // A 300-unit square: 0 500 hsbw, 100 100 rmoveto, three rlinetos, closepath, endchar.
  std::string box = charstring({num(0), 248, 136, 13, num(100), num(100), 21,     247, 192, num(0), 5,
                                num(0), 247, 192, 5,  251,      192,      num(0), 5,   9,   14});
  std::string path = dir.file("ok.pfa");
  ASSERT_TRUE(writeFile(path, type1Font({charstring({11})}, {{"A", box}})));
  objfnt *of = readWithin(path, 1.0);
  ASSERT_NE(of, nullptr);
  EXPECT_EQ(of->kind, 2);
  chardesc *a = __fl_getchardesc(of, 'A');
  ASSERT_NE(a->data, nullptr);
  // The rmoveto to (100, 100) stores no vertex of its own; the contour starts at the end of the
  // first line, (400, 100), and comes back to (100, 100) last. The leading 1, 4 opens a contour of
  // four vertices and 3 ends the data.
  EXPECT_EQ(std::vector<short>(a->data, a->data + a->datalen / 2),
            (std::vector<short>{1, 4, 400, 100, 400, 400, 100, 400, 100, 100, 3}));
  EXPECT_EQ(a->xadvance, 500);
  // No space in the font: an empty one of width 400 is made.
  chardesc *space = __fl_getchardesc(of, ' ');
  ASSERT_NE(space->data, nullptr);
  EXPECT_EQ(space->data[0], 4);
  EXPECT_EQ(space->xadvance, 400);
  __fl_freeobjfnt(of);

  // These break the font's structure, not a glyph program, so the whole read must fail. An array
  // of one subroutine admits index 0 only, so indexes 1 and -1 test both ends of the range.
  struct Case {
    const char *what;
    std::string font;
  } cases[] = {
      {"no Subrs", type1Font({}, {{"A", box}}, "/NotSubrs 0 array\n")},
      {"subroutine index equal to the count", type1Font({charstring({11})}, {{"A", box}}, "/Subrs 1 array\n", -1, 1)},
      {"negative subroutine index", type1Font({charstring({11})}, {{"A", box}}, "/Subrs 1 array\n", -1, -1)},
      {"subroutine count past the table", type1Font({}, {{"A", box}}, "/Subrs 5000 array\n")},
      {"charstring length past the data", type1Font({}, {{"A", box}}, "", 999999)},
      {"charstring shorter than its four leading bytes", type1Font({}, {{"A", box}}, "", 2)},
      {"no eexec part", "%!PS\n/FontName /X def\n/isFixedPitch false def\n/FontMatrix [0.001 0 0 0.001 0 0] def\n"},
      {"no header", "%!PS\ncurrentfile eexec\n" + eexecHex("dup /Subrs 0 array\n")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(writeFile(dir.file("bad.pfa"), c.font));
    objfnt *of = readWithin(dir.file("bad.pfa"), 1.0);
    EXPECT_EQ(of, nullptr);
    // Runs with the null pointer that a correct reader returned, so it also relies on
    // __fl_freeobjfnt accepting null.
    __fl_freeobjfnt(of);
  }
}

// Faults inside a glyph program, unlike those in the font's structure, must not cost the whole
// font: every case has to load and leave usable data for A.
TEST(HostileFonts, Type1InterpreterStaysInBounds) {
  TempDir dir;
  // In these programs 10 calls a subroutine, 11 returns, 13 sets the bearing and width, 14 ends
  // the glyph, and 255 starts a four-byte integer. The division case builds -2147483648 / -1,
  // whose result does not fit in 32 bits, and the huge curve uses offsets near both ends of that
  // range, far beyond the shorts that hold an outline.
  struct Case {
    const char *what;
    std::vector<std::string> subrs;
    std::string cs;
  } cases[] = {
      {"recursive subroutine", {charstring({num(0), 10, 11})}, charstring({num(0), num(0), 13, num(0), 10, 14})},
      {"mutual recursion",
       {charstring({num(1), 10, 11}), charstring({num(0), 10, 11})},
       charstring({num(0), num(0), 13, num(0), 10, 14})},
      // Each level calls the next twice: exponential work without a bound.
      {"call tree",
       {charstring({num(1), 10, num(1), 10, 11}), charstring({num(0), 10, num(0), 10, 11})},
       charstring({num(0), num(0), 13, num(0), 10, 14})},
      {"pops without pushes", {}, charstring({5, 5, 8, 8, 21, 14})},
      {"return without call", {}, charstring({11, 14})},
      {"missing subroutine", {}, charstring({num(99), 10, 14})},
      {"subroutine index beyond the table", {}, charstring({255, 0, 0, 0x10, 0, 10, 14})},
      {"div by zero and smallest int by -1",
       {},
       charstring({num(5), num(0), 12, 12, 255, 0x80, 0, 0, 0, num(-1), 12, 12, 14})},
      {"many pushes", {}, charstring(std::vector<int>(3000, num(1)))},
      {"truncated number", {}, charstring({num(0), num(0), 13, 255, 1})},
      {"no endchar", {}, charstring({num(0), num(0), 13, num(10), num(10), 5})},
      {"seac of non-accents", {}, charstring({num(0), num(0), num(0), num(65), num(66), 12, 6})},
      {"flex without points", {}, charstring({num(0), num(0), 13, num(0), num(0), num(0), num(3), num(0), 12, 16, 14})},
      {"many line segments",
       {},
       [] {
         std::vector<int> b = {num(0), num(0), 13};
         // Each pass pushes dx = 1 and dy of -1 or 1 in turn, then draws a line, giving a zigzag
         // of 3000 segments that stays within one unit in height.
         for (int i = 0; i < 3000; i++) {
           b.push_back(num(1));
           b.push_back(num(i % 2 ? 1 : -1));
           b.push_back(5);
         }
         b.push_back(14);
         return charstring(b);
       }()},
      {"huge curve",
       {},
       charstring({num(0), num(0), 13, 255, 0x7f, 0, 0, 0, num(0), 255, 0x80, 0, 0, 1, num(0), num(5), num(5), 8, 14})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> subrs = c.subrs;
    ASSERT_TRUE(writeFile(dir.file("h.pfa"), type1Font(subrs, {{"A", c.cs}})));
    // Keeps the reader's complaints about the bad program out of the test log; their wording is
    // not checked.
    testing::internal::CaptureStderr();
    objfnt *of = readWithin(dir.file("h.pfa"), 1.0);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(of, nullptr);
    chardesc *a = __fl_getchardesc(of, 'A');
    ASSERT_NE(a, nullptr);
    // An empty glyph still needs data, because the last word is read next.
    ASSERT_NE(a->data, nullptr);
    // Whatever was drawn is well formed: it walks to its end mark.
    int words = a->datalen / 2;
    // 3 ends an outline that has contours, 4 one without any.
    EXPECT_TRUE(a->data[words - 1] == 3 || a->data[words - 1] == 4);
    // Runs the code that walks the data, so a wrong count inside it would show up here and not
    // only in the end mark.
    __fl_calccharbboxes(of);
    const double id[6] = {1, 0, 0, 1, 0, 0};
    FLoutline *o = __fl_polychartooutline(a, id);
    __fl_freeoutline(o);
    // Comes last, since the outline above was built from a chardesc obtained from this font.
    __fl_freeobjfnt(of);
  }
}

TEST(HostileFonts, TruncatedRealFontsLoadOrFail) {
  TempDir dir;
  ASSERT_TRUE(printableFont(dir.path(), "NimbusSans-Regular", "N"));
  std::string full = readFile(dir.file("N.pfa"));
  // The cuts run from the first hundred bytes to just short of the end, so the data stops in
  // different stages of reading.
  for (size_t cut : {size_t(100), size_t(1500), full.size() / 3, full.size() / 2, full.size() - 600}) {
    ASSERT_TRUE(writeFile(dir.file("t.pfa"), full.substr(0, cut)));
    // Either outcome is accepted; only the time limit is checked, and the result, null or not,
    // goes straight to the release.
    __fl_freeobjfnt(readWithin(dir.file("t.pfa"), 1.0));
  }
}

// The plain text of a printable font's eexec part.
std::string eexecPlain(const std::string &font, size_t &hexStart) {
  size_t at = font.find("currentfile eexec");
  // Passes back the offset of the first hex digit, so the caller can keep the clear text before it
  // and put a new encrypted part in its place.
  at = font.find('\n', at) + 1;
  hexStart = at;
  std::string cipher;
  // Holds the first digit of a pair until the second arrives; -1 means that no digit is waiting.
  int high = -1;
  for (size_t i = at; i < font.size(); i++) {
    int c = font[i], v = isdigit(c)               ? c - '0'
                         : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                         : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                  : -1;
    // Line breaks between the digits are skipped without disturbing a pair they split.
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      cipher += static_cast<char>(high << 4 | v);
      high = -1;
    }
  }
  std::string plain;
  // The standard starting key for eexec encryption.
  unsigned short r = 55665;
  for (unsigned char c : cipher) {
    plain += static_cast<char>(c ^ (r >> 8));
    // The next key depends on the cipher byte, not the decoded one, and keeps 16 bits. The
    // unsigned constants matter: 65535 * 52845 would overflow a signed int.
    r = static_cast<unsigned short>((c + r) * 52845u + 22719u);
  }
  return plain;
}

TEST(HostileFonts, RandomlyDamagedCharstringsLoadOrFail) {
  TempDir dir;
  ASSERT_TRUE(printableFont(dir.path(), "NimbusSans-Regular", "N"));
  std::string font = readFile(dir.file("N.pfa"));
  size_t hexStart = 0;
  std::string plain = eexecPlain(font, hexStart);
  size_t charStrings = plain.find("/CharStrings");
  ASSERT_NE(charStrings, std::string::npos);
  // A fixed seed makes the damage the same on each run, so a failure can be repeated.
  uint32_t seed = 12345;
  // Steps the generator, then drops the low eight bits, which repeat with a short period in a
  // generator of this kind.
  auto rnd = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  int loaded = 0;
  for (int round = 0; round < 30; round++) {
    std::string damaged = plain;
    for (int k = 0; k < 4; k++) {
      // Damage starts at /CharStrings, so everything before it in the encrypted part stays intact.
      size_t at = charStrings + rnd() % (damaged.size() - charStrings);
      damaged[at] = static_cast<char>(rnd());
    }
    // The plain text is damaged and encrypted again, because a byte changed in the cipher text
    // would upset the key for all that follows it.
    std::string out = font.substr(0, hexStart) + eexecHex(damaged);
    ASSERT_TRUE(writeFile(dir.file("r.pfa"), out));
    testing::internal::CaptureStderr();
    objfnt *of = readWithin(dir.file("r.pfa"), 1.0);
    testing::internal::GetCapturedStderr();
    if (of) {
      loaded++;
      __fl_calccharbboxes(of);
      // A scale of 0.02 turns 1000 units into 20 pixels.
      const double t[6] = {0.02, 0, 0, 0.02, 0, 0};
      for (int c = 32; c < 127; c++) {
        chardesc *cd = __fl_getchardesc(of, c);
        // Damage may have removed a character or left it without data, and both count as
        // acceptable.
        if (!cd || !cd->data) continue;
        free(__fl_polychartobm(cd, t, 0.6f));
        __fl_freeoutline(__fl_polychartooutline(cd, t));
      }
      __fl_freeobjfnt(of);
    }
  }
  // Without this, a reader that refused every font would pass.
  EXPECT_GT(loaded, 0) << "some damage falls inside charstrings and the font still loads";
}

TEST(HostileFonts, DamagedFilesInAFontDirectory) {
  TempDir dir;
  // A fonts.dir naming broken files of every kind: lookups fail quietly.
  writeFile(dir.file("a.pcf"),
            "\x01"
            "fcp\xff\xff\xff\xff");
  // Announces five characters but ends inside the first one, before any bitmap row.
  writeFile(dir.file("b.bdf"), "STARTFONT 2.1\nCHARS 5\nSTARTCHAR x\nBBX 2 2 0 0\nBITMAP\n");
  writeFile(dir.file("c.pcf.gz"), "\x1f\x8b\x08\x00junk");
  std::string big(150000, 'x');
  // The signature is split in two because f and c are hex digits and would be taken into the \x01
  // escape.
  big.replace(0, 4,
              "\x01"
              "fcp");
  writeFile(dir.file("d.pcf"), big);  // on demand: a table of contents of nonsense
  writeFile(dir.file("fonts.dir"),
            "4\n"
            "a.pcf -t-a-medium-r-normal--10-100-75-75-c-60-iso8859-1\n"
            "b.bdf -t-b-medium-r-normal--10-100-75-75-c-60-iso8859-1\n"
            "c.pcf.gz -t-c-medium-r-normal--10-100-75-75-c-60-iso8859-1\n"
            "d.pcf -t-d-medium-r-normal--10-100-75-75-c-60-iso8859-1\n");
  FontContext ctx(dir.path());
  ASSERT_TRUE(ctx.ok());
  for (const char *family : {"a", "b", "c", "d"}) {
    std::string name = std::string("-t-") + family + "-medium-r-normal--10-*-*-*-*-*-iso8859-1";
    // Each pattern matches just one line of fonts.dir, so a result of 0 comes from that one broken
    // file.
    EXPECT_EQ(createFont(name.c_str(), 1, 0, 0, 1), 0) << family;
  }
}

}  // namespace
