// Error reporting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoDB.h"
#include "SoDebugError.h"
#include "SoError.h"
#include "SoMemoryError.h"
#include "SoReadError.h"
#include "TestClasses.h"

namespace {

struct Posted {
  std::string text;
  SoType type;
  // Stays at -1 for errors that are not debug errors, as those have no severity.
  int severity = -1;
};

void recordError(const SoError *error, void *data) {
  auto *out = static_cast<std::vector<Posted> *>(data);
  Posted p;
  p.text = error->getDebugString().getString();
  p.type = error->getTypeId();
  // Only debug errors have getSeverity(), so the type is checked before the cast.
  if (error->isOfType(SoDebugError::getClassTypeId()))
    p.severity = static_cast<const SoDebugError *>(error)->getSeverity();
  out->push_back(p);
}

// Installs the recording handler on every class for one test.
class SoErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initTestClasses();
    // Each error class keeps a handler of its own, so setting the one of SoError does not cover
    // the classes derived from it.
    SoError::setHandlerCallback(recordError, &posted);
    SoDebugError::setHandlerCallback(recordError, &posted);
    SoMemoryError::setHandlerCallback(recordError, &posted);
  }
  void TearDown() override {
    SoError::setHandlerCallback(SoError::defaultHandlerCB, nullptr);
    SoDebugError::setHandlerCallback(SoError::defaultHandlerCB, nullptr);
    SoMemoryError::setHandlerCallback(SoError::defaultHandlerCB, nullptr);
  }
  std::vector<Posted> posted;
};

}  // namespace

TEST_F(SoErrorTest, MessageTexts) {
  SoError::post("general %s", "trouble");
  SoDebugError::post("SoBase::removeName", "bad %d", 3);
  SoDebugError::postWarning("SoThing::f", "careful");
  SoDebugError::postInfo("SoThing::g", "fyi %.1f", 1.5);
  // Unlike the other calls, this one takes plain text and not a format, so "%d" must come out
  // unchanged.
  SoMemoryError::post("100 %d bytes");

  struct Expect {
    const char *text;
    SoType type;
    // Debug errors count up from 0 for an error through 1 for a warning to 2 for information.
    int severity;
  } expect[] = {
      {"Tessarin error: general trouble", SoError::getClassTypeId(), -1},
      {"Tessarin error in SoBase::removeName(): bad 3", SoDebugError::getClassTypeId(), 0},
      {"Tessarin warning in SoThing::f(): careful", SoDebugError::getClassTypeId(), 1},
      {"Tessarin: in SoThing::g(): fyi 1.5", SoDebugError::getClassTypeId(), 2},
      {"Tessarin memory error: couldn't allocate 100 %d bytes", SoMemoryError::getClassTypeId(), -1},
  };
  // Ends the test on a mismatch, because the loop below indexes both arrays by the same i.
  ASSERT_EQ(posted.size(), std::size(expect));
  for (size_t i = 0; i < posted.size(); i++) {
    EXPECT_EQ(posted[i].text, expect[i].text);
    EXPECT_EQ(posted[i].type, expect[i].type);
    EXPECT_EQ(posted[i].severity, expect[i].severity);
  }
}

TEST_F(SoErrorTest, TypesAndNames) {
  struct Case {
    SoType type;
    const char *name;
  } cases[] = {{SoError::getClassTypeId(), "Error"},
               {SoDebugError::getClassTypeId(), "DebugError"},
               {SoMemoryError::getClassTypeId(), "MemoryError"},
               {SoReadError::getClassTypeId(), "ReadError"}};
  for (const Case &c : cases) {
    EXPECT_EQ(c.type.getName(), SbName(c.name));
    EXPECT_TRUE(c.type.isDerivedFrom(SoError::getClassTypeId()));
    // Errors are made by their post functions, so their types offer no instance by name.
    EXPECT_FALSE(c.type.canCreateInstance());
  }
  EXPECT_TRUE(SoError::getClassTypeId().getParent().isBad());
}

TEST_F(SoErrorTest, LongMessagesAreCut) {
  std::string huge(20000, 'z');
  SoError::post("%s", huge.c_str());
  ASSERT_EQ(posted.size(), 1u);
  // The limit applies to the formatted message alone. The 16 characters of the prefix come on top
  // of the 9999 that are kept, 10015 in all.
  EXPECT_EQ(posted[0].text.size(), strlen("Tessarin error: ") + 9999);
}

TEST_F(SoErrorTest, NullHandlerSilencesOnlyItsClass) {
  // A null handler drops the message and does not fall back to the default one, as the empty
  // standard error shows. The single recorded error is the one from SoError.
  SoDebugError::setHandlerCallback(nullptr, nullptr);
  testing::internal::CaptureStderr();
  SoDebugError::post("f", "quiet");
  SoError::post("loud");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(posted.size(), 1u);
  EXPECT_EQ(err, "");
}

TEST_F(SoErrorTest, DefaultHandlerPrintsOnStandardError) {
  // Replaces the recording handler for this class only. The default handler ends the text with a
  // newline.
  SoDebugError::setHandlerCallback(SoError::defaultHandlerCB, nullptr);
  testing::internal::CaptureStderr();
  SoDebugError::post("SoBase::removeName", "bad %d", 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tessarin error in SoBase::removeName(): bad 3\n");
}

TEST_F(SoErrorTest, ObjectStrings) {
  TestNode *n = new TestNode;
  n->ref();
  char addr[64];
  // Formatted here with %p as well, so the comparison does not depend on how the platform writes
  // addresses.
  snprintf(addr, sizeof addr, "%p", static_cast<void *>(n));
  EXPECT_EQ(std::string(SoError::getString(n).getString()), std::string("node at address ") + addr);
  // A named object is described by its name and its address, an unnamed one by the address alone.
  n->setName("wheel");
  EXPECT_EQ(std::string(SoError::getString(n).getString()), std::string("node named \"wheel\" at address ") + addr);
  n->unref();
}

// Uses TEST and not the fixture, whose SetUp() would initialise the database beforehand.
TEST(SoErrorBeforeInit, PostGoesToDefaultHandler) {
  // A fresh process in which the database was never initialised.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SoDebugError::post("early", "before init");
        exit(SoDB::isInitialized() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "Tessarin error in early\\(\\): before init");
}
