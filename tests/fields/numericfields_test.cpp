// Numeric and boolean fields: value tokens in text and binary, the value
// field operations (find, setValues, set1Value, setValue, copies), line
// breaking of lists, binary arrays and registration names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SoMFBool.h"
#include "SoMFFloat.h"
#include "SoMFLong.h"
#include "SoMFShort.h"
#include "SoMFULong.h"
#include "SoMFUShort.h"
#include "SoMFVec3f.h"
#include "SoReadError.h"
#include "SoSFBool.h"
#include "SoSFFloat.h"
#include "SoSFLong.h"
#include "SoSFShort.h"
#include "SoSFULong.h"
#include "SoSFUShort.h"
#include "TestFields.h"
#include "TestFiles.h"

namespace {

class NumericFieldTest : public ::testing::Test {
 protected:
  void SetUp() override { initTestFieldClasses(); }
};

// The value text of a field (SoField::get).
std::string text(SoField &f) {
  SbString s;
  f.get(s);
  return s.getString();
}

// The binary form of a field's value alone (no header).
std::string binaryValue(const SoField &f) {
  MemOutput m(true);
  f.writeValue(&m.out);
  return m.text().substr(24);
}

// A binary input over a header and the given bytes.
std::string withBinaryHeader(const std::string &bytes) { return std::string("#Tessarin V2.0 binary  \n") + bytes; }

std::string word(uint32_t w) {
  char b[4] = {static_cast<char>(w >> 24), static_cast<char>(w >> 16), static_cast<char>(w >> 8), static_cast<char>(w)};
  return std::string(b, 4);
}

TEST_F(NumericFieldTest, ClassesAreRegisteredUnderTheirFileNames) {
  struct Case {
    SoType type;
    const char *name;
    SoType parent;
  };
  const Case cases[] = {
      {SoSFBool::getClassTypeId(), "SFBool", SoSField::getClassTypeId()},
      {SoSFFloat::getClassTypeId(), "SFFloat", SoSField::getClassTypeId()},
      {SoSFLong::getClassTypeId(), "SFLong", SoSField::getClassTypeId()},
      {SoSFShort::getClassTypeId(), "SFShort", SoSField::getClassTypeId()},
      {SoSFULong::getClassTypeId(), "SFULong", SoSField::getClassTypeId()},
      {SoSFUShort::getClassTypeId(), "SFUShort", SoSField::getClassTypeId()},
      {SoMFBool::getClassTypeId(), "MFBool", SoMField::getClassTypeId()},
      {SoMFFloat::getClassTypeId(), "MFFloat", SoMField::getClassTypeId()},
      {SoMFLong::getClassTypeId(), "MFLong", SoMField::getClassTypeId()},
      {SoMFShort::getClassTypeId(), "MFShort", SoMField::getClassTypeId()},
      {SoMFULong::getClassTypeId(), "MFULong", SoMField::getClassTypeId()},
      {SoMFUShort::getClassTypeId(), "MFUShort", SoMField::getClassTypeId()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SoType::fromName(c.name), c.type);
    EXPECT_EQ(c.type.getParent(), c.parent);
    EXPECT_EQ(c.type.getData(), 0);
    SoField *f = static_cast<SoField *>(c.type.createInstance());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getTypeId(), c.type);
    EXPECT_TRUE(f->isDefault());
    delete f;
  }
}

TEST_F(NumericFieldTest, BooleanTokens) {
  struct Case {
    const char *input;
    bool ok;
    int value;
    const char *message;  // start of the read error, or ""
  };
  const Case cases[] = {
      {"TRUE", true, 1, ""},
      {"FALSE", true, 0, ""},
      {"1", true, 1, ""},
      {"0", true, 0, ""},
      {"0x1", true, 1, ""},
      {"2", false, 2, "Tessarin read error: Illegal value for SoSFBool: 2 (must be 0 or 1)"},
      {"true", false, -1, "Tessarin read error: Unknown value (\"true\") for SoSFBool (must be TRUE or FALSE)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.input);
    ErrorCatcher<SoReadError> errors;
    SoSFBool f;
    f.setValue(-1);
    MemInput m(c.input);
    EXPECT_EQ(f.readValue(&m.in), c.ok ? TRUE : FALSE);
    EXPECT_EQ(f.getValue(), c.value);
    if (*c.message == '\0') {
      EXPECT_TRUE(errors.messages.empty());
    } else {
      ASSERT_EQ(errors.messages.size(), 1u);
      EXPECT_EQ(errors.first().rfind(c.message, 0), 0u) << errors.first();
    }
  }

  // The list class names itself in its messages.
  ErrorCatcher<SoReadError> errors;
  SoMFBool mb;
  EXPECT_FALSE(mb.set("[ TRUE, maybe ]"));
  ASSERT_GE(errors.messages.size(), 1u);
  EXPECT_NE(errors.first().find("Unknown value (\"maybe\") for SoMFBool (must be TRUE or FALSE)"), std::string::npos);
}

TEST_F(NumericFieldTest, BooleanNonZeroIsWrittenTrueAndOne) {
  SoSFBool f;
  f.setValue(5);
  EXPECT_EQ(f.getValue(), 5);  // stored unchanged
  EXPECT_EQ(text(f), "TRUE");
  EXPECT_EQ(binaryValue(f), word(1));
  f.setValue(0);
  EXPECT_EQ(text(f), "FALSE");
  EXPECT_EQ(binaryValue(f), word(0));

  // Binary input takes integers only.
  ErrorCatcher<SoReadError> errors;
  MemInput bin(withBinaryHeader(word(3)));
  EXPECT_FALSE(f.readValue(&bin.in));
  EXPECT_EQ(errors.messages.size(), 1u);
}

TEST_F(NumericFieldTest, IntegerTokensInText) {
  // What a text reads as, and how it is written again.
  struct Case {
    SoType type;
    const char *input;
    bool ok;
    const char *written;  // text after a successful read
  };
  const Case cases[] = {
      {SoSFLong::getClassTypeId(), "-12", true, "-12"},
      {SoSFLong::getClassTypeId(), "0x1f", true, "31"},
      {SoSFLong::getClassTypeId(), "010", true, "8"},
      {SoSFLong::getClassTypeId(), "+7", true, "7"},
      {SoSFLong::getClassTypeId(), "x", false, ""},
      {SoSFShort::getClassTypeId(), "70000", true, "4464"},
      {SoSFShort::getClassTypeId(), "-1", true, "-1"},
      {SoSFUShort::getClassTypeId(), "70000", true, "0x1170"},
      {SoSFUShort::getClassTypeId(), "65535", true, "0xffff"},
      {SoSFUShort::getClassTypeId(), "-1", false, ""},
      {SoSFULong::getClassTypeId(), "-1", false, ""},
      {SoSFULong::getClassTypeId(), "0", true, "0"},
      {SoSFULong::getClassTypeId(), "4294967295", true, "0xffffffff"},
      {SoSFULong::getClassTypeId(), "0xffff", true, "0xffff"},
      {SoSFFloat::getClassTypeId(), "0.1234567", true, "0.123457"},
      {SoSFFloat::getClassTypeId(), "-2.5e3", true, "-2500"},
      {SoSFFloat::getClassTypeId(), "1e-7", true, "1e-07"},
      {SoSFFloat::getClassTypeId(), ".", false, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.type.getName().getString()) + " " + c.input);
    SoField *f = static_cast<SoField *>(c.type.createInstance());
    ErrorCatcher<SoReadError> errors;
    ASSERT_EQ(f->set(c.input), c.ok ? TRUE : FALSE);
    if (c.ok) {
      EXPECT_EQ(text(*f), c.written);
      // The written text reads back and is written the same way.
      SoField *g = static_cast<SoField *>(c.type.createInstance());
      EXPECT_TRUE(g->set(c.written));
      EXPECT_EQ(text(*g), c.written);
      delete g;
    } else {
      EXPECT_EQ(errors.messages.size(), 1u);
      EXPECT_NE(errors.first().find("Couldn't read value for field"), std::string::npos);
    }
    delete f;
  }
}

TEST_F(NumericFieldTest, BinaryWordsOfSingleValues) {
  SoSFShort s;
  s.setValue(-2);
  EXPECT_EQ(binaryValue(s), word(0xfffffffe));  // sign-extended
  SoSFUShort us;
  us.setValue(65535);
  EXPECT_EQ(binaryValue(us), word(0x0000ffff));  // zero-extended
  SoSFFloat f;
  f.setValue(1.0f);
  EXPECT_EQ(binaryValue(f), word(0x3f800000));
  SoSFLong l;
  l.setValue(-1);
  EXPECT_EQ(binaryValue(l), word(0xffffffff));

  // Reading keeps the low 16 bits of a short's word.
  MemInput m(withBinaryHeader(word(0x00011170)));
  EXPECT_TRUE(us.readValue(&m.in));
  EXPECT_EQ(us.getValue(), 0x1170);
}

TEST_F(NumericFieldTest, ListsBreakLinesAfterTheirValuesPerLine) {
  SoMFFloat mf;
  for (int i = 0; i < 9; i++) mf.set1Value(i, static_cast<float>(i + 1));
  EXPECT_EQ(text(mf), "[ 1, 2, 3, 4, 5, 6, 7, 8, 9 ]");  // compact: one line

  TestValueNode *node = new TestValueNode;
  node->ref();
  node->mf = mf;
  for (int i = 0; i < 9; i++) node->ml.set1Value(i, i * 10);
  MemOutput m;
  node->getFieldData()->write(&m.out, node);
  EXPECT_EQ(m.text(),
            "mf\t[ 1, 2, 3, 4,\n"
            "\t\t  5, 6, 7, 8,\n"
            "\t\t  9 ]\n"
            "ml\t[ 0, 10, 20, 30, 40, 50, 60, 70,\n"
            "\t\t  80 ]\n");

  // Exactly four values stay on one line; a fifth starts the next one.
  node->mf.setNum(4);
  node->ml.setValue(3);
  MemOutput m2;
  node->getFieldData()->write(&m2.out, node);
  EXPECT_EQ(m2.text(), "mf\t[ 1, 2, 3, 4 ]\nml\t3\n");
  node->unref();
}

TEST_F(NumericFieldTest, ValueOperationsOfLists) {
  SoMFLong f;
  const int32_t five[] = {1, 2, 3, 4, 5};
  f.setValues(0, 5, five);
  EXPECT_EQ(f.getNum(), 5);

  // setValue leaves exactly one value.
  f.setValue(9);
  ASSERT_EQ(f.getNum(), 1);
  EXPECT_EQ(f[0], 9);

  // find with adding appends and returns -1; the next find gives its index.
  EXPECT_EQ(f.find(7), -1);
  EXPECT_EQ(f.getNum(), 1);
  EXPECT_EQ(f.find(7, TRUE), -1);
  EXPECT_EQ(f.getNum(), 2);
  EXPECT_EQ(f.find(7, TRUE), 1);
  EXPECT_EQ(f.getNum(), 2);

  // Copying two values over five leaves two.
  SoMFLong five_f, two_f;
  five_f.setValues(0, 5, five);
  two_f.setValues(0, 2, five + 3);
  five_f = two_f;
  ASSERT_EQ(five_f.getNum(), 2);
  EXPECT_EQ(five_f[0], 4);
  EXPECT_EQ(five_f[1], 5);
  EXPECT_TRUE(five_f == two_f);
  EXPECT_TRUE(five_f.isSame(two_f));
  two_f.set1Value(1, 6);
  EXPECT_TRUE(five_f != two_f);

  // setValues past the end of an empty field grows it to the end of the run.
  SoMFLong e;
  e.setValues(3, 2, five);
  ASSERT_EQ(e.getNum(), 5);
  EXPECT_EQ(e[3], 1);
  EXPECT_EQ(e[4], 2);

  // Fields of different classes are never the same.
  SoMFULong u;
  u.setValues(0, 2, reinterpret_cast<const uint32_t *>(five + 3));
  EXPECT_FALSE(two_f.isSame(u));
}

TEST_F(NumericFieldTest, SingleValueCopiesAndComparisons) {
  SoSFFloat a, b;
  a.setValue(1.5f);
  b = a;
  EXPECT_FALSE(b.isDefault());
  EXPECT_TRUE(a == b);
  b = 2.0f;
  EXPECT_TRUE(a != b);
  SoSFLong l;
  l.setValue(2);
  EXPECT_FALSE(b.isSame(l));  // same number, other type
  const SoField &generic = a;
  b = generic;
  EXPECT_EQ(b.getValue(), 1.5f);
}

// Every list class, written and read back in both forms.
TEST_F(NumericFieldTest, ListRoundTripsInTextAndBinary) {
  const char *lists[][2] = {
      {"MFBool", "[ TRUE, FALSE, TRUE ]"},          {"MFFloat", "[ 1.5, -2, 3e+10, 0.25, 1e-05 ]"},
      {"MFLong", "[ -2147483648, 2147483647, 0 ]"}, {"MFShort", "[ -32768, 32767, 5 ]"},
      {"MFULong", "[ 0xffffffff, 0, 0x10 ]"},       {"MFUShort", "[ 0xffff, 0, 0x10 ]"},
  };
  for (const auto &l : lists) {
    SCOPED_TRACE(l[0]);
    SoType t = SoType::fromName(l[0]);
    SoMField *f = static_cast<SoMField *>(t.createInstance());
    ASSERT_TRUE(f->set(l[1]));
    EXPECT_EQ(f->getNum(), 3 + (strcmp(l[0], "MFFloat") == 0 ? 2 : 0));
    EXPECT_EQ(text(*f), l[1]);

    MemOutput m(true);
    f->writeValue(&m.out);
    SoMField *g = static_cast<SoMField *>(t.createInstance());
    MemInput in(m.text());
    ASSERT_TRUE(g->readValue(&in.in));
    EXPECT_TRUE(g->isSame(*f));
    EXPECT_TRUE(in.in.eof());
    delete g;
    delete f;
  }
}

TEST_F(NumericFieldTest, BinaryArraysAreCountThenWords) {
  SoMFFloat f;
  const float v[] = {1.0f, -2.0f};
  f.setValues(0, 2, v);
  EXPECT_EQ(binaryValue(f), word(2) + word(0x3f800000) + word(0xc0000000));
  SoMFShort s;
  s.setValue(-1);
  EXPECT_EQ(binaryValue(s), word(1) + word(0xffffffff));

  // A count larger than what is left allocates nothing and fails.
  ErrorCatcher<SoReadError> errors;
  MemInput m(withBinaryHeader(word(0x10000000) + word(0)));
  SoMFLong l;
  EXPECT_FALSE(l.readValue(&m.in));
  EXPECT_EQ(l.getNum(), 0);
  EXPECT_EQ(errors.first().rfind("Tessarin read error: Couldn't read number of binary values in "
                                 "multiple-value field",
                                 0),
            0u);
  // A negative count too.
  MemInput neg(withBinaryHeader(word(0xffffffff)));
  EXPECT_FALSE(l.readValue(&neg.in));
  // A count whose values are cut short.
  MemInput cut(withBinaryHeader(word(2) + word(1)));
  EXPECT_FALSE(l.readValue(&cut.in));
}

// Big arrays (more than the file reader's pieces and read-ahead block, of
// no round size) come through from memory and from files bit for bit:
// NaNs with their payloads, infinities, subnormals and negative zero; the
// value after them is read from where they end; arrays cut short fail.
TEST_F(NumericFieldTest, BigBinaryArraysKeepEveryBitFromMemoryAndFiles) {
  const uint32_t specials[] = {0x7fc00000u, 0x7fa00001u, 0xffc12345u, 0x7f800000u, 0xff800000u,
                               0x00000001u, 0x807fffffu, 0x80000000u, 0x7f7fffffu, 0x3f800000u};
  const int words = 200001;  // 66 667 vectors
  std::vector<uint32_t> bits(words);
  uint32_t seed = 99;
  for (int i = 0; i < words; i++) {
    seed = seed * 1103515245u + 12345u;
    bits[i] = i % 7 == 0 ? specials[(i / 7) % 10] : seed;
  }
  std::string body;
  body.reserve(size_t(words) * 4);
  for (uint32_t b : bits) body += word(b);
  const std::string tail = word(2) + word(0x7f800001u) + word(0x00800000u);

  glimmora_test::TempDir dir;
  struct Case {
    const char *name;
    int count;  // the count word
    bool vectors;
  };
  const Case cases[] = {{"MFFloat", words, false}, {"MFVec3f", words / 3, true}};
  enum Source { MEMORY, OPEN_FILE, FILE_POINTER };
  for (const Case &c : cases) {
    const std::string scene = withBinaryHeader(word(uint32_t(c.count)) + body + tail);
    const std::string path = dir.file(std::string(c.name) + ".bin");
    ASSERT_TRUE(glimmora_test::writeFile(path, scene));
    for (Source source : {MEMORY, OPEN_FILE, FILE_POINTER}) {
      SCOPED_TRACE(std::string(c.name) + " from source " + std::to_string(source));
      SoInput in;
      FILE *fp = nullptr;
      if (source == MEMORY) in.setBuffer(scene.data(), scene.size());
      if (source == OPEN_FILE) {
        ASSERT_TRUE(in.openFile(path.c_str()));
      }
      if (source == FILE_POINTER) {
        fp = fopen(path.c_str(), "rb");
        ASSERT_NE(fp, nullptr);
        in.setFilePointer(fp);
      }
      SoMFFloat f;
      SoMFVec3f v;
      SoMField &field = c.vectors ? static_cast<SoMField &>(v) : f;
      ASSERT_TRUE(field.readValue(&in));
      ASSERT_EQ(field.getNum(), c.count);
      const void *got = c.vectors ? static_cast<const void *>(v.getValues(0)) : f.getValues(0);
      EXPECT_EQ(memcmp(got, bits.data(), size_t(words) * 4), 0);
      SoMFFloat after;
      ASSERT_TRUE(after.readValue(&in));
      ASSERT_EQ(after.getNum(), 2);
      uint32_t afterBits[2];
      memcpy(afterBits, after.getValues(0), 8);
      EXPECT_EQ(afterBits[0], 0x7f800001u);
      EXPECT_EQ(afterBits[1], 0x00800000u);
      if (fp != nullptr) fclose(fp);
    }
    // Cut in the count, before the values, at the read-ahead block's end, in
    // the middle and one byte short.
    const size_t start = 24 + 4;
    for (size_t keep : {size_t(26), start, start + 65536, start + size_t(words) * 2, start + size_t(words) * 4 - 1}) {
      SCOPED_TRACE(std::string(c.name) + " cut to " + std::to_string(keep));
      const std::string cut = scene.substr(0, keep);
      const std::string cutPath = dir.file("cut.bin");
      ASSERT_TRUE(glimmora_test::writeFile(cutPath, cut));
      ErrorCatcher<SoReadError> errors;
      SoMFFloat f;
      SoMFVec3f v;
      SoMField &field = c.vectors ? static_cast<SoMField &>(v) : f;
      MemInput m(cut);
      EXPECT_FALSE(field.readValue(&m.in));
      SoInput in;
      ASSERT_TRUE(in.openFile(cutPath.c_str()));
      EXPECT_FALSE(field.readValue(&in));
    }
  }
}

}  // namespace
