// Loading unknown classes from shared objects. Runs with the plug-in
// directory on the library search path.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "SoDB.h"
#include "SoInteraction.h"
#include "SoNode.h"
#include "SoType.h"

#ifndef GLIMMORA_PLUGIN_DIR
#error "GLIMMORA_PLUGIN_DIR must name the plug-in directory"
#endif

namespace {
bool isLoaded(const std::string &path) {
  void *h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h == nullptr) return false;
  dlclose(h);
  return true;
}
}  // namespace

// Declared first: run in one process, it sees nothing loaded yet.
TEST(SoTypeLoader, NamesThatAreNotIdentifiersAreRefused) {
  SoDB::init();
  const std::string dir = GLIMMORA_PLUGIN_DIR;
  const std::string names[] = {
      dir + "/MyShape",  // an absolute path to a real plug-in
      "../plugins/MyShape", "./MyShape", "MyShape.x", "My Shape", "MyShape/", "",
  };
  for (const std::string &name : names) {
    EXPECT_TRUE(SoType::fromName(name.c_str()).isBad()) << name;
  }
  EXPECT_FALSE(isLoaded(dir + "/MyShape.so")) << "nothing was opened";
  // Without the plug-in the class is unknown.
  SoTypeList all;
  SoType::getAllDerivedFrom(SoNode::getClassTypeId(), all);
  for (int i = 0; i < all.getLength(); i++) EXPECT_NE(all[i].getName(), SbName("MyShape"));
}

// Checks that only ask whether a class is registered yet open nothing: the
// interaction classes' start-up (which asks about every interaction class,
// AntiSquish among them) must not run a planted AntiSquish.so found on the
// search path, and asking about an unregistered class by its registered
// name only leaves it unknown, until fromName itself loads it.
TEST(SoTypeLoader, RegisteredNameLookupsNeverLoad) {
  SoDB::init();
  const std::string dir = GLIMMORA_PLUGIN_DIR;
  unlink((dir + "/AntiSquish.so.ran").c_str());
  SoInteraction::init();
  EXPECT_FALSE(isLoaded(dir + "/AntiSquish.so"));
  EXPECT_EQ(getenv("GLIMMORA_PLANTED_CODE_RAN"), nullptr) << "planted code ran";
  EXPECT_NE(access((dir + "/AntiSquish.so.ran").c_str(), F_OK), 0) << "planted code ran";
  EXPECT_FALSE(SoType::fromRegisteredName("AntiSquish").isBad()) << "the toolkit's own class";

  EXPECT_TRUE(SoType::fromRegisteredName("MyShape").isBad());
  EXPECT_TRUE(SoType::fromRegisteredName("SoMyShape").isBad());
  EXPECT_FALSE(isLoaded(dir + "/MyShape.so")) << "nothing was opened";
  const SoType loaded = SoType::fromName("MyShape");
  ASSERT_FALSE(loaded.isBad());
  EXPECT_EQ(SoType::fromRegisteredName("MyShape"), loaded);
  EXPECT_EQ(SoType::fromRegisteredName("SoMyShape"), loaded);
}

TEST(SoTypeLoader, UnknownClassIsLoadedFromSearchPath) {
  SoDB::init();
  SoType t = SoType::fromName("MyShape");
  ASSERT_FALSE(t.isBad());
  EXPECT_EQ(t.getName(), SbName("MyShape"));
  EXPECT_TRUE(t.isDerivedFrom(SoNode::getClassTypeId()));
  ASSERT_TRUE(t.canCreateInstance());
  SoNode *n = static_cast<SoNode *>(t.createInstance());
  n->ref();
  EXPECT_EQ(n->getTypeId(), t);
  n->unref();
  EXPECT_EQ(SoType::fromName("MyShape"), t) << "registered once";
}

TEST(SoTypeLoader, OldManglingEntryPoint) {
  SoDB::init();
  SoType t = SoType::fromName("OldStyle");
  ASSERT_FALSE(t.isBad());
  EXPECT_EQ(t.getName(), SbName("OldStyle"));
}

TEST(SoTypeLoader, MissingObjectOrEntryPointGivesBadType) {
  SoDB::init();
  EXPECT_TRUE(SoType::fromName("NoSuchPluginAnywhere").isBad());
  // The plug-in opens, but has no entry point for this name.
  EXPECT_TRUE(SoType::fromName("NoEntry").isBad());
}
