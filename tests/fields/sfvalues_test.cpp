// Single-value fields: enumerations and bit masks, strings, names, times,
// images, triggers, vectors, colours, rotations, matrices and planes; their
// values, comparisons and text and binary forms.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "AllocationWatch.h"

#include "FieldIO.h"
#include "SoFieldData.h"
#include "SoSFBitMask.h"
#include "SoSFColor.h"
#include "SoSFEnum.h"
#include "SoSFImage.h"
#include "SoSFMatrix.h"
#include "SoSFName.h"
#include "SoSFPlane.h"
#include "SoSFRotation.h"
#include "SoSFString.h"
#include "SoSFTime.h"
#include "SoSFTrigger.h"
#include "SoSFVec2f.h"
#include "SoSFVec3f.h"
#include "SoSFVec4f.h"
#include "TestFields.h"

using fieldio::ErrorRecorder;
using fieldio::readBinary;
using fieldio::readText;
using fieldio::writeAscii;
using fieldio::writeBinary;

namespace {

// SetUp runs before each test, so the class registration is called many times in one process and
// has to tolerate being repeated.
class SFValueTest : public ::testing::Test {
 protected:
  void SetUp() override { initTestFieldClasses(); }
};

// A field description holding the enumeration tables of the tests.
const SoFieldData &enumTables() {
  // Built on the first call and deliberately never deleted, so tables handed to fields stay valid
  // for the whole run. The three tables differ on purpose: Style has an entry of value 0, AB has
  // none, and Shape skips from 1 to 4.
  static SoFieldData *data = [] {
    auto *d = new SoFieldData;
    d->addEnumValue("Style", "NONE", 0);
    d->addEnumValue("Style", "BOLD", 1);
    d->addEnumValue("Style", "ITALIC", 2);
    d->addEnumValue("AB", "A", 1);
    d->addEnumValue("AB", "B", 2);
    d->addEnumValue("Shape", "CUBE", 0);
    d->addEnumValue("Shape", "SPHERE", 1);
    d->addEnumValue("Shape", "CONE", 4);
    return d;
  }();
  return *data;
}

// Works for SoSFEnum and SoSFBitMask alike, since both accept the same table. The locals start
// uninitialised and are filled by getEnumData, so the type must be one of the names registered in
// enumTables.
template <class F>
void useTable(F &f, const char *type) {
  int n;
  const int *vals;
  const SbName *names;
  enumTables().getEnumData(type, n, vals, names);
  f.setEnumTable(n, vals, names);
}

// --- Bit masks and enumerations ---

TEST_F(SFValueTest, BitMaskWithZeroEntryWritesEveryNameAndReadsBack) {
  SoSFBitMask f;
  useTable(f, "Style");
  // A value equal to one entry is written as the bare name. Anything else becomes a list of the
  // entries whose bits are all set, and NONE, having no bits, belongs to every such list. For 5,
  // BOLD covers bit 1 and the uncovered remainder 4 follows as 0x4.
  struct Case {
    int value;
    const char *text;
  } cases[] = {
      {3, "(NONE | BOLD | ITALIC)"},
      {0, "NONE"},
      {1, "BOLD"},
      {2, "ITALIC"},
      // Bits no name covers are kept as a number, never a dangling " | ".
      {5, "(NONE | BOLD | 0x4)"},
      {12, "(NONE | 0xc)"},
  };
  for (const Case &c : cases) {
    // Declared before the writes and reads, so the check at the end of the pass covers the text
    // and the binary round trip together.
    ErrorRecorder errors;
    f.setValue(c.value);
    EXPECT_EQ(writeAscii(f), c.text) << c.value;
    SoSFBitMask g;
    useTable(g, "Style");
    ASSERT_TRUE(readText(g, writeAscii(f))) << c.text;
    EXPECT_EQ(g.getValue(), c.value) << c.text;
    // Binary: names, then an empty name.
    SoSFBitMask b;
    useTable(b, "Style");
    ASSERT_TRUE(readBinary(b, writeBinary(f))) << c.text;
    EXPECT_EQ(b.getValue(), c.value) << c.text;
    EXPECT_TRUE(errors.texts.empty()) << c.text;
  }
}

TEST_F(SFValueTest, BitMaskTextForms) {
  // With the AB table, A is 1 and B is 2, so (A | 0x4) gives 5. Without parentheses only one name
  // is read, which is why A|B yields 1 and leaves |B in the source. A leading bar is accepted,
  // while a missing bar, a missing closing parenthesis or an unknown name fails. The rest column
  // is null for failures because it is compared only after success.
  struct Case {
    const char *text;
    bool ok;
    int value;
    const char *rest;
  } cases[] = {
      {"( A | B )", true, 3, ""},   {"(A|B)", true, 3, ""},        {"(A | B )", true, 3, ""},
      {"()", true, 0, ""},          {"( | A )", true, 1, ""},      {"A|B", true, 1, "|B"},
      {"B", true, 2, ""},           {"(A | 0x4)", true, 5, ""},    {"(A | C)", false, 0, nullptr},
      {"(A B)", false, 0, nullptr}, {"(A | B", false, 0, nullptr}, {"C", false, 0, nullptr},
  };
  for (const Case &c : cases) {
    ErrorRecorder errors;
    SoSFBitMask f;
    useTable(f, "AB");
    std::string rest;
    EXPECT_EQ(readText(f, c.text, &rest), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(f.getValue(), c.value) << c.text;
      EXPECT_EQ(rest, c.rest) << c.text;
    } else {
      // The recorder is new for each case, so this demands exactly one message from this read, not
      // a cascade of follow-up errors.
      EXPECT_EQ(errors.texts.size(), 1u) << c.text;
    }
  }
}

TEST_F(SFValueTest, BitMaskReadErrorTexts) {
  struct Case {
    const char *text;
    const char *message;
  } cases[] = {
      {"(A | C)", "Unknown SoSFBitMask bit mask value \"C\""},
      {"(A B)", "Expected '|' or ')', got 'B' in SoSFBitMask value"},
      {"(A | B", "EOF reached before ')' in SoSFBitMask value"},
  };
  for (const Case &c : cases) {
    ErrorRecorder errors;
    SoSFBitMask f;
    useTable(f, "AB");
    EXPECT_FALSE(readText(f, c.text));
    // The first recorded text is added to the failure output only if there is one, since indexing
    // an empty list would be undefined.
    EXPECT_TRUE(errors.contains(c.message)) << c.text << " gave " << (errors.texts.empty() ? "" : errors.texts[0]);
  }
}

TEST_F(SFValueTest, BitMaskWithoutZeroEntry) {
  SoSFBitMask f;
  useTable(f, "AB");
  // No entry has the value 0 here, so zero is written as an empty list, where the Style table
  // gives NONE.
  f.setValue(0);
  EXPECT_EQ(writeAscii(f), "()");
  f.setValue(3);
  EXPECT_EQ(writeAscii(f), "(A | B)");
  // An unnamed bit stays in parentheses even when it stands alone, and that form must read back to
  // the same number.
  f.setValue(4);
  EXPECT_EQ(writeAscii(f), "(0x4)");
  SoSFBitMask g;
  useTable(g, "AB");
  ASSERT_TRUE(readText(g, "(0x4)"));
  EXPECT_EQ(g.getValue(), 4);
}

TEST_F(SFValueTest, EnumReadsNamesOnly) {
  SoSFEnum f;
  useTable(f, "Shape");
  ASSERT_TRUE(readText(f, "CONE"));
  EXPECT_EQ(f.getValue(), 4);
  EXPECT_EQ(writeAscii(f), "CONE");
  {
    ErrorRecorder errors;
    // A digit cannot begin a name, so nothing is collected and the message quotes an empty name.
    // Numbers are refused even though setValue takes them.
    EXPECT_FALSE(readText(f, "7"));
    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_NE(errors.texts[0].find("Unknown SoSFEnum enumeration value \"\""), std::string::npos) << errors.texts[0];
  }
  {
    ErrorRecorder errors;
    EXPECT_FALSE(readText(f, "cone"));
    EXPECT_TRUE(errors.contains("Unknown SoSFEnum enumeration value \"cone\""));
  }
  // Binary: one string.
  f.setValue(1);
  SoSFEnum g;
  useTable(g, "Shape");
  ASSERT_TRUE(readBinary(g, writeBinary(f)));
  EXPECT_EQ(g.getValue(), 1);
  // Four bytes of length with the high byte first, six letters, then two zero bytes that pad the
  // text to a multiple of four: 12 in all. The explicit size is needed because the literal
  // contains zero bytes.
  EXPECT_EQ(fieldio::binaryBody(f), std::string("\0\0\0\6SPHERE\0\0", 12));
}

TEST_F(SFValueTest, EnumSettersAndIllegalValue) {
  SoSFEnum f;
  useTable(f, "Shape");
  f.setValue(SbName("SPHERE"));
  EXPECT_EQ(f.getValue(), 1);
  f.setValue(SbName("PYRAMID"));  // unknown: nothing changes
  EXPECT_EQ(f.getValue(), 1);
  f.setValue(9);  // any int is stored
  EXPECT_EQ(f.getValue(), 9);
  ErrorRecorder errors;
  // The value 9 has no name in the Shape table, so the text form is empty and the problem is
  // reported through the error handler.
  EXPECT_EQ(writeAscii(f), "");
  EXPECT_TRUE(errors.contains("Illegal value (9) in field"));
  // The binary stream stays in step: an empty name.
  EXPECT_EQ(fieldio::binaryBody(f), std::string("\0\0\0\0", 4));

  // A field without a table knows no names.
  SoSFEnum bare;
  EXPECT_FALSE(readText(bare, "CONE"));
  SoSFEnum other;
  other.setValue(9);
  EXPECT_TRUE(f == other);  // values only, not tables
  EXPECT_TRUE(f.isSame(other));
  SoSFBitMask mask;
  mask.setValue(9);
  // Both hold 9 and the mask class derives from the enumeration class, but isSame also compares
  // the field type, so the values alone are not enough.
  EXPECT_FALSE(f.isSame(mask));
  EXPECT_TRUE(SoSFBitMask::getClassTypeId().isDerivedFrom(SoSFEnum::getClassTypeId()));
}

// --- Strings, names, times ---

TEST_F(SFValueTest, StringsRoundTrip) {
  // These are the texts that escaping can break: a final backslash could swallow the closing
  // quote, and a backslash next to a quote must not merge with it. The empty string and the line
  // break must survive too.
  const char *texts[] = {"plain", "with \"quotes\" inside",     "ends in a backslash\\",
                         "",      "back\\slash and \\\"both\\", "two\nlines"};
  for (const char *t : texts) {
    SoSFString f;
    f.setValue(t);
    SoSFString g;
    ASSERT_TRUE(readText(g, writeAscii(f))) << t;
    EXPECT_STREQ(g.getValue().getString(), t) << writeAscii(f);
    SoSFString b;
    ASSERT_TRUE(readBinary(b, writeBinary(f))) << t;
    EXPECT_STREQ(b.getValue().getString(), t);
  }
  SoSFString f;
  f.setValue("say \"hi\"");
  EXPECT_EQ(writeAscii(f), "\"say \\\"hi\\\"\"");
  std::string rest;
  // An unquoted string ends at the first white space, and that space is left unread for whatever
  // follows.
  ASSERT_TRUE(readText(f, "one two", &rest));
  EXPECT_STREQ(f.getValue().getString(), "one");
  EXPECT_EQ(rest, " two");
}

TEST_F(SFValueTest, NamesAreAlwaysQuoted) {
  SoSFName f;
  f.setValue("abc");
  EXPECT_EQ(writeAscii(f), "\"abc\"");
  // Quotes are always written but are optional on reading, so both spellings must give the same
  // name.
  for (const char *text : {"\"abc\"", "abc"}) {
    SoSFName g;
    ASSERT_TRUE(readText(g, text));
    EXPECT_TRUE(g.getValue() == SbName("abc"));
    EXPECT_TRUE(g == f);
  }
  f.setValue("has \"quote\"");
  SoSFName g;
  ASSERT_TRUE(readText(g, writeAscii(f)));
  EXPECT_TRUE(g == f);
  // A failed read leaves the name.
  EXPECT_FALSE(readText(g, ""));
  EXPECT_TRUE(g == f);
}

TEST_F(SFValueTest, TimesAsSeconds) {
  SoSFTime f;
  ASSERT_TRUE(readText(f, "-1.5"));
  // Microseconds count forward from the whole second below, so -1.5 is held as -2 seconds plus
  // 500000 microseconds. The writer has to join the two parts again to print -1.5.
  EXPECT_EQ(f.getValue().getSeconds(), -2);
  EXPECT_EQ(f.getValue().getMicroseconds(), 500000);
  EXPECT_EQ(writeAscii(f), "-1.5");
  f.setValue(SbTime(1.5));
  EXPECT_EQ(writeAscii(f), "1.5");
  f.setValue(SbTime(int64_t{1234567890}, 123456));
  SoSFTime g;
  ASSERT_TRUE(readBinary(g, writeBinary(f)));
  EXPECT_TRUE(g == f);
  EXPECT_EQ(fieldio::binaryBody(f).size(), 8u);
  EXPECT_FALSE(readText(g, "soon"));
  EXPECT_TRUE(g == f);
}

// --- Images ---

std::string imageBytes(const SoSFImage &f) {
  SbVec2s size;
  int nc;
  // getValue is not a const method, hence the cast; nothing is modified here.
  const unsigned char *b = const_cast<SoSFImage &>(f).getValue(size, nc);
  // Any size or component count that is not positive gives zero bytes. The first factor is widened
  // to size_t so that the product is not computed in int.
  size_t n = (size[0] > 0 && size[1] > 0 && nc > 0) ? size_t(size[0]) * size[1] * nc : 0;
  return b == nullptr ? std::string() : std::string(reinterpret_cast<const char *>(b), n);
}

TEST_F(SFValueTest, ImageTextForm) {
  SoSFImage f;
  ASSERT_TRUE(readText(f, "2 1 2 0x1234 0xff00"));
  // Each number is one pixel with its first component in the highest byte, so 0x1234 becomes 12
  // then 34. The length is spelled out because the last byte is zero.
  EXPECT_EQ(imageBytes(f), std::string("\x12\x34\xff\x00", 4));
  EXPECT_EQ(writeAscii(f), "2 1 2\n0x1234 0xff00");
  SoSFImage g;
  ASSERT_TRUE(readText(g, writeAscii(f)));
  EXPECT_TRUE(g == f);
  ASSERT_TRUE(readBinary(g, writeBinary(f)));
  EXPECT_TRUE(g == f);
  EXPECT_EQ(fieldio::binaryBody(f).size(), 20u);

  // The component count decides how many low bytes of the number are kept: with one component,
  // 0x1ff is cut to ff. Decimal and hexadecimal are interchangeable, and a zero width needs no
  // pixels whatever the other numbers say.
  struct Case {
    const char *text;
    std::string bytes;
  } cases[] = {
      {"1 1 1 0x80", "\x80"},
      {"1 1 1 128", "\x80"},
      {"1 1 1 0x1ff", "\xff"},
      {"1 1 2 0x1234", "\x12\x34"},
      {"1 1 3 0xabcdef", "\xab\xcd\xef"},
      {"1 1 4 0x01020304", "\x01\x02\x03\x04"},
      {"0 0 0", ""},
      {"0 5 3", ""},
  };
  for (const Case &c : cases) {
    SoSFImage h;
    ASSERT_TRUE(readText(h, c.text)) << c.text;
    EXPECT_EQ(imageBytes(h), c.bytes) << c.text;
  }
}

TEST_F(SFValueTest, ImageNinePixelsOnTwoLines) {
  unsigned char px[9];
  for (int i = 0; i < 9; i++) px[i] = static_cast<unsigned char>(i);
  SoSFImage f;
  // Eight pixels fit on a line, so the ninth starts a new one. Zero is printed as a plain 0,
  // without the 0x prefix.
  f.setValue(SbVec2s(9, 1), 1, px);
  EXPECT_EQ(writeAscii(f), "9 1 1\n0 0x1 0x2 0x3 0x4 0x5 0x6 0x7\n0x8");
  SoSFImage empty;
  // An empty image may come with a null pointer. Its header keeps all three numbers, and no line
  // break follows because there are no pixels.
  empty.setValue(SbVec2s(0, 3), 2, nullptr);
  EXPECT_EQ(imageBytes(empty), "");
  EXPECT_EQ(writeAscii(empty), "0 3 2");
}

TEST_F(SFValueTest, ImageRefusesBadHeadersAndKeepsItsValue) {
  // The 32767 case would need 4294705156 bytes, just under 4 GiB, and is refused from its header
  // alone. The case ending in Next supplies two of its four pixels.
  struct Case {
    const char *text;
    const char *message;  // NULL: fails without a message of its own
  } cases[] = {
      {"-2 1 1 0 0", "Illegal image size"},
      {"2 -1 1 0 0", "Illegal image size"},
      {"1 1 5 0", "Illegal number of image components 5"},
      {"1 1 0 0", "Illegal number of image components 0"},
      {"1 1 -1 0", "Illegal number of image components -1"},
      {"32767 32767 4 0", "too large"},
      {"2 2 1 1 2 Next", nullptr},  // too few pixels
      {"2 1", nullptr},
  };
  for (const Case &c : cases) {
    ErrorRecorder errors;
    SoSFImage f;
    f.setValue(SbVec2s(1, 1), 1, reinterpret_cast<const unsigned char *>("\x42"));
    EXPECT_FALSE(readText(f, c.text)) << c.text;
    if (c.message != nullptr)
      EXPECT_TRUE(errors.contains(c.message)) << c.text;
    else
      EXPECT_TRUE(errors.texts.empty()) << c.text;
    // The old image stays whole (size and bytes agree).
    EXPECT_EQ(imageBytes(f), "\x42") << c.text;
    EXPECT_EQ(writeAscii(f), "1 1 1\n0x42") << c.text;
  }
}

// A short source that claims a large image (within the cap) costs no more
// memory than its pixels: the block grows as pixels arrive.
TEST_F(SFValueTest, ImageClaimsDoNotAllocateAhead) {
  // 8000 x 8000 x 4 is 256000000 bytes. That is more than the 192 MiB limit set below, so a reader
  // that reserved the claimed size at once would be caught.
  const char *texts[] = {"32767 32767 4 0", "8000 8000 4 0x1 0x2", "8000 8000 4 "};
#if defined(GLIMMORA_ASAN)
  for (const char *t : texts) {
    ErrorRecorder errors;
    SoSFImage f;
    // AddressSanitizer reserves a huge address range of its own, which rules out an address space
    // limit. The largest single allocation is measured instead and must stay below 4 MiB.
    glimmora_test::AllocationWatch watch;
    ASSERT_TRUE(watch.installed());
    bool ok = readText(f, t);
    EXPECT_FALSE(ok) << t;
    EXPECT_GT(watch.largestAllocation(), 0u) << t;  // the hook sees the reader's allocations
    EXPECT_LT(watch.largestAllocation(), size_t(4) << 20) << t;
  }
#else
  for (const char *t : texts) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The limit is set in a child process so that it cannot starve the remaining tests. The child
    // leaves through _exit to skip the test framework's cleanup, with status 0 meaning that the
    // read was refused as expected.
    if (pid == 0) {
      struct rlimit lim = {size_t(192) << 20, size_t(192) << 20};
      setrlimit(RLIMIT_AS, &lim);
      SoError::setHandlerCallback(nullptr, nullptr);
      SoSFImage f;
      _exit(readText(f, t) ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal also counts as a failure, not only one that returns a nonzero
    // status.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << t;
  }
#endif
}

TEST_F(SFValueTest, ImageBinaryClaimBeyondTheDataIsRefused) {
  SoSFImage f;
  f.setValue(SbVec2s(1, 1), 4, reinterpret_cast<const unsigned char *>("abcd"));
  // The body starts 24 bytes into the output, with width and height as four-byte numbers, high
  // byte first, at 24 and 28. Setting the low two bytes of each to 1f 40 makes them 8000, while
  // only four pixel bytes are present.
  std::string bin = writeBinary(f);
  // Width and height 8000 x 8000 in a 20-byte body.
  bin[24 + 2] = 0x1f;
  bin[24 + 3] = 0x40;
  bin[28 + 2] = 0x1f;
  bin[28 + 3] = 0x40;
  SoSFImage g;
  EXPECT_FALSE(readBinary(g, bin));
  EXPECT_EQ(imageBytes(g), "");
}

TEST_F(SFValueTest, ImageAssignmentToItselfKeepsTheImage) {
  SoSFImage f;
  f.setValue(SbVec2s(2, 2), 3, reinterpret_cast<const unsigned char *>("abcdefghijkl"));
  SoSFImage &same = f;  // assignment to itself, through a second name
  f = same;
  EXPECT_EQ(imageBytes(f), "abcdefghijkl");
  SbVec2s size;
  int nc;
  const unsigned char *own = f.getValue(size, nc);
  // The source pointer is the field's own pixel block, so setValue must not release or overwrite
  // the old block before it has taken the bytes.
  f.setValue(size, nc, own);
  EXPECT_EQ(imageBytes(f), "abcdefghijkl");

  SoSFImage g;
  g = f;
  EXPECT_TRUE(g == f);
  // Changing one byte of g must leave f alone. If the assignment had shared the pixels, the two
  // would still compare equal afterwards.
  unsigned char *edit = g.startEditing(size, nc);
  edit[0] = 'z';
  g.finishEditing();
  EXPECT_FALSE(g == f);
  EXPECT_TRUE(g.isSame(g));
}

// --- Triggers ---

TEST_F(SFValueTest, TriggerFiresOnAssignmentNotOnConnection) {
  TestFieldNode *node = new TestFieldNode;
  node->ref();
  SoSFTrigger t;
  t.setContainer(node);
  int before = node->notifications;
  SoSFTrigger other;
  t = other;
  EXPECT_EQ(node->notifications, before + 1);
  // Assigns through the base class, which must reach the trigger's own behaviour and notify once,
  // just like the direct assignment.
  static_cast<SoField &>(t) = static_cast<const SoField &>(other);
  EXPECT_EQ(node->notifications, before + 2);

  // Connected to a field of another node: connecting is silent, every
  // change of the source reaches the trigger's container.
  TestFieldNode *node2 = new TestFieldNode;
  node2->ref();
  SoSFTrigger source;
  source.setContainer(node2);
  before = node->notifications;
  ASSERT_TRUE(t.connectFrom(&source));
  EXPECT_EQ(node->notifications, before);
  source.touch();
  EXPECT_EQ(node->notifications, before + 1);

  EXPECT_TRUE(t == other);
  EXPECT_TRUE(t.isSame(other));
  EXPECT_FALSE(t.isSame(node2->a));
  std::string rest;
  // A trigger has no value, so reading succeeds without consuming anything and the whole text
  // remains. Writing likewise produces nothing.
  EXPECT_TRUE(readText(t, "next", &rest));
  EXPECT_EQ(rest, "next");
  EXPECT_EQ(writeAscii(t), "");
  // The fields live on the stack and outlast the nodes, so the connection and both container
  // pointers are cleared before the nodes are released.
  t.disconnect();
  t.setContainer(nullptr);
  source.setContainer(nullptr);
  node2->unref();
  node->unref();
}

// --- Vectors, colours, rotations, matrices, planes ---

TEST_F(SFValueTest, RotationsWrittenAsAxisAndNonNegativeAngle) {
  // Text goes through a quaternion and back. A zero angle loses its axis, so 0 0 1 is written
  // instead; a negative angle is made positive by reversing the axis; and an axis of length 2
  // comes back with length 1.
  struct Case {
    const char *text;
    const char *written;
  } cases[] = {
      {"1 0 0 0", "0 0 1  0"},
      {"0 1 0 -1.5", "0 -1 0  1.5"},
      {"0 0 2 1", "0 0 1  1"},
  };
  for (const Case &c : cases) {
    SoSFRotation f;
    ASSERT_TRUE(readText(f, c.text)) << c.text;
    EXPECT_EQ(writeAscii(f), c.written) << c.text;
  }
  SoSFRotation f;
  ASSERT_TRUE(readText(f, "0 0 2 3"));
  const float *q = f.getValue().getValue();
  EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(q[0], 0.0f);
  SbRotation before = f.getValue();
  // With the angle missing the read fails as a whole and the earlier rotation stays.
  EXPECT_FALSE(readText(f, "1 0 0"));
  EXPECT_TRUE(f.getValue() == before);
  SoSFRotation g;
  ASSERT_TRUE(readBinary(g, writeBinary(f)));
  EXPECT_TRUE(g.getValue().equals(f.getValue(), 1e-12f));
  EXPECT_EQ(fieldio::binaryBody(f).size(), 16u);
}

TEST_F(SFValueTest, PlanesKeepUnitNormals) {
  SoSFPlane f;
  ASSERT_TRUE(readText(f, "0 0 2 1"));
  // Only the normal is scaled to unit length; the distance 1 is kept as given and is not halved
  // along with it.
  EXPECT_EQ(writeAscii(f), "0 0 1  1");
  SbPlane before = f.getValue();
  EXPECT_FALSE(readText(f, "1 0 0"));
  EXPECT_TRUE(f.getValue() == before);
  SoSFPlane g;
  ASSERT_TRUE(readBinary(g, writeBinary(f)));
  EXPECT_TRUE(g == f);
}

TEST_F(SFValueTest, VectorsAndColours) {
  SoSFVec3f v;
  v.setValue(0.1234567f, 1234567.0f, -2.0f);
  // Text keeps six significant digits, so 0.1234567 is rounded to 0.123457. Exact equality can
  // therefore be expected only from the binary form.
  EXPECT_EQ(writeAscii(v), "0.123457 1.23457e+06 -2");
  SoSFVec3f w;
  ASSERT_TRUE(readBinary(w, writeBinary(v)));
  EXPECT_TRUE(w == v);  // binary keeps every bit
  EXPECT_EQ(fieldio::binaryBody(v).size(), 12u);
  // A missing last number fails with the first ones stored.
  w.setValue(9, 9, 9);
  // This differs from rotations and planes, which keep their old value when a number is missing.
  // Here the first two nines have already been replaced when the read fails.
  EXPECT_FALSE(readText(w, "1 2"));
  EXPECT_EQ(w.getValue()[0], 1.0f);
  EXPECT_EQ(w.getValue()[1], 2.0f);

  SoSFVec2f v2;
  ASSERT_TRUE(readText(v2, "1.5 -2"));
  EXPECT_EQ(writeAscii(v2), "1.5 -2");
  SoSFVec4f v4;
  ASSERT_TRUE(readText(v4, "1 2 3 4"));
  EXPECT_EQ(writeAscii(v4), "1 2 3 4");
  SoSFColor c;
  // Hue 0 with full saturation and value is pure red.
  c.setHSVValue(0.0f, 1.0f, 1.0f);
  EXPECT_EQ(writeAscii(c), "1 0 0");
  SoSFColor d;
  EXPECT_FALSE(d.isSame(v));
  d = c;
  EXPECT_TRUE(d.isSame(c));
}

TEST_F(SFValueTest, MatrixRowsOnIndentedLines) {
  SoSFMatrix f;
  f.setValue(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  SoOutput out;
  out.setBuffer(malloc(64), 64, realloc);
  out.setCompact(TRUE);
  // The first row continues the current line, while each later row begins with two tabs for the
  // level set here. The writer must put the level back to 2 when it is done.
  out.incrementIndent(2);
  f.writeValue(&out);
  EXPECT_EQ(out.getIndentLevel(), 2);
  EXPECT_EQ(fieldio::bufferText(out), "1 2 3 4\n\t\t5 6 7 8\n\t\t9 10 11 12\n\t\t13 14 15 16");
  SoSFMatrix g;
  ASSERT_TRUE(readText(g, writeAscii(f)));
  EXPECT_TRUE(g == f);
  SoSFMatrix b;
  ASSERT_TRUE(readBinary(b, writeBinary(f)));
  EXPECT_TRUE(b == f);
  EXPECT_EQ(fieldio::binaryBody(f).size(), 64u);
}

TEST_F(SFValueTest, SetValueNotifiesAndClearsDefault) {
  TestFieldNode *node = new TestFieldNode;
  node->ref();
  SoSFVec3f v;
  v.setContainer(node);
  EXPECT_TRUE(v.isDefault());
  int before = node->notifications;
  v.setValue(1, 2, 3);
  // Three numbers set in one call count as one change, so the container is told once and not once
  // per component.
  EXPECT_EQ(node->notifications, before + 1);
  EXPECT_FALSE(v.isDefault());
  // The field outlives the node on the stack, so it lets go of its container before the node is
  // released.
  v.setContainer(nullptr);
  node->unref();
}

}  // namespace
