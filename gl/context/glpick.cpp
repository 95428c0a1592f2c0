// The pickers: after every state change they choose, from the current
// state, the procedure each stage of the pipeline calls.
#include <cmath>

#include "glcontext.h"

extern "C" {

// Every later pick goes through this table, so a back end can replace an entry after this call and
// have its own picker run instead. The pickMethods hook is not set here.
void __glInitPickProcs(__glRenderContext *gc)
{
    __glProcTable &p = gc->procs;
    p.pickBlendProcs = __glGenericPickBlendProcs;
    p.pickLightVertexProcs = __glGenericPickLightVertexProcs;
    p.pickColorMaterialProcs = __glGenericPickColorMaterialProcs;
    p.pickTextureProcs = __glGenericPickTextureProcs;
    p.pickFogProcs = __glGenericPickFogProcs;
    p.pickPointProcs = __glGenericPickPointProcs;
    p.pickLineProcs = __glGenericPickLineProcs;
    p.pickTriangleProcs = __glGenericPickTriangleProcs;
    p.pickRenderBitmapProcs = __glGenericPickRenderBitmapProcs;
    p.pickClipProcs = __glGenericPickClipProcs;
    p.pickParameterClipProcs = __glGenericPickParameterClipProcs;
    p.pickBufferProcs = __glGenericPickBufferProcs;
    p.pickStoreProcs = __glGenericPickStoreProcs;
    p.pickSpanProcs = __glGenericPickSpanProcs;
    p.pickAllProcs = __glGenericPickAllProcs;
}

static bool alphaTestActive(const __glRenderContext *gc)
{
    // Colour index fragments have no alpha, so an enabled alpha test is ignored in that mode.
    return gc->state.enables.alphaTest && gc->modes.rgbMode;
}

// Gives the vertex values that one generated coordinate is computed from. Other modes,
// GL_OBJECT_LINEAR among them, add nothing because they need neither the eye position nor the
// normal.
static GLuint texGenNeeds(GLenum mode)
{
    if (mode == GL_EYE_LINEAR) {
        return __GL_VX_EYE;
    }
    if (mode == GL_SPHERE_MAP) {
        return __GL_VX_EYE | __GL_VX_NORMAL;
    }
    return 0;
}

// The order matters, because later steps read what earlier ones stored: texturingActive comes from
// the texture picker, the span chain copies procedures out of the buffers, and the vertex needs
// depend on whether texture is carried.
void __glGenericPickAllProcs(__glRenderContext *gc)
{
    __glProcTable &p = gc->procs;
    const __glEnableState &en = gc->state.enables;

    // 1. Texturing.
    p.pickTextureProcs(gc);
    // currentTexture was just set by the texture picker. The point picker, __glFastRGBA and
    // __glCarriesTexture read this flag further on, so it must be settled before they run.
    gc->texturingActive = gc->modes.rgbMode && gc->currentTexture != nullptr;

    // 2. The buffers' own pickers.
    if (gc->front.pick) {
        // The buffers pick first because __glGenericPickSpanProcs copies their span procedures
        // into the chain. Run later, this would leave the chain holding the previous choice.
        gc->front.pick(gc, &gc->front);
    }
    if (gc->modes.doubleBufferMode && gc->back.pick) {
        gc->back.pick(gc, &gc->back);
    }
    if (!gc->modes.haveDepthBuffer) {
        // Fragments pass an enabled depth test as if there were none.
        __glInitNoDepth(gc, &gc->depthBuffer);
    } else if (gc->depthBuffer.pick) {
        gc->depthBuffer.pick(gc, &gc->depthBuffer);
    }
    if (gc->modes.haveStencilBuffer) {
        if (gc->stencilBuffer.pick) {
            gc->stencilBuffer.pick(gc, &gc->stencilBuffer);
        }
        __glValidateStencil(gc);
    }

    // 3. The stage pickers.
    p.pickBufferProcs(gc);
    p.pickStoreProcs(gc);
    // Has to follow pickBufferProcs, which sets the gc->drawBuffer whose span procedures end the
    // chain.
    p.pickSpanProcs(gc);
    __glValidateLighting(gc);
    p.pickColorMaterialProcs(gc);
    p.pickLightVertexProcs(gc);
    p.pickBlendProcs(gc);
    p.pickFogProcs(gc);
    p.pickParameterClipProcs(gc);
    p.pickClipProcs(gc);
    p.pickPointProcs(gc);
    p.pickLineProcs(gc);
    p.pickTriangleProcs(gc);
    p.pickRenderBitmapProcs(gc);
    __glValidateAlphaTest(gc);
    __glComputeClipBox(gc);

    // 4. What every vertex needs.
    GLuint needs = __GL_VX_WINDOW;
    // This is wider than texturingActive: feedback can return texture coordinates even when no
    // texture is applied.
    if (__glCarriesTexture(gc)) {
        needs |= __glTextureNeeds(gc);
    }
    // The bits accumulate. With lighting and fog on and no texture or clip planes, needs becomes
    // window, eye, normal and fog eye.
    if (en.lighting) {
        needs |= __GL_VX_EYE | __GL_VX_NORMAL;
    }
    if (en.fog) {
        needs |= __GL_VX_FOG_EYE;
    }
    if (en.clipPlanes) {
        needs |= __GL_VX_EYE;
    }
    gc->vertex.vertexNeeds = needs;
    // With flat shading this stays 0. With smooth shading it is all of needs plus the front
    // colour, and the back colour joins only when lighting is on and two sided.
    GLuint smooth = 0;
    if (gc->state.light.shadeModel == GL_SMOOTH) {
        smooth = needs | __GL_VX_FRONT_COLOR;
        if (en.lighting && gc->state.light.model.twoSided) {
            smooth |= __GL_VX_BACK_COLOR;
        }
    }
    gc->vertex.matValidateNeeds = smooth;

    // 5. Vertex validation.
    if (needs == __GL_VX_WINDOW) {
        // Nothing but the window position is wanted, so one procedure serves vertices of two,
        // three and four coordinates.
        p.validateVertex2 = p.validateVertex3 = p.validateVertex4 = __glValidateWindow;
    } else {
        p.validateVertex2 = __glValidateVertex2;
        p.validateVertex3 = __glValidateVertex3;
        p.validateVertex4 = __glValidateVertex4;
    }

    // 6. The back end last.
    if (p.pickMethods) {
        // Runs after all the core choices, so whatever the back end puts in the table is not
        // overwritten by this pass.
        p.pickMethods(gc);
    }
}

// Whether the stage pickers are all the core's own: a back end that puts
// its own in their place may choose from any state, so that a change is
// then followed by every picker.
static bool corePickers(const __glRenderContext *gc)
{
    const __glProcTable &p = gc->procs;
    return p.pickAllProcs == __glGenericPickAllProcs && p.pickPointProcs == __glGenericPickPointProcs &&
           p.pickLineProcs == __glGenericPickLineProcs && p.pickTriangleProcs == __glGenericPickTriangleProcs &&
           p.pickLightVertexProcs == __glGenericPickLightVertexProcs &&
           p.pickColorMaterialProcs == __glGenericPickColorMaterialProcs;
}

// Back-face culling switched on or off: none of the core's pickers reads
// it (the triangle procedures read it as they draw), only the back end's.
void __glPickAfterCullChange(__glRenderContext *gc)
{
    // A replaced picker may depend on the cull state, so only a full pick is sure to bring its
    // choices up to date.
    if (!corePickers(gc)) {
        __glPickAll(gc);
        return;
    }
    if (gc->procs.pickMethods) {
        gc->procs.pickMethods(gc);
    }
}

// A material changed: of the core's pickers only the lighting's
// validation reads it (its material caches and the colours kept under
// its generation), then the back end's.  (Where the list replay asks it
// to, the picking waits for it.)
void __glPickAfterMaterialChange(__glRenderContext *gc)
{
    // Several material changes in a row leave just this one flag set. Whoever set
    // pickMaterialsLater must do the picking afterwards, since nothing is validated here.
    if (gc->light.pickMaterialsLater) {
        gc->light.materialsUnpicked = GL_TRUE;
        return;
    }
    if (!corePickers(gc)) {
        __glPickAll(gc);
        return;
    }
    // The lighting is validated before the back end's hook, so the hook sees the new material
    // values.
    __glValidateLightingMaterials(gc);
    if (gc->procs.pickMethods) {
        gc->procs.pickMethods(gc);
    }
}

// Builds the fragment pipeline as a chain. next and nextStippled point at the slots to fill, and
// each active stage stores its procedure there and moves them on to its own "after" slots. With
// alpha function GL_GREATER, no stencil test and a depth test, spanAfterEntry is
// __glAlphaTestSpan, spanAfterAlpha is the depth buffer's span and spanAfterDepth is the colour
// buffer's. Slots of stages left out keep their old values and are not linked in.
void __glGenericPickSpanProcs(__glRenderContext *gc)
{
    __glProcTable &p = gc->procs;
    const __glEnableState &en = gc->state.enables;

    gc->keptRows.asked = GL_FALSE; // the fills ask the buffer again
    p.spanEntry = en.polygonStipple ? __glPolygonStippleSpan : __glScissorSpan;
    // The plain and the stippled chain must advance together, or the two would run different
    // stages.
    __glSpanProc *next = &p.spanAfterEntry;
    __glStippledSpanProc *nextStippled = &p.stippledSpanAfterEntry;

    if (alphaTestActive(gc)) {
        GLenum func = gc->state.raster.alphaFunction;
        if (func == GL_NEVER) {
            // Nothing can pass: no stage runs at all.
            p.spanEntry = __GL_NOP(__glSpanProc);
            p.stippledSpanAfterEntry = __GL_NOP(__glStippledSpanProc);
            return;
        }
        // GL_ALWAYS rejects nothing, so the stage is dropped and the next one takes its slot.
        if (func != GL_ALWAYS) {
            *next = __glAlphaTestSpan;
            *nextStippled = __glStippleAlphaTestSpan;
            next = &p.spanAfterAlpha;
            nextStippled = &p.stippledSpanAfterAlpha;
        }
    }
    // A test whose buffer the visual lacks behaves as if every fragment
    // passed: its stage is left out.
    if (en.stencilTest && gc->modes.haveStencilBuffer) {
        *next = gc->stencilBuffer.testSpan;
        *nextStippled = gc->stencilBuffer.testStippledSpan;
        // The stencil stage sits before the depth stage, because OpenGL runs the stencil test
        // first and its operations depend on the depth result.
        next = &p.spanAfterStencil;
        nextStippled = &p.stippledSpanAfterStencil;
    }
    if (en.depthTest && gc->modes.haveDepthBuffer) {
        *next = gc->depthBuffer.span;
        *nextStippled = gc->depthBuffer.stippledSpan;
        next = &p.spanAfterDepth;
        nextStippled = &p.stippledSpanAfterDepth;
    }
    // Whatever goes in here closes the chain. GL_FRONT_AND_BACK needs its own procedure only with
    // two buffers. In a single buffered context it falls through to gc->drawBuffer, which the
    // buffer picker has set to the front buffer.
    if (gc->state.raster.drawBuffer == GL_NONE) {
        // The tests before ran; no colour is stored.
        *next = __GL_NOP(__glSpanProc);
        *nextStippled = __GL_NOP(__glStippledSpanProc);
    } else if (gc->modes.doubleBufferMode && gc->state.raster.drawBuffer == GL_FRONT_AND_BACK) {
        *next = __glFrontAndBackSpan;
        *nextStippled = __glStippleFrontAndBackSpan;
    } else if (gc->drawBuffer) {
        *next = gc->drawBuffer->span;
        *nextStippled = gc->drawBuffer->stippledSpan;
    }
}

// The render mode outranks the point attributes: feedback and selection are tested first, then
// smoothing, then size. The fast entry points are chosen only for aliased points of size 1 without
// texture or fog.
void __glGenericPickPointProcs(__glRenderContext *gc)
{
    __glProcTable &p = gc->procs;
    const __glEnableState &en = gc->state.enables;
    // The general entry points are set first, so the branches that choose only renderPoint also
    // replace fast ones left by an earlier pick.
    p.point2 = __glPoint2;
    p.point3 = __glPoint3;
    p.point4 = __glPoint4;
    if (gc->renderMode == GL_FEEDBACK) {
        p.renderPoint = __glFeedbackPoint;
    } else if (gc->renderMode == GL_SELECT) {
        p.renderPoint = __glSelectPoint;
    } else if (en.pointSmooth) {
        p.renderPoint = gc->modes.colorIndexMode ? __glRenderAntiAliasedCIPoint : __glRenderAntiAliasedRGBPoint;
    } else if (gc->state.point.aliasedSize != 1) {
        p.renderPoint = __glRenderAliasedPointN;
    } else {
        p.renderPoint = __glRenderAliasedPoint1;
        if (gc->texturingActive || en.fog) {
            // general point procedures
        } else if (en.lighting) {
            p.point2 = __glFastLitPoint2;
            p.point3 = __glFastLitPoint3;
            // Lit points with four coordinates stay on the general procedure. Only the two and
            // three coordinate forms have a fast lit choice here.
            p.point4 = __glPoint4;
        } else {
            p.point2 = __glFastPoint2;
            p.point3 = __glFastPoint3;
            p.point4 = __glFastPoint4;
        }
    }
}

// As with points, feedback and selection win over line smoothing. Width and stipple play no part
// in this choice.
void __glGenericPickLineProcs(__glRenderContext *gc)
{
    __glProcTable &p = gc->procs;
    if (gc->renderMode == GL_FEEDBACK) {
        p.renderLineProc = __glFeedbackLine;
    } else if (gc->renderMode == GL_SELECT) {
        p.renderLineProc = __glSelectLine;
    } else if (gc->state.enables.lineSmooth) {
        p.renderLineProc = __glRenderAntiAliasLine;
    } else {
        p.renderLineProc = __glRenderAliasLine;
    }
}

// Fragments carry alpha that something reads.
GLboolean __glNeedAlpha(__glRenderContext *gc)
{
    if (gc->modes.colorIndexMode) {
        return GL_FALSE;
    }
    const __glRasterState &r = gc->state.raster;
    // An alpha buffer stores the fragment's alpha even when no test or blend function uses it.
    if (gc->state.enables.alphaTest || gc->modes.haveAlphaBuffer) {
        return GL_TRUE;
    }
    if (gc->state.enables.blend) {
        // Only factors that read the incoming alpha count. Factors based on destination alpha read
        // the stored value instead, and GL_SRC_ALPHA_SATURATE is checked only as a source factor.
        if (r.blendSrc == GL_SRC_ALPHA || r.blendSrc == GL_ONE_MINUS_SRC_ALPHA || r.blendSrc == GL_SRC_ALPHA_SATURATE ||
            r.blendDst == GL_SRC_ALPHA || r.blendDst == GL_ONE_MINUS_SRC_ALPHA) {
            return GL_TRUE;
        }
    }
    return GL_FALSE;
}

// Starts from the texture coordinates themselves and adds what each enabled generator reads. With
// GL_SPHERE_MAP for s and GL_EYE_LINEAR for t, the result is texture, eye and normal.
GLuint __glTextureNeeds(const __glRenderContext *gc)
{
    const __glEnableState &en = gc->state.enables;
    const __glTextureState &ts = gc->state.texture;
    GLuint needs = __GL_VX_TEXTURE;
    if (en.texGen[0]) {
        needs |= texGenNeeds(ts.s.mode);
    }
    if (en.texGen[1]) {
        needs |= texGenNeeds(ts.t.mode);
    }
    if (en.texGen[2]) {
        needs |= texGenNeeds(ts.r.mode);
    }
    if (en.texGen[3]) {
        needs |= texGenNeeds(ts.q.mode);
    }
    return needs;
}

// In feedback mode only the two types that return texture coordinates count. Without this test,
// those coordinates would not be among the vertex needs when texturing is off.
GLboolean __glCarriesTexture(const __glRenderContext *gc)
{
    if (gc->texturingActive) {
        return GL_TRUE;
    }
    const GLenum type = gc->feedback.type;
    return gc->renderMode == GL_FEEDBACK && (type == GL_3D_COLOR_TEXTURE || type == GL_4D_COLOR_TEXTURE);
}

// Tells whether plain RGB fills will do, with no per-fragment work beyond the depth test. The
// depth test is left out on purpose of the answer, since the triangle picker looks at it
// separately.
GLboolean __glFastRGBA(__glRenderContext *gc)
{
    const __glEnableState &en = gc->state.enables;
    return !(gc->texturingActive || en.fog || en.blend || en.alphaTest || en.stencilTest);
}

// Makes two choices: the fill procedure that turns a triangle into fragments, and the render
// procedure that decides per face whether to fill. Feedback and selection rasterize nothing, so
// they return early and leave the fill entries untouched.
void __glGenericPickTriangleProcs(__glRenderContext *gc)
{
    __glProcTable &p = gc->procs;
    const __glEnableState &en = gc->state.enables;
    if (gc->renderMode == GL_FEEDBACK) {
        p.renderTriangleProc = __glFeedbackTriangle;
        return;
    }
    if (gc->renderMode == GL_SELECT) {
        p.renderTriangleProc = __glSelectTriangle;
        return;
    }

    // Any shade model other than GL_FLAT counts as smooth here.
    bool smooth = gc->state.light.shadeModel != GL_FLAT;
    __glFillTriangleProc fill;
    if (en.polygonSmooth) {
        fill = __glFillAntiAliasedTriangle;
    } else if (gc->modes.colorIndexMode) {
        fill = __glFillTriangle;
    } else if (!__glFastRGBA(gc) || __glNeedAlpha(gc)) {
        // The specialised fills below are for fragments with no alpha and no extra stages, so
        // anything else takes the general fill.
        fill = __glFillTriangle;
    } else if (en.depthTest) {
        // With the depth test on, only smooth shading has a special fill. A flat triangle uses the
        // general one here but __glFillFlatTriangle when the depth test is off.
        fill = smooth ? __glFillRGBZTriangle : __glFillTriangle;
    } else {
        fill = smooth ? __glFillRGBTriangle : __glFillFlatTriangle;
    }

    GLenum front = gc->state.polygon.frontMode;
    GLenum back = gc->state.polygon.backMode;
    // Equal modes of GL_FILL allow a direct smooth or flat render procedure. Every other
    // combination goes through __glRenderMixedTriangle, with a null fill for each face that is not
    // filled. For example, front GL_FILL with back GL_LINE gives fillFrontProc the fill and
    // fillBackProc null.
    if (front == back) {
        if (front == GL_FILL) {
            p.renderTriangleProc = smooth ? __glRenderSmoothTriangle : __glRenderFlatTriangle;
            p.fillFrontProc = p.fillBackProc = fill;
        } else {
            p.renderTriangleProc = __glRenderMixedTriangle;
            p.fillFrontProc = p.fillBackProc = nullptr;
        }
    } else {
        p.renderTriangleProc = __glRenderMixedTriangle;
        p.fillFrontProc = front == GL_FILL ? fill : nullptr;
        p.fillBackProc = back == GL_FILL ? fill : nullptr;
    }
}

void __glGenericPickRenderBitmapProcs(__glRenderContext *gc)
{
    gc->procs.renderBitmap = __glRenderBitmap;
}

void __glGenericPickClipProcs(__glRenderContext *gc)
{
    gc->procs.clipLine = __glClipLine;
    gc->procs.clipTriangle = __glClipTriangle;
}

// Picks coordinate generation, then the current texture, then the procedures stored in that
// texture's own record. The record's fragmentProc is copied into the table last, so everything it
// depends on has to be chosen before that.
void __glGenericPickTextureProcs(__glRenderContext *gc)
{
    __glProcTable &p = gc->procs;
    const __glEnableState &en = gc->state.enables;
    const __glTextureState &ts = gc->state.texture;

    // 1. Texture coordinates.
    if (en.texGen[0] && en.texGen[1] && !en.texGen[2] && !en.texGen[3] && ts.s.mode == ts.t.mode &&
        (ts.s.mode == GL_EYE_LINEAR || ts.s.mode == GL_OBJECT_LINEAR || ts.s.mode == GL_SPHERE_MAP)) {
        // One procedure for both coordinates is possible only when s and t share a mode and r and
        // q are not generated. With s eye linear and t object linear, the mixed procedure below is
        // used.
        p.texCoordProc = ts.s.mode == GL_EYE_LINEAR      ? __glCalcEyeLinear
                         : ts.s.mode == GL_OBJECT_LINEAR ? __glCalcObjectLinear
                                                         : __glCalcSphereMap;
    } else if (en.texGen[0] || en.texGen[1] || en.texGen[2] || en.texGen[3]) {
        p.texCoordProc = __glCalcMixedTexture;
    } else {
        p.texCoordProc = __glCalcTexture;
    }

    // 2. The current texture.
    __glTextureRecord *tex = nullptr;
    // 2D texturing takes precedence over 1D. If it is enabled but its texture is not consistent,
    // 1D is not tried and no texture is current.
    if (en.texture2D) {
        if (__glIsTextureConsistent(gc, GL_TEXTURE_2D)) {
            tex = &gc->texture2D;
        }
    } else if (en.texture1D) {
        if (__glIsTextureConsistent(gc, GL_TEXTURE_1D)) {
            tex = &gc->texture1D;
        }
    }
    gc->currentTexture = tex;
    // Without a texture the remaining steps are skipped, as they all write into its record. The
    // coordinate procedure is already chosen by now, which matters for feedback that returns
    // texture coordinates without a texture.
    if (!tex) {
        p.textureFragmentProc = nullptr;
        return;
    }

    // 3. Fragment procedure and level of detail.
    p.lineRhoProc = __glComputeLineRho;
    p.polygonRhoProc = __glComputePolygonRho;
    GLenum minf = tex->params.minFilter;
    GLenum magf = tex->params.magFilter;
    // These two minification filters use no mipmaps. If magnification uses the same filter, the
    // level of detail cannot change the result, so the rho computations are replaced by empty
    // ones.
    if (minf == GL_NEAREST || minf == GL_LINEAR) {
        if (minf == magf) {
            tex->fragmentProc = __glFastTextureFragment;
            p.lineRhoProc = __glNopLineRho;
            p.polygonRhoProc = __glNopPolygonRho;
        } else {
            // The filters differ, so each fragment must still be classed as minified or magnified,
            // and the rho procedures set above stay in place.
            tex->fragmentProc = __glTextureFragment;
            tex->c = 1.0f;
        }
    } else {
        tex->fragmentProc = __glMipMapFragment;
        // GL_LINEAR magnification with GL_LINEAR_MIPMAP_NEAREST gives 2.0, while GL_LINEAR with
        // GL_LINEAR_MIPMAP_LINEAR gives 1.0.
        tex->c = (magf == GL_LINEAR && (minf == GL_NEAREST_MIPMAP_NEAREST || minf == GL_LINEAR_MIPMAP_NEAREST)) ? 2.0f
                                                                                                                : 1.0f;
    }

    // 4. Environment.
    const GLint comps = tex->level[0].components;
    // The tables are indexed by component count less one: three components with GL_DECAL select
    // decal[2], __glTextureDecal3. Combinations with an empty procedure leave the fragment's
    // colour as it is.
    static const __glTextureEnvProc modulate[4] = {__glTextureModulate1, __glTextureModulate2, __glTextureModulate3,
                                                   __glTextureModulate4};
    static const __glTextureEnvProc decal[4] = {__GL_NOP(__glTextureEnvProc), __GL_NOP(__glTextureEnvProc),
                                                __glTextureDecal3, __glTextureDecal4};
    static const __glTextureEnvProc blend[4] = {__glTextureBlend1, __glTextureBlend2, __GL_NOP(__glTextureEnvProc),
                                                __GL_NOP(__glTextureEnvProc)};
    // The range check keeps the index inside the tables. For any other count, envProc keeps its
    // earlier value.
    if (comps >= 1 && comps <= 4) {
        switch (ts.env.mode) {
        case GL_MODULATE: tex->envProc = modulate[comps - 1]; break;
        case GL_DECAL: tex->envProc = decal[comps - 1]; break;
        case GL_BLEND: tex->envProc = blend[comps - 1]; break;
        default: break;
        }
    }

    // 5. Sampling.
    if (tex->dim == 1) {
        tex->nearestProc = __glNearestFilter1;
        tex->linearProc = __glLinearFilter1;
    } else {
        tex->nearestProc = __glNearestFilter2;
        tex->linearProc = __glLinearFilter2;
    }
    // Magnification never uses mipmaps, so just two filters are possible, and anything but
    // GL_LINEAR is treated as nearest.
    tex->magnifyProc = magf == GL_LINEAR ? __glLinearFilter : __glNearestFilter;
    switch (minf) {
    case GL_NEAREST: tex->minifyProc = __glNearestFilter; break;
    case GL_LINEAR: tex->minifyProc = __glLinearFilter; break;
    case GL_NEAREST_MIPMAP_NEAREST: tex->minifyProc = __glNMNFilter; break;
    case GL_LINEAR_MIPMAP_NEAREST: tex->minifyProc = __glLMNFilter; break;
    case GL_NEAREST_MIPMAP_LINEAR: tex->minifyProc = __glNMLFilter; break;
    case GL_LINEAR_MIPMAP_LINEAR: tex->minifyProc = __glLMLFilter; break;
    default: break;
    }
    static const __glExtractTexelProc plain[4] = {__glExtractTexel1, __glExtractTexel2, __glExtractTexel3,
                                                  __glExtractTexel4};
    static const __glExtractTexelProc bordered[4] = {__glExtractTexel1B, __glExtractTexel2B, __glExtractTexel3B,
                                                     __glExtractTexel4B};
    if (comps >= 1 && comps <= 4) {
        // Level 0 alone decides the texel reader: its border selects the table and its component
        // count the entry. Two components with a border give __glExtractTexel2B.
        tex->extractProc = tex->level[0].border ? bordered[comps - 1] : plain[comps - 1];
    }

    // 6.
    p.textureFragmentProc = tex->fragmentProc;
}

// GL_NICEST computes fog for each fragment and needs no vertex step. Other hints pair a vertex
// procedure with the fast fragment one, and the two must be chosen together. The slow procedure
// stays available whenever fog is on.
void __glGenericPickFogProcs(__glRenderContext *gc)
{
    __glProcTable &p = gc->procs;
    if (!gc->state.enables.fog) {
        p.fogVertexProc = nullptr;
        p.fogFragmentProc = nullptr;
        p.fogFragmentSlowProc = nullptr;
    } else if (gc->state.hints.fog == GL_NICEST) {
        p.fogVertexProc = nullptr;
        p.fogFragmentProc = __glFogFragmentSlow;
        p.fogFragmentSlowProc = __glFogFragmentSlow;
    } else {
        p.fogVertexProc = __glFogVertex;
        p.fogFragmentProc = __glFogFragmentFast;
        p.fogFragmentSlowProc = __glFogFragmentSlow;
    }
}

void __glGenericPickBufferProcs(__glRenderContext *gc)
{
    switch (gc->state.raster.drawBuffer) {
    case GL_FRONT: gc->drawBuffer = gc->frontBuffer; break;
    case GL_BACK: gc->drawBuffer = gc->backBuffer; break;
    // A double buffered context records the back buffer here, while the span picker installs
    // procedures that write both.
    case GL_FRONT_AND_BACK: gc->drawBuffer = gc->modes.doubleBufferMode ? gc->backBuffer : gc->frontBuffer; break;
    // GL_NONE leaves drawBuffer pointing at the earlier buffer, so code that writes colour must
    // test the state for GL_NONE, as the span picker does.
    default: break;
    }
    switch (gc->state.pixel.readBuffer) {
    case GL_FRONT: gc->readBuffer = gc->frontBuffer; break;
    case GL_BACK: gc->readBuffer = gc->backBuffer; break;
    default: break;
    }
}

} // extern "C"
