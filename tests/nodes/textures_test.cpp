// Texture, texture transformation and texture-coordinate nodes outside GL
// rendering: what reaches the state, what is read and written, and RGB
// image files that cannot be textures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "NodeTestShape.h"
#include "RgbImage.h"
#include "ShapeTestNodes.h"
#include "SoCallbackAction.h"
#include "SoEnvironment.h"
#include "SoGetMatrixAction.h"
#include "SoLightModel.h"
#include "SoLightModelElement.h"
#include "SoOutput.h"
#include "SoSpotLight.h"
#include "SoTexture2.h"
#include "SoTexture2Transform.h"
#include "SoTextureCoordinateElement.h"
#include "SoTextureCoordinateBinding.h"
#include "SoTextureCoordinateBindingElement.h"
#include "SoTextureImageElement.h"
#include "SoTextureMatrixElement.h"
#include "SoWriteAction.h"

namespace {

// Checks texture nodes in two ways: by setting fields and looking at the node or its written text,
// and by reading scene text and looking at the traversal state through probeState. A test gets its
// own temporary directory from SetUp. The two file writers record each path in files, and TearDown
// unlinks those before it removes the directory. The images hold small computed samples, so
// expected bytes and coordinates can be worked out by hand.
class TextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initNodeTests();
    initShapeTests();
    // mkdtemp writes the chosen name over the X's, so the template must be a writable array and
    // not a string literal.
    char tmpl[] = "/tmp/textestXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    // rmdir removes only an empty directory, so the recorded files have to go first.
    for (const std::string &f : files) unlink(f.c_str());
    rmdir(dir.c_str());
  }
  // Writes an RGB image file with the image library; `value(x, y, c)`
  // gives each sample.
  std::string writeRgb(const char *name, unsigned w, unsigned h, unsigned z,
                       std::function<uint16_t(unsigned, unsigned, unsigned)> value) {
    std::string path = dir + "/" + name;
    // A one-channel image is opened with two dimensions, others with three.
    RgbImage *img = iopen(path.c_str(), "w", RGB_VERBATIM(1), z == 1 ? 2 : 3, w, h, z);
    EXPECT_NE(img, nullptr);
    // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a value,
    // hence the return by hand. The path is not recorded then.
    if (img == nullptr) return path;
    std::vector<uint16_t> row(w);
    for (unsigned y = 0; y < h; y++)
      for (unsigned c = 0; c < z; c++) {
        // A row holds the samples of a single channel, so a 2 x 1 image with three channels takes
        // three putrow calls of two samples each.
        for (unsigned x = 0; x < w; x++) row[x] = value(x, y, c);
        putrow(img, row.data(), y, c);
      }
    // Closed before the path is handed out, so that a reader opens a finished file.
    iclose(img);
    files.push_back(path);
    return path;
  }
  std::string writeFile(const char *name, const std::string &bytes) {
    std::string path = dir + "/" + name;
    // Binary mode and the explicit size keep zero bytes in the content, which the RGB headers are
    // full of.
    FILE *f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    files.push_back(path);
    return path;
  }
  static std::string write(SoNode *node) {
    SoOutput out;
    // The output may move the buffer through realloc as it grows. The first pointer is therefore
    // not kept; getBuffer gives the current one, which is freed here after its text has been
    // copied.
    out.setBuffer(malloc(64), 64, realloc);
    SoWriteAction wa(&out);
    wa.apply(node);
    void *buf;
    size_t size;
    out.getBuffer(buf, size);
    std::string text(static_cast<char *>(buf), size);
    free(buf);
    return text;
  }
  // Runs a callback action over the scene with `probe` called where the
  // StateNode stands (the last child of the scene's root).
  static void probeState(const std::string &text, std::function<void(SoState *, SoNode *)> probe) {
    SoSeparator *root = readScene(text);
    // A failure here leaves only this helper. The calling test goes on with whatever its variables
    // held before.
    ASSERT_NE(root, nullptr) << text;
    // As the last child, the probe sees what the nodes of the text left in the state before the
    // separator restores it.
    root->addChild(new StateNode(std::move(probe)));
    SoCallbackAction ca;
    ca.apply(root);
    root->unref();
  }
  std::string dir;
  std::vector<std::string> files;
};

TEST_F(TextureTest, FileNameFillsTheImageAndSettingTheImageClearsTheName) {
  // Texel 0 gets 255 in channel 0 and texel 1 gets 255 in channel 1: red, then green.
  std::string path = writeRgb("t.rgb", 2, 1, 3, [](unsigned x, unsigned, unsigned c) {
    return uint16_t((x == 0 && c == 0) || (x == 1 && c == 1) ? 255 : 0);
  });
  SoTexture2 *t = new SoTexture2;
  t->ref();
  t->filename.setValue(path.c_str());
  SbVec2s size;
  int nc = 0;
  const unsigned char *px = t->image.getValue(size, nc);
  ASSERT_EQ(size, SbVec2s(2, 1));
  ASSERT_EQ(nc, 3);
  // The file stores each channel's row apart, but the field holds texels one after another: ff 00
  // 00, then 00 ff 00. The length 6 is given because the bytes contain zeros, which would end a C
  // string.
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(px), 6), std::string("\xff\0\0\0\xff\0", 6));
  // An image loaded from a file still counts as default, so that writing the node gives the file
  // name and not the texels.
  EXPECT_TRUE(t->image.isDefault());
  std::string text = write(t);
  EXPECT_NE(text.find("filename"), std::string::npos) << text;
  EXPECT_EQ(text.find("image"), std::string::npos) << text;

  const unsigned char grey[1] = {128};
  // The opposite direction: an image set directly empties the file name and makes it default
  // again, so only one of the two fields is ever written here.
  t->image.setValue(SbVec2s(1, 1), 1, grey);
  EXPECT_EQ(t->filename.getValue(), SbString(""));
  EXPECT_TRUE(t->filename.isDefault());
  text = write(t);
  EXPECT_EQ(text.find("filename"), std::string::npos) << text;
  EXPECT_NE(text.find("image"), std::string::npos) << text;
  t->unref();
}

TEST_F(TextureTest, ReadingAFileNameLoadsTheImageIntoTheState) {
  // The formula gives each texel its own value, so a swapped row or column shows: the rows are 0 1
  // 2 and 10 11 12.
  std::string path = writeRgb("g.rgb", 3, 2, 1, [](unsigned x, unsigned y, unsigned) { return uint16_t(10 * y + x); });
  // The starting values are impossible for a loaded image, so the checks below fail if the probe
  // never runs.
  SbVec2s size(-1, -1);
  int nc = -1;
  unsigned char first = 0, last = 0;
  probeState("#VRML V1.0 ascii\nTexture2 { filename \"" + path + "\" model DECAL wrapS CLAMP }",
             [&](SoState *s, SoNode *) {
               const unsigned char *px = SoTextureImageElement::get(s, size, nc);
               if (px != nullptr && size[0] * size[1] > 0) {
                 first = px[0];
                 // With 3 x 2 texels of one channel this is index 5, the texel at x = 2, y = 1,
                 // with the value 10 * 1 + 2 = 12.
                 last = px[size[0] * size[1] * nc - 1];
               }
             });
  EXPECT_EQ(size, SbVec2s(3, 2));
  EXPECT_EQ(nc, 1);
  // Row 0 of the file is the bottom row: the first byte is (0, 0).
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 12);
}

TEST_F(TextureTest, FilesThatAreNoUsableImageLeaveTheImageEmpty) {
  // An RGB header claiming five channels, and one of 65535 x 65535 x 4.
  auto header = [](uint16_t x, uint16_t y, uint16_t z) {
    std::string h(512, '\0');
    // Stores the high byte first, whatever the machine's own order: 474 becomes 01 da.
    auto put16 = [&](size_t at, uint16_t v) {
      h[at] = char(v >> 8);
      h[at + 1] = char(v & 255);
    };
    put16(0, 474);
    h[2] = 0;  // verbatim
    h[3] = 1;  // one byte per sample
    put16(4, 3);
    put16(6, x);
    put16(8, y);
    put16(10, z);
    return h;
  };
  struct Case {
    const char *name;
    std::string bytes;
  };
  // The first file has all five sample bytes its header calls for, so only the channel count is at
  // fault. The second claims 65535 * 65535 * 4 = 17179344900 bytes, more than 32 bits can count,
  // and has none of them. The third has no header.
  const Case cases[] = {
      {"five.rgb", header(1, 1, 5) + std::string(5, '\x7f')},
      {"huge.rgb", header(65535, 65535, 4)},
      {"text.rgb", "not an image at all"},
  };
  for (const Case &c : cases) {
    std::string path = writeFile(c.name, c.bytes);
    SoTexture2 *t = new SoTexture2;
    t->ref();
    t->filename.setValue(path.c_str());
    SbVec2s size;
    // Starts at -1 so that the 0 expected below must come from getValue.
    int nc = -1;
    t->image.getValue(size, nc);
    EXPECT_EQ(size, SbVec2s(0, 0)) << c.name;
    EXPECT_EQ(nc, 0) << c.name;
    t->unref();
  }
}

TEST_F(TextureTest, TextureTransformBuildsTheTextureMatrix) {
  struct Case {
    const char *text;
    SbVec3f in, out;
  };
  // The centre is taken off before scaling and turning and put back before the translation. In the
  // fourth case (1, 1) becomes (0.5, 0.5), doubled (1, 1), back at the centre (1.5, 1.5), moved
  // (1.5, 2.5). In the last, the offset (0.5, 0) turns to (0, 0.5), which gives (0.5, 1).
  const Case cases[] = {
      {"Texture2Transform { scaleFactor 2 2 }", {0.25f, 0.5f, 0}, {0.5f, 1.0f, 0}},
      {"Texture2Transform { center 0.5 0.5 }", {0.25f, 0.5f, 0}, {0.25f, 0.5f, 0}},
      {"Texture2Transform { translation 1 0 }", {0.25f, 0.5f, 0}, {1.25f, 0.5f, 0}},
      // Scaled about the centre, then moved.
      {"Texture2Transform { scaleFactor 2 2 center 0.5 0.5 translation 0 1 }", {1, 1, 0}, {1.5f, 2.5f, 0}},
      // A quarter turn about the centre.
      {"Texture2Transform { rotation 1.5707963 center 0.5 0.5 }", {1, 0.5f, 0}, {0.5f, 1, 0}},
  };
  for (const Case &c : cases) {
    SoSeparator *root = readScene(std::string("#VRML V1.0 ascii\n") + c.text);
    ASSERT_NE(root, nullptr) << c.text;
    SoNode *node = root->getChild(0);
    SoGetMatrixAction ma(SbViewportRegion(10, 10));
    // Applied to the node itself, so the result is this node's matrix alone.
    ma.apply(node);
    SbVec3f got, back;
    ma.getTextureMatrix().multVecMatrix(c.in, got);
    EXPECT_LT((got - c.out).length(), 1e-5f) << c.text;
    ma.getTextureInverse().multVecMatrix(got, back);
    EXPECT_LT((back - c.in).length(), 1e-5f) << c.text;
    // The element the shapes use gets the same matrix.
    SbMatrix element;
    // The lambda keeps a reference to element, so the traversal has to happen while this loop
    // round lasts.
    root->addChild(new StateNode([&](SoState *s, SoNode *) { element = SoTextureMatrixElement::get(s); }));
    SoCallbackAction ca;
    ca.apply(root);
    EXPECT_TRUE(element.equals(ma.getTextureMatrix(), 1e-6f)) << c.text;
    root->unref();
  }
  SoSeparator *root = readScene("#VRML V1.0 ascii\nTexture2Transform { center 0.5 0.5 }");
  SoGetMatrixAction ma(SbViewportRegion(10, 10));
  ma.apply(root->getChild(0));
  // Compared exactly, without a tolerance: a centre with no scale or turn must cancel completely.
  EXPECT_TRUE(ma.getTextureMatrix() == SbMatrix::identity());
  root->unref();
}

TEST_F(TextureTest, CoordinateFunctionsMapPointsAndNormals) {
  SbVec4f plane(-1, -1, -1, -1), env(-1, -1, -1, -1);
  probeState("#VRML V1.0 ascii\nTextureCoordinatePlane {}", [&](SoState *s, SoNode *) {
    // Inside a lambda ASSERT leaves only the lambda; plane then stays at -1 and the check after it
    // fails as well.
    ASSERT_EQ(SoTextureCoordinateElement::getType(s), SoTextureCoordinateElement::COORDS_FUNCTION);
    plane = SoTextureCoordinateElement::getInstance(s)->get(SbVec3f(0.25f, 0.5f, 7), SbVec3f(0, 0, 1));
  });
  // By default s follows x and t follows y, so the depth 7 has no part in the result.
  EXPECT_EQ(plane, SbVec4f(0.25f, 0.5f, 0, 1));
  probeState("#VRML V1.0 ascii\nTextureCoordinatePlane { directionS 0 0 1 directionT 1 1 0 }",
             [&](SoState *s, SoNode *) {
               plane = SoTextureCoordinateElement::getInstance(s)->get(SbVec3f(0.25f, 0.5f, 7), SbVec3f(0, 0, 1));
             });
  // Each coordinate is the dot product of the point with its direction: s = 7 and t = 0.25 + 0.5 =
  // 0.75.
  EXPECT_EQ(plane, SbVec4f(7, 0.75f, 0, 1));
  probeState("#VRML V1.0 ascii\nTextureCoordinateEnvironment {}", [&](SoState *s, SoNode *) {
    env = SoTextureCoordinateElement::getInstance(s)->get(SbVec3f(0, 0, -5), SbVec3f(0, 0, 1));
  });
  // A normal that faces the eye reflects the view straight back, which is the middle of the map.
  EXPECT_LT((env - SbVec4f(0.5f, 0.5f, 0, 1)).length(), 1e-6f);
  // A normal tilted towards +x reflects the view to the right.
  probeState("#VRML V1.0 ascii\nTextureCoordinateEnvironment {}", [&](SoState *s, SoNode *) {
    // The view direction (0, 0, -1) reflected about this normal is (1, 0, 0), so s must pass the
    // middle while t stays on it.
    SbVec3f n(1, 0, 1);
    n.normalize();
    env = SoTextureCoordinateElement::getInstance(s)->get(SbVec3f(0, 0, -5), n);
  });
  EXPECT_GT(env[0], 0.5f);
  EXPECT_NEAR(env[1], 0.5f, 1e-6f);
  // Reflected straight back away from the eye: no division by zero.
  probeState("#VRML V1.0 ascii\nTextureCoordinateEnvironment {}", [&](SoState *s, SoNode *) {
    // The normal is at right angles to the view, so the reflection stays (0, 0, -1). That is the
    // one direction where the length a sphere map divides by is zero; the middle is expected
    // instead.
    env = SoTextureCoordinateElement::getInstance(s)->get(SbVec3f(0, 0, -5), SbVec3f(1, 0, 0));
  });
  EXPECT_EQ(env, SbVec4f(0.5f, 0.5f, 0, 1));
}

TEST_F(TextureTest, ExplicitCoordinatesAndBinding) {
  int num = -1, type = -1, binding = -1;
  SbVec2f first;
  auto probe = [&](SoState *s, SoNode *) {
    const SoTextureCoordinateElement *e = SoTextureCoordinateElement::getInstance(s);
    type = e->getType();
    num = e->getNum();
    // Only explicit coordinates have a first entry to fetch; the probe also runs after a default
    // node, where there may be none.
    if (num > 0) first = e->get2(0);
    binding = SoTextureCoordinateBindingElement::get(s);
  };
  probeState(
      "#VRML V1.0 ascii\nTextureCoordinate2 { point [ 0.5 1, 1 1 ] } "
      "TextureCoordinateBinding { value PER_VERTEX }",
      probe);
  EXPECT_EQ(type, SoTextureCoordinateElement::COORDS_EXPLICIT);
  EXPECT_EQ(num, 2);
  EXPECT_EQ(first, SbVec2f(0.5f, 1));
  EXPECT_EQ(binding, SoTextureCoordinateBinding::PER_VERTEX);
  // An empty list leaves the coordinates before it.
  probeState("#VRML V1.0 ascii\nTextureCoordinate2 { point [ 0.5 1, 1 1 ] } TextureCoordinate2 { point [] }", probe);
  EXPECT_EQ(num, 2);
  probeState("#VRML V1.0 ascii\nTextureCoordinatePlane {} TextureCoordinateDefault {}", probe);
  EXPECT_EQ(type, SoTextureCoordinateElement::COORDS_DEFAULT);
}

TEST_F(TextureTest, LightModelAndEnvironmentOutsideRendering) {
  int model = -1;
  // The ~ marks the second model as ignored, so the BASE_COLOR set before it must survive.
  probeState("#VRML V1.0 ascii\nLightModel { model BASE_COLOR } LightModel { model PHONG ~ }",
             [&](SoState *s, SoNode *) { model = SoLightModelElement::get(s); });
  EXPECT_EQ(model, SoLightModel::BASE_COLOR);
  // For the same distance of 10, the flag halves the density from 0.4 to 0.2.
  EXPECT_FLOAT_EQ(SoEnvironment::computeDensity(10, FALSE), 0.4f);
  EXPECT_FLOAT_EQ(SoEnvironment::computeDensity(10, TRUE), 0.2f);
  // Lights are written with their own names and fields.
  SoSpotLight *spot = new SoSpotLight;
  spot->ref();
  // Fields at their default are left out of the text, so the rate needs a value of its own to
  // appear there.
  spot->dropOffRate.setValue(0.5f);
  std::string text = write(spot);
  EXPECT_NE(text.find("SpotLight"), std::string::npos) << text;
  EXPECT_NE(text.find("dropOffRate"), std::string::npos) << text;
  spot->unref();
}

}  // namespace
