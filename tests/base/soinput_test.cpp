// Scene file input: tokenizer, headers, sources and search list, binary
// form, references, located read errors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "PipeInput.h"
#include "SoDB.h"
#include "SoDebugError.h"
#include "SoInput.h"
#include "SoOutput.h"
#include "SoReadError.h"
#include "TestClasses.h"
#include "TestFiles.h"

namespace {

using glimmora_test::TempDir;
using glimmora_test::writeFile;

// Collects the messages of one error class while it lives.
template <class ErrorClass>
class ErrorCatcher {
 public:
  ErrorCatcher() {
    oldCB = ErrorClass::getHandlerCallback();
    oldData = ErrorClass::getHandlerData();
    ErrorClass::setHandlerCallback(handler, this);
  }
  ~ErrorCatcher() { ErrorClass::setHandlerCallback(oldCB, oldData); }
  std::vector<std::string> messages;

 private:
  static void handler(const SoError *e, void *data) {
    static_cast<ErrorCatcher *>(data)->messages.push_back(e->getDebugString().getString());
  }
  SoErrorHandlerCallback *oldCB;
  void *oldData;
};

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { initTestClasses(); }
  // An input over a text held by the test.
  void open(const std::string &text) {
    data = text;
    in.setBuffer(data.data(), data.size());
  }
  std::string data;
  SoInput in;
};

std::string nextString(SoInput &in) {
  SbString s;
  if (!in.read(s)) return "<fail>";
  return s.getString();
}

// --- Tokenizer ---

struct IntCase {
  const char *text;
  long value;
  const char *rest;  // what a string read finds next ("" at the end)
};

// Every token case; run once as is and once under a decimal-comma locale.
void checkTokenizer() {
  const IntCase ints[] = {
      {"0x1F", 31, ""}, {"017", 15, ""},    {"089", 0, ""}, {"0X1F", 0, "X1F"},
      {"-5", -5, ""},   {"+12 z", 12, "z"}, {"7,", 7, ","}, {"0", 0, ""},
  };
  for (const IntCase &c : ints) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    SoInput in;
    in.setBuffer(text.data(), text.size());
    long l = 99;
    ASSERT_TRUE(in.read(l));
    EXPECT_EQ(l, c.value);
    SbString rest;
    if (c.rest[0] != '\0') {
      ASSERT_TRUE(in.read(rest));
      EXPECT_STREQ(rest.getString(), c.rest);
    } else {
      EXPECT_TRUE(in.eof());
    }
  }

  struct RealCase {
    const char *text;
    bool ok;
    double value;
    bool consumedAll;
  };
  const RealCase reals[] = {
      {".5", true, 0.5, true},   {"5.", true, 5.0, true}, {"1.5", true, 1.5, true}, {"-2.5e2", true, -250, true},
      {"1E-1", true, 0.1, true}, {"+3", true, 3, true},   {"1e", false, 0, true},   {"-", false, 0, true},
      {".", false, 0, true},     {"1e+", false, 0, true},
  };
  for (const RealCase &c : reals) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    SoInput in;
    in.setBuffer(text.data(), text.size());
    double d = -1;
    EXPECT_EQ(in.read(d) ? true : false, c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(d, c.value);
    }
    if (c.consumedAll) {
      EXPECT_TRUE(in.eof());
    }
  }
  {
    std::string text = "0.1 2";
    SoInput in;
    in.setBuffer(text.data(), text.size());
    float f;
    ASSERT_TRUE(in.read(f));
    EXPECT_FLOAT_EQ(f, 0.1f);
  }

  // Identifiers keep 255 characters; the next token follows all of them.
  {
    std::string text = std::string(300, 'a') + " next";
    SoInput in;
    in.setBuffer(text.data(), text.size());
    SbName n;
    ASSERT_TRUE(in.read(n, TRUE));
    EXPECT_EQ(n.getLength(), 255);
    EXPECT_EQ(nextString(in), "next");
  }
  {
    std::string text = "_ab9{x";
    SoInput in;
    in.setBuffer(text.data(), text.size());
    SbName n;
    ASSERT_TRUE(in.read(n, TRUE));
    EXPECT_EQ(n, SbName("_ab9"));
    char c;
    ASSERT_TRUE(in.read(c));
    EXPECT_EQ(c, '{');
    // A character that cannot start one gives the empty name.
    std::string digits = "9a";
    SoInput in2;
    in2.setBuffer(digits.data(), digits.size());
    ASSERT_TRUE(in2.read(n, TRUE));
    EXPECT_EQ(n.getLength(), 0);
    EXPECT_EQ(nextString(in2), "9a");
  }

  struct StringCase {
    const char *text;
    const char *value;
  };
  const StringCase strings[] = {
      {"\"a\\\"b\"", "a\"b"},  // a\"b
      {"\"a\\b\"", "a\\b"},    // a\b keeps its backslash
      {"\"a\\\\\"", "a\\"},    // a\\ is a string ending in a backslash
      {"foo} bar", "foo}"},   {"\"two words\"", "two words"}, {"\"open", "open"}, {"  # comment\n x", "x"},
  };
  for (const StringCase &c : strings) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    SoInput in;
    in.setBuffer(text.data(), text.size());
    EXPECT_EQ(nextString(in), c.value);
  }
}

TEST_F(InputTest, Tokenizer) { checkTokenizer(); }

TEST_F(InputTest, TokenizerAndWriterIgnoreADecimalCommaLocale) {
  std::string old = setlocale(LC_ALL, nullptr);
  if (setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/setup.sh generates it)";
  }
  // The locale really uses a comma.
  char probe[16];
  snprintf(probe, sizeof probe, "%g", 1.5);
  EXPECT_STREQ(probe, "1,5");

  checkTokenizer();

  SoOutput out;
  char *buf = static_cast<char *>(malloc(8));
  out.setBuffer(buf, 8, realloc);
  out.setCompact(TRUE);
  out.write(1.5f);
  out.write(' ');
  out.write(0.25);
  out.reset();
  void *p;
  size_t n;
  ASSERT_TRUE(out.getBuffer(p, n));
  EXPECT_EQ(std::string(static_cast<char *>(p), n), "1.5 0.25");
  free(p);
  setlocale(LC_ALL, old.c_str());
}

TEST_F(InputTest, LineNumbersCountNewlinesInWhiteSpaceCommentsAndStrings) {
  open("a\n# c\n\"x\ny\"\n b");
  EXPECT_EQ(nextString(in), "a");
  EXPECT_EQ(nextString(in), "x\ny");
  EXPECT_EQ(nextString(in), "b");
  SbString loc;
  in.getLocationString(loc);
  EXPECT_STREQ(loc.getString(), "\tOccurred at line   5 in <user-defined buffer in memory>");
}

TEST_F(InputTest, PutBack) {
  open("xyz");
  char c;
  ASSERT_TRUE(in.get(c));
  in.putBack(c);
  ASSERT_TRUE(in.get(c));
  EXPECT_EQ(c, 'x');
  in.putBack("AB");
  EXPECT_EQ(nextString(in), "AByz");
  EXPECT_EQ(in.getNumBytesRead(), 3u);

  // The end-of-input character cannot be put back.
  EXPECT_FALSE(in.get(c));
  in.putBack(c);
  EXPECT_FALSE(in.get(c));
}

// --- Headers ---

TEST_F(InputTest, HeaderVersions) {
  struct Case {
    const char *text;
    float version;
    bool binary;
  };
  const Case cases[] = {
      {"#VRML V1.0 ascii extra\nFoo", 2.0f, false},
      {"#Tessarin V1.0 ascii\nFoo", 1.0f, false},
      {"#Tessarin V2.0 ascii\nFoo", 2.0f, false},
      {"Foo {}", 2.0f, false},
      // Without its two blanks the binary line is no header: swallowed.
      {"#Tessarin V2.0 binary\nFoo", 2.0f, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    SoInput in;
    std::string text = c.text;
    in.setBuffer(text.data(), text.size());
    EXPECT_EQ(in.getVersion(), c.version);
    EXPECT_EQ(in.isBinary() ? true : false, c.binary);
    EXPECT_EQ(in.isValidFile(), 2 * (c.version == 2.0f) + (c.version == 1.0f));
    EXPECT_EQ(nextString(in), "Foo");
  }
}

TEST_F(InputTest, FileWithoutValidHeaderFailsWithLocatedError) {
  TempDir dir;
  std::string path = dir.file("bad.iv");
  ASSERT_TRUE(writeFile(path, "#Tessarin V2.0 binary\nFoo {}\n"));
  ErrorCatcher<SoReadError> errors;
  ASSERT_TRUE(in.openFile(path.c_str()));
  EXPECT_EQ(in.isValidFile(), 0);
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_EQ(errors.messages[0],
            "Tessarin read error: File does not have a valid header string\n"
            "\tOccurred at line   2 in " +
                path);
  // Every later read fails.
  EXPECT_EQ(nextString(in), "<fail>");

  // A file starting directly with a node fails too.
  ASSERT_TRUE(writeFile(path, "Foo {}\n"));
  ASSERT_TRUE(in.openFile(path.c_str()));
  EXPECT_EQ(nextString(in), "<fail>");
  EXPECT_EQ(errors.messages.size(), 2u);
}

TEST_F(InputTest, CommentIntoEndOfInput) {
  ErrorCatcher<SoReadError> errors;
  open("Foo # trailing");
  EXPECT_EQ(nextString(in), "Foo");
  EXPECT_EQ(nextString(in), "<fail>");
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_EQ(errors.messages[0].rfind("Tessarin read error: EOF reached before end of comment\n"
                                     "\tOccurred at line",
                                     0),
            0u);

  // A last comment ending in a newline is fine.
  open("Foo # trailing\n");
  EXPECT_EQ(nextString(in), "Foo");
  EXPECT_EQ(nextString(in), "<fail>");
  EXPECT_EQ(errors.messages.size(), 1u);
}

// --- Numbers where they lie and character by character ---

// What reading a text number by number gives: per token the result of the
// number read (success, and the value's bytes) and the string that follows
// it up to the next blank. Each token of the text is followed by " ; ".
template <class T>
std::string transcript(SoInput &src, int tokens) {
  std::string out;
  for (int i = 0; i < tokens; i++) {
    T v{};
    const bool ok = src.read(v);
    out += ok ? "ok " : "fail ";
    if (ok) {
      unsigned char bytes[sizeof(T)];
      memcpy(bytes, &v, sizeof v);
      char hex[3];
      for (unsigned char b : bytes) {
        snprintf(hex, sizeof hex, "%02x", b);
        out += hex;
      }
    }
    SbString rest;
    out += src.read(rest) ? std::string(" [") + rest.getString() + "]\n" : " <end>\n";
    if (rest == ";") continue;
    SbString semicolon;  // the rest of the token was read: then its ";"
    if (!src.read(semicolon) || semicolon != ";") out += "<lost>\n";
  }
  return out;
}

// What `read` makes of the text fed to an input through a pipe that a
// thread fills: a stream whose own buffer the reader takes its tokens from,
// or (unbuffered) one it reads character by character, its general path.
template <class Read>
std::string throughPipe(const std::string &text, bool unbuffered, Read read) {
  return glimmora_test::readThroughPipe(text, unbuffered, read, std::string("<no pipe>"));
}

// The same text read from memory (numbers converted where they lie) and
// from a pipe, in place and character by character, for numbers of type T.
template <class T>
void expectSameFromMemoryAndStream(const std::vector<std::string> &tokens) {
  std::string text = "#Tessarin V2.0 ascii\n";
  for (const std::string &t : tokens) text += t + " ; ";
  SoInput mem;
  mem.setBuffer(text.data(), text.size());
  const std::string fromMemory = transcript<T>(mem, static_cast<int>(tokens.size()));
  auto read = [&](SoInput &src) { return transcript<T>(src, static_cast<int>(tokens.size())); };
  EXPECT_EQ(fromMemory, throughPipe(text, false, read));
  EXPECT_EQ(fromMemory, throughPipe(text, true, read));
}

const std::vector<std::string> &numberForms() {
  static const std::vector<std::string> forms = {
      // integers of every base, signs, bounds and overflow
      "0",
      "7",
      "-5",
      "+12",
      "0x1F",
      "0xff",
      "0xAbC",
      "0XFF",
      "017",
      "089",
      "0789",
      "00",
      "-0",
      "+0",
      "+0x10",
      "-0x10",
      "0x",
      "0xg",
      "-",
      "+",
      "--1",
      "+-1",
      "12abc",
      "1,2",
      "2147483647",
      "2147483648",
      "-2147483649",
      "4294967295",
      "4294967296",
      "65535",
      "65536",
      "70000",
      "-70000",
      "9223372036854775807",
      "9223372036854775808",
      "-9223372036854775808",
      "-9223372036854775809",
      "18446744073709551615",
      "18446744073709551616",
      "99999999999999999999",
      "999999999999999999",
      "1000000000000000000",
      "0000000000000000000000012",
      "0x7fffffffffffffff",
      "0x8000000000000000",
      "0xffffffffffffffff",
      "0x10000000000000000",
      "0x000000000000000000001",
      "0777777777777777777777",
      "01777777777777777777777",
      "02000000000000000000000",
      std::string(126, '9'),
      std::string(127, '9'),
      std::string(128, '9'),
      std::string(130, '0'),
      "0x" + std::string(125, 'f'),
      "0x" + std::string(126, 'f'),
      // reals: every part of the grammar, exact and inexact, range ends
      "1.5",
      "-2.5e2",
      ".5",
      "5.",
      "+3",
      "1E-1",
      "0.1",
      "-0.0",
      "+.5",
      "-.5e-3",
      "00.0012",
      "1.5.5",
      "1e5.5",
      "1e",
      "1e+",
      "1e-",
      ".",
      "-.",
      "+.",
      ".e1",
      "1e5",
      "7e+3",
      "7E03",
      "1e22",
      "1e23",
      "1e-22",
      "1e-23",
      "123456789",
      "9007199254740992",
      "9007199254740993",
      "9007199254740995",
      "0.1234567890123456789",
      "1234567890123456789",
      "12345678901234567890",
      "123456789012345678901234",
      "1e308",
      "1.8e308",
      "1e309",
      "1e-320",
      "1e-400",
      "4.9e-324",
      "2.2250738585072014e-308",
      "0.000001",
      "3.4028235e38",
      "3.4028236e38",
      "3.5e38",
      "1.17549435e-38",
      "1e-45",
      "1e-46",
      "0.3",
      "2.675",
      "1.0000000000000002",
      "0e999999",
      "1e0000000000000000000001",
      "1e99999999999",
      "-1e-99999999999",
      "8.589973e9",
      "16777217",
      "0.30000000000000004",
      "4.35",
      "0.1e1",
      "100e-2",
      "1.00000000000000000000000000001",
      // the ends of the short form (a mantissa of at most 19 digits, no
      // exponent): 19 and 20 digits, 2^53 and 2^53 + 1 as digits with a
      // point, 2^24 and past it, tiny and denormal values, the point last
      "1234567890.123456789",
      "1234567890.1234567890",
      "9999999999.999999999",
      "0.9999999999999999999",
      "0.99999999999999999999",
      "900719925474099.2",
      "900719925474099.3",
      "-900719925474099.3",
      "9007199254740992.0",
      "16777216.0",
      "16777217.0",
      "16777217.000000001",
      "1677721.75",
      "0.0000000000000000000001",
      "0.000000000000000000001",
      "0.00000000000000000000001",
      "0.000000000000000000000000000000000000000000001401298464324817",
      "0.000000000000000000000000000000000000011754942",
      "-0.000",
      "0.",
      "-12.",
      "5.e3",
      "1.5E3",
      "1.5e",
      "1.5x",
      "-12.345",
      "0.565",
      "0.000000000000000000000000000001",
      std::string(125, '1') + ".5",
      "1." + std::string(126, '0'),
      // longer than a number may be, its exponent out of range
      "5.5" + std::string(60, '6') + "e" + std::string(90, '6'),
      "-1." + std::string(100, '2') + "e-" + std::string(60, '9'),
  };
  return forms;
}

TEST(InputNumbers, EveryFormReadsAlikeFromMemoryAndFromAStream) {
  const std::vector<std::string> &forms = numberForms();
  expectSameFromMemoryAndStream<long>(forms);
  expectSameFromMemoryAndStream<int>(forms);
  expectSameFromMemoryAndStream<short>(forms);
  expectSameFromMemoryAndStream<unsigned long>(forms);
  expectSameFromMemoryAndStream<unsigned int>(forms);
  expectSameFromMemoryAndStream<unsigned short>(forms);
  expectSameFromMemoryAndStream<double>(forms);
  expectSameFromMemoryAndStream<float>(forms);
}

// What the forms mean, fixed: the conversions of the C library in the C
// locale (base detection for integers, overflow to the limits; reals
// rounded correctly as doubles, then narrowed for floats).
TEST(InputNumbers, ValuesAreTheCLibrarysConversions) {
  struct IntCase {
    const char *text;
    long value;
  };
  const IntCase ints[] = {{"0x1F", 31},
                          {"0xAbC", 0xabc},
                          {"017", 15},
                          {"0789", 7},
                          {"-0x10", -16},
                          {"+12", 12},
                          {"9223372036854775807", 9223372036854775807L},
                          {"9223372036854775808", 9223372036854775807L},
                          {"-9223372036854775809", -9223372036854775807L - 1},
                          {"0xffffffffffffffff", 9223372036854775807L},
                          {"0000000000000000000000012", 10}};
  for (const IntCase &c : ints) {
    SCOPED_TRACE(c.text);
    std::string text = std::string(c.text) + " ";
    SoInput in;
    in.setBuffer(text.data(), text.size());
    long l = 0;
    ASSERT_TRUE(in.read(l));
    EXPECT_EQ(l, c.value);
  }
  for (const std::string &form : numberForms()) {
    SCOPED_TRACE(form);
    std::string text = form + " ";
    SoInput in;
    in.setBuffer(text.data(), text.size());
    double d = 0;
    if (!in.read(d)) continue;
    const size_t used = in.getNumBytesRead();
    const std::string token = text.substr(0, used);
    double expected = strtod(token.c_str(), nullptr);  // the test runs in the C locale
    EXPECT_EQ(memcmp(&d, &expected, sizeof d), 0) << d << " vs " << expected;
    SoInput again;
    again.setBuffer(text.data(), text.size());
    float f = 0;
    ASSERT_TRUE(again.read(f));
    const float narrowed = static_cast<float>(expected);
    EXPECT_EQ(memcmp(&f, &narrowed, sizeof f), 0);
  }
}

// Random numbers of every shape, read from memory and from a stream.
TEST(InputNumbers, RandomFormsReadAlikeFromMemoryAndFromAStream) {
  std::mt19937 random(20240917u);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto digits = [&](int count) {
    std::string d;
    for (int i = 0; i < count; i++) d += static_cast<char>('0' + pick(10));
    return d;
  };
  std::vector<std::string> forms;
  for (int i = 0; i < 6000; i++) {
    std::string t;
    const int sign = pick(4);
    if (sign == 1) t += '-';
    if (sign == 2) t += '+';
    switch (pick(5)) {
      case 0:  // integers, octal and hexadecimal among them
        t += pick(3) == 0 ? "0" : "";
        t += digits(1 + pick(pick(2) ? 8 : 24));
        break;
      case 1:
        t += "0x";
        for (int k = 1 + pick(18); k > 0; k--) t += "0123456789abcdefABCDEF"[pick(22)];
        break;
      default: {  // reals
        t += digits(pick(pick(2) ? 6 : 22));
        if (pick(4)) t += '.' + digits(pick(pick(2) ? 8 : 24));
        if (pick(3) == 0) {
          t += pick(2) ? 'e' : 'E';
          const int es = pick(3);
          if (es == 1) t += '-';
          if (es == 2) t += '+';
          t += digits(pick(4));
        }
      }
    }
    if (pick(10) == 0) t += "xyz"[pick(3)];
    forms.push_back(t);
  }
  expectSameFromMemoryAndStream<long>(forms);
  expectSameFromMemoryAndStream<unsigned long>(forms);
  expectSameFromMemoryAndStream<double>(forms);
  expectSameFromMemoryAndStream<float>(forms);
}

// Comments and white space skipped in bulk count their lines as one
// character at a time does, also when a comment runs to the end.
TEST(InputNumbers, CommentsAndLinesAlikeFromMemoryAndFromAStream) {
  std::vector<std::string> forms;
  for (int i = 0; i < 200; i++)
    forms.push_back(std::to_string(i) + (i % 3 == 0 ? "\n# note " + std::to_string(i) + "\n\t\n" : "\n"));
  expectSameFromMemoryAndStream<long>(forms);
  std::string text = "1 # one\n\n# two\n 2 #three";
  SoInput in;
  in.setBuffer(text.data(), text.size());
  long a = 0, b = 0;
  ASSERT_TRUE(in.read(a));
  ASSERT_TRUE(in.read(b));
  EXPECT_EQ(b, 2);
  SbString where;
  in.getLocationString(where);
  EXPECT_NE(strstr(where.getString(), "line   4"), nullptr) << where.getString();
}

// --- Names and strings where they lie ---

// What reading a text name by name gives: each identifier (every third one
// put back and read again as a string), and a string where no identifier
// starts; then the line reached.
std::string nameTranscript(SoInput &src) {
  std::string out;
  for (int i = 0; i < 100000; i++) {
    SbName n;
    if (!src.read(n, TRUE)) break;
    if (!!n) {
      out += "N:" + std::string(n.getString()) + "\n";
      if (i % 3 != 0) continue;
      src.putBack(n.getString());
    }
    SbString s;
    if (!src.read(s)) break;
    out += "S:" + std::string(s.getString()) + "\n";
  }
  SbString where;
  src.getLocationString(where);
  return out + "line " + std::to_string(atoi(strstr(where.getString(), "line") + 5));
}

// Identifiers of every length up to past the limit, quoted strings with
// and without escapes and lines, unquoted strings with braces and periods,
// comments: the same read from memory, from a regular file's blocks and
// from a pipe (in place and character by character), whatever token
// straddles the end of what lies in place.
TEST(InputNames, NamesAndStringsReadAlikeFromEverySource) {
  std::mt19937 random(77u);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char *pieces[] = {"\"quoted words\"",
                          "\"a\\\"b\"",
                          "\"two\nlines\"",
                          "\"back\\slash\"",
                          "foo}",
                          "{",
                          "}",
                          "[1,",
                          "2]",
                          "USE.x",
                          "n.translation",
                          "# comment line\n",
                          "12abc",
                          "-7",
                          "\"\"",
                          "x+3",
                          "a.b.c"};
  std::string text = "#Tessarin V2.0 ascii\n";
  while (text.size() < 200 * 1024) {
    if (pick(3) == 0) {
      text += pieces[pick(static_cast<int>(sizeof pieces / sizeof pieces[0]))];
    } else {
      const int length = pick(8) == 0 ? 200 + pick(120) : 1 + pick(14);
      text += "_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"[pick(53)];
      for (int k = 1; k < length; k++)
        text += "_0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"[pick(63)];
    }
    text += pick(5) == 0 ? "\n    " : pick(2) ? " " : "\t";
  }
  text += "end";
  SoInput mem;
  mem.setBuffer(text.data(), text.size());
  const std::string fromMemory = nameTranscript(mem);
  EXPECT_NE(fromMemory.find("S:quoted words\n"), std::string::npos);
  EXPECT_NE(fromMemory.find("N:end\n"), std::string::npos);
  EXPECT_EQ(fromMemory, throughPipe(text, false, nameTranscript));
  EXPECT_EQ(fromMemory, throughPipe(text, true, nameTranscript));

  TempDir dir;
  const std::string path = dir.file("names.iv");
  ASSERT_TRUE(writeFile(path, text));
  SoInput file;
  ASSERT_TRUE(file.openFile(path.c_str()));
  EXPECT_EQ(fromMemory, nameTranscript(file));
}

// Words of 1 to 40 characters, and beside each the same word with one
// byte changed at every position (a look-up that compared only some of the
// bytes would give one for another), each after a blank, a tab or a line's
// end and indentation: every word is read as written, from memory, from a
// file and from a pipe.
TEST(InputNames, WordsDifferingInOneByteStayApart) {
  std::string text = "#Tessarin V2.0 ascii\n";
  std::string expected;
  const char *between[] = {" ", "\t", "\n    ", "\n  ", "\n\t", "\n           "};
  int k = 0;
  for (size_t len = 1; len <= 40; len++) {
    std::string base;
    for (size_t i = 0; i < len; i++)
      base += "abcdefghijklmnopqrstuvwxyz_ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[(i * 7) % 63];
    for (size_t at = 0; at <= len; at++) {
      std::string word = base;
      if (at < len) word[at] = at == 0 ? 'Z' : '9';
      text += word + between[k++ % 6];
      expected += "N:" + word + "\n";
    }
  }
  text += "{";
  auto words = [](SoInput &src) {
    std::string out;
    SbName n;
    while (src.read(n, TRUE) && !!n) out += "N:" + std::string(n.getString()) + "\n";
    return out;
  };
  SoInput mem;
  mem.setBuffer(text.data(), text.size());
  EXPECT_EQ(words(mem), expected);
  EXPECT_EQ(throughPipe(text, false, words), expected);
  TempDir dir;
  const std::string path = dir.file("words.iv");
  ASSERT_TRUE(writeFile(path, text));
  SoInput file;
  ASSERT_TRUE(file.openFile(path.c_str()));
  EXPECT_EQ(words(file), expected);
}

// What readIfOneOf takes and leaves: each character it gives is one of the
// pair (taken) or the start of the next word (left to be read again),
// then the line the input has reached.
std::string takenTranscript(SoInput &src) {
  std::string out;
  for (int i = 0; i < 200000; i++) {
    char c;
    if (!src.readIfOneOf(c, '=', '[')) {
      out += "END";
      break;
    }
    if (c == '=' || c == '[') {
      out += c;
      continue;
    }
    SbString word;
    if (!src.read(word)) break;
    out += "<" + std::string(word.getString()) + ">";
  }
  SbString where;
  src.getLocationString(where);
  return out + " line " + std::to_string(atoi(strstr(where.getString(), "line") + 5));
}

TEST(InputTakenCharacters, OnlyThePairIsTakenFromEverySource) {
  const char *small = "#Tessarin V2.0 ascii\na = b [ c\n  =d # note\n[e ~f =";
  SoInput one;
  one.setBuffer(small, strlen(small));
  const std::string smallTranscript = takenTranscript(one);
  EXPECT_EQ(smallTranscript.substr(0, smallTranscript.find(' ')), "<a>=<b>[<c>=<d>[<e><~f>=END");

  std::mt19937 random(5u);
  const char *pieces[] = {"=", "[", "]", "~", "word", "x=y", "[1,", "# c\n", "\n    ", "  ", "\t"};
  std::string text = "#Tessarin V2.0 ascii\n";
  while (text.size() < 200 * 1024) {
    text += pieces[random() % (sizeof pieces / sizeof pieces[0])];
    text += random() % 3 == 0 ? "\n" : " ";
  }
  text += "last =";
  SoInput mem;
  mem.setBuffer(text.data(), text.size());
  const std::string fromMemory = takenTranscript(mem);
  EXPECT_NE(fromMemory.find("<last>=END"), std::string::npos);
  EXPECT_EQ(fromMemory, throughPipe(text, false, takenTranscript));
  EXPECT_EQ(fromMemory, throughPipe(text, true, takenTranscript));

  TempDir dir;
  const std::string path = dir.file("taken.iv");
  ASSERT_TRUE(writeFile(path, text));
  SoInput file;
  ASSERT_TRUE(file.openFile(path.c_str()));
  EXPECT_EQ(fromMemory, takenTranscript(file));
}

// A word put back is read again from where it lies; text that is not what
// was just read is read from the put-back text, and what follows after it.
TEST_F(InputTest, PutBackWordsReadAgain) {
  open("alpha beta gamma");
  SbName n;
  ASSERT_TRUE(in.read(n, TRUE));
  EXPECT_EQ(n, SbName("alpha"));
  in.putBack("alpha");
  ASSERT_TRUE(in.read(n, TRUE));
  EXPECT_EQ(n, SbName("alpha"));
  in.putBack("other");
  EXPECT_EQ(nextString(in), "other");
  EXPECT_EQ(nextString(in), "beta");
  // Put back after a string read; then an identifier read over it stops
  // at the period.
  open("left.right next");
  EXPECT_EQ(nextString(in), "left.right");
  in.putBack(".right");
  char c;
  ASSERT_TRUE(in.read(c));
  EXPECT_EQ(c, '.');
  ASSERT_TRUE(in.read(n, TRUE));
  EXPECT_EQ(n, SbName("right"));
  EXPECT_EQ(nextString(in), "next");
}

// --- Files, search list, trust ---

class FileInputTest : public InputTest {
 protected:
  void TearDown() override {
    SoInput::clearDirectories();
    SoInput::addDirectoryLast(".");
    SoInput::setFileAccessCallback(nullptr, nullptr);
  }
  TempDir dir;
};

TEST_F(FileInputTest, SearchListFindsFilesInOrder) {
  ASSERT_TRUE(writeFile(dir.file("scene.iv"), "#VRML V1.0 ascii\nHello\n"));
  SoInput::addDirectoryFirst("/nonexistent-dir");
  SoInput::addDirectoryLast(dir.path().c_str());
  ASSERT_TRUE(in.openFile("scene.iv"));
  EXPECT_EQ(std::string(in.getCurFileName()), dir.path() + "/scene.iv");
  EXPECT_NE(in.getCurFile(), nullptr);
  EXPECT_EQ(nextString(in), "Hello");

  ErrorCatcher<SoReadError> errors;
  EXPECT_FALSE(in.openFile("missing.iv"));
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_EQ(errors.messages[0].rfind("Tessarin read error: Can't open file \"missing.iv\" for reading", 0), 0u);
  EXPECT_FALSE(in.openFile("missing.iv", TRUE));
  EXPECT_EQ(errors.messages.size(), 1u);

  SoInput::removeDirectory(dir.path().c_str());
  EXPECT_FALSE(in.openFile("scene.iv", TRUE));
}

TEST_F(FileInputTest, EnvironmentDirectoriesSplitAtColonsAndBlanks) {
  SoInput::clearDirectories();
  setenv("GLIMMORA_TEST_DIRS", "a:b c\t::d", 1);
  SoInput::addDirectoryLast("z");
  SoInput::addEnvDirectoriesFirst("GLIMMORA_TEST_DIRS");
  SoInput::addEnvDirectoriesLast("GLIMMORA_TEST_UNSET_VARIABLE");
  const SbPList &dirs = SoInput::getDirectories();
  std::vector<std::string> got;
  for (int i = 0; i < dirs.getLength(); i++) got.push_back(static_cast<const SbString *>(dirs.get(i))->getString());
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c", "d", "z"}));
  unsetenv("GLIMMORA_TEST_DIRS");
}

TEST_F(FileInputTest, PushedFileReturnsToTheIncludingOneWithLocation) {
  ASSERT_TRUE(writeFile(dir.file("outer.iv"), "#VRML V1.0 ascii\nA\nB\n"));
  ASSERT_TRUE(writeFile(dir.file("inner.iv"), "#VRML V1.0 ascii\n\nX\n"));
  SoInput::addDirectoryFirst(dir.path().c_str());
  ASSERT_TRUE(in.openFile("outer.iv"));
  EXPECT_EQ(nextString(in), "A");
  ASSERT_TRUE(in.pushFile("inner.iv"));
  EXPECT_EQ(nextString(in), "X");
  SbString loc;
  in.getLocationString(loc);
  EXPECT_EQ(std::string(loc.getString()), "\tOccurred at line   3 in " + dir.path() +
                                              "/inner.iv\n\tIncluded at line   2 in " + dir.path() + "/outer.iv");
  EXPECT_EQ(nextString(in), "B");

  ErrorCatcher<SoDebugError> errors;
  EXPECT_FALSE(in.pushFile("nope.iv"));
  ASSERT_EQ(errors.messages.size(), 1u);
  EXPECT_NE(errors.messages[0].find("SoInput::pushFile"), std::string::npos);
}

SbBool allowInDir(const SoInput *, const char *, const char *fullName, void *data) {
  const std::string &dir = *static_cast<std::string *>(data);
  return strncmp(fullName, dir.c_str(), dir.size()) == 0 && strstr(fullName, "..") == nullptr;
}

TEST_F(FileInputTest, UntrustedSourcesOpenOnlyWhatTheApplicationAllows) {
  ASSERT_TRUE(writeFile(dir.file("ok.iv"), "#VRML V1.0 ascii\nOk\n"));
  SoInput::addDirectoryFirst(dir.path().c_str());
  open("Downloaded");
  in.setTrusted(FALSE);
  EXPECT_FALSE(in.isTrusted());
  ErrorCatcher<SoDebugError> debug;
  EXPECT_FALSE(in.pushFile("ok.iv"));
  EXPECT_FALSE(in.pushFile("/etc/passwd"));

  std::string allowed = dir.path() + "/";
  SoInput::setFileAccessCallback(allowInDir, &allowed);
  EXPECT_FALSE(in.pushFile("/etc/passwd"));
  ASSERT_TRUE(in.pushFile("ok.iv"));
  // What an untrusted source includes is untrusted as well.
  EXPECT_FALSE(in.isTrusted());
  EXPECT_EQ(nextString(in), "Ok");
  EXPECT_EQ(nextString(in), "Downloaded");

  // A trusted input is not restricted.
  SoInput trusted;
  EXPECT_TRUE(trusted.isTrusted());
  EXPECT_TRUE(trusted.openFile("ok.iv"));
}

TEST_F(FileInputTest, FilePointerSource) {
  std::string path = dir.file("fp.iv");
  ASSERT_TRUE(writeFile(path, "#Tessarin V2.0 ascii\n 42 -1.25"));
  FILE *fp = fopen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  in.setFilePointer(fp);
  EXPECT_STREQ(in.getCurFileName(), "<user-defined file pointer>");
  int i;
  float f;
  ASSERT_TRUE(in.read(i));
  ASSERT_TRUE(in.read(f));
  EXPECT_EQ(i, 42);
  EXPECT_EQ(f, -1.25f);
  EXPECT_FALSE(in.read(i));
  EXPECT_TRUE(in.eof());
  in.closeFile();
  fclose(fp);  // never closed by the input
}

// A regular file is read in blocks: numbers, comments and put-back
// characters that straddle a block's end read exactly as from memory, line
// numbers included.
TEST_F(FileInputTest, FileBlocksReadLikeMemory) {
  const char *forms[] = {"1.5", "-2.5e2", ".5", "5.", "+3", "1E-1", "0.1", "-0", "123456789", "7e+3"};
  std::string body;
  int count = 0;
  for (int i = 0; body.size() < 300 * 1024; i++) {
    body += forms[i % 10];
    body += (i % 7 == 0) ? "\n" : (i % 13 == 0) ? " # note\n" : " ";
    count++;
  }
  const std::string text = "#Tessarin V2.0 ascii\n" + body + "end";
  std::string path = dir.file("numbers.iv");
  ASSERT_TRUE(writeFile(path, text));

  auto readAll = [&](SoInput &src, std::vector<double> &out, int &line) {
    for (int i = 0; i < count; i++) {
      double d;
      if (!src.read(d)) return false;
      out.push_back(d);
    }
    SbString rest;
    if (!src.read(rest) || rest != "end") return false;
    SbString where;
    src.getLocationString(where);
    line = atoi(strstr(where.getString(), "line ") + 5);
    return true;
  };
  std::vector<double> fromMemory, fromFile;
  int memoryLine = 0, fileLine = 0;
  SoInput mem;
  mem.setBuffer(text.data(), text.size());
  ASSERT_TRUE(readAll(mem, fromMemory, memoryLine));
  ASSERT_TRUE(in.openFile(path.c_str()));
  ASSERT_TRUE(readAll(in, fromFile, fileLine));
  EXPECT_EQ(fromFile, fromMemory);
  EXPECT_EQ(fileLine, memoryLine);
  EXPECT_EQ(fromMemory[1], -250.0);
  EXPECT_TRUE(in.eof());
}

// A file pointer the application hands in is left just after what was
// read, whatever the input read ahead.
TEST_F(FileInputTest, FilePointerIsLeftAfterWhatWasRead) {
  std::string path = dir.file("fp.iv");
  ASSERT_TRUE(writeFile(path, "#Tessarin V2.0 ascii\n 42 rest of it"));
  FILE *fp = fopen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  in.setFilePointer(fp);
  int i;
  ASSERT_TRUE(in.read(i));
  EXPECT_EQ(i, 42);
  in.closeFile();
  char rest[32] = {};
  ASSERT_NE(fgets(rest, sizeof rest, fp), nullptr);
  EXPECT_STREQ(rest, " rest of it");
  fclose(fp);
}

// --- References ---

TEST_F(InputTest, ReferencesNameObjectsAndStayPerSource) {
  auto *node = new TestNode;
  node->ref();
  open("#Tessarin V1.0 ascii\n x");
  EXPECT_EQ(in.getVersion(), 1.0f);
  in.addReference("_12", node);
  EXPECT_EQ(node->getName().getLength(), 0);
  EXPECT_EQ(in.findReference("_12"), node);
  in.addReference("cube+3", node);
  EXPECT_EQ(node->getName(), SbName("cube"));
  EXPECT_EQ(in.findReference("cube+3"), node);
  in.addReference("+1", node);
  EXPECT_EQ(node->getName(), SbName("cube"));

  // Another input built on this one sees its names.
  SoInput shared(&in);
  std::string text = "y";
  shared.setBuffer(text.data(), text.size());
  EXPECT_EQ(shared.findReference("cube+3"), node);
  SoInput other;
  EXPECT_EQ(other.findReference("cube+3"), nullptr);

  in.removeReference("cube+3");
  EXPECT_EQ(in.findReference("cube+3"), nullptr);
  node->unref();
}

// --- Binary ---

// A binary scene in memory, written by the writer.
std::string binaryScene(void (*body)(SoOutput &)) {
  SoOutput out;
  void *buf = malloc(16);
  out.setBuffer(buf, 16, realloc);
  out.setBinary(TRUE);
  body(out);
  void *p;
  size_t n;
  out.getBuffer(p, n);
  std::string s(static_cast<char *>(p), n);
  free(p);
  return s;
}

void writeAllKinds(SoOutput &out) {
  out.write("Separator");
  out.write(-7);
  out.write(0xfffffffeu);
  out.write(static_cast<short>(-2));
  out.write(static_cast<unsigned short>(65535));
  out.write(1.5f);
  out.write(1.0 / 3.0);
  out.write('c');
  out.write(SbString("a\"b\\"));
  int32_t l[3] = {1, -2, 3};
  float f[2] = {0.5f, -0.25f};
  double d[2] = {1e100, -2.5};
  out.writeBinaryArray(l, 3);
  out.writeBinaryArray(f, 2);
  out.writeBinaryArray(d, 2);
  out.write("");
}

void readAllKinds(SoInput &in) {
  EXPECT_TRUE(in.isBinary());
  EXPECT_EQ(in.getVersion(), 2.0f);
  SbName name;
  ASSERT_TRUE(in.read(name, TRUE));
  EXPECT_EQ(name, SbName("Separator"));
  int i;
  unsigned int u;
  short s;
  unsigned short us;
  float f;
  double d;
  char c;
  ASSERT_TRUE(in.read(i));
  EXPECT_EQ(i, -7);
  ASSERT_TRUE(in.read(u));
  EXPECT_EQ(u, 0xfffffffeu);
  ASSERT_TRUE(in.read(s));
  EXPECT_EQ(s, -2);
  ASSERT_TRUE(in.read(us));
  EXPECT_EQ(us, 65535);
  ASSERT_TRUE(in.read(f));
  EXPECT_EQ(f, 1.5f);
  ASSERT_TRUE(in.read(d));
  EXPECT_EQ(d, 1.0 / 3.0);
  ASSERT_TRUE(in.read(c));
  EXPECT_EQ(c, 'c');
  SbString str;
  ASSERT_TRUE(in.read(str));
  EXPECT_STREQ(str.getString(), "a\"b\\");
  int32_t l[3];
  float fa[2];
  double da[2];
  ASSERT_TRUE(in.readBinaryArray(l, 3));
  ASSERT_TRUE(in.readBinaryArray(fa, 2));
  ASSERT_TRUE(in.readBinaryArray(da, 2));
  EXPECT_EQ(l[1], -2);
  EXPECT_EQ(fa[1], -0.25f);
  EXPECT_EQ(da[0], 1e100);
  ASSERT_TRUE(in.read(str));
  EXPECT_EQ(str.getLength(), 0);
  EXPECT_FALSE(in.read(i));
}

TEST_F(InputTest, BinaryRoundTripThroughMemory) {
  std::string scene = binaryScene(writeAllKinds);
  ASSERT_EQ(scene.substr(0, 24), std::string("#Tessarin V2.0 binary  \n"));
  // Big-endian words whatever the host: the length of "Separator".
  EXPECT_EQ(scene.substr(24, 4), std::string("\0\0\0\x09", 4));
  in.setBuffer(scene.data(), scene.size());
  readAllKinds(in);
}

TEST_F(InputTest, BinaryRoundTripThroughAFile) {
  TempDir dir;
  std::string path = dir.file("scene.bin");
  {
    SoOutput out;
    out.setBinary(TRUE);
    ASSERT_TRUE(out.openFile(path.c_str()));
    writeAllKinds(out);
  }
  ASSERT_TRUE(in.openFile(path.c_str()));
  readAllKinds(in);
}

TEST_F(InputTest, BinaryLengthsAreCheckedBeforeAnythingIsTaken) {
  // A string that claims more bytes than there are.
  std::string scene = std::string("#Tessarin V2.0 binary  \n") + std::string("\x7f\xff\xff\xf0", 4) + "abcd";
  in.setBuffer(scene.data(), scene.size());
  SbString s;
  EXPECT_FALSE(in.read(s));
  // The length word stays unread: 8 bytes are left.
  EXPECT_FALSE(in.canReadBinaryItems(3, 4));
  EXPECT_TRUE(in.canReadBinaryItems(1, 8));
  EXPECT_FALSE(in.canReadBinaryItems(-1, 4));
  int32_t l[4];
  EXPECT_FALSE(in.readBinaryArray(l, 4));

  // The same from a file.
  TempDir dir;
  std::string path = dir.file("lie.bin");
  ASSERT_TRUE(writeFile(path, scene));
  ASSERT_TRUE(in.openFile(path.c_str()));
  EXPECT_FALSE(in.read(s));
  EXPECT_FALSE(in.canReadBinaryItems(1000, 4));
}

TEST_F(InputTest, NegativeStringLengthFromAStreamIsKeptForTheNextNumber) {
  TempDir dir;
  std::string path = dir.file("neg.bin");
  ASSERT_TRUE(writeFile(path, std::string("#Tessarin V2.0 binary  \n") + std::string("\xff\xff\xff\xfe", 4)));
  ASSERT_TRUE(in.openFile(path.c_str()));
  SbString s;
  EXPECT_FALSE(in.read(s));
  int i;
  ASSERT_TRUE(in.read(i));
  EXPECT_EQ(i, -2);

  // In memory the word stays unread.
  std::string scene = std::string("#Tessarin V2.0 binary  \n") + std::string("\xff\xff\xff\xfe", 4);
  in.setBuffer(scene.data(), scene.size());
  EXPECT_FALSE(in.read(s));
  ASSERT_TRUE(in.read(i));
  EXPECT_EQ(i, -2);
}

TEST_F(InputTest, BinaryValuesMustLieWithinTheBuffer) {
  std::string scene = std::string("#Tessarin V2.0 binary  \n") + std::string("\0\0\x01", 3);
  in.setBuffer(scene.data(), scene.size());
  int i;
  EXPECT_FALSE(in.read(i));
  char c;
  EXPECT_FALSE(in.get(c));
}

}  // namespace
