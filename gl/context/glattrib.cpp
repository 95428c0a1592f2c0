// The attribute stack (glPushAttrib, glPopAttrib) and the copy of attribute
// groups between contexts.
#include "glcontext.h"

#include <cstdio>
#include <cstring>

namespace {

// Bits 0 to 19, one for each attribute group. Push and context copy both reject a mask with any
// higher bit set.
constexpr GLbitfield kAllBits = 0x000FFFFF;

// The two kinds differ only in the pixel group, where the pack and unpack modes are copied between
// contexts but not saved by a push.
enum CopyKind { FOR_PUSH_POP, FOR_CONTEXT_COPY };

// The pixel group without the map tables, which each context owns.
void copyPixelState(__glPixelState &d, const __glPixelState &s, CopyKind kind)
{
    // Copied field by field, because assigning the whole structure would also overwrite the map
    // tables of the destination. A new field in the pixel group has to be added here to be saved
    // and restored.
    d.mapColor = s.mapColor;
    d.mapStencil = s.mapStencil;
    d.indexShift = s.indexShift;
    d.indexOffset = s.indexOffset;
    d.rScale = s.rScale;
    d.gScale = s.gScale;
    d.bScale = s.bScale;
    d.aScale = s.aScale;
    d.dScale = s.dScale;
    d.rBias = s.rBias;
    d.gBias = s.gBias;
    d.bBias = s.bBias;
    d.aBias = s.aBias;
    d.dBias = s.dBias;
    d.zoomX = s.zoomX;
    d.zoomY = s.zoomY;
    // glPushAttrib does not save the pixel store modes, so a pop must leave the current ones
    // alone.
    if (kind == FOR_CONTEXT_COPY) {
        d.packModes = s.packModes;
        d.unpackModes = s.unpackModes;
    }
    d.readBuffer = s.readBuffer;
    d.readBufferReturn = s.readBufferReturn;
}

// Copies the groups of `mask`, with their enable flags, in bit order.
void copyGroups(__glContextState &d, const __glContextState &s, GLbitfield mask, CopyKind kind)
{
    // Enable flags live in one structure apart from the groups they belong to, so each group below
    // copies its own flags by hand. A flag left out here would not follow its group through a push
    // and pop, unless GL_ENABLE_BIT is also in the mask.
    __glEnableState &de = d.enables;
    const __glEnableState &se = s.enables;
    if (mask & GL_CURRENT_BIT) {
        d.current = s.current;
    }
    if (mask & GL_POINT_BIT) {
        d.point = s.point;
        de.pointSmooth = se.pointSmooth;
    }
    if (mask & GL_LINE_BIT) {
        d.line = s.line;
        de.lineSmooth = se.lineSmooth;
        de.lineStipple = se.lineStipple;
        de.boardWideLines = se.boardWideLines;
    }
    if (mask & GL_POLYGON_BIT) {
        d.polygon = s.polygon;
        de.polygonSmooth = se.polygonSmooth;
        de.polygonStipple = se.polygonStipple;
        de.cullFace = se.cullFace;
    }
    // Only the pattern belongs to this group. The flag that turns stippling on goes with
    // GL_POLYGON_BIT above, so saving one does not save the other.
    if (mask & GL_POLYGON_STIPPLE_BIT) {
        d.polygonStipple = s.polygonStipple;
    }
    if (mask & GL_PIXEL_MODE_BIT) {
        copyPixelState(d.pixel, s.pixel, kind);
    }
    if (mask & GL_LIGHTING_BIT) {
        d.light = s.light;
        de.boardLighting = se.boardLighting;
        de.boardKeepNormals = se.boardKeepNormals;
        de.lighting = se.lighting;
        de.colorMaterial = se.colorMaterial;
        // The per-light flags are an array, which C++ cannot assign directly, hence the memcpy of
        // its full size.
        std::memcpy(de.light, se.light, sizeof de.light);
    }
    if (mask & GL_FOG_BIT) {
        d.fog = s.fog;
        de.fog = se.fog;
    }
    if (mask & GL_DEPTH_BUFFER_BIT) {
        d.depth = s.depth;
        de.depthTest = se.depthTest;
    }
    if (mask & GL_ACCUM_BUFFER_BIT) {
        d.accum = s.accum;
    }
    if (mask & GL_STENCIL_BUFFER_BIT) {
        d.stencil = s.stencil;
        de.stencilTest = se.stencilTest;
    }
    if (mask & GL_VIEWPORT_BIT) {
        d.viewport = s.viewport;
    }
    if (mask & GL_TRANSFORM_BIT) {
        d.transform = s.transform;
        de.normalize = se.normalize;
        de.clipPlanes = se.clipPlanes;
    }
    // Takes every flag at once, including those that other groups also copy. The overlap does no
    // harm: both copies read the same source, so a flag ends up with the same value whichever
    // group writes it last.
    if (mask & GL_ENABLE_BIT) {
        de = se;
    }
    if (mask & GL_COLOR_BUFFER_BIT) {
        d.raster = s.raster;
        de.alphaTest = se.alphaTest;
        de.blend = se.blend;
        de.dither = se.dither;
        de.logicOp = se.logicOp;
    }
    if (mask & GL_HINT_BIT) {
        d.hints = s.hints;
    }
    if (mask & GL_EVAL_BIT) {
        d.evaluator = s.evaluator;
        // The evaluator's enable flags are arrays for each map dimension, copied whole like the
        // light flags.
        std::memcpy(de.map1, se.map1, sizeof de.map1);
        std::memcpy(de.map2, se.map2, sizeof de.map2);
        de.autoNormal = se.autoNormal;
    }
    if (mask & GL_LIST_BIT) {
        d.list = s.list;
    }
    if (mask & GL_TEXTURE_BIT) {
        d.texture = s.texture;
        de.texture1D = se.texture1D;
        de.texture2D = se.texture2D;
        // Texture generation flags are an array as well; the two texture target flags above are
        // single values.
        std::memcpy(de.texGen, se.texGen, sizeof de.texGen);
    }
    if (mask & GL_SCISSOR_BIT) {
        d.scissor = s.scissor;
        de.scissorTest = se.scissorTest;
    }
}

inline void dirty(__glRenderContext *gc, GLint word, GLushort mask)
{
    __GL_MARK_DIRTY(gc, word, mask);
}

// Table entries may be null, in which case the step is skipped.
inline void callProc(__glProc p, __glRenderContext *gc)
{
    if (p) {
        p(gc);
    }
}

// Trace of a restored group: its header, the capabilities it restored as
// enabled, and the closing line of the starred blocks.
void traceGroup(const char *header, const GLenum *caps, int ncaps, const __glRenderContext *gc)
{
    // The header is passed as an argument to a fixed format, so a percent sign in it would be
    // printed as it is.
    __glTrace("%s", header);
    for (int i = 0; i < ncaps; i++) {
        // __glim_IsEnabled takes no context argument, so it cannot look at the saved record. The
        // trace must therefore run after copyGroups has put the saved flags back, or it would list
        // the capabilities from before the pop.
        if (__glim_IsEnabled(caps[i])) {
            __glTrace("glEnable(%s);\n", __glCapabilityName(caps[i]));
        }
    }
    (void)gc;
    // Only the first character is tested: the lighting header with its two stars gets a closing
    // line, while "FLGSET_FOG" gets none.
    if (header[0] == '*') {
        __glTrace("*****;\n");
    }
}

// Writes one block for each traced group, testing the groups in the same order as copyGroups. The
// current, polygon stipple and list groups have no block here. It only reports, so
// __glim_PopAttrib can skip it when debugging is off.
void traceRestored(__glRenderContext *gc, GLbitfield mask)
{
    static const GLenum point[] = {GL_POINT_SMOOTH};
    static const GLenum line[] = {GL_LINE_SMOOTH, GL_LINE_STIPPLE};
    static const GLenum poly[] = {GL_POLYGON_SMOOTH, GL_POLYGON_STIPPLE, GL_CULL_FACE};
    static const GLenum light[] = {GL_LIGHTING, GL_COLOR_MATERIAL, GL_LIGHT0, GL_LIGHT1, GL_LIGHT2,
                                   GL_LIGHT3,   GL_LIGHT4,         GL_LIGHT5, GL_LIGHT6, GL_LIGHT7};
    static const GLenum fog[] = {GL_FOG};
    static const GLenum depth[] = {GL_DEPTH_TEST};
    static const GLenum stencil[] = {GL_STENCIL_TEST};
    static const GLenum xform[] = {GL_NORMALIZE,   GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_CLIP_PLANE2,
                                   GL_CLIP_PLANE3, GL_CLIP_PLANE4, GL_CLIP_PLANE5};
    static const GLenum color[] = {GL_ALPHA_TEST, GL_BLEND, GL_DITHER, GL_LOGIC_OP};
    static const GLenum eval[] = {
        GL_MAP1_COLOR_4,         GL_MAP1_INDEX,           GL_MAP1_NORMAL,          GL_MAP1_TEXTURE_COORD_1,
        GL_MAP1_TEXTURE_COORD_2, GL_MAP1_TEXTURE_COORD_3, GL_MAP1_TEXTURE_COORD_4, GL_MAP1_VERTEX_3,
        GL_MAP1_VERTEX_4,        GL_MAP2_COLOR_4,         GL_MAP2_INDEX,           GL_MAP2_NORMAL,
        GL_MAP2_TEXTURE_COORD_1, GL_MAP2_TEXTURE_COORD_2, GL_MAP2_TEXTURE_COORD_3, GL_MAP2_TEXTURE_COORD_4,
        GL_MAP2_VERTEX_3,        GL_MAP2_VERTEX_4,        GL_AUTO_NORMAL};
    static const GLenum tex[] = {GL_TEXTURE_1D,    GL_TEXTURE_2D,    GL_TEXTURE_GEN_S,
                                 GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
    static const GLenum scissor[] = {GL_SCISSOR_TEST};
    // Used for GL_ENABLE_BIT, which restores every flag at once. A capability added to one of the
    // short lists above also belongs here, or the trace of that group will not mention it.
    static const GLenum all[] = {GL_NORMALIZE,
                                 GL_CLIP_PLANE0,
                                 GL_CLIP_PLANE1,
                                 GL_CLIP_PLANE2,
                                 GL_CLIP_PLANE3,
                                 GL_CLIP_PLANE4,
                                 GL_CLIP_PLANE5,
                                 GL_LIGHTING,
                                 GL_COLOR_MATERIAL,
                                 GL_LIGHT0,
                                 GL_LIGHT1,
                                 GL_LIGHT2,
                                 GL_LIGHT3,
                                 GL_LIGHT4,
                                 GL_LIGHT5,
                                 GL_LIGHT6,
                                 GL_LIGHT7,
                                 GL_MAP1_COLOR_4,
                                 GL_MAP1_INDEX,
                                 GL_MAP1_NORMAL,
                                 GL_MAP1_TEXTURE_COORD_1,
                                 GL_MAP1_TEXTURE_COORD_2,
                                 GL_MAP1_TEXTURE_COORD_3,
                                 GL_MAP1_TEXTURE_COORD_4,
                                 GL_MAP1_VERTEX_3,
                                 GL_MAP1_VERTEX_4,
                                 GL_MAP2_COLOR_4,
                                 GL_MAP2_INDEX,
                                 GL_MAP2_NORMAL,
                                 GL_MAP2_TEXTURE_COORD_1,
                                 GL_MAP2_TEXTURE_COORD_2,
                                 GL_MAP2_TEXTURE_COORD_3,
                                 GL_MAP2_TEXTURE_COORD_4,
                                 GL_MAP2_VERTEX_3,
                                 GL_MAP2_VERTEX_4,
                                 GL_AUTO_NORMAL,
                                 GL_TEXTURE_1D,
                                 GL_TEXTURE_2D,
                                 GL_TEXTURE_GEN_S,
                                 GL_TEXTURE_GEN_T,
                                 GL_TEXTURE_GEN_R,
                                 GL_TEXTURE_GEN_Q,
                                 GL_ALPHA_TEST,
                                 GL_BLEND,
                                 GL_DITHER,
                                 GL_LOGIC_OP,
                                 GL_POLYGON_SMOOTH,
                                 GL_POLYGON_STIPPLE,
                                 GL_CULL_FACE,
                                 GL_DEPTH_TEST,
                                 GL_LINE_SMOOTH,
                                 GL_LINE_STIPPLE,
                                 GL_FOG,
                                 GL_POINT_SMOOTH,
                                 GL_SCISSOR_TEST,
                                 GL_STENCIL_TEST};
// Element count of a real array; given a pointer it would compile and return a wrong count. It is
// undefined again after the last use below.
#define N(a) int(sizeof(a) / sizeof((a)[0]))
    if (mask & GL_POINT_BIT) {
        traceGroup("*****FLGSET_POINT_ATTRBS;\n", point, N(point), gc);
    }
    if (mask & GL_LINE_BIT) {
        traceGroup("*****FLGSET_LINE_ATTRBS;\n", line, N(line), gc);
    }
    if (mask & GL_POLYGON_BIT) {
        traceGroup("*****FLGSET_POLY_ATTRBS;\n", poly, N(poly), gc);
    }
    if (mask & GL_PIXEL_MODE_BIT) {
        // This group has no capability to list, so a null list with count 0 prints only the header
        // and the closing line.
        traceGroup("*****FLGSET_PIXEL_MODE_ATTRBS;\n", nullptr, 0, gc);
    }
    if (mask & GL_LIGHTING_BIT) {
        traceGroup("**FLGSET_LIGHTING_ATTRBS;\n", light, N(light), gc);
    }
    if (mask & GL_FOG_BIT) {
        traceGroup("FLGSET_FOG;\n", fog, N(fog), gc);
    }
    if (mask & GL_DEPTH_BUFFER_BIT) {
        traceGroup("*****FLGSET_DEPTH_ATTRBS;\n", depth, N(depth), gc);
    }
    if (mask & GL_ACCUM_BUFFER_BIT) {
        traceGroup("FLGSET_ACCUM_ATTRBS;\n", nullptr, 0, gc);
    }
    if (mask & GL_STENCIL_BUFFER_BIT) {
        traceGroup("FLGSET_STENCIL;\n", stencil, N(stencil), gc);
    }
    if (mask & GL_VIEWPORT_BIT) {
        // The viewport has no enable flag, so its block prints the restored values as the calls
        // that would set them, and writes its own header and closing line instead of using
        // traceGroup.
        const __glViewport &v = gc->state.viewport;
        __glTrace("*****FLGSET_VIEWPORT_ATTRBS;\n");
        __glTrace("glViewport(%d, %d, %d, %d);\n", v.x, v.y, v.width, v.height);
        __glTrace("glDepthRange(%lf, %lf);\n", v.zNear, v.zFar);
        __glTrace("*****;\n");
    }
    if (mask & GL_TRANSFORM_BIT) {
        traceGroup("*****FLGSET_XFORM_ATTRBS;\n", xform, N(xform), gc);
    }
    if (mask & GL_ENABLE_BIT) {
        traceGroup("*****FLGSET_ENABLE (All Attributes);\n", all, N(all), gc);
    }
    if (mask & GL_COLOR_BUFFER_BIT) {
        traceGroup("*****FLGSET_COLOR_ATTRBS;\n", color, N(color), gc);
    }
    if (mask & GL_HINT_BIT) {
        traceGroup("*****FLGSET_HINT_ATTRBS;\n", nullptr, 0, gc);
    }
    if (mask & GL_EVAL_BIT) {
        traceGroup("*****FLGSET_MAP_ALL;\n", eval, N(eval), gc);
    }
    if (mask & GL_TEXTURE_BIT) {
        traceGroup("*****FLGSET_TEX_ATTRBS;\n", tex, N(tex), gc);
    }
    if (mask & GL_SCISSOR_BIT) {
        traceGroup("FLGSET_SCISSOR_ALL;\n", scissor, N(scissor), gc);
    }
#undef N
}

// Extra work and dirty bits of each restored group: for each dirty-state
// word the group touches, the union of the flags of its state.
void afterRestore(__glRenderContext *gc, GLbitfield mask)
{
    // The flag values must stay in step with the code that reads each dirty word. Groups may share
    // a word: points, lines and polygons all mark __GL_DIRTY_POLYGON and __GL_DIRTY_SMOOTH.
    if (mask & GL_POINT_BIT) {
        dirty(gc, __GL_DIRTY_POLYGON, 0x0800);
        dirty(gc, __GL_DIRTY_SMOOTH, 0x0001);
    }
    if (mask & GL_LINE_BIT) {
        dirty(gc, __GL_DIRTY_POLYGON, 0x0600);
        dirty(gc, __GL_DIRTY_SMOOTH, 0x0010);
    }
    if (mask & GL_POLYGON_BIT) {
        dirty(gc, __GL_DIRTY_MATERIAL, 0x1000);
        dirty(gc, __GL_DIRTY_POLYGON, 0x7121);
        dirty(gc, __GL_DIRTY_SMOOTH, 0x0100);
    }
    if (mask & GL_POLYGON_STIPPLE_BIT) {
        // Works from the context alone, so it has to run after copyGroups has put the saved
        // pattern back.
        __glConvertStipple(gc);
        dirty(gc, __GL_DIRTY_POLYGON, 0x1000);
    }
    if (mask & GL_PIXEL_MODE_BIT) {
        dirty(gc, __GL_DIRTY_PIXEL_DRAW, 0x6000);
        dirty(gc, __GL_DIRTY_PIXEL_TRANSFER, 0xFBFF);
    }
    if (mask & GL_LIGHTING_BIT) {
        // Two lights share one dirty word, so half as many words as lights are marked. With a
        // limit of 8 lights, the loop marks four consecutive words starting at __GL_DIRTY_LIGHT01,
        // which must therefore be numbered without gaps.
        for (int w = __GL_DIRTY_LIGHT01; w < __GL_DIRTY_LIGHT01 + __GL_MAX_LIGHTS / 2; w++) {
            dirty(gc, w, 0xFFFF);
        }
        dirty(gc, __GL_DIRTY_LIGHT_MODEL, 0xFF17);
        dirty(gc, __GL_DIRTY_COLOR_MATERIAL, 0x3E3F);
    }
    if (mask & GL_FOG_BIT) {
        dirty(gc, __GL_DIRTY_FOG_STENCIL, 0x00FF);
    }
    if (mask & GL_DEPTH_BUFFER_BIT) {
        dirty(gc, __GL_DIRTY_VIEW, 0x0036);
    }
    if (mask & GL_ACCUM_BUFFER_BIT) {
        dirty(gc, __GL_DIRTY_COLOR_BUFFER, 0x1100);
    }
    if (mask & GL_STENCIL_BUFFER_BIT) {
        dirty(gc, __GL_DIRTY_FOG_STENCIL, 0x9F00);
    }
    if (mask & GL_VIEWPORT_BIT) {
        dirty(gc, __GL_DIRTY_VIEW, 0x0011);
    }
    if (mask & GL_TRANSFORM_BIT) {
        dirty(gc, __GL_DIRTY_CLIP, 0x3F3F);
        dirty(gc, __GL_DIRTY_VIEW, 0x0001);
        dirty(gc, __GL_DIRTY_CURRENT, 0x2000);
    }
    if (mask & GL_ENABLE_BIT) {
        // Pairs of dirty word and flags. Restoring all the enable flags touches state that belongs
        // to many groups, so words are marked here even if the mask does not name those groups.
        static const GLushort words[][2] = {
            {__GL_DIRTY_CLIP, 0x3F00},        {__GL_DIRTY_VIEW, 0x0010},           {__GL_DIRTY_CURRENT, 0x2000},
            {__GL_DIRTY_LIGHT_MODEL, 0xFF10}, {__GL_DIRTY_COLOR_MATERIAL, 0x0001}, {__GL_DIRTY_POLYGON, 0x0025},
            {__GL_DIRTY_TEXTURE, 0xC000},     {__GL_DIRTY_SMOOTH, 0x0111},         {__GL_DIRTY_FOG_STENCIL, 0x8080},
            {__GL_DIRTY_RASTER_OPS, 0x013C},  {__GL_DIRTY_MAP1, 0xFF00},           {__GL_DIRTY_MAP2, 0xFF80}};
        for (const auto &w : words) {
            dirty(gc, w[0], w[1]);
        }
    }
    if (mask & GL_COLOR_BUFFER_BIT) {
        // The clear values held by the buffers are derived from the raster state, and copyGroups
        // restores only the latter. They are rebuilt here so that the next clear uses the restored
        // colour.
        if (gc->modes.colorIndexMode) {
            GLfloat index = gc->state.raster.clearIndex;
            // In colour index mode the index is stored twice in each buffer, in the red channel of
            // the clear colour and in clearIndex, and the two must agree.
            gc->front.clearColor.r = gc->back.clearColor.r = index;
            gc->front.clearIndex = gc->back.clearIndex = index;
        } else {
            // The front buffer's scales serve both buffers. With a red scale of 255, a clear red
            // of 0.5 is stored as 127.5 in front and back alike.
            const __glColorBuffer &f = gc->front;
            const __glColor &c = gc->state.raster.clear;
            __glColor scaled;
            scaled.r = GLfloat(double(c.r) * double(f.redScale));
            scaled.g = GLfloat(double(c.g) * double(f.greenScale));
            scaled.b = GLfloat(double(c.b) * double(f.blueScale));
            scaled.a = GLfloat(double(c.a) * double(f.alphaScale));
            gc->front.clearColor = gc->back.clearColor = scaled;
        }
        dirty(gc, __GL_DIRTY_COLOR_BUFFER, 0x4A30);
        dirty(gc, __GL_DIRTY_RASTER_OPS, 0x803E);
    }
    if (mask & GL_HINT_BIT) {
        dirty(gc, __GL_DIRTY_SMOOTH, 0x0222);
        dirty(gc, __GL_DIRTY_FOG_STENCIL, 0x0040);
        dirty(gc, __GL_DIRTY_RASTER_OPS, 0x0001);
    }
    if (mask & GL_EVAL_BIT) {
        dirty(gc, __GL_DIRTY_MAP1, 0xFF73);
        dirty(gc, __GL_DIRTY_MAP2, 0xFFF3);
    }
    if (mask & GL_LIST_BIT) {
        dirty(gc, __GL_DIRTY_LIST, 0x1000);
    }
    if (mask & GL_TEXTURE_BIT) {
        // The texture objects in the context keep their own copy of the parameters, which must be
        // refreshed or they would still hold the values from before the pop.
        gc->texture1D.params = gc->state.texture.texture1D;
        gc->texture2D.params = gc->state.texture.texture2D;
        dirty(gc, __GL_DIRTY_TEXTURE, 0xDF7F);
    }
    if (mask & GL_SCISSOR_BIT) {
        dirty(gc, __GL_DIRTY_RASTER_OPS, 0x0300);
    }
}

// The stack pointer addresses the next free slot, so the last saved record is one below it. A null
// pointer means the stack has not been used yet and is set to the bottom slot on first access,
// which is why both push and pop come through here.
inline __glAttributeRecord **stackTop(__glRenderContext *gc)
{
    if (!gc->attributes.stackPointer) {
        gc->attributes.stackPointer = gc->attributes.stack;
    }
    return gc->attributes.stackPointer;
}

} // namespace

extern "C" {

void __glim_PushAttrib(GLbitfield mask)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // Checked before anything is changed, so a rejected mask leaves the stack as it was.
    if (mask & ~kAllBits) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    __glTrace("FLGSET_PUSH_ATTRIB;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_RASTER_OPS, __GL_DIRTY_PUSH_ATTRIB);
    __glAttributeRecord **sp = stackTop(gc);
    // A full stack has its pointer one past the last slot. With a depth of 16, the sixteenth push
    // still succeeds and the next one reports overflow.
    if (sp >= gc->attributes.stack + __GL_MAX_ATTRIB_STACK_DEPTH) {
        __glSetError(gc, GL_STACK_OVERFLOW);
        return;
    }
    // A pop leaves its record in the slot, so memory is allocated only when the stack reaches a
    // depth for the first time. Later pushes at that depth reuse the record.
    __glAttributeRecord *rec = *sp;
    if (!rec) {
        rec = static_cast<__glAttributeRecord *>(__glCalloc(gc, 1, sizeof(__glAttributeRecord)));
        // The pointer has not moved yet, so a failed allocation leaves the stack at its old depth.
        if (!rec) {
            return;
        }
        *sp = rec;
    }
    // The mask is kept with the record so that the pop restores exactly the groups saved here. A
    // mask of 0 saves nothing but still uses a slot and needs its own pop.
    rec->mask = mask;
    gc->attributes.stackPointer = sp + 1;
    // Only the named groups are written. In a reused record the others still hold values from an
    // earlier push, but the pop reads by the same mask and never looks at them.
    copyGroups(rec->state, gc->state, mask, FOR_PUSH_POP);
}

void __glim_PopAttrib(void)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glTrace("glPopAttrib();\n");
    __glTrace("FLGSET_PUSH_ATTRIB;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_RASTER_OPS, __GL_DIRTY_PUSH_ATTRIB);
    __glAttributeRecord **sp = stackTop(gc);
    // The pointer at the bottom slot means nothing is saved.
    if (sp == gc->attributes.stack) {
        __glSetError(gc, GL_STACK_UNDERFLOW);
        return;
    }
    // Step down first, because the pointer addresses the free slot above the saved record.
    --sp;
    gc->attributes.stackPointer = sp;
    __glAttributeRecord *rec = *sp;
    GLbitfield mask = rec->mask;
    // The order from here on matters: the saved state goes back first, then the values and dirty
    // flags derived from it, and only then are the procedures picked and applied.
    copyGroups(gc->state, rec->state, mask, FOR_PUSH_POP);
    afterRestore(gc, mask);
    if (__gl_flg_debug) {
        traceRestored(gc, mask);
    }
    // The record stays allocated in its slot for the next push at this depth;
    // __glFreeAttributeState releases it.
    rec->mask = 0;

    // Held by reference, so the calls below use the entries as they stand after __glPickAll, not
    // those from before it.
    __glProcTable &p = gc->procs;
    // These steps run on every successful pop, whatever the mask, so even a pop that restores no
    // group picks the procedures again.
    __glPickAll(gc);
    __glComputeClipBox(gc);
    callProc(p.applyScissor, gc);
    callProc(p.applyViewport, gc);
    callProc(p.clipPlanesChanged, gc);
}

GLint __glCopyContext(__glRenderContext *dst, const __glRenderContext *src, GLbitfield mask)
{
    // A bad mask is reported by the return value, not as a GL error, and is refused before any
    // group is copied, so the destination is unchanged.
    if (mask & ~kAllBits) {
        return -1;
    }
    copyGroups(dst->state, src->state, mask, FOR_CONTEXT_COPY);
    return 0;
}

void __glFreeAttributeState(__glRenderContext *gc)
{
    // The first null slot ends the loop. Slots are filled from the bottom up and pops never empty
    // them, so no record can lie beyond a null one. Going by the slots and not by the stack
    // pointer also frees records that were popped but kept for reuse.
    for (int i = 0; i < __GL_MAX_ATTRIB_STACK_DEPTH && gc->attributes.stack[i]; i++) {
        __glFree(gc, gc->attributes.stack[i]);
        gc->attributes.stack[i] = nullptr;
    }
    // Leaves an empty stack whose slots are all null, so a later push would allocate its records
    // afresh.
    gc->attributes.stackPointer = gc->attributes.stack;
}

} // extern "C"
