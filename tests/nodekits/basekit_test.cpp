// The base kit: parts by name (made, set, removed, found through nested
// kits and lists), part strings and node-kit paths, reading, writing,
// copying and pick details.
#include <gtest/gtest.h>

#include <string>

#include "SoBaseKit.h"
#include "SoCallback.h"
#include "SoCube.h"
#include "SoEventCallback.h"
#include "SoGroup.h"
#include "SoMFColor.h"
#include "SoNodeKitDetail.h"
#include "SoNodeKitPath.h"
#include "SoPickedPoint.h"
#include "SoRayPickAction.h"
#include "SoSearchAction.h"
#include "SoSeparator.h"
#include "SoSubKit.h"
#include "SoSwitch.h"
#include "SoTransform.h"
#include "kit_fixture.h"

namespace {

// this
//   topSep (Separator)
//     holder (Group, null by default)
//       inner (a kit, null by default)
//     xf (Transform, null by default)
//     shape (Shape, a Cube by default)
//   sw (Switch, null by default)
//     swA, swB (Cubes, null by default)
class TestKit : public SoBaseKit {
  // Each catalog entry header below declares the field that holds the part of that name; the tests
  // read those fields directly, as in kit->topSep.
  SO_KIT_HEADER(TestKit);
  SO_KIT_CATALOG_ENTRY_HEADER(topSep);
  SO_KIT_CATALOG_ENTRY_HEADER(shape);
  SO_KIT_CATALOG_ENTRY_HEADER(xf);
  SO_KIT_CATALOG_ENTRY_HEADER(holder);
  SO_KIT_CATALOG_ENTRY_HEADER(inner);
  SO_KIT_CATALOG_ENTRY_HEADER(sw);
  SO_KIT_CATALOG_ENTRY_HEADER(swA);
  SO_KIT_CATALOG_ENTRY_HEADER(swB);

 public:
  TestKit() {
    SO_KIT_CONSTRUCTOR(TestKit);
    // The arguments after the name are the part's type, the type made by default, whether it is
    // null by default, its parent, its right sibling and whether it is public. The last FALSE
    // makes topSep private, so callers cannot set it.
    SO_KIT_ADD_CATALOG_ENTRY(topSep, "SoSeparator", "SoSeparator", FALSE, "this", "", FALSE);
    // The declared type is wider than the default one: other shapes may be set here, but a cube is
    // what the kit makes itself.
    SO_KIT_ADD_CATALOG_ENTRY(shape, "SoShape", "SoCube", FALSE, "topSep", "", TRUE);
    // The right siblings chain holder before xf and xf before shape, so the children of topSep
    // keep that order whichever part is made first.
    SO_KIT_ADD_CATALOG_ENTRY(xf, "SoTransform", "SoTransform", TRUE, "topSep", "shape", TRUE);
    SO_KIT_ADD_CATALOG_ENTRY(holder, "SoGroup", "SoGroup", TRUE, "topSep", "xf", FALSE);
    // The parent is itself null by default, so making inner has to make holder first.
    SO_KIT_ADD_CATALOG_ENTRY(inner, "SoBaseKit", "SoBaseKit", TRUE, "holder", "", TRUE);
    SO_KIT_ADD_CATALOG_ENTRY(sw, "SoSwitch", "SoSwitch", TRUE, "this", "", FALSE);
    SO_KIT_ADD_CATALOG_ENTRY(swA, "SoCube", "SoCube", TRUE, "sw", "", TRUE);
    SO_KIT_ADD_CATALOG_ENTRY(swB, "SoCube", "SoCube", TRUE, "sw", "", TRUE);
    // A part declared without a field of its name.
    if (firstInstance)
      nodekitCatalog->addEntry("ghost", SoCube::getClassTypeId(), SoCube::getClassTypeId(), TRUE, "topSep", "", FALSE,
                               SoType::badType(), SoType::badType(), TRUE);
    // This must follow the entries, as it sets up the instance and its default parts from the
    // catalog. The catalog is shared by the class, which is why the ghost entry is added by the
    // first instance alone.
    SO_KIT_INIT_INSTANCE();
  }

 protected:
  // Nodes are reference counted, so the destructor is protected: a kit goes away through unref,
  // not through delete or as a local variable.
  ~TestKit() override {}
};

SO_KIT_SOURCE(TestKit);
void TestKit::initClass() { SO_KIT_INIT_CLASS(TestKit, SoBaseKit, "TestKit"); }

// Two kits each holding the other as a part: a search by a simple name
// goes through both catalogs once and stops.
class LoopKitA : public SoBaseKit {
  SO_KIT_HEADER(LoopKitA);
  SO_KIT_CATALOG_ENTRY_HEADER(toB);
  SO_KIT_CATALOG_ENTRY_HEADER(onlyInA);

 public:
  LoopKitA();

 protected:
  ~LoopKitA() override {}
};

class LoopKitB : public SoBaseKit {
  SO_KIT_HEADER(LoopKitB);
  SO_KIT_CATALOG_ENTRY_HEADER(toA);
  SO_KIT_CATALOG_ENTRY_HEADER(onlyInB);

 public:
  LoopKitB() {
    SO_KIT_CONSTRUCTOR(LoopKitB);
    // Null by default matters here. If each kit made the other at construction, building either
    // one would never end.
    SO_KIT_ADD_CATALOG_ENTRY(toA, "LoopKitA", "LoopKitA", TRUE, "this", "", TRUE);
    SO_KIT_ADD_CATALOG_ENTRY(onlyInB, "SoCube", "SoCube", TRUE, "this", "", TRUE);
    SO_KIT_INIT_INSTANCE();
  }

 protected:
  ~LoopKitB() override {}
};

LoopKitA::LoopKitA() {
  SO_KIT_CONSTRUCTOR(LoopKitA);
  // This closes the loop of types: from A the part toB leads to B, whose part toA leads back to A.
  SO_KIT_ADD_CATALOG_ENTRY(toB, "LoopKitB", "LoopKitB", TRUE, "this", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(onlyInA, "SoCube", "SoCube", TRUE, "this", "", TRUE);
  SO_KIT_INIT_INSTANCE();
}

SO_KIT_SOURCE(LoopKitA);
void LoopKitA::initClass() { SO_KIT_INIT_CLASS(LoopKitA, SoBaseKit, "LoopKitA"); }
SO_KIT_SOURCE(LoopKitB);
void LoopKitB::initClass() { SO_KIT_INIT_CLASS(LoopKitB, SoBaseKit, "LoopKitB"); }

class BaseKitTest : public KitFixture {
 protected:
  // SetUp runs before every test but a class may be registered only once, so a type that is still
  // bad marks the first run. One check serves both loop kits because they are always registered
  // together, before either is constructed.
  void SetUp() override {
    KitFixture::SetUp();
    if (TestKit::getClassTypeId().isBad()) TestKit::initClass();
    if (LoopKitA::getClassTypeId().isBad()) {
      LoopKitA::initClass();
      LoopKitB::initClass();
    }
  }
  SoBaseKit *newBaseKit() { return keep(new SoBaseKit); }
  TestKit *newTestKit() { return keep(new TestKit); }
  // The cast is unchecked, so pass only nodes known to be groups.
  static SoGroup *group(SoNode *n) { return static_cast<SoGroup *>(n); }
};

TEST_F(BaseKitTest, NewBaseKitMakesTheCallbackListOnDemand) {
  SoBaseKit *kit = newBaseKit();
  // The callback list is null by default, so a new kit has no children. Asking without making must
  // leave it that way, and asking with TRUE adds exactly one child.
  EXPECT_EQ(kit->getChildren()->getLength(), 0);
  EXPECT_EQ(kit->getPart("callbackList", FALSE), nullptr);
  EXPECT_EQ(kit->getChildren()->getLength(), 0);
  SoNode *made = kit->getPart("callbackList", TRUE);
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->isOfType(SoNodeKitListPart::getClassTypeId()));
  SoNodeKitListPart *list = static_cast<SoNodeKitListPart *>(made);
  EXPECT_TRUE(list->isTypeLocked());
  EXPECT_EQ(list->getContainerType(), SoSeparator::getClassTypeId());
  ASSERT_EQ(list->getChildTypes().getLength(), 2);
  EXPECT_EQ(list->getChildTypes()[0], SoCallback::getClassTypeId());
  EXPECT_EQ(list->getChildTypes()[1], SoEventCallback::getClassTypeId());
  EXPECT_EQ(kit->getChildren()->getLength(), 1);
  EXPECT_EQ(kit->callbackList.getValue(), made);
  // Locked: later changes of types do nothing.
  list->setContainerType(SoGroup::getClassTypeId());
  EXPECT_EQ(list->getContainerType(), SoSeparator::getClassTypeId());

  // getPart refuses the kit itself, even when told to make parts. getAnyPart with its leaf and
  // public checks off returns it.
  EXPECT_EQ(kit->getPart("this", TRUE), nullptr);
  EXPECT_EQ(kit->getAnyPart("this", FALSE, FALSE, FALSE), kit);
  EXPECT_EQ(kit->getContainerNode("callbackList"), list->getContainerNode());
}

TEST_F(BaseKitTest, RefusedUnreferencedNodeIsDestroyed) {
  SoBaseKit *kit = newBaseKit();
  SoCube *cube = new SoCube;
  // The name gives a way to see the cube destroyed: after the refusal the pointer may no longer be
  // used, but the name lookup can show that the node is gone.
  cube->setName("refusedCube");
  ASSERT_EQ(SoNode::getByName("refusedCube"), cube);
  // The cube has no reference yet, so the kit must release it when it refuses it, or it would
  // leak. The refusal must not leave a list behind either.
  EXPECT_FALSE(kit->setPart("callbackList", cube));
  EXPECT_EQ(SoNode::getByName("refusedCube"), nullptr);
  EXPECT_EQ(kit->getChildren()->getLength(), 0);
}

TEST_F(BaseKitTest, SetFromText) {
  struct Case {
    const char *text;
    bool result;
    bool makesList;
  };
  // The result and the effect are checked apart because they can differ. An unknown name ends the
  // text with success, so the callbackList after it is not made. Bad text after a known name
  // fails, yet the list made for it stays. A name with nothing after it succeeds and makes
  // nothing.
  const Case cases[] = {
      {"#comment callbackList { }", true, false},
      {"callbackList { }", true, true},
      {"  callbackList{ }", true, true},
      {"nosuchpart { a 1 } callbackList { }", true, false},
      {"callbackList oops", false, true},
      {"callbackList", true, false},
      {"", true, false},
  };
  for (const Case &c : cases) {
    SoBaseKit *kit = newBaseKit();
    EXPECT_EQ(kit->set(c.text) != FALSE, c.result) << c.text;
    EXPECT_EQ(kit->callbackList.getValue() != nullptr, c.makesList) << c.text;
  }
  TestKit *kit = newTestKit();
  // The xf part is null by default, so setting its fields by text also makes it.
  EXPECT_TRUE(kit->set("xf { translation 1 2 3 } shape { width 4 }"));
  EXPECT_EQ(static_cast<SoTransform *>(kit->getPart("xf", FALSE))->translation.getValue(), SbVec3f(1, 2, 3));
  EXPECT_EQ(static_cast<SoCube *>(kit->getPart("shape", FALSE))->width.getValue(), 4.0f);
  // A bad field makes the whole call fail, but the parts after it are still set: the width goes
  // from 4 to 5.
  EXPECT_FALSE(kit->set("xf { nosuchfield 1 } shape { width 5 }"));
  EXPECT_EQ(static_cast<SoCube *>(kit->getPart("shape", FALSE))->width.getValue(), 5.0f);
  // This form takes the part's name and its field text apart, without braces.
  EXPECT_TRUE(kit->set("shape", "height 7"));
  EXPECT_FALSE(kit->set("topSep", "renderCaching ON")) << "a private part";
}

TEST_F(BaseKitTest, PartStringsAndKitPathsOfListItems) {
  SoSeparator *root = keep(new SoSeparator);
  SoBaseKit *kit = new SoBaseKit;
  root->addChild(kit);
  SoCallback *first = new SoCallback, *second = new SoCallback;
  // No list exists yet, so storing item 0 makes it. Each index here equals the current count,
  // which appends.
  ASSERT_TRUE(kit->setPart("callbackList[0]", first));
  ASSERT_TRUE(kit->setPart("callbackList[1]", second));
  EXPECT_EQ(std::string(kit->getPartString(second).getString()), "callbackList[1]");
  EXPECT_EQ(std::string(kit->getPartString(kit).getString()), "this");
  SoCube *stranger = keep(new SoCube);
  EXPECT_EQ(std::string(kit->getPartString(stranger).getString()), "");

  // The path given must lead to the kit; the new path then starts at its head instead of at the
  // kit. Paths are reference counted too, so the test holds one on each while it uses them.
  SoPath *toKit = new SoPath(root);
  toKit->ref();
  toKit->append(kit);
  SoNodeKitPath *path = kit->createPathToPart("callbackList[1]", FALSE, toKit);
  ASSERT_NE(path, nullptr);
  path->ref();
  EXPECT_EQ(path->getFullLength(), 5);  // root, kit, list, container, callback
  // The qualified call goes past the kit path's own getNode and counts the hidden nodes as well,
  // so index 4 is the callback.
  EXPECT_EQ(path->SoPath::getNode(4), second);
  // The list, its container and the callback are hidden from the kit view, which leaves root and
  // kit.
  EXPECT_EQ(path->getLength(), 2);
  EXPECT_EQ(path->getTail(), kit);
  EXPECT_EQ(path->getNode(0), root);
  // An index past the end gives the last visible node, while a negative one gives null.
  EXPECT_EQ(path->getNode(5), kit);
  EXPECT_EQ(path->getNode(-1), nullptr);
  EXPECT_EQ(std::string(kit->getPartString(path).getString()), "callbackList[1]");

  // This path does not reach the kit, so no path to a part can be built on it.
  SoPath *elsewhere = new SoPath(stranger);
  elsewhere->ref();
  EXPECT_EQ(kit->createPathToPart("callbackList[0]", FALSE, elsewhere), nullptr);
  elsewhere->unref();
  path->unref();
  toKit->unref();
}

TEST_F(BaseKitTest, PartsAreMadeBeforeTheirRightSiblingsAndRemovedWithEmptyParents) {
  TestKit *kit = newTestKit();
  // Only topSep is made at the start, with the cube in it; sw is null by default.
  ASSERT_EQ(kit->getChildren()->getLength(), 1);
  SoGroup *top = group(kit->topSep.getValue());
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(top->getNumChildren(), 1);
  EXPECT_TRUE(top->getChild(0)->isOfType(SoCube::getClassTypeId()));

  SoNode *xf = kit->getPart("xf", TRUE);
  ASSERT_NE(xf, nullptr);
  // xf goes in at 0 and pushes the cube to 1, as shape is its right sibling.
  EXPECT_EQ(top->findChild(xf), 0);
  SoNode *inner = kit->getPart("inner", TRUE);
  ASSERT_NE(inner, nullptr);
  SoNode *holder = kit->holder.getValue();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(top->findChild(holder), 0) << "the intermediate group goes before xf";
  EXPECT_EQ(group(holder)->findChild(inner), 0);

  // Removing inner leaves holder empty, so holder goes as well. Of three children topSep keeps
  // two, xf and shape.
  EXPECT_TRUE(kit->setPart("inner", nullptr));
  EXPECT_EQ(kit->holder.getValue(), nullptr) << "an empty plain group goes too";
  EXPECT_EQ(top->getNumChildren(), 2);
  // A non-leaf part: only without the leaf check.
  EXPECT_EQ(kit->getAnyPart("topSep", FALSE, TRUE, FALSE), nullptr);
  EXPECT_EQ(kit->getAnyPart("topSep", FALSE, FALSE, FALSE), top);
  // A node of the wrong type leaves the old part in place.
  SoNode *cube = kit->shape.getValue();
  EXPECT_FALSE(kit->setPart("shape", new SoTransform));
  EXPECT_EQ(kit->shape.getValue(), cube);
  EXPECT_FALSE(kit->setPart("topSep", new SoSeparator)) << "private";
  // Removing a part whose parent is missing succeeds and makes nothing.
  EXPECT_TRUE(kit->setPart("inner.callbackList", nullptr));
  // Had the call above made the missing parents on its way down, holder would be set again.
  EXPECT_EQ(kit->holder.getValue(), nullptr);
}

TEST_F(BaseKitTest, SeparatorWithCachingKeptWhenItsLastChildGoes) {
  TestKit *kit = newTestKit();
  // The separator is about to leave the kit, so the test takes hold of it first; otherwise the
  // reference count below would be read from a destroyed node.
  SoSeparator *top = keep(static_cast<SoSeparator *>(kit->topSep.getValue()));
  // The removal climbs: without shape topSep is empty and goes too, which leaves the kit with no
  // children at all.
  ASSERT_TRUE(kit->setPart("shape", nullptr));
  EXPECT_EQ(kit->topSep.getValue(), nullptr) << "a default separator goes with its last child";
  EXPECT_EQ(kit->getChildren()->getLength(), 0);
  EXPECT_EQ(top->getRefCount() > 0, true);

  TestKit *kit2 = newTestKit();
  // A separator whose caching was changed holds a setting that would be lost with it, so it stays
  // even when empty.
  static_cast<SoSeparator *>(kit2->topSep.getValue())->renderCaching = SoSeparator::ON;
  ASSERT_TRUE(kit2->setPart("shape", nullptr));
  EXPECT_NE(kit2->topSep.getValue(), nullptr);
}

TEST_F(BaseKitTest, RemovingTheLastSwitchChildMovesWhichChildDown) {
  TestKit *kit = newTestKit();
  ASSERT_NE(kit->getPart("swA", TRUE), nullptr);
  ASSERT_NE(kit->getPart("swB", TRUE), nullptr);
  SoSwitch *sw = static_cast<SoSwitch *>(kit->sw.getValue());
  ASSERT_NE(sw, nullptr);
  // swA was made first and is child 0, so 1 selects swB, the last child.
  sw->whichChild = 1;
  ASSERT_TRUE(kit->setPart("swB", nullptr));
  // With swB gone index 1 would point past the end, so it drops to 0. Removing swA drops it to -1,
  // which selects no child.
  EXPECT_EQ(sw->whichChild.getValue(), 0);
  ASSERT_TRUE(kit->setPart("swA", nullptr));
  EXPECT_EQ(sw->whichChild.getValue(), -1);
  EXPECT_EQ(kit->sw.getValue(), sw) << "a switch is kept when empty";
}

TEST_F(BaseKitTest, ListItemNames) {
  struct Case {
    const char *name;
    bool found;
  };
  SoBaseKit *kit = newBaseKit();
  ASSERT_TRUE(kit->setPart("callbackList[0]", new SoCallback));
  ASSERT_TRUE(kit->setPart("callbackList[1]", new SoEventCallback));
  // The list holds two items, so without making only 0 and 1 are found. A missing closing bracket
  // is accepted. The long number does not fit a 32-bit int and must not wrap round to a valid
  // index.
  const Case lookups[] = {
      {"callbackList[0]", true},
      {"callbackList[1]", true},
      {"callbackList[1", true},
      {"callbackList[-1]", false},
      {"callbackList[3]", false},
      {"callbackList[]", false},
      {"callbackList[x]", false},
      {"callbackList[99999999999]", false},
      {"[0]", false},
  };
  for (const Case &c : lookups) EXPECT_EQ(kit->getPart(c.name, FALSE) != nullptr, c.found) << c.name;
  // Index equal to the count with makeIfNeeded appends an item of the
  // first creatable type.
  SoNode *made = kit->getPart("callbackList[2]", TRUE);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->isOfType(SoCallback::getClassTypeId()));
  // The list now has three items, so 3 would append but 4 would leave a gap and is refused.
  EXPECT_EQ(kit->getPart("callbackList[4]", TRUE), nullptr);
  // A list made only for a failed lookup is removed again.
  SoBaseKit *fresh = newBaseKit();
  EXPECT_EQ(fresh->getPart("callbackList[3]", TRUE), nullptr);
  EXPECT_EQ(fresh->callbackList.getValue(), nullptr);
  EXPECT_EQ(fresh->getChildren()->getLength(), 0);
  // Items: permitted types only; NULL removes.
  EXPECT_FALSE(kit->setPart("callbackList[0]", new SoCube));
  // Of three items one is removed and two stay; the refused cube before it changed nothing.
  EXPECT_TRUE(kit->setPart("callbackList[0]", nullptr));
  EXPECT_EQ(static_cast<SoNodeKitListPart *>(kit->callbackList.getValue())->getNumChildren(), 2);
}

TEST_F(BaseKitTest, CompoundNamesReachNestedKits) {
  TestKit *kit = newTestKit();
  // One call makes the whole chain: holder, inner, the callback list of inner and its first item.
  SoNode *item = kit->getPart("inner.callbackList[0]", TRUE);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isOfType(SoCallback::getClassTypeId()));
  EXPECT_EQ(std::string(kit->getPartString(item).getString()), "inner.callbackList[0]");
  // A failed deeper step undoes the parts made for it.
  TestKit *other = newTestKit();
  // inner and holder had to be made before the unknown name could be looked up, so both are taken
  // out again when it fails.
  EXPECT_EQ(other->getPart("inner.nosuch", TRUE), nullptr);
  EXPECT_EQ(other->inner.getValue(), nullptr);
  EXPECT_EQ(other->holder.getValue(), nullptr);
  EXPECT_EQ(other->getPart("shape.width", TRUE), nullptr) << "a cube is no kit";
  EXPECT_NE(other->shape.getValue(), nullptr) << "an existing part is never undone";
}

TEST_F(BaseKitTest, SimpleNamesReachPartsOfNestedKits) {
  // Each name is known only to a kit nested in the outer kit.
  struct Case {
    const char *kitType;
    const char *name;
    const char *dotted;
    const char *partType;
  } cases[] = {
      {"ShapeKit", "material", "appearance.material", "Material"},
      {"ShapeKit", "font", "appearance.font", "Font"},
      {"SeparatorKit", "font", "appearance.font", "Font"},
      {"SeparatorKit", "drawStyle", "appearance.drawStyle", "DrawStyle"},
      {"LoopKitA", "onlyInB", "toB.onlyInB", "Cube"},
      {"LoopKitB", "onlyInA", "toA.onlyInA", "Cube"},
  };
  // Each pass first checks that neither form of the name finds or makes anything, then makes the
  // part by its simple name and checks that both forms lead to the same node.
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.kitType) + " " + c.name);
    // createInstance returns a void pointer, so it is cast to the base node type before it is
    // narrowed to a kit.
    SoBaseKit *kit =
        static_cast<SoBaseKit *>(keep(static_cast<SoNode *>(SoType::fromName(c.kitType).createInstance())));
    EXPECT_EQ(kit->getPart(c.name, FALSE), nullptr) << "not made yet";
    EXPECT_EQ(kit->getPart(c.dotted, FALSE), nullptr) << "asking without making leaves nothing behind";
    SoNode *made = kit->getPart(c.name, TRUE);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getTypeId(), SoType::fromName(c.partType));
    EXPECT_EQ(kit->getPart(c.dotted, FALSE), made);
    EXPECT_EQ(kit->getPart(c.name, FALSE), made);
    // A name no kit knows makes nothing, through a loop of kit types too.
    EXPECT_EQ(kit->getPart("noSuchPart", TRUE), nullptr);
  }

  // Setting by a nested simple name changes the nested part.
  SoBaseKit *shapeKit =
      static_cast<SoBaseKit *>(keep(static_cast<SoNode *>(SoType::fromName("ShapeKit").createInstance())));
  // The simple name stands for appearance.material, so this call also makes the appearance kit
  // around it.
  EXPECT_TRUE(shapeKit->set("material { diffuseColor 1 0 0 }"));
  SoNode *material = shapeKit->getPart("appearance.material", FALSE);
  ASSERT_NE(material, nullptr);
  SoMFColor *diffuse = static_cast<SoMFColor *>(material->getField("diffuseColor"));
  ASSERT_NE(diffuse, nullptr);
  EXPECT_EQ((*diffuse)[0], SbColor(1, 0, 0));
  EXPECT_TRUE(shapeKit->set("material", "diffuseColor 0 1 0"));
  // The field pointer was taken before the second call, so the new colour seen through it shows
  // that the same material was changed and not replaced.
  EXPECT_EQ((*diffuse)[0], SbColor(0, 1, 0));
  EXPECT_FALSE(shapeKit->set("noSuchPart", "diffuseColor 1 0 0"));

  // The catalog search itself, and the searched-types list that stops it.
  LoopKitA *loop = keep(new LoopKitA);
  const SoNodekitCatalog *cat = loop->getNodekitCatalog();
  int toB = cat->getPartNumber("toB");
  // The list gathers the types already searched. Each search that should start afresh needs a new
  // one, since types left from an earlier search would be passed over.
  SoTypeList checked;
  EXPECT_TRUE(cat->recursiveSearch(toB, "onlyInB", &checked));
  SoTypeList checked2;
  EXPECT_TRUE(cat->recursiveSearch(toB, "onlyInA", &checked2)) << "through B back to A";
  SoTypeList checked3;
  // Both catalogs are searched once and lack the name. The way back to a type already in the list
  // is then closed, so the search ends.
  EXPECT_FALSE(cat->recursiveSearch(toB, "noSuchPart", &checked3));
  SoTypeList bDone;
  bDone.append(LoopKitB::getClassTypeId());
  EXPECT_FALSE(cat->recursiveSearch(toB, "onlyInB", &bDone)) << "a searched type is not searched again";
  EXPECT_FALSE(cat->recursiveSearch(cat->getPartNumber("callbackList"), "callback", &checked))
      << "lists are not searched";
}

TEST_F(BaseKitTest, PartsWithoutAFieldOrListCountAsAbsent) {
  TestKit *kit = newTestKit();
  EXPECT_EQ(kit->getPart("ghost", TRUE), nullptr);
  EXPECT_FALSE(kit->setPart("ghost", new SoCube));
  // topSep is the declared parent of ghost, so a cube that slipped in would show up here as a
  // second child.
  EXPECT_EQ(group(kit->topSep.getValue())->getNumChildren(), 1);
  // Only list parts have a container, so an ordinary part gives null just as an unknown name does.
  EXPECT_EQ(kit->getContainerNode("shape"), nullptr) << "no list part";
  EXPECT_EQ(kit->getContainerNode("nosuchpart"), nullptr);
}

TEST_F(BaseKitTest, StoringIntoAFieldDirectlyLinksNothing) {
  TestKit *kit = newTestKit();
  // This sets the field but does not put the node under topSep, so the kit treats the part as
  // missing. Change parts through setPart or getPart, which keep the field and the children in
  // step.
  kit->xf.setValue(new SoTransform);
  EXPECT_EQ(kit->getPart("xf", FALSE), nullptr);
  SoNode *made = kit->getPart("xf", TRUE);
  ASSERT_NE(made, nullptr);
  // The part made properly is linked in its place, ahead of shape.
  EXPECT_EQ(group(kit->topSep.getValue())->findChild(made), 0);
}

TEST_F(BaseKitTest, KitPathsCountOnlyKits) {
  TestKit *a = newTestKit();
  TestKit *b = new TestKit;
  ASSERT_TRUE(a->setPart("inner", b));
  SoNodeKitPath *path = a->createPathToPart("inner.shape", FALSE);
  ASSERT_NE(path, nullptr);
  path->ref();
  // a, topSep, holder, b, topSep, cube
  ASSERT_EQ(path->getFullLength(), 6);
  // Of the six nodes only a and b are kits, so the path has length 2 and its tail is b, although
  // it really ends at the cube.
  EXPECT_EQ(path->getLength(), 2);
  EXPECT_EQ(path->getTail(), b);
  EXPECT_EQ(path->getNode(0), a);
  EXPECT_EQ(path->getNode(1), b);
  // Past the end the index stops at the last kit. Counted from the tail it stops at both ends: 7
  // gives the first kit and -2 the last.
  EXPECT_EQ(path->getNode(5), b);
  EXPECT_EQ(path->getNode(-1), nullptr);
  EXPECT_EQ(path->getNodeFromTail(0), b);
  EXPECT_EQ(path->getNodeFromTail(1), a);
  EXPECT_EQ(path->getNodeFromTail(7), a);
  EXPECT_EQ(path->getNodeFromTail(-2), b);
  EXPECT_TRUE(path->containsNode(b));

  // The same kits through other hidden nodes compare equal.
  SoNodeKitPath *toB = a->createPathToAnyPart("inner", FALSE, FALSE, FALSE);
  ASSERT_NE(toB, nullptr);
  toB->ref();
  EXPECT_TRUE(*path == *toB);
  EXPECT_EQ(path->findFork(toB), 1);
  EXPECT_EQ(path->findFork(path), 1);

  // Appending: from a path holding only a, down to b through the hidden
  // nodes; a kit elsewhere appends nothing.
  SoNodeKitPath *grow = a->createPathToAnyPart("this", FALSE, FALSE, FALSE);
  ASSERT_NE(grow, nullptr);
  grow->ref();
  EXPECT_EQ(grow->getFullLength(), 1);
  // Appending b also adds the hidden nodes between, topSep and holder, so the full length goes
  // from 1 to 4.
  grow->append(b);
  EXPECT_EQ(grow->getFullLength(), 4);
  EXPECT_EQ(grow->getTail(), b);
  TestKit *stranger = newTestKit();
  // The stranger is not below b, so the path stays as it was.
  grow->append(stranger);
  EXPECT_EQ(grow->getFullLength(), 4);
  EXPECT_EQ(grow->getTail(), b);
  SoNodeKitPath *other = stranger->createPathToAnyPart("this", FALSE, FALSE, FALSE);
  other->ref();
  // The two paths start at different kits and share nothing, which -1 stands for.
  EXPECT_EQ(grow->findFork(other), -1);
  other->unref();

  // Popping takes off the last kit and what lies below it: b, its topSep and the cube. The hidden
  // nodes that led to b stay, so 6 becomes 3 while a is the only kit left.
  path->pop();
  EXPECT_EQ(path->getFullLength(), 3);
  EXPECT_EQ(path->getTail(), a);
  // Truncating to 0 clears the hidden nodes too, and an empty path has a null tail.
  path->truncate(0);
  EXPECT_EQ(path->getFullLength(), 0);
  EXPECT_EQ(path->getLength(), 0);
  EXPECT_EQ(path->getTail(), nullptr);
  grow->unref();
  toB->unref();
  path->unref();
}

TEST_F(BaseKitTest, WriteReadWriteGivesTheSameText) {
  SoBaseKit *kit = newBaseKit();
  SoCallback *cb = new SoCallback;
  ASSERT_TRUE(kit->setPart("callbackList[0]", cb));
  std::string once = write(kit);
  EXPECT_NE(once.find("callbackList"), std::string::npos) << once;
  SoNode *back = read(once);
  ASSERT_NE(back, nullptr) << once;
  ASSERT_TRUE(back->isOfType(SoBaseKit::getClassTypeId()));
  SoBaseKit *backKit = static_cast<SoBaseKit *>(back);
  ASSERT_NE(backKit->getPart("callbackList[0]", FALSE), nullptr);
  // Comparing the second text with the first shows anything the reader dropped or the writer
  // added.
  EXPECT_EQ(write(back), once);

  // A list that was made but holds no items is left out of the file.
  SoBaseKit *empty = newBaseKit();
  ASSERT_NE(empty->getPart("callbackList", TRUE), nullptr);
  EXPECT_EQ(write(empty).find("callbackList"), std::string::npos) << write(empty);
}

TEST_F(BaseKitTest, ReadingBuildsPartsFromTheFile) {
  SoNode *plain = read("TestKit { }");
  ASSERT_NE(plain, nullptr);
  TestKit *kit = static_cast<TestKit *>(plain);
  // Nothing is named in the text, so these parts come from the catalog's defaults.
  ASSERT_NE(kit->topSep.getValue(), nullptr);
  ASSERT_NE(kit->shape.getValue(), nullptr);
  EXPECT_TRUE(kit->shape.getValue()->isOfType(SoCube::getClassTypeId()));
  EXPECT_EQ(group(kit->topSep.getValue())->findChild(kit->shape.getValue()), 0);

  TestKit *noShape = static_cast<TestKit *>(read("TestKit { shape NULL }"));
  ASSERT_NE(noShape, nullptr);
  EXPECT_EQ(noShape->shape.getValue(), nullptr);
  // A missing shape differs from the default cube, so the NULL must be written out; otherwise
  // reading the file back would bring the cube back.
  EXPECT_NE(write(noShape).find("shape\tNULL"), std::string::npos) << write(noShape);

  // Unknown names with a node value are parts, also compound ones.
  TestKit *deep = static_cast<TestKit *>(read("TestKit { inner.callbackList[0] Callback { } xf Transform { } }"));
  ASSERT_NE(deep, nullptr);
  EXPECT_NE(deep->getPart("inner.callbackList[0]", FALSE), nullptr);
  EXPECT_NE(deep->getPart("xf", FALSE), nullptr);
  // The three are holder, made on the way to inner, then xf and the default shape.
  EXPECT_EQ(group(deep->topSep.getValue())->getNumChildren(), 3);
  // Written and read back: the same structure and text.
  std::string text = write(deep);
  TestKit *again = static_cast<TestKit *>(read(text));
  ASSERT_NE(again, nullptr) << text;
  EXPECT_EQ(write(again), text);
  EXPECT_NE(again->getPart("inner.callbackList[0]", FALSE), nullptr);
}

TEST_F(BaseKitTest, CopyHoldsCopiedPartsInTheSameStructure) {
  TestKit *kit = newTestKit();
  SoTransform *xf = new SoTransform;
  xf->translation.setValue(1, 2, 3);
  ASSERT_TRUE(kit->setPart("xf", xf));
  ASSERT_NE(kit->getPart("inner.callbackList[0]", TRUE), nullptr);
  TestKit *copy = keep(static_cast<TestKit *>(kit->copy()));
  ASSERT_NE(copy->xf.getValue(), nullptr);
  // The copy must own its own transform: the pointer differs while the translation is the same.
  EXPECT_NE(copy->xf.getValue(), xf);
  EXPECT_EQ(static_cast<SoTransform *>(copy->xf.getValue())->translation.getValue(), SbVec3f(1, 2, 3));
  EXPECT_NE(copy->topSep.getValue(), kit->topSep.getValue());
  SoGroup *top = group(copy->topSep.getValue());
  // The copied fields must point at the children of the copied separator, in the order set by the
  // right siblings: holder, xf, shape.
  ASSERT_EQ(top->getNumChildren(), 3);
  EXPECT_EQ(top->getChild(0), copy->holder.getValue());
  EXPECT_EQ(top->getChild(1), copy->xf.getValue());
  EXPECT_EQ(top->getChild(2), copy->shape.getValue());
  EXPECT_NE(copy->shape.getValue(), kit->shape.getValue());
  SoNode *item = copy->getPart("inner.callbackList[0]", FALSE);
  ASSERT_NE(item, nullptr);
  // Copying goes down through the nested kit as well, so its list item is a new node too.
  EXPECT_NE(item, kit->getPart("inner.callbackList[0]", FALSE));
  const char *parts[] = {"topSep", "shape", "xf", "holder", "inner", "sw", "callbackList"};
  for (const char *p : parts) {
    // The default flags must survive copying because they bear on what is written, which the last
    // check compares as a whole. sw and callbackList were never made and cover the untouched
    // parts.
    SoField *mine = kit->getField(p), *theirs = copy->getField(p);
    EXPECT_EQ(mine->isDefault(), theirs->isDefault()) << p;
  }
  EXPECT_EQ(write(copy), write(kit));
}

TEST_F(BaseKitTest, RayPickAttachesAKitDetailNamingTheLeafPart) {
  TestKit *kit = newTestKit();
  SoRayPickAction rp(SbViewportRegion(100, 100));
  // The ray runs down the z axis from 10 and meets the default cube, which is centred on the
  // origin and two units wide, at z = 1.
  rp.setRay(SbVec3f(0, 0, 10), SbVec3f(0, 0, -1));
  rp.apply(kit);
  SoPickedPoint *pp = rp.getPickedPoint(0);
  ASSERT_NE(pp, nullptr);
  // The detail is asked for the kit, not for the cube that was hit, and it names the part within
  // that kit.
  const SoDetail *d = pp->getDetail(kit);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->getTypeId(), SoNodeKitDetail::getClassTypeId());
  const SoNodeKitDetail *kd = static_cast<const SoNodeKitDetail *>(d);
  EXPECT_EQ(kd->getNodeKit(), kit);
  EXPECT_EQ(kd->getPart(), kit->shape.getValue());
  EXPECT_EQ(kd->getPartName(), SbName("shape"));

  // A copy of the detail keeps its own references.
  SoNodeKitDetail *first = static_cast<SoNodeKitDetail *>(kd->copy());
  SoDetail *second = first->copy();
  // The count is taken while both copies exist. Deleting one must release exactly one reference,
  // and the other must still name the kit.
  int before = kit->getRefCount();
  delete first;
  EXPECT_EQ(kit->getRefCount(), before - 1);
  EXPECT_EQ(static_cast<SoNodeKitDetail *>(second)->getNodeKit(), kit);
  // copy() hands its result to the caller, so the test deletes both copies itself.
  delete second;
}

TEST_F(BaseKitTest, SearchLooksInsideKitsOnlyWhenAsked) {
  TestKit *kit = newTestKit();
  SoSearchAction sa;
  sa.setType(SoCube::getClassTypeId());
  sa.apply(kit);
  // The kit always has its cube, so finding nothing shows that the search stopped at the kit.
  EXPECT_EQ(sa.getPath(), nullptr);
  SoBaseKit::setSearchingChildren(TRUE);
  sa.apply(kit);
  // The setting is static and holds for all kits, so it is put back before the checks: a failed
  // ASSERT returns at once and would leave it on for later tests.
  SoBaseKit::setSearchingChildren(FALSE);
  ASSERT_NE(sa.getPath(), nullptr);
  // The full length counts the hidden nodes, so the last index reaches the cube itself.
  EXPECT_EQ(sa.getPath()->getNode(sa.getPath()->getFullLength() - 1), kit->shape.getValue());
}

}  // namespace
