// Node-kit catalogs: the part tree built by addEntry, its refusals, the
// fixed answers for unknown parts, cloning and narrowing.
#include <gtest/gtest.h>

#include <string>

#include "SoDB.h"
#include "SoInteraction.h"
#include "SoNodeKit.h"
#include "SoNodekitCatalog.h"
#include "SoType.h"

namespace {

// All tests but the first build a small SoNodekitCatalog, starting with the entry "this", and then
// question it by part number and by name. The add helper fills in the ten arguments of addEntry
// for a plain part, and children turns the sibling links back into a comma-separated string, so
// that a whole order is compared at once. SetUp must run first because types are looked up by
// name, and a name not yet registered would give the bad type. Part numbers follow the order of
// adding, which is separate from the order among siblings.
class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SoDB::init();
    SoNodeKit::init();
  }
  static SoType type(const char *name) { return SoType::fromName(name); }
  // A part with the given type (its own default type) under a parent.
  static SbBool add(SoNodekitCatalog &c, const char *name, const char *typeName, const char *parent,
                    const char *sibling) {
    // The type is also passed as the default type, so it has to be one that can be created. FALSE
    // says the part is no list, and the two bad types fill the places of the container type and
    // item type, which only a list needs.
    return c.addEntry(name, type(typeName), type(typeName), TRUE, parent, sibling, FALSE, SoType::badType(),
                      SoType::badType(), TRUE);
  }
  // An empty parent name is accepted for "this" alone, the root of the part tree, which takes
  // number 0.
  static SbBool addThis(SoNodekitCatalog &c) { return add(c, "this", "BaseKit", "", ""); }
  // The chain of children of a part, following right siblings.
  static std::string children(const SoNodekitCatalog &c, const char *parent) {
    std::string out;
    // The first child is the one no sibling names.
    int first = -1;
    for (int i = 0; i < c.getNumEntries() && first < 0; i++) {
      if (c.getParentName(i) != parent) continue;
      bool named = false;
      // Looks for a child of the same parent whose right sibling is part i. In the chain a,d,b,c
      // the part d is named by a, b by d and c by b, which leaves a as the first.
      for (int j = 0; j < c.getNumEntries(); j++)
        if (c.getParentName(j) == parent && c.getRightSiblingName(j) == c.getName(i)) named = true;
      if (!named) first = i;
    }
    // The guard ends the walk after 100 steps, so links that form a ring give a wrong string
    // instead of a test that hangs. A parent without children leaves first at -1, and the result
    // is empty.
    for (int p = first, guard = 0; p >= 0 && guard < 100; p = c.getRightSiblingPartNumber(p), guard++) {
      if (!out.empty()) out += ",";
      out += c.getName(p).getString();
    }
    return out;
  }
};

TEST_F(CatalogTest, KitClassesAreRegisteredUnderTheirParents) {
  struct Case {
    const char *name, *parent;
  } cases[] = {{"NodeKitListPart", "Node"},    {"BaseKit", "Node"},
               {"AppearanceKit", "BaseKit"},   {"SeparatorKit", "BaseKit"},
               {"WrapperKit", "SeparatorKit"}, {"ShapeKit", "SeparatorKit"},
               {"LightKit", "BaseKit"},        {"CameraKit", "BaseKit"},
               {"SceneKit", "BaseKit"}};
  for (const Case &k : cases) {
    // A fatal check, since asking a bad type for its parent would say nothing useful about the
    // row.
    ASSERT_FALSE(type(k.name).isBad()) << k.name;
    EXPECT_EQ(type(k.name).getParent(), type(k.parent)) << k.name;
  }
  // Data values follow registration order.
  EXPECT_EQ(type("BaseKit").getData(), type("NodeKitListPart").getData() + 1);
  // The table has nine classes, so the last is 8 after the first. Registering another type between
  // them would change this number.
  EXPECT_EQ(type("SceneKit").getData(), type("NodeKitListPart").getData() + 8);
  // With the base kit present the interaction kits follow it.
  SoInteraction::init();
  EXPECT_EQ(type("InteractionKit").getParent(), type("BaseKit"));
  EXPECT_EQ(type("Dragger").getParent(), type("InteractionKit"));
}

TEST_F(CatalogTest, SiblingsChainInTheOrderGiven) {
  SoNodekitCatalog c;
  EXPECT_FALSE(add(c, "a", "Info", "this", "")) << "the first part must be \"this\"";
  ASSERT_TRUE(addThis(c));
  // A second "this" is refused because the name is taken.
  EXPECT_FALSE(addThis(c));
  // An empty sibling name appends at the right end, so these three calls link a to b and b to c.
  ASSERT_TRUE(add(c, "a", "Info", "this", ""));
  ASSERT_TRUE(add(c, "b", "Info", "this", ""));
  ASSERT_TRUE(add(c, "c", "Info", "this", ""));
  EXPECT_EQ(children(c, "this"), "a,b,c");
  // A sibling name puts the new part directly to the left of that sibling. The link of a, until
  // now b, has to move to d, and d then points to b.
  ASSERT_TRUE(add(c, "d", "Info", "this", "b"));
  EXPECT_EQ(children(c, "this"), "a,d,b,c");
  EXPECT_EQ(c.getNumEntries(), 5);
  // The numbers are this 0, a 1, b 2, c 3 and d 4: inserting d before b renumbers nothing.
  EXPECT_EQ(c.getPartNumber("d"), 4);
  EXPECT_EQ(c.getRightSiblingName("a"), SbName("d"));
  EXPECT_EQ(c.getRightSiblingPartNumber("c"), -1);
  EXPECT_EQ(c.getParentPartNumber(0), -1);
  EXPECT_EQ(c.getParentPartNumber("d"), 0);
  EXPECT_EQ(c.getType(0), type("BaseKit"));
}

TEST_F(CatalogTest, RefusedEntriesLeaveTheCatalogUnchanged) {
  SoNodekitCatalog c;
  ASSERT_TRUE(addThis(c));
  // These four parts are tried as parents further down. Only grp is accepted; cube, kit and list
  // are refused.
  ASSERT_TRUE(add(c, "grp", "Group", "this", ""));
  ASSERT_TRUE(add(c, "cube", "Cube", "this", ""));
  ASSERT_TRUE(add(c, "kit", "BaseKit", "this", ""));
  ASSERT_TRUE(c.addEntry("list", type("NodeKitListPart"), type("NodeKitListPart"), TRUE, "this", "", TRUE,
                         type("Separator"), type("Callback"), TRUE));
  struct Case {
    const char *name, *typeName, *parent, *sibling;
    const char *why;
  } cases[] = {
      {"", "Info", "this", "", "empty name"},
      {"grp", "Info", "this", "", "name taken"},
      {"x", "Info", "", "", "no parent"},
      {"x", "Info", "nowhere", "", "unknown parent"},
      {"x", "Info", "cube", "", "parent is a shape"},
      {"x", "Info", "kit", "", "parent is a kit"},
      {"x", "Info", "list", "", "parent is a list"},
      {"x", "Info", "this", "nosuch", "sibling not a child of the parent"},
      {"x", "Info", "grp", "cube", "sibling under another parent"},
      {"x", "Node", "this", "", "abstract default type"},
  };
  // The name x can serve in many rows because it never gets in. Were one row accepted, later ones
  // would be refused for a taken name and prove nothing, so the count is checked after each call.
  for (const Case &k : cases) {
    EXPECT_FALSE(add(c, k.name, k.typeName, k.parent, k.sibling)) << k.why;
    EXPECT_EQ(c.getNumEntries(), 5) << k.why;
  }
  // Default type not derived from the part's type.
  EXPECT_FALSE(c.addEntry("x", type("Group"), type("Cube"), TRUE, "this", "", FALSE, SoType::badType(),
                          SoType::badType(), TRUE));
  // A list part needs a list type and a group container.
  EXPECT_FALSE(
      c.addEntry("x", type("Group"), type("Group"), TRUE, "this", "", TRUE, type("Separator"), type("Callback"), TRUE));
  // Here the part type is right and only the container, a Cube, is wrong. The call before has a
  // good container and a wrong part type, so each condition is tested alone.
  EXPECT_FALSE(c.addEntry("x", type("NodeKitListPart"), type("NodeKitListPart"), TRUE, "this", "", TRUE, type("Cube"),
                          type("Callback"), TRUE));
  EXPECT_EQ(c.getNumEntries(), 5);
  EXPECT_EQ(children(c, "this"), "grp,cube,kit,list");
  // "this" and a plain group take children; the group turns private.
  EXPECT_TRUE(c.isPublic("grp"));
  EXPECT_TRUE(add(c, "inner", "Info", "grp", ""));
  // The part grp was added with the public flag TRUE, so this answer comes from its gaining a
  // child. That is why isPublic is asked both before and after.
  EXPECT_FALSE(c.isPublic("grp"));
  EXPECT_FALSE(c.isLeaf("grp"));
  EXPECT_TRUE(c.isLeaf("inner"));
}

TEST_F(CatalogTest, UnknownPartsGiveFixedAnswers) {
  SoNodekitCatalog c;
  ASSERT_TRUE(addThis(c));
  ASSERT_TRUE(add(c, "a", "Info", "this", ""));
  const int n = c.getNumEntries();
  // With two entries the valid numbers are 0 and 1, so -1 and 2 lie just outside the range and
  // 1000 far beyond it.
  for (int part : {-1, n, 1000}) {
    EXPECT_EQ(c.getName(part), SbName("")) << part;
    EXPECT_TRUE(c.getType(part).isBad()) << part;
    EXPECT_TRUE(c.getDefaultType(part).isBad()) << part;
    // Unknown parts answer TRUE here and for leaf and null by default, so these calls cannot tell
    // whether a part exists. A part number of -1 can.
    EXPECT_TRUE(c.isPublic(part)) << part;
    EXPECT_TRUE(c.isLeaf(part)) << part;
    EXPECT_TRUE(c.isNullByDefault(part)) << part;
    EXPECT_FALSE(c.isList(part)) << part;
    EXPECT_EQ(c.getParentPartNumber(part), -1) << part;
    EXPECT_EQ(c.getListItemTypes(part).getLength(), 0) << part;
  }
  EXPECT_EQ(c.getPartNumber("unknown"), -1);
  EXPECT_EQ(c.getPartNumber(""), -1);
  EXPECT_EQ(c.getName(SbName("unknown")), SbName(""));
  EXPECT_TRUE(c.getType(SbName("unknown")).isBad());
  EXPECT_TRUE(c.isPublic(SbName("unknown")));
  EXPECT_FALSE(c.isList(SbName("unknown")));
  // An ordinary part lists the bad type as its one item type.
  SoTypeList items(c.getListItemTypes("a"));
  // A length of 1 therefore does not show that a part is a list, while an unknown part gives 0.
  ASSERT_EQ(items.getLength(), 1);
  EXPECT_TRUE(items[0].isBad());
  // Changes to unknown parts are ignored.
  c.setNullByDefault("unknown", FALSE);
  c.addListItemType(7, type("Cube"));
  c.narrowTypes("unknown", type("Group"), type("Group"));
  EXPECT_EQ(c.getNumEntries(), n);
}

TEST_F(CatalogTest, CloneIsDeepAndRetypesOnlyThis) {
  SoNodekitCatalog c;
  ASSERT_TRUE(addThis(c));
  ASSERT_TRUE(add(c, "grp", "Group", "this", ""));
  // Giving grp a child makes it private, so the clone has to carry over a flag that differs from
  // the one passed to addEntry.
  ASSERT_TRUE(add(c, "leaf", "Info", "grp", ""));
  ASSERT_TRUE(c.addEntry("list", type("NodeKitListPart"), type("NodeKitListPart"), TRUE, "this", "", TRUE,
                         type("Separator"), type("Callback"), TRUE));
  c.addListItemType("list", type("Info"));
  SoNodekitCatalog *d = c.clone(type("ShapeKit"));
  EXPECT_EQ(d->getType(0), type("ShapeKit"));
  EXPECT_EQ(d->getDefaultType(0), type("ShapeKit"));
  EXPECT_EQ(c.getType(0), type("BaseKit"));
  // Starts at 1 because part 0 is the entry that clone retypes.
  for (int i = 1; i < c.getNumEntries(); i++) {
    EXPECT_EQ(d->getName(i), c.getName(i));
    EXPECT_EQ(d->getType(i), c.getType(i));
    EXPECT_EQ(d->isPublic(i), c.isPublic(i));
    EXPECT_EQ(d->isLeaf(i), c.isLeaf(i));
    EXPECT_EQ(d->getPartNumber(c.getName(i)), i);
  }
  EXPECT_FALSE(d->isPublic("grp"));
  // The two item types are Callback, given to addEntry, and Info, added afterwards.
  EXPECT_EQ(d->getListItemTypes("list").getLength(), 2);
  EXPECT_EQ(d->getListContainerType("list"), type("Separator"));
  // Adding to the clone leaves the original alone.
  ASSERT_TRUE(add(*d, "more", "Info", "this", ""));
  // The clone is changed in its entries, in an item type list and in a flag. If it shared any of
  // these with c, the checks on c below would fail.
  d->addListItemType("list", type("Cube"));
  d->setNullByDefault("leaf", FALSE);
  EXPECT_EQ(c.getNumEntries(), 4);
  EXPECT_EQ(c.getPartNumber("more"), -1);
  EXPECT_EQ(c.getListItemTypes("list").getLength(), 2);
  EXPECT_TRUE(c.isNullByDefault("leaf"));
  EXPECT_EQ(children(*d, "this"), "grp,list,more");
  EXPECT_EQ(children(c, "this"), "grp,list");
  // The caller owns the catalog that clone returns.
  delete d;
}

TEST_F(CatalogTest, NarrowTypesOnlyTowardsDerivedCreatableTypes) {
  SoNodekitCatalog c;
  ASSERT_TRUE(addThis(c));
  ASSERT_TRUE(add(c, "g", "Group", "this", ""));
  c.narrowTypes("g", type("Cube"), type("Cube"));  // not derived from Group
  EXPECT_EQ(c.getType("g"), type("Group"));
  // Group would suit the part's present type, but it does not derive from Separator. The call is
  // refused as a whole, so the type is not narrowed either.
  c.narrowTypes("g", type("Separator"), type("Group"));  // default not derived
  EXPECT_EQ(c.getType("g"), type("Group"));
  c.narrowTypes("g", type("Separator"), type("Separator"));
  EXPECT_EQ(c.getType("g"), type("Separator"));
  EXPECT_EQ(c.getDefaultType("g"), type("Separator"));
}

TEST_F(CatalogTest, PrintCheckListsEveryEntry) {
  SoNodekitCatalog c;
  ASSERT_TRUE(addThis(c));
  ASSERT_TRUE(c.addEntry("list", type("NodeKitListPart"), type("NodeKitListPart"), TRUE, "this", "", TRUE,
                         type("Separator"), type("Callback"), TRUE));
  testing::internal::CaptureStdout();
  c.printCheck();
  std::string out = testing::internal::GetCapturedStdout();
  // Position 0 requires the text at the very start of the output. It stops after "type = " and so
  // leaves the printed type value open.
  EXPECT_EQ(out.find("catalog printout: number of entries = 2\n#0\n    name = this, type = "), 0u);
  EXPECT_NE(out.find("    parentName = this\n    sibling = , listPart = 1\nlistItemTypes =   Callback  \n"
                     "    publicPart = 1\n"),
            std::string::npos)
      << out;
}

}  // namespace
