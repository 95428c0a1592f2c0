// The browser's nodes without a window: reading and writing, URL
// expansion, the slab test, unknown-node resolution and font styles.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "BrowserTestSupport.h"
#include "FontStyle.h"
#include "SbMatrix.h"
#include "SbViewportRegion.h"
#include "SoCallbackAction.h"
#include "SoCube.h"
#include "SoFontNameElement.h"
#include "SoFontSizeElement.h"
#include "SoGetBoundingBoxAction.h"
#include "SoSFFloat.h"
#include "SoPath.h"
#include "SoSearchAction.h"
#include "SoSphere.h"
#include "VRML.h"
#include "VrmlBox3f.h"
#include "VrmlLOD.h"

namespace {

class BrowserNodes : public ::testing::Test {
 protected:
  void SetUp() override { initBrowserTests(); }
};

TEST_F(BrowserNodes, SeparatorReadsAsVrmlSeparatorAndAnchorWritesNameOnly) {
  SoSeparator *root = readBrowserScene("#VRML V1.0 ascii\nSeparator { WWWAnchor { name \"a.wrl\" } }");
  ASSERT_NE(root, nullptr);
  // A lone separator read is the scene itself.
  SoNode *sep = root;
  EXPECT_TRUE(sep->isOfType(VrmlSeparator::getClassTypeId())) << sep->getTypeId().getName().getString();
  SoGroup *group = static_cast<SoGroup *>(sep);
  ASSERT_EQ(group->getNumChildren(), 1);
  ASSERT_TRUE(group->getChild(0)->isOfType(WWWAnchor::getClassTypeId()));
  std::string text = writeScene(sep);
  EXPECT_EQ(text.find("fields"), std::string::npos) << text;
  EXPECT_NE(text.find("Separator {"), std::string::npos) << text;
  EXPECT_NE(text.find("WWWAnchor {"), std::string::npos) << text;
  EXPECT_NE(text.find("name\t\"a.wrl\""), std::string::npos) << text;
  EXPECT_EQ(text.find("description"), std::string::npos) << text;
  EXPECT_EQ(text.find("map"), std::string::npos) << text;
  root->unref();
}

TEST_F(BrowserNodes, RelativeNamesExpandAgainstTheBase) {
  URLInfo base;
  base.setURL("http://server/worlds/room.wrl");
  EXPECT_STREQ(base.directory.getString(), "http://server/worlds/");
  EXPECT_STREQ(base.file.getString(), "room.wrl");
  EXPECT_STREQ(base.root.getString(), "http://server");
  struct Case {
    const char *base, *name, *result;
  } cases[] = {
      {"http://server/worlds/room.wrl", "chair.wrl", "http://server/worlds/chair.wrl"},
      {"http://server/worlds/room.wrl", "  chair.wrl", "http://server/worlds/chair.wrl"},
      {"http://server/worlds/room.wrl", "/other/lamp.wrl", "http://server/other/lamp.wrl"},
      {"http://server/worlds/room.wrl", "#Entrance", "http://server/worlds/room.wrl#Entrance"},
      {"http://server/worlds/room.wrl", "", "http://server/worlds/room.wrl"},
      {"http://server/worlds/room.wrl", "../tex/wood.gif", "http://server/tex/wood.gif"},
      {"http://server/worlds/room.wrl", "a/../../b.wrl", "http://server/b.wrl"},
      {"http://server/worlds/room.wrl", "x..y/../b.wrl", "http://server/worlds/x..y/../b.wrl"},
      {"http://server/worlds/room.wrl", "ftp://elsewhere/x.wrl", "ftp://elsewhere/x.wrl"},
      {"http://server/worlds/room.wrl", "c:x.wrl", "c:x.wrl"},
      {"http://server/worlds/room.wrl", "a/./b", "http://server/worlds/a/./b"},
      {"file:/home/me/w.wrl", "/tmp/t.wrl", "file://tmp/t.wrl"},
      {"file:/home/me/w.wrl", "t.wrl", "file:/home/me/t.wrl"},
      {"noslash", "t.wrl", "t.wrl"},
      // The root is never eaten into: no ".." reaches another host.
      {"http://h/a/", "../../x.wrl", "http://h/x.wrl"},
      {"http://h/w.wrl", "../../../x.wrl", "http://h/x.wrl"},
      {"http://h/w.wrl", "http://h/../x.wrl", "http://h/x.wrl"},
      {"x/w.wrl", "../../y.wrl", "x/../../y.wrl"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + '" + c.name + "'");
    URLInfo info;
    info.setURL(c.base);
    SbString result;
    VRML::expandURLString(info, c.name, result);
    EXPECT_STREQ(result.getString(), c.result);
  }
  URLInfo hostOnly;
  hostOnly.setURL("http://server");
  EXPECT_STREQ(hostOnly.directory.getString(), "http://");
  EXPECT_STREQ(hostOnly.file.getString(), "server");
  VRML::setCurrentURLString("http://h/w/x.wrl");
  EXPECT_STREQ(VRML::currentURL.directory.getString(), "http://h/w/");
  VRML::makeCurrentURLStringEmpty();
  EXPECT_STREQ(VRML::currentURL.url.getString(), "");
}

TEST_F(BrowserNodes, BoxOutsideTestsSlabBySlab) {
  SbMatrix identity = SbMatrix::identity();
  struct Case {
    SbBox3f box;
    SbBool outside;
    int bitsAfter;
  } cases[] = {
      {SbBox3f(1, 0, 0, 2, 1, 1), TRUE, 7},                     // on the +x plane and beyond
      {SbBox3f(0.5f, 0.5f, 0.5f, 0.9f, 0.9f, 0.9f), FALSE, 0},  // inside every slab
      {SbBox3f(-2, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f), FALSE, 1},  // straddles x only
      {SbBox3f(-3, -3, -3, -2, -2, -2), TRUE, 7},
      {SbBox3f(-1, -1, -1, -0.5f, -0.5f, -0.5f), FALSE, 0},  // on the -w planes: inside
  };
  for (const Case &c : cases) {
    int bits = 7;
    EXPECT_EQ(VrmlBox3f(c.box).outside(identity, bits), c.outside);
    if (!c.outside) {
      EXPECT_EQ(bits, c.bitsAfter);
    }
  }
  // Wholly behind the eye: w below 0 everywhere.
  SbMatrix flip = SbMatrix::identity();
  flip[3][3] = -5;
  int bits = 7;
  EXPECT_TRUE(VrmlBox3f(SbBox3f(0, 0, 0, 1, 1, 1)).outside(flip, bits));
  // A cleared bit is not tested again.
  bits = 6;
  EXPECT_FALSE(VrmlBox3f(SbBox3f(1, 0, 0, 2, 1, 1)).outside(identity, bits));
}

TEST_F(BrowserNodes, UnknownNodeBecomesTheFirstKnownClassOfIsA) {
  SoSeparator *root = readBrowserScene(
      "#VRML V1.0 ascii\nSeparator { Torus { fields [SFFloat radius, MFString isA] "
      "isA [\"NoSuch\", \"Sphere\"] radius 2 } }");
  ASSERT_NE(root, nullptr);
  SoNode *resolved = VrmlUnknownNode::resolveUnknownNodes(root);
  ASSERT_EQ(resolved, root);
  ASSERT_EQ(root->getNumChildren(), 1);
  ASSERT_TRUE(root->getChild(0)->isOfType(SoSphere::getClassTypeId()))
      << root->getChild(0)->getTypeId().getName().getString();
  EXPECT_FLOAT_EQ(static_cast<SoSphere *>(root->getChild(0))->radius.getValue(), 2.0f);
  root->unref();

  // A declared field of the known class's name but another type is skipped.
  root = readBrowserScene(
      "#VRML V1.0 ascii\nSeparator { Ball { fields [MFString radius, MFString isA] "
      "isA \"Sphere\" radius \"9\" } }");
  ASSERT_NE(root, nullptr);
  VrmlUnknownNode::resolveUnknownNodes(root);
  ASSERT_TRUE(root->getChild(0)->isOfType(SoSphere::getClassTypeId()));
  EXPECT_FLOAT_EQ(static_cast<SoSphere *>(root->getChild(0))->radius.getValue(), 1.0f);
  root->unref();
}

TEST_F(BrowserNodes, UnresolvableUnknownNodeStaysAndWritesBackAsRead) {
  struct Case {
    const char *node;
  } cases[] = {
      {"Torus { fields [ SFFloat radius, MFString isA ] isA \"NoSuch\" radius 2 Cube { } }"},
      {"Torus { fields [ SFFloat radius ] radius 3 }"},
      // An abstract class cannot stand in.
      {"Torus { fields [ SFFloat radius, MFString isA ] isA \"Node\" radius 2 }"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.node);
    SoSeparator *root = readBrowserScene(std::string("#VRML V1.0 ascii\nSeparator { ") + c.node + " }");
    ASSERT_NE(root, nullptr);
    std::string before = writeScene(root);
    VrmlUnknownNode::resolveUnknownNodes(root);
    ASSERT_TRUE(root->getChild(0)->isOfType(SoUnknownNode::getClassTypeId()));
    EXPECT_EQ(writeScene(root), before);
    EXPECT_NE(before.find("Torus"), std::string::npos) << before;
    root->unref();
  }
}

TEST_F(BrowserNodes, IsAOfSeparatorTakesTheChildrenAlong) {
  SoSeparator *root = readBrowserScene(
      "#VRML V1.0 ascii\nSeparator { Blob { fields [MFString isA] isA \"Separator\" "
      "Inner { fields [SFFloat radius, MFString isA] isA \"Sphere\" radius 4 } } }");
  ASSERT_NE(root, nullptr);
  VrmlUnknownNode::resolveUnknownNodes(root);
  ASSERT_TRUE(root->getChild(0)->isOfType(VrmlSeparator::getClassTypeId()));
  SoGroup *blob = static_cast<SoGroup *>(root->getChild(0));
  ASSERT_EQ(blob->getNumChildren(), 1);
  ASSERT_TRUE(blob->getChild(0)->isOfType(SoSphere::getClassTypeId()));
  EXPECT_FLOAT_EQ(static_cast<SoSphere *>(blob->getChild(0))->radius.getValue(), 4.0f);
  root->unref();
}

struct FontSeen {
  std::string name;
  float size = 0;
};

SoCallbackAction::Response seeFont(void *data, SoCallbackAction *action, const SoNode *) {
  FontSeen *seen = static_cast<FontSeen *>(data);
  seen->name = SoFontNameElement::get(action->getState()).getString();
  seen->size = SoFontSizeElement::get(action->getState());
  return SoCallbackAction::CONTINUE;
}

TEST_F(BrowserNodes, FontStyleSetsThePostScriptNameAndSize) {
  struct Case {
    const char *fields;
    const char *name;
    float size;
  } cases[] = {
      {"family SANS style (BOLD | ITALIC) size 20", "Helvetica-BoldOblique", 20},
      {"", "Utopia-Regular", 10},
      {"family TYPEWRITER", "Courier", 10},
      {"style ITALIC", "Utopia-Italic", 10},
      {"family SANS ~ style BOLD ~ size 30", "Before", 30},
      {"family SANS ~ style BOLD size 12", "Utopia-Bold", 12},
      {"size 8 ~", "Utopia-Regular", 40},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fields);
    SoSeparator *root = readBrowserScene(std::string("#VRML V1.0 ascii\nSeparator { Font { name \"Before\" size 40 } "
                                                     "FontStyle { ") +
                                         c.fields + " } Cube { } }");
    ASSERT_NE(root, nullptr);
    FontSeen seen;
    SoCallbackAction ca;
    ca.addPreCallback(SoCube::getClassTypeId(), seeFont, &seen);
    ca.apply(root);
    EXPECT_EQ(seen.name, c.name);
    EXPECT_EQ(seen.size, c.size);
    root->unref();
  }
  // Values outside the tables fall back to SERIF and NONE.
  FontStyle *fs = new FontStyle;
  fs->ref();
  fs->family.setValue(7);
  fs->style.setValue(12);
  SoSeparator *root = new SoSeparator;
  root->ref();
  root->addChild(fs);
  root->addChild(new SoCube);
  FontSeen seen;
  SoCallbackAction ca;
  ca.addPreCallback(SoCube::getClassTypeId(), seeFont, &seen);
  ca.apply(root);
  EXPECT_EQ(seen.name, "Utopia-Regular");
  root->unref();
  fs->unref();
}

TEST_F(BrowserNodes, LODReadsAndWritesItsFieldsAndChildren) {
  SoSeparator *root = readBrowserScene(
      "#VRML V1.0 ascii\nSeparator { DEF L LOD { range [10, 20] center 1 2 3 Cube { } Sphere { } } "
      "DEF E LOD { } }");
  ASSERT_NE(root, nullptr);
  SoNode *lod = SoNode::getByName("L");
  ASSERT_NE(lod, nullptr);
  EXPECT_TRUE(lod->isOfType(VrmlLOD::getClassTypeId()));
  EXPECT_EQ(static_cast<VrmlLOD *>(lod)->range.getNum(), 2);
  EXPECT_EQ(static_cast<VrmlLOD *>(SoNode::getByName("E"))->range.getNum(), 0);
  std::string text = writeScene(root);
  EXPECT_NE(text.find("range\t[ 10, 20 ]"), std::string::npos) << text;
  EXPECT_NE(text.find("center\t1 2 3"), std::string::npos) << text;
  EXPECT_NE(text.find("Sphere"), std::string::npos) << text;
  EXPECT_NE(text.find("DEF E LOD {\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("range\t[ ]"), std::string::npos) << text;
  root->unref();
}

}  // namespace

// An inline's children are found by a plain search but never by the
// inline search, which still finds the inline itself.
TEST(SearchInline, FindsTheInlineButNothingInside) {
  initBrowserTests();
  SoSeparator *root = readBrowserScene("#VRML V1.0 ascii\nSeparator { DEF IN WWWInline { name \"in.wrl\" } }");
  ASSERT_NE(root, nullptr);
  WWWInline *in = static_cast<WWWInline *>(SoNode::getByName("IN"));
  ASSERT_NE(in, nullptr);
  SoSeparator *data = readBrowserScene("#VRML V1.0 ascii\nSeparator { Sphere { } }");
  ASSERT_NE(data, nullptr);
  in->setChildData(data);

  SoSearchAction plain;
  plain.setType(SoSphere::getClassTypeId());
  plain.apply(root);
  EXPECT_NE(plain.getPath(), nullptr);

  SearchInlineAction sphere;
  sphere.setType(SoSphere::getClassTypeId());
  sphere.apply(root);
  EXPECT_EQ(sphere.getPath(), nullptr);

  SearchInlineAction inl;
  inl.setType(WWWInline::getClassTypeId());
  inl.setInterest(SoSearchAction::INTEREST_ALL);
  inl.apply(root);
  EXPECT_EQ(inl.getPaths().getLength(), 1);
  data->unref();
  root->unref();
}

// A program that set no fetch callback (the plain viewer) still takes the
// bounds of a world with an inline that gives no box: the inline stays
// empty and is asked for once (it used to call the missing callback).
TEST(WWWInlineWithoutFetch, BoundsOfAWorldWithAnInlineNeedNoFetcher) {
  initBrowserTests();
  WWWInline::setFetchURLCallBack(nullptr, nullptr);
  SoSeparator *root = readBrowserScene("#VRML V1.0 ascii\nSeparator { WWWInline { name \"self.wrl\" } Cube { } }");
  ASSERT_NE(root, nullptr);
  SoGetBoundingBoxAction bounds(SbViewportRegion(100, 100));
  bounds.apply(root);
  bounds.apply(root);
  const SbBox3f box = bounds.getBoundingBox();
  EXPECT_FALSE(box.isEmpty());
  EXPECT_FLOAT_EQ(box.getMax()[0], 1.0f);
  root->unref();
}

// A fetch that answers at once (a program without an event loop) hands an
// inline its data while the bounds pass is inside the inline's separator,
// whose box cache it drops (the pass used to use the dropped cache); the
// next pass has the inline's box.
TEST(WWWInlineWithoutFetch, DataArrivingDuringTheBoundsPass) {
  initBrowserTests();
  static SoSeparator *data = nullptr;
  data = readBrowserScene("#VRML V1.0 ascii\nSeparator { Translation { translation 5 0 0 } Cube { } }");
  ASSERT_NE(data, nullptr);
  WWWInline::setFetchURLCallBack(
      [](const SbString &, void *, WWWInline *node, WWWInlineDataReadyCB *ready) { ready(node, data); }, nullptr);
  SoSeparator *root =
      readBrowserScene("#VRML V1.0 ascii\nSeparator { Separator { WWWInline { name \"w.wrl\" } Cube { } } }");
  ASSERT_NE(root, nullptr);
  SoGetBoundingBoxAction bounds(SbViewportRegion(100, 100));
  bounds.apply(root);  // the data arrives inside this pass
  bounds.apply(root);
  EXPECT_FLOAT_EQ(bounds.getBoundingBox().getMax()[0], 6.0f);
  WWWInline::setFetchURLCallBack(nullptr, nullptr);
  root->unref();
  data->unref();
}

namespace {
// A synchronous fetcher over a fixed set of worlds, each read afresh per
// fetch with its inlines' URLs taken as given (as the queue expands them).
struct CountingFetcher {
  std::vector<std::pair<std::string, std::string>> worlds;
  std::vector<std::string> fetched;

  static void fetch(const SbString &url, void *data, WWWInline *node, WWWInlineDataReadyCB *ready) {
    CountingFetcher *f = static_cast<CountingFetcher *>(data);
    f->fetched.push_back(url.getString());
    if (f->fetched.size() > 200) return;  // a runaway: stop answering
    for (const auto &w : f->worlds) {
      if (w.first != url.getString()) continue;
      SoSeparator *scene = readBrowserScene(w.second.c_str());
      if (scene == nullptr) return;
      SoSearchAction search;
      search.setType(WWWInline::getClassTypeId());
      search.setInterest(SoSearchAction::INTEREST_ALL);
      search.apply(scene);
      for (int i = 0; i < search.getPaths().getLength(); i++) {
        WWWInline *in = static_cast<WWWInline *>(search.getPaths()[i]->getTail());
        in->expandedURL = in->name.getValue();
      }
      ready(node, scene);
      scene->unref();
    }
  }
};
}  // namespace

// A world that inlines itself, once or twice per level, or two worlds that
// inline each other: each URL is fetched again only where it is not already
// an enclosing inline's, so the fetches stay few instead of doubling with
// every level; a world inlining another world twice still gets both.
TEST(WWWInlineNesting, InlineCyclesAreFetchedOnce) {
  initBrowserTests();
  const std::string twice =
      "#VRML V1.0 ascii\nSeparator { Cube { } WWWInline { name \"self.wrl\" } "
      "WWWInline { name \"self.wrl\" } }";
  struct Case {
    std::vector<std::pair<std::string, std::string>> worlds;
    std::vector<std::string> expected;  // the fetches, in order
  } cases[] = {
      {{{"self.wrl", twice}}, {"self.wrl"}},
      {{{"a.wrl", "#VRML V1.0 ascii\nSeparator { WWWInline { name \"b.wrl\" } }"},
        {"b.wrl", "#VRML V1.0 ascii\nSeparator { WWWInline { name \"a.wrl\" } }"}},
       {"a.wrl", "b.wrl"}},
      {{{"a.wrl", "#VRML V1.0 ascii\nSeparator { WWWInline { name \"c.wrl\" } WWWInline { name \"c.wrl\" } }"},
        {"c.wrl", "#VRML V1.0 ascii\nSeparator { Sphere { } }"}},
       {"a.wrl", "c.wrl", "c.wrl"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expected.back());
    CountingFetcher fetcher;
    fetcher.worlds = c.worlds;
    WWWInline::setFetchURLCallBack(CountingFetcher::fetch, &fetcher);
    // The world on display inlines the first world; it is fetched as such.
    SoSeparator *root = readBrowserScene(
        ("#VRML V1.0 ascii\nSeparator { DEF TOP WWWInline { name \"" + c.worlds[0].first + "\" } }").c_str());
    ASSERT_NE(root, nullptr);
    static_cast<WWWInline *>(SoNode::getByName("TOP"))->expandedURL = c.worlds[0].first.c_str();
    SoGetBoundingBoxAction bounds(SbViewportRegion(100, 100));
    for (int i = 0; i < 30; i++) bounds.apply(root);
    EXPECT_EQ(fetcher.fetched, c.expected);
    WWWInline::setFetchURLCallBack(nullptr, nullptr);
    root->unref();
  }
}
