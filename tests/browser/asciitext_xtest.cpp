// VRML 1.0 text: AsciiText lines laid out, stretched to their widths,
// bounded, generated, picked and drawn in a window of the private X server.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "GLTestWindow.h"
#include "RenderReadback.h"
#include "AsciiText.h"
#include "BrowserTestSupport.h"
#include "SbBox3f.h"
#include "SoCallbackAction.h"
#include "SoDebugError.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoPickedPoint.h"
#include "SoPrimitiveVertex.h"
#include "SoRayPickAction.h"
#include "SoTextDetail.h"

namespace {

// Goes into TSR_PSFONT_PATH for the whole suite, so the glyph shapes measured below come from the
// outline fonts of this directory.
const char *kOutlineFonts = "/usr/local/lib/X11/fonts/Type1/outline";

// Tests work with raw scene pointers from scene(); the fixture keeps them referenced until
// TearDown, so a test must not unref them itself. box() asks the node for its bounds, while
// charBoxes() measures the triangles it really generates.
class AsciiTextTest : public ::testing::Test {
 protected:
  // The font path is set before initBrowserTests() so that it is already in the environment when
  // the libraries start up.
  static void SetUpTestSuite() {
    setenv("TSR_PSFONT_PATH", kOutlineFonts, 1);
    initBrowserTests();
  }
  // Runs after a failed ASSERT too, so scenes of a test that stopped early are still released.
  void TearDown() override {
    for (SoSeparator *r : roots) r->unref();
  }
  // A body that cannot be read fails the test but still returns NULL, since ASSERT cannot be used
  // in a function that returns a value. Callers check the pointer before use. NULL is never
  // stored, so TearDown can unref each entry.
  SoSeparator *scene(const std::string &body) {
    SoSeparator *root = readBrowserScene("#VRML V1.0 ascii\nSeparator { " + body + " }");
    EXPECT_NE(root, nullptr) << body;
    if (root != nullptr) roots.push_back(root);
    return root;
  }
  static SbBox3f box(SoNode *root) {
    SoGetBoundingBoxAction bba(SbViewportRegion(100, 100));
    bba.apply(root);
    return bba.getBoundingBox();
  }

  // The generated triangles' box per (line, character).
  typedef std::map<std::pair<int, int>, SbBox3f> CharBoxes;
  // A box starts empty and grows by the three corners of each triangle of its character. A
  // character that generates no triangles gets no entry, so the size of the map counts the
  // characters with a shape.
  static CharBoxes charBoxes(SoNode *root) {
    CharBoxes boxes;
    SoCallbackAction ca;
    ca.addTriangleCallback(
        AsciiText::getClassTypeId(),
        [](void *data, SoCallbackAction *, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
           const SoPrimitiveVertex *v3) {
          // The first corner's detail names the character for the whole triangle. The cast is
          // unchecked: it relies on AsciiText giving its vertices an SoTextDetail.
          const SoTextDetail *d = static_cast<const SoTextDetail *>(v1->getDetail());
          SbBox3f &b = (*static_cast<CharBoxes *>(data))[{d->getStringIndex(), d->getCharacterIndex()}];
          for (const SoPrimitiveVertex *v : {v1, v2, v3}) b.extendBy(v->getPoint());
        },
        &boxes);
    ca.apply(root);
    return boxes;
  }

  // Looking up a missing key inserts an empty box, so check size() or count() before calling this;
  // afterwards they would count the inserted entry as well.
  static SbBox3f at(CharBoxes &boxes, int line, int character) { return boxes[{line, character}]; }

  std::vector<SoSeparator *> roots;
};

// With a width of 30 the bounds follow from the justification alone: 0 to 30, -30 to 0, or -15 to
// 15. They are compared as equal floats, since no font's letter widths may show through.
TEST_F(AsciiTextTest, WidthFixesTheLineWhateverTheFont) {
  struct Case {
    const char *justification;
    float minX, maxX;
  } cases[] = {{"LEFT", 0, 30}, {"RIGHT", -30, 0}, {"CENTER", -15, 15}};
  for (const char *font : {"", "FontStyle { family SANS }", "FontStyle { family TYPEWRITER style BOLD }"}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(font) + " " + c.justification);
      // A profile in the state never moves the text off z = 0.
      SoSeparator *root = scene(std::string(font) +
                                " ProfileCoordinate2 { point [0 0, 2 1] } LinearProfile { index [0, 1] } "
                                "AsciiText { string \"ABC\" width [30] justification " +
                                c.justification + " }");
      ASSERT_NE(root, nullptr);
      SbBox3f b = box(root);
      ASSERT_FALSE(b.isEmpty());
      EXPECT_FLOAT_EQ(b.getMin()[0], c.minX);
      EXPECT_FLOAT_EQ(b.getMax()[0], c.maxX);
      EXPECT_EQ(b.getMin()[2], 0.0f);
      EXPECT_EQ(b.getMax()[2], 0.0f);
    }
  }
}

TEST_F(AsciiTextTest, StretchedLineAndNaturalSecondLine) {
  SoSeparator *root = scene("FontStyle { size 10 } AsciiText { string [\"ABC\", \"ABC\"] width [30] spacing 1.5 }");
  ASSERT_NE(root, nullptr);
  CharBoxes b = charBoxes(root);
  // Two lines of three letters; this also ensures that the lookups below find real boxes.
  ASSERT_EQ(b.size(), 6u);
  // The second line lies font size x spacing lower.
  EXPECT_NEAR(at(b, 0, 0).getMin()[1] - at(b, 1, 0).getMin()[1], 15.0f, 1e-4f);
  // Its characters follow by their advances; the first line's are spread
  // out evenly to end at 30.
  const float shiftB = at(b, 0, 1).getMin()[0] - at(b, 1, 1).getMin()[0];
  // Both lines hold the same letters, so subtracting their left edges cancels the glyph shapes and
  // leaves only the stretch. Three letters have two gaps: if each widens by g, B moves by g and C
  // by 2g.
  const float shiftC = at(b, 0, 2).getMin()[0] - at(b, 1, 2).getMin()[0];
  EXPECT_NEAR(at(b, 0, 0).getMin()[0], at(b, 1, 0).getMin()[0], 1e-4f);
  EXPECT_GT(shiftB, 1.0f);
  EXPECT_NEAR(shiftC, 2 * shiftB, 1e-3f);
  // The second line has no width of its own and ends short of 30, so the first line was really
  // widened, not squeezed.
  EXPECT_LT(at(b, 1, 2).getMax()[0], 30.0f);
  for (const auto &entry : b) EXPECT_EQ(entry.second.getMax()[2], 0.0f);

  // One character with a width: no gap to widen, drawn where it stands.
  SoSeparator *one = scene("FontStyle { size 10 } AsciiText { string [\"A\", \"A\"] width [30] }");
  CharBoxes o = charBoxes(one);
  ASSERT_EQ(o.size(), 2u);
  EXPECT_NEAR(at(o, 0, 0).getMin()[0], at(o, 1, 0).getMin()[0], 1e-4f);
}

TEST_F(AsciiTextTest, ControlCharactersAreQuestionMarks) {
  SoSeparator *tab = scene("AsciiText { string \"A\tB\" }");
  SoSeparator *mark = scene("AsciiText { string \"A?B\" }");
  ASSERT_NE(tab, nullptr);
  ASSERT_NE(mark, nullptr);
  CharBoxes t = charBoxes(tab), m = charBoxes(mark);
  ASSERT_EQ(t.count(std::make_pair(0, 1)), 1u);
  EXPECT_FALSE(at(t, 0, 1).isEmpty());
  EXPECT_EQ(at(t, 0, 1).getMin(), at(m, 0, 1).getMin());
  EXPECT_EQ(at(t, 0, 1).getMax(), at(m, 0, 1).getMax());
  // B starting at the same place shows that the tab also advances as far as a question mark, not
  // only that it looks like one.
  EXPECT_EQ(at(t, 0, 2).getMin(), at(m, 0, 2).getMin());
}

// A line of a million characters is laid out, generated, bounded and
// drawn as its first 1024, with one warning for the node.
TEST_F(AsciiTextTest, ALongLineIsCutWithOneWarning) {
  int warnings = 0;
  SoErrorHandlerCallback *oldCB = SoDebugError::getHandlerCallback();
  void *oldData = SoDebugError::getHandlerData();
  SoDebugError::setHandlerCallback([](const SoError *, void *d) { ++*static_cast<int *>(d); }, &warnings);
  SoSeparator *longLine = scene("FontStyle { size 10 } AsciiText { string \"" + std::string(1000000, 'W') + "\" }");
  SoSeparator *cut = scene("FontStyle { size 10 } AsciiText { string \"" + std::string(1024, 'W') + "\" }");
  ASSERT_NE(longLine, nullptr);
  ASSERT_NE(cut, nullptr);
  // The scene of exactly 1024 letters gives the expected bounds, and it must raise no warning
  // itself, as the counter sees both scenes.
  const SbBox3f b = box(longLine), c = box(cut);
  CharBoxes chars = charBoxes(longLine);
  EXPECT_EQ(chars.size(), 1024u);
  EXPECT_EQ(chars.count(std::make_pair(0, 1023)), 1u);
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  SoGLRenderAction render(SbViewportRegion(64, 64));
  render.apply(longLine);
  SoDebugError::setHandlerCallback(oldCB, oldData);
  EXPECT_EQ(b.getMin(), c.getMin());
  EXPECT_EQ(b.getMax(), c.getMax());
  // The long line was bounded, generated and rendered, so a warning for each traversal would have
  // counted more than one.
  EXPECT_EQ(warnings, 1);
}

TEST_F(AsciiTextTest, RayPickNamesLineAndCharacter) {
  SoSeparator *root = scene("AsciiText { string [\"AB\", \"HI\"] }");
  ASSERT_NE(root, nullptr);
  // A point inside one of the triangles of the "I".
  SbVec3f target;
  bool found = false;
  SoCallbackAction ca;
  // The callback gets a single data pointer, so both results travel in one struct.
  struct Find {
    SbVec3f *target;
    bool *found;
  } find{&target, &found};
  ca.addTriangleCallback(
      AsciiText::getClassTypeId(),
      [](void *data, SoCallbackAction *, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
         const SoPrimitiveVertex *v3) {
        Find *f = static_cast<Find *>(data);
        const SoTextDetail *d = static_cast<const SoTextDetail *>(v1->getDetail());
        if (*f->found || d->getStringIndex() != 1 || d->getCharacterIndex() != 1) return;
        *f->target = (v1->getPoint() + v2->getPoint() + v3->getPoint()) / 3.0f;
        *f->found = true;
      },
      &find);
  ca.apply(root);
  ASSERT_TRUE(found);
  SoRayPickAction pick(SbViewportRegion(100, 100));
  // Starts 10 units in front of the text and looks straight down -z, so it meets the plane z = 0
  // exactly at the target.
  pick.setRay(target + SbVec3f(0, 0, 10), SbVec3f(0, 0, -1));
  VrmlSeparator::forcePickTraversal = 1;  // the browser's separators let picks in
  pick.apply(root);
  // The flag is static and would otherwise stay set for the tests that follow.
  VrmlSeparator::forcePickTraversal = 0;
  // The picked point belongs to the action, so it is used only while pick is alive.
  SoPickedPoint *pp = pick.getPickedPoint();
  ASSERT_NE(pp, nullptr);
  ASSERT_NE(pp->getDetail(), nullptr);
  ASSERT_TRUE(pp->getDetail()->isOfType(SoTextDetail::getClassTypeId()));
  const SoTextDetail *d = static_cast<const SoTextDetail *>(pp->getDetail());
  EXPECT_EQ(d->getStringIndex(), 1);
  EXPECT_EQ(d->getCharacterIndex(), 1);
  EXPECT_NEAR(pp->getPoint()[2], 0.0f, 1e-5f);
}

// The lit columns of a frame: first and last, or -1 when none.
std::pair<int, int> litColumns(GLTestWindow &w, SoNode *root) {
  std::vector<unsigned char> px = renderPixels(w, root);
  int first = -1, last = -1;
  // Only the red byte of each four-byte pixel is tested, which is enough for white text. One lit
  // pixel settles a column; scanning left to right sets first once and moves last along.
  for (int x = 0; x < w.width; x++)
    for (int y = 0; y < w.height; y++)
      if (px[(size_t(y) * size_t(w.width) + size_t(x)) * 4] > 128) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

TEST_F(AsciiTextTest, DrawnFlatAndStretched) {
  // A camera height of 40 over 40 rows gives one pixel a unit. The 100 columns centred on x = 30
  // span -20 to 80, so x = 60 falls on column 80.
  GLTestWindow w(100, 40);
  ASSERT_TRUE(w.ok());
  // One pixel a unit: x 0 at column 20.
  const std::string camera =
      "OrthographicCamera { position 30 5 5 height 40 } LightModel { model BASE_COLOR } "
      "BaseColor { rgb 1 1 1 } FontStyle { size 10 family SANS } ";
  SoSeparator *wide = scene(camera + "AsciiText { string \"HIH\" width [60] }");
  SoSeparator *natural = scene(camera + "AsciiText { string \"HIH\" }");
  std::pair<int, int> a = litColumns(w, wide), b = litColumns(w, natural);
  ASSERT_GE(a.first, 0);
  ASSERT_GE(b.first, 0);
  EXPECT_NEAR(a.first, b.first, 1) << "both start at x = 0";
  EXPECT_NEAR(a.first, 20, 2);
  EXPECT_NEAR(a.second, 80, 2) << "the last H ends at x = 60";
  // Column 60 is x = 40: unstretched, the word ends well before the width of 60.
  EXPECT_LT(b.second, 60);

  SoSeparator *tab = scene(camera + "AsciiText { string \"H\tH\" }");
  SoSeparator *mark = scene(camera + "AsciiText { string \"H?H\" }");
  litColumns(w, tab);
  std::vector<unsigned char> t = w.readPixels();
  litColumns(w, mark);
  std::vector<unsigned char> m = w.readPixels();
  EXPECT_EQ(t, m) << "a tab is drawn as a question mark";
}

// Serif text in each style: plain, bold, italic and bold italic are four
// faces, so the four drawings of one word differ, pixels read back.
TEST_F(AsciiTextTest, SerifStylesDrawTheirOwnFaces) {
  GLTestWindow w(160, 40);
  ASSERT_TRUE(w.ok());
  const std::string camera =
      "OrthographicCamera { position 60 8 5 height 40 } LightModel { model BASE_COLOR } BaseColor { rgb 1 1 1 } ";
  // Two style bits together need the parenthesised form of a VRML 1.0 bit mask.
  const char *styles[] = {"NONE", "BOLD", "ITALIC", "(BOLD | ITALIC)"};
  std::vector<std::vector<unsigned char>> drawn;
  for (const char *style : styles) {
    SoSeparator *root =
        scene(camera + "FontStyle { size 24 family SERIF style " + style + " } AsciiText { string \"Rag\" }");
    ASSERT_NE(root, nullptr);
    drawn.push_back(renderPixels(w, root));  // shows the frame: read once
    // A blank frame would differ from the other drawings and pass the comparison below, so each
    // style must first light more than 100 pixels.
    size_t lit = 0;
    for (size_t i = 0; i < drawn.back().size(); i += 4) lit += drawn.back()[i] > 128;
    EXPECT_GT(lit, 100u) << style << ": nothing drawn";
  }
  // Compares each pair once, six for the four styles.
  for (size_t i = 0; i < drawn.size(); i++)
    for (size_t j = i + 1; j < drawn.size(); j++)
      EXPECT_NE(drawn[i], drawn[j]) << styles[i] << " and " << styles[j] << " draw the same pixels";
}

}  // namespace
