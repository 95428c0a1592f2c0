// Multiple-value fields of enumerations and bit masks, strings, names,
// times, vectors, colours, rotations, matrices and planes: the array
// operations, lists in text and binary, and values per line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "FieldIO.h"
#include "SoFieldData.h"
#include "SoMFBitMask.h"
#include "SoMFColor.h"
#include "SoMFEnum.h"
#include "SoMFMatrix.h"
#include "SoMFName.h"
#include "SoMFPlane.h"
#include "SoMFRotation.h"
#include "SoMFString.h"
#include "SoMFTime.h"
#include "SoMFVec2f.h"
#include "SoMFVec3f.h"
#include "SoMFVec4f.h"
#include "TestFields.h"

using fieldio::ErrorRecorder;
using fieldio::readBinary;
using fieldio::readText;
using fieldio::writeAscii;
using fieldio::writeBinary;

namespace {

// Checks lists of field values by filling a field, reading or writing it through the fieldio
// helpers, and comparing counts, values and exact text. Round trips feed the written form into a
// second field of the same class, so a fault on either the reading or the writing side shows as a
// mismatch. The fixture registers the field types before each test. Enumeration and bit mask
// fields also need the name table that tables() holds and useMFTable() attaches, before they read
// names. Line-break checks go through writeLines() and lineCount(), since writeAscii() gives the
// compact form.
class MFValueTest : public ::testing::Test {
 protected:
  void SetUp() override { initTestFieldClasses(); }
};

// The text form as a non-compact writer gives it (line breaks in lists).
std::string writeLines(const SoField &f) {
  // The buffer starts at 64 bytes and grows through realloc, so it has to come from malloc. The
  // header is written explicitly and then cut off; text that does not begin with exactly this
  // header is returned whole.
  SoOutput out;
  out.setBuffer(malloc(64), 64, realloc);
  out.writeHeader();
  f.writeValue(&out);
  std::string s = fieldio::bufferText(out);
  const std::string header = "#VRML V1.0 ascii\n\n";
  return s.compare(0, header.size(), header) == 0 ? s.substr(header.size()) : s;
}

// Counts line breaks plus one: "a\nb" gives 2, and an empty string still gives 1.
int lineCount(const std::string &s) {
  int n = 1;
  for (char c : s) n += (c == '\n');
  return n;
}

// Built on the first call and not freed, so the arrays that getEnumData() hands out outlive the
// fields the tests create.
const SoFieldData &tables() {
  static SoFieldData *data = [] {
    auto *d = new SoFieldData;
    d->addEnumValue("Style", "NONE", 0);
    d->addEnumValue("Style", "BOLD", 1);
    d->addEnumValue("Style", "ITALIC", 2);
    return d;
  }();
  return *data;
}

// Call this before the field reads or writes names; each field needs its own call, including the
// second field of a round trip.
template <class F>
void useMFTable(F &f) {
  int n;
  const int *vals;
  const SbName *names;
  tables().getEnumData("Style", n, vals, names);
  f.setEnumTable(n, vals, names);
}

TEST_F(MFValueTest, RegisteredUnderTheirFileNames) {
  struct Case {
    const char *name;
    SoType type;
    SoType parent;
  } cases[] = {
      {"MFEnum", SoMFEnum::getClassTypeId(), SoMField::getClassTypeId()},
      {"MFBitMask", SoMFBitMask::getClassTypeId(), SoMFEnum::getClassTypeId()},
      {"MFString", SoMFString::getClassTypeId(), SoMField::getClassTypeId()},
      {"MFName", SoMFName::getClassTypeId(), SoMField::getClassTypeId()},
      {"MFTime", SoMFTime::getClassTypeId(), SoMField::getClassTypeId()},
      {"MFVec2f", SoMFVec2f::getClassTypeId(), SoMField::getClassTypeId()},
      {"MFVec3f", SoMFVec3f::getClassTypeId(), SoMField::getClassTypeId()},
      {"MFVec4f", SoMFVec4f::getClassTypeId(), SoMField::getClassTypeId()},
      {"MFColor", SoMFColor::getClassTypeId(), SoMField::getClassTypeId()},
      {"MFRotation", SoMFRotation::getClassTypeId(), SoMField::getClassTypeId()},
      {"MFMatrix", SoMFMatrix::getClassTypeId(), SoMField::getClassTypeId()},
      {"MFPlane", SoMFPlane::getClassTypeId(), SoMField::getClassTypeId()},
  };
  for (const Case &c : cases) {
    SoType t = SoType::fromName(c.name);
    EXPECT_TRUE(t == c.type) << c.name;
    EXPECT_TRUE(t.getParent() == c.parent) << c.name;
    // The instance belongs to the caller and is deleted through its SoField base.
    SoField *f = static_cast<SoField *>(t.createInstance());
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_TRUE(f->getTypeId() == c.type) << c.name;
    delete f;
  }
}

TEST_F(MFValueTest, ArrayOperations) {
  SoMFVec3f f;
  EXPECT_EQ(f.getNum(), 0);
  // Setting index 10 of an empty field grows it to 10 + 1 = 11 values; setValue() then cuts it
  // back to exactly one.
  f.set1Value(10, SbVec3f(1, 2, 3));
  EXPECT_EQ(f.getNum(), 11);
  f.setValue(SbVec3f(4, 5, 6));
  EXPECT_EQ(f.getNum(), 1);

  SoMFVec3f g;
  float xyz[5][3] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
  // The start index applies to the field, not the source: xyz[0] goes to index 3 and xyz[1] to
  // index 4, giving 3 + 2 = 5 values.
  g.setValues(3, 2, xyz);
  EXPECT_EQ(g.getNum(), 5);
  EXPECT_TRUE(g[4] == SbVec3f(2, 0, 0));
  g.setValues(0, 5, xyz);

  // With TRUE a missing value is appended, yet the call still returns -1; only the next search
  // returns its index, 5.
  EXPECT_EQ(g.find(SbVec3f(9, 9, 9), TRUE), -1);
  EXPECT_EQ(g.getNum(), 6);
  EXPECT_EQ(g.find(SbVec3f(9, 9, 9), TRUE), 5);

  SoMFVec3f two;
  two.setValues(0, 2, xyz);
  SoMFVec3f five;
  five.setValues(0, 5, xyz);
  // Assignment takes over the source's count in both directions: five shrinks to 2 values here,
  // and two grows to 5 below.
  five = two;
  EXPECT_EQ(five.getNum(), 2);
  EXPECT_TRUE(five == two);
  SoMFVec3f five2;
  five2.setValues(0, 5, xyz);
  two = five2;
  EXPECT_EQ(two.getNum(), 5);
  EXPECT_TRUE(two.isSame(five2));
  SoMFVec2f other;
  EXPECT_FALSE(two.isSame(other));
  // An assignment that released or resized the target before copying would lose the values here,
  // as source and target are one object.
  SoMFVec3f &same = two;  // assignment to itself, through a second name
  two = same;
  EXPECT_EQ(two.getNum(), 5);

  SoMFString s;
  // The skipped indices 0 and 1 become empty strings, so "d" is later appended at index 3.
  s.set1Value(2, SbString("c"));
  EXPECT_EQ(s.getNum(), 3);
  EXPECT_STREQ(s[0].getString(), "");
  EXPECT_EQ(s.find(SbString("d"), TRUE), -1);
  EXPECT_EQ(s.find(SbString("d"), TRUE), 3);
  s.setValue("only");
  EXPECT_EQ(s.getNum(), 1);
}

// A field of plain values that holds one keeps it in itself; growing to
// more and back keeps the values that remain, and new values are zero.
TEST_F(MFValueTest, OneValueLivesInTheField) {
  // True when the address p lies within the bytes of the field object itself, that is, when the
  // value has no separate array.
  auto inField = [](const auto &f, const void *p) {
    const char *c = static_cast<const char *>(p);
    return c >= reinterpret_cast<const char *>(&f) && c < reinterpret_cast<const char *>(&f + 1);
  };
  SoMFVec3f v;
  EXPECT_EQ(v.getNum(), 0);
  v.setValue(SbVec3f(1, 2, 3));
  ASSERT_EQ(v.getNum(), 1);
  EXPECT_TRUE(inField(v, v.getValues(0)));
  // Growing from one value to three moves the storage out of the object: index 0 must be carried
  // over and the skipped index 1 zeroed.
  v.set1Value(2, SbVec3f(7, 8, 9));
  ASSERT_EQ(v.getNum(), 3);
  EXPECT_FALSE(inField(v, v.getValues(0)));
  EXPECT_EQ(v[0], SbVec3f(1, 2, 3));
  EXPECT_EQ(v[1], SbVec3f(0, 0, 0));
  EXPECT_EQ(v[2], SbVec3f(7, 8, 9));
  // Removes indices 0 and 1; the survivor moves to index 0 and back into the object.
  v.deleteValues(0, 2);
  ASSERT_EQ(v.getNum(), 1);
  EXPECT_EQ(v[0], SbVec3f(7, 8, 9));
  EXPECT_TRUE(inField(v, v.getValues(0)));
  // Opens one place at index 0, pushing the old value to index 1. The content of the new place is
  // not checked.
  v.insertSpace(0, 1);
  ASSERT_EQ(v.getNum(), 2);
  EXPECT_EQ(v[1], SbVec3f(7, 8, 9));
  // Going through zero must not bring the old value back when the count returns to one.
  v.setNum(0);
  EXPECT_EQ(v.getNum(), 0);
  v.setNum(1);
  EXPECT_EQ(v[0], SbVec3f(0, 0, 0));

  SoMFMatrix m;
  m.setValue(SbMatrix::identity());
  EXPECT_TRUE(inField(m, m.getValues(0)));
  SoMFVec3f copy;
  copy = v;
  EXPECT_TRUE(copy == v);
  // A read list of one value and of several.
  SoMFColor c;
  ASSERT_TRUE(readText(c, "[ 1 0 0 ]"));
  EXPECT_TRUE(inField(c, c.getValues(0)));
  ASSERT_TRUE(readText(c, "[ 1 0 0, 0 1 0 ]"));
  EXPECT_EQ(c[1], SbColor(0, 1, 0));
  ASSERT_TRUE(readText(c, "0 0 1"));
  EXPECT_EQ(c.getNum(), 1);
  EXPECT_EQ(c[0], SbColor(0, 0, 1));
}

TEST_F(MFValueTest, ListsAndValuesPerLine) {
  SoMFPlane planes;
  // Nine planes on two lines mean a single break, so a line holds between five and eight planes.
  for (int i = 0; i < 9; i++) planes.set1Value(i, SbPlane(SbVec3f(0, 0, 1), float(i)));
  std::string text = writeLines(planes);
  EXPECT_EQ(lineCount(text), 2) << text;
  SoMFPlane planes2;
  ASSERT_TRUE(readText(planes2, text));
  EXPECT_TRUE(planes2 == planes);

  SoMFColor colours;
  colours.set1Value(0, 1.0f, 0.0f, 0.0f);
  colours.set1Value(1, 0.0f, 1.0f, 0.0f);
  // Two colours already take two lines, one each, while the compact writer keeps the same list on
  // one line.
  text = writeLines(colours);
  EXPECT_EQ(lineCount(text), 2) << text;
  EXPECT_EQ(writeAscii(colours), "[ 1 0 0, 0 1 0 ]");

  SoMFString strings;
  // The embedded quotes and the trailing backslash must be escaped in text, or the reader would
  // end a string in the wrong place.
  const char *texts[] = {"a", "b \"q\"", "c\\"};
  strings.setValues(0, 3, texts);
  text = writeLines(strings);
  EXPECT_EQ(lineCount(text), 3) << text;
  SoMFString strings2;
  ASSERT_TRUE(readText(strings2, text));
  EXPECT_TRUE(strings2 == strings);
  ASSERT_TRUE(readBinary(strings2, writeBinary(strings)));
  EXPECT_TRUE(strings2 == strings);

  // One value is written bare; a bare value reads as one value.
  SoMFVec2f one;
  one.setValue(1.5f, 2.0f);
  EXPECT_EQ(writeAscii(one), "1.5 2");
  SoMFVec2f many;
  // Leaves four values, so the reads below show that a bare value and an empty list replace the
  // old content instead of merging with it.
  many.set1Value(3, 0.0f, 0.0f);
  ASSERT_TRUE(readText(many, "7 8"));
  EXPECT_EQ(many.getNum(), 1);
  ASSERT_TRUE(readText(many, "[ ]"));
  EXPECT_EQ(many.getNum(), 0);
}

TEST_F(MFValueTest, RotationsMatricesPlanesAndVectorsRoundTrip) {
  SoMFRotation r;
  ASSERT_TRUE(readText(r, "[ 1 0 0 0, 0 1 0 -1.5, 0 0 2 3 ]"));
  ASSERT_EQ(r.getNum(), 3);
  // Rotations are not written as typed. A zero angle loses its axis and comes out as 0 0 1, and an
  // angle of -1.5 about 0 1 0 becomes 1.5 about 0 -1 0. The 25 characters cover these two values;
  // the third is left out.
  EXPECT_EQ(writeAscii(r).substr(0, 25), "[ 0 0 1  0, 0 -1 0  1.5, ");
  SoMFRotation r2;
  ASSERT_TRUE(readBinary(r2, writeBinary(r)));
  ASSERT_EQ(r2.getNum(), 3);
  for (int i = 0; i < 3; i++) EXPECT_TRUE(r2[i].equals(r[i], 1e-12f)) << i;
  {
    ErrorRecorder errors;
    // The second rotation has two of its four numbers, which fails the whole read.
    EXPECT_FALSE(readText(r2, "[ 1 0 0 0, 1 0 ]"));
  }

  SoMFMatrix m;
  m.setValue(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1);
  m.set1Value(1, SbMatrix::identity());
  SoMFMatrix m2;
  ASSERT_TRUE(readText(m2, writeLines(m)));
  EXPECT_TRUE(m2 == m);
  ASSERT_TRUE(readBinary(m2, writeBinary(m)));
  EXPECT_TRUE(m2 == m);
  // A 4-byte count, then 16 floats of 4 bytes for each of the two matrices: 132 bytes.
  EXPECT_EQ(fieldio::binaryBody(m).size(), 4u + 2 * 64);

  SoMFPlane p;
  // Reading scales the normal to unit length but leaves the distance alone: 0 3 0 -2 becomes 0 1 0
  // -2.
  ASSERT_TRUE(readText(p, "[ 0 0 2 1, 0 3 0 -2 ]"));
  EXPECT_EQ(writeAscii(p), "[ 0 0 1  1, 0 1 0  -2 ]");

  SoMFVec4f v4;
  ASSERT_TRUE(readText(v4, "[ 1 2 3 4, 5 6 7 8 ]"));
  SoMFVec4f v4b;
  ASSERT_TRUE(readBinary(v4b, writeBinary(v4)));
  EXPECT_TRUE(v4b == v4);
  EXPECT_EQ(fieldio::binaryBody(v4).size(), 4u + 2 * 16);

  // A binary count beyond the data is refused before anything is read.
  std::string bin = writeBinary(v4);
  // The header takes 24 bytes, so this is the highest byte of the big-endian count: 2 becomes
  // 0x10000002, while only 32 bytes of values follow.
  bin[24] = 0x10;
  ErrorRecorder errors;
  EXPECT_FALSE(readBinary(v4b, bin));
}

TEST_F(MFValueTest, MillionVectorsSurviveTextBinaryText) {
  const int n = 1000000;
  SoMFVec3f a;
  // The count is set first so that the editing pointer covers n values; finishEditing() closes the
  // edit once they are filled in.
  SbVec3f *v = (a.setNum(n), a.startEditing());
  for (int i = 0; i < n; i++) v[i].setValue(float(i % 1000) * 0.25f, -float(i) / 7.0f, float(i) * 1e-3f);
  a.finishEditing();
  // Text keeps six significant digits, so b may differ slightly from a. The exact comparison is
  // therefore between b and c, which are linked by binary, and the texts match because six digits
  // survive a pass through a float.
  const std::string text1 = writeAscii(a);

  SoMFVec3f b;
  ASSERT_TRUE(readText(b, text1));
  ASSERT_EQ(b.getNum(), n);
  const std::string bin = writeBinary(b);
  EXPECT_EQ(bin.size(), 24u + 4u + size_t(n) * 12u);
  SoMFVec3f c;
  ASSERT_TRUE(readBinary(c, bin));
  EXPECT_TRUE(c == b);
  const std::string text2 = writeAscii(c);
  EXPECT_TRUE(text1 == text2);  // byte for byte
}

TEST_F(MFValueTest, StringDeleteText) {
  const char *lines[] = {"abcd", "efgh", "ijkl"};
  SoMFString s;
  s.setValues(0, 3, lines);
  s.deleteText(0, 2, 2, 1);
  ASSERT_EQ(s.getNum(), 1);
  EXPECT_STREQ(s[0].getString(), "abkl");

  SoMFString t;
  t.setValues(0, 3, lines);
  // Within one line, characters 1 to 2 ("fg") go and the line count stays.
  t.deleteText(1, 1, 1, 2);
  ASSERT_EQ(t.getNum(), 3);
  EXPECT_STREQ(t[0].getString(), "abcd");
  EXPECT_STREQ(t[1].getString(), "eh");
  EXPECT_STREQ(t[2].getString(), "ijkl");
}

TEST_F(MFValueTest, NamesAndTimes) {
  SoMFName n;
  const char *texts[] = {"abc", "two words"};
  n.setValues(0, 2, texts);
  // Names are written in quotes even when they contain no space.
  EXPECT_EQ(writeAscii(n), "[ \"abc\", \"two words\" ]");
  SoMFName n2;
  // An unquoted name ends at white space only.
  ASSERT_TRUE(readText(n2, "[ abc , \"two words\" ]"));
  // Needs the space before the comma in the input; without it the comma would become part of the
  // name.
  EXPECT_TRUE(n2 == n);
  ASSERT_TRUE(readBinary(n2, writeBinary(n)));
  EXPECT_TRUE(n2 == n);

  SoMFTime t;
  ASSERT_TRUE(readText(t, "[ -1.5, 2 ]"));
  ASSERT_EQ(t.getNum(), 2);
  // Seconds are rounded down so that microseconds stay non-negative: -2 + 0.5 = -1.5.
  EXPECT_EQ(t[0].getSeconds(), -2);
  EXPECT_EQ(t[0].getMicroseconds(), 500000);
  EXPECT_EQ(writeAscii(t), "[ -1.5, 2 ]");
  SoMFTime t2;
  ASSERT_TRUE(readBinary(t2, writeBinary(t)));
  EXPECT_TRUE(t2 == t);
}

TEST_F(MFValueTest, EnumAndBitMaskLists) {
  SoMFBitMask m;
  useMFTable(m);
  ASSERT_TRUE(readText(m, "[ (BOLD | ITALIC), ITALIC, (), ( BOLD|0x8 ) ]"));
  ASSERT_EQ(m.getNum(), 4);
  EXPECT_EQ(m[0], 3);
  EXPECT_EQ(m[1], 2);
  EXPECT_EQ(m[2], 0);
  EXPECT_EQ(m[3], 9);
  // A value equal to a table entry is written as that bare name. Otherwise the names whose bits
  // are all set are listed, NONE among them because its value is 0, and leftover bits follow in
  // hex: 9 gives NONE, BOLD and 0x8.
  EXPECT_EQ(writeAscii(m), "[ (NONE | BOLD | ITALIC), ITALIC, NONE, (NONE | BOLD | 0x8) ]");
  SoMFBitMask m2;
  useMFTable(m2);
  ASSERT_TRUE(readBinary(m2, writeBinary(m)));
  EXPECT_TRUE(m2 == m);
  {
    ErrorRecorder errors;
    EXPECT_FALSE(readText(m2, "[ BOLD, (BOLD | UNDERLINE) ]"));
    EXPECT_TRUE(errors.contains("Unknown SoMFBitMask bit mask value \"UNDERLINE\""));
  }

  SoMFEnum e;
  useMFTable(e);
  ASSERT_TRUE(readText(e, "[ BOLD, NONE ]"));
  EXPECT_EQ(e.getNum(), 2);
  e.set1Value(2, SbName("ITALIC"));
  e.set1Value(3, SbName("UNDERLINE"));  // unknown: nothing happens
  EXPECT_EQ(e.getNum(), 3);
  EXPECT_EQ(e[2], 2);
  {
    ErrorRecorder errors;
    // An enumeration accepts names only, unlike the bit mask above. No name can be read from 7,
    // hence the empty quotes in the message.
    EXPECT_FALSE(readText(e, "[ BOLD, 7 ]"));
    EXPECT_TRUE(errors.contains("Unknown SoMFEnum enumeration value \"\""));
  }
  SoMFEnum e2;
  useMFTable(e2);
  e.setValue(1);
  // Setting a number does not check it against the table; 5 is reported only when the field is
  // written.
  e.set1Value(1, 5);
  {
    ErrorRecorder errors;
    writeAscii(e);
    EXPECT_TRUE(errors.contains("Illegal value (5) in field at index 1"));
  }
}

}  // namespace
