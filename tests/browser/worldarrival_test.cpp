// What a world's arrival and departure do over the whole of it, without
// recursion and a bounded part at a time: the preparation as it is read
// (names made absolute, the way to anchors pickable, hints gathered,
// inlined cameras disarmed) and the disposal of a graph from the event
// loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "GraphDisposal.h"
#include "SoCamera.h"
#include "SoCube.h"
#include "SoGroup.h"
#include "SoInfo.h"
#include "SoSeparator.h"
#include "SoSearchAction.h"
#include "VrmlSeparator.h"
#include "VrmlTexture2.h"
#include "WWWAnchor.h"
#include "WWWInline.h"
#include "WorldArrival.h"
#include "WorldHints.h"
#include "WorldReader.h"

namespace {

class WorldArrivalTest : public ::testing::Test {
 protected:
  void SetUp() override { initBrowserTests(); }
};

SoNode *named(const char *name) { return SoNode::getByName(name); }
int pickable(const char *name) { return static_cast<VrmlSeparator *>(named(name))->pickable; }

// A world read with its preparation: names of inlines, anchors and
// textures are absolute against its URL, hidden ones included; the
// separators on a way to an anchor and those inside one let picks
// through, the others do not; its hints are gathered. Its inlines have not
// asked for their worlds.
TEST_F(WorldArrivalTest, AWorldIsPreparedAsItIsRead) {
  const std::string text =
      "#VRML V1.0 ascii\n"
      "DEF Top Separator {\n"
      "  DEF Title Info { string \"Prepared\" }\n"
      "  DEF BackgroundColor Info { string \"0 0 1\" }\n"
      "  DEF Plain Separator { Cube { } DEF In WWWInline { name \"in.wrl\" } }\n"
      "  DEF Way Separator { DEF Inner Separator { DEF A WWWAnchor { name \"there.wrl\"\n"
      "    DEF InsideA Separator { Cube { } } } } }\n"
      "  Switch { whichChild -1 DEF Hidden Separator { DEF T Texture2 { filename \"t.gif\" } Cube { } } }\n"
      "}\n";
  WorldArrival arrival(WorldArrival::WORLD, SbString("http://h/dir/w.wrl"), SbViewportRegion(100, 100));
  const WorldReader::Result read = WorldReader::read(text.data(), text.size(), FALSE, size_t(64) << 20, TRUE, &arrival);
  ASSERT_NE(read.scene, nullptr);
  ASSERT_TRUE(arrival.prepared);
  EXPECT_EQ(static_cast<WWWInline *>(named("In"))->expandedURL, "http://h/dir/in.wrl");
  EXPECT_TRUE(static_cast<WWWInline *>(named("In"))->namedByServer);
  EXPECT_FALSE(static_cast<WWWInline *>(named("In"))->isRequested()) << "asks once the world is shown";
  EXPECT_EQ(static_cast<WWWAnchor *>(named("A"))->expandedURL, "http://h/dir/there.wrl");
  EXPECT_EQ(static_cast<VrmlTexture2 *>(named("T"))->expandedURL, "http://h/dir/t.gif");
  EXPECT_EQ(pickable("Top"), 1);
  EXPECT_EQ(pickable("Way"), 1);
  EXPECT_EQ(pickable("Inner"), 1);
  EXPECT_EQ(pickable("InsideA"), 1);
  EXPECT_EQ(pickable("Plain"), 0);
  EXPECT_EQ(pickable("Hidden"), 0);
  EXPECT_TRUE(arrival.holdsAnchor);
  EXPECT_TRUE(arrival.hasTextures);
  EXPECT_TRUE(arrival.hasInlines);
  EXPECT_FALSE(arrival.hasLOD);
  EXPECT_TRUE(arrival.hints.title);
  EXPECT_EQ(arrival.hints.titleText, "Prepared");
  EXPECT_TRUE(arrival.hints.background);
  EXPECT_EQ(arrival.hints.backgroundColor, SbColor(0, 0, 1));
  read.scene->unref();
}

// What a hint pass found and did, by names: the hints, then each
// separator's render caching in the order a search meets them.
std::string hintsSaid(const WorldHints &h, SoNode *world) {
  auto nameOf = [](const SoNode *n) { return n == nullptr ? std::string("-") : std::string(n->getName().getString()); };
  std::string s = std::to_string(h.background) + " " + std::to_string(h.backgroundColor[0]) + " " +
                  std::to_string(h.viewer) + " " + std::to_string(h.speed) + " " + std::to_string(h.speedValue) + " " +
                  std::to_string(h.title) + " " + h.titleText.getString() + " " + std::to_string(h.autoClipOff) + " " +
                  h.sceneInfo.getString() + " " + nameOf(h.firstPlainInfo) + " " + std::to_string(h.lights) + " " +
                  std::to_string(h.baseColorModel) + " " + nameOf(h.cameraNode) + " " + nameOf(h.cameraGroup) +
                  " later";
  for (const WorldHints::LaterCamera &c : h.laterCameras) s += " " + nameOf(c.group) + ":" + nameOf(c.camera);
  SoSearchAction search;
  search.setType(SoSeparator::getClassTypeId());
  search.setInterest(SoSearchAction::INTEREST_ALL);
  search.setSearchingAll(TRUE);
  search.apply(world);
  s += " caching";
  for (int i = 0; i < search.getPaths().getLength(); i++) {
    const SoSeparator *sep = static_cast<const SoSeparator *>(search.getPaths()[i]->getTail());
    s += " " + nameOf(sep) + "=" + std::to_string(sep->renderCaching.getValue());
  }
  return s;
}

// The preparation's hint pass goes only into the separators with a hint
// node below: it finds and does what a pass over the whole world does,
// wherever the hints stand (deep, shared, hidden, after many separators
// without any).
TEST_F(WorldArrivalTest, TheHintPassFindsWhatAWholePassFinds) {
  const std::string plain = "Separator { Material { } Translation { } Sphere { } } ";
  const std::string many = plain + plain + plain + plain;
  const std::vector<std::string> worlds = {
      // Cameras deep and later, lights and a light model, infos.
      "DEF Top Separator { " + many + "DEF A Separator { " + many +
          "DEF B Separator { DEF Cam PerspectiveCamera { } } " + many + "} " + many +
          "DEF LaterSep Separator { DEF Later OrthographicCamera { } } DEF G Group { DEF Later2 PerspectiveCamera { } "
          "} "
          "Separator { " +
          many +
          "Separator { DirectionalLight { } LightModel { model BASE_COLOR } } } "
          "Separator { DEF Title Info { string \"Deep\" } DEF BackgroundColor Info { string \"0.5 0 0\" } "
          "DEF Plain Info { } DEF Viewer Info { string \"walk\" } DEF ViewerSpeed Info { string \"2\" } "
          "DEF AutoClip Info { string \"off\" } DEF SceneInfo Info { string \"x\" } } }",
      // A level of detail deep down: caching stops above it only.
      "DEF Top Separator { " + many + "DEF Above Separator { " + many +
          "DEF Near Separator { LOD { range [ 1 ] Cube { } Sphere { } } } } " + many +
          "DEF After Separator { Cube { } } }",
      // The "Cameras" switch, and a switch that hides an info.
      "DEF Top Separator { " + many +
          "DEF Holder Separator { DEF Cameras Switch { whichChild 0 DEF V1 PerspectiveCamera { } } } " + many +
          "Switch { whichChild -1 DEF Title Info { string \"Hidden\" } } DEF S Separator { Cube { } } }",
      // A shared separator with hints, met twice.
      "DEF Top Separator { " + many +
          "DEF Shared Separator { DEF Title Info { string \"Shared\" } DirectionalLight { } } " + many +
          "DEF Again Separator { USE Shared } }",
      // No hint at all.
      "DEF Top Separator { " + many + "}",
  };
  // Something each pass must have found.
  const std::vector<std::string> found = {" Deep ", "Near=", " Cameras Holder ", " Shared ", " - - later"};
  for (size_t i = 0; i < worlds.size(); i++) {
    const std::string &w = worlds[i];
    SCOPED_TRACE(w);
    const std::string text = "#VRML V1.0 ascii\n" + w + "\n";
    WorldArrival arrival(WorldArrival::WORLD, SbString("file:/w/w.wrl"), SbViewportRegion(100, 100));
    const WorldReader::Result prepared =
        WorldReader::read(text.data(), text.size(), FALSE, size_t(64) << 20, TRUE, &arrival);
    ASSERT_NE(prepared.scene, nullptr);
    const WorldReader::Result whole = WorldReader::read(text.data(), text.size(), FALSE, size_t(64) << 20, TRUE);
    ASSERT_NE(whole.scene, nullptr);
    WorldHints h;
    h.collect(whole.scene);
    const std::string said = hintsSaid(h, whole.scene);
    EXPECT_NE(said.find(found[i]), std::string::npos) << said;
    EXPECT_EQ(hintsSaid(arrival.hints, prepared.scene), said);
    prepared.scene->unref();
    whole.scene->unref();
  }
}

// An inlined world's cameras are disarmed as it is prepared, wherever they
// stand (a switch keeps its numbering).
TEST_F(WorldArrivalTest, AnInlinedWorldsCamerasBecomeInfoNodes) {
  const std::string text =
      "#VRML V1.0 ascii\n"
      "Separator { PerspectiveCamera { } DEF S Switch { whichChild 1 OrthographicCamera { } Cube { } } }\n";
  WorldArrival arrival(WorldArrival::INLINED, SbString("file:/w/in.wrl"), SbViewportRegion(1, 1));
  const WorldReader::Result read = WorldReader::read(text.data(), text.size(), FALSE, size_t(64) << 20, TRUE, &arrival);
  ASSERT_NE(read.scene, nullptr);
  SoSearchAction search;
  search.setType(SoCamera::getClassTypeId());
  search.setInterest(SoSearchAction::INTEREST_FIRST);
  search.setSearchingAll(TRUE);
  search.apply(read.scene);
  EXPECT_EQ(search.getPath(), nullptr);
  SoGroup *s = static_cast<SoGroup *>(named("S"));
  ASSERT_EQ(s->getNumChildren(), 2);
  EXPECT_TRUE(s->getChild(0)->isOfType(SoInfo::getClassTypeId()));
  EXPECT_TRUE(s->getChild(1)->isOfType(SoCube::getClassTypeId()));
  read.scene->unref();
}

// A graph let go here goes a bounded part at a time, without recursion
// however deeply it nests and however many children a group holds; nodes
// held elsewhere stay.
TEST_F(WorldArrivalTest, AGraphGoesABoundedPartAtATime) {
  ASSERT_TRUE(GraphDisposal::releaseFor(0));
  SoCube *kept = new SoCube;
  kept->ref();
  // 200 000 groups each inside the one before, around one of 200 000
  // children (made from the inside out, so that no change is told up a
  // long way).
  SoGroup *wide = new SoGroup;
  wide->addChild(kept);
  for (int i = 0; i < 200000; i++) wide->addChild(new SoCube);
  SoNode *top = wide;
  for (int i = 0; i < 200000; i++) {
    SoGroup *outer = new SoGroup;
    outer->addChild(top);
    top = outer;
  }
  top->ref();
  GraphDisposal::release(top);
  // A turn of no time lets go of a bounded part (at least one node).
  int turns = 0;
  while (!GraphDisposal::releaseFor(0)) turns++;
  EXPECT_GT(turns, 400000 / 2000);
  EXPECT_EQ(GraphDisposal::waiting(), 0u);
  EXPECT_EQ(kept->getRefCount(), 1) << "held elsewhere, it stays";
  kept->unref();
}

}  // namespace
