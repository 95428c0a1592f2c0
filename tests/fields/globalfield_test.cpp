// Field type registration in its fixed order, and global fields: create,
// find, rename, the contents read and written, connections to them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SoDebugError.h"
#include "SoGlobalField.h"
#include "SoMFFloat.h"
#include "SoReadError.h"
#include "SoSFFloat.h"
#include "SoSFLong.h"
#include "TestFields.h"

namespace {

// The index of a type in the type table (bits 1..15 of its key).
int typeIndex(SoType t) { return static_cast<int>((t.getKey() >> 1) & 0x7fff); }

class GlobalFieldTest : public ::testing::Test {
 protected:
  void SetUp() override { initTestFieldClasses(); }

  // Reads the contents of a GlobalField object from text.
  SoGlobalField *readGlobal(const std::string &text) {
    MemInput m(text);
    return SoGlobalField::read(&m.in);
  }
};

TEST_F(GlobalFieldTest, FieldTypesAreRegisteredInTheirFixedOrder) {
  const char *order[] = {"Field",     "SField",   "MField",     "SFBool",     "SFColor",  "SFEngine", "SFEnum",
                         "SFBitMask", "SFFloat",  "SFImage",    "SFLong",     "SFMatrix", "SFName",   "SFNode",
                         "SFPath",    "SFPlane",  "SFRotation", "SFShort",    "SFString", "SFTime",   "SFTrigger",
                         "SFULong",   "SFUShort", "SFVec2f",    "SFVec3f",    "SFVec4f",  "MFBool",   "MFColor",
                         "MFEngine",  "MFEnum",   "MFBitMask",  "MFFloat",    "MFLong",   "MFMatrix", "MFName",
                         "MFNode",    "MFPath",   "MFPlane",    "MFRotation", "MFShort",  "MFString", "MFTime",
                         "MFULong",   "MFUShort", "MFVec2f",    "MFVec3f",    "MFVec4f"};
  SoType first = SoType::fromName("Field");
  ASSERT_FALSE(first.isBad());
  EXPECT_TRUE(first.getParent().isBad());
  int i = 0;
  for (const char *name : order) {
    SCOPED_TRACE(name);
    SoType t = SoType::fromName(name);
    ASSERT_FALSE(t.isBad());
    EXPECT_EQ(typeIndex(t), typeIndex(first) + i);
    EXPECT_EQ(t.getData(), 0);
    if (i >= 3) {
      const char *parent = name[0] == 'S' ? "SField" : "MField";
      if (strcmp(name, "SFBitMask") == 0) parent = "SFEnum";
      if (strcmp(name, "MFBitMask") == 0) parent = "MFEnum";
      EXPECT_EQ(t.getParent(), SoType::fromName(parent));
    }
    i++;
  }
  // The abstract classes cannot be made.
  EXPECT_EQ(SoType::fromName("SField").createInstance(), nullptr);
  EXPECT_EQ(SoType::fromName("MField").createInstance(), nullptr);
  EXPECT_EQ(SoType::fromName("Field").createInstance(), nullptr);
  EXPECT_TRUE(SoType::fromName("SFBitMask").isDerivedFrom(SoType::fromName("SFEnum")));
  // The global field type sits under the field container.
  EXPECT_EQ(SoType::fromName("GlobalField").getParent(), SoFieldContainer::getClassTypeId());
}

TEST_F(GlobalFieldTest, ReadingTheSameGlobalFieldTwiceGivesOneObject) {
  SoGlobalField *g = readGlobal("type SFFloat gTwice 3 }");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(SoGlobalField::find("gTwice"), g);
  EXPECT_EQ(g->getName(), SbName("gTwice"));
  EXPECT_EQ(g->getType(), SoSFFloat::getClassTypeId());
  EXPECT_EQ(g->getRefCount(), 1);  // its own reference
  SoSFFloat *f = static_cast<SoSFFloat *>(g->getMyField());
  EXPECT_EQ(f->getValue(), 3.0f);
  EXPECT_FALSE(f->isDefault());
  EXPECT_EQ(f->getContainer(), g);

  // Again, with another value: the same object, the value unchanged.
  EXPECT_EQ(readGlobal("type SFFloat gTwice 5"), g);
  EXPECT_EQ(f->getValue(), 3.0f);
  // The quoted form the writer uses reads the same.
  EXPECT_EQ(readGlobal("type \"SFFloat\" gTwice 6"), g);
  EXPECT_EQ(f->getValue(), 3.0f);
  // A bad value for an existing global field fails and changes nothing.
  ErrorCatcher<SoReadError> errors;
  EXPECT_EQ(readGlobal("type SFFloat gTwice x"), nullptr);
  EXPECT_EQ(SoGlobalField::find("gTwice"), g);
  EXPECT_EQ(f->getValue(), 3.0f);
}

TEST_F(GlobalFieldTest, ReadFailures) {
  {
    // A body that does not begin with "type" fails without a message.
    ErrorCatcher<SoReadError> errors;
    ErrorCatcher<SoDebugError> debug;
    EXPECT_EQ(readGlobal("kind SFFloat gBad 1"), nullptr);
    EXPECT_TRUE(errors.messages.empty());
    EXPECT_TRUE(debug.messages.empty());
  }
  {
    ErrorCatcher<SoReadError> errors;
    EXPECT_EQ(readGlobal("type Node gBad 1"), nullptr);
    EXPECT_EQ(errors.first().rfind("Tessarin read error: \"Node\" is not a type of field", 0), 0u);
  }
  {
    // A new global field whose value fails is removed again.
    ErrorCatcher<SoReadError> errors;
    EXPECT_EQ(readGlobal("type SFFloat gBadValue x"), nullptr);
    EXPECT_EQ(SoGlobalField::find("gBadValue"), nullptr);
    EXPECT_EQ(errors.messages.size(), 1u);
  }
  {
    // The same name with an unrelated type.
    ASSERT_NE(readGlobal("type SFFloat gTyped 1"), nullptr);
    ErrorCatcher<SoDebugError> debug;
    EXPECT_EQ(readGlobal("type SFLong gTyped 1"), nullptr);
    ASSERT_EQ(debug.messages.size(), 1u);
    EXPECT_NE(debug.first().find("Global field gTyped has two types (SFFloat, SFLong)"), std::string::npos)
        << debug.first();
  }
}

TEST_F(GlobalFieldTest, CreateChecksTheType) {
  SbBool exists = TRUE;
  ErrorCatcher<SoDebugError> debug;
  EXPECT_EQ(SoGlobalField::create("gNode", SoType::fromName("Node"), exists), nullptr);
  EXPECT_FALSE(exists);
  EXPECT_NE(debug.first().find("(field gNode) Type Node is not a field type"), std::string::npos);
  EXPECT_EQ(SoGlobalField::create("gAbstract", SoSField::getClassTypeId(), exists), nullptr);
  EXPECT_NE(debug.messages.back().find("Cannot create field gAbstract of type SField"), std::string::npos);

  SoGlobalField *g = SoGlobalField::create("gMade", SoMFFloat::getClassTypeId(), exists);
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(exists);
  // A base type of the existing one finds it.
  EXPECT_EQ(SoGlobalField::create("gMade", SoMField::getClassTypeId(), exists), g);
  EXPECT_TRUE(exists);
}

TEST_F(GlobalFieldTest, RenamingOntoAnotherNameReplacesIt) {
  SoGlobalField *a = readGlobal("type SFLong gRenameA 1");
  SoGlobalField *b = readGlobal("type SFLong gRenameB 2");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  b->ref();  // kept by the test to look at it after it is released
  a->changeName("gRenameB");
  EXPECT_EQ(SoGlobalField::find("gRenameA"), nullptr);
  EXPECT_EQ(SoGlobalField::find("gRenameB"), a);
  EXPECT_EQ(a->getName(), SbName("gRenameB"));
  EXPECT_EQ(b->getRefCount(), 1);
  b->unref();
  // The renamed field still finds its new name in its description.
  SbName fieldName;
  EXPECT_TRUE(a->getFieldName(a->getMyField(), fieldName));
  EXPECT_EQ(fieldName, SbName("gRenameB"));
}

TEST_F(GlobalFieldTest, ContentsAreWrittenTypeFirstWithTheValue) {
  SoGlobalField *g = readGlobal("type SFFloat gWritten 2.5");
  ASSERT_NE(g, nullptr);
  MemOutput m;
  g->writeContents(&m.out);
  EXPECT_EQ(m.text(), "type\t\"SFFloat\"\ngWritten\t2.5\n");

  // Binary contents read back into the same global field.
  MemOutput b(true);
  g->writeContents(&b.out);
  MemInput in(b.text());
  EXPECT_EQ(SoGlobalField::read(&in.in), g);
  EXPECT_TRUE(in.in.eof());
}

TEST_F(GlobalFieldTest, FieldsConnectToGlobalFields) {
  SoGlobalField *g = readGlobal("type SFFloat gSource 4");
  ASSERT_NE(g, nullptr);
  TestValueNode *node = new TestValueNode;
  node->ref();

  MemInput ok("f = USE G.gSource");
  ok.in.addReference("G", g);
  ASSERT_TRUE(node->getFieldData()->read(&ok.in, node, TRUE));
  EXPECT_EQ(node->f.getValue(), 4.0f);
  static_cast<SoSFFloat *>(g->getMyField())->setValue(9.0f);
  EXPECT_EQ(node->f.getValue(), 9.0f);
  node->f.disconnect();

  ErrorCatcher<SoReadError> errors;
  MemInput wrong("f = USE G.other");
  wrong.in.addReference("G", g);
  EXPECT_FALSE(node->getFieldData()->read(&wrong.in, node, TRUE));
  EXPECT_NE(errors.first().find("Wrong field name (\"other\") for global field \"gSource\""), std::string::npos);

  // A global field of a type without a converter to float cannot feed it.
  SoGlobalField *l = readGlobal("type SFVec3f gLong 4 5 6");
  MemInput refused("f = USE L.gLong");
  refused.in.addReference("L", l);
  EXPECT_FALSE(node->getFieldData()->read(&refused.in, node, TRUE));
  EXPECT_NE(errors.messages.back().find("Can't connect to global field \"gLong\""), std::string::npos);
  node->unref();
}

}  // namespace
