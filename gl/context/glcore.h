// Functions shared by every part of the GL library: errors, memory,
// diagnostics and hints, dirty state, pickers and the procedures they choose.
#ifndef KRVGL_GLCORE_H
#define KRVGL_GLCORE_H

#include <cstdio>

#include "glcontext.h"
#include "gldirty.h"

extern "C" {

// Errors (glcontext.cpp).
void __glSetError(__glRenderContext *gc, GLenum code);

// Memory and fatal errors (glmemory.cpp).
void *__glMalloc(__glRenderContext *gc, size_t size);
void *__glCalloc(__glRenderContext *gc, size_t count, size_t size);
void *__glRealloc(__glRenderContext *gc, void *block, size_t size);
void __glFree(__glRenderContext *gc, void *block);
[[noreturn]] void __glError(__glRenderContext *gc, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] void __glImplementationError(__glRenderContext *gc, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));

// Diagnostics and hints (gldebug.cpp).
void __glDprintf(const char *category, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
GLint __glTestDebug(const char *category);
GLint __glMatchWord(const char *value, const char *word, GLint allMatches);
GLint __glTestExternalHint(const char *word);
GLint __glGetRenderXimageHint(void);
GLint __glGetSyncXimgAfterPrimHint(void);
GLint __glGetSyncXimgBeforeMakeCurHint(void);
GLint __glGetLeoLightHint(GLboolean *flag);
GLint __glGetWideLineHint(GLboolean *flag);
GLint __glGetDontFlipNormalsHint(GLboolean *flag);

// Dirty state (glxconfig.cpp).
void __glCreateDirtyState(__glRenderContext *gc);
void __glInitDirtyState(__glRenderContext *gc);
void __glFreeDirtyState(__glRenderContext *gc);

// State commands, attribute stack and queries (glstate.cpp, glattrib.cpp,
// glget.cpp).
const char *__glCapabilityName(GLenum cap);
GLint __glCopyContext(__glRenderContext *dst, const __glRenderContext *src, GLbitfield mask);
// The 16-bit red, green and blue of a colour index in the colormap of the
// window the context is current on; GL_FALSE when gc is not the current GLX
// context, its drawable is not a window or the window has no colormap.
GLboolean __glXQueryIndexColor(__glRenderContext *gc, GLuint pixel, GLuint rgb[3]);
void __glFreeAttributeState(__glRenderContext *gc);
void __glDoGet(GLenum pname, void *result, GLint callerKind);
void __glConvertResult(__glRenderContext *gc, GLint heldKind, const void *src, GLint callerKind, void *dst,
                       GLint count);
// Held and caller kinds of __glDoGet and __glConvertResult.
#define __GL_FLOAT 0
#define __GL_FLOAT32 1
#define __GL_FLOAT64 2
#define __GL_INT32 3
#define __GL_BOOLEAN 4
#define __GL_COLOR 5
#define __GL_SCOLOR 6

// Colour scaling for queries (color.cpp) and colour material
// (lightcommands.cpp).
void __glUnScaleColorf(__glRenderContext *gc, GLfloat *dst, const __glColor *src);
void __glUnScaleColori(__glRenderContext *gc, GLint *dst, const __glColor *src);
void __glChangeMaterialColor(__glRenderContext *gc);

// Evaluators (eval.cpp).
GLint __glEvalComputeK(GLenum target);

// Pickers (glpick.cpp).
void __glInitPickProcs(__glRenderContext *gc);
void __glGenericPickAllProcs(__glRenderContext *gc);
void __glPickAfterCullChange(__glRenderContext *gc);
void __glPickAfterMaterialChange(__glRenderContext *gc);
void __glGenericPickSpanProcs(__glRenderContext *gc);
void __glGenericPickPointProcs(__glRenderContext *gc);
void __glGenericPickLineProcs(__glRenderContext *gc);
void __glGenericPickTriangleProcs(__glRenderContext *gc);
void __glGenericPickRenderBitmapProcs(__glRenderContext *gc);
void __glGenericPickClipProcs(__glRenderContext *gc);
void __glGenericPickTextureProcs(__glRenderContext *gc);
void __glGenericPickFogProcs(__glRenderContext *gc);
void __glGenericPickBufferProcs(__glRenderContext *gc);
GLboolean __glNeedAlpha(__glRenderContext *gc);
GLboolean __glFastRGBA(__glRenderContext *gc);
// What a vertex's texture coordinates need: the texture bit and the eye
// coordinates and normal of the enabled generation modes.
GLuint __glTextureNeeds(const __glRenderContext *gc);
// Whether vertices carry texture coordinates: while texturing is in effect,
// and in feedback of a type that reports them.
GLboolean __glCarriesTexture(const __glRenderContext *gc);

// ---------------------------------------------------------------------------
// Procedures of the vertex pipeline.

// vertex.cpp (vertex state, immediate-mode vertex commands)
void __glInitVertexState(__glRenderContext *gc);

// validate.cpp
void __glSetClipCodes2(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *coords);
void __glSetClipCodes3(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *coords);
void __glSetClipCodes4(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *coords);
void __glValidateVertex2(__glRenderContext *gc, __glVertexRecord *vx, GLuint needs);
void __glValidateVertex3(__glRenderContext *gc, __glVertexRecord *vx, GLuint needs);
void __glValidateVertex4(__glRenderContext *gc, __glVertexRecord *vx, GLuint needs);
void __glValidateWindow(__glRenderContext *gc, __glVertexRecord *vx, GLuint needs);
GLuint __glComputeUserClipCodes(__glRenderContext *gc, __glVertexRecord *vx, GLuint mask);
void __glMatValidateVbuf0N(__glRenderContext *gc);
void __glMatValidateVbuf0V1(__glRenderContext *gc);
void __glMatValidateV1(__glRenderContext *gc);
void __glMatValidateV1V2(__glRenderContext *gc);
void __glMatValidateV1V2V3(__glRenderContext *gc);
void __glMatValidateV2V3(__glRenderContext *gc);
void __glEndPrim(__glRenderContext *gc);

// clip.cpp
void __glClipLine(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b);
void __glClipTriangle(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b, __glVertexRecord *c);
// The open primitive's mode when it is independent triangles or quads
// waiting for the first vertex of their next one, or a triangle strip,
// triangle fan or quad strip waiting for its first vertex; GL_NONE
// otherwise (primitive.cpp).
GLenum __glAssemblingFirstVertex(const __glRenderContext *gc);
void __glClipPolygon(__glRenderContext *gc, __glVertexRecord *v0, GLint n);
void __glGenericPickParameterClipProcs(__glRenderContext *gc);
void __glDoPolygonClip(__glRenderContext *gc, __glVertexRecord **list, GLint n, GLuint orCodes);
GLint __glClipToUserPlane(__glRenderContext *gc, __glVertexRecord **in, GLint n, __glVertexRecord **out,
                          const __glCoord *plane);
GLint __glClipToFrustumPlane(__glRenderContext *gc, __glVertexRecord **in, GLint n, __glVertexRecord **out,
                             const __glCoord *plane);
// Indexed by colour part (0 none, 1 index, 2 RGBA, 3 front and back index,
// 4 front and back RGBA) + 5 x fog + 10 x texture.
extern const __glClipParamProc __glParamClipProcs[20];

// viewport.cpp
void __glComputeClipBox(__glRenderContext *gc);

// matrix.cpp
void __glGenericPickMatrixProcs(__glRenderContext *gc, __glMatrix *m);
void __glCopyMatrix(const __glMatrix *src, __glMatrix *dst);
void __glMakeIdentity(__glMatrix *m);
void __glMultMatrix(const __glMatrix *a, const __glMatrix *b, __glMatrix *result);
void __glInvertMatrix(__glRenderContext *gc, const __glMatrix *src, __glMatrix *dst);
// Makes the inverse transpose of a modelview entry from its matrix.
void __glUpdateInverseTranspose(__glRenderContext *gc, __glTransform *mv);
// The inverse transpose of a modelview entry, made first if it is stale.
inline const __glMatrix *__glInverseTranspose(__glRenderContext *gc, __glTransform *mv)
{
    if (mv->inverseStale) {
        __glUpdateInverseTranspose(gc, mv);
    }
    return &mv->inverseTranspose;
}
void __glTransposeMatrix(const __glMatrix *src, __glMatrix *dst);
void __glNormalize(const GLfloat *src, GLfloat *dst);
void __glInitTransformState(__glRenderContext *gc);
void __glDoLoadMatrix(__glRenderContext *gc, const __glMatrix *m);
void __glDoMultMatrix(__glRenderContext *gc, const __glMatrix *m);
void __glDoRotate(__glRenderContext *gc, GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void __glDoPushMatrix(__glRenderContext *gc);
void __glDoPopMatrix(__glRenderContext *gc);
void __glInvalidateSequenceNumbers(__glRenderContext *gc);

// color.cpp (colour scaling and clamping; colours are (context, destination, source))
void __glScaleColorf(__glRenderContext *gc, __glColor *dst, const GLfloat *src);
void __glScaleColori(__glRenderContext *gc, __glColor *dst, const GLint *src);
void __glClampAndScaleColorf(__glRenderContext *gc, __glColor *dst, const GLfloat *src);
void __glClampAndScaleColori(__glRenderContext *gc, __glColor *dst, const GLint *src);
void __glClampColorf(__glRenderContext *gc, __glColor *dst, const GLfloat *src);
void __glClampColori(__glRenderContext *gc, __glColor *dst, const GLint *src);
void __glClampRGBColor(__glRenderContext *gc, __glColor *dst, const __glColor *src);
void __glUnScaleColorf(__glRenderContext *gc, GLfloat *dst, const __glColor *src);
void __glUnScaleColori(__glRenderContext *gc, GLint *dst, const __glColor *src);

// lighting.cpp (the validation, the pickers, the per-vertex lighting)
void __glValidateLighting(__glRenderContext *gc);
// The same after a change of the materials alone (every other change the
// lighting is made from runs the all-procs picker, which validates it).
void __glValidateLightingMaterials(__glRenderContext *gc);
// lightcommands.cpp (the current colour)
void __glUpdateColorLit(__glRenderContext *gc);
void __glUpdateColorUnlit(__glRenderContext *gc);
void __glUpdateIndex(__glRenderContext *gc);
// lighting.cpp
void __glGenericPickLightVertexProcs(__glRenderContext *gc);
void __glGenericPickColorMaterialProcs(__glRenderContext *gc);
void __glCalcRGBColor(__glRenderContext *gc, GLint face, __glVertexRecord *vx);
void __glCalcCIColor(__glRenderContext *gc, GLint face, __glVertexRecord *vx);
void __glLightProcRGB(__glRenderContext *gc, __glVertexRecord *vx, __glColor *c, __glLightSourceCache *lc,
                      const __glMaterial *m, const __glCoord *n);
void __glLightProcRGBInfinite(__glRenderContext *gc, __glVertexRecord *vx, __glColor *c, __glLightSourceCache *lc,
                              const __glMaterial *m, const __glCoord *n);
void __glLightProcCI(__glRenderContext *gc, __glVertexRecord *vx, __glColor *c, __glLightSourceCache *lc,
                     const __glMaterial *m, const __glCoord *n);
void __glVectorToPoint(GLfloat *out, const __glCoord *from, const __glCoord *to);
// lightcommands.cpp
void __glTransformLightDirection(__glRenderContext *gc, __glLightSource *src);
// The current index wrapped into the index range of `mask`; NaN counts as 0
// and infinities as the largest finite floats.
GLfloat __glWrapIndex(GLfloat index, GLuint mask);
// Number of values of a light, light-model or material parameter, or
// -GL_INVALID_ENUM.
GLint __glLightfv_size(GLenum pname);
GLint __glLightiv_size(GLenum pname);
GLint __glLightModelfv_size(GLenum pname);
GLint __glLightModeliv_size(GLenum pname);
GLint __glMaterialfv_size(GLenum pname);
GLint __glMaterialiv_size(GLenum pname);

// feedback.cpp, select.cpp
void __glFeedbackPoint(__glRenderContext *gc, __glVertexRecord *vx);
void __glFeedbackLine(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b);
void __glFeedbackTriangle(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b, __glVertexRecord *c);
void __glSelectPoint(__glRenderContext *gc, __glVertexRecord *vx);
void __glSelectLine(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b);
void __glSelectTriangle(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b, __glVertexRecord *c);
void __glSelectHit(__glRenderContext *gc, GLfloat z);
// Facing of a triangle from its window coordinates (signed area with c as
// origin and the front-face direction), and whether the cull state drops it.
GLboolean __glTriangleFrontFacing(__glRenderContext *gc, const __glVertexRecord *a, const __glVertexRecord *b,
                                  const __glVertexRecord *c);
GLboolean __glTriangleCulled(__glRenderContext *gc, GLboolean front);
void __glFeedbackTag(__glRenderContext *gc, GLfloat value);
void __glFeedbackVertex(__glRenderContext *gc, __glVertexRecord *vx);
void __glFeedbackBitmap(__glRenderContext *gc, __glVertexRecord *rasterPos);
void __glFeedbackDrawPixels(__glRenderContext *gc, __glVertexRecord *rasterPos);
void __glFeedbackCopyPixels(__glRenderContext *gc, __glVertexRecord *rasterPos);

// ---------------------------------------------------------------------------
// Procedures of rasterisation.

// points.cpp (points and the alpha test)
void __glPoint2(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *coords);
void __glPoint3(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *coords);
void __glPoint4(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *coords);
void __glFastPoint2(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *coords);
void __glFastPoint3(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *coords);
void __glFastPoint4(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *coords);
void __glFastLitPoint2(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *coords);
void __glFastLitPoint3(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *coords);
void __glEndPoints(__glRenderContext *gc);
// Frees the alpha-test table (context destruction).
void __glFreeAlphaTest(__glRenderContext *gc);
// A colour index whose low 4 bits are replaced by the coverage (0..1).
GLfloat __glBuildAntiAliasIndex(__glRenderContext *gc, GLfloat index, GLfloat coverage);
// Fog factor and the display-list sizes of the fog parameters.
GLint __glFogfv_size(GLenum pname);
GLint __glFogiv_size(GLenum pname);
void __glRenderAliasedPoint1(__glRenderContext *gc, __glVertexRecord *vx);
void __glRenderAliasedPointN(__glRenderContext *gc, __glVertexRecord *vx);
void __glRenderAntiAliasedCIPoint(__glRenderContext *gc, __glVertexRecord *vx);
void __glRenderAntiAliasedRGBPoint(__glRenderContext *gc, __glVertexRecord *vx);
void __glValidateAlphaTest(__glRenderContext *gc);
void __glAlphaTestSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w);
void __glStippleAlphaTestSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w, GLuint *mask);

// span.cpp
void __glScissorSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w);
void __glPolygonStippleSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w);
void __glFrontAndBackSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w);
void __glStippleFrontAndBackSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w, GLuint *mask);

// span.cpp: colour stages and the pixel-operation spans
void __glFlatRGBSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w);
void __glShadeRGBSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w);
void __glFlatCISpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w);
void __glShadeCISpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w);
void __glSlowSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w);
void __glStippleFlatRGBSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w, GLuint *mask);
void __glStippleShadeRGBSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w, GLuint *mask);
void __glStippleFlatCISpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w, GLuint *mask);
void __glStippleShadeCISpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w, GLuint *mask);
void __glStippleSlowSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w, GLuint *mask);
void __glReadSpan(__glColorBuffer *cfb, GLint x, GLint y, __glColor *out, GLint w);
// A colour buffer's span procs for the state: slow spans with texturing or
// fog, else flat or shaded RGB (rgba) or colour-index spans.
void __glPickColorSpanProcs(__glRenderContext *gc, __glColorBuffer *cfb, GLboolean rgba);
void __glReturnSpan(__glColorBuffer *cfb, GLint x, GLint y, const GLshort *acc, GLfloat scale, GLint w);

// blend.cpp, store.cpp
void __glGenericPickBlendProcs(__glRenderContext *gc);
void NoBlend(__glRenderContext *gc, __glColorBuffer *cfb, const __glFragment *frag, __glColor *result);
void Blend(__glRenderContext *gc, __glColorBuffer *cfb, const __glFragment *frag, __glColor *result);
void Blend_SA_ZERO(__glRenderContext *gc, __glColorBuffer *cfb, const __glFragment *frag, __glColor *result);
void Blend_SA_ONE(__glRenderContext *gc, __glColorBuffer *cfb, const __glFragment *frag, __glColor *result);
void Blend_SA_MSA(__glRenderContext *gc, __glColorBuffer *cfb, const __glFragment *frag, __glColor *result);
void Blend_MSA_SA(__glRenderContext *gc, __glColorBuffer *cfb, const __glFragment *frag, __glColor *result);
void Factor_ZERO(__glColorBuffer *cfb, const __glFragment *frag, GLfloat *factor);
void Factor_ONE(__glColorBuffer *cfb, const __glFragment *frag, GLfloat *factor);
void Factor_SC(__glColorBuffer *cfb, const __glFragment *frag, GLfloat *factor);
void Factor_MSC(__glColorBuffer *cfb, const __glFragment *frag, GLfloat *factor);
void Factor_SA(__glColorBuffer *cfb, const __glFragment *frag, GLfloat *factor);
void Factor_MSA(__glColorBuffer *cfb, const __glFragment *frag, GLfloat *factor);
void Factor_DA(__glColorBuffer *cfb, const __glFragment *frag, GLfloat *factor);
void Factor_MDA(__glColorBuffer *cfb, const __glFragment *frag, GLfloat *factor);
void Factor_DC(__glColorBuffer *cfb, const __glFragment *frag, GLfloat *factor);
void Factor_MDC(__glColorBuffer *cfb, const __glFragment *frag, GLfloat *factor);
void Factor_SAT(__glColorBuffer *cfb, const __glFragment *frag, GLfloat *factor);

// depth.cpp (the 32-bit depth buffer)
#define __GL_DEPTH_SCALE 0xFFFFF708u
void __glInitDepth32(__glRenderContext *gc, __glDepthBuffer *dfb);
void __glDepth32Pick(__glRenderContext *gc, __glDepthBuffer *dfb);
void __glDepth32Span(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w);
// The depth span stage the 32-bit depth buffer picks for the current test
// function and write mask.
__glSpanProc __glDepth32SpanStage(const __glRenderContext *gc);
void __glDepth32StippledSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint w, GLuint *mask);
void __glDepth32Clear(__glDepthBuffer *dfb);
GLint __glDepth32Store(__glDepthBuffer *dfb, GLint x, GLint y, GLuint z);
GLuint __glDepth32Fetch(__glDepthBuffer *dfb, GLint x, GLint y);
// The depth test of a visual without a depth buffer: every fragment passes.
GLboolean __glDepthTestPass(__glDepthBuffer *dfb, GLint x, GLint y, GLuint z);
void __glInitNoDepth(__glRenderContext *gc, __glDepthBuffer *dfb);
void __glGenericPickStoreProcs(__glRenderContext *gc);
// The per-fragment store procedures: tests A(lpha), S(tencil), D(epth);
// the destination is the given buffer, both buffers, or none.
typedef void (*__glStoreProc)(__glColorBuffer *cfb, const __glFragment *frag);
void __glStoreAlphaStencilDepth(__glColorBuffer *cfb, const __glFragment *frag);
void __glStoreAlphaStencilDepthFrontAndBack(__glColorBuffer *cfb, const __glFragment *frag);
void __glTestAlphaStencilDepth(__glColorBuffer *cfb, const __glFragment *frag);
void __glStoreAlphaStencil(__glColorBuffer *cfb, const __glFragment *frag);
void __glStoreAlphaStencilFrontAndBack(__glColorBuffer *cfb, const __glFragment *frag);
void __glTestAlphaStencil(__glColorBuffer *cfb, const __glFragment *frag);
void __glStoreAlphaDepth(__glColorBuffer *cfb, const __glFragment *frag);
void __glStoreAlphaDepthFrontAndBack(__glColorBuffer *cfb, const __glFragment *frag);
void __glTestAlphaDepth(__glColorBuffer *cfb, const __glFragment *frag);
void __glStoreStencilDepth(__glColorBuffer *cfb, const __glFragment *frag);
void __glStoreStencilDepthFrontAndBack(__glColorBuffer *cfb, const __glFragment *frag);
void __glTestStencilDepth(__glColorBuffer *cfb, const __glFragment *frag);
void __glStoreAlpha(__glColorBuffer *cfb, const __glFragment *frag);
void __glStoreAlphaFrontAndBack(__glColorBuffer *cfb, const __glFragment *frag);
void __glStoreStencil(__glColorBuffer *cfb, const __glFragment *frag);
void __glStoreStencilFrontAndBack(__glColorBuffer *cfb, const __glFragment *frag);
void __glTestStencil(__glColorBuffer *cfb, const __glFragment *frag);
void __glStoreDepth(__glColorBuffer *cfb, const __glFragment *frag);
void __glStoreDepthFrontAndBack(__glColorBuffer *cfb, const __glFragment *frag);
void __glTestDepth(__glColorBuffer *cfb, const __glFragment *frag);
void __glStoreFrontAndBack(__glColorBuffer *cfb, const __glFragment *frag);
void __glStoreNothing(__glColorBuffer *cfb, const __glFragment *frag);

// clear.cpp: colour buffers, software buffer memory and clearing
void __glInitGenericCB(__glRenderContext *gc, __glColorBuffer *cfb);
void __glUpdateSoft(__glDrawableRecord *dr, __glSoftMemory *mem, __glBufferHeader *header);
void __glDestroySoft(__glBufferHeader *header);
// Stores `value` into n consecutive 32-bit words: a clear's rows (or all
// its rows at once when they are contiguous), at the speed of memset.
void __glFillWords(GLuint *p, size_t n, GLuint value);
// Whether the processor has AVX2 (with BMI1 and BMI2): the clears and the
// one-coloured spans then take their 32-byte store paths, and the kept
// fills, the run validations of lighting and the list replay's vertex runs
// their code compiled for it (__GL_WIDE_CODE).  Set once at start
// (widecode.cpp), false when the environment asks for the baseline code
// (GLIMMORA_GL_BASELINE=1); the tests turn it off to run the others.
extern bool __glWideStores;
// The target of the code taken where __glWideStores is set.
#define __GL_WIDE_CODE gnu::target("avx2,bmi,bmi2")
// The logic operation `op` of OpenGL 1.0 on source and destination bits;
// *known is GL_FALSE (and the destination comes back) for another value.
GLuint __glLogicOpValue(GLenum op, GLuint s, GLuint d, GLboolean *known);

// bitmap.cpp
void __glRenderBitmap(__glRenderContext *gc, const void *bitmap, const GLubyte *bits);

// triangle.cpp, triangle_aa.cpp
void __glFillTriangle(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r,
                      __glShade *sh);
void __glFillRGBZTriangle(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r,
                          __glShade *sh);
void __glFillFlatTriangle(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r,
                          __glShade *sh);
void __glFillRGBTriangle(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r,
                         __glShade *sh);
void __glRenderFlatTriangle(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b, __glVertexRecord *c);
void __glRenderSmoothTriangle(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b, __glVertexRecord *c);
void __glRenderMixedTriangle(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b, __glVertexRecord *c);
void __glFillAntiAliasedTriangle(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r,
                                 __glShade *sh);

// lines.cpp
void __glRenderAliasLine(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b);
void __glRenderAntiAliasLine(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b);

// stencil.cpp
void __glValidateStencil(__glRenderContext *gc);
// Gives a visual with stencil bits the 8-bit software stencil buffer.
void __glInitStencil8(__glRenderContext *gc, __glStencilBuffer *sfb);
// The 64-bit (four 16-bit components) accumulation buffer (accum.cpp).
void __glInitAccum64(__glRenderContext *gc, __glAccumBuffer *afb);

// fog.cpp
GLfloat __glFogVertex(__glRenderContext *gc, __glVertexRecord *vx);
void __glFogFragmentFast(__glRenderContext *gc, __glFragment *frag, GLfloat f);
void __glFogFragmentSlow(__glRenderContext *gc, __glFragment *frag, GLfloat eyeZ);

// texture.cpp (texture state)
GLboolean __glIsTextureConsistent(__glRenderContext *gc, GLenum target);

// texsample.cpp (texture coordinates, sampling and application)
void __glCalcTexture(__glRenderContext *gc, __glVertexRecord *vx);
void __glCalcEyeLinear(__glRenderContext *gc, __glVertexRecord *vx);
void __glCalcObjectLinear(__glRenderContext *gc, __glVertexRecord *vx);
void __glCalcSphereMap(__glRenderContext *gc, __glVertexRecord *vx);
void __glCalcMixedTexture(__glRenderContext *gc, __glVertexRecord *vx);
GLfloat __glComputeLineRho(__glRenderContext *gc, __glShade *sh, GLfloat s, GLfloat t, GLfloat q);
GLfloat __glComputePolygonRho(__glRenderContext *gc, __glShade *sh, GLfloat s, GLfloat t, GLfloat q);
GLfloat __glNopLineRho(__glRenderContext *gc, __glShade *sh, GLfloat s, GLfloat t, GLfloat q);
GLfloat __glNopPolygonRho(__glRenderContext *gc, __glShade *sh, GLfloat s, GLfloat t, GLfloat q);
void __glFastTextureFragment(__glRenderContext *gc, __glFragment *frag, GLfloat s, GLfloat t, GLfloat rho);
void __glTextureFragment(__glRenderContext *gc, __glFragment *frag, GLfloat s, GLfloat t, GLfloat rho);
void __glMipMapFragment(__glRenderContext *gc, __glFragment *frag, GLfloat s, GLfloat t, GLfloat rho);
void __glTextureModulate1(__glRenderContext *gc, __glColor *color, __glTexel *texel);
void __glTextureModulate2(__glRenderContext *gc, __glColor *color, __glTexel *texel);
void __glTextureModulate3(__glRenderContext *gc, __glColor *color, __glTexel *texel);
void __glTextureModulate4(__glRenderContext *gc, __glColor *color, __glTexel *texel);
void __glTextureDecal3(__glRenderContext *gc, __glColor *color, __glTexel *texel);
void __glTextureDecal4(__glRenderContext *gc, __glColor *color, __glTexel *texel);
void __glTextureBlend1(__glRenderContext *gc, __glColor *color, __glTexel *texel);
void __glTextureBlend2(__glRenderContext *gc, __glColor *color, __glTexel *texel);
void __glNearestFilter1(__glRenderContext *gc, __glTextureRecord *tex, __glMipmapLevel *lp, __glColor *color, GLfloat s,
                        GLfloat t, __glTexel *result);
void __glLinearFilter1(__glRenderContext *gc, __glTextureRecord *tex, __glMipmapLevel *lp, __glColor *color, GLfloat s,
                       GLfloat t, __glTexel *result);
void __glNearestFilter2(__glRenderContext *gc, __glTextureRecord *tex, __glMipmapLevel *lp, __glColor *color, GLfloat s,
                        GLfloat t, __glTexel *result);
void __glLinearFilter2(__glRenderContext *gc, __glTextureRecord *tex, __glMipmapLevel *lp, __glColor *color, GLfloat s,
                       GLfloat t, __glTexel *result);
void __glNearestFilter(__glRenderContext *gc, __glTextureRecord *tex, GLfloat lambda, __glColor *color, GLfloat s,
                       GLfloat t, __glTexel *result);
void __glLinearFilter(__glRenderContext *gc, __glTextureRecord *tex, GLfloat lambda, __glColor *color, GLfloat s,
                      GLfloat t, __glTexel *result);
void __glNMNFilter(__glRenderContext *gc, __glTextureRecord *tex, GLfloat lambda, __glColor *color, GLfloat s,
                   GLfloat t, __glTexel *result);
void __glLMNFilter(__glRenderContext *gc, __glTextureRecord *tex, GLfloat lambda, __glColor *color, GLfloat s,
                   GLfloat t, __glTexel *result);
void __glNMLFilter(__glRenderContext *gc, __glTextureRecord *tex, GLfloat lambda, __glColor *color, GLfloat s,
                   GLfloat t, __glTexel *result);
void __glLMLFilter(__glRenderContext *gc, __glTextureRecord *tex, GLfloat lambda, __glColor *color, GLfloat s,
                   GLfloat t, __glTexel *result);
void __glExtractTexel1(__glMipmapLevel *level, __glTextureRecord *tex, GLint row, GLint col, __glTexel *out);
void __glExtractTexel2(__glMipmapLevel *level, __glTextureRecord *tex, GLint row, GLint col, __glTexel *out);
void __glExtractTexel3(__glMipmapLevel *level, __glTextureRecord *tex, GLint row, GLint col, __glTexel *out);
void __glExtractTexel4(__glMipmapLevel *level, __glTextureRecord *tex, GLint row, GLint col, __glTexel *out);
void __glExtractTexel1B(__glMipmapLevel *level, __glTextureRecord *tex, GLint row, GLint col, __glTexel *out);
void __glExtractTexel2B(__glMipmapLevel *level, __glTextureRecord *tex, GLint row, GLint col, __glTexel *out);
void __glExtractTexel3B(__glMipmapLevel *level, __glTextureRecord *tex, GLint row, GLint col, __glTexel *out);
void __glExtractTexel4B(__glMipmapLevel *level, __glTextureRecord *tex, GLint row, GLint col, __glTexel *out);
// Evaluator maps (eval.cpp).
struct __glEval1Map;
struct __glEval2Map;
__glEval1Map *__glSetUpMap1(__glRenderContext *gc, GLenum target, GLint order, GLfloat u1, GLfloat u2);
__glEval2Map *__glSetUpMap2(__glRenderContext *gc, GLenum target, GLint uorder, GLint vorder, GLfloat u1, GLfloat u2,
                            GLfloat v1, GLfloat v2);
void __glFillMap1f(GLint k, GLint order, GLint stride, const GLfloat *src, GLfloat *dst);
void __glFillMap1d(GLint k, GLint order, GLint stride, const GLdouble *src, GLfloat *dst);
void __glFillMap2f(GLint k, GLint uorder, GLint vorder, GLint ustride, GLint vstride, const GLfloat *src, GLfloat *dst);
void __glFillMap2d(GLint k, GLint uorder, GLint vorder, GLint ustride, GLint vstride, const GLdouble *src,
                   GLfloat *dst);
GLint __glMap1f_size(GLenum target, GLint order);
GLint __glMap1d_size(GLenum target, GLint order);
GLint __glMap2f_size(GLenum target, GLint uorder, GLint vorder);
GLint __glMap2d_size(GLenum target, GLint uorder, GLint vorder);
void __glEvalMesh2Point(__glRenderContext *gc, GLint i1, GLint j1, GLint i2, GLint j2);
void __glEvalMesh2Line(__glRenderContext *gc, GLint i1, GLint j1, GLint i2, GLint j2);
void __glEvalMesh2Fill(__glRenderContext *gc, GLint i1, GLint j1, GLint i2, GLint j2);
// Texture images and sizes (texture.cpp).
__glTextureRecord *__glCheckTexImage1DArgs(__glRenderContext *gc, GLenum target, GLint level, GLint components,
                                           GLsizei width, GLint border, GLenum format, GLenum type);
__glTextureRecord *__glCheckTexImage2DArgs(__glRenderContext *gc, GLenum target, GLint level, GLint components,
                                           GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type);
void __gllei_TexImage1D(__glRenderContext *gc, GLenum target, GLint level, GLint components, GLsizei width,
                        GLint border, GLenum format, GLenum type, const GLubyte *image);
void __gllei_TexImage2D(__glRenderContext *gc, GLenum target, GLint level, GLint components, GLsizei width,
                        GLsizei height, GLint border, GLenum format, GLenum type, const GLubyte *image);
GLint __glTexGenfv_size(GLenum pname);
GLint __glTexGendv_size(GLenum pname);
GLint __glTexGeniv_size(GLenum pname);
GLint __glTexParameterfv_size(GLenum pname);
GLint __glTexParameteriv_size(GLenum pname);
GLint __glTexEnvfv_size(GLenum pname);
GLint __glTexEnviv_size(GLenum pname);
GLint __glTexImage1D_size(GLenum format, GLenum type, GLsizei width);
GLint __glTexImage2D_size(GLenum format, GLenum type, GLsizei width, GLsizei height);

} // extern "C"

// Prints a line of the command trace (a printf format and its values)
// when the trace is on; off, it costs one test of the flag.  Code that must
// build a trace text first (several lines, a loop) tests __gl_flg_debug
// itself to skip that work, and prints it through __glTrace too.
#define __glTrace(...)                                                                                                 \
    do {                                                                                                               \
        if (__gl_flg_debug) {                                                                                          \
            std::printf(__VA_ARGS__);                                                                                  \
        }                                                                                                              \
    } while (0)

// Runs the pickers after a state change (a context without them, such as
// the null context, has nothing to pick).
inline void __glPickAll(__glRenderContext *gc)
{
    if (gc->procs.pickAllProcs) {
        gc->procs.pickAllProcs(gc);
    }
}

// The divisor of the 32-bit integer colour and normal conversions.
#define __GL_UINT_COLOR_DIVISOR 4294965000.0

// ---------------------------------------------------------------------------
// Context reset and the initialisers it calls.

extern "C" {

// glreset.cpp
void __glSoftResetContext(__glRenderContext *gc);
void __glInitRasterState(__glRenderContext *gc);
void __glInitStencilState(__glRenderContext *gc);
void __glInitDepthState(__glRenderContext *gc);
void __glInitAttributeState(__glRenderContext *gc);
void __glInitHintState(__glRenderContext *gc);
void __glInitPointState(__glRenderContext *gc);
void __glInitLineState(__glRenderContext *gc);
void __glInitPolygonState(__glRenderContext *gc);
void __glInitAccumState(__glRenderContext *gc);
void __glConvertStipple(__glRenderContext *gc);

// glddx.cpp (device context layer)
void __glDDXFinish(__glRenderContext *gc);
void __glDDXFlush(__glRenderContext *gc);

// dlist.cpp (display-list manager)
void __glInitListState(__glRenderContext *gc);
void __glFreeListState(__glRenderContext *gc);

// vertex.cpp, validate.cpp, matrix.cpp
void __glInitVertexState(__glRenderContext *gc);
void __glEndPrim(__glRenderContext *gc);
void __glInitTransformState(__glRenderContext *gc);

// lightcommands.cpp, fog.cpp, texture.cpp
void __glInitLightState(__glRenderContext *gc);
void __glInitFogState(__glRenderContext *gc);
void __glInitTextureState(__glRenderContext *gc);
void __glFreeTextureState(__glRenderContext *gc);

// pixel.cpp, drawpixels.cpp
void __glInitPixelState(__glRenderContext *gc);
void __glFreePixelState(__glRenderContext *gc);
void __glDoDrawPixels(__glRenderContext *gc, GLsizei width, GLsizei height, GLenum format, GLenum type,
                      const GLvoid *pixels);
void __glDoReadPixels(__glRenderContext *gc, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                      GLenum type, GLvoid *pixels);
void __glDoCopyPixels(__glRenderContext *gc, GLint x, GLint y, GLsizei width, GLsizei height, GLenum type);

// eval.cpp
void __glInitEvaluatorState(__glRenderContext *gc);
void __glFreeEvaluatorState(__glRenderContext *gc);
void __glDoEvalCoord1(__glRenderContext *gc, GLfloat u);
void __glDoEvalCoord2(__glRenderContext *gc, GLfloat u, GLfloat v);

// feedback.cpp, select.cpp
void __glInitFeedback(__glRenderContext *gc);
void __glInitSelect(__glRenderContext *gc);

// primitive.cpp (begin procedures; the vertex and end procs they install)
void __glEndLLoop(__glRenderContext *gc);
void __glEndPolygon(__glRenderContext *gc);
void __glBeginPoints(__glRenderContext *gc);
void __glBeginLines(__glRenderContext *gc);
void __glBeginLLoop(__glRenderContext *gc);
void __glBeginLStrip(__glRenderContext *gc);
void __glBeginTriangles(__glRenderContext *gc);
void __glBeginTStrip(__glRenderContext *gc);
void __glBeginTFan(__glRenderContext *gc);
void __glBeginQuads(__glRenderContext *gc);
void __glBeginQStrip(__glRenderContext *gc);
void __glBeginPolygon(__glRenderContext *gc);

// clear.cpp, bitmap.cpp, rasterpos.cpp
void __glClearBuffers(__glRenderContext *gc, GLbitfield mask);
void __glDrawBitmap(__glRenderContext *gc, GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove,
                    GLfloat ymove, const GLubyte *bitmap);
void __glRect(__glRenderContext *gc, const GLfloat *c0, const GLfloat *c1, const GLfloat *c2, const GLfloat *c3);
void __glRasterPos2(__glRenderContext *gc, const GLfloat *c);
void __glRasterPos3(__glRenderContext *gc, const GLfloat *c);
void __glRasterPos4(__glRenderContext *gc, const GLfloat *c);

} // extern "C"

#endif
