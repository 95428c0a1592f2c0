// Texture2 drawn on a window of the private X server: the texels a person
// would see on a Cube's front face.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "RenderReadback.h"
#include "RgbImage.h"

namespace {

class TextureRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SoDB::init();
    char tmpl[] = "/tmp/texrenderXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    // A 2 x 1 image: a red texel, then a green one.
    RgbImage *img = iopen((dir + "/t.rgb").c_str(), "w", RGB_RLE(1), 3, 2, 1, 3);
    ASSERT_NE(img, nullptr);
    const uint16_t rows[3][2] = {{255, 0}, {0, 255}, {0, 0}};
    for (unsigned c = 0; c < 3; c++) putrow(img, rows[c], 0, c);
    iclose(img);
    // A one-channel image.
    img = iopen((dir + "/g.rgb").c_str(), "w", RGB_VERBATIM(1), 2, 2, 1, 1);
    ASSERT_NE(img, nullptr);
    const uint16_t grey[2] = {0, 0};
    putrow(img, grey, 0, 0);
    iclose(img);
    SoInput::addDirectoryFirst(dir.c_str());
  }
  void TearDown() override {
    SoInput::removeDirectory(dir.c_str());
    unlink((dir + "/t.rgb").c_str());
    unlink((dir + "/g.rgb").c_str());
    rmdir(dir.c_str());
  }
  static std::vector<Rgb> middleRow(GLTestWindow &w, const std::string &text) { return renderMiddleRow(w, text); }
  std::string dir;
};

const char *const scene =
    "OrthographicCamera { position 0 0 5 } LightModel { model BASE_COLOR } BaseColor { rgb 1 1 1 } ";

TEST_F(TextureRenderTest, AnImageFileTexturesTheFace) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  // The face fills the window: its width is the window's.
  std::vector<Rgb> row = middleRow(w, std::string(scene) + "Texture2 { filename \"t.rgb\" } Cube {}");
  ASSERT_EQ(row.size(), 64u);
  EXPECT_TRUE(near(row[16], {255, 0, 0}, 8)) << row[16];
  EXPECT_TRUE(near(row[48], {0, 255, 0}, 8)) << row[48];
}

TEST_F(TextureRenderTest, ImagesThatDoNotSuitTheModelSetNoTexture) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  struct Case {
    const char *texture;
    Rgb quarter;
  };
  const Case cases[] = {
      {"Texture2 { filename \"g.rgb\" model DECAL }", {255, 255, 255}},
      {"Texture2 { filename \"t.rgb\" model BLEND }", {255, 255, 255}},
      // A one-channel black image modulates the face to black.
      {"Texture2 { filename \"g.rgb\" }", {0, 0, 0}},
      // The image field, without a file.
      {"Texture2 { image 1 1 3 0x0000FF }", {0, 0, 255}},
      {"Texture2 { image 2 1 3 0xFF0000 0x00FF00 }", {255, 0, 0}},
      {"Texture2 { image 1 1 1 0x00 }", {0, 0, 0}},
      // A file that is not there: no texture.
      {"Texture2 { filename \"nothere.rgb\" }", {255, 255, 255}},
  };
  for (const Case &c : cases) {
    std::vector<Rgb> row = middleRow(w, std::string(scene) + c.texture + " Cube {}");
    ASSERT_EQ(row.size(), 64u) << c.texture;
    EXPECT_TRUE(near(row[16], c.quarter, 8)) << c.texture << ": " << row[16];
  }
}

TEST_F(TextureRenderTest, TextureTransformAndCoordinatesMoveTheTexture) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  struct Case {
    const char *nodes;
    Rgb quarter, threeQuarters;
  };
  const Case cases[] = {
      // Moved by half the image: the texels swap places.
      {"Texture2Transform { translation 0.5 0 }", {0, 255, 0}, {255, 0, 0}},
      // Plane coordinates s = x / 2, moved by a half: the plain mapping
      // again; with the direction reversed, the image is mirrored.
      {"TextureCoordinatePlane { directionS 0.5 0 0 } Texture2Transform { translation 0.5 0 }",
       {255, 0, 0},
       {0, 255, 0}},
      {"TextureCoordinatePlane { directionS -0.5 0 0 } Texture2Transform { translation 0.5 0 }",
       {0, 255, 0},
       {255, 0, 0}},
      // Default coordinates after a function bring back the plain mapping.
      {"TextureCoordinatePlane {} TextureCoordinateDefault {}", {255, 0, 0}, {0, 255, 0}},
  };
  for (const Case &c : cases) {
    std::vector<Rgb> row = middleRow(w, std::string(scene) + "Texture2 { filename \"t.rgb\" } " + c.nodes + " Cube {}");
    ASSERT_EQ(row.size(), 64u) << c.nodes;
    EXPECT_TRUE(near(row[16], c.quarter, 8)) << c.nodes << ": " << row[16];
    EXPECT_TRUE(near(row[48], c.threeQuarters, 8)) << c.nodes << ": " << row[48];
  }
}

// Without mipmaps, as the lowest texture qualities draw.
TEST_F(TextureRenderTest, LowQualityTexturesTheFaceToo) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  std::vector<Rgb> row =
      middleRow(w, std::string(scene) + "Complexity { textureQuality 0.2 } Texture2 { filename \"t.rgb\" } Cube {}");
  ASSERT_EQ(row.size(), 64u);
  EXPECT_TRUE(near(row[16], {255, 0, 0}, 8)) << row[16];
  EXPECT_TRUE(near(row[48], {0, 255, 0}, 8)) << row[48];
}

}  // namespace
