// Lights, light model and environment drawn on a window of the private X
// server; what a person would see is read back from the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderReadback.h"

namespace {

class LightsRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("TSR_LIGHT_HACK");
    SoDB::init();
  }
  // The colour at the window's centre.
  static Rgb centre(GLTestWindow &w, const std::string &text) {
    std::vector<Rgb> row = renderMiddleRow(w, "Separator { " + text + " }");
    if (row.empty()) return {-1, -1, -1};
    return row[size_t(w.width / 2)];
  }
};

const char *const camera = "OrthographicCamera { position 0 0 5 } ";
const char *const material = "Material { ambientColor 0 0 0 diffuseColor 1 1 1 } ";

TEST_F(LightsRenderTest, LightsAndLightModelDecideTheCubesColour) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  const std::string red = "DirectionalLight { intensity 0.5 color 1 0 0 } ";
  struct Case {
    std::string scene;
    Rgb expected;
  };
  const Case cases[] = {
      {red + "Cube {}", {128, 0, 0}},
      {"DirectionalLight { intensity 0.5 color 1 0 0 on FALSE } Cube {}", {0, 0, 0}},
      {red + "LightModel { model BASE_COLOR } Cube {}", {255, 255, 255}},
      {red + "LightModel { model BASE_COLOR } LightModel { model PHONG ~ } Cube {}", {255, 255, 255}},
      {red + "LightModel { model BASE_COLOR } LightModel { model PHONG } Cube {}", {128, 0, 0}},
      // A light shining away from the face leaves it dark; one pointing at
      // it from the side lights it by the cosine of the angle.
      {"DirectionalLight { direction 0 0 1 } Cube {}", {0, 0, 0}},
      {"DirectionalLight { direction 0 -1 -1 } Cube {}", {180, 180, 180}},
      // A point light in front of the face: the face is lit at its corners,
      // at 35 degrees to the light; the environment's attenuation
      // (constant 2) halves that.
      {"PointLight { location 0 0 3 } Cube {}", {208, 208, 208}},
      {"Environment { attenuation 0 0 2 } PointLight { location 0 0 3 } Cube {}", {104, 104, 104}},
      // Spot lights: a cone wide enough for the corners, one too narrow,
      // one aimed past the face, a drop-off of 0.1 (exponent 12.8).
      {"SpotLight { location 0 0 3 cutOffAngle 0.7 } Cube {}", {208, 208, 208}},
      {"SpotLight { location 0 0 3 cutOffAngle 0.5 } Cube {}", {0, 0, 0}},
      {"SpotLight { location 0 0 3 direction 0 1 0 } Cube {}", {0, 0, 0}},
      {"SpotLight { location 0 0 3 dropOffRate 0.1 } Cube {}", {16, 16, 16}},
      // Out-of-range values are clamped, not refused (a refused exponent
      // would leave 0 and light the face fully): an exponent of 128 leaves
      // next to nothing of the light at 35 degrees, and a cut-off of 172
      // degrees becomes 90.
      {"SpotLight { location 0 0 3 dropOffRate 2 cutOffAngle 3 } Cube {}", {0, 0, 0}},
      {"SpotLight { location 0 0 3 cutOffAngle 3 } Cube {}", {208, 208, 208}},
      // The environment's ambient light reaches the material's ambient part.
      {"Material { ambientColor 1 1 1 diffuseColor 0 0 0 } Environment { ambientIntensity 0.5 ambientColor 0 1 0 } "
       "Cube {}",
       {0, 128, 0}},
  };
  for (const Case &c : cases) {
    Rgb got = centre(w, camera + std::string(material) + c.scene);
    EXPECT_TRUE(near(got, c.expected, 2)) << c.scene << ": " << got;
  }
}

TEST_F(LightsRenderTest, LightsAfterASeparatorAreOffAgain) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  Rgb got = centre(w, camera + std::string(material) + "Separator { DirectionalLight { color 1 0 0 } } Cube {}");
  EXPECT_TRUE(near(got, {0, 0, 0}, 2)) << got;
}

TEST_F(LightsRenderTest, FogFadesTheCubeTowardsTheFogColour) {
  GLTestWindow w(64, 64);
  ASSERT_TRUE(w.ok());
  const std::string unlit = camera + std::string("LightModel { model BASE_COLOR } BaseColor { rgb 0 0 0 } ");
  struct Case {
    std::string scene;
    Rgb expected;
  };
  const Case cases[] = {
      // The front face is 4 units from the eye: e^-(0.4 * 4) of black is left.
      {"Environment { fogType FOG fogVisibility 10 } Cube {}", {204, 204, 204}},
      {"Environment { fogType FOG fogVisibility 10 } Environment { fogType NONE } Cube {}", {0, 0, 0}},
      // Haze from 0 to 10: 40% of the way.
      {"Environment { fogType HAZE fogVisibility 10 } Cube {}", {102, 102, 102}},
      // Smoke: e^-((0.2 * 4)^2) = 0.527 of black is left.
      {"Environment { fogType SMOKE fogVisibility 10 fogColor 1 0 0 } Cube {}", {121, 0, 0}},
      // A negative visibility gives no fog, not a negative density.
      {"Environment { fogType FOG fogVisibility -3 } Cube {}", {0, 0, 0}},
  };
  for (const Case &c : cases) {
    Rgb got = centre(w, unlit + c.scene);
    EXPECT_TRUE(near(got, c.expected, 2)) << c.scene << ": " << got;
  }
}

}  // namespace
