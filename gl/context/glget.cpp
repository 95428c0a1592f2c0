// State queries: glGet*, the per-group queries, glGetError and glGetString.
#include "dlist.h"
#include "glcontext.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

// A full-range value of 1.0 becomes 4294965000 / 2 = 2147482500 in normalisedToInt, just inside
// the largest GLint 2147483647, so inputs within -1..1 never reach the clamps in saturate.
constexpr double kIntColorFactor = 4294965000.0;

// Converting a double outside the int range is undefined in C++, so the value is brought into
// range by comparisons before the cast. An input of 3e9 returns 2147483647 and -3e9 returns the
// smallest GLint.
GLint saturate(double x)
{
    // NaN is the one value that differs from itself. It must be caught first, because it fails
    // both range tests below and would fall through to the cast.
    if (!(x == x)) {
        return 0;
    }
    if (x >= 2147483647.0) {
        return 2147483647;
    }
    if (x <= -2147483648.0) {
        // The smallest GLint is spelled as a subtraction because 2147483648 does not fit an int
        // literal, so negating it directly would not have type int.
        return -2147483647 - 1;
    }
    return GLint(x);
}

// Real to integer: the nearest integer, halves upwards (one half added in
// double, then rounded down: negative values as positive ones).
GLint roundReal(GLfloat v)
{
    // 2.5 gives 3 and -2.5 gives floor(-2.0) = -2. The widening matters: in float, 0.49999997 +
    // 0.5 rounds up to 1.0 and would return 1, while in double the sum stays below 1 and returns
    // 0.
    return saturate(std::floor(double(v) + 0.5));
}

// Normalised -1..1 to the integer range.
GLint normalisedToInt(double v)
{
    // The product is taken in double, then rounded down: 0.5 gives 1073741250 and -1.0 gives
    // -2147482500. Values beyond -1..1 are allowed and are clamped by saturate, so 2.0 gives
    // 2147483647.
    return saturate(std::floor(v * kIntColorFactor / 2.0));
}

// The values one query parameter produces, of one held kind.
struct Held {
    // Tells data() which array is live and __glConvertResult which conversion rule applies. It
    // stays -1 until the first append, and every append overwrites it, so one parameter must use a
    // single kind throughout.
    GLint kind = -1;
    // One count serves all three arrays. Mixing kinds would therefore leave gaps in the array that
    // data() finally returns.
    GLint n = 0;
    // The arrays start uninitialised and only the first n entries of the live one hold values.
    // Appends do not check the bound; the largest parameter fetched here is a matrix, with 16
    // values.
    GLint ints[100];
    // Reals are held in single precision, so a GLdouble caller receives a widened float even where
    // the context keeps a double.
    GLfloat reals[100];
    GLboolean bools[100];

    void i(GLint v)
    {
        kind = __GL_INT32;
        ints[n++] = v;
    }
    void r(GLfloat v)
    {
        kind = __GL_FLOAT;
        reals[n++] = v;
    }
    void b(GLboolean v)
    {
        kind = __GL_BOOLEAN;
        bools[n++] = v;
    }
    // Shares the reals array with r(); only the tag differs. The tag makes an integer query spread
    // -1..1 over the GLint range instead of rounding, so 0.5 reads as 1073741250 and not as 1.
    void normalised(GLfloat v)
    {
        kind = __GL_COLOR;
        reals[n++] = v;
    }
    // Takes a colour still multiplied by the colour buffer's scales and leaves the division to
    // __glConvertResult. That function picks the channel from the position of a value, so the
    // colour has to be the first thing appended, in the order r, g, b, a.
    void scaled(const __glColor &c)
    {
        kind = __GL_SCOLOR;
        reals[n++] = c.r;
        reals[n++] = c.g;
        reals[n++] = c.b;
        reals[n++] = c.a;
    }
    const void *data() const
    {
        switch (kind) {
        case __GL_INT32: return ints;
        case __GL_BOOLEAN: return bools;
        // Plain, normalised and scaled reals all live in the same array, so the default branch
        // covers the three of them.
        default: return reals;
        }
    }
};

// Stands in for a matrix stack whose top pointer is null, so that a matrix query still yields
// sixteen values.
const GLfloat kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Appends the sixteen elements in their storage order as plain reals. Integer callers therefore
// get each element rounded, not spread over the integer range.
void matrixOf(Held &h, const __glTransform *top)
{
    const GLfloat *m = top ? top->matrix.matrix : kIdentity;
    for (int k = 0; k < 16; k++) {
        h.r(m[k]);
    }
}

// The bottom entry counts as depth 1: a top pointer three entries above the base gives 4. A null
// top also reports 1, which agrees with matrixOf answering with one identity matrix.
GLint depthOf(const __glTransform *top, const __glTransform *stack)
{
    return top ? GLint(top - stack) + 1 : 1;
}

// The name of the list being compiled; 0 when none is open.
GLint listIndex(const __glRenderContext *gc)
{
    return gc->lists.currentList ? GLint(gc->lists.currentList->name) : 0;
}

// The bytes the list being compiled holds so far (at most the largest
// GLint); 0 when none is open.
GLint listSize(const __glRenderContext *gc)
{
    const __glDisplayList *list = gc->lists.currentList;
    if (!list || !list->data) {
        return 0;
    }
    // The comparison is made unsigned, before the cast. A count of 3000000000 would turn negative
    // as a GLint; here it is reported as 2147483647.
    return list->data->used > GLuint(INT32_MAX) ? INT32_MAX : GLint(list->data->used);
}

// Picks out the names that fetch answers through __glim_IsEnabled as a single boolean. A name
// accepted here never reaches the group functions, so it must not be given a case there.
bool isCapability(__glRenderContext *gc, GLenum pname)
{
    switch (pname) {
    case GL_POINT_SMOOTH:
    case GL_LINE_SMOOTH:
    case GL_LINE_STIPPLE:
    case GL_POLYGON_SMOOTH:
    case GL_POLYGON_STIPPLE:
    case GL_CULL_FACE:
    case GL_LIGHTING:
    case GL_COLOR_MATERIAL:
    case GL_FOG:
    case GL_DEPTH_TEST:
    case GL_STENCIL_TEST:
    case GL_NORMALIZE:
    case GL_ALPHA_TEST:
    case GL_DITHER:
    case GL_BLEND:
    case GL_LOGIC_OP:
    case GL_SCISSOR_TEST:
    case GL_TEXTURE_GEN_S:
    case GL_TEXTURE_GEN_T:
    case GL_TEXTURE_GEN_R:
    case GL_TEXTURE_GEN_Q:
    case GL_AUTO_NORMAL:
    case GL_TEXTURE_1D:
    case GL_TEXTURE_2D: return true;
    default: break;
    }
    (void)gc;
    // These families have consecutive enumerants and are tested as ranges. The evaluator ranges
    // include their last name, while the clip plane and light ranges stop before base plus limit,
    // so changing a limit changes which names are accepted.
    return (pname >= GL_MAP1_COLOR_4 && pname <= GL_MAP1_VERTEX_4) ||
           (pname >= GL_MAP2_COLOR_4 && pname <= GL_MAP2_VERTEX_4) ||
           (pname >= GL_CLIP_PLANE0 && pname < GL_CLIP_PLANE0 + __GL_MAX_CLIP_PLANES) ||
           (pname >= GL_LIGHT0 && pname < GL_LIGHT0 + __GL_MAX_LIGHTS);
}

// The current values: colour, index, normal, texture coordinates, the
// raster position and its attributes, the edge flag; false for any other
// name.
bool fetchCurrent(__glRenderContext *gc, GLenum pname, Held &h)
{
    const __glCurrentState &cur = gc->state.current;
    const __glVisualModes &modes = gc->modes;
    switch (pname) {
    case GL_CURRENT_COLOR:
        // The current colour is kept unscaled in userColor and goes out as it is, unlike the
        // raster colour below, which needs the buffer scales divided out.
        h.normalised(cur.userColor.r);
        h.normalised(cur.userColor.g);
        h.normalised(cur.userColor.b);
        h.normalised(cur.userColor.a);
        return true;
    case GL_CURRENT_INDEX: h.r(cur.userColorIndex); return true;
    case GL_CURRENT_NORMAL:
        // Normal components are tagged as normalised, so an integer query for the normal (0, 0, 1)
        // returns 0, 0, 2147482500.
        h.normalised(cur.currentNormal.x);
        h.normalised(cur.currentNormal.y);
        h.normalised(cur.currentNormal.z);
        return true;
    case GL_CURRENT_TEXTURE_COORDS:
        h.r(cur.currentTexture.s);
        h.r(cur.currentTexture.t);
        h.r(cur.currentTexture.r);
        h.r(cur.currentTexture.q);
        return true;
    case GL_CURRENT_RASTER_COLOR:
        // In colour index mode there is no RGBA raster colour to report, so the answer is four
        // plain ones. Being plain reals, they read as 1 to an integer caller and not as the
        // full-range value.
        if (modes.colorIndexMode) {
            for (int k = 0; k < 4; k++) {
                h.r(1.0f);
            }
        } else {
            h.scaled(cur.rasterPos.frontColor);
        }
        return true;
    // In colour index mode the raster index sits in the red component of the front colour. In RGBA
    // mode the answer is the constant 1.
    case GL_CURRENT_RASTER_INDEX: h.r(modes.colorIndexMode ? cur.rasterPos.frontColor.r : 1.0f); return true;
    case GL_CURRENT_RASTER_TEXTURE_COORDS:
        h.r(cur.rasterPos.texture.s);
        h.r(cur.rasterPos.texture.t);
        h.r(cur.rasterPos.texture.r);
        h.r(cur.rasterPos.texture.q);
        return true;
    case GL_CURRENT_RASTER_POSITION: {
        const __glCoord &w = cur.rasterPos.windowCoord;
        double scale = double(GLuint(gc->depthBuffer.scale));
        // Window coordinates are stored with the context's offset added, so it is subtracted
        // again, in double, before narrowing to float.
        h.r(GLfloat(double(w.x) - gc->xOffset));
        h.r(GLfloat(double(w.y) - gc->yOffset));
        // Depth is stored multiplied by the depth buffer's scale. With a scale of 65535, a stored
        // 32767.5 comes back as 0.5. A zero scale yields 0 and avoids the division.
        h.r(scale != 0.0 ? GLfloat(double(w.z) / scale) : 0.0f);
        // The clip w: the window coordinates keep its reciprocal.
        h.r(cur.rasterPos.clipCoord.w);
        return true;
    }
    case GL_CURRENT_RASTER_POSITION_VALID: h.b(cur.rasterPosValid); return true;
    case GL_CURRENT_RASTER_DISTANCE: h.r(cur.rasterDistance); return true;
    case GL_EDGE_FLAG: h.b(cur.currentEdgeFlag); return true;
    default: return false;
    }
}

// Points and lines, lists, and the modes held as enumerants; false for any other name.
bool fetchPrimitives(__glRenderContext *gc, GLenum pname, Held &h)
{
    const __glContextState &st = gc->state;
    switch (pname) {
    // Points and lines.
    case GL_POINT_SIZE: h.r(st.point.requestedSize); return true;
    case GL_POINT_SIZE_RANGE:
    case GL_LINE_WIDTH_RANGE:
        // The limits are constants shared by points and lines. Integer callers see them rounded,
        // as 1 and 10.
        h.r(0.875f);
        h.r(10.0f);
        return true;
    case GL_POINT_SIZE_GRANULARITY:
    // An integer query rounds 0.125 to 0, while a boolean query still reports true, because
    // __glConvertResult tests the real value before rounding.
    case GL_LINE_WIDTH_GRANULARITY: h.r(0.125f); return true;
    case GL_LINE_WIDTH: h.r(st.line.requestedWidth); return true;
    case GL_LINE_STIPPLE_PATTERN: h.i(GLint(st.line.stipple)); return true;
    case GL_LINE_STIPPLE_REPEAT: h.i(st.line.stippleFactor); return true;

    // Lists.
    case GL_LIST_MODE: h.i(GLint(gc->lists.mode)); return true;
    case GL_MAX_LIST_NESTING: h.i(64); return true;
    case GL_LIST_BASE: h.i(GLint(st.list.listBase)); return true;
    case GL_LIST_INDEX: h.i(listIndex(gc)); return true;
    case GL_LIST_SIZE_KRV: h.i(listSize(gc)); return true;

    // Modes held as enumerants.
    case GL_POLYGON_MODE:
        // Enumerants are held as integers, so all four query types receive the numeric value of
        // the name, and boolean callers learn only whether it is nonzero. Front comes before back.
        h.i(GLint(st.polygon.frontMode));
        h.i(GLint(st.polygon.backMode));
        return true;
    case GL_CULL_FACE_MODE: h.i(GLint(st.polygon.cull)); return true;
    case GL_FRONT_FACE: h.i(GLint(st.polygon.frontFaceDirection)); return true;
    case GL_SHADE_MODEL: h.i(GLint(st.light.shadeModel)); return true;
    case GL_COLOR_MATERIAL_FACE: h.i(GLint(st.light.colorMaterialFace)); return true;
    case GL_COLOR_MATERIAL_PARAMETER: h.i(GLint(st.light.colorMaterialParam)); return true;
    case GL_FOG_MODE: h.i(GLint(st.fog.mode)); return true;
    case GL_DEPTH_FUNC: h.i(GLint(st.depth.testFunc)); return true;
    case GL_MATRIX_MODE: h.i(GLint(st.transform.matrixMode)); return true;
    case GL_ALPHA_TEST_FUNC: h.i(GLint(st.raster.alphaFunction)); return true;
    case GL_BLEND_SRC: h.i(GLint(st.raster.blendSrc)); return true;
    case GL_BLEND_DST: h.i(GLint(st.raster.blendDst)); return true;
    case GL_LOGIC_OP_MODE: h.i(GLint(st.raster.logicOp)); return true;
    case GL_RENDER_MODE: h.i(GLint(gc->renderMode)); return true;
    default: return false;
    }
}

// Lighting and fog; depth, accumulation and stencil; false for any other name.
bool fetchLightingAndTests(__glRenderContext *gc, GLenum pname, Held &h)
{
    const __glContextState &st = gc->state;
    switch (pname) {
    // Lighting and fog.
    case GL_LIGHT_MODEL_LOCAL_VIEWER: h.b(st.light.model.localViewer); return true;
    case GL_LIGHT_MODEL_TWO_SIDE: h.b(st.light.model.twoSided); return true;
    // The light model ambient and the fog colour are stored scaled and need the scales divided
    // out, whereas the accumulation clear value further down is stored unscaled. Choosing the
    // wrong append here would return colours off by the buffer's scale.
    case GL_LIGHT_MODEL_AMBIENT: h.scaled(st.light.model.ambient); return true;
    case GL_FOG_INDEX: h.r(st.fog.index); return true;
    case GL_FOG_DENSITY: h.r(st.fog.density); return true;
    case GL_FOG_START: h.r(st.fog.start); return true;
    case GL_FOG_END: h.r(st.fog.end); return true;
    case GL_FOG_COLOR: h.scaled(st.fog.color); return true;

    // Depth, accumulation, stencil.
    case GL_DEPTH_RANGE:
        h.r(GLfloat(st.viewport.zNear));
        h.r(GLfloat(st.viewport.zFar));
        return true;
    case GL_DEPTH_WRITEMASK: h.b(st.depth.writeEnable); return true;
    case GL_DEPTH_CLEAR_VALUE: h.r(GLfloat(st.depth.clear)); return true;
    case GL_ACCUM_CLEAR_VALUE:
        h.normalised(st.accum.clear.r);
        h.normalised(st.accum.clear.g);
        h.normalised(st.accum.clear.b);
        h.normalised(st.accum.clear.a);
        return true;
    case GL_STENCIL_CLEAR_VALUE: h.i(st.stencil.clearValue); return true;
    case GL_STENCIL_FUNC: h.i(GLint(st.stencil.testFunc)); return true;
    case GL_STENCIL_VALUE_MASK: h.i(GLint(st.stencil.valueMask)); return true;
    case GL_STENCIL_FAIL: h.i(GLint(st.stencil.failOp)); return true;
    case GL_STENCIL_PASS_DEPTH_FAIL: h.i(GLint(st.stencil.depthFailOp)); return true;
    case GL_STENCIL_PASS_DEPTH_PASS: h.i(GLint(st.stencil.depthPassOp)); return true;
    case GL_STENCIL_REF: h.i(st.stencil.reference); return true;
    case GL_STENCIL_WRITEMASK: h.i(GLint(st.stencil.writeMask)); return true;
    default: return false;
    }
}

// The viewport, the matrices and the stacks; false for any other name.
bool fetchTransform(__glRenderContext *gc, GLenum pname, Held &h)
{
    const __glContextState &st = gc->state;
    switch (pname) {
    case GL_VIEWPORT:
        h.i(st.viewport.x);
        h.i(st.viewport.y);
        h.i(st.viewport.width);
        h.i(st.viewport.height);
        return true;
    case GL_MODELVIEW_STACK_DEPTH: h.i(depthOf(gc->transform.modelviewTop, gc->transform.modelviewStack)); return true;
    case GL_PROJECTION_STACK_DEPTH:
        h.i(depthOf(gc->transform.projectionTop, gc->transform.projectionStack));
        return true;
    case GL_TEXTURE_STACK_DEPTH: h.i(depthOf(gc->transform.textureTop, gc->transform.textureStack)); return true;
    case GL_MODELVIEW_MATRIX: matrixOf(h, gc->transform.modelviewTop); return true;
    case GL_PROJECTION_MATRIX: matrixOf(h, gc->transform.projectionTop); return true;
    case GL_TEXTURE_MATRIX: matrixOf(h, gc->transform.textureTop); return true;
    case GL_ATTRIB_STACK_DEPTH:
        // The pointer addresses the next free entry, so the difference is the depth itself and an
        // empty stack reports 0. This differs from the matrix stacks, where depthOf adds one.
        h.i(gc->attributes.stackPointer ? GLint(gc->attributes.stackPointer - gc->attributes.stack) : 0);
        return true;
    default: return false;
    }
}

// The colour buffer and the hints; false for any other name.
bool fetchColourBuffer(__glRenderContext *gc, GLenum pname, Held &h)
{
    const __glContextState &st = gc->state;
    const __glVisualModes &modes = gc->modes;
    switch (pname) {
    // Colour buffer.
    case GL_ALPHA_TEST_REF: h.r(st.raster.alphaReference); return true;
    case GL_AUX_BUFFERS: h.i(modes.numAuxBuffers); return true;
    case GL_DRAW_BUFFER: h.i(GLint(st.raster.drawBufferReturn)); return true;
    case GL_READ_BUFFER: h.i(GLint(st.pixel.readBufferReturn)); return true;
    case GL_SCISSOR_BOX:
        h.i(st.scissor.x);
        h.i(st.scissor.y);
        h.i(st.scissor.width);
        h.i(st.scissor.height);
        return true;
    case GL_INDEX_CLEAR_VALUE: h.r(st.raster.clearIndex); return true;
    // The mask is returned as a bit pattern in a GLint, so a mask with all 32 bits set reads as -1
    // to an integer caller.
    case GL_INDEX_WRITEMASK: h.i(GLint(st.raster.writeMask)); return true;
    case GL_COLOR_CLEAR_VALUE:
        h.normalised(st.raster.clear.r);
        h.normalised(st.raster.clear.g);
        h.normalised(st.raster.clear.b);
        h.normalised(st.raster.clear.a);
        return true;
    case GL_COLOR_WRITEMASK:
        h.b(st.raster.rMask);
        h.b(st.raster.gMask);
        h.b(st.raster.bMask);
        h.b(st.raster.aMask);
        return true;
    case GL_INDEX_MODE: h.b(modes.colorIndexMode); return true;
    case GL_RGBA_MODE: h.b(modes.rgbMode); return true;
    case GL_DOUBLEBUFFER: h.b(modes.doubleBufferMode); return true;
    // Stereo is reported as false whatever the visual modes hold.
    case GL_STEREO: h.b(GL_FALSE); return true;

    // Hints.
    case GL_PERSPECTIVE_CORRECTION_HINT: h.i(GLint(st.hints.perspectiveCorrection)); return true;
    case GL_POINT_SMOOTH_HINT: h.i(GLint(st.hints.pointSmooth)); return true;
    case GL_LINE_SMOOTH_HINT: h.i(GLint(st.hints.lineSmooth)); return true;
    case GL_POLYGON_SMOOTH_HINT: h.i(GLint(st.hints.polygonSmooth)); return true;
    case GL_FOG_HINT: h.i(GLint(st.hints.fog)); return true;
    default: return false;
    }
}

// The pixel transfer and storage modes, and the sizes of the pixel maps; false for any other name.
bool fetchPixels(__glRenderContext *gc, GLenum pname, Held &h)
{
    const __glContextState &st = gc->state;
    switch (pname) {
    case GL_UNPACK_SWAP_BYTES: h.b(st.pixel.unpackModes.swapBytes); return true;
    case GL_UNPACK_LSB_FIRST: h.b(st.pixel.unpackModes.lsbFirst); return true;
    case GL_PACK_SWAP_BYTES: h.b(st.pixel.packModes.swapBytes); return true;
    case GL_PACK_LSB_FIRST: h.b(st.pixel.packModes.lsbFirst); return true;
    case GL_MAP_COLOR: h.b(st.pixel.mapColor); return true;
    case GL_MAP_STENCIL: h.b(st.pixel.mapStencil); return true;
    case GL_UNPACK_ROW_LENGTH: h.i(st.pixel.unpackModes.rowLength); return true;
    case GL_UNPACK_SKIP_ROWS: h.i(st.pixel.unpackModes.skipRows); return true;
    case GL_UNPACK_SKIP_PIXELS: h.i(st.pixel.unpackModes.skipPixels); return true;
    case GL_UNPACK_ALIGNMENT: h.i(st.pixel.unpackModes.alignment); return true;
    case GL_PACK_ROW_LENGTH: h.i(st.pixel.packModes.rowLength); return true;
    case GL_PACK_SKIP_ROWS: h.i(st.pixel.packModes.skipRows); return true;
    case GL_PACK_SKIP_PIXELS: h.i(st.pixel.packModes.skipPixels); return true;
    case GL_PACK_ALIGNMENT: h.i(st.pixel.packModes.alignment); return true;
    case GL_INDEX_SHIFT: h.i(st.pixel.indexShift); return true;
    case GL_INDEX_OFFSET: h.i(st.pixel.indexOffset); return true;
    case GL_RED_SCALE: h.r(st.pixel.rScale); return true;
    case GL_RED_BIAS: h.r(st.pixel.rBias); return true;
    case GL_GREEN_SCALE: h.r(st.pixel.gScale); return true;
    case GL_GREEN_BIAS: h.r(st.pixel.gBias); return true;
    case GL_BLUE_SCALE: h.r(st.pixel.bScale); return true;
    case GL_BLUE_BIAS: h.r(st.pixel.bBias); return true;
    case GL_ALPHA_SCALE: h.r(st.pixel.aScale); return true;
    case GL_ALPHA_BIAS: h.r(st.pixel.aBias); return true;
    case GL_DEPTH_SCALE: h.r(st.pixel.dScale); return true;
    case GL_DEPTH_BIAS: h.r(st.pixel.dBias); return true;
    case GL_ZOOM_X: h.r(st.pixel.zoomX); return true;
    case GL_ZOOM_Y: h.r(st.pixel.zoomY); return true;
    default: break;
    }
    // The ten size names are consecutive and follow the same order as the map names, so the offset
    // from the first one indexes the maps array. GL_PIXEL_MAP_I_TO_R_SIZE is the third name and
    // reads maps[2], the same entry getPixelMap uses for GL_PIXEL_MAP_I_TO_R.
    if (pname >= GL_PIXEL_MAP_I_TO_I_SIZE && pname <= GL_PIXEL_MAP_A_TO_A_SIZE) {
        h.i(st.pixel.maps[pname - GL_PIXEL_MAP_I_TO_I_SIZE].size);
        return true;
    }
    return false;
}

// The implementation's limits and the evaluator grids; false for any other name.
bool fetchLimits(__glRenderContext *gc, GLenum pname, Held &h)
{
    const __glContextState &st = gc->state;
    const __glVisualModes &modes = gc->modes;
    switch (pname) {
    // Implementation limits.
    case GL_MAX_EVAL_ORDER: h.i(__GL_MAX_EVAL_ORDER); return true;
    case GL_MAX_LIGHTS: h.i(__GL_MAX_LIGHTS); return true;
    case GL_MAX_CLIP_PLANES: h.i(__GL_MAX_CLIP_PLANES); return true;
    case GL_MAX_TEXTURE_SIZE: h.i(__GL_MAX_TEXTURE_SIZE); return true;
    case GL_MAX_PIXEL_MAP_TABLE: h.i(65536); return true;
    case GL_MAX_ATTRIB_STACK_DEPTH: h.i(__GL_MAX_ATTRIB_STACK_DEPTH); return true;
    case GL_MAX_MODELVIEW_STACK_DEPTH: h.i(__GL_MAX_MODELVIEW_STACK_DEPTH); return true;
    case GL_MAX_NAME_STACK_DEPTH: h.i(__GL_MAX_NAME_STACK_DEPTH); return true;
    case GL_MAX_PROJECTION_STACK_DEPTH: h.i(__GL_MAX_PROJECTION_STACK_DEPTH); return true;
    case GL_MAX_TEXTURE_STACK_DEPTH: h.i(__GL_MAX_TEXTURE_STACK_DEPTH); return true;
    case GL_MAX_VIEWPORT_DIMS:
        // One limit applies to both width and height, but the query is defined to return two
        // values, so it is appended twice.
        h.i(gc->maxViewportSize);
        h.i(gc->maxViewportSize);
        return true;
    case GL_SUBPIXEL_BITS: h.i(3); return true;
    case GL_INDEX_BITS: h.i(modes.rgbBits); return true;
    case GL_RED_BITS: h.i(modes.redBits); return true;
    case GL_GREEN_BITS: h.i(modes.greenBits); return true;
    case GL_BLUE_BITS: h.i(modes.blueBits); return true;
    case GL_ALPHA_BITS: h.i(modes.alphaBits); return true;
    // The element size is turned into bits by the factor 8: a size of 2 reports 16, and a size of
    // 0 reports 0. The stencil depth is derived the same way.
    case GL_DEPTH_BITS: h.i(8 * gc->depthBuffer.header.elementSize); return true;
    case GL_STENCIL_BITS: h.i(8 * gc->stencilBuffer.header.elementSize); return true;
    case GL_ACCUM_RED_BITS:
    case GL_ACCUM_GREEN_BITS:
    case GL_ACCUM_BLUE_BITS:
    // All four accumulation channels report a fixed 16, independent of the visual modes.
    case GL_ACCUM_ALPHA_BITS: h.i(16); return true;
    case GL_NAME_STACK_DEPTH:
        // As with the attribute stack, the top pointer is one past the last name, so an empty or
        // null stack reports 0.
        h.i(gc->select.nameStackTop ? GLint(gc->select.nameStackTop - gc->select.nameStack) : 0);
        return true;

    // Evaluator grids.
    case GL_MAP1_GRID_DOMAIN:
        h.r(st.evaluator.grid1.start);
        h.r(st.evaluator.grid1.finish);
        return true;
    case GL_MAP1_GRID_SEGMENTS: h.i(st.evaluator.grid1.n); return true;
    case GL_MAP2_GRID_DOMAIN:
        // The first direction's start and finish come before the second's, matching the order of
        // the segment counts n and m below.
        h.r(st.evaluator.grid2.start1);
        h.r(st.evaluator.grid2.finish1);
        h.r(st.evaluator.grid2.start2);
        h.r(st.evaluator.grid2.finish2);
        return true;
    case GL_MAP2_GRID_SEGMENTS:
        h.i(st.evaluator.grid2.n);
        h.i(st.evaluator.grid2.m);
        return true;
    default: return false;
    }
}

// Fills `h` for one parameter, asking each group of names in turn; false
// for an unknown name.
bool fetch(__glRenderContext *gc, GLenum pname, Held &h)
{
    // Capabilities are asked first, and their current state comes from the same function that
    // serves glIsEnabled, so the two queries cannot disagree.
    if (isCapability(gc, pname)) {
        h.b(GLboolean(__glim_IsEnabled(pname)));
        return true;
    }
    // The chain stops at the first group that knows the name. A group that returns false has
    // appended nothing, so the next one still starts with an empty Held; a new case must keep to
    // that, or stray values would be sent to the caller.
    return fetchCurrent(gc, pname, h) || fetchPrimitives(gc, pname, h) || fetchLightingAndTests(gc, pname, h) ||
           fetchTransform(gc, pname, h) || fetchColourBuffer(gc, pname, h) || fetchPixels(gc, pname, h) ||
           fetchLimits(gc, pname, h);
}

// The texture record and parameter block of a target, or null.
__glTextureRecord *textureOf(__glRenderContext *gc, GLenum target)
{
    if (target == GL_TEXTURE_1D) {
        return &gc->texture1D;
    }
    if (target == GL_TEXTURE_2D) {
        return &gc->texture2D;
    }
    return nullptr;
}

// Returns a pointer into the context's own state, not a copy. Null marks a coordinate name outside
// S, T, R and Q, which getTexGen turns into GL_INVALID_ENUM.
__glTextureCoordState *texGenOf(__glRenderContext *gc, GLenum coord)
{
    switch (coord) {
    case GL_S: return &gc->state.texture.s;
    case GL_T: return &gc->state.texture.t;
    case GL_R: return &gc->state.texture.r;
    case GL_Q: return &gc->state.texture.q;
    default: return nullptr;
    }
}

} // namespace

extern "C" {

// Converts count values from the held kind to the caller's kind. Each value is first worked out in
// real, integer and boolean form by the rules of its held kind, and the caller's kind then selects
// one. An unrecognised kind on either side returns at the first value, leaving dst untouched.
void __glConvertResult(__glRenderContext *gc, GLint heldKind, const void *src, GLint callerKind, void *dst, GLint count)
{
    const __glColorBuffer &f = gc->front;
    // The reciprocals of the front buffer's scales, in the order r, g, b, a, so that a scaled
    // colour can be brought back to its unscaled range by multiplication.
    const double inv[4] = {f.oneOverRedScale, f.oneOverGreenScale, f.oneOverBlueScale, f.oneOverAlphaScale};
    for (GLint k = 0; k < count; k++) {
        double value = 0.0; // the value for float and double callers
        GLint ivalue = 0;
        GLboolean bvalue = 0;
        switch (heldKind) {
        case __GL_FLOAT: {
            GLfloat v = static_cast<const GLfloat *>(src)[k];
            value = v;
            ivalue = roundReal(v);
            // The boolean is taken from the unrounded value: 0.25 is 0 as an integer but true as a
            // boolean.
            bvalue = v != 0.0f;
            break;
        }
        case __GL_INT32: {
            GLint v = static_cast<const GLint *>(src)[k];
            value = v;
            ivalue = v;
            bvalue = v != 0;
            break;
        }
        case __GL_BOOLEAN: {
            GLboolean v = static_cast<const GLboolean *>(src)[k];
            value = v ? 1.0 : 0.0;
            ivalue = v;
            bvalue = v != 0;
            break;
        }
        case __GL_COLOR: {
            GLfloat v = static_cast<const GLfloat *>(src)[k];
            value = v;
            ivalue = normalisedToInt(v);
            bvalue = v != 0.0f;
            break;
        }
        case __GL_SCOLOR: {
            GLfloat v = static_cast<const GLfloat *>(src)[k];
            // The low two bits of the index select the channel, which relies on scaled colours
            // arriving in groups of four. With a red scale of 255, a stored 127.5 becomes about
            // 0.5 before it is spread over the integer range.
            value = double(v) * inv[k & 3];
            ivalue = normalisedToInt(value);
            // A scale does not change whether a component is zero, so the stored value can be
            // tested directly.
            bvalue = v != 0.0f;
            break;
        }
        default: return;
        }
        switch (callerKind) {
        case __GL_FLOAT32: static_cast<GLfloat *>(dst)[k] = GLfloat(value); break;
        case __GL_FLOAT64: static_cast<GLdouble *>(dst)[k] = value; break;
        case __GL_INT32: static_cast<GLint *>(dst)[k] = ivalue; break;
        case __GL_BOOLEAN: static_cast<GLboolean *>(dst)[k] = bvalue; break;
        default: return;
        }
    }
}

// Common path of the four glGet entry points, which differ only in callerKind. The values are
// gathered in a local Held and converted afterwards, so an unknown name sets GL_INVALID_ENUM and
// leaves the caller's memory unwritten. The result pointer must have room for as many values as
// the parameter produces.
void __glDoGet(GLenum pname, void *result, GLint callerKind)
{
    // The macro supplies the gc variable used below, and it can return early, so nothing may be
    // written to the result before it.
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    Held h;
    if (!fetch(gc, pname, h)) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    __glConvertResult(gc, h.kind, h.data(), callerKind, result, h.n);
}

void __glim_GetBooleanv(GLenum pname, GLboolean *params)
{
    __glDoGet(pname, params, __GL_BOOLEAN);
}

void __glim_GetIntegerv(GLenum pname, GLint *params)
{
    __glDoGet(pname, params, __GL_INT32);
}

void __glim_GetFloatv(GLenum pname, GLfloat *params)
{
    __glDoGet(pname, params, __GL_FLOAT32);
}

void __glim_GetDoublev(GLenum pname, GLdouble *params)
{
    __glDoGet(pname, params, __GL_FLOAT64);
}

// Fetches the context directly instead of using the setup macro, because the null context and a
// call between glBegin and glEnd each need their own answer here.
GLenum __glim_GetError(void)
{
    __glRenderContext *gc = __gl.context;
    // The code is read before the reset, so a second call returns GL_NO_ERROR unless something has
    // failed in between.
    GLenum code = gc->errorCode;
    gc->errorCode = GL_NO_ERROR;
    if (gc == &__glNullContext) {
        // The null context always answers 0, and its error is set again each time, so the reset
        // above never leaves it without one.
        __glNullContext.errorCode = GL_INVALID_OPERATION;
        return 0;
    }
    // Between glBegin and glEnd the query is itself an error: it is recorded for a later call, and
    // 0 is returned in place of a code.
    if (!__GL_OUTSIDE_BEGIN(gc)) {
        __glSetError(gc, GL_INVALID_OPERATION);
        return 0;
    }
    return code;
}

// Returns the context's own string, which the caller must neither modify nor free. An unknown name
// sets GL_INVALID_ENUM and yields null.
const GLubyte *__glim_GetString(GLenum name)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN(nullptr);
    switch (name) {
    case GL_VENDOR: return gc->vendor;
    case GL_RENDERER: return gc->renderer;
    case GL_VERSION: return gc->version;
    case GL_EXTENSIONS: return gc->extensions;
    default: __glSetError(gc, GL_INVALID_ENUM); return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Texture environment, generation and parameters.

void __glim_GetTexEnvfv(GLenum target, GLenum pname, GLfloat *params)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (target != GL_TEXTURE_ENV) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    switch (pname) {
    case GL_TEXTURE_ENV_MODE: params[0] = GLfloat(GLuint(gc->state.texture.env.mode)); break;
    case GL_TEXTURE_ENV_COLOR: __glUnScaleColorf(gc, params, &gc->state.texture.env.color); break;
    default: __glSetError(gc, GL_INVALID_ENUM); break;
    }
}

// Integer counterpart of the query above: the same checks and the same order, but the colour goes
// through the integer form of the unscaling helper.
void __glim_GetTexEnviv(GLenum target, GLenum pname, GLint *params)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (target != GL_TEXTURE_ENV) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    switch (pname) {
    case GL_TEXTURE_ENV_MODE: params[0] = GLint(gc->state.texture.env.mode); break;
    case GL_TEXTURE_ENV_COLOR: __glUnScaleColori(gc, params, &gc->state.texture.env.color); break;
    default: __glSetError(gc, GL_INVALID_ENUM); break;
    }
}

} // extern "C"

namespace {

// glGetTexGen in the three forms: T receives the values.
template <typename T>
void getTexGen(GLenum coord, GLenum pname, T *params)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glTextureCoordState *tc = texGenOf(gc, coord);
    if (!tc) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    const __glCoord *plane;
    switch (pname) {
    // A mode is a single value and returns at once. The two plane cases only select a source and
    // share the four-component copy below.
    case GL_TEXTURE_GEN_MODE: params[0] = T(GLuint(tc->mode)); return;
    case GL_OBJECT_PLANE: plane = &tc->objectPlaneEquation; break;
    case GL_EYE_PLANE: plane = &tc->eyePlaneEquation; break;
    default: __glSetError(gc, GL_INVALID_ENUM); return;
    }
    // Integers truncate toward zero; floats copy; doubles widen.
    params[0] = T(plane->x);
    params[1] = T(plane->y);
    params[2] = T(plane->z);
    params[3] = T(plane->w);
}

// Serves the float and integer forms. Wrap modes and filters are returned as enumerant values, and
// only the border colour has four components.
template <typename T>
void getTexParameter(GLenum target, GLenum pname, T *params)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glTextureRecord *tex = textureOf(gc, target);
    if (!tex) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    const __glTextureParamState &p = tex->params;
    switch (pname) {
    case GL_TEXTURE_WRAP_S: params[0] = T(GLuint(p.sWrapMode)); return;
    case GL_TEXTURE_WRAP_T: params[0] = T(GLuint(p.tWrapMode)); return;
    case GL_TEXTURE_MIN_FILTER: params[0] = T(GLuint(p.minFilter)); return;
    case GL_TEXTURE_MAG_FILTER: params[0] = T(GLuint(p.magFilter)); return;
    case GL_TEXTURE_BORDER_COLOR: {
        const GLfloat c[4] = {p.borderColor.r, p.borderColor.g, p.borderColor.b, p.borderColor.a};
        for (int k = 0; k < 4; k++) {
            // The border colour is stored unscaled, so no scale is divided out. Integer callers
            // get the -1..1 range spread over the GLint range, as in glGetIntegerv, while float
            // callers get the stored components.
            if constexpr (std::is_same_v<T, GLint>) {
                params[k] = normalisedToInt(c[k]);
            } else {
                params[k] = T(c[k]);
            }
        }
        return;
    }
    default: __glSetError(gc, GL_INVALID_ENUM); return;
    }
}

// Checks run in the order target, level, name. A level outside 0 to __GL_MAX_TEXTURE_LEVELS - 1 is
// a bad number and sets GL_INVALID_VALUE; the other two set GL_INVALID_ENUM. The level check must
// precede the indexing of tex->level.
template <typename T>
void getTexLevelParameter(GLenum target, GLint level, GLenum pname, T *params)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glTextureRecord *tex = textureOf(gc, target);
    if (!tex) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    if (level < 0 || level >= __GL_MAX_TEXTURE_LEVELS) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    const __glMipmapLevel &lp = tex->level[level];
    switch (pname) {
    case GL_TEXTURE_WIDTH: params[0] = T(lp.width); return;
    case GL_TEXTURE_HEIGHT: params[0] = T(lp.height); return;
    case GL_TEXTURE_COMPONENTS: params[0] = T(lp.components); return;
    case GL_TEXTURE_BORDER: params[0] = T(lp.border); return;
    default: __glSetError(gc, GL_INVALID_ENUM); return;
    }
}

// glGetLight: colours unscaled, other values as stored (integers truncate).
template <typename T>
void getLight(GLenum light, GLenum pname, T *params)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (light < GL_LIGHT0 || light >= GL_LIGHT0 + __GL_MAX_LIGHTS) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    // Light names are consecutive, so GL_LIGHT0 + 3 selects source[3]. The range check above keeps
    // the index inside the array.
    const __glLightSource &ls = gc->state.light.source[light - GL_LIGHT0];
    const __glColor *color = nullptr;
    switch (pname) {
    case GL_AMBIENT: color = &ls.ambient; break;
    case GL_DIFFUSE: color = &ls.diffuse; break;
    case GL_SPECULAR: color = &ls.specular; break;
    case GL_POSITION:
        // The position is returned as held in positionEye, with no transform on the way out.
        params[0] = T(ls.positionEye.x);
        params[1] = T(ls.positionEye.y);
        params[2] = T(ls.positionEye.z);
        params[3] = T(ls.positionEye.w);
        return;
    case GL_SPOT_DIRECTION:
        params[0] = T(ls.direction.x);
        params[1] = T(ls.direction.y);
        params[2] = T(ls.direction.z);
        return;
    case GL_SPOT_EXPONENT: params[0] = T(ls.spotExponent); return;
    case GL_SPOT_CUTOFF: params[0] = T(ls.spotCutoff); return;
    case GL_CONSTANT_ATTENUATION: params[0] = T(ls.constantAttenuation); return;
    case GL_LINEAR_ATTENUATION: params[0] = T(ls.linearAttenuation); return;
    case GL_QUADRATIC_ATTENUATION: params[0] = T(ls.quadraticAttenuation); return;
    default: __glSetError(gc, GL_INVALID_ENUM); return;
    }
    // Only the three colour cases get this far, because the others return inside the switch, so
    // color is never null here. The choice has to be made at compile time: with an ordinary if,
    // both calls would be compiled and one would receive a pointer of the wrong type.
    if constexpr (std::is_same_v<T, GLint>) {
        __glUnScaleColori(gc, params, color);
    } else {
        __glUnScaleColorf(gc, params, color);
    }
}

// Works as getLight does: colour cases set a pointer and share the unscaling at the end, and the
// remaining cases return directly. Only one face can be asked for, so GL_FRONT_AND_BACK is
// rejected with GL_INVALID_ENUM.
template <typename T>
void getMaterial(GLenum face, GLenum pname, T *params)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    const __glMaterial *m;
    if (face == GL_FRONT) {
        m = &gc->state.light.front;
    } else if (face == GL_BACK) {
        m = &gc->state.light.back;
    } else {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    const __glColor *color = nullptr;
    switch (pname) {
    case GL_AMBIENT: color = &m->ambient; break;
    case GL_DIFFUSE: color = &m->diffuse; break;
    case GL_SPECULAR: color = &m->specular; break;
    case GL_EMISSION: color = &m->emissive; break;
    case GL_SHININESS: params[0] = T(m->specularExponent); return;
    case GL_COLOR_INDEXES:
        // The indices are returned in the order ambient, diffuse, specular.
        params[0] = T(m->ambientIndex);
        params[1] = T(m->diffuseIndex);
        params[2] = T(m->specularIndex);
        return;
    default: __glSetError(gc, GL_INVALID_ENUM); return;
    }
    if constexpr (std::is_same_v<T, GLint>) {
        __glUnScaleColori(gc, params, color);
    } else {
        __glUnScaleColorf(gc, params, color);
    }
}

// Returns the coefficients, orders or domain of an evaluator map. The coefficient query writes as
// many values as the map holds, so the caller needs the orders first to size its buffer.
template <typename T>
void getMap(GLenum target, GLenum query, T *v)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // The number of values per control point, negative when the target is not an evaluator map.
    // This check is what keeps the array indices derived from the target below in range.
    const GLint k = __glEvalComputeK(target);
    if (k < 0) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    const __glEvaluatorState &ev = gc->eval;
    // The one-dimensional names all lie below the two-dimensional ones, so a single comparison is
    // enough to separate them once the target is known to be valid.
    if (target <= GL_MAP1_VERTEX_4) {
        const GLint i = GLint(target - GL_MAP1_COLOR_4);
        const __glEval1Map &m = ev.eval1[i];
        switch (query) {
        case GL_COEFF:
            // A map without stored data writes nothing and sets no error. Otherwise the points are
            // contiguous: order 4 with 3 values per point copies 12 values.
            if (ev.eval1Data[i]) {
                for (GLint j = 0; j < m.order * k; j++) {
                    v[j] = T(ev.eval1Data[i][j]);
                }
            }
            return;
        case GL_ORDER: v[0] = T(m.order); return;
        case GL_DOMAIN:
            v[0] = T(m.u1);
            v[1] = T(m.u2);
            return;
        default: break;
        }
    } else {
        const GLint i = GLint(target - GL_MAP2_COLOR_4);
        const __glEval2Map &m = ev.eval2[i];
        switch (query) {
        case GL_COEFF:
            if (ev.eval2Data[i]) {
                // The count is the product of both orders and the values per point: orders 3 and 4
                // with 3 values each copy 36, in storage order.
                for (GLint j = 0; j < m.majorOrder * m.minorOrder * k; j++) {
                    v[j] = T(ev.eval2Data[i][j]);
                }
            }
            return;
        case GL_ORDER:
            v[0] = T(m.majorOrder);
            v[1] = T(m.minorOrder);
            return;
        case GL_DOMAIN:
            v[0] = T(m.u1);
            v[1] = T(m.u2);
            v[2] = T(m.v1);
            v[3] = T(m.v2);
            return;
        default: break;
        }
    }
    // Reached only when the query name matched no case in either branch, since every handled case
    // returns.
    __glSetError(gc, GL_INVALID_ENUM);
}

// Pixel maps: Conv turns an integer entry or a real entry into the result.
template <typename T, typename FromInt, typename FromReal>
void getPixelMap(GLenum map, T *values, FromInt fromInt, FromReal fromReal)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (map < GL_PIXEL_MAP_I_TO_I || map > GL_PIXEL_MAP_A_TO_A) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    // The map names are consecutive, so the offset indexes the same maps array that fetchPixels
    // reads the sizes from.
    const __glPixelMap &pm = gc->state.pixel.maps[map - GL_PIXEL_MAP_I_TO_I];
    // A map without a table is not an error; values is simply left unwritten.
    if (!pm.table) {
        return;
    }
    // The table is untyped, and the map name decides how it must be read. Index-to-index and
    // stencil-to-stencil maps hold GLint entries and the others GLfloat, so reading one as the
    // other would return meaningless bits.
    const bool integer = map == GL_PIXEL_MAP_I_TO_I || map == GL_PIXEL_MAP_S_TO_S;
    for (GLint j = 0; j < pm.size; j++) {
        if (integer) {
            values[j] = fromInt(static_cast<const GLint *>(pm.table)[j]);
        } else {
            values[j] = fromReal(static_cast<const GLfloat *>(pm.table)[j]);
        }
    }
}

// Unsigned conversion of a real entry: truncation, saturating at the ends.
template <typename U>
U realToUnsigned(double x)
{
    // The outer cast is needed for narrow types: ~ promotes a GLushort to int and gives -1, and
    // casting back gives 65535.
    const double hi = double(U(~U(0)));
    // Written as a negated comparison so that NaN, which fails every comparison, returns 0
    // together with zero and the negative values.
    if (!(x > 0.0)) {
        return 0;
    }
    if (x >= hi) {
        return U(~U(0));
    }
    return U(x);
}

} // namespace

extern "C" {

// The pointer type of params selects the template instance, so each of these entry points only
// forwards its arguments; checks and error reporting happen in the template.
void __glim_GetTexGenfv(GLenum coord, GLenum pname, GLfloat *params)
{
    getTexGen(coord, pname, params);
}

void __glim_GetTexGendv(GLenum coord, GLenum pname, GLdouble *params)
{
    getTexGen(coord, pname, params);
}

void __glim_GetTexGeniv(GLenum coord, GLenum pname, GLint *params)
{
    getTexGen(coord, pname, params);
}

void __glim_GetTexParameterfv(GLenum target, GLenum pname, GLfloat *params)
{
    getTexParameter(target, pname, params);
}

void __glim_GetTexParameteriv(GLenum target, GLenum pname, GLint *params)
{
    getTexParameter(target, pname, params);
}

void __glim_GetTexLevelParameterfv(GLenum target, GLint level, GLenum pname, GLfloat *params)
{
    getTexLevelParameter(target, level, pname, params);
}

void __glim_GetTexLevelParameteriv(GLenum target, GLint level, GLenum pname, GLint *params)
{
    getTexLevelParameter(target, level, pname, params);
}

void __glim_GetClipPlane(GLenum plane, GLdouble *equation)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (plane < GL_CLIP_PLANE0 || plane >= GL_CLIP_PLANE0 + __GL_MAX_CLIP_PLANES) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    // The coefficients are taken from eyeClipPlanes as stored and widened to double, with no
    // transform back to the coordinates in which the plane was given.
    const __glCoord &p = gc->state.transform.eyeClipPlanes[plane - GL_CLIP_PLANE0];
    equation[0] = p.x;
    equation[1] = p.y;
    equation[2] = p.z;
    equation[3] = p.w;
}

void __glim_GetLightfv(GLenum light, GLenum pname, GLfloat *params)
{
    getLight(light, pname, params);
}

void __glim_GetLightiv(GLenum light, GLenum pname, GLint *params)
{
    getLight(light, pname, params);
}

void __glim_GetMaterialfv(GLenum face, GLenum pname, GLfloat *params)
{
    getMaterial(face, pname, params);
}

void __glim_GetMaterialiv(GLenum face, GLenum pname, GLint *params)
{
    getMaterial(face, pname, params);
}

void __glim_GetMapfv(GLenum target, GLenum query, GLfloat *v)
{
    getMap(target, query, v);
}

void __glim_GetMapdv(GLenum target, GLenum query, GLdouble *v)
{
    getMap(target, query, v);
}

void __glim_GetMapiv(GLenum target, GLenum query, GLint *v)
{
    getMap(target, query, v);
}

void __glim_GetPixelMapfv(GLenum map, GLfloat *values)
{
    getPixelMap(
        map, values, [](GLint i) { return GLfloat(i); }, [](GLfloat f) { return f; });
}

void __glim_GetPixelMapuiv(GLenum map, GLuint *values)
{
    // Integer entries are reinterpreted, so -1 becomes 4294967295. Real entries are multiplied and
    // truncated: 0.5 gives 2147482500 and 1.0 gives 4294965000; larger products saturate at
    // 4294967295, and negative ones give 0.
    getPixelMap(
        map, values, [](GLint i) { return GLuint(i); },
        [](GLfloat f) { return realToUnsigned<GLuint>(double(f) * 4294965000.0); });
}

void __glim_GetPixelMapusv(GLenum map, GLushort *values)
{
    // Integer entries keep their low 16 bits, so 65537 becomes 1. Real entries map 1.0 to 65535
    // and 0.5 to 32767, the fraction of 32767.5 being dropped.
    getPixelMap(
        map, values, [](GLint i) { return GLushort(i); },
        [](GLfloat f) { return realToUnsigned<GLushort>(double(f) * 65535.0); });
}

// The stipple as a 32 x 32 GL_COLOR_INDEX / GL_BITMAP image under the pack
// parameters: rows of 32 bits, most significant bit first unless
// GL_PACK_LSB_FIRST; row length, skips and alignment as for any bitmap.
void __glim_GetPolygonStipple(GLubyte *mask)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    const __glPixelStoreModes &pk = gc->state.pixel.packModes;
    const GLint width = 32, height = 32;
    // A row length of zero, the GL default, means the rows are as wide as the image itself.
    const GLint rowLength = pk.rowLength > 0 ? pk.rowLength : width;
    const GLint align = pk.alignment > 0 ? pk.alignment : 1;
    // Bits are rounded up to whole bytes and then to the alignment. A row length of 40 needs 5
    // bytes and occupies 8 with alignment 4, while the default 32 fits exactly in 4.
    GLint rowBytes = (rowLength + 7) / 8;
    rowBytes = (rowBytes + align - 1) / align * align;
    const GLubyte *pattern = gc->state.polygonStipple.stipple;
    for (GLint row = 0; row < height; row++) {
        // Skipped rows shift the start by whole padded rows, so mask must cover skipRows + 32 rows
        // of rowBytes each, not just the 128 bytes of the pattern.
        GLubyte *line = mask + size_t(row + pk.skipRows) * size_t(rowBytes);
        for (GLint col = 0; col < width; col++) {
            GLint bitIndex = row * 32 + col;
            // The stored pattern is packed at 4 bytes a row with the most significant bit first,
            // whatever the pack modes say. Row 1, column 9 is bit 41: byte 5, shifted right by 6.
            GLint on = (pattern[bitIndex / 8] >> (7 - (col % 8))) & 1;
            // The skip is applied in bits, so the output need not start on a byte boundary. With
            // skipPixels 3, column 6 lands on x = 9: byte 1, mask 0x40, or 0x02 when the least
            // significant bit comes first.
            GLint x = col + pk.skipPixels;
            GLubyte bit = pk.lsbFirst ? GLubyte(1u << (x % 8)) : GLubyte(0x80u >> (x % 8));
            // Each bit is set or cleared on its own, so bits of the caller's buffer that belong to
            // skipped pixels or row padding keep their values.
            if (on) {
                line[x / 8] |= bit;
            } else {
                line[x / 8] &= GLubyte(~bit);
            }
        }
    }
}

} // extern "C"
