// Scene file output: header, number formats, strings, binary form,
// indentation, memory buffers, references.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "SoDebugError.h"
#include "SoInput.h"
#include "SoMemoryError.h"
#include "SoOutput.h"
#include "TestClasses.h"
#include "TestFiles.h"

namespace {

// An output into a growing malloc'd buffer.
class MemoryOutput {
 public:
  // The block must come from malloc, because growth passes it to realloc and the destructor hands
  // it to free. The small default makes ordinary texts outgrow the buffer, so growth is exercised
  // along the way.
  explicit MemoryOutput(size_t size = 4) { out.setBuffer(malloc(size), size, realloc); }
  // Growth may have moved the block, so the current pointer is asked from the output instead of
  // being remembered from the constructor.
  ~MemoryOutput() {
    void *p;
    size_t n;
    out.getBuffer(p, n);
    free(p);
  }
  std::string text() {
    void *p;
    size_t n;
    EXPECT_TRUE(out.getBuffer(p, n));
    return std::string(static_cast<char *>(p), n);
  }
  SoOutput out;
};

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override { initTestClasses(); }
};

TEST_F(OutputTest, FirstWriteBringsTheHeaderUnlessCompact) {
  MemoryOutput m;
  m.out.write("Separator");
  EXPECT_EQ(m.text(), "#VRML V1.0 ascii\n\nSeparator");
  // Once per target; again after resetBuffer.
  m.out.write(' ');
  EXPECT_EQ(m.text(), "#VRML V1.0 ascii\n\nSeparator ");
  m.out.resetBuffer();
  m.out.write("X");
  EXPECT_EQ(m.text(), "#VRML V1.0 ascii\n\nX");

  MemoryOutput c;
  c.out.setCompact(TRUE);
  c.out.write("Separator");
  EXPECT_EQ(c.text(), "Separator");
}

// The captureless lambdas convert to plain function pointers, and the argument type in a row picks
// the overload of write. Unsigned types come out in hex (16 gives 0x10) and signed ones in
// decimal, while an unsigned zero is a bare 0. One third shows the precision: six significant
// digits for float, sixteen for double.
TEST_F(OutputTest, NumberFormats) {
  struct Case {
    void (*write)(SoOutput &);
    const char *text;
  };
  const Case cases[] = {
      {[](SoOutput &o) { o.write(255u); }, "0xff"},
      {[](SoOutput &o) { o.write(0u); }, "0"},
      {[](SoOutput &o) { o.write(-12); }, "-12"},
      {[](SoOutput &o) { o.write(static_cast<short>(-2)); }, "-2"},
      {[](SoOutput &o) { o.write(static_cast<unsigned short>(16)); }, "0x10"},
      {[](SoOutput &o) { o.write(-3L); }, "-3"},
      {[](SoOutput &o) { o.write(4096UL); }, "0x1000"},
      {[](SoOutput &o) { o.write(1.0f / 3.0f); }, "0.333333"},
      {[](SoOutput &o) { o.write(1.0 / 3.0); }, "0.3333333333333333"},
      {[](SoOutput &o) { o.write(1.5f); }, "1.5"},
      {[](SoOutput &o) { o.write(1e-7f); }, "1e-07"},
      {[](SoOutput &o) { o.write(100000000.0f); }, "1e+08"},
      {[](SoOutput &o) { o.write(0.0f); }, "0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    MemoryOutput m;
    // Compact mode leaves the header out, so the whole text can be compared with the number alone.
    m.out.setCompact(TRUE);
    c.write(m.out);
    EXPECT_EQ(m.text(), c.text);
  }
}

// Infinities (a too large number in a file reads as one) are written as
// numbers that read back as the same infinity, never as "inf".
TEST_F(OutputTest, InfinitiesAreWrittenSoThatTheyReadBack) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    void (*write)(SoOutput &);
    const char *text;
    double back;
  };
  const Case cases[] = {
      {[](SoOutput &o) { o.write(std::numeric_limits<float>::infinity()); }, "1e999", inf},
      {[](SoOutput &o) { o.write(-std::numeric_limits<float>::infinity()); }, "-1e999", -inf},
      {[](SoOutput &o) { o.write(std::numeric_limits<double>::infinity()); }, "1e999", inf},
      {[](SoOutput &o) { o.write(-std::numeric_limits<double>::infinity()); }, "-1e999", -inf},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    MemoryOutput m;
    m.out.setCompact(TRUE);
    c.write(m.out);
    std::string text = m.text();
    // The exponent 999 lies beyond the range of both float and double, so parsing overflows to
    // infinity with the sign kept.
    EXPECT_EQ(text, c.text);
    SoInput in;
    in.setBuffer(text.data(), text.size());
    float f = 0;
    ASSERT_TRUE(in.read(f));
    EXPECT_EQ(f, static_cast<float>(c.back));
  }
}

TEST_F(OutputTest, StringsEscapeQuotesAndBackslashesAndReadBack) {
  // The value ending in a backslash is the critical one: left unescaped, that backslash would
  // escape the closing quote and the string would run on into the next word.
  const char *values[] = {"plain", "a\"b", "ends in \\", "\\\"", ""};
  for (const char *v : values) {
    SCOPED_TRACE(v);
    MemoryOutput m;
    m.out.setCompact(TRUE);
    m.out.write(SbString(v));
    m.out.write(' ');
    m.out.write(SbName("next"));
    std::string text = m.text();
    SoInput in;
    in.setBuffer(text.data(), text.size());
    SbString back;
    ASSERT_TRUE(in.read(back));
    EXPECT_STREQ(back.getString(), v);
    ASSERT_TRUE(in.read(back));
    EXPECT_STREQ(back.getString(), "next");
  }
  MemoryOutput m;
  m.out.setCompact(TRUE);
  m.out.write(SbString("a\"b\\"));
  EXPECT_EQ(m.text(), "\"a\\\"b\\\\\"");
}

TEST_F(OutputTest, BinaryTextsArePaddedWords) {
  struct Case {
    const char *text;
    size_t bytes;
  };
  // A text takes a 4-byte length word plus its characters rounded up to a multiple of four: 5
  // characters give 4 + 8 = 12, 4 give 4 + 4 = 8 with no terminator added, and the empty text is
  // just its length word.
  const Case cases[] = {{"abcde", 12}, {"abcd", 8}, {"", 4}, {"a", 8}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    MemoryOutput m;
    m.out.setBinary(TRUE);
    m.out.setCompact(TRUE);
    m.out.write(c.text);
    std::string t = m.text();
    ASSERT_EQ(t.size(), c.bytes);
    size_t len = strlen(c.text);
    EXPECT_EQ(static_cast<unsigned char>(t[3]), len);
    EXPECT_EQ(t.substr(4, len), c.text);
    for (size_t i = 4 + len; i < t.size(); i++) EXPECT_EQ(t[i], '\0');
  }
}

TEST_F(OutputTest, BinaryOutputStartsWithItsHeaderAndIsBigEndian) {
  MemoryOutput m;
  m.out.setBinary(TRUE);
  m.out.write(0x01020304);
  m.out.write(1.0f);
  // A short is widened to a 4-byte word with its sign, so -1 gives four ff bytes. The character
  // below also takes a full word but sits in its first byte.
  m.out.write(static_cast<short>(-1));
  m.out.write('Z');
  std::string t = m.text();
  ASSERT_EQ(t.size(), 24u + 16u);
  EXPECT_EQ(t.substr(0, 24), "#Tessarin V2.0 binary  \n");
  EXPECT_EQ(t.substr(24, 4), "\x01\x02\x03\x04");
  EXPECT_EQ(t.substr(28, 4), std::string("\x3f\x80\0\0", 4));
  EXPECT_EQ(t.substr(32, 4), "\xff\xff\xff\xff");
  EXPECT_EQ(t.substr(36, 4), std::string("Z\0\0\0", 4));
  EXPECT_EQ(SoOutput::isBinaryHeader(t.substr(0, 23).c_str()), 2.0f);
}

// The result is the format version, or 0 for an unknown header. An ASCII header may be followed by
// more text, whereas the binary one needs exactly two trailing blanks: none or three are refused.
TEST_F(OutputTest, HeaderTables) {
  EXPECT_EQ(SoOutput::isASCIIHeader("#VRML V1.0 ascii"), 2.0f);
  EXPECT_EQ(SoOutput::isASCIIHeader("#VRML V1.0 ascii more"), 2.0f);
  EXPECT_EQ(SoOutput::isASCIIHeader("#Tessarin V1.0 ascii"), 1.0f);
  EXPECT_EQ(SoOutput::isASCIIHeader("#VRML V2.0 utf8"), 0.0f);
  EXPECT_EQ(SoOutput::isBinaryHeader("#Tessarin V1.0 binary  "), 1.0f);
  EXPECT_EQ(SoOutput::isBinaryHeader("#Tessarin V2.0 binary"), 0.0f);
  EXPECT_EQ(SoOutput::isBinaryHeader("#Tessarin V2.0 binary   "), 0.0f);
}

TEST_F(OutputTest, Indentation) {
  // A level is worth four columns and two levels are folded into a tab, so level 3 is one tab and
  // four spaces.
  const char *expected[] = {"", "    ", "\t", "\t    ", "\t\t"};
  for (int level = 0; level < 5; level++) {
    MemoryOutput m;
    m.out.setCompact(TRUE);
    m.out.incrementIndent(level);
    m.out.indent();
    EXPECT_EQ(m.text(), expected[level]);
  }
  MemoryOutput m;
  m.out.incrementIndent();
  m.out.decrementIndent();
  EXPECT_EQ(m.out.getIndentLevel(), 0);
}

TEST_F(OutputTest, BufferOffsetKeepsLeadingBytes) {
  char *buf = static_cast<char *>(malloc(4));
  memcpy(buf, "0123", 4);
  SoOutput out;
  out.setCompact(TRUE);
  // Needs 11 bytes before anything is written: the buffer grows.
  const char head[] = "0123456789";
  buf = static_cast<char *>(realloc(buf, 10));
  memcpy(buf, head, 10);
  // Offset 10 in a buffer of size 10 leaves no room, which forces growth on the first write. From
  // then on buf may be stale, and the pointer from getBuffer is the one to free.
  out.setBuffer(buf, 10, realloc, 10);
  out.write("tail");
  out.reset();
  void *p;
  size_t n;
  ASSERT_TRUE(out.getBuffer(p, n));
  EXPECT_EQ(n, 14u);
  EXPECT_EQ(std::string(static_cast<char *>(p), n), "0123456789tail");
  // The text is terminated but the terminator is not counted.
  EXPECT_EQ(static_cast<char *>(p)[n], '\0');
  free(p);
}

TEST_F(OutputTest, BufferGrowsByDoubling) {
  MemoryOutput m(4);
  m.out.setCompact(TRUE);
  std::string big(100, 'x');
  m.out.write(big.c_str());
  EXPECT_EQ(m.text(), big);
  // Doubling from 4 goes through 8, 16, 32 and 64 and stops at 128, the first size that holds 100
  // characters.
  EXPECT_EQ(m.out.getBufferSize(), 128u);
  EXPECT_FALSE(m.out.hasWriteError());
}

// Grows once, then refuses.
size_t growCalls = 0;
// Keeps the contract of realloc: when it returns null, the old block is untouched and still valid.
// The counter must be set to 0 beforehand.
void *growOnce(void *p, size_t size) {
  if (growCalls++ > 0) return nullptr;
  return realloc(p, size);
}

TEST_F(OutputTest, FailedGrowthIsReportedNotSilentlyDropped) {
  std::vector<std::string> messages;
  // The handler is process-wide, so the old one is kept and restored at the end; left in place, it
  // would write into a vector that no longer exists.
  SoErrorHandlerCallback *oldCB = SoMemoryError::getHandlerCallback();
  void *oldData = SoMemoryError::getHandlerData();
  SoMemoryError::setHandlerCallback(
      [](const SoError *e, void *d) {
        static_cast<std::vector<std::string> *>(d)->push_back(e->getDebugString().getString());
      },
      &messages);

  growCalls = 0;
  SoOutput out;
  out.setCompact(TRUE);
  out.setBuffer(malloc(4), 4, growOnce);
  out.write("abcdef");     // grows to 8
  out.write("ghijklmno");  // cannot grow: reported
  // One more byte would still fit after the six in the 8-byte buffer, but the earlier failure
  // sticks: the text stays without a gap and no second error is posted.
  out.write("p");          // dropped after the failure
  EXPECT_TRUE(out.hasWriteError());
  EXPECT_EQ(messages.size(), 1u);
  void *p;
  size_t n;
  ASSERT_TRUE(out.getBuffer(p, n));
  // What was written before the failure is still there, and the caller's
  // buffer is still its own to free.
  EXPECT_EQ(std::string(static_cast<char *>(p), n), "abcdef");
  free(p);
  SoMemoryError::setHandlerCallback(oldCB, oldData);
}

TEST_F(OutputTest, ReferenceNumbers) {
  SoOutput out;
  TestNode a, b;
  EXPECT_EQ(out.addReference(&a), 0);
  EXPECT_EQ(out.addReference(&b), 1);
  EXPECT_EQ(out.findReference(&b), 1);
  SoOutput shared(&out);
  EXPECT_EQ(shared.findReference(&a), 0);
  out.reset();
  EXPECT_EQ(out.findReference(&a), -1);
  // Numbering starts over after the reset, so b, which was 1 before, is now 0.
  EXPECT_EQ(out.addReference(&b), 0);
  EXPECT_EQ(out.getStage(), SoOutput::COUNT_REFS);
  out.setStage(SoOutput::WRITE);
  EXPECT_EQ(out.getStage(), SoOutput::WRITE);
}

TEST_F(OutputTest, Files) {
  glimmora_test::TempDir dir;
  std::string path = dir.file("out.iv");
  {
    // The inner scope matters: the output's destructor closes the file, so its buffered text is on
    // disk before readFile looks at it.
    SoOutput out;
    ASSERT_TRUE(out.openFile(path.c_str()));
    EXPECT_NE(out.getFilePointer(), nullptr);
    out.write("Cube");
    out.write(' ');
    out.write(2.5f);
  }
  EXPECT_EQ(glimmora_test::readFile(path), "#VRML V1.0 ascii\n\nCube 2.5");

  std::vector<std::string> messages;
  SoErrorHandlerCallback *oldCB = SoDebugError::getHandlerCallback();
  void *oldData = SoDebugError::getHandlerData();
  SoDebugError::setHandlerCallback(
      [](const SoError *e, void *d) {
        static_cast<std::vector<std::string> *>(d)->push_back(e->getDebugString().getString());
      },
      &messages);
  SoOutput out;
  EXPECT_FALSE(out.openFile((dir.path() + "/no/such/dir/x.iv").c_str()));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Can't open file"), std::string::npos);
  // After a failed open the output still points to standard output.
  EXPECT_EQ(out.getFilePointer(), stdout);
  SoDebugError::setHandlerCallback(oldCB, oldData);
}

}  // namespace
