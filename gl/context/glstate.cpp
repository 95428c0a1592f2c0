// Raster-operation state (alpha test, blending, clears, masks, draw buffer,
// logic op, render mode), capabilities and hints.
#include "glcontext.h"

#include <cmath>
#include <cstdio>

namespace {

// Holds the GL entry points that change raster-operation state, capabilities and hints, together
// with the table that maps a capability to its storage. A setter typically validates its
// arguments, stores them in gc->state, writes a trace line, marks a dirty word and bit, and then
// runs __glPickAll so that procedures are chosen again for the new state. The clear values and
// glClear skip that last step. Enable, Disable and IsEnabled share lookupCap, which gives the flag
// and dirty bit of a capability and names the extra work it needs; culling has a shorter path of
// its own. Hooks in gc->procs may be null, so they are tested before they are called.
inline void callProc(__glProc p, __glRenderContext *gc)
{
    if (p) {
        p(gc);
    }
}

// The colour-buffer clear values follow the clear colour in RGBA mode.
void scaleClearColor(__glRenderContext *gc)
{
    // The scales are read from the front buffer only, and the result goes to both buffers. The
    // front scales must therefore be set before this runs, and they have to suit the back buffer
    // too.
    const __glColorBuffer &f = gc->front;
    const __glColor &c = gc->state.raster.clear;
    __glColor scaled;
    // The product of two floats is exact in double, so the value is rounded just once, on the way
    // back to float. With a clear value of 0.5 and a scale of 255 the stored channel is 127.5.
    scaled.r = GLfloat(double(c.r) * double(f.redScale));
    scaled.g = GLfloat(double(c.g) * double(f.greenScale));
    scaled.b = GLfloat(double(c.b) * double(f.blueScale));
    scaled.a = GLfloat(double(c.a) * double(f.alphaScale));
    gc->front.clearColor = scaled;
    gc->back.clearColor = scaled;
}

} // namespace

extern "C" {

// ---------------------------------------------------------------------------
// Raster-operation state.

void __glim_AlphaFunc(GLenum func, GLfloat ref)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // The eight comparison functions are consecutive enum values from GL_NEVER to GL_ALWAYS, so a
    // range test covers them.
    if (func < GL_NEVER || func > GL_ALWAYS) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    gc->state.raster.alphaFunction = func;
    // The reference is clamped to 0..1 before it is stored: a ref of 1.5 is kept as 1, and one of
    // -0.2 as 0.
    gc->state.raster.alphaReference = __glClamp01(ref);
    __glTrace("FLGSET_ALPHA_FUNC\t;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_RASTER_OPS, __GL_DIRTY_ALPHA_FUNC);
    __glPickAll(gc);
}

void __glim_BlendFunc(GLenum sfactor, GLenum dfactor)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // The two factor lists differ: the source may use the destination colour and
    // GL_SRC_ALPHA_SATURATE but not the source colour, and the destination may use the source
    // colour but not its own. Do not merge the two switches.
    switch (sfactor) {
    case GL_ZERO:
    case GL_ONE:
    case GL_SRC_ALPHA:
    case GL_ONE_MINUS_SRC_ALPHA:
    case GL_DST_ALPHA:
    case GL_ONE_MINUS_DST_ALPHA:
    case GL_DST_COLOR:
    case GL_ONE_MINUS_DST_COLOR:
    case GL_SRC_ALPHA_SATURATE: break;
    default: __glSetError(gc, GL_INVALID_ENUM); return;
    }
    switch (dfactor) {
    case GL_ZERO:
    case GL_ONE:
    case GL_SRC_COLOR:
    case GL_ONE_MINUS_SRC_COLOR:
    case GL_SRC_ALPHA:
    case GL_ONE_MINUS_SRC_ALPHA:
    case GL_DST_ALPHA:
    case GL_ONE_MINUS_DST_ALPHA: break;
    default: __glSetError(gc, GL_INVALID_ENUM); return;
    }
    // Stored only once both factors have passed, so a call with one bad factor leaves the old pair
    // whole.
    gc->state.raster.blendSrc = sfactor;
    gc->state.raster.blendDst = dfactor;
    __glTrace("FLGSET_BLEND_FUNC;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_COLOR_BUFFER, __GL_DIRTY_BLEND_FUNC);
    __glPickAll(gc);
}

void __glim_Clear(GLbitfield mask)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glDrawnOutOfOrder(gc);
    // In feedback and selection mode no pixels are written, so the clear ends here, before a dirty
    // bit is set or a buffer touched.
    if (gc->renderMode != GL_RENDER) {
        return;
    }
    if (mask & ~GLbitfield(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_ACCUM_BUFFER_BIT)) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    // The dirty bits are spread over the words of the related state: colour and accumulation go to
    // the colour-buffer word, stencil to the fog and stencil word, depth to the view word. They
    // are set before clearBuffers runs.
    if (mask & GL_COLOR_BUFFER_BIT) {
        __glTrace("glClear(GL_COLOR_BUFFER_BIT);\n");
        __GL_MARK_DIRTY(gc, __GL_DIRTY_COLOR_BUFFER, __GL_DIRTY_CLEAR_COLOR_BUFFER);
    }
    if (mask & GL_ACCUM_BUFFER_BIT) {
        __glTrace("glClear(GL_ACCUM_BUFFER_BIT);\n");
        __GL_MARK_DIRTY(gc, __GL_DIRTY_COLOR_BUFFER, __GL_DIRTY_CLEAR_ACCUM);
    }
    if (mask & GL_STENCIL_BUFFER_BIT) {
        __glTrace("glClear(GL_STENCIL_BUFFER_BIT);\n");
        __GL_MARK_DIRTY(gc, __GL_DIRTY_FOG_STENCIL, __GL_DIRTY_CLEAR_STENCIL);
    }
    if (mask & GL_DEPTH_BUFFER_BIT) {
        __glTrace("glClear(GL_DEPTH_BUFFER_BIT);\n");
        __GL_MARK_DIRTY(gc, __GL_DIRTY_VIEW, __GL_DIRTY_CLEAR_DEPTH);
    }
    // One call receives the whole mask, so the hook decides how to combine the buffers. It is
    // called for a mask of 0 as well.
    if (gc->procs.clearBuffers) {
        gc->procs.clearBuffers(gc, mask);
    }
    // afterPrimitive follows a clear only when the colour buffer was among those cleared; a clear
    // of depth alone does not reach it.
    if (mask & GL_COLOR_BUFFER_BIT) {
        callProc(gc->procs.afterPrimitive, gc);
    }
}

void __glim_ClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glColor &c = gc->state.raster.clear;
    // The clamped values are what the state keeps, and scaleClearColor and the trace line below
    // read them from there, so the clamp has to come first.
    c.r = __glClamp01(r);
    c.g = __glClamp01(g);
    c.b = __glClamp01(b);
    c.a = __glClamp01(a);
    // In colour index mode the red channel of the buffers' clear colour holds the clear index (see
    // __glim_ClearIndex). Scaling the RGBA colour into it would overwrite that index.
    if (!gc->modes.colorIndexMode) {
        scaleClearColor(gc);
    }
    __glTrace("glClearColor(%f, %f, %f, %f);\n", c.r, c.g, c.b, c.a);
    __GL_MARK_DIRTY(gc, __GL_DIRTY_COLOR_BUFFER, __GL_DIRTY_CLEAR_COLOR);
}

void __glim_ClearIndex(GLfloat c)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    const GLuint indexMask = gc->front.indexMask;
    // Fixed point with 4 fraction bits, the integer part limited to the
    // index bits.  Values beyond the integer range saturate.
    double fixed = std::trunc(double(c) * 16.0);
    GLint ifixed;
    // Only a NaN differs from itself. It is caught first because converting a NaN to an integer is
    // undefined; the two range tests after it guard the same conversion against large values.
    if (!(fixed == fixed)) {
        ifixed = 0;
    } else if (fixed >= 2147483647.0) {
        ifixed = 2147483647;
    } else if (fixed <= -2147483648.0) {
        ifixed = -2147483647 - 1;
    } else {
        ifixed = GLint(fixed);
    }
    // The mask keeps the index bits and the 4 fraction bits, so an index that is too large wraps.
    // With an indexMask of 255, 300.5 becomes 4808 in fixed point, 712 after the mask, and 44.5 as
    // the stored index; -1 becomes 255.
    ifixed = GLint(GLuint(ifixed) & ((indexMask << 4) | 15u));
    GLfloat index = GLfloat(ifixed) / 16.0f;
    gc->state.raster.clearIndex = index;
    // The buffers take the index only in colour index mode. In RGBA mode their clear colour stays
    // as scaleClearColor left it, and only the context state changes.
    if (gc->modes.colorIndexMode) {
        gc->front.clearColor.r = index;
        gc->back.clearColor.r = index;
        gc->front.clearIndex = index;
        gc->back.clearIndex = index;
    }
    // The colour of the index, looked up in the colormap of the current
    // window and brought from the colormap's 16-bit range into 0..1 like
    // every other clear colour; with no colormap the red, green and blue
    // become 0.
    const double rounded = double(c) + 0.5;
    GLuint pixel = 0;
    // The pixel for the lookup is rounded to the nearest and clamped, where the stored index above
    // keeps its fraction and wraps. With an indexMask of 255, 5.75 looks up pixel 6 and 300.5
    // looks up pixel 255. Negative values and NaN fail both tests and leave pixel 0.
    if (rounded >= double(indexMask)) {
        pixel = indexMask;
    } else if (rounded >= 1.0) {
        pixel = GLuint(rounded);
    }
    // This is the same clear colour that __glim_ClearColor sets, so whichever of the two was
    // called last decides its value.
    __glColor &cc = gc->state.raster.clear;
    GLuint rgb[3];
    if (__glXQueryIndexColor(gc, pixel, rgb)) {
        cc.r = GLfloat(double(rgb[0]) / 65535.0);
        cc.g = GLfloat(double(rgb[1]) / 65535.0);
        cc.b = GLfloat(double(rgb[2]) / 65535.0);
    } else {
        cc.r = cc.g = cc.b = 0.0f;
    }
    cc.a = 1.0f;
    __glTrace("FLGSET_INDEX_CLEAR_VALUE;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_COLOR_BUFFER, __GL_DIRTY_INDEX_CLEAR_VALUE);
}

void __glim_ColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glRasterState &rs = gc->state.raster;
    rs.rMask = GLboolean(r & 0xff);
    rs.gMask = GLboolean(g & 0xff);
    rs.bMask = GLboolean(b & 0xff);
    rs.aMask = GLboolean(a & 0xff);
    __glTrace("FLGSET_COLOR_MASK;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_COLOR_BUFFER, __GL_DIRTY_COLOR_MASK);
    __glPickAll(gc);
}

void __glim_DrawBuffer(GLenum mode)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glRasterState &rs = gc->state.raster;
    // Two values are kept: drawBuffer is the reduced form chosen by the switch, and
    // drawBufferReturn is the enum exactly as the caller gave it. After GL_LEFT the first is
    // GL_FRONT_AND_BACK and the second GL_LEFT. Cases that fail return before either is written.
    GLenum inUse = rs.drawBuffer;
    switch (mode) {
    case GL_NONE:
        // No colour buffer is written; depth and stencil still are.
        inUse = GL_NONE;
        break;
    case GL_FRONT_LEFT:
    case GL_FRONT: inUse = GL_FRONT; break;
    case GL_BACK_LEFT:
    case GL_BACK:
        // A single-buffered context has no back buffer to select by itself. GL_LEFT and
        // GL_FRONT_AND_BACK are accepted without this test.
        if (!gc->modes.doubleBufferMode) {
            __glSetError(gc, GL_INVALID_OPERATION);
            return;
        }
        inUse = GL_BACK;
        break;
    case GL_LEFT:
    case GL_FRONT_AND_BACK: inUse = GL_FRONT_AND_BACK; break;
    // Right buffers are valid enums but exist only with stereo, so they give GL_INVALID_OPERATION
    // where an unknown value gives GL_INVALID_ENUM.
    case GL_FRONT_RIGHT:
    case GL_BACK_RIGHT:
    case GL_RIGHT: __glSetError(gc, GL_INVALID_OPERATION); return;
    case GL_AUX0:
    case GL_AUX1:
    case GL_AUX2:
    case GL_AUX3:
        // The GL_AUXi values are consecutive, so the difference is the number of the buffer. With
        // two auxiliary buffers GL_AUX1 gives 1 and passes, while GL_AUX2 gives 2 and is refused.
        if (GLint(mode - GL_AUX0) >= gc->modes.numAuxBuffers) {
            __glSetError(gc, GL_INVALID_OPERATION);
            return;
        }
        inUse = mode;
        break;
    default: __glSetError(gc, GL_INVALID_ENUM); return;
    }
    rs.drawBuffer = inUse;
    rs.drawBufferReturn = mode;
    __glTrace("FLGSET_DRAW_BUFF;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_COLOR_BUFFER, __GL_DIRTY_DRAW_BUFF);
    __glPickAll(gc);
}

void __glim_IndexMask(GLuint mask)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // Bits beyond the index depth are dropped: with an indexMask of 255 a mask of all ones is
    // stored as 255.
    gc->state.raster.writeMask = mask & gc->front.indexMask;
    __glTrace("FLGSET_INDEX_MASK;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_COLOR_BUFFER, __GL_DIRTY_INDEX_MASK);
    __glPickAll(gc);
}

void __glim_LogicOp(GLenum opcode)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // The sixteen logic operations are consecutive enum values from GL_CLEAR to GL_SET.
    if (opcode < GL_CLEAR || opcode > GL_SET) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    gc->state.raster.logicOp = opcode;
    __glTrace("FLGSET_LOGIC_OP;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_RASTER_OPS, __GL_DIRTY_LOGIC_OP);
    __glPickAll(gc);
}

GLint __glim_RenderMode(GLenum mode)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN(0);
    if (mode != GL_RENDER && mode != GL_FEEDBACK && mode != GL_SELECT) {
        __glSetError(gc, GL_INVALID_ENUM);
        return 0;
    }
    __glTrace("FLGSET_RENDER_MODE;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_RASTER_OPS, __GL_DIRTY_RENDER_MODE);

    // The result describes the mode being left, so it must be worked out before the resets below.
    // Otherwise going from GL_FEEDBACK to GL_FEEDBACK again would return 0 in place of the count.
    GLint result = 0;
    switch (gc->renderMode) {
    // The distance between the pointers is the number of values written since the mode was
    // entered: 12 values give 12. An overflow gives -1 in both modes, and leaving GL_RENDER gives
    // 0.
    case GL_FEEDBACK: result = gc->feedback.overflow ? -1 : GLint(gc->feedback.current - gc->feedback.buffer); break;
    case GL_SELECT: result = gc->select.overflow ? -1 : gc->select.hitCount; break;
    default: break;
    }

    gc->renderMode = mode;
    __glPickAll(gc);

    if (mode == GL_FEEDBACK) {
        if (!gc->feedback.buffer) {
            __glSetError(gc, GL_INVALID_OPERATION);
        } else {
            // Entering the mode rewinds to the start of the buffer the application supplied, so
            // the earlier contents are overwritten as new values arrive.
            gc->feedback.current = gc->feedback.buffer;
            gc->feedback.overflow = GL_FALSE;
        }
    } else if (mode == GL_SELECT) {
        if (!gc->select.buffer) {
            __glSetError(gc, GL_INVALID_OPERATION);
        } else {
            gc->select.current = gc->select.buffer;
            gc->select.overflow = GL_FALSE;
            gc->select.hitPending = GL_FALSE;
            // Selection starts with an empty name stack, no hits and no depth range, so nothing
            // carries over from an earlier selection.
            gc->select.nameStackTop = gc->select.nameStack;
            gc->select.hitCount = 0;
            gc->select.hitMinZ = nullptr;
        }
    }
    return result;
}

} // extern "C"

// ---------------------------------------------------------------------------
// Capabilities.

extern "C" const char *__glCapabilityName(GLenum cap);

namespace {

// Marks the capabilities for which setting the flag is not enough. X_NONE also matters to
// setCapability: only an X_NONE capability may skip the new pick when its value is unchanged.
enum CapExtra { X_NONE, X_COLOR_MATERIAL, X_DITHER, X_SCISSOR, X_CLIP_PLANE };

// What lookupCap finds for a capability: where its value lives, which dirty word and bit announce
// a change, and which extra step follows. The flag points into the context's state, so it is valid
// only as long as the context is.
struct CapInfo {
    GLboolean *flag; // null for the clip planes
    // The bit number within enables.clipPlanes, or -1 for a capability that has a flag of its own.
    GLint clipPlane;
    GLint word;
    GLushort mask;
    CapExtra extra;
};

// Indexed by the distance from GL_MAP1_COLOR_4, so the order has to follow the enum values.
const char *const mapNames1[9] = {"GL_MAP1_COLOR_4",         "GL_MAP1_INDEX",           "GL_MAP1_NORMAL",
                                  "GL_MAP1_TEXTURE_COORD_1", "GL_MAP1_TEXTURE_COORD_2", "GL_MAP1_TEXTURE_COORD_3",
                                  "GL_MAP1_TEXTURE_COORD_4", "GL_MAP1_VERTEX_3",        "GL_MAP1_VERTEX_4"};
const char *const mapNames2[9] = {"GL_MAP2_COLOR_4",         "GL_MAP2_INDEX",           "GL_MAP2_NORMAL",
                                  "GL_MAP2_TEXTURE_COORD_1", "GL_MAP2_TEXTURE_COORD_2", "GL_MAP2_TEXTURE_COORD_3",
                                  "GL_MAP2_TEXTURE_COORD_4", "GL_MAP2_VERTEX_3",        "GL_MAP2_VERTEX_4"};
const char *const lightNames[8] = {"GL_LIGHT0", "GL_LIGHT1", "GL_LIGHT2", "GL_LIGHT3",
                                   "GL_LIGHT4", "GL_LIGHT5", "GL_LIGHT6", "GL_LIGHT7"};
const char *const clipNames[6] = {"GL_CLIP_PLANE0", "GL_CLIP_PLANE1", "GL_CLIP_PLANE2",
                                  "GL_CLIP_PLANE3", "GL_CLIP_PLANE4", "GL_CLIP_PLANE5"};
// One table serves the one- and two-dimensional maps, which differ in the dirty word and not in
// the bit. The order is that of the map enums. The bits for texture coordinates 1 to 4 run
// downwards, hence the right shifts, and the two vertex maps share a bit.
const GLushort mapMasks[9] = {
    __GL_DIRTY_MAP_COLOR_ENABLE,         __GL_DIRTY_MAP_INDEX_ENABLE,         __GL_DIRTY_MAP_NORMAL_ENABLE,
    __GL_DIRTY_MAP_TEXTURE1_ENABLE,      __GL_DIRTY_MAP_TEXTURE1_ENABLE >> 1, __GL_DIRTY_MAP_TEXTURE1_ENABLE >> 2,
    __GL_DIRTY_MAP_TEXTURE1_ENABLE >> 3, __GL_DIRTY_MAP_VERTEX_ENABLE,        __GL_DIRTY_MAP_VERTEX_ENABLE};

bool lookupCap(__glRenderContext *gc, GLenum cap, CapInfo &ci)
{
    __glEnableState &en = gc->state.enables;
    // Starts from an empty entry, so after a false return the flag is null and must not be
    // followed.
    ci = CapInfo{nullptr, -1, 0, 0, X_NONE};
    // Returns true so that each case can fill the entry and report success in one statement.
    auto set = [&](GLboolean *f, GLint w, GLushort m, CapExtra x = X_NONE) {
        ci.flag = f;
        ci.word = w;
        ci.mask = m;
        ci.extra = x;
        return true;
    };
    switch (cap) {
    case GL_POINT_SMOOTH: return set(&en.pointSmooth, __GL_DIRTY_SMOOTH, __GL_DIRTY_POINT_SMOOTH);
    case GL_LINE_SMOOTH: return set(&en.lineSmooth, __GL_DIRTY_SMOOTH, __GL_DIRTY_LINE_SMOOTH);
    case GL_LINE_STIPPLE: return set(&en.lineStipple, __GL_DIRTY_POLYGON, __GL_DIRTY_LINE_STIPPLE_ENABLE);
    case GL_POLYGON_SMOOTH: return set(&en.polygonSmooth, __GL_DIRTY_SMOOTH, __GL_DIRTY_POLYGON_SMOOTH);
    case GL_POLYGON_STIPPLE: return set(&en.polygonStipple, __GL_DIRTY_POLYGON, __GL_DIRTY_POLYGON_STIPPLE_ENABLE);
    case GL_CULL_FACE: return set(&en.cullFace, __GL_DIRTY_POLYGON, __GL_DIRTY_CULL_FACE_ENABLE);
    case GL_LIGHTING: return set(&en.lighting, __GL_DIRTY_LIGHT_MODEL, __GL_DIRTY_LIGHTING, X_NONE);
    case GL_COLOR_MATERIAL:
        return set(&en.colorMaterial, __GL_DIRTY_COLOR_MATERIAL, __GL_DIRTY_COLOR_MATERIAL_ENABLE, X_COLOR_MATERIAL);
    case GL_FOG: return set(&en.fog, __GL_DIRTY_FOG_STENCIL, __GL_DIRTY_FOG_ENABLE);
    case GL_DEPTH_TEST: return set(&en.depthTest, __GL_DIRTY_VIEW, __GL_DIRTY_VIEWPORT_DEPTH_TEST);
    case GL_STENCIL_TEST: return set(&en.stencilTest, __GL_DIRTY_FOG_STENCIL, __GL_DIRTY_STENCIL_TEST);
    case GL_NORMALIZE: return set(&en.normalize, __GL_DIRTY_CURRENT, __GL_DIRTY_NORMALIZE);
    case GL_ALPHA_TEST: return set(&en.alphaTest, __GL_DIRTY_RASTER_OPS, __GL_DIRTY_ALPHA_TEST);
    case GL_DITHER: return set(&en.dither, __GL_DIRTY_RASTER_OPS, __GL_DIRTY_DITHER, X_DITHER);
    case GL_BLEND: return set(&en.blend, __GL_DIRTY_RASTER_OPS, __GL_DIRTY_BLEND);
    case GL_LOGIC_OP: return set(&en.logicOp, __GL_DIRTY_RASTER_OPS, __GL_DIRTY_LOGIC_OP_ENABLE);
    case GL_SCISSOR_TEST: return set(&en.scissorTest, __GL_DIRTY_RASTER_OPS, __GL_DIRTY_SCISSOR_TEST, X_SCISSOR);
    case GL_TEXTURE_GEN_S:
    case GL_TEXTURE_GEN_T:
    case GL_TEXTURE_GEN_R:
    case GL_TEXTURE_GEN_Q: return set(&en.texGen[cap - GL_TEXTURE_GEN_S], __GL_DIRTY_TEXTURE, __GL_DIRTY_TEXGEN_ENABLE);
    // Both texture targets share one dirty bit; which of them changed has to be read from the
    // flags.
    case GL_TEXTURE_1D: return set(&en.texture1D, __GL_DIRTY_TEXTURE, __GL_DIRTY_TEXTURE_ENABLE);
    case GL_TEXTURE_2D: return set(&en.texture2D, __GL_DIRTY_TEXTURE, __GL_DIRTY_TEXTURE_ENABLE);
    case GL_AUTO_NORMAL: return set(&en.autoNormal, __GL_DIRTY_MAP2, __GL_DIRTY_AUTO_NORMAL);
    default: break;
    }
    if (cap >= GL_MAP1_COLOR_4 && cap <= GL_MAP1_VERTEX_4) {
        return set(&en.map1[cap - GL_MAP1_COLOR_4], __GL_DIRTY_MAP1, mapMasks[cap - GL_MAP1_COLOR_4]);
    }
    if (cap >= GL_MAP2_COLOR_4 && cap <= GL_MAP2_VERTEX_4) {
        return set(&en.map2[cap - GL_MAP2_COLOR_4], __GL_DIRTY_MAP2, mapMasks[cap - GL_MAP2_COLOR_4]);
    }
    if (cap >= GL_CLIP_PLANE0 && cap < GL_CLIP_PLANE0 + __GL_MAX_CLIP_PLANES) {
        GLint i = GLint(cap - GL_CLIP_PLANE0);
        // The clip planes are bits of one word, so the flag stays null here. A caller has to test
        // for X_CLIP_PLANE before it follows the pointer.
        ci.clipPlane = i;
        ci.word = __GL_DIRTY_CLIP;
        ci.mask = GLushort(__GL_DIRTY_CLIP_PLANE0_ENABLE << i);
        ci.extra = X_CLIP_PLANE;
        return true;
    }
    if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + __GL_MAX_LIGHTS) {
        GLint i = GLint(cap - GL_LIGHT0);
        // Light bits run upwards from that of light 0: light 3 has the bit of light 0 shifted left
        // by 3. The shifted mask has to fit in 16 bits.
        return set(&en.light[i], __GL_DIRTY_LIGHT_MODEL, GLushort(__GL_DIRTY_LIGHT0_ENABLE << i), X_NONE);
    }
    return false;
}

void setCapability(GLenum cap, GLboolean value)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    CapInfo ci;
    if (!lookupCap(gc, cap, ci)) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    // With the NO_DITHER hint a request to enable dithering is dropped: the flag keeps its value,
    // no dirty bit is set and no trace line is written. Disabling still goes through.
    if (ci.extra == X_DITHER && value && __glTestExternalHint("NO_DITHER")) {
        __glPickAll(gc);
        return;
    }
    // A plain capability set to what it holds changes nothing the pickers
    // choose from: they are not run again.
    const bool unchanged = ci.extra == X_NONE && *ci.flag == value;
    if (ci.extra == X_CLIP_PLANE) {
        if (value) {
            gc->state.enables.clipPlanes |= 1u << ci.clipPlane;
        } else {
            gc->state.enables.clipPlanes &= ~(1u << ci.clipPlane);
        }
    } else {
        *ci.flag = value;
    }
    // The name is needed only for the trace, so it is looked up only when tracing is on.
    if (__gl_flg_debug) {
        const char *name = __glCapabilityName(cap);
        if (value) {
            __glTrace("glEnable(%s);\n", name);
        } else if (cap == GL_SCISSOR_TEST) {
            __glTrace("glDisable(%s); \n", name);
        } else {
            __glTrace("glDisable(%s);\n ", name);
        }
    }
    // The dirty bit is set even when the value is unchanged; only the pick at the end is skipped.
    __GL_MARK_DIRTY(gc, ci.word, ci.mask);
    switch (ci.extra) {
    case X_COLOR_MATERIAL:
        // Enabling lets the material take the current colour at once, without waiting for the next
        // glColor. Disabling calls nothing here, so the material keeps what it has.
        if (value) {
            __glChangeMaterialColor(gc);
        }
        break;
    case X_SCISSOR:
        // The clip box depends on whether the scissor test is on, so it is computed again after
        // the flag is stored and before the hook applies it.
        __glComputeClipBox(gc);
        callProc(gc->procs.applyScissor, gc);
        break;
    case X_CLIP_PLANE: callProc(gc->procs.clipPlanesChanged, gc); break;
    default: break;
    }
    if (unchanged) {
        return;
    }
    // A change of culling has a picker of its own; switchCulling uses the same one, and the two
    // paths must stay in step.
    if (cap == GL_CULL_FACE) {
        __glPickAfterCullChange(gc);
    } else {
        __glPickAll(gc);
    }
}

// Back-face culling, which scene graphs switch around every shape:
// setCapability's steps for its entry in lookupCap, without the lookup,
// outside glBegin/glEnd and without a trace.  False, with nothing done,
// where setCapability must run.
inline bool switchCulling(GLboolean value)
{
    __glRenderContext *gc = __gl.context;
    // These are the cases that need the long path: setCapability's setup check deals with a
    // missing context or a call inside glBegin/glEnd, and its trace code writes the line when
    // debugging is on.
    if (gc == &__glNullContext || !__GL_OUTSIDE_BEGIN(gc) || __gl_flg_debug) {
        return false;
    }
    GLboolean &flag = gc->state.enables.cullFace;
    const bool unchanged = flag == value;
    flag = value;
    __GL_MARK_DIRTY(gc, __GL_DIRTY_POLYGON, __GL_DIRTY_CULL_FACE_ENABLE);
    if (!unchanged) {
        __glPickAfterCullChange(gc);
    }
    return true;
}

} // namespace

extern "C" {

// Gives the enum's spelling for trace output. The strings are constants that the caller must not
// free, and an unknown value yields "?" rather than null, so the result can go straight to a %s. A
// capability added to lookupCap needs a case here too, or its trace shows "?".
const char *__glCapabilityName(GLenum cap)
{
    switch (cap) {
    case GL_POINT_SMOOTH: return "GL_POINT_SMOOTH";
    case GL_LINE_SMOOTH: return "GL_LINE_SMOOTH";
    case GL_LINE_STIPPLE: return "GL_LINE_STIPPLE";
    case GL_POLYGON_SMOOTH: return "GL_POLYGON_SMOOTH";
    case GL_POLYGON_STIPPLE: return "GL_POLYGON_STIPPLE";
    case GL_CULL_FACE: return "GL_CULL_FACE";
    case GL_LIGHTING: return "GL_LIGHTING";
    case GL_COLOR_MATERIAL: return "GL_COLOR_MATERIAL";
    case GL_FOG: return "GL_FOG";
    case GL_DEPTH_TEST: return "GL_DEPTH_TEST";
    case GL_STENCIL_TEST: return "GL_STENCIL_TEST";
    case GL_NORMALIZE: return "GL_NORMALIZE";
    case GL_ALPHA_TEST: return "GL_ALPHA_TEST";
    case GL_DITHER: return "GL_DITHER";
    case GL_BLEND: return "GL_BLEND";
    case GL_LOGIC_OP: return "GL_LOGIC_OP";
    case GL_SCISSOR_TEST: return "GL_SCISSOR_TEST";
    case GL_TEXTURE_GEN_S: return "GL_TEXTURE_GEN_S";
    case GL_TEXTURE_GEN_T: return "GL_TEXTURE_GEN_T";
    case GL_TEXTURE_GEN_R: return "GL_TEXTURE_GEN_R";
    case GL_TEXTURE_GEN_Q: return "GL_TEXTURE_GEN_Q";
    case GL_TEXTURE_1D: return "GL_TEXTURE_1D";
    case GL_TEXTURE_2D: return "GL_TEXTURE_2D";
    case GL_AUTO_NORMAL: return "GL_AUTO_NORMAL";
    default: break;
    }
    if (cap >= GL_MAP1_COLOR_4 && cap <= GL_MAP1_VERTEX_4) {
        return mapNames1[cap - GL_MAP1_COLOR_4];
    }
    if (cap >= GL_MAP2_COLOR_4 && cap <= GL_MAP2_VERTEX_4) {
        return mapNames2[cap - GL_MAP2_COLOR_4];
    }
    if (cap >= GL_CLIP_PLANE0 && cap < GL_CLIP_PLANE0 + __GL_MAX_CLIP_PLANES) {
        // The table has six names, so __GL_MAX_CLIP_PLANES must not exceed 6; in the same way
        // lightNames limits __GL_MAX_LIGHTS to 8.
        return clipNames[cap - GL_CLIP_PLANE0];
    }
    if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + __GL_MAX_LIGHTS) {
        return lightNames[cap - GL_LIGHT0];
    }
    return "?";
}

void __glim_Enable(GLenum cap)
{
    // The capability is tested first, so others go directly to setCapability. A false result from
    // switchCulling means that nothing was changed, and the full path can run from the start.
    if (cap == GL_CULL_FACE && switchCulling(GL_TRUE)) {
        return;
    }
    setCapability(cap, GL_TRUE);
}

void __glim_Disable(GLenum cap)
{
    if (cap == GL_CULL_FACE && switchCulling(GL_FALSE)) {
        return;
    }
    setCapability(cap, GL_FALSE);
}

GLuint __glim_IsEnabled(GLenum cap)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN(0);
    CapInfo ci;
    if (!lookupCap(gc, cap, ci)) {
        __glSetError(gc, GL_INVALID_ENUM);
        return 0;
    }
    if (ci.extra == X_CLIP_PLANE) {
        // Shifts the bit of the plane down to position 0: with planes 0 and 2 enabled the word is
        // 5, and asking for plane 2 gives 1.
        return (gc->state.enables.clipPlanes >> ci.clipPlane) & 1u;
    }
    return *ci.flag;
}

void __glim_Hint(GLenum target, GLenum mode)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (mode != GL_DONT_CARE && mode != GL_FASTEST && mode != GL_NICEST) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    __glHintState &h = gc->state.hints;
    // These four are filled in by the switch and used once after it. Its default case returns, so
    // a new target must set all four before it breaks.
    GLenum *hint;
    const char *line;
    GLint word;
    GLushort mask;
    switch (target) {
    case GL_PERSPECTIVE_CORRECTION_HINT:
        hint = &h.perspectiveCorrection;
        line = "FLGSET_PERSPECTIVE_HINT;\n";
        word = __GL_DIRTY_RASTER_OPS;
        mask = __GL_DIRTY_PERSPECTIVE_HINT;
        break;
    case GL_POINT_SMOOTH_HINT:
        hint = &h.pointSmooth;
        line = "FLGSET_POINT_SMOOTH_HINT;\n";
        word = __GL_DIRTY_SMOOTH;
        mask = __GL_DIRTY_POINT_SMOOTH_HINT;
        break;
    case GL_LINE_SMOOTH_HINT:
        hint = &h.lineSmooth;
        line = "FLGSET_LINE_SMOOTH_HINT;\n";
        word = __GL_DIRTY_SMOOTH;
        mask = __GL_DIRTY_LINE_WIDTH_SMOOTH_HINT;
        break;
    case GL_POLYGON_SMOOTH_HINT:
        hint = &h.polygonSmooth;
        line = "FLGSET_POLY_SMOOTH_HINT;\n";
        word = __GL_DIRTY_SMOOTH;
        mask = __GL_DIRTY_POLY_SMOOTH_HINT;
        break;
    case GL_FOG_HINT:
        hint = &h.fog;
        line = "FLGSET_FOG_HINT;\n";
        word = __GL_DIRTY_FOG_STENCIL;
        mask = __GL_DIRTY_FOG_HINT;
        break;
    default: __glSetError(gc, GL_INVALID_ENUM); return;
    }
    *hint = mode;
    // The line is passed as an argument and not as the format, so its text is printed as it
    // stands.
    __glTrace("%s", line);
    __GL_MARK_DIRTY(gc, word, mask);
    __glPickAll(gc);
}

} // extern "C"
