// Loading unknown classes from shared objects. Runs with the plug-in
// directory on the library search path.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "SoDB.h"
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
