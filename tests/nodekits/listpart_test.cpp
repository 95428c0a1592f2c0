// List parts: permitted types, the container and its replacement, child
// operations, copying and reading.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "SoCallback.h"
#include "kit_fixture.h"
#include "SoDB.h"
#include "SoGroup.h"
#include "SoInput.h"
#include "SoNodeKit.h"
#include "SoNodeKitListPart.h"
#include "SoOutput.h"
#include "SoReadError.h"
#include "SoSeparator.h"
#include "SoWriteAction.h"

namespace {

// The tests add, replace, insert and remove children through a list part and compare the views of
// its container: getChildren, getContainerNode and the containerNode field. This helper creates
// nodes by type name, and they start without a reference. A node that the list may refuse or drop
// therefore has to be held by the test, with ref or with the fixture's keep, which is undone in
// TearDown. The reading and writing tests go through text and catch the posted read errors to
// compare their wording.
SoNode *make(const char *typeName) { return static_cast<SoNode *>(SoType::fromName(typeName).createInstance()); }

class ListPartTest : public KitFixture {
 protected:
  SoNodeKitListPart *newList() { return keep(new SoNodeKitListPart); }
};

TEST_F(ListPartTest, PermittedTypesStartWithEveryNode) {
  SoNodeKitListPart *l = newList();
  EXPECT_EQ(l->getNumChildren(), 0);
  EXPECT_EQ(l->getChild(0), nullptr);
  EXPECT_EQ(l->getChildren()->getLength(), 0) << "asking makes no container";
  EXPECT_TRUE(l->isTypePermitted(SoType::fromName("Cube")));
  // The first type added ends the state in which every node is permitted. The repeated call adds
  // nothing, so both the type list and the name field hold one entry.
  l->addChildType(SoCallback::getClassTypeId());
  l->addChildType(SoCallback::getClassTypeId());
  EXPECT_EQ(l->getChildTypes().getLength(), 1);
  EXPECT_EQ(l->childTypeNames.getNum(), 1);
  EXPECT_EQ(l->childTypeNames[0], SbName("Callback"));
  EXPECT_FALSE(l->isTypePermitted(SoType::fromName("Cube")));
  SoNode *cube = make("Cube");
  // This reference keeps the cube usable through three refusals: addChild, replaceChild and
  // insertChild.
  cube->ref();
  l->addChild(cube);
  EXPECT_EQ(l->getChildren()->getLength(), 0) << "a refused child makes no container";
  l->addChild(new SoCallback);
  EXPECT_EQ(l->getNumChildren(), 1);
  EXPECT_EQ(l->getChildren()->getLength(), 1);
  EXPECT_EQ(l->getContainerNode(), l->containerNode.getValue());
  l->replaceChild(0, cube);
  EXPECT_EQ(l->getChild(0)->getTypeId(), SoCallback::getClassTypeId());
  l->insertChild(cube, 0);
  EXPECT_EQ(l->getNumChildren(), 1);
  cube->unref();
  // Locked types stay as they are.
  l->lockTypes();
  l->addChildType(SoType::fromName("Cube"));
  l->setContainerType(SoSeparator::getClassTypeId());
  EXPECT_EQ(l->getChildTypes().getLength(), 1);
  // Group is the container type a new list starts with, so the locked list has ignored the change
  // to Separator.
  EXPECT_EQ(l->getContainerType(), SoGroup::getClassTypeId());
}

TEST_F(ListPartTest, NewContainerTypeTakesTheChildrenInOrder) {
  SoNodeKitListPart *l = newList();
  SoNode *kids[3] = {make("Info"), make("Cube"), make("Info")};
  for (SoNode *k : kids) l->addChild(k);
  SoGroup *old = l->getContainerNode();
  ASSERT_EQ(old->getTypeId(), SoGroup::getClassTypeId());
  // A plain Group is not a Separator, so the present container cannot stay. A new one is made and
  // takes over the children; old is not used after this, since the list has let go of it.
  l->setContainerType(SoSeparator::getClassTypeId());
  SoGroup *sep = l->getContainerNode();
  EXPECT_EQ(sep->getTypeId(), SoSeparator::getClassTypeId());
  EXPECT_EQ(l->getChildren()->getLength(), 1);
  // The new container replaces the old one in the child list and does not join it, and the field
  // must name the same node.
  EXPECT_EQ((*l->getChildren())[0], sep);
  EXPECT_EQ(l->containerNode.getValue(), sep);
  ASSERT_EQ(l->getNumChildren(), 3);
  for (int i = 0; i < 3; i++) EXPECT_EQ(l->getChild(i), kids[i]) << i;
  EXPECT_EQ(l->containerTypeName.getValue(), SbName("Separator"));
  // A separator is a group: going back only renames the type.
  l->setContainerType(SoGroup::getClassTypeId());
  EXPECT_EQ(l->getContainerNode(), sep);
  EXPECT_EQ(l->containerTypeName.getValue(), SbName("Group"));
  // Types that make no group are refused.
  l->setContainerType(SoType::fromName("Cube"));
  l->setContainerType(SoType::badType());
  EXPECT_EQ(l->containerTypeName.getValue(), SbName("Group"));
}

TEST_F(ListPartTest, ContainerTypeNamingNoGroupMakesNoContainer) {
  SoNodeKitListPart *l = newList();
  // Setting the field directly goes round the check in setContainerType, which would have refused
  // Cube.
  l->containerTypeName.setValue("Cube");
  EXPECT_EQ(l->getContainerNode(), nullptr);
  SoNode *info = make("Info");
  keep(info);
  l->addChild(info);  // dropped: nothing holds it
  EXPECT_EQ(l->getNumChildren(), 0);
  EXPECT_FALSE(l->containerSet("boundingBoxCaching ON"));
  // With no container there is no child 0, so the call has to do nothing.
  l->removeChild(0);
  EXPECT_EQ(l->findChild(nullptr), -1);
}

TEST_F(ListPartTest, RemovingFromASwitchKeepsItsChoiceInRange) {
  SoType switchType = SoType::fromName("Switch");
  if (switchType.isBad() || !switchType.canCreateInstance()) GTEST_SKIP() << "no switch class";
  SoNode *probe = make("Switch");
  keep(probe);
  // Only a switch class that has this field can be tested, so the test is skipped without it.
  if (probe->getField("whichChild") == nullptr) GTEST_SKIP() << "switch still a stand-in";
  SoNodeKitListPart *l = newList();
  l->setContainerType(SoType::fromName("Switch"));
  l->addChild(make("Info"));
  ASSERT_TRUE(l->containerSet("whichChild 0"));
  l->removeChild(0);
  SoField *which = l->getContainerNode()->getField("whichChild");
  ASSERT_NE(which, nullptr);
  SbString value;
  which->get(value);
  // The field's value is fetched as text. Choice 0 named the child just removed, and with no
  // children left the only choice in range is -1, which means none.
  EXPECT_EQ(std::string(value.getString()), "-1");
}

TEST_F(ListPartTest, ReadingChecksContainerAndChildTypes) {
  {
    // Each catcher has its own block, so its destructor puts back the former handler and the next
    // one starts with no messages.
    ReadErrorCatcher errors;
    EXPECT_EQ(read("NodeKitListPart { containerTypeName Cube }"), nullptr);
    EXPECT_TRUE(errors.saw("Given container type is not derived from Group or is an abstract class"));
  }
  {
    ReadErrorCatcher errors;
    // The container must be of the named type or derived from it, and a Group is no Separator.
    EXPECT_EQ(read("NodeKitListPart { containerTypeName Separator containerNode Group { } }"), nullptr);
    EXPECT_TRUE(errors.saw("Given container node is of incorrect type"));
  }
  ReadErrorCatcher errors;
  SoNode *n =
      read("NodeKitListPart { childTypeNames [ Callback ] containerNode Group { Cube { } Callback { } Info { } } }");
  ASSERT_NE(n, nullptr);
  SoNodeKitListPart *l = static_cast<SoNodeKitListPart *>(n);
  // Both numbers are the positions in the file, which needs removal from the end. Had Cube at 0
  // gone first, Info would have moved from 2 to 1.
  EXPECT_TRUE(errors.saw("Removing child number 2 of illegal type"));
  EXPECT_TRUE(errors.saw("Removing child number 0 of illegal type"));
  ASSERT_EQ(l->getNumChildren(), 1);
  EXPECT_EQ(l->getChild(0)->getTypeId(), SoCallback::getClassTypeId());
  EXPECT_EQ(l->getChildren()->getLength(), 1);
  EXPECT_FALSE(l->isTypeLocked());
  // A name that names no type permits nothing.
  SoNode *odd = read("NodeKitListPart { childTypeNames [ NoSuchType ] }");
  ASSERT_NE(odd, nullptr);
  // The unknown name still counts as an entry, so the list does not fall back to permitting every
  // node.
  EXPECT_FALSE(static_cast<SoNodeKitListPart *>(odd)->isTypePermitted(SoType::fromName("Info")));
}

TEST_F(ListPartTest, WrittenAndReadBackTheSame) {
  SoNodeKitListPart *l = newList();
  l->addChildType(SoCallback::getClassTypeId());
  l->setContainerType(SoSeparator::getClassTypeId());
  l->addChild(new SoCallback);
  std::string once = write(l);
  EXPECT_NE(once.find("NodeKitListPart"), std::string::npos) << once;
  // The first line of the written text is cut off because read puts its own header in front.
  SoNode *back = read(once.substr(once.find('\n') + 1));
  ASSERT_NE(back, nullptr) << once;
  EXPECT_EQ(write(back), once);
}

TEST_F(ListPartTest, CopyHasItsOwnContainer) {
  SoNodeKitListPart *l = newList();
  l->addChildType(SoCallback::getClassTypeId());
  l->addChild(new SoCallback);
  // Locked before copying, so the check below shows that the lock is copied too.
  l->lockTypes();
  SoNodeKitListPart *c = static_cast<SoNodeKitListPart *>(l->copy());
  keep(c);
  ASSERT_NE(c->getContainerNode(), nullptr);
  EXPECT_NE(c->getContainerNode(), l->getContainerNode());
  EXPECT_EQ(c->getChildren()->getLength(), 1);
  // The copy's child list and its field must point to the same new container. A field left on the
  // original's container would make changes to one list show up in the other.
  EXPECT_EQ((*c->getChildren())[0], c->containerNode.getValue());
  ASSERT_EQ(c->getNumChildren(), 1);
  // The children are copied as well, not shared between the two containers.
  EXPECT_NE(c->getChild(0), l->getChild(0));
  EXPECT_TRUE(c->isTypeLocked());
  EXPECT_EQ(c->getChildTypes().getLength(), 1);
  EXPECT_FALSE(c->isTypePermitted(SoType::fromName("Cube")));
}

}  // namespace
