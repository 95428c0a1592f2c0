// Pixel state, pixel transfer, client image packing, pixel conversions and
// the stencil tables, on a context without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "VertexTestContext.h"
#include "glpixel.h"

namespace {

// Checks the pixel and stencil code at two levels: through public GL commands with glGet queries,
// and by calling the internal __gl functions or reading the state in gc directly. The fixture
// makes a context current before each test and releases it afterwards, so a test starts from
// default state, but steps within a test build on the state left by earlier ones. Two table-driven
// tests ask for a new context per row instead. Some tests overwrite mode flags or buffer hooks in
// gc to reach paths the plain context does not offer.
class GLPixel : public ::testing::Test {
protected:
    void SetUp() override { gc = vertex_test::makeCurrentContext(); }
    void TearDown() override { vertex_test::releaseCurrentContext(); }

    GLint getInt(GLenum pname)
    {
        // An unlikely start value, so that a query which stores nothing fails the comparison
        // instead of passing by chance on 0.
        GLint v = -12345;
        glGetIntegerv(pname, &v);
        return v;
    }

    __glRenderContext *gc = nullptr;
};

// At namespace scope the lambdas in the tables can use it without a capture; a lambda with a
// capture would not convert to the plain function pointer in Case.
constexpr GLfloat kNaN = std::numeric_limits<GLfloat>::quiet_NaN();

} // namespace

TEST_F(GLPixel, PixelStoreChecksAndRounding)
{
    // stored is what pname must read back after the call: the new value if it was accepted, the
    // default if it was refused. In the last row the call's own name is invalid, so an unrelated
    // parameter is read to show that it did not change.
    struct Case {
        const char *what;
        void (*call)();
        GLenum error;
        GLenum pname;
        GLint stored;
    } cases[] = {
        {"alignment 3", [] { glPixelStorei(GL_PACK_ALIGNMENT, 3); }, GL_INVALID_VALUE, GL_PACK_ALIGNMENT, 4},
        {"alignment 8", [] { glPixelStorei(GL_UNPACK_ALIGNMENT, 8); }, GL_NO_ERROR, GL_UNPACK_ALIGNMENT, 8},
        {"float alignment 1.6 rounds to 2", [] { glPixelStoref(GL_PACK_ALIGNMENT, 1.6f); }, GL_NO_ERROR,
         GL_PACK_ALIGNMENT, 2},
        {"skip rows -0.4 rounds to 0", [] { glPixelStoref(GL_PACK_SKIP_ROWS, -0.4f); }, GL_NO_ERROR, GL_PACK_SKIP_ROWS,
         0},
        {"skip rows -0.6 rounds to -1", [] { glPixelStoref(GL_PACK_SKIP_ROWS, -0.6f); }, GL_INVALID_VALUE,
         GL_PACK_SKIP_ROWS, 0},
        {"row length NaN is 0", [] { glPixelStoref(GL_UNPACK_ROW_LENGTH, kNaN); }, GL_NO_ERROR, GL_UNPACK_ROW_LENGTH,
         0},
        {"huge row length saturates", [] { glPixelStoref(GL_UNPACK_ROW_LENGTH, 1e20f); }, GL_NO_ERROR,
         GL_UNPACK_ROW_LENGTH, 2147483647},
        {"negative skip pixels", [] { glPixelStorei(GL_UNPACK_SKIP_PIXELS, -1); }, GL_INVALID_VALUE,
         GL_UNPACK_SKIP_PIXELS, 0},
        {"swap bytes 0.5 is true", [] { glPixelStoref(GL_UNPACK_SWAP_BYTES, 0.5f); }, GL_NO_ERROR, GL_UNPACK_SWAP_BYTES,
         1},
        {"bad pname", [] { glPixelStorei(GL_RED_SCALE, 1); }, GL_INVALID_ENUM, GL_PACK_ALIGNMENT, 4},
    };
    for (const Case &c : cases) {
        // Rows expect defaults: the 1.6 row leaves GL_PACK_ALIGNMENT at 2, while the last row
        // expects 4 again.
        gc = vertex_test::makeCurrentContext();
        c.call();
        // The error is fetched before the query, so that it can only come from the call under
        // test.
        EXPECT_EQ(glGetError(), c.error) << c.what;
        EXPECT_EQ(getInt(c.pname), c.stored) << c.what;
    }
    // GL_ZOOM_X is a real GL name, but it belongs to glPixelZoom and is no transfer parameter.
    glPixelTransferi(GL_ZOOM_X, 2);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    // Halves round away from zero: -2.5 becomes -3, not -2.
    glPixelTransferf(GL_INDEX_SHIFT, -2.5f);
    EXPECT_EQ(getInt(GL_INDEX_SHIFT), -3);
    // Booleans are tested against zero rather than rounded; rounding would turn 0.25 into 0.
    glPixelTransferf(GL_MAP_COLOR, 0.25f);
    EXPECT_EQ(getInt(GL_MAP_COLOR), 1);
}

TEST_F(GLPixel, PixelMapsLoadAndReadBack)
{
    const GLfloat three[3] = {0.1f, 0.2f, 0.3f};
    glPixelMapfv(GL_PIXEL_MAP_I_TO_I, 3, three);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE)) << "index maps need a power of two";
    // Component maps take any size because they are looked up by scaling the value, whereas index
    // maps mask the index with size - 1, which works only for powers of two.
    glPixelMapfv(GL_PIXEL_MAP_R_TO_R, 3, three);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(getInt(GL_PIXEL_MAP_R_TO_R_SIZE), 3);
    // One above 65536. The array holds just three entries, so the size has to be refused before
    // anything is read from it.
    glPixelMapfv(GL_PIXEL_MAP_R_TO_R, 65537, three);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    glPixelMapfv(GL_PIXEL_MAP_R_TO_R, 0, nullptr);
    EXPECT_EQ(getInt(GL_PIXEL_MAP_R_TO_R_SIZE), 1) << "size 0 restores the default";
    glPixelMapfv(GL_PIXEL_MAP_I_TO_B + 100, 1, three);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));

    const GLuint top = 4294967295u;
    // The largest unsigned value is expected back slightly above 1.0, so neither the load nor the
    // query may clamp the entry to 1.
    glPixelMapuiv(GL_PIXEL_MAP_I_TO_R, 1, &top);
    GLfloat f = 0;
    glGetPixelMapfv(GL_PIXEL_MAP_I_TO_R, &f);
    EXPECT_GT(f, 1.0f);
    const GLfloat neg = -1.7f;
    // Entries of the index-to-index map are signed and are truncated on the unsigned query: -1.7
    // gives -1, not -2. The cast to GLint reads the returned bits as signed again.
    glPixelMapfv(GL_PIXEL_MAP_I_TO_I, 1, &neg);
    GLuint u = 0;
    glGetPixelMapuiv(GL_PIXEL_MAP_I_TO_I, &u);
    EXPECT_EQ(GLint(u), -1);
    const GLfloat nan = kNaN;
    glPixelMapfv(GL_PIXEL_MAP_S_TO_S, 1, &nan);
    glGetPixelMapuiv(GL_PIXEL_MAP_S_TO_S, &u);
    EXPECT_EQ(u, 0u) << "NaN entries are clamped before conversion";
}

TEST_F(GLPixel, TransferStage)
{
    const GLfloat map4[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const GLfloat ramp[4] = {0.0f, 0.25f, 0.5f, 0.75f};
    glPixelMapfv(GL_PIXEL_MAP_R_TO_R, 4, map4);
    glPixelMapfv(GL_PIXEL_MAP_I_TO_R, 4, ramp);
    glPixelTransferi(GL_MAP_COLOR, 1);
    // Position value x size truncated, limited to 0..size - 1.
    struct ColourCase {
        GLfloat in;
        GLfloat entry;
    } colours[] = {{0.5f, 0.3f}, {0.24f, 0.1f}, {1.0f, 0.4f}, {1.3f, 0.4f}, {-0.2f, 0.1f}, {kNaN, 0.1f}};
    // With four entries, 0.5 x 4 = 2 picks 0.3 and 0.24 x 4 = 0.96 picks entry 0. 1.0 gives
    // position 4, which is limited to 3; negative values and NaN land on entry 0.
    for (const ColourCase &c : colours) {
        // The initialiser order is format, red, green, blue, alpha, depth, index, index fraction.
        __glPixel px{GL_RGBA, c.in, 0, 0, 1, 0, 0, 0};
        __glModifyPixel(gc, &px);
        EXPECT_EQ(px.red, c.entry) << c.in;
        // The bare lookup must agree with the whole stage, since scale and bias are still at their
        // defaults here.
        EXPECT_EQ(__glMapComponent(gc, GL_PIXEL_MAP_R_TO_R, c.in), c.entry) << c.in;
    }
    // Scale and bias come first, the clamp last.
    glPixelMapfv(GL_PIXEL_MAP_R_TO_R, 0, nullptr);
    // Mapping is switched off so that the scaled value is seen without a table lookup.
    glPixelTransferi(GL_MAP_COLOR, 0);
    glPixelTransferf(GL_GREEN_SCALE, 4.0f);
    glPixelTransferf(GL_GREEN_BIAS, -0.5f);
    // 0.25 x 4 - 0.5 = 0.5 stays in range; the second pass gives 0.5 x 4 - 0.5 = 1.5, which is
    // clamped to 1.0.
    __glPixel sb{GL_RGBA, 0, 0.25f, 0, 1, 0, 0, 0};
    __glModifyPixel(gc, &sb);
    EXPECT_EQ(sb.green, 0.5f);
    sb.green = 0.5f;
    __glModifyPixel(gc, &sb);
    EXPECT_EQ(sb.green, 1.0f);
    glPixelTransferf(GL_GREEN_SCALE, 1.0f);
    glPixelTransferf(GL_GREEN_BIAS, 0.0f);

    // An index carries a 16-bit fraction, and shifts act on both parts. 3 shifted by -1 is 1.5, so
    // 1 and 0x8000; 3.25 shifted by 2 is 13. Shifts beyond the word size must not be undefined:
    // left gives 0, right fills with the sign, so -3 becomes -1 with fraction 0xFFFF. Adding the
    // offset wraps, from 2147483647 to the lowest integer.
    struct IndexCase {
        GLint shift, offset, index, fraction;
        GLint outIndex, outFraction;
    } indexes[] = {
        {-1, 0, 3, 0, 1, 0x8000}, {2, 0, 3, 0x4000, 13, 0},     {0, 5, 7, 0, 12, 0},
        {100, 0, 3, 0, 0, 0},     {-100, 0, -3, 0, -1, 0xFFFF}, {0, 1, 2147483647, 0, -2147483647 - 1, 0},
    };
    gc->modes.rgbMode = GL_FALSE;
    // The two mode flags are opposites and are changed together. In this mode an index leaves the
    // stage still as an index, without becoming a colour.
    gc->modes.colorIndexMode = GL_TRUE;
    for (const IndexCase &c : indexes) {
        gc->state.pixel.indexShift = c.shift;
        gc->state.pixel.indexOffset = c.offset;
        __glPixel px{GL_COLOR_INDEX, 0, 0, 0, 0, 0, c.index, c.fraction};
        __glModifyPixel(gc, &px);
        EXPECT_EQ(px.format, GLenum(GL_COLOR_INDEX));
        EXPECT_EQ(px.index, c.outIndex) << c.shift << " " << c.index;
        EXPECT_EQ(px.indexFraction, c.outFraction) << c.shift << " " << c.index;
    }
    // In RGBA mode an index goes through the I_TO_* maps, masked by size.
    gc->modes.rgbMode = GL_TRUE;
    gc->modes.colorIndexMode = GL_FALSE;
    gc->state.pixel.indexShift = 0;
    gc->state.pixel.indexOffset = 0;
    // The ramp loaded at the top has four entries, so the mask is 3: 5 & 3 = 1 gives 0.25 and -1 &
    // 3 = 3 gives 0.75. GL_MAP_COLOR is off at this point, yet the conversion to RGBA still uses
    // the maps.
    for (auto [index, red] : {std::pair{5, 0.25f}, std::pair{-1, 0.75f}}) {
        __glPixel px{GL_COLOR_INDEX, 0, 0, 0, 0, 0, index, 0};
        __glModifyPixel(gc, &px);
        EXPECT_EQ(px.format, GLenum(GL_RGBA));
        EXPECT_EQ(px.red, red) << index;
    }
    // Depth: scale, bias and clamp.
    glPixelTransferf(GL_DEPTH_SCALE, 2.0f);
    glPixelTransferf(GL_DEPTH_BIAS, -0.25f);
    // 0.5 x 2 - 0.25 = 0.75; below, 0.9 x 2 - 0.25 = 1.55 is clamped to 1.0.
    __glPixel d{GL_DEPTH_COMPONENT, 0, 0, 0, 0, 0.5f, 0, 0};
    __glModifyPixel(gc, &d);
    EXPECT_EQ(d.depth, 0.75f);
    d.depth = 0.9f;
    __glModifyPixel(gc, &d);
    EXPECT_EQ(d.depth, 1.0f);
}

TEST_F(GLPixel, UnpackingAndPacking)
{
    // 1 x 2 RGB bytes: rows 4 apart with alignment 4, 3 apart with 1.
    const GLubyte client[8] = {1, 2, 3, 99, 4, 5, 6, 99};
    GLubyte image[6];
    // The filled image has no row padding, so the 99 after the first row is dropped and six bytes
    // hold both rows.
    __glFillImage(gc, 1, 2, GL_RGB, GL_UNSIGNED_BYTE, client, image);
    EXPECT_EQ(std::vector<GLubyte>(image, image + 6), (std::vector<GLubyte>{1, 2, 3, 4, 5, 6}));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The second row now starts at offset 3, so the padding byte 99 is taken as its first
    // component.
    __glFillImage(gc, 1, 2, GL_RGB, GL_UNSIGNED_BYTE, client, image);
    EXPECT_EQ(std::vector<GLubyte>(image, image + 6), (std::vector<GLubyte>{1, 2, 3, 99, 4, 5}));

    // Row length 10 with width 4 skips 6 groups per row.
    GLubyte wide[20], four[8];
    for (int i = 0; i < 20; i++) {
        wide[i] = GLubyte(i);
    }
    // Each byte of wide equals its offset, so the value found shows where a row began. Alignment
    // is still 1 from above; with 4 the second row would start at 12 instead of 10.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 10);
    __glFillImage(gc, 4, 2, GL_LUMINANCE, GL_UNSIGNED_BYTE, wide, four);
    EXPECT_EQ(four[4], 10);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);

    // Bitmaps: skip pixels 3 of a 6-bit row takes its last bit from the
    // next byte; lsbFirst reverses each byte.
    const GLubyte bits[2] = {0x1F, 0x80}; // 000 11111 | 1...
    GLubyte out[1];
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 3);
    // Skipping 000 leaves 11111 from the first byte and 1 from the second; the six bits are stored
    // from the top of the output byte, 11111100 = 0xFC.
    __glFillImage(gc, 6, 1, GL_COLOR_INDEX, GL_BITMAP, bits, out);
    EXPECT_EQ(out[0], 0xFC);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, 1);
    const GLubyte one = 0x01;
    __glFillImage(gc, 8, 1, GL_COLOR_INDEX, GL_BITMAP, &one, out);
    EXPECT_EQ(out[0], 0x80);
    glPixelStorei(GL_UNPACK_LSB_FIRST, 0);
    // The top three bits of 0x1F are 0 and its set bits lie past the width. out still holds 0x80
    // from the previous call, so the whole byte has to be rewritten.
    __glFillImage(gc, 3, 1, GL_COLOR_INDEX, GL_BITMAP, bits, out);
    EXPECT_EQ(out[0], 0x00) << "bits past the row are cleared";

    // Swapped shorts; bytes never swap.
    glPixelStorei(GL_UNPACK_SWAP_BYTES, 1);
    const GLushort s = 0x1234;
    GLushort swapped = 0;
    __glFillImage(gc, 1, 1, GL_LUMINANCE, GL_UNSIGNED_SHORT, &s, reinterpret_cast<GLubyte *>(&swapped));
    EXPECT_EQ(swapped, 0x3412);
    const GLubyte b = 0x12;
    GLubyte same = 0;
    __glFillImage(gc, 1, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE, &b, &same);
    EXPECT_EQ(same, 0x12);

    // Packing a 3-bit row at skip pixels 2 keeps the other client bits.
    glPixelStorei(GL_PACK_SKIP_PIXELS, 2);
    const GLubyte row = 0xA0; // 101
    // Starting from all ones shows that the bits around the row survive and that the 0 inside it
    // is written.
    GLubyte dst = 0xFF;
    __glEmptyImage(gc, 3, 1, GL_COLOR_INDEX, GL_BITMAP, &row, &dst);
    EXPECT_EQ(dst, 0xEF); // 11 101 111
    glPixelStorei(GL_PACK_LSB_FIRST, 1);
    // Starting from zero shows the ones instead: bits 2 and 4 are set, 0x04 + 0x10 = 0x14.
    dst = 0x00;
    __glEmptyImage(gc, 3, 1, GL_COLOR_INDEX, GL_BITMAP, &row, &dst);
    EXPECT_EQ(dst, 0x14); // the same three bits, counted from the LSB
}

TEST_F(GLPixel, ImageSizesNeverOverflow)
{
    // Sizes are for the tightly packed image, 3 x 2 x 3 bytes, whatever the pixel store alignment.
    EXPECT_EQ(__glImageSize(3, 2, GL_RGB, GL_UNSIGNED_BYTE), 18u);
    // Bitmap rows round up to whole bytes: 9 bits take 2 bytes, times 2 rows.
    EXPECT_EQ(__glImageSize(9, 2, GL_COLOR_INDEX, GL_BITMAP), 4u);
    EXPECT_EQ(__glImageSize(0, 5, GL_RGBA, GL_FLOAT), 0u);
    // At 16 bytes per pixel this is about 2 to the power 66, more than 64 bits can hold, so a
    // marker is returned in place of a wrapped product.
    EXPECT_EQ(__glImageSize(2147483647, 2147483647, GL_RGBA, GL_FLOAT), __GL_IMAGE_TOO_LARGE);

    // Refused with GL_OUT_OF_MEMORY; the client memory is not touched.
    GLubyte sentinel[16];
    std::memset(sentinel, 0x5A, sizeof sentinel);
    glReadPixels(0, 0, 2147483647, 2147483647, GL_RGBA, GL_FLOAT, sentinel);
    EXPECT_EQ(glGetError(), GLenum(GL_OUT_OF_MEMORY));
    EXPECT_EQ(sentinel[0], 0x5A);
    glDrawPixels(2147483647, 2147483647, GL_RGBA, GL_FLOAT, sentinel);
    EXPECT_EQ(glGetError(), GLenum(GL_OUT_OF_MEMORY));
    // No client image is involved and each side is moderate, but the product is 2 to the power 40
    // pixels.
    glCopyPixels(0, 0, 1 << 20, 1 << 20, GL_COLOR);
    EXPECT_EQ(glGetError(), GLenum(GL_OUT_OF_MEMORY));
}

TEST_F(GLPixel, ArgumentChecks)
{
    // Every image pointer is null, so a refused call must return before it touches client memory,
    // and the zero-size draw must succeed without reading any. The rows also rely on the test
    // context being single-buffered RGBA without stencil or auxiliary buffers.
    struct Case {
        const char *what;
        void (*call)();
        GLenum error;
    } cases[] = {
        {"negative width", [] { glDrawPixels(-1, 1, GL_RGBA, GL_UNSIGNED_BYTE, nullptr); }, GL_INVALID_VALUE},
        {"bad format", [] { glDrawPixels(1, 1, GL_RGBA + 100, GL_UNSIGNED_BYTE, nullptr); }, GL_INVALID_ENUM},
        {"stencil without a stencil buffer", [] { glDrawPixels(1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, nullptr); },
         GL_INVALID_OPERATION},
        {"bitmap with RGBA", [] { glDrawPixels(1, 1, GL_RGBA, GL_BITMAP, nullptr); }, GL_INVALID_ENUM},
        {"bad type", [] { glDrawPixels(1, 1, GL_RGBA, GL_BITMAP + 1, nullptr); }, GL_INVALID_ENUM},
        {"read colour index in RGBA", [] { glReadPixels(0, 0, 1, 1, GL_COLOR_INDEX, GL_UNSIGNED_BYTE, nullptr); },
         GL_INVALID_OPERATION},
        {"read bitmap in RGBA", [] { glReadPixels(0, 0, 1, 1, GL_RED, GL_BITMAP, nullptr); }, GL_INVALID_OPERATION},
        {"copy stencil without a stencil buffer", [] { glCopyPixels(0, 0, 1, 1, GL_STENCIL); }, GL_INVALID_OPERATION},
        {"copy bad type", [] { glCopyPixels(0, 0, 1, 1, GL_RGBA); }, GL_INVALID_ENUM},
        {"bitmap negative height", [] { glBitmap(1, -1, 0, 0, 0, 0, nullptr); }, GL_INVALID_VALUE},
        {"read buffer back on a single-buffered visual", [] { glReadBuffer(GL_BACK); }, GL_INVALID_OPERATION},
        {"read buffer aux0 without aux buffers", [] { glReadBuffer(GL_AUX0); }, GL_INVALID_OPERATION},
        {"read buffer front and back", [] { glReadBuffer(GL_FRONT_AND_BACK); }, GL_INVALID_ENUM},
        {"zero-size draw", [] { glDrawPixels(0, 3, GL_RGBA, GL_UNSIGNED_BYTE, nullptr); }, GL_NO_ERROR},
    };
    for (const Case &c : cases) {
        gc = vertex_test::makeCurrentContext();
        c.call();
        EXPECT_EQ(glGetError(), c.error) << c.what;
    }
    // The query returns the name the caller gave, while the internal state keeps the normalised
    // GL_FRONT.
    glReadBuffer(GL_FRONT_LEFT);
    EXPECT_EQ(getInt(GL_READ_BUFFER), GL_FRONT_LEFT);
    EXPECT_EQ(gc->state.pixel.readBuffer, GLenum(GL_FRONT));
}

TEST_F(GLPixel, ElementConversions)
{
    // Reading: alpha 1.0 as every type; luminance is the clamped sum.
    struct Case {
        GLenum type;
        // A double holds every 32-bit integer exactly, so one field serves all types. For the
        // 32-bit types 1.0 does not reach the largest integer: 2147482500 is 1147 below it.
        double expected;
    } cases[] = {
        {GL_BYTE, 127},       {GL_UNSIGNED_BYTE, 255},         {GL_SHORT, 32767}, {GL_UNSIGNED_SHORT, 65535},
        {GL_INT, 2147482500}, {GL_UNSIGNED_INT, 4294965000.0}, {GL_FLOAT, 1.0},
    };
    for (const Case &c : cases) {
        GLubyte out[4] = {};
        __glPixel px{GL_RGBA, 0, 0, 0, 1.0f, 0, 0, 0};
        __glInsertPixel(gc, &px, 0, 0, c.type, GL_ALPHA, 1, 1, out);
        double got;
        // The bytes are read back as the type that was written; the GLbyte cast keeps the sign.
        switch (c.type) {
        case GL_BYTE: got = GLbyte(out[0]); break;
        case GL_UNSIGNED_BYTE: got = out[0]; break;
        case GL_SHORT: got = reinterpret_cast<GLshort *>(out)[0]; break;
        case GL_UNSIGNED_SHORT: got = reinterpret_cast<GLushort *>(out)[0]; break;
        case GL_INT: got = reinterpret_cast<GLint *>(out)[0]; break;
        case GL_UNSIGNED_INT: got = reinterpret_cast<GLuint *>(out)[0]; break;
        default: got = reinterpret_cast<GLfloat *>(out)[0]; break;
        }
        EXPECT_EQ(got, c.expected) << std::hex << c.type;
    }
    GLubyte lum = 0;
    // 0.5 + 0.4 + 0.3 = 1.2, clamped to 1.0 and stored as 255.
    __glPixel grey{GL_RGBA, 0.5f, 0.4f, 0.3f, 1.0f, 0, 0, 0};
    __glInsertPixel(gc, &grey, 0, 0, GL_UNSIGNED_BYTE, GL_LUMINANCE, 1, 1, &lum);
    EXPECT_EQ(lum, 255);

    // Extraction: signed bytes, float indices with fractions, NaN.
    const GLbyte sb = -128;
    __glPixel px{};
    // Signed bytes convert as (2c + 1) / 255, so -128 gives exactly -1. px started zeroed, so the
    // alpha of 1.0 must be filled in by the extraction, as GL_RED supplies none.
    __glExtractPixel(gc, &px, 0, 0, GL_BYTE, GL_RED, 1, 1, reinterpret_cast<const GLubyte *>(&sb));
    EXPECT_FLOAT_EQ(px.red, GLfloat(-255.0 / 255.0));
    EXPECT_EQ(px.alpha, 1.0f);
    // 2.75 splits into index 2 and fraction 0.75 x 65536 = 0xC000. NaN becomes 0 and 1e30
    // saturates at the largest integer.
    const GLfloat fi[3] = {2.75f, kNaN, 1e30f};
    __glExtractPixel(gc, &px, 0, 0, GL_FLOAT, GL_COLOR_INDEX, 3, 1, reinterpret_cast<const GLubyte *>(fi));
    EXPECT_EQ(px.index, 2);
    EXPECT_EQ(px.indexFraction, 0xC000);
    __glExtractPixel(gc, &px, 1, 0, GL_FLOAT, GL_COLOR_INDEX, 3, 1, reinterpret_cast<const GLubyte *>(fi));
    EXPECT_EQ(px.index, 0);
    __glExtractPixel(gc, &px, 2, 0, GL_FLOAT, GL_COLOR_INDEX, 3, 1, reinterpret_cast<const GLubyte *>(fi));
    EXPECT_EQ(px.index, 2147483647);
}

TEST_F(GLPixel, StencilCommandsAndTables)
{
    __glStencilBuffer &sfb = gc->stencilBuffer;
    // The context comes without a stencil buffer, so an 8-bit one is set up by hand before its
    // tables can be checked.
    __glInitStencil8(gc, &sfb);
    gc->state.enables.stencilTest = GL_TRUE;
    const __glStencilState &st = gc->state.stencil;

    // The reference is clamped to 0..255, while the mask is merely cut to its low eight bits.
    glStencilFunc(GL_EQUAL, -5, 0x1FF);
    EXPECT_EQ(st.reference, 0);
    EXPECT_EQ(st.valueMask, 0xFF);
    glStencilFunc(GL_EQUAL, 300, 0xFF);
    EXPECT_EQ(st.reference, 255);
    // 0x208 is one past GL_ALWAYS, the last comparison function. The refused call must leave
    // GL_EQUAL in place.
    glStencilFunc(0x208, 1, 0xFF);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(st.testFunc, GLenum(GL_EQUAL));
    // One valid operation is not enough: the other two are comparison functions, so the whole
    // command is refused.
    glStencilOp(GL_KEEP, GL_ALWAYS, GL_NEVER);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(st.depthFailOp, GLenum(GL_KEEP));
    glClearStencil(0x1FF);
    EXPECT_EQ(st.clearValue, 0xFF);

    // GL_INCR and GL_DECR stop at 255 and 0 instead of wrapping. Bits outside the write mask keep
    // their old value: replacing 0x50 by 0xAB under mask 0x0F gives 0x50 | 0x0B = 0x5B.
    struct Case {
        GLenum op;
        GLint writeMask, reference;
        GLubyte in, out;
    } ops[] = {
        {GL_INCR, 0xFF, 0, 255, 255},         {GL_DECR, 0xFF, 0, 0, 0},       {GL_INVERT, 0xFF, 0, 0x0F, 0xF0},
        {GL_REPLACE, 0x0F, 0xAB, 0x50, 0x5B}, {GL_ZERO, 0xF0, 0, 0xFF, 0x0F}, {GL_INCR, 0xFF, 0, 7, 8},
    };
    for (const Case &c : ops) {
        glStencilMask(GLuint(c.writeMask));
        glStencilFunc(GL_ALWAYS, c.reference, 0xFF);
        // Nothing is drawn before the tables are read, so they must reflect mask, reference and
        // operation as soon as this returns. Using the same operation three times lets both tables
        // share one expected value.
        glStencilOp(c.op, c.op, c.op);
        EXPECT_EQ(sfb.failTable[c.in], c.out) << std::hex << c.op;
        EXPECT_EQ(sfb.depthPassTable[c.in], c.out) << std::hex << c.op;
    }
    glStencilMask(0xFF);
    // The mask applies to both sides: 0x13 & 0x0F = 3, so of the values 0 to 15 just 3 passes.
    glStencilFunc(GL_EQUAL, 0x13, 0x0F);
    for (int v = 0; v < 16; v++) {
        EXPECT_EQ(sfb.testTable[v], v == 3 ? 1 : 0) << v;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLPixel, ColourReadInColourIndexModeGoesThroughTheIndexMaps)
{
    gc->modes.rgbMode = GL_FALSE;
    gc->modes.colorIndexMode = GL_TRUE;
    // The replaced hook returns the same index for every position, carried in the red component.
    gc->front.readColor = [](__glColorBuffer *, GLint, GLint, __glColor *out) {
        *out = __glColor{5.0f, 0.0f, 0.0f, 0.0f}; // index 5 everywhere
    };
    // glReadPixels must read from the buffer whose hook was replaced.
    gc->readBuffer = &gc->front;
    const GLfloat ramp[4] = {0.0f, 0.25f, 0.5f, 0.75f};
    glPixelMapfv(GL_PIXEL_MAP_I_TO_R, 4, ramp);
    glPixelMapfv(GL_PIXEL_MAP_I_TO_A, 4, ramp);
    GLfloat rgba[4] = {-1, -1, -1, -1};
    glReadPixels(3, 4, 1, 1, GL_RGBA, GL_FLOAT, rgba);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(rgba[0], 0.25f); // entry 5 & 3
    EXPECT_EQ(rgba[1], 0.0f);  // the default one-entry map
    EXPECT_EQ(rgba[3], 0.25f);
    // The index itself, and 0 for a pixel off the drawable.
    GLuint index[2] = {99, 99};
    // The drawable is taken to end at x = 300, so the second pixel is outside. The hook would
    // return 5 there too, so the 0 has to come from a bounds check.
    glReadPixels(299, 4, 2, 1, GL_COLOR_INDEX, GL_UNSIGNED_INT, index);
    EXPECT_EQ(index[0], 5u);
    EXPECT_EQ(index[1], 0u);
}
