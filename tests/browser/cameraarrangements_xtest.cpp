// Worlds whose camera the browser rearranges the graph around (the rest of
// the world after the camera gathered into a separator of its own), as a
// person uses them in the main window on the test's Xvfb: a click on an
// anchor after the camera, wherever the camera is, is followed; a world
// with two cameras each placed by a MatrixTransform in a
// TransformSeparator is seen through the first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EventPump.h"
#include "MainWindowTestSupport.h"
#include "SoCamera.h"
#include "SoInfo.h"
#include "TestFiles.h"
#include "VRML.h"
#include "VrmlSeparator.h"
#include "VrmlViewer.h"
#include "VrmlViewerChrome.h"
#include "WWWAnchor.h"

#include <Xm/Separator.h>
#include <Xm/Xm.h>

using glimmora_pump::pumpUntil;
using glimmora_pump::pumpUntilIdle;
using glimmora_test::labelOf;
using glimmora_test::screenPixel;

namespace {

VrmlViewer *window() { return glimmora_test::mainWindow(); }

// Replaces every "%NAME%" of text by by.
std::string put(std::string text, const std::string &name, const std::string &by) {
  const std::string key = "%" + name + "%";
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + by.size()))
    text.replace(at, key.size(), by);
  return text;
}

class CameraArrangements : public ::testing::Test {
 protected:
  void SetUp() override { glimmora_test::setUpMainWindow(); }
  glimmora_test::TempDir tmp;
};

}  // namespace

// Each arrangement puts the camera somewhere else: the red anchor square
// in the middle of the view is found under the pointer and a click on it
// opens the world it names (the title and the world change).
TEST_F(CameraArrangements, AClickOnAnAnchorIsFollowedWhereverTheCameraIs) {
  const std::string camera = "PerspectiveCamera { position 0 0 5 }";
  const std::string anchor =
      "WWWAnchor { name \"target.wrl\" description \"to the target\"\n"
      "  Separator { BaseColor { rgb 1 0 0 } Cube { width 1.2 height 1.2 depth 0.2 } } }";
  const std::string plain = "LightModel { model BASE_COLOR }";
  struct Case {
    const char *what, *body;
  };
  const Case cases[] = {
      {"first, followed by two lights", "%CAMERA% DirectionalLight {} PointLight {} %PLAIN% %ANCHOR%"},
      {"after a light, followed by one", "DirectionalLight {} %CAMERA% PointLight {} %PLAIN% %ANCHOR%"},
      {"after transforms", "Translation { translation 0 0 1 } Rotation {} %CAMERA% Transform {} %PLAIN% %ANCHOR%"},
      {"the anchor in a group after it", "%CAMERA% DirectionalLight {} PointLight {} Group { %PLAIN% %ANCHOR% }"},
      {"inside a group", "Group { %CAMERA% DirectionalLight {} %PLAIN% %ANCHOR% }"},
      {"inside separators", "Separator { Separator { %CAMERA% DirectionalLight {} PointLight {} %PLAIN% %ANCHOR% } }"},
      {"in a TransformSeparator, the anchor after it",
       "TransformSeparator { Translation {} %CAMERA% PointLight {} DirectionalLight {} } %PLAIN% %ANCHOR%"},
      {"in a Cameras switch, followed by lights",
       "DEF Cameras Switch { whichChild 0 %CAMERA% } DirectionalLight {} PointLight {} %PLAIN% %ANCHOR%"},
      {"an anchor before it and one after it",
       "WWWAnchor { name \"other.wrl\" Separator { Translation { translation 0 30 0 } Cube {} } }"
       " %CAMERA% DirectionalLight {} PointLight {} %PLAIN% %ANCHOR%"},
  };
  ASSERT_TRUE(glimmora_test::writeFile(
      tmp.file("target.wrl"), "#VRML V1.0 ascii\nSeparator { DEF Title Info { string \"Target\" } Cube {} }\n"));
  VrmlViewer *w = window();
  Display *dpy = SoXt::getDisplay();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = tmp.file("arranged.wrl");
    std::string body = put(put(put(c.body, "CAMERA", camera), "ANCHOR", anchor), "PLAIN", plain);
    ASSERT_TRUE(glimmora_test::writeFile(
        path, "#VRML V1.0 ascii\nSeparator {\n  DEF Title Info { string \"Arranged\" }\n  " + body + "\n}\n"));
    glimmora_test::loadIntoMainWindow(path);
    ASSERT_EQ(std::string(w->getTitle()).rfind("Glimmora: Arranged", 0), 0u) << w->getTitle();
    SoXtViewer *v = w->getCurrentViewer();
    ASSERT_NE(v, nullptr);
    const Window win = v->getNormalWindow();
    const SbVec2s size = v->getGlxSize();
    ASSERT_TRUE(pumpUntil([&] { return screenPixel(win, size[0] / 2, size[1] / 2) == 0xff0000u; }, 30))
        << "the anchor's square in the middle";

    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), size[0] / 2, size[1] / 2, &rootX, &rootY, &child);
    xttest::xdotool({"mousemove", std::to_string(rootX), std::to_string(rootY)});
    pumpUntilIdle();
    xttest::xdotool({"click", "1"});
    EXPECT_TRUE(pumpUntil([&] { return std::string(w->getTitle()).rfind("Glimmora: Target", 0) == 0; }, 30))
        << w->getTitle();
    EXPECT_TRUE(pumpUntil(glimmora_test::mainWindowIdle, 30));
    EXPECT_EQ(std::string(VRML::currentURL.url.getString()), "file:" + tmp.file("target.wrl"));
    xttest::xdotool({"mousemove", "5", "5"});
    pumpUntilIdle();
  }
}

// One CAD program's writer puts two cameras into its worlds, each placed
// by a MatrixTransform inside a TransformSeparator of its own, before the
// shapes. The first is the world's: the shape is seen through it, as the
// matrices above it place it, and the second no longer takes the view
// over. The Viewpoints menu lists the world's camera.
TEST_F(CameraArrangements, TwoCamerasPlacedByMatricesShowTheWorldThroughTheFirst) {
  const std::string path = tmp.file("cad.wrl");
  ASSERT_TRUE(
      glimmora_test::writeFile(path,
                               "#VRML V1.0 ascii\n"
                               "DEF Model Separator {\n"
                               "  TransformSeparator {\n"
                               "    MatrixTransform { matrix 1 0 0 0  0 1 0 0  0 0 1 0  0 0 -1000 1 }\n"
                               "    DEF Front PerspectiveCamera { position 0 0 1010 }\n"
                               "  }\n"
                               "  TransformSeparator {\n"
                               "    MatrixTransform { matrix 0 0 -1 0  0 1 0 0  1 0 0 0  400 0 0 1 }\n"
                               "    DEF Side PerspectiveCamera { position 0 0 300 nearDistance 1 farDistance 10 }\n"
                               "  }\n"
                               "  LightModel { model BASE_COLOR }\n"
                               "  BaseColor { rgb 0 0 1 }\n"
                               "  Cube { width 4 height 4 depth 4 }\n"
                               "}\n"));
  glimmora_test::loadIntoMainWindow(path);
  VrmlViewer *w = window();
  SoXtViewer *v = w->getCurrentViewer();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->getCamera(), nullptr);
  EXPECT_EQ(v->getCamera()->getName(), SbName("Front"));
  const Window win = v->getNormalWindow();
  const SbVec2s size = v->getGlxSize();
  // The cube, 10 away, covers about a fifth of the view's height around the
  // middle; the background is all around.
  unsigned long centre = 0, corner = 0;
  EXPECT_TRUE(pumpUntil(
      [&] {
        centre = screenPixel(win, size[0] / 2, size[1] / 2);
        corner = screenPixel(win, 3, 3);
        return centre == 0x0000ffu && corner != 0x0000ffu;
      },
      30))
      << std::hex << centre << " " << corner;
  EXPECT_EQ(screenPixel(win, size[0] / 2, size[1] / 2 + size[1] / 15), 0x0000ffu);

  // The second camera is drawn no more (an empty Info in its place); the
  // first stays where it was.
  SoSeparator *model = static_cast<SoSeparator *>(SoNode::getByName("Model"));
  ASSERT_NE(model, nullptr);
  ASSERT_GE(model->getNumChildren(), 2);
  const SoGroup *first = static_cast<const SoGroup *>(model->getChild(0));
  const SoGroup *second = static_cast<const SoGroup *>(model->getChild(1));
  ASSERT_EQ(second->getNumChildren(), 2);
  EXPECT_TRUE(second->getChild(1)->isOfType(SoInfo::getClassTypeId()));
  EXPECT_EQ(first->getChild(1), v->getCamera());

  // The Viewpoints menu lists the world's camera, as before.
  ASSERT_TRUE(pumpUntil([&] { return !w->getChrome().cameraMenuStale; }, 30));
  std::vector<std::string> shown;
  for (Widget item : w->getChrome().cameraItems)
    if (XtIsManaged(item)) shown.push_back(XmIsSeparator(item) ? "-" : labelOf(item));
  EXPECT_EQ(shown, std::vector<std::string>{"Front"});
  EXPECT_EQ(w->vistaPoints.getNumCameras(), 1);
}

// A second camera in a separator of its own that does not hold the
// world's camera sets the view for what follows it there only: it is
// drawn as the world has it.
TEST_F(CameraArrangements, ACameraWhoseSeparatorEndsItsViewIsLeftInPlace) {
  const std::string path = tmp.file("local.wrl");
  ASSERT_TRUE(glimmora_test::writeFile(
      path,
      "#VRML V1.0 ascii\n"
      "Separator {\n"
      "  DEF WorldsOwn PerspectiveCamera { position 0 0 10 }\n"
      "  DEF Overlay Separator { DEF OverlaysOwn PerspectiveCamera { position 0 0 3 } Cube {} }\n"
      "  Cube {}\n"
      "}\n"));
  glimmora_test::loadIntoMainWindow(path);
  SoSeparator *overlay = static_cast<SoSeparator *>(SoNode::getByName("Overlay"));
  ASSERT_NE(overlay, nullptr);
  ASSERT_GE(overlay->getNumChildren(), 1);
  EXPECT_TRUE(overlay->getChild(0)->isOfType(SoCamera::getClassTypeId()));
  EXPECT_EQ(overlay->getChild(0)->getName(), SbName("OverlaysOwn"));
  EXPECT_EQ(window()->getCurrentViewer()->getCamera()->getName(), SbName("WorldsOwn"));
}
