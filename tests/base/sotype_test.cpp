// The type registry.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SoDB.h"
#include "SoNode.h"
#include "SoType.h"
#include "TestClasses.h"

// Reaches the registry's table for the growth test.
class SoTypeTableTest : public ::testing::Test {
 protected:
  void SetUp() override { initTestClasses(); }
  static int arraySize() { return SoType::arraySize; }
  static int nextIndex() { return SoType::nextIndex; }
  static SbString lengthCode(int n) { return SoType::lengthCode(n); }
  // A type value for the last slot of the table, which nothing registered
  // yet; a few more types can be registered before the table grows.
  static SoType unregisteredType() {
    while (SoType::arraySize - SoType::nextIndex <= 8) SoType::createType(SoType::badType(), "TableFiller");
    // The key holds the table index shifted left by one, with the public flag in bit 0: index 63
    // gives 127. The loop above leaves at least nine slots free, so the last one stays empty while
    // a caller registers a few types.
    return SoType(static_cast<uint32_t>(SoType::arraySize - 1) << 1 | 1u);
  }
  // Forgets the registry (in a forked child only): the next init starts a
  // fresh table as at program start.
  static void forgetRegistry() {
    // The old table is abandoned, not freed. In a forked child this touches a private copy of the
    // memory, so the parent's registry stays intact.
    SoType::typeData = nullptr;
    SoType::arraySize = 0;
    SoType::nextIndex = 0;
    SoType::nameDict = nullptr;
  }
};

TEST_F(SoTypeTableTest, BadType) {
  SoType bad = SoType::badType();
  EXPECT_EQ(bad.getKey(), 1u);
  EXPECT_TRUE(bad.isBad());
  EXPECT_EQ(bad.getName().getLength(), 0);
  EXPECT_TRUE(bad.getParent().isBad());
  EXPECT_FALSE(bad.canCreateInstance());
  EXPECT_EQ(bad.createInstance(), nullptr);
  EXPECT_FALSE(bad.isDerivedFrom(bad)) << "nothing derives from the bad type";
}

TEST_F(SoTypeTableTest, RegistrationAndDerivation) {
  SoType base = SoType::createType(SoType::badType(), "RegBase", nullptr, 0);
  SoType a = SoType::createType(base, "RegA", nullptr, -3);
  SoType b = SoType::createType(base, "RegB");
  EXPECT_EQ(a.getData(), -3);
  // The low 16 bits are compared with themselves after setting bit 0, which holds just when that
  // bit was already set.
  EXPECT_EQ(a.getKey() & 0xffffu, (a.getKey() & 0xfffeu) | 1u) << "public flag set";
  EXPECT_EQ(a.getName(), SbName("RegA"));
  EXPECT_EQ(a.getParent(), base);

  struct Case {
    SoType t, of;
    SbBool derived;
  } cases[] = {
      {a, a, TRUE}, {a, base, TRUE}, {a, b, FALSE}, {base, a, FALSE}, {a, SoType::badType(), FALSE},
  };
  for (const Case &c : cases) EXPECT_EQ(c.t.isDerivedFrom(c.of), c.derived);

  SoTypeList list;
  // The base itself is counted, and the list follows the order of registration.
  EXPECT_EQ(SoType::getAllDerivedFrom(base, list), 3);
  ASSERT_EQ(list.getLength(), 3);
  EXPECT_EQ(list[0], base);
  EXPECT_EQ(list[1], a);
  EXPECT_EQ(list[2], b);

  // Making b internal hides it from listings as well as from lookup by name; a stays visible.
  b.makeInternal();
  SoTypeList after;
  EXPECT_EQ(SoType::getAllDerivedFrom(base, after), 2);
  EXPECT_EQ(after.find(b), -1);
  EXPECT_TRUE(SoType::fromName("RegB").isBad()) << "internal types are never found by name";
  EXPECT_EQ(SoType::fromName("RegA"), a);
}

TEST_F(SoTypeTableTest, FirstTypeAfterInitHasIndexOne) {
  // The database registers its classes first; the first of them is "Base".
  SoType base = SoType::fromName("Base");
  EXPECT_EQ(base.getKey(), 3u);
}

TEST_F(SoTypeTableTest, TableGrowsWhenFull) {
  // Read rather than assumed to be 64, because earlier tests in the same process may already have
  // grown the table.
  int size = arraySize();
  SoType parent = SoType::createType(SoType::badType(), "GrowRoot");
  SoType previous = parent;
  std::vector<SoType> made{parent};
  while (nextIndex() < size) {
    // Chaining each type to the one before gives the entries parent links to check after the table
    // has grown.
    previous = SoType::createType(previous, ("Grow" + std::to_string(nextIndex())).c_str());
    made.push_back(previous);
    EXPECT_EQ(arraySize(), size);
  }
  // nextIndex has reached the table size, so this registration has to double the table.
  SoType last = SoType::createType(previous, "GrowLast");
  EXPECT_EQ(arraySize(), 2 * size);
  if (size == 64) {
    EXPECT_EQ(arraySize(), 128) << "the 64th type grows the table to 128 entries";
  }
  for (size_t i = 0; i < made.size(); i++) {
    EXPECT_EQ(SoType::fromName(made[i].getName()), made[i]);
    if (i > 0) {
      EXPECT_EQ(made[i].getParent(), made[i - 1]);
    }
  }
  EXPECT_TRUE(last.isDerivedFrom(parent));
}

// From a fresh table (as at program start): the 64th createType grows the
// table from 64 to 128 entries and the 63 before it are intact. Run in a
// child so that the process's own registry is left alone.
TEST_F(SoTypeTableTest, SixtyFourthTypeGrowsFreshTableTo128) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    forgetRegistry();
    SoType::init();
    // A failed assertion in the child would not reach the parent's test result, so failures travel
    // as exit codes. _exit also skips the exit handlers and the flushing of stdio buffers
    // inherited from the parent.
    if (arraySize() != 64) _exit(10);
    std::vector<SoType> made;
    SoType parent = SoType::badType();
    // Slot 0 belongs to the bad type, so 63 types take slots 1 to 63 and fill the table of 64
    // without growing it.
    for (int i = 1; i <= 63; i++) {
      parent = SoType::createType(parent, ("Fresh" + std::to_string(i)).c_str(), nullptr, static_cast<short>(i));
      made.push_back(parent);
    }
    if (arraySize() != 64) _exit(11);
    SoType last = SoType::createType(parent, "Fresh64", nullptr, 64);
    if (arraySize() != 128) _exit(12);
    for (size_t i = 0; i < made.size(); i++) {
      SoType t = made[i];
      if (SoType::fromName(("Fresh" + std::to_string(i + 1)).c_str()) != t) _exit(13);
      if (t.getData() != static_cast<short>(i + 1)) _exit(14);
      if (t.getName() != SbName(("Fresh" + std::to_string(i + 1)).c_str())) _exit(15);
      if (i > 0 && t.getParent() != made[i - 1]) _exit(16);
    }
    if (!last.isDerivedFrom(made[0]) || SoType::fromName("Fresh64") != last) _exit(17);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A child killed by a signal has no exit code, so a crash is caught here before the code is
  // read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "exit codes: 10/11 table not 64 before, 12 not 128 after, "
                                       "13-17 an earlier entry damaged";
}

TEST_F(SoTypeTableTest, FromNameDropsSoPrefix) {
  SoType prism = SoType::createType(SoNode::getClassTypeId(), "Prism");
  // Nothing is registered as SoPrism; the lookup falls back to the name without its first two
  // letters.
  EXPECT_EQ(SoType::fromName("SoPrism"), prism);
  EXPECT_EQ(SoType::fromName("Prism"), prism);
  SoType so = SoType::createType(SoType::badType(), "So");
  EXPECT_EQ(SoType::fromName("So"), so) << "a two-character name is looked up as it is";
  EXPECT_TRUE(SoType::fromName("SoNoSuchClassAnywhere").isBad());
}

TEST_F(SoTypeTableTest, SecondRegistrationOfANameWins) {
  SoType first = SoType::createType(SoType::badType(), "Twice");
  SoType second = SoType::createType(SoType::badType(), "Twice");
  EXPECT_NE(first, second);
  EXPECT_EQ(SoType::fromName("Twice"), second);
  EXPECT_EQ(first.getName(), SbName("Twice")) << "both entries stay in the table";
}

// A name asked for before a later registration finds what the table holds
// after it: the same name again, the name with "So" in front, and a type
// made internal.
TEST_F(SoTypeTableTest, NameAskedForBeforeALaterRegistration) {
  SoType first = SoType::createType(SoType::badType(), "Again");
  // Asking early matters: if the lookup keeps its answers, the first one must not survive the
  // second registration.
  EXPECT_EQ(SoType::fromName("Again"), first);
  SoType second = SoType::createType(SoType::badType(), "Again");
  EXPECT_EQ(SoType::fromName("Again"), second);

  SoType plain = SoType::createType(SoType::badType(), "Shadowed");
  EXPECT_EQ(SoType::fromName("SoShadowed"), plain);
  SoType prefixed = SoType::createType(SoType::badType(), "SoShadowed");
  // The exact name now beats the shortened one, although the same question was answered with plain
  // a moment ago.
  EXPECT_EQ(SoType::fromName("SoShadowed"), prefixed);
  EXPECT_EQ(SoType::fromName("Shadowed"), plain);

  SoType hidden = SoType::createType(SoType::badType(), "HiddenLater");
  EXPECT_EQ(SoType::fromName("HiddenLater"), hidden);
  hidden.makeInternal();
  EXPECT_TRUE(SoType::fromName("HiddenLater").isBad());
}

// Derivation along a chain deeper than the levels a type keeps at hand:
// every type derives from itself and each one above it, never from one
// below it or beside the chain.
TEST_F(SoTypeTableTest, DerivationAlongADeepChain) {
  const int DEPTH = 14;
  SoType chain[DEPTH];
  SoType parent = SoType::badType();
  for (int i = 0; i < DEPTH; i++) {
    char name[32];
    snprintf(name, sizeof name, "DeepChain%d", i);
    chain[i] = parent = SoType::createType(parent, name);
  }
  // With DEPTH 14 this hangs below chain[7], beside chain[8], so it derives from chain[0] to
  // chain[7] and from nothing deeper.
  SoType aside = SoType::createType(chain[DEPTH / 2], "DeepChainAside");
  for (int i = 0; i < DEPTH; i++) {
    for (int j = 0; j < DEPTH; j++)
      EXPECT_EQ(chain[i].isDerivedFrom(chain[j]), j <= i ? TRUE : FALSE) << i << " from " << j;
    EXPECT_EQ(aside.isDerivedFrom(chain[i]), i <= DEPTH / 2 ? TRUE : FALSE) << "aside from " << i;
    EXPECT_FALSE(chain[i].isDerivedFrom(aside));
    EXPECT_FALSE(chain[i].isDerivedFrom(SoType::badType()));
  }
  EXPECT_TRUE(SoNode::getClassTypeId().isDerivedFrom(SoBase::getClassTypeId()));
  EXPECT_FALSE(SoBase::getClassTypeId().isDerivedFrom(SoNode::getClassTypeId()));
}

// A type whose parent was not registered before it derives from itself
// and from nothing registered.
TEST_F(SoTypeTableTest, DerivationFromAParentNotRegistered) {
  // The parent value names an empty slot, so derivation checks must stop at the orphan instead of
  // matching something registered.
  SoType orphan = SoType::createType(unregisteredType(), "OrphanOfNothing");
  SoType child = SoType::createType(orphan, "ChildOfOrphan");
  EXPECT_TRUE(orphan.isDerivedFrom(orphan));
  EXPECT_TRUE(child.isDerivedFrom(orphan));
  EXPECT_TRUE(child.isDerivedFrom(child));
  EXPECT_FALSE(orphan.isDerivedFrom(child));
  EXPECT_FALSE(child.isDerivedFrom(SoBase::getClassTypeId()));
  EXPECT_FALSE(SoNode::getClassTypeId().isDerivedFrom(orphan));
}

TEST_F(SoTypeTableTest, FactoriesAndOverride) {
  SoType t = TestNode::getClassTypeId();
  ASSERT_TRUE(t.canCreateInstance());
  SoNode *n = static_cast<SoNode *>(t.createInstance());
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->getTypeId(), t);
  // The factory returns an object with no references; the ref and unref pair below then destroys
  // it.
  EXPECT_EQ(n->getRefCount(), 0);
  n->ref();
  n->unref();

  // Static so that the factory, a lambda without captures, can count its calls.
  static int made = 0;
  SoType fake = SoType::createType(SoType::badType(), "Overridable");
  EXPECT_FALSE(fake.canCreateInstance());
  SoType::overrideType(fake, []() -> void * {
    made++;
    return nullptr;
  });
  EXPECT_TRUE(fake.canCreateInstance());
  fake.createInstance();
  EXPECT_EQ(made, 1);
}

TEST_F(SoTypeTableTest, NodeTypesCarryActionMethodIndices) {
  short nodeIndex = SoNode::getClassTypeId().getData();
  short testIndex = TestNode::getClassTypeId().getData();
  short derivedIndex = DerivedTestNode::getClassTypeId().getData();
  EXPECT_NE(nodeIndex, testIndex);
  // Holds while DerivedTestNode takes its index directly after TestNode; a node class given an
  // index between the two would break it.
  EXPECT_EQ(derivedIndex, testIndex + 1);
  EXPECT_GT(SoNode::getNextActionMethodIndex(), derivedIndex);
}

TEST_F(SoTypeTableTest, TypeListSlots) {
  SoTypeList l;
  SoType t = TestNode::getClassTypeId();
  // Setting slot 2 of an empty list fills slots 0 and 1 with the bad type.
  l.set(2, t);
  EXPECT_EQ(l.getLength(), 3);
  EXPECT_TRUE(l[0].isBad());
  EXPECT_EQ(l.find(t), 2);
  l.insert(SoNode::getClassTypeId(), 0);
  EXPECT_EQ(l.find(t), 3);
  // Even reading past the end lengthens this list: the insert made it 4 long, and l[7] extends it
  // to 8.
  EXPECT_TRUE(l[7].isBad());
  EXPECT_EQ(l.getLength(), 8);
}

// A full 52 is written as a leading 0 and the rest as a letter, A to Z for 0 to 25 and a to z for
// 26 to 51. So 60 is 52 + 8 and gives 0I, and 104 is twice 52 and gives 00A.
TEST_F(SoTypeTableTest, OldManglingLengthCode) {
  struct Case {
    int n;
    const char *code;
  } cases[] = {{0, "A"}, {9, "J"}, {25, "Z"}, {26, "a"}, {51, "z"}, {52, "0A"}, {60, "0I"}, {104, "00A"}};
  for (const Case &c : cases) EXPECT_STREQ(lengthCode(c.n).getString(), c.code) << c.n;
}
