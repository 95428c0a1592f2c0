// Lighting: the light, light-model, material, colour-material and shade-model
// commands, the lit colour of a vertex in RGBA and colour-index mode, and the
// current colour and index kept by colour material.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "VertexTestContext.h"
#include "lightpower.h"
#include "vertexlit.h"
#include "CodeFormKept.h"

namespace {

class GLLight : public ::testing::Test {
protected:
    void SetUp() override { gc = vertex_test::makeCurrentContext(); }
    void TearDown() override { vertex_test::releaseCurrentContext(); }

    // A vertex at eye position (x, y, z) with eye-space normal n, lit for the
    // front (face 1) or back (face 2) through the context's calcColor slot.
    __glColor lit(__glCoord eye, __glCoord n, GLint face = 1)
    {
        __glVertexRecord v{};
        v.eyeCoord = eye;
        v.normal = n;
        v.color = &v.frontColor;
        gc->procs.calcColor(gc, face, &v);
        return face & 1 ? v.frontColor : v.backColor;
    }
    __glColor litFacingZ() { return lit({0, 0, 0, 1}, {0, 0, 1, 0}); }

    __glRenderContext *gc = nullptr;
};

struct LightTraceOn {
    LightTraceOn() { __gl_flg_debug = 1; }
    ~LightTraceOn() { __gl_flg_debug = 0; }
};

std::string traced(void (*commands)())
{
    LightTraceOn on;
    testing::internal::CaptureStdout();
    commands();
    return testing::internal::GetCapturedStdout();
}

// Whether the n floats at a and b are the same bit for bit, a NaN being
// the same as any NaN (which NaN a sum or product of two NaNs gives
// depends on the order the compiler puts their operands in).
bool sameFloats(const GLfloat *a, const GLfloat *b, int n)
{
    for (int k = 0; k < n; k++) {
        if (std::memcmp(&a[k], &b[k], sizeof a[k]) != 0 && !(std::isnan(a[k]) && std::isnan(b[k]))) {
            return false;
        }
    }
    return true;
}

// Floats in [0, 1) from a fixed seed.
struct Uniform {
    unsigned seed;
    float operator()()
    {
        seed = seed * 1103515245u + 12345u;
        return float(seed >> 8) / float(1u << 24);
    }
};

} // namespace

// Every lighting value at its default, normal (0, 0, 1): 0.2 * 0.2 scene
// colour plus 0.8 diffuse, i.e. 214.2 of 255; without light 0 the scene
// colour 10.2 alone.
TEST_F(GLLight, DefaultsLightAVertexFacingTheLight)
{
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    __glColor c = litFacingZ();
    EXPECT_NEAR(c.r, 214.2f, 1e-3f);
    EXPECT_NEAR(c.g, 214.2f, 1e-3f);
    EXPECT_NEAR(c.b, 214.2f, 1e-3f);
    EXPECT_EQ(c.a, 255.0f); // the material's diffuse alpha
    glDisable(GL_LIGHT0);
    c = litFacingZ();
    EXPECT_NEAR(c.r, 10.2f, 1e-3f);
    EXPECT_EQ(c.a, 255.0f);
}

// The per-light terms: each row sets one light up (from the defaults, lit
// vertex at the eye-space origin with normal +z) and names the red channel.
TEST_F(GLLight, LightTermsTable)
{
    struct Case {
        const char *what;
        void (*setup)();
        GLfloat red;
    } cases[] = {
        {"directional light behind the surface: ambient term only",
         [] {
             const GLfloat pos[4] = {0, 0, -1, 0}, amb[4] = {0.5f, 0.5f, 0.5f, 1};
             glLightfv(GL_LIGHT0, GL_POSITION, pos);
             glLightfv(GL_LIGHT0, GL_AMBIENT, amb);
             const GLfloat specular[4] = {1, 1, 1, 1};
             glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
             glMaterialf(GL_FRONT, GL_SHININESS, 100);
         },
         GLfloat(10.2 + 0.2 * 0.5 * 255)},
        {"positional light, constant attenuation 2: exactly half",
         [] {
             const GLfloat pos[4] = {0, 0, 5, 1};
             glLightfv(GL_LIGHT0, GL_POSITION, pos);
             glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 2);
         },
         GLfloat(10.2 + 0.8 * 255 / 2)},
        {"positional light, linear attenuation 1 at distance 4",
         [] {
             const GLfloat pos[4] = {0, 0, 4, 1};
             glLightfv(GL_LIGHT0, GL_POSITION, pos);
             glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 1);
         },
         GLfloat(10.2 + 0.8 * 255 / 5)},
        {"all attenuation factors 0 after a constant factor of 2: adds nothing",
         [] {
             const GLfloat pos[4] = {0, 0, 5, 1};
             glLightfv(GL_LIGHT0, GL_POSITION, pos);
             glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 2);
             glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 0);
         },
         10.2f},
        {"directional light never attenuated", [] { glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 4); }, 214.2f},
        {"spot cone excluding the vertex adds nothing, not even ambient",
         [] {
             const GLfloat pos[4] = {0, 0, 5, 1}, dir[3] = {1, 0, 0}, amb[4] = {1, 1, 1, 1};
             glLightfv(GL_LIGHT0, GL_POSITION, pos);
             glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, dir);
             glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 30);
             glLightfv(GL_LIGHT0, GL_AMBIENT, amb);
         },
         10.2f},
        {"spot cone containing the vertex, exponent 0: full light",
         [] {
             const GLfloat pos[4] = {0, 0, 5, 1}, dir[3] = {0, 0, -1};
             glLightfv(GL_LIGHT0, GL_POSITION, pos);
             glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, dir);
             glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 30);
         },
         214.2f},
        {"shininess 0: specular power 1 even with n.h < 1",
         [] {
             const GLfloat pos[4] = {0, 1, 1, 0}, specular[4] = {0.1f, 0, 0, 1}, dark[4] = {0, 0, 0, 1};
             glLightfv(GL_LIGHT0, GL_POSITION, pos);
             glLightfv(GL_LIGHT0, GL_DIFFUSE, dark);
             glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
         },
         GLfloat(10.2 + 0.1 * 255)},
        {"over-bright light clamps to the scale",
         [] {
             const GLfloat bright[4] = {10, 10, 10, 1};
             glLightfv(GL_LIGHT0, GL_DIFFUSE, bright);
         },
         255.0f},
        {"a second light adds to the first",
         [] {
             const GLfloat half[4] = {0.1f, 0.1f, 0.1f, 1};
             glLightfv(GL_LIGHT3, GL_DIFFUSE, half);
             glEnable(GL_LIGHT3);
         },
         GLfloat(214.2 + 0.8 * 0.1 * 255)},
    };
    for (const Case &c : cases) {
        gc = vertex_test::makeCurrentContext();
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        c.setup();
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what;
        EXPECT_NEAR(litFacingZ().r, c.red, 2e-3f) << c.what;
    }
}

// The specular term with a black specular colour (and one with a single
// non-zero channel): whatever the shininess, a black channel gets ambient
// and diffuse only, a coloured one its specular power on top.  Light from
// (0, 1, 1), normal +z: n.L = cos 45 degrees, n.H = cos 22.5 degrees.
TEST_F(GLLight, SpecularTermPerChannelWhateverTheShininess)
{
    const double nL = std::sqrt(0.5), nH = std::cos(M_PI / 8);
    for (GLfloat green : {0.0f, 0.1f}) {
        for (GLfloat shininess : {0.0f, 25.6f, 128.0f}) {
            gc = vertex_test::makeCurrentContext();
            glEnable(GL_LIGHTING);
            glEnable(GL_LIGHT0);
            const GLfloat pos[4] = {0, 1, 1, 0}, specular[4] = {0, green, 0, 1};
            glLightfv(GL_LIGHT0, GL_POSITION, pos);
            glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
            glMaterialf(GL_FRONT, GL_SHININESS, shininess);
            const __glColor c = litFacingZ();
            const double base = 10.2 + 0.8 * 255 * nL;
            const double power = shininess == 0.0f ? 1.0 : std::pow(nH, double(shininess));
            EXPECT_NEAR(c.r, base, 2e-3) << green << " " << shininess;
            EXPECT_NEAR(c.g, base + green * 255 * power, 2e-3) << green << " " << shininess;
            EXPECT_NEAR(c.b, base, 2e-3) << green << " " << shininess;
        }
    }
}

// Vertices with the same normal in a row (the lit colour of the last one
// is kept for them) still follow every change of material, colour
// material, light and vertex position.
TEST_F(GLLight, RepeatedNormalsFollowEveryChange)
{
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    EXPECT_NEAR(litFacingZ().b, 214.2f, 1e-3f);
    EXPECT_NEAR(litFacingZ().b, 214.2f, 1e-3f);
    const GLfloat dim[4] = {0.4f, 0.4f, 0.4f, 1};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, dim);
    EXPECT_NEAR(litFacingZ().b, 10.2f + 0.4f * 255, 1e-3f);
    // Colour material (ambient and diffuse) changes the material with no
    // validation in between.
    glEnable(GL_COLOR_MATERIAL);
    glColor3f(0.5f, 0.5f, 0.5f);
    EXPECT_NEAR(litFacingZ().b, 0.2f * 0.5f * 255 + 0.5f * 255, 1e-3f);
    glColor3f(0.25f, 0.25f, 0.25f);
    EXPECT_NEAR(litFacingZ().b, 0.2f * 0.25f * 255 + 0.25f * 255, 1e-3f);
    const GLfloat half[4] = {0.5f, 0.5f, 0.5f, 1};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, half);
    const float ambient = 0.2f * 0.25f * 255, diffuse = 0.25f * 0.5f * 255;
    EXPECT_NEAR(litFacingZ().b, ambient + diffuse, 1e-3f);
    // Another normal, then the first again.
    EXPECT_NEAR(lit({0, 0, 0, 1}, {0, 0, -1, 0}).b, ambient, 1e-3f);
    EXPECT_NEAR(litFacingZ().b, ambient + diffuse, 1e-3f);
    // A positional light: the position matters, the same normal or not.
    const GLfloat pos[4] = {0, 0, 5, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, pos);
    EXPECT_NEAR(lit({0, 0, 0, 1}, {0, 0, 1, 0}).b, ambient + diffuse, 1e-3f);
    EXPECT_NEAR(lit({3, 0, 0, 1}, {0, 0, 1, 0}).b, ambient + diffuse * 5 / std::sqrt(34.0f), 1e-3f);
    EXPECT_NEAR(lit({0, 0, 0, 1}, {0, 0, 1, 0}).b, ambient + diffuse, 1e-3f);
}

TEST_F(GLLight, LocalViewerAndSpotFactorUseTheGeneralProc)
{
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    EXPECT_EQ(gc->light.enabledSources->lightProc, &__glLightProcRGBInfinite);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    EXPECT_EQ(gc->light.enabledSources->lightProc, &__glLightProcRGB);
    // The same colour as the fast path for a directional light straight
    // above the vertex.
    EXPECT_NEAR(lit({0, 0, -1, 1}, {0, 0, 1, 0}).r, 214.2f, 1e-3f);

    // Spot exponent 2 at 60 degrees off the axis: cos^2 = 0.25.
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
    const GLfloat pos[4] = {0, 0, 0, 1}, dir[3] = {0, 0, -1};
    glLightfv(GL_LIGHT0, GL_POSITION, pos);
    glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, dir);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 90);
    glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 2);
    const GLfloat s3 = std::sqrt(3.0f);
    // Vertex at (s3, 0, -1): the direction to the light is 60 degrees off
    // the spot axis; its normal points at the light.
    __glColor c = lit({s3, 0, -1, 1}, {-s3 / 2, 0, 0.5f, 0});
    EXPECT_NEAR(c.r, 10.2f + 0.25f * 204.0f, 0.05f);
}

TEST_F(GLLight, TwoSidedBackFaceUsesTheNegatedNormalAndBackMaterial)
{
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    const GLfloat red[4] = {1, 0, 0, 0.5f};
    glMaterialfv(GL_BACK, GL_DIFFUSE, red);
    // Normal pointing away from the light: the front face gets the scene
    // colour, the back face (normal negated) the red diffuse.
    __glColor front = lit({0, 0, 0, 1}, {0, 0, -1, 0}, 1);
    __glColor back = lit({0, 0, 0, 1}, {0, 0, -1, 0}, 2);
    EXPECT_NEAR(front.r, 10.2f, 1e-3f);
    EXPECT_EQ(back.r, 255.0f) << "clamped to the scale";
    EXPECT_NEAR(back.g, 10.2f, 1e-3f);
    EXPECT_EQ(back.a, 127.5f);
}

// Where every enabled light is infinite and colour material is off,
// __glCalcRGBColor takes a short way (values of the material and lights
// made at validation, specular terms that can only add zeros left out).
// For a table of lighting states, each lit colour of a set of normals
// (unit and not, zero, denormal, huge, NaN and infinite ones, each twice in
// a row, for both faces and for vertices at and off infinity) is the same,
// bit for bit, as the general procedure's for the same state.
TEST_F(GLLight, ShortWayMatchesTheGeneralProcBitForBit)
{
    struct Case {
        const char *what;
        bool shortWay; // whether the state takes the short way
        void (*setup)();
    };
    static const GLfloat dirA[4] = {0.3f, 0.5f, 0.8f, 0}, dirB[4] = {-0.6f, 0.2f, 0.1f, 0}, dirC[4] = {0, -1, 0.25f, 0},
                         spotPos[4] = {1, 2, 3, 1}, spotDir[3] = {-1, -2, -3};
    static const GLfloat warm[4] = {0.9f, 0.7f, 0.4f, 1}, cool[4] = {0.2f, 0.4f, 1.5f, 1},
                         dim[4] = {0.05f, 0.1f, 0.02f, 1}, grey[4] = {0.5f, 0.5f, 0.5f, 0.75f},
                         emit[4] = {0.1f, 0.0f, 0.3f, 1}, black[4] = {0, 0, 0, 1}, negBlack[4] = {-0.0f, 0, -0.0f, 1};
    const Case cases[] = {
        {"default light and material", true, [] {}},
        {"one directional light, diffuse only (the spheres world)", true,
         [] {
             glLightfv(GL_LIGHT0, GL_POSITION, dirA);
             glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
         }},
        {"specular material with shininess 38.4 (the heightfield world)", true,
         [] {
             glLightfv(GL_LIGHT0, GL_POSITION, dirA);
             glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, grey);
             glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 38.4f);
         }},
        {"three directional lights, ambient, emission, specular", true,
         [] {
             glEnable(GL_LIGHT1);
             glEnable(GL_LIGHT3);
             glLightfv(GL_LIGHT0, GL_POSITION, dirA);
             glLightfv(GL_LIGHT1, GL_POSITION, dirB);
             glLightfv(GL_LIGHT3, GL_POSITION, dirC);
             glLightfv(GL_LIGHT1, GL_DIFFUSE, cool);
             glLightfv(GL_LIGHT1, GL_AMBIENT, dim);
             glLightfv(GL_LIGHT3, GL_AMBIENT, warm);
             glLightfv(GL_LIGHT3, GL_SPECULAR, cool);
             glMaterialfv(GL_FRONT, GL_EMISSION, emit);
             glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, warm);
             glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 5);
         }},
        {"several lights, black specular of both zero signs, shininess 0", true,
         [] {
             glEnable(GL_LIGHT2);
             glLightfv(GL_LIGHT2, GL_POSITION, dirB);
             glLightfv(GL_LIGHT2, GL_DIFFUSE, warm);
             glMaterialfv(GL_FRONT, GL_SPECULAR, negBlack);
             glMaterialfv(GL_BACK, GL_SPECULAR, black);
             glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
         }},
        {"black specular, a light's specular infinite", true,
         [] {
             const GLfloat huge[4] = {3e38f, 1, 1, 1};
             glLightfv(GL_LIGHT0, GL_SPECULAR, huge);
             glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
             glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 10);
         }},
        {"two-sided, another back material", true,
         [] {
             glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
             glEnable(GL_LIGHT1);
             glLightfv(GL_LIGHT1, GL_POSITION, dirC);
             glMaterialfv(GL_BACK, GL_DIFFUSE, cool);
             glMaterialfv(GL_BACK, GL_AMBIENT, warm);
             glMaterialfv(GL_BACK, GL_SPECULAR, grey);
             glMaterialf(GL_BACK, GL_SHININESS, 100);
         }},
        {"model ambient above 1 and a light's negative diffuse", true,
         [] {
             const GLfloat bright[4] = {2, 2, 2, 1}, neg[4] = {-0.5f, 0.25f, -3, 1};
             glLightModelfv(GL_LIGHT_MODEL_AMBIENT, bright);
             glLightfv(GL_LIGHT0, GL_DIFFUSE, neg);
         }},
        {"lighting on, no light enabled", true, [] { glDisable(GL_LIGHT0); }},
        {"local viewer", false,
         [] {
             glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
             glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, grey);
             glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20);
         }},
        {"colour material", false,
         [] {
             glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
             glEnable(GL_COLOR_MATERIAL);
             glColor4f(0.3f, 0.9f, 0.2f, 0.5f);
         }},
        {"spot light with attenuation next to a directional one", false,
         [] {
             glEnable(GL_LIGHT1);
             glLightfv(GL_LIGHT1, GL_POSITION, dirB);
             glLightfv(GL_LIGHT0, GL_POSITION, spotPos);
             glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, spotDir);
             glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 60);
             glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 3);
             glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.5f);
             glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.25f);
         }},
        {"positional light, constant attenuation", false,
         [] {
             glLightfv(GL_LIGHT0, GL_POSITION, spotPos);
             glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 2);
         }},
    };
    const GLfloat inf = std::numeric_limits<GLfloat>::infinity(), nan = std::numeric_limits<GLfloat>::quiet_NaN(),
                  tiny = std::numeric_limits<GLfloat>::denorm_min();
    std::vector<__glCoord> normals = {
        {0, 0, 1, 0},         {0, 0, -1, 0},   {0.3f, 0.5f, 0.8f, 0}, {-0.3f, -0.5f, -0.8f, 0}, {0, 0, 0, 0},
        {-0.0f, 0, -0.0f, 0}, {2, 3, 4, 0},    {1e-3f, 2e-3f, 0, 0},  {tiny, tiny, tiny, 0},    {1e30f, 1e30f, 0, 0},
        {inf, 0, 0, 0},       {0, -inf, 0, 0}, {nan, 0, 1, 0},        {0.6f, 0.0f, 0.8f, 0},    {0, 1, 0, 0},
    };
    for (int k = 0; k < 40; k++) {
        // Unit-length normals in many directions.
        const double a = k * 0.37, b = k * 0.91;
        normals.push_back(
            {GLfloat(std::cos(a) * std::sin(b)), GLfloat(std::sin(a) * std::sin(b)), GLfloat(std::cos(b)), 0});
    }
    const __glCoord eyes[] = {{1, 2, -5, 1}, {0, 0, 0, 0}, {-3, 1, 2, 2}};
    for (const Case &c : cases) {
        gc = vertex_test::makeCurrentContext();
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        c.setup();
        ASSERT_EQ(bool(gc->light.infiniteRGB), c.shortWay) << c.what;
        for (GLint face : {1, 2}) {
            std::vector<__glColor> picked;
            for (const __glCoord &eye : eyes) {
                for (const __glCoord &n : normals) {
                    picked.push_back(lit(eye, n, face));
                    picked.push_back(lit(eye, n, face));
                }
            }
            gc->light.infiniteRGB = GL_FALSE; // the general procedure from here on
            size_t i = 0;
            for (const __glCoord &eye : eyes) {
                for (const __glCoord &n : normals) {
                    for (int twice = 0; twice < 2; twice++, i++) {
                        const __glColor general = lit(eye, n, face);
                        EXPECT_EQ(std::memcmp(&general, &picked[i], sizeof general), 0)
                            << c.what << ", face " << face << ", eye w " << eye.w << ", normal " << n.x << " " << n.y
                            << " " << n.z << ": " << picked[i].r << " " << picked[i].g << " " << picked[i].b << " "
                            << picked[i].a << " against " << general.r << " " << general.g << " " << general.b << " "
                            << general.a;
                    }
                }
            }
            gc->light.infiniteRGB = c.shortWay ? GL_TRUE : GL_FALSE;
        }
    }
}

// A positional light adds each channel's diffuse term to its ambient term
// and rounds the sum to float before the specular term is added: a vertex
// of the held-out sphere world, whose green comes out an ulp higher
// (0x1.634a3cp+6) where that rounding is left out.
TEST_F(GLLight, PositionalLightRoundsTheDiffuseSumBeforeAddingTheSpecularTerm)
{
    const GLfloat at[4] = {-2.6f, 2.2f, 2.4f, 1}, colour[4] = {1, 0.95f, 0.9f, 1}, diffuse[4] = {0.7f, 0.38f, 0.22f, 1},
                  specular[4] = {0.45f, 0.45f, 0.4f, 1};
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, at);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, colour);
    glLightfv(GL_LIGHT0, GL_SPECULAR, colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 70.4f);
    const __glColor c = lit({-0x1.53e3cp-3f, 0x1.553978p+0f, -0x1.bf4d08p+1f, 2}, {0, 0, 1, 0});
    EXPECT_EQ(c.r, 0x1.3ef2d8p+7f);
    EXPECT_EQ(c.g, 0x1.634a4p+6f);
    EXPECT_EQ(c.b, 0x1.b3018p+5f);
    EXPECT_EQ(c.a, 255.0f);
}

namespace {
// The lighting states and the normals and eye positions of
// RunColourProcsMatchTheGeneralProcBitForBit (below).
namespace run_colour {

struct Case {
    const char *what;
    bool picked; // whether a run takes a proc of its own
    void (*setup)();
};
const GLfloat head[4] = {-0.2f, 0.2f, 0.979796f, 0}, world[4] = {0.3f, 0.5f, 1.0f, 0}, dirC[4] = {0, -1, 0.25f, 0},
              pos[4] = {1, 2, 3, 1}, spotPos2[4] = {-3, 0.5f, -4, 1}, spotDir[3] = {-1, -2, -3};
const GLfloat half[4] = {0.5f, 0.5f, 0.5f, 1}, warm[4] = {0.9f, 0.7f, 0.4f, 1}, black[4] = {0, 0, 0, 1},
              redOnly[4] = {0.7f, 0, 0, 1}, negative[4] = {-0.5f, 0.25f, 0, 1}, sheet[4] = {0.8f, 0.6f, 0.3f, 1},
              dim[4] = {0.05f, 0.1f, 0.02f, 1};
const Case kCases[] = {
    {"one light, black specular", true,
     [] {
         glLightfv(GL_LIGHT0, GL_POSITION, world);
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20);
     }},
    {"one light, specular, shininess 38.4 (the lit sheet)", true,
     [] {
         glLightfv(GL_LIGHT0, GL_POSITION, world);
         glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, sheet);
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, half);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 38.4f);
     }},
    {"two lights, specular (a headlight and the world's)", true,
     [] {
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT0, GL_POSITION, head);
         glLightfv(GL_LIGHT1, GL_POSITION, world);
         glLightfv(GL_LIGHT1, GL_AMBIENT, dim);
         glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, sheet);
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, half);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 38.4f);
     }},
    {"two lights, shininess 0", true,
     [] {
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT1, GL_POSITION, dirC);
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, warm);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
     }},
    {"two lights, shininess 128, one specular channel, another back material", true,
     [] {
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT1, GL_POSITION, head);
         glLightfv(GL_LIGHT1, GL_SPECULAR, warm);
         glMaterialfv(GL_FRONT, GL_SPECULAR, redOnly);
         glMaterialf(GL_FRONT, GL_SHININESS, 128);
         glMaterialfv(GL_BACK, GL_SPECULAR, black);
     }},
    {"two lights, black specular, a light's specular infinite", true,
     [] {
         const GLfloat huge[4] = {3e38f, 1, 1, 1};
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT1, GL_POSITION, dirC);
         glLightfv(GL_LIGHT0, GL_SPECULAR, huge);
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 10);
     }},
    {"one light, negative specular and diffuse", true,
     [] {
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, negative);
         glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, negative);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 3);
     }},
    {"three lights, specular", true,
     [] {
         glEnable(GL_LIGHT1);
         glEnable(GL_LIGHT2);
         glLightfv(GL_LIGHT0, GL_POSITION, head);
         glLightfv(GL_LIGHT1, GL_POSITION, world);
         glLightfv(GL_LIGHT2, GL_POSITION, dirC);
         glLightfv(GL_LIGHT2, GL_AMBIENT, warm);
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, half);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 7.5f);
     }},
    {"two-sided, two lights", true,
     [] {
         glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT1, GL_POSITION, world);
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, half);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 51.2f);
     }},
    {"lighting on, no light enabled", true, [] { glDisable(GL_LIGHT0); }},
    {"positional light, default material", true, [] { glLightfv(GL_LIGHT0, GL_POSITION, pos); }},
    {"positional light, specular, shininess 51.2 (the lit sphere)", true,
     [] {
         const GLfloat at[4] = {2, 1.5f, 3, 1}, diffuse[4] = {0.3f, 0.5f, 0.8f, 1}, specular[4] = {0.6f, 0.6f, 0.6f, 1};
         glLightfv(GL_LIGHT0, GL_POSITION, at);
         glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 51.2f);
     }},
    {"positional light, coloured, shininess 70.4 (the held-out sphere)", true,
     [] {
         const GLfloat at[4] = {-2.6f, 2.2f, 2.4f, 1}, colour[4] = {1, 0.95f, 0.9f, 1},
                       diffuse[4] = {0.7f, 0.38f, 0.22f, 1}, specular[4] = {0.45f, 0.45f, 0.4f, 1};
         glLightfv(GL_LIGHT0, GL_POSITION, at);
         glLightfv(GL_LIGHT0, GL_DIFFUSE, colour);
         glLightfv(GL_LIGHT0, GL_SPECULAR, colour);
         glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 70.4f);
     }},
    {"positional light with w 2, constant attenuation 2, ambient, emission", true,
     [] {
         const GLfloat at[4] = {2, 4, 6, 2}, emit[4] = {0.1f, 0, 0.3f, 1};
         glLightfv(GL_LIGHT0, GL_POSITION, at);
         glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 2);
         glLightfv(GL_LIGHT0, GL_AMBIENT, dim);
         glMaterialfv(GL_FRONT, GL_EMISSION, emit);
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, warm);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 128);
     }},
    {"positional light with negative w, black specular", true,
     [] {
         const GLfloat at[4] = {-1, -2, -3, -1};
         glLightfv(GL_LIGHT0, GL_POSITION, at);
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20);
     }},
    {"positional light, specular, shininess 0", true,
     [] {
         glLightfv(GL_LIGHT0, GL_POSITION, pos);
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, half);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
     }},
    {"positional light, negative specular and diffuse", true,
     [] {
         glLightfv(GL_LIGHT0, GL_POSITION, pos);
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, negative);
         glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, negative);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 3);
     }},
    {"two positional lights, specular, another back material", true,
     [] {
         const GLfloat near[4] = {0.5f, -0.25f, -2, 1};
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT0, GL_POSITION, pos);
         glLightfv(GL_LIGHT1, GL_POSITION, near);
         glLightfv(GL_LIGHT1, GL_AMBIENT, dim);
         glLightfv(GL_LIGHT1, GL_DIFFUSE, warm);
         glMaterialfv(GL_FRONT, GL_DIFFUSE, sheet);
         glMaterialfv(GL_FRONT, GL_SPECULAR, half);
         glMaterialf(GL_FRONT, GL_SHININESS, 38.4f);
         glMaterialfv(GL_BACK, GL_SPECULAR, black);
     }},
    {"two positional lights, one specular channel", true,
     [] {
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT0, GL_POSITION, pos);
         glLightfv(GL_LIGHT1, GL_POSITION, spotPos2);
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, redOnly);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 7.5f);
     }},
    {"two positional lights, black specular, a light's specular huge", true,
     [] {
         const GLfloat huge[4] = {3e38f, 1, 1, 1};
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT0, GL_POSITION, pos);
         glLightfv(GL_LIGHT1, GL_POSITION, spotPos2);
         glLightfv(GL_LIGHT0, GL_SPECULAR, huge);
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
     }},
    {"three positional lights, one with constant attenuation 0", true,
     [] {
         glEnable(GL_LIGHT1);
         glEnable(GL_LIGHT2);
         glLightfv(GL_LIGHT0, GL_POSITION, pos);
         glLightfv(GL_LIGHT1, GL_POSITION, spotPos2);
         glLightfv(GL_LIGHT2, GL_POSITION, pos);
         glLightf(GL_LIGHT2, GL_CONSTANT_ATTENUATION, 0);
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, half);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 10);
     }},
    {"positional light, colour material", true,
     [] {
         glLightfv(GL_LIGHT0, GL_POSITION, pos);
         glEnable(GL_COLOR_MATERIAL);
         glColor4f(0.3f, 0.9f, 0.2f, 0.5f);
     }},
    {"positional light, constant attenuation 0", true,
     [] {
         glLightfv(GL_LIGHT0, GL_POSITION, pos);
         glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 0);
     }},
    {"three positional lights", true,
     [] {
         glEnable(GL_LIGHT1);
         glEnable(GL_LIGHT2);
         glLightfv(GL_LIGHT0, GL_POSITION, pos);
         glLightfv(GL_LIGHT1, GL_POSITION, spotPos2);
         glLightfv(GL_LIGHT2, GL_POSITION, pos);
     }},
    {"a positional and an infinite light", true,
     [] {
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT0, GL_POSITION, pos);
         glLightfv(GL_LIGHT1, GL_POSITION, world);
     }},
    {"positional light, linear attenuation", true,
     [] {
         glLightfv(GL_LIGHT0, GL_POSITION, pos);
         glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.5f);
     }},
    {"positional light, quadratic attenuation", true,
     [] {
         glLightfv(GL_LIGHT0, GL_POSITION, pos);
         glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.5f);
     }},
    {"local viewer", true, [] { glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1); }},
    {"local viewer, positional light", true,
     [] {
         glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
         glLightfv(GL_LIGHT0, GL_POSITION, pos);
     }},
    {"spot light", true,
     [] {
         glLightfv(GL_LIGHT0, GL_POSITION, pos);
         glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, spotDir);
         glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 60);
     }},
    {"colour material", true,
     [] {
         glEnable(GL_COLOR_MATERIAL);
         glColor4f(0.3f, 0.9f, 0.2f, 0.5f);
     }},
    {"an infinite and a positional light, specular", true,
     [] {
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT0, GL_POSITION, world);
         glLightfv(GL_LIGHT1, GL_POSITION, pos);
         glLightfv(GL_LIGHT1, GL_AMBIENT, dim);
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, half);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 51.2f);
     }},
    {"a spot of exponent 12 and an infinite light, black specular", true,
     [] {
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT0, GL_POSITION, spotPos2);
         glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, spotDir);
         glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 40);
         glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 12);
         glLightfv(GL_LIGHT1, GL_POSITION, head);
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
     }},
    {"a directional spot, local viewer, positional light with distance", true,
     [] {
         glEnable(GL_LIGHT1);
         glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
         glLightfv(GL_LIGHT0, GL_POSITION, world);
         glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, spotDir);
         glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 80);
         glLightfv(GL_LIGHT1, GL_POSITION, pos);
         glLightf(GL_LIGHT1, GL_CONSTANT_ATTENUATION, 0);
         glLightf(GL_LIGHT1, GL_LINEAR_ATTENUATION, 0.25f);
         glLightf(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, 0.125f);
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, warm);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 10);
     }},
    {"an infinite light and a spot with constant attenuation 0", true,
     [] {
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT0, GL_POSITION, world);
         glLightfv(GL_LIGHT1, GL_POSITION, pos);
         glLightfv(GL_LIGHT1, GL_SPOT_DIRECTION, spotDir);
         glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 75);
         glLightf(GL_LIGHT1, GL_SPOT_EXPONENT, 6);
         glLightf(GL_LIGHT1, GL_CONSTANT_ATTENUATION, 0);
     }},
    {"eight lights of every kind", true,
     [] {
         const GLfloat *at[8] = {world, pos, head, spotPos2, dirC, pos, spotPos2, world};
         for (int i = 0; i < 8; i++) {
             glEnable(GLenum(GL_LIGHT0 + i));
             glLightfv(GLenum(GL_LIGHT0 + i), GL_POSITION, at[i]);
         }
         glLightfv(GL_LIGHT1, GL_AMBIENT, dim);
         glLightf(GL_LIGHT3, GL_LINEAR_ATTENUATION, 0.5f);
         glLightfv(GL_LIGHT5, GL_SPOT_DIRECTION, spotDir);
         glLightf(GL_LIGHT5, GL_SPOT_CUTOFF, 60);
         glLightf(GL_LIGHT5, GL_SPOT_EXPONENT, 3);
         glLightf(GL_LIGHT6, GL_CONSTANT_ATTENUATION, 0);
         glLightfv(GL_LIGHT7, GL_DIFFUSE, warm);
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, half);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20);
     }},
};

// Normals and eye positions from a fixed seed.
void samples(std::vector<__glCoord> &normals, std::vector<__glCoord> &eyes)
{
    unsigned seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return GLfloat(seed >> 8) / GLfloat(1u << 24); // [0, 1)
    };
    const GLfloat inf = std::numeric_limits<GLfloat>::infinity(), nan = std::numeric_limits<GLfloat>::quiet_NaN();
    normals = {{0, 0, 1, 0},   {-0.0f, 0, 1, 0}, {0, -0.0f, -0.0f, 0}, {0, 0, 0, 0},    {inf, 0, 0, 0},
               {nan, 0, 1, 0}, {0, 0, 2, 0},     {3, 4, 5, 0},         {0, 1, -0.0f, 0}};
    for (int k = 0; k < 3000; k++) {
        const double a = 6.283185307179586 * next(), z = 2 * next() - 1, r = std::sqrt(1 - z * z);
        GLfloat scale = 1.0f;
        if (k % 5 == 1) {
            scale = 0.5f + 1.5f * next(); // n . H may pass 1
        }
        __glCoord n{GLfloat(r * std::cos(a)) * scale, GLfloat(r * std::sin(a)) * scale, GLfloat(z) * scale, 0};
        if (k % 17 == 3) {
            (&n.x)[k % 3] = (k & 1) ? 0.0f : -0.0f;
        }
        normals.push_back(n);
    }
    eyes.clear();
    for (int k = 0; k < 16; k++) {
        eyes.push_back({4 * next() - 2, 4 * next() - 2, -1 - 8 * next(), k % 4 == 0 ? 2.0f : 1.0f});
    }
    // At a positional light (of w 1, and the one of w 2), next to it, far
    // off, with w below 0, not finite.
    const GLfloat tiny = std::numeric_limits<GLfloat>::denorm_min();
    for (const __glCoord &e : std::vector<__glCoord>{{1, 2, 3, 1},
                                                     {2, 4, 6, 2},
                                                     {1, 2, 3.0000002f, 1},
                                                     {1 + 1e-7f, 2, 3, 1},
                                                     {1, 2 + tiny, 3, 1},
                                                     {-3, 0.5f, -4, 1},
                                                     {3e19f, -2e19f, 1e19f, 1},
                                                     {1e30f, 1e30f, 1e30f, 1},
                                                     {0.5f, 1, 1.5f, -0.5f},
                                                     {1, 2, 3, 1e-30f},
                                                     {inf, 0, 0, 1},
                                                     {0, nan, 0, 1},
                                                     {0, 0, 0, inf},
                                                     {1, 2, 3, nan}}) {
        eyes.push_back(e);
    }
}

} // namespace run_colour
} // namespace

// The front colour procs a list replay takes for a run of vertices
// (vertexlit::pickFrontColour: written out for one or two infinite lights
// or one or two positional ones, and for a specular colour that always
// takes the power routine) give, bit for bit, the colour the general
// procedure gives: over a table of lighting states and a few thousand
// normals from a fixed seed (unit, scaled, with zero components of either
// sign, n . H above 1, a few non-finite) and eye positions not at infinity
// (for positional lights also at the light, next to it, far away, with w
// not 1 and non-finite).  Any other set of lights (local viewer, spots,
// linear or quadratic attenuation, infinite and positional lights
// together, more than two positional lights, up to eight) takes the proc
// written for lights of every kind.
TEST_F(GLLight, RunColourProcsMatchTheGeneralProcBitForBit)
{
    std::vector<__glCoord> normals, eyes;
    run_colour::samples(normals, eyes);
    for (const run_colour::Case &c : run_colour::kCases) {
        gc = vertex_test::makeCurrentContext();
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        c.setup();
        vertexlit::RunColour rc;
        vertexlit::pickFrontColour(gc, rc);
        ASSERT_EQ(rc.proc != nullptr, c.picked) << c.what;
        if (!rc.proc) {
            continue;
        }
        std::vector<__glColor> picked;
        for (size_t i = 0; i < normals.size(); i++) {
            __glVertexRecord v{};
            v.eyeCoord = eyes[i % eyes.size()];
            v.normal = normals[i];
            v.color = &v.frontColor;
            rc.proc(rc, gc, &v);
            picked.push_back(v.frontColor);
        }
        gc->light.infiniteRGB = GL_FALSE; // the general procedure from here on
        for (size_t i = 0; i < normals.size(); i++) {
            const __glCoord &n = normals[i];
            const __glColor general = lit(eyes[i % eyes.size()], n);
            ASSERT_EQ(std::memcmp(&general, &picked[i], sizeof general), 0)
                << c.what << ", normal " << n.x << " " << n.y << " " << n.z << ": " << picked[i].r << " " << picked[i].g
                << " " << picked[i].b << " " << picked[i].a << " against " << general.r << " " << general.g << " "
                << general.b << " " << general.a;
        }
    }
}

namespace {
// The lighting states and the normals and object coordinates of
// RunValidationMatchesTheSingleVertexValidationBitForBit (below).
namespace run_validation {

struct Case {
    const char *what;
    void (*setup)();
};
const GLfloat dirA[4] = {0.3f, 0.5f, 1.0f, 0}, dirB[4] = {-0.6f, 0.2f, 0.1f, 0}, posA[4] = {2, 1.5f, 3, 1},
              posB[4] = {-1, 4, -2, 2}, half[4] = {0.5f, 0.5f, 0.5f, 1}, black[4] = {0, 0, 0, 1};
const Case kCases[] = {
    {"one infinite light, specular", [] { glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 38.4f); }},
    {"one infinite light, black specular", [] { glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black); }},
    {"one infinite light, specular, translucent",
     [] {
         static const GLfloat diffuse[4] = {0.8f, 0.6f, 0.4f, 0.3f};
         glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 100);
     }},
    {"one positional light, specular, translucent",
     [] {
         static const GLfloat diffuse[4] = {0.8f, 0.6f, 0.4f, 0.55f};
         glLightfv(GL_LIGHT0, GL_POSITION, posA);
         glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 128);
     }},
    {"two infinite lights, specular",
     [] {
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT1, GL_POSITION, dirB);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 12);
     }},
    {"two infinite lights, shininess 0",
     [] {
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT1, GL_POSITION, dirB);
     }},
    {"one positional light, specular",
     [] {
         glLightfv(GL_LIGHT0, GL_POSITION, posA);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 51.2f);
     }},
    {"one positional light, black specular",
     [] {
         glLightfv(GL_LIGHT0, GL_POSITION, posA);
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
     }},
    {"two positional lights, specular",
     [] {
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT0, GL_POSITION, posA);
         glLightfv(GL_LIGHT1, GL_POSITION, posB);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 70.4f);
     }},
    {"two positional lights, shininess 0",
     [] {
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT0, GL_POSITION, posA);
         glLightfv(GL_LIGHT1, GL_POSITION, posB);
     }},
    // Coloured lights (each channel its own products) with ambient terms,
    // at distances weighed by constant attenuations.
    {"two positional lights, coloured, constant attenuation",
     [] {
         static const GLfloat ambient[4] = {0.1f, 0.2f, 0.05f, 1}, diffuse[4] = {0.9f, 0.4f, 0.2f, 1},
                              specular[4] = {0.3f, 0.7f, 1, 1};
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT0, GL_POSITION, posA);
         glLightfv(GL_LIGHT1, GL_POSITION, posB);
         glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
         glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
         glLightfv(GL_LIGHT1, GL_SPECULAR, specular);
         glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 2.5f);
         glLightf(GL_LIGHT1, GL_CONSTANT_ATTENUATION, 0.75f);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20);
     }},
    {"two infinite lights, coloured",
     [] {
         static const GLfloat ambient[4] = {0.3f, 0.1f, 0.2f, 1}, diffuse[4] = {0.2f, 0.8f, 0.5f, 1},
                              specular[4] = {1, 0.6f, 0.1f, 1};
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT1, GL_POSITION, dirB);
         glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
         glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
         glLightfv(GL_LIGHT1, GL_SPECULAR, specular);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 64);
     }},
    // Unit normals keep a squared length of exactly 1 under a turn and a
    // move alone.
    {"one infinite light, specular, turned and moved",
     [] {
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 38.4f);
         glLoadIdentity();
         glTranslatef(1, 2, -3);
         glRotatef(33, 0.2f, 1, 0.4f);
     }},
    {"one positional light, specular, turned and moved",
     [] {
         glLightfv(GL_LIGHT0, GL_POSITION, posA);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 51.2f);
         glLoadIdentity();
         glTranslatef(0.25f, -0.5f, -4);
         glRotatef(-71, 1, 0.3f, 0.2f);
     }},
    // Lights of different kinds together (the first light directional
    // unless a case moves it).
    {"a directional and a point light, specular",
     [] {
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT1, GL_POSITION, posA);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 51.2f);
     }},
    {"a point and a directional light, coloured, black specular",
     [] {
         static const GLfloat ambient[4] = {0.1f, 0.2f, 0.05f, 1}, diffuse[4] = {0.9f, 0.4f, 0.2f, 1};
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT0, GL_POSITION, posA);
         glLightfv(GL_LIGHT1, GL_POSITION, dirB);
         glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
         glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
         glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
     }},
    {"a directional and a point light, shininess 0, constant attenuation",
     [] {
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT1, GL_POSITION, posB);
         glLightf(GL_LIGHT1, GL_CONSTANT_ATTENUATION, 0.75f);
     }},
    {"a point light and a spot of exponent 8",
     [] {
         static const GLfloat toward[3] = {0.5f, -2, 1};
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT0, GL_POSITION, posA);
         glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 2.5f);
         glLightfv(GL_LIGHT1, GL_POSITION, posB);
         glLightfv(GL_LIGHT1, GL_SPOT_DIRECTION, toward);
         glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 30);
         glLightf(GL_LIGHT1, GL_SPOT_EXPONENT, 8);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20);
     }},
    {"a spot of exponent 0, cutoff 90, and a point light weighed by distance",
     [] {
         static const GLfloat toward[3] = {-1, -0.5f, -0.25f};
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT0, GL_POSITION, posA);
         glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, toward);
         glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 90);
         glLightfv(GL_LIGHT1, GL_POSITION, posB);
         glLightf(GL_LIGHT1, GL_LINEAR_ATTENUATION, 0.5f);
         glLightf(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, 0.25f);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 64);
     }},
    {"a directional spot and a point light with only quadratic attenuation",
     [] {
         static const GLfloat toward[3] = {-0.3f, -0.5f, -1};
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, toward);
         glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 45);
         glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 2.5f);
         glLightfv(GL_LIGHT1, GL_POSITION, posA);
         glLightf(GL_LIGHT1, GL_CONSTANT_ATTENUATION, 0);
         glLightf(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, 0.5f);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 12);
     }},
    {"three lights: directional, point, spot",
     [] {
         static const GLfloat toward[3] = {0.5f, -2, 1};
         glEnable(GL_LIGHT1);
         glEnable(GL_LIGHT2);
         glLightfv(GL_LIGHT1, GL_POSITION, posA);
         glLightfv(GL_LIGHT2, GL_POSITION, posB);
         glLightfv(GL_LIGHT2, GL_SPOT_DIRECTION, toward);
         glLightf(GL_LIGHT2, GL_SPOT_CUTOFF, 50);
         glLightf(GL_LIGHT2, GL_SPOT_EXPONENT, 4);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 38.4f);
     }},
    {"a directional light beside a point light that adds nothing (constant attenuation 0)",
     [] {
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT1, GL_POSITION, posA);
         glLightf(GL_LIGHT1, GL_CONSTANT_ATTENUATION, 0);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 51.2f);
     }},
    {"a directional light and a spot with constant attenuation 0",
     [] {
         static const GLfloat toward[3] = {0.5f, -2, 1};
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT1, GL_POSITION, posB);
         glLightfv(GL_LIGHT1, GL_SPOT_DIRECTION, toward);
         glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 80);
         glLightf(GL_LIGHT1, GL_SPOT_EXPONENT, 6);
         glLightf(GL_LIGHT1, GL_CONSTANT_ATTENUATION, 0);
     }},
    {"local viewer, one directional light",
     [] {
         glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 38.4f);
     }},
    {"local viewer, a directional and a point light",
     [] {
         glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT1, GL_POSITION, posB);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 70.4f);
     }},
    {"two-sided, a directional and a point light",
     [] {
         glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
         glEnable(GL_LIGHT1);
         glLightfv(GL_LIGHT1, GL_POSITION, posA);
         glMaterialfv(GL_BACK, GL_SPECULAR, black);
         glMaterialf(GL_FRONT, GL_SHININESS, 51.2f);
     }},
    {"eight lights of every kind",
     [] {
         static const GLfloat toward[3] = {0.5f, -2, 1}, warm[4] = {0.9f, 0.7f, 0.4f, 1},
                              dim[4] = {0.05f, 0.1f, 0.02f, 1};
         const GLfloat *at[8] = {dirA, posA, dirB, posB, posA, dirB, posB, posA};
         for (int i = 0; i < 8; i++) {
             glEnable(GLenum(GL_LIGHT0 + i));
             glLightfv(GLenum(GL_LIGHT0 + i), GL_POSITION, at[i]);
         }
         glLightfv(GL_LIGHT1, GL_AMBIENT, dim);
         glLightf(GL_LIGHT3, GL_LINEAR_ATTENUATION, 0.5f);
         glLightfv(GL_LIGHT4, GL_SPOT_DIRECTION, toward);
         glLightf(GL_LIGHT4, GL_SPOT_CUTOFF, 60);
         glLightf(GL_LIGHT4, GL_SPOT_EXPONENT, 3);
         glLightfv(GL_LIGHT5, GL_SPOT_DIRECTION, toward);
         glLightf(GL_LIGHT5, GL_SPOT_CUTOFF, 70);
         glLightf(GL_LIGHT6, GL_CONSTANT_ATTENUATION, 0);
         glLightf(GL_LIGHT7, GL_CONSTANT_ATTENUATION, 1.5f);
         glLightfv(GL_LIGHT7, GL_DIFFUSE, warm);
         glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20);
     }},
};

// Normals and object coordinates from a fixed seed.
void samples(std::vector<__glCoord> &normals, std::vector<__glCoord> &objects)
{
    Uniform next{7u};
    const auto any = [&next](float range) { return range * (2 * next() - 1); };
    const GLfloat inf = std::numeric_limits<GLfloat>::infinity(), nan = std::numeric_limits<GLfloat>::quiet_NaN();
    normals = {{0, 0, 1, 0},      {0, 0, 0, 0},   {-0.0f, 0, -0.0f, 0}, {1e30f, -1e30f, 1e30f, 0},
               {1e-30f, 0, 0, 0}, {inf, 0, 0, 0}, {0, nan, 1, 0},       {3, 4, 12, 0}};
    objects = {{0, 0, 0, 1}, {1e30f, 0, 0, 1}, {0, inf, 0, 1}, {nan, 1, 2, 1}};
    for (int k = 0; k < 2000; k++) {
        const double a = 6.283185307179586 * next(), z = 2 * next() - 1, r = std::sqrt(1 - z * z);
        const GLfloat scale = k % 3 == 0 ? 1.0f : 0.01f + 4 * next();
        __glCoord n{GLfloat(r * std::cos(a)) * scale, GLfloat(r * std::sin(a)) * scale, GLfloat(z) * scale, 0};
        if (k % 13 == 5) {
            (&n.x)[k % 3] = (k & 1) ? 0.0f : -0.0f;
        }
        normals.push_back(n);
        objects.push_back({any(2), any(2), any(2), 1});
    }
    // The last two vertices at the positional lights (their vectors to the
    // light are 0), with normals of some length.
    objects.resize(normals.size() - 2);
    objects.push_back({2, 1.5f, 3, 1});
    objects.push_back({-0.5f, 2, -1, 1});
}

} // namespace run_validation
} // namespace

// A run's vertices lit with what lighting reads taken once for the run
// (vertexlit::Prepared: its validation written out for a general inverse
// transpose, an affine modelview, normals normalised and the run's front
// colour proc) get the eye-space normal, eye coordinates and front colour
// the validation of a single vertex (__glValidateVertex3) gives them, bit
// for bit (any NaN as any NaN): under infinite and positional lights, one or two, with a
// specular colour that takes the power routine and one that does not, and
// a modelview that turns, scales unevenly and moves; under lights of
// different kinds together (directional, point and spot lights, attenuated
// by distance, seen from a local viewer, up to eight); over normals and
// object coordinates from a fixed seed (unit and not, zero components of
// either sign, huge, tiny, non-finite).  The validations compiled for
// processors with AVX2 (where this one has it) and for the baseline alike.
TEST_F(GLLight, RunValidationMatchesTheSingleVertexValidationBitForBit)
{
    std::vector<__glCoord> normals, objects;
    run_validation::samples(normals, objects);
    // Each case with the code for AVX2 (where the processor has it), then
    // with the baseline's; the processor's setting given back however the
    // test ends.
    const CodeFormKept processor;
    for (size_t k = 0; k < 2 * std::size(run_validation::kCases); k++) {
        const run_validation::Case &c = run_validation::kCases[k / 2];
        __glWideStores = k % 2 == 0 && processor.wide;
        SCOPED_TRACE(__glWideStores ? "AVX2 code" : "baseline code");
        gc = vertex_test::makeCurrentContext();
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);
        glLightfv(GL_LIGHT0, GL_POSITION, run_validation::dirA);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, run_validation::half);
        glMatrixMode(GL_MODELVIEW);
        glTranslatef(0.25f, -0.5f, -4);
        glRotatef(33, 0.2f, 1, 0.4f);
        glScalef(1.5f, 0.75f, 1.25f);
        c.setup();
        const vertexlit::Prepared pr(gc);
        ASSERT_NE(pr.front.proc, nullptr) << c.what;
        ASSERT_NE(pr.proc, &vertexlit::Prepared::generic) << c.what;
        if (processor.wide) {
            // Two codes, one for each setting.
            __glWideStores = !__glWideStores;
            EXPECT_NE(vertexlit::Prepared::pickValidate(pr), pr.proc) << c.what;
            __glWideStores = !__glWideStores;
        }
        const GLuint needs = __GL_VX_NORMAL | __GL_VX_EYE | __GL_VX_FRONT_COLOR;
        // What is valid before the colour is asked for: nothing, the eye
        // coordinates (as user clip planes want them), the eye normal, or
        // both; made by the run's validation or the single vertex's.
        const GLuint before[] = {0u, __GL_VX_EYE, __GL_VX_NORMAL, __GL_VX_NORMAL | __GL_VX_EYE};
        for (size_t i = 0; i < normals.size() * 4; i++) {
            const size_t j = i / 4;
            const GLuint first = before[i % 4];
            __glVertexRecord run{}, single{};
            run.objectCoord = single.objectCoord = objects[j % objects.size()];
            run.normal = single.normal = normals[j];
            run.color = &run.frontColor;
            single.color = &single.frontColor;
            run.validate = single.validate = __glValidateVertex3;
            if (first) {
                if (j % 2) {
                    __glValidateVertex3(gc, &run, first);
                } else {
                    pr.validate(gc, &run, first);
                }
                __glValidateVertex3(gc, &single, first);
            }
            pr.validate(gc, &run, needs);
            __glValidateVertex3(gc, &single, needs);
            ASSERT_TRUE(sameFloats(&run.normal.x, &single.normal.x, 4))
                << c.what << ", vertex " << j << ", valid before " << first << std::hexfloat << ": " << run.normal.x
                << " " << run.normal.y << " " << run.normal.z << " " << run.normal.w << " against " << single.normal.x
                << " " << single.normal.y << " " << single.normal.z << " " << single.normal.w;
            ASSERT_TRUE(sameFloats(&run.eyeCoord.x, &single.eyeCoord.x, 4))
                << c.what << ", " << j << ", valid before " << first;
            ASSERT_TRUE(sameFloats(&run.frontColor.r, &single.frontColor.r, 4))
                << c.what << ", vertex " << j << ", valid before " << first << ": " << run.frontColor.r << " "
                << run.frontColor.g << " " << run.frontColor.b << " against " << single.frontColor.r << " "
                << single.frontColor.g << " " << single.frontColor.b;
            ASSERT_EQ(run.validMask, single.validMask) << c.what << ", " << j << ", valid before " << first;
        }
    }
}

#if defined(__SSE2__)
// The normalisation in the lanes of registers (a positional light's vector
// to the light and half vector) and vertexdone::normalize (its square root
// the instruction's) give what the formula gives with the library's square
// root, bit for bit (any NaN as any NaN): over vectors whose components run
// across the float range (each of them zero of either sign, denormal,
// tiny, near 1, huge), unit vectors, vectors whose squared length is
// exactly 1, underflows to 0 or overflows, and non-finite ones.
TEST(LaneNormalize, GivesWhatTheScalarNormalizeGives)
{
    Uniform next{11u};
    const GLfloat inf = std::numeric_limits<GLfloat>::infinity(), nan = std::numeric_limits<GLfloat>::quiet_NaN();
    const GLfloat magnitudes[] = {0.0f, 1e-45f, 1e-40f, 1e-30f, 1e-20f, 1e-3f, 0.5f,
                                  1.0f, 3.0f,   1e10f,  1e19f,  1e20f,  1e30f, 3e38f};
    std::vector<std::array<GLfloat, 3>> vectors = {{0, 0, 0},   {-0.0f, 0, -0.0f}, {1, 0, 0},
                                                   {0, -1, 0},  {0.6f, 0.8f, 0},   {inf, 0, 0},
                                                   {nan, 0, 0}, {inf, -inf, 1},    {0, 0, -inf}};
    for (int i = 0; i < 1000000; i++) {
        std::array<GLfloat, 3> v;
        for (GLfloat &c : v) {
            const GLfloat m = i % 2 ? 1.0f : magnitudes[unsigned(next() * 14) % 14];
            c = m * (2 * next() - 1);
            if (next() < 0.05f) {
                c = next() < 0.5f ? 0.0f : -0.0f;
            }
        }
        vectors.push_back(v);
    }
    int failures = 0;
    for (const auto &v : vectors) {
        GLfloat scalar[3], lanes[4], instruction[3];
        const double x = v[0], y = v[1], z = v[2];
        const GLfloat l = GLfloat(x * x + y * y + z * z);
        if (l <= 0.0f) {
            scalar[0] = scalar[1] = scalar[2] = 0.0f;
        } else if (l == 1.0f) {
            std::copy(v.begin(), v.end(), scalar);
        } else {
            const double s = GLfloat(1.0 / std::sqrt(double(l)));
            scalar[0] = GLfloat(x * s);
            scalar[1] = GLfloat(y * s);
            scalar[2] = GLfloat(z * s);
        }
        _mm_storeu_ps(lanes, vertexlit::normalizeLanes(_mm_setr_ps(v[0], v[1], v[2], 0.0f)));
        vertexdone::normalize(v.data(), instruction);
        if ((!sameFloats(scalar, lanes, 3) || !sameFloats(scalar, instruction, 3)) && ++failures <= 10) {
            ADD_FAILURE() << std::hexfloat << v[0] << " " << v[1] << " " << v[2] << ": " << lanes[0] << " " << lanes[1]
                          << " " << lanes[2] << " and " << instruction[0] << " " << instruction[1] << " "
                          << instruction[2] << " against " << scalar[0] << " " << scalar[1] << " " << scalar[2];
        }
    }
    EXPECT_EQ(failures, 0);
}
#endif

// The short way keeps the colours it lit, by normal, until the next
// validation: a normal met again (whatever was lit in between, more
// normals than it keeps) takes the colour the general procedure gives it
// under the state of now, not under the state it was first lit in; also
// when the count of validations has come round to where it started.
TEST_F(GLLight, KeptColoursFollowTheStateOfNow)
{
    struct State {
        const GLfloat diffuse[4];
        GLfloat shininess;
    };
    const State states[] = {{{0.8f, 0.6f, 0.3f, 1}, 38.4f}, {{0.2f, 0.9f, 0.5f, 0.5f}, 5.0f}};
    const auto setState = [](const State &st) {
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, st.diffuse);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, st.shininess);
    };
    const auto setUp = [&](const State &st) {
        gc = vertex_test::makeCurrentContext();
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHT1);
        const GLfloat dirA[4] = {0.3f, 0.5f, 0.8f, 0}, dirB[4] = {-0.2f, 0.2f, 0.98f, 0},
                      grey[4] = {0.5f, 0.5f, 0.5f, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, dirA);
        glLightfv(GL_LIGHT1, GL_POSITION, dirB);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, grey);
        setState(st);
        EXPECT_TRUE(gc->light.infiniteRGB);
    };
    // 3000 unit normals of a wavy sheet, more than the colours kept.
    std::vector<__glCoord> normals;
    for (int i = 0; i < 3000; i++) {
        const float x = float(i % 60) * 0.07f, y = float(i / 60) * 0.09f;
        const float dx = 0.45f * std::cos(3 * x) * std::cos(4 * y), dy = -0.6f * std::sin(3 * x) * std::sin(4 * y);
        const float l = std::sqrt(dx * dx + dy * dy + 1);
        normals.push_back({-dx / l, -dy / l, 1 / l, 0});
    }
    // The order a mesh's triangles meet them: each one again a row or two
    // later.
    std::vector<int> order;
    for (int i = 0; i < 3000; i++) {
        order.push_back(i);
        if (i >= 61) order.push_back(i - 61);
        if (i >= 120) order.push_back(i - 120);
    }
    const __glCoord eye = {1, 2, -5, 1};
    const auto general = [&](const State &st, const __glCoord &n) {
        setUp(st);
        gc->light.infiniteRGB = GL_FALSE;
        return lit(eye, n);
    };
    std::vector<__glColor> expected[2];
    for (int s = 0; s < 2; s++)
        for (const __glCoord &n : normals) expected[s].push_back(general(states[s], n));

    const auto check = [&](int s, const char *what) {
        for (int i : order) {
            const __glColor c = lit(eye, normals[size_t(i)]);
            ASSERT_EQ(std::memcmp(&c, &expected[s][size_t(i)], sizeof c), 0)
                << what << ", normal " << i << ": " << c.r << " " << c.g << " " << c.b << " " << c.a << " against "
                << expected[s][size_t(i)].r << " " << expected[s][size_t(i)].g << " " << expected[s][size_t(i)].b;
        }
    };
    setUp(states[0]);
    check(0, "first state");
    setState(states[1]);
    check(1, "after a change of material");
    setState(states[0]);
    check(0, "back to the first state");

    // The generations come round (0 is skipped; changing the state
    // validates twice): colours kept at generation 2 of one round are not
    // the next round's.
    setState(states[1]);
    gc->light.generation = 0xffffffffu;
    setState(states[0]);
    ASSERT_EQ(gc->light.generation, 2u);
    check(0, "first state at generation 2");
    gc->light.generation = 0xffffffffu;
    setState(states[1]);
    ASSERT_EQ(gc->light.generation, 2u);
    check(1, "second state at generation 2 of the next round");
}

namespace {

// Bases and exponents at the edges of the power routine's range, and
// beyond it.
constexpr float kLightInf = std::numeric_limits<float>::infinity(), kLightNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kEdgeBases[] = {0.0f,   -0.0f, 1.0f,      0.5f,      0.999999f, 1.0000001f,     2.0f, 1e-30f,
                                1e-40f, -0.5f, kLightInf, kLightNaN, 0x1p-126f, 0x1.fffffep-1f, 0.9f, 0.1f};
constexpr float kEdgeExponents[] = {1e-30f, 0.5f,   1.0f, 2.0f,  3.0f,    38.4f,     127.9f,
                                    128.0f, 128.5f, 0.0f, -1.0f, 1000.0f, kLightInf, kLightNaN};

} // namespace

// The specular and spot powers are the floats the C library's pow gives,
// rounded to float, bit for bit: over the bases and exponents lighting
// meets (cosines in [0, 1] and a little above, exponents 0 .. 128, dense
// near 1 and at the toolkit's shininess steps), results underflowing to 0
// and to float denormals, and the values that take the library's pow
// (zero of either sign, denormal, negative, infinite and NaN bases,
// exponents outside (0, 128]).
TEST(LightPower, GivesTheLibrarysPowRoundedToFloat)
{
    const auto expectSame = [](float x, float e) {
        const float ours = lightpower::power(x, e), library = float(std::pow(double(x), double(e)));
        if (std::memcmp(&ours, &library, sizeof ours) != 0) {
            ADD_FAILURE() << std::hexfloat << "x " << x << " e " << e << ": " << ours << " against " << library;
            return false;
        }
        return true;
    };
    Uniform next{1u};
    int failures = 0;
    for (int i = 0; i < 2000000 && failures < 10; i++) {
        float x = next();
        switch (i % 4) {
        case 1: x = 1.0f - 0.05f * x; break; // near 1 from below
        case 2: x = 1.0f + 1e-5f * x; break; // just above 1
        case 3: x = 1e-3f * x; break;        // small: large negative logarithms
        default: break;
        }
        const float e = i % 3 == 0 ? 128.0f * next() : 0.2f * float(1 + i % 640);
        failures += !expectSame(x, e);
    }
    for (float x : kEdgeBases) {
        for (float e : kEdgeExponents) {
            if (e == 0.0f) {
                continue; // the lighting procedures give 1 for a zero exponent themselves
            }
            expectSame(x, e);
        }
    }
    // Around the underflow: results near the smallest normal and denormal
    // floats and below half the smallest denormal.
    for (float x : {0.5f, 0.25f, 0.9f, 0.7f}) {
        for (int k = 0; k < 400; k++) {
            expectSame(x, 80.0f + 0.12f * float(k));
        }
    }
}

// Two powers of one exponent in one pass (power2, as two lights' specular
// powers are taken) give the floats power gives one at a time, whether
// both bases lie in the tables' range, one does, or neither; taken from the
// tables alone, the same floats wherever both come from the tables, and
// nothing otherwise.
TEST(LightPower, TwoAtOnceGiveThePowersOneAtATime)
{
    const auto expectSame = [](float x0, float x1, float e) {
        float p0, p1;
        lightpower::power2(x0, x1, e, &p0, &p1);
        const float q0 = lightpower::power(x0, e), q1 = lightpower::power(x1, e);
        if (std::memcmp(&p0, &q0, sizeof p0) != 0 || std::memcmp(&p1, &q1, sizeof p1) != 0) {
            ADD_FAILURE() << std::hexfloat << "x " << x0 << ", " << x1 << " e " << e << ": " << p0 << ", " << p1
                          << " against " << q0 << ", " << q1;
            return false;
        }
        // From the tables alone: the same powers, given exactly where each
        // of them comes from the tables one at a time.
        float t0, t1, u0, u1;
        const bool both = lightpower::tablePower(x0, e, &u0) && lightpower::tablePower(x1, e, &u1);
        if (lightpower::power2<true>(x0, x1, e, &t0, &t1) != both ||
            (both && (std::memcmp(&t0, &q0, sizeof t0) != 0 || std::memcmp(&t1, &q1, sizeof t1) != 0))) {
            ADD_FAILURE() << std::hexfloat << "from the tables, x " << x0 << ", " << x1 << " e " << e;
            return false;
        }
        return true;
    };
    Uniform next{5u};
    int failures = 0;
    for (int i = 0; i < 500000 && failures < 10; i++) {
        const float x0 = i % 2 ? 1.0f - 0.05f * next() : next(), x1 = i % 3 ? 1.0f - 0.3f * next() : 1e-3f * next();
        const float e = i % 3 == 0 ? 128.0f * next() : 0.2f * float(1 + i % 640);
        failures += !expectSame(x0, x1, e);
    }
    for (float x0 : kEdgeBases) {
        for (float x1 : kEdgeBases) {
            for (float e : kEdgeExponents) {
                if (e == 0.0f) {
                    continue; // as above
                }
                expectSame(x0, x1, e);
            }
        }
    }
}

// The powers of a run (one exponent for many bases) taken the quick way
// give the library's pow rounded to float wherever they are given, over
// bases spread evenly across the float bits from +0 to above 1.5 (each
// binade, the bases whose powers fall below the quick range and the
// denormal powers, the edge of the range at 1.5), negative bases and
// non-finite ones, under exponents across (0, 128]; they are not given
// for only a few bases of the quick range (where the rounding is close).
TEST(LightPower, QuickPowersOfOneExponentGiveTheLibrarysPow)
{
    const float exponents[] = {0x1p-20f, 0.2f, 1.0f, 2.5f, 10.0f, 38.4f, 51.2f, 100.0f, 127.9f, 128.0f};
    std::vector<float> bases = {-0.0f,
                                -1e-30f,
                                -0.5f,
                                0x1.8p0f,
                                0x1.7ffffep0f,
                                std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::denorm_min()};
    for (uint32_t bits = 0; bits < 0x3FD00000u; bits += 509) {
        float x;
        std::memcpy(&x, &bits, sizeof x);
        bases.push_back(x);
    }
    for (float e : exponents) {
        const lightpower::QuickBases q = lightpower::quickBases(e);
        int failures = 0, notGiven = 0, inRange = 0;
        for (float x : bases) {
            uint32_t bits;
            std::memcpy(&bits, &x, sizeof bits);
            inRange += bits - q.least < q.span;
            float ours;
            if (!lightpower::quickPowerOfExponent(x, q, &ours)) {
                notGiven += bits - q.least < q.span;
                continue;
            }
            const float library = float(std::pow(double(x), double(e)));
            if (std::memcmp(&ours, &library, sizeof ours) != 0 && ++failures <= 10) {
                ADD_FAILURE() << std::hexfloat << "x " << x << " e " << e << ": " << ours << " against " << library;
            }
        }
        EXPECT_EQ(failures, 0) << e;
        EXPECT_GT(inRange, 1000) << e;
        EXPECT_LT(notGiven, inRange / 1000 + 1) << e;
    }
}

// The double the power is rounded from lies within a quarter of the
// margin its rounding test allows (kError) of the exact power, computed in
// long double, over the whole range of bases and exponents.
TEST(LightPower, ApproximationLiesWellWithinItsMargin)
{
    Uniform next{3u};
    double worst = 0.0;
    for (int i = 0; i < 300000; i++) {
        float x = next();
        if (i % 2) {
            x = 1.0f - 0.2f * x;
        }
        const float e = 128.0f * next();
        if (!(x >= 0x1p-126f) || !(e > 0.0f)) {
            continue;
        }
        double y;
        const double d = lightpower::approximate(x, e, &y);
        if (!(y >= -151.0 && y < 127.0)) {
            continue;
        }
        const long double exact = std::pow(static_cast<long double>(x), static_cast<long double>(e));
        worst = std::max(worst, double(std::fabs((static_cast<long double>(d) - exact) / exact)));
    }
    EXPECT_LT(worst, lightpower::kError / 4) << std::hexfloat << worst;
    EXPECT_GT(worst, 0.0);
}

TEST_F(GLLight, ColorIndexLighting)
{
    gc->modes.rgbMode = GL_FALSE;
    gc->modes.colorIndexMode = GL_TRUE;
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat indexes[3] = {0, 10, 20};
    glMaterialfv(GL_FRONT, GL_COLOR_INDEXES, indexes);
    EXPECT_EQ(gc->procs.calcColor, &__glCalcCIColor);
    // White light straight on, shininess 0: s = 1 gives the specular index.
    EXPECT_EQ(litFacingZ().r, 20.0f);
    // Without specular light: the diffuse index.
    const GLfloat black[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_SPECULAR, black);
    EXPECT_EQ(litFacingZ().r, 10.0f);
    // Facing away: the ambient index.
    EXPECT_EQ(lit({0, 0, 0, 1}, {0, 0, -1, 0}).r, 0.0f);
}

TEST_F(GLLight, IndexWrapClampsNonFiniteValues)
{
    struct Case {
        GLfloat in, out;
    } cases[] = {
        {300.0f, 44.0f},
        {-1.5f, 254.5f},
        {12.25f, 12.25f},
        {std::numeric_limits<GLfloat>::quiet_NaN(), 0.0f},
        {std::numeric_limits<GLfloat>::infinity(), 0.0f},
        {-std::numeric_limits<GLfloat>::infinity(), 0.0f},
        {1e30f, GLfloat(GLuint(std::fmod(double(1e30f), 4294967296.0)) & 255u)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(__glWrapIndex(c.in, 255), c.out) << c.in;
    }
    gc->modes.rgbMode = GL_FALSE;
    gc->modes.colorIndexMode = GL_TRUE;
    gc->procs.pickAllProcs(gc);
    glIndexf(300.0f);
    EXPECT_EQ(gc->state.current.currentColor.r, 44.0f);
}

TEST_F(GLLight, CurrentColourAndColourMaterial)
{
    // Unlit: clamped, then scaled.
    glColor4f(1.5f, 0.5f, -0.2f, 1.0f);
    __glColor cur = gc->state.current.currentColor;
    EXPECT_EQ(cur.r, 255.0f);
    EXPECT_EQ(cur.g, 127.5f);
    EXPECT_EQ(cur.b, 0.0f);

    // Colour material on the front diffuse: glColor changes the front
    // diffuse and the front alpha of lit vertices, not the back material.
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glColor4f(0.0f, 1.0f, 0.0f, 0.5f);
    const __glLightState &ls = gc->state.light;
    EXPECT_EQ(ls.front.diffuse.g, 255.0f);
    EXPECT_EQ(ls.front.diffuse.a, 127.5f);
    EXPECT_NEAR(ls.back.diffuse.g, 204.0f, 1e-3f);
    __glColor c = litFacingZ();
    EXPECT_NEAR(c.r, 10.2f, 1e-3f);
    EXPECT_NEAR(c.g, 255.0f, 1e-3f);
    EXPECT_EQ(c.a, 127.5f);
    // glMaterial of the tracked parameter is overridden by the current colour.
    const GLfloat blue[4] = {0, 0, 1, 1};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, blue);
    EXPECT_EQ(ls.front.diffuse.g, 255.0f);
    EXPECT_EQ(ls.front.diffuse.b, 0.0f);
}

TEST_F(GLLight, StateCommandsCheckTheirValues)
{
    struct Case {
        const char *what;
        void (*call)();
        GLenum error;
    } cases[] = {
        {"cut-off 180", [] { glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.0f); }, GL_NO_ERROR},
        {"cut-off 90", [] { glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 90.0f); }, GL_NO_ERROR},
        {"cut-off 90.5", [] { glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 90.5f); }, GL_INVALID_VALUE},
        {"cut-off -1", [] { glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, -1.0f); }, GL_INVALID_VALUE},
        {"exponent 128", [] { glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 128.0f); }, GL_NO_ERROR},
        {"exponent 128.01", [] { glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 128.01f); }, GL_INVALID_VALUE},
        {"negative attenuation", [] { glLighti(GL_LIGHT0, GL_LINEAR_ATTENUATION, -1); }, GL_INVALID_VALUE},
        {"vector pname in scalar glLightf", [] { glLightf(GL_LIGHT0, GL_AMBIENT, 1.0f); }, GL_INVALID_ENUM},
        {"light 8", [] { glLightf(GL_LIGHT0 + 8, GL_SPOT_EXPONENT, 1.0f); }, GL_INVALID_ENUM},
        {"vector pname in glLightModelf", [] { glLightModelf(GL_LIGHT_MODEL_AMBIENT, 1.0f); }, GL_INVALID_ENUM},
        {"bad light model pname", [] { glLightModeli(GL_SHININESS, 1); }, GL_INVALID_ENUM},
        {"vector pname in glMaterialf", [] { glMaterialf(GL_FRONT, GL_DIFFUSE, 1.0f); }, GL_INVALID_ENUM},
        {"shininess 200", [] { glMaterialf(GL_FRONT, GL_SHININESS, 200.0f); }, GL_INVALID_VALUE},
        {"bad material face", [] { glMaterialf(GL_LEFT, GL_SHININESS, 1.0f); }, GL_INVALID_ENUM},
        {"bad colour-material mode", [] { glColorMaterial(GL_FRONT, GL_SHININESS); }, GL_INVALID_ENUM},
        {"bad shade model", [] { glShadeModel(GL_LINE); }, GL_INVALID_ENUM},
    };
    for (const Case &c : cases) {
        gc = vertex_test::makeCurrentContext();
        c.call();
        EXPECT_EQ(glGetError(), c.error) << c.what;
    }
    gc = vertex_test::makeCurrentContext();
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 90.5f);
    GLfloat v[4];
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, v);
    EXPECT_EQ(v[0], 180.0f);
    glMaterialf(GL_FRONT, GL_SHININESS, 200.0f);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, v);
    EXPECT_EQ(v[0], 0.0f);
}

TEST_F(GLLight, StoredValuesReadBack)
{
    // Position under a translation: eye coordinates come back, the given
    // position is kept.
    glTranslatef(10, 0, 0);
    const GLfloat pos[4] = {1, 2, 3, 1};
    glLightfv(GL_LIGHT1, GL_POSITION, pos);
    GLfloat v[4];
    glGetLightfv(GL_LIGHT1, GL_POSITION, v);
    EXPECT_EQ(v[0], 11.0f);
    EXPECT_EQ(v[1], 2.0f);
    EXPECT_EQ(v[2], 3.0f);
    EXPECT_EQ(v[3], 1.0f);
    EXPECT_EQ(gc->state.light.source[1].position.x, 1.0f);

    // Colours are not clamped.
    const GLfloat wild[4] = {2, -1, 0.5f, 1};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, wild);
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, v);
    EXPECT_FLOAT_EQ(v[0], 2.0f);
    EXPECT_FLOAT_EQ(v[1], -1.0f);

    // Integer colours use the 4294965000 divisor.
    const GLint big[4] = {2147483647, 0, -2147483647 - 1, 2147483647};
    glLightiv(GL_LIGHT0, GL_DIFFUSE, big);
    EXPECT_FLOAT_EQ(gc->state.light.source[0].diffuse.r, GLfloat(4294967295.0 / 4294965000.0 * 255.0));

    // Colour indexes come back in the order given.
    const GLfloat idx[3] = {3, 7, 9};
    glMaterialfv(GL_FRONT_AND_BACK, GL_COLOR_INDEXES, idx);
    glGetMaterialfv(GL_BACK, GL_COLOR_INDEXES, v);
    EXPECT_EQ(v[0], 3.0f);
    EXPECT_EQ(v[1], 7.0f);
    EXPECT_EQ(v[2], 9.0f);
    EXPECT_EQ(gc->state.light.front.specularIndex, 9.0f);

    // Spot direction under a rotation about z by 90 degrees.
    glLoadIdentity();
    glRotatef(90, 0, 0, 1);
    const GLfloat dir[3] = {1, 0, 0};
    glLightfv(GL_LIGHT2, GL_SPOT_DIRECTION, dir);
    glGetLightfv(GL_LIGHT2, GL_SPOT_DIRECTION, v);
    EXPECT_NEAR(v[0], 0.0f, 1e-6f);
    EXPECT_NEAR(v[1], 1.0f, 1e-6f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLLight, MaterialInsideBeginEndLightsEarlierVerticesWithTheOldMaterial)
{
    // A primitive that only holds its vertices in the pool.
    gc->procs.beginProcs[GL_TRIANGLES] = [](__glRenderContext *c) {
        c->vertex.vbufNext = &c->vertex.vbuf[0];
        c->procs.vertexProc = [](__glRenderContext *c2, __glVertexRecord *v) { c2->vertex.vbufNext = v + 1; };
        c->procs.matValidate = __glMatValidateVbuf0N;
    };
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glNormal3f(0, 0, 1);
    glBegin(GL_TRIANGLES);
    glVertex3f(0, 0, 0);
    const GLfloat red[4] = {1, 0, 0, 1};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, red);
    const GLfloat pos[4] = {1, 0, 0, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, pos);
    glVertex3f(1, 0, 0);
    glEnd();
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION)) << "glLightfv inside glBegin/glEnd";
    EXPECT_EQ(gc->state.light.source[0].positionEye.x, 0.0f);
    EXPECT_EQ(gc->state.light.front.diffuse.r, 255.0f);
    __glVertexRecord &first = gc->vertex.vbuf[0];
    __glVertexRecord &second = gc->vertex.vbuf[1];
    ASSERT_TRUE(first.validMask & __GL_VX_FRONT_COLOR);
    EXPECT_NEAR(first.frontColor.g, 214.2f, 1e-3f) << "lit before the material changed";
    second.validate(gc, &second, __GL_VX_FRONT_COLOR);
    EXPECT_NEAR(second.frontColor.g, 10.2f, 1e-3f);
    EXPECT_EQ(second.frontColor.r, 255.0f);
}

// A material colour sent again (the same floats) stores nothing new and is
// not validated again, but marks its dirty bits and is traced as any send;
// one that differs on either face it names is stored; under colour
// material the tracked colour still takes the current colour.
TEST_F(GLLight, MaterialColourSentAgainChangesOnlyWhatASendAlwaysChanges)
{
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat red[4] = {0.9f, 0.1f, 0.1f, 1.0f}, green[4] = {0.1f, 0.8f, 0.2f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, red);
    const __glColor before = litFacingZ();
    const GLuint generation = gc->light.generation;
    for (int w = 0; w < __GL_DIRTY_WORDS; w++) {
        gc->dirty->word[w] = 0;
    }
    glMaterialfv(GL_FRONT, GL_DIFFUSE, red);
    EXPECT_EQ(gc->light.generation, generation);
    EXPECT_EQ(gc->dirty->word[__GL_DIRTY_MATERIAL], __GL_DIRTY_DIFFUSE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, red);
    EXPECT_EQ(gc->light.generation, generation);
    EXPECT_EQ(gc->dirty->word[__GL_DIRTY_MATERIAL], __GL_DIRTY_DIFFUSE | (__GL_DIRTY_DIFFUSE << 5));
    const __glColor again = litFacingZ();
    EXPECT_EQ(std::memcmp(&before, &again, sizeof before), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Traced like any other send.
    EXPECT_NE(traced([] {
                  const GLfloat same[4] = {0.9f, 0.1f, 0.1f, 1.0f};
                  glMaterialfv(GL_FRONT, GL_DIFFUSE, same);
              }),
              "");

    // The back face differs: stored, and validated again.
    glMaterialfv(GL_BACK, GL_DIFFUSE, green);
    const GLuint afterBack = gc->light.generation;
    EXPECT_NE(afterBack, generation);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, red);
    EXPECT_NE(gc->light.generation, afterBack);
    EXPECT_EQ(std::memcmp(&gc->state.light.back.diffuse, &gc->state.light.front.diffuse, sizeof(__glColor)), 0);

    // The shininess sent again, as a float and as an integer; an exponent
    // out of range is still refused.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 12.0f);
    const GLuint shiny = gc->light.generation;
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 12.0f);
    glMateriali(GL_FRONT, GL_SHININESS, 12);
    EXPECT_EQ(gc->light.generation, shiny);
    glMaterialf(GL_FRONT, GL_SHININESS, 130.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    EXPECT_EQ(gc->state.light.front.specularExponent, 12.0f);
    glMateriali(GL_BACK, GL_SHININESS, 20);
    EXPECT_EQ(gc->state.light.back.specularExponent, 20.0f);
    EXPECT_NE(gc->light.generation, shiny);

    // Tracked by colour material: the current colour, whatever is sent.
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, red);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, red);
    EXPECT_EQ(gc->state.light.front.diffuse.r, 0.0f);
    EXPECT_EQ(gc->state.light.front.diffuse.g, 255.0f);
}

// Material, light-model and culling sends replayed from display lists
// (where sends of what is held already are marked straight from the
// record) leave what the same calls leave: dirty bits, errors, stored
// values, whether lighting is validated again.
TEST_F(GLLight, SendsReplayedFromListsDoWhatTheCallsDo)
{
    static const GLfloat red[4] = {0.9f, 0.1f, 0.1f, 1.0f}, green[4] = {0.1f, 0.8f, 0.2f, 1.0f},
                         black[4] = {0.0f, 0.0f, 0.0f, 1.0f}, indexes[3] = {1.0f, 2.0f, 3.0f};
    using Step = void (*)();
    const std::vector<Step> steps = {
        [] { glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, red); },
        [] { glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, red); },
        [] { glMaterialfv(GL_FRONT, GL_DIFFUSE, red); },
        [] { glMaterialfv(GL_BACK, GL_AMBIENT, green); },
        [] { glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, green); },
        [] { glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black); },
        [] { glMaterialfv(GL_BACK, GL_EMISSION, black); },
        [] { glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, red); },
        [] { glMaterialfv(0x9999, GL_DIFFUSE, red); },
        [] { glMaterialfv(GL_FRONT, 0x9999, red); },
        [] { glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, green); },
        [] { glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, green); },
        [] { glMaterialfv(GL_FRONT, GL_COLOR_INDEXES, indexes); },
        [] { glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 12.0f); },
        [] { glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 12.0f); },
        [] { glMaterialf(GL_BACK, GL_SHININESS, 12.0f); },
        [] { glMaterialf(GL_FRONT, GL_SHININESS, 130.0f); },
        [] { glMaterialf(GL_FRONT, GL_DIFFUSE, 1.0f); },
        [] { glMaterialf(0x9999, GL_SHININESS, 12.0f); },
        [] { glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0); },
        [] { glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1); },
        [] { glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 7); },
        [] { glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0); },
        [] { glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, -1); },
        [] { glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, -1); },
        [] { glLightModeli(0x9999, 0); },
        [] { glEnable(GL_CULL_FACE); },
        [] { glEnable(GL_CULL_FACE); },
        [] { glDisable(GL_CULL_FACE); },
        [] { glDisable(GL_CULL_FACE); },
        [] {
            glColorMaterial(GL_FRONT, GL_DIFFUSE);
            glEnable(GL_COLOR_MATERIAL);
            glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
        },
        [] { glMaterialfv(GL_FRONT, GL_DIFFUSE, red); },
        [] { glMaterialfv(GL_FRONT, GL_DIFFUSE, green); },
        [] { glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, green); },
    };
    struct Seen {
        std::array<GLushort, __GL_DIRTY_WORDS> dirty;
        GLenum error;
        bool validated;
        __glMaterial front, back;
        __glLightModel model;
        GLboolean cullFace;
    };
    const auto run = [this, &steps](bool fromLists) {
        gc = vertex_test::makeCurrentContext();
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        if (fromLists) {
            for (size_t k = 0; k < steps.size(); k++) {
                glNewList(GLuint(k + 1), GL_COMPILE);
                steps[k]();
                glEndList();
            }
        }
        std::vector<Seen> seen;
        for (size_t k = 0; k < steps.size(); k++) {
            for (int w = 0; w < __GL_DIRTY_WORDS; w++) {
                gc->dirty->word[w] = 0;
            }
            const GLuint generation = gc->light.generation;
            if (fromLists) {
                glCallList(GLuint(k + 1));
                gc->dirty->word[__GL_DIRTY_LIST] = 0; // glCallList's own mark
            } else {
                steps[k]();
            }
            Seen s{};
            std::copy(std::begin(gc->dirty->word), std::begin(gc->dirty->word) + __GL_DIRTY_WORDS, s.dirty.begin());
            s.error = glGetError();
            s.validated = gc->light.generation != generation;
            s.front = gc->state.light.front;
            s.back = gc->state.light.back;
            s.model = gc->state.light.model;
            s.cullFace = gc->state.enables.cullFace;
            seen.push_back(s);
        }
        return seen;
    };
    const std::vector<Seen> called = run(false), replayed = run(true);
    ASSERT_EQ(called.size(), replayed.size());
    for (size_t k = 0; k < called.size(); k++) {
        const Seen &a = called[k], &b = replayed[k];
        EXPECT_EQ(a.dirty, b.dirty) << "step " << k;
        EXPECT_EQ(a.error, b.error) << "step " << k;
        EXPECT_EQ(a.validated, b.validated) << "step " << k;
        EXPECT_EQ(std::memcmp(&a.front, &b.front, sizeof a.front), 0) << "step " << k;
        EXPECT_EQ(std::memcmp(&a.back, &b.back, sizeof a.back), 0) << "step " << k;
        EXPECT_EQ(std::memcmp(&a.model, &b.model, sizeof a.model), 0) << "step " << k;
        EXPECT_EQ(a.cullFace, b.cullFace) << "step " << k;
    }
    // The sends of what is held already were among them.
    EXPECT_FALSE(called[1].validated);
    EXPECT_NE(called[1].dirty[__GL_DIRTY_MATERIAL], 0);
    EXPECT_EQ(called[8].error, GLenum(GL_INVALID_ENUM));
    EXPECT_TRUE(called[20].validated || called[20].dirty[__GL_DIRTY_LIGHT_MODEL] != 0);
}

TEST_F(GLLight, TraceTextsAndDirtyBits)
{
    EXPECT_EQ(traced([] { glShadeModel(GL_FLAT); }), "FLGSET_SHADEMODEL;\n");
    EXPECT_EQ(gc->state.light.shadeModel, GLenum(GL_FLAT));
    EXPECT_EQ(traced([] { glColorMaterial(GL_BACK, GL_EMISSION); }), "glColorMaterial(BACK, GL_EMISSION;\n");
    EXPECT_EQ(traced([] { glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE); }),
              "glColorMaterial(FRONT, GL_AMBIENT);\nglColorMaterial(FRONT, GL_DIFFUSE);\n"
              "glColorMaterial(BACK, GL_AMBIENT);\nglColorMaterial(BACK, GL_DIFFUSE;\n");
    EXPECT_EQ(traced([] { glLightf(GL_LIGHT7, GL_LINEAR_ATTENUATION, 2); }), "glLightf(7, LINEAR_ATTEN, 2.000000);\n");
    EXPECT_EQ(traced([] {
                  const GLfloat v[4] = {1, 2, 3, 4};
                  glLightfv(GL_LIGHT0, GL_AMBIENT, v);
              }),
              "{   GLfloat tmp_vec[4];\n    tmp_vec[0] = 1.000000;    tmp_vec[1] = 2.000000;\n"
              "    tmp_vec[2] = 3.000000;    tmp_vec[3] = 4.000000;\nglLightfv(0, GL_AMBIENT, tmp_vec); }\n");
    EXPECT_EQ(traced([] { glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 5); }),
              "glMaterialf(GL_FRONT, GL_SHININESS, 5.000000);\nglMaterialf(GL_BACK, GL_SHININESS, 5.000000);\n");
    EXPECT_EQ(traced([] { glMaterialfv(GL_FRONT, GL_POSITION, nullptr); }), "FLGCHG_MATRL_PARAM(?);\n");
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));

    for (int w = 0; w < __GL_DIRTY_WORDS; w++) {
        gc->dirty->word[w] = 0;
    }
    glLightf(GL_LIGHT3, GL_SPOT_CUTOFF, 45); // word 8 + 1, high byte
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glMaterialf(GL_BACK, GL_SHININESS, 1);
    glColorMaterial(GL_BACK, GL_DIFFUSE);
    EXPECT_EQ(gc->dirty->word[9], 0x4000);
    EXPECT_EQ(gc->dirty->word[12], 0x04);
    EXPECT_EQ(gc->dirty->word[13], 0x100);
    EXPECT_EQ(gc->dirty->word[14], 0x1000);
}

TEST_F(GLLight, SizeHelpers)
{
    EXPECT_EQ(__glLightfv_size(GL_POSITION), 4);
    EXPECT_EQ(__glLightiv_size(GL_SPOT_DIRECTION), 3);
    EXPECT_EQ(__glLightfv_size(GL_QUADRATIC_ATTENUATION), 1);
    EXPECT_EQ(__glLightModelfv_size(GL_LIGHT_MODEL_TWO_SIDE), 1);
    EXPECT_EQ(__glMaterialiv_size(GL_COLOR_INDEXES), 3);
    EXPECT_EQ(__glMaterialfv_size(GL_AMBIENT_AND_DIFFUSE), 4);
    EXPECT_EQ(__glMaterialfv_size(GL_POSITION), -0x500);
}

// A material change validates only what is made from the materials: the
// caches come to what a whole validation of the same state makes, bit for
// bit, under each set of lights (the short way's and the general one's).
TEST(GLLightValidation, AMaterialChangeMakesWhatAWholeValidationMakes)
{
    static const GLfloat dirA[4] = {0.3f, 0.5f, 0.8f, 0}, dirB[4] = {-0.6f, 0.2f, 0.1f, 0}, pos[4] = {1, 2, 3, 1};
    static const GLfloat warm[4] = {0.9f, 0.7f, 0.4f, 1}, cool[4] = {0.2f, 0.4f, 0.5f, 0.5f},
                         grey[4] = {0.5f, 0.5f, 0.5f, 0.75f};
    struct Case {
        const char *what;
        void (*lights)();
    } cases[] = {
        {"one directional light", [] { glLightfv(GL_LIGHT0, GL_POSITION, dirA); }},
        {"two directional lights",
         [] {
             glEnable(GL_LIGHT1);
             glLightfv(GL_LIGHT0, GL_POSITION, dirA);
             glLightfv(GL_LIGHT1, GL_POSITION, dirB);
             glLightfv(GL_LIGHT1, GL_DIFFUSE, cool);
         }},
        {"a directional and a positional light",
         [] {
             glEnable(GL_LIGHT2);
             glLightfv(GL_LIGHT0, GL_POSITION, dirA);
             glLightfv(GL_LIGHT2, GL_POSITION, pos);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        __glRenderContext *gc = vertex_test::makeCurrentContext();
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        c.lights();
        for (GLenum face : {GLenum(GL_FRONT), GLenum(GL_BACK), GLenum(GL_FRONT_AND_BACK)}) {
            glMaterialfv(face, GL_DIFFUSE, face == GL_BACK ? cool : warm);
            glMaterialfv(face, GL_SPECULAR, grey);
            glMaterialfv(face, GL_AMBIENT, cool);
            glMaterialf(face, GL_SHININESS, 20.0f);
            glMaterialfv(face, GL_EMISSION, grey);
            const __glLightCache changed = gc->light;
            __glValidateLighting(gc);
            const __glLightCache &whole = gc->light;
            EXPECT_EQ(std::memcmp(&changed.frontCache, &whole.frontCache, sizeof whole.frontCache), 0);
            EXPECT_EQ(std::memcmp(&changed.backCache, &whole.backCache, sizeof whole.backCache), 0);
            EXPECT_EQ(changed.enabledSources, whole.enabledSources);
            EXPECT_EQ(changed.onlyInfinite, whole.onlyInfinite);
            EXPECT_EQ(changed.infiniteRGB, whole.infiniteRGB);
            if (whole.infiniteRGB) {
                EXPECT_EQ(changed.infiniteCount, whole.infiniteCount);
                for (int f = 0; f < 2; f++) {
                    const __glInfiniteFace &a = changed.infinite[f], &b = whole.infinite[f];
                    EXPECT_EQ(std::memcmp(a.base, b.base, sizeof b.base), 0);
                    EXPECT_EQ(std::memcmp(a.diffuse, b.diffuse, sizeof b.diffuse), 0);
                    EXPECT_EQ(std::memcmp(a.specular, b.specular, sizeof b.specular), 0);
                    EXPECT_EQ(std::memcmp(&a.specularExponent, &b.specularExponent, sizeof b.specularExponent), 0);
                    EXPECT_EQ(std::memcmp(a.ambient, b.ambient, sizeof b.ambient), 0);
                    EXPECT_EQ(a.noSpecular, b.noSpecular);
                    EXPECT_EQ(a.alwaysPower, b.alwaysPower);
                }
                EXPECT_EQ(std::memcmp(changed.infiniteLights, whole.infiniteLights,
                                      sizeof(__glInfiniteLight) * size_t(whole.infiniteCount)),
                          0);
            }
        }
        vertex_test::releaseCurrentContext();
    }
}
