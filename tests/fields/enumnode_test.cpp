// Enumeration and bit-mask fields inside a container: tables from the
// class's field description, and values the table cannot name.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SoDebugError.h"
#include "SoMFBitMask.h"
#include "SoMFEnum.h"
#include "SoSFBitMask.h"
#include "SoSFEnum.h"
#include "SoSFFloat.h"
#include "TestFields.h"

namespace {

// A node with enumeration fields of two tables.
class TestEnumNode : public SoNode {
 public:
  // The values skip 2 and 3, so a value differs from its place in the table: CONE is the third
  // name but has the value 4.
  enum Shape { CUBE = 0, SPHERE = 1, CONE = 4 };
  // These are bits to be combined. NONE is 0, which every mask contains.
  enum Style { NONE = 0, BOLD = 1, ITALIC = 2 };

  TestEnumNode() {
    // The field description is static and is built by the first instance. Later nodes reuse it,
    // which works because its read and write calls are handed the node to act on.
    if (fieldData == nullptr) {
      fieldData = new SoFieldData(nullptr);
      fieldData->addField(this, "shape", &shape);
      fieldData->addField(this, "style", &style);
      fieldData->addField(this, "shapes", &shapes);
      fieldData->addField(this, "styles", &styles);
      fieldData->addField(this, "size", &size);
      fieldData->addEnumValue("Shape", "CUBE", CUBE);
      fieldData->addEnumValue("Shape", "SPHERE", SPHERE);
      fieldData->addEnumValue("Shape", "CONE", CONE);
      fieldData->addEnumValue("Style", "NONE", NONE);
      fieldData->addEnumValue("Style", "BOLD", BOLD);
      fieldData->addEnumValue("Style", "ITALIC", ITALIC);
    }
    int n;
    const int *vals;
    const SbName *names;
    // The three out variables are reused for "Style" below, so both Shape fields must get their
    // table before the second call.
    fieldData->getEnumData("Shape", n, vals, names);
    shape.setEnumTable(n, vals, names);
    shapes.setEnumTable(n, vals, names);
    fieldData->getEnumData("Style", n, vals, names);
    style.setEnumTable(n, vals, names);
    styles.setEnumTable(n, vals, names);
    for (SoField *f : {static_cast<SoField *>(&shape), static_cast<SoField *>(&style), static_cast<SoField *>(&shapes),
                       static_cast<SoField *>(&styles), static_cast<SoField *>(&size)})
      f->setContainer(this);
  }
  // SetUp runs this before each test; the isBad check makes the repeats return at once. SoNode's
  // type is the parent, so the base classes have to be initialised first.
  static void initClass() {
    if (!classTypeId.isBad()) return;
    classTypeId = SoType::createType(SoNode::getClassTypeId(), "TestEnumNode", createInstance,
                                     static_cast<short>(nextActionMethodIndex++));
  }
  static void *createInstance() { return new TestEnumNode; }
  SoType getTypeId() const override { return classTypeId; }
  const SoFieldData *getFieldData() const override { return fieldData; }

  SoSFEnum shape;
  SoSFBitMask style;
  SoMFEnum shapes;
  SoMFBitMask styles;
  SoSFFloat size;

 protected:
  // The tests read through the field data directly, so this override parses nothing.
  SbBool readInstance(SoInput *, unsigned short) override { return FALSE; }

 private:
  static inline SoType classTypeId;
  static inline SoFieldData *fieldData = nullptr;
};

class EnumNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initTestFieldClasses();
    TestEnumNode::initClass();
  }
  static std::string write(const TestEnumNode *node, bool binary = false) {
    MemOutput m(binary);
    // Only binary output gets an explicit header, so the expected texts hold field lines alone.
    if (binary) m.out.writeHeader();
    node->getFieldData()->write(&m.out, node);
    return m.text();
  }
  static bool read(TestEnumNode *node, const std::string &text) {
    MemInput input(text);
    return node->getFieldData()->read(&input.in, node, TRUE);
  }
};

TEST_F(EnumNodeTest, NamedValuesRoundTrip) {
  TestEnumNode *a = new TestEnumNode;
  a->ref();
  a->shape.setValue(SbName("CONE"));
  a->style.setValue(TestEnumNode::BOLD | TestEnumNode::ITALIC);
  a->shapes.setValue(TestEnumNode::SPHERE);
  a->shapes.set1Value(1, TestEnumNode::CUBE);
  a->styles.setValue(TestEnumNode::NONE);
  a->size.setValue(2.0f);
  const std::string text = write(a);
  // style is 1 | 2 = 3 and is written with NONE too, because the zero mask matches any value. A
  // mask of 0, as in styles, gives the bare name.
  EXPECT_EQ(text,
            "shape\tCONE\nstyle\t(NONE | BOLD | ITALIC)\nshapes\t[ SPHERE,\n\t\t  CUBE ]\nstyles\tNONE\n"
            "size\t2\n");
  TestEnumNode *b = new TestEnumNode;
  b->ref();
  ASSERT_TRUE(read(b, text));
  EXPECT_TRUE(a->getFieldData()->isSame(a, b));

  TestEnumNode *c = new TestEnumNode;
  c->ref();
  ASSERT_TRUE(read(c, write(a, true)));
  EXPECT_TRUE(a->getFieldData()->isSame(a, c));
  a->unref();
  b->unref();
  c->unref();
}

// A value missing from the table is not written as a bare field name:
// the rest of the container still reads back.
TEST_F(EnumNodeTest, UnnamedValueLeavesTheContainerReadable) {
  TestEnumNode *a = new TestEnumNode;
  a->ref();
  a->shape.setValue(7);
  a->shapes.setValue(TestEnumNode::CONE);
  // One unnamed entry drops the whole shapes field from the output, even though CONE at index 0
  // has a name.
  a->shapes.set1Value(1, 9);
  // The mask is 1 | 8 = 9. Bit 8 has no name but is written as 0x8, so it survives the round trip
  // and causes no error.
  a->style.setValue(TestEnumNode::BOLD | 8);
  a->size.setValue(3.0f);
  std::string text;
  {
    ErrorCatcher<SoDebugError> errors;
    text = write(a);
    // One message each for shape and shapes, in field order; style reports none.
    ASSERT_EQ(errors.messages.size(), 2u);
    EXPECT_NE(errors.messages[0].find("Illegal value (7) in field \"shape\""), std::string::npos);
    EXPECT_NE(errors.messages[1].find("Illegal value (9) in field \"shapes\" at index 1"), std::string::npos);
  }
  EXPECT_EQ(text, "style\t(NONE | BOLD | 0x8)\nsize\t3\n");
  TestEnumNode *b = new TestEnumNode;
  b->ref();
  ASSERT_TRUE(read(b, text));
  EXPECT_EQ(b->style.getValue(), 9);
  EXPECT_EQ(b->size.getValue(), 3.0f);
  // The text has no shape line, so the new node's field was never touched.
  EXPECT_TRUE(b->shape.isDefault());

  // An ignored field keeps its mark without the value.
  a->shape.setIgnored(TRUE);
  {
    // The value 7 is still unnamed, and shapes still holds 9. This catcher only collects the
    // messages; their number is not checked.
    ErrorCatcher<SoDebugError> errors;
    text = write(a);
  }
  // Eight characters cover the name, the tab, the mark and the newline, so a value written before
  // the mark would fail the comparison.
  EXPECT_EQ(text.substr(0, 8), "shape\t~\n");
  TestEnumNode *c = new TestEnumNode;
  c->ref();
  ASSERT_TRUE(read(c, text));
  EXPECT_TRUE(c->shape.isIgnored());
  a->unref();
  b->unref();
  c->unref();
}

}  // namespace
