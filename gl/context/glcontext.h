// The GL context record, its procedure table, and the conventions every
// command function follows.  See gl/README.md.
#ifndef KRVGL_GLCONTEXT_H
#define KRVGL_GLCONTEXT_H

#include <GL/gl.h>
#include <cstdarg>
#include <cstdint>

#include "glbuffers.h"
#include "glcommands.h"

extern "C" {

struct __glMatrix;
struct __glDrawableRecord;
struct __glTextureRecord;
struct __glDDXVisualConfig;
struct __glFrameStore;
struct __glDisplayList;
struct __glListSharedState;

// ---------------------------------------------------------------------------
// Vertex record and the vertex pool.

struct __glCoord {
    GLfloat x, y, z, w;
};

struct __glTexCoord {
    GLfloat s, t, r, q;
};

struct __glVertexRecord;
typedef void (*__glValidateProc)(__glRenderContext *gc, __glVertexRecord *vx, GLuint needs);

struct __glVertexRecord {
    __glCoord objectCoord;
    __glCoord normal;
    __glTexCoord texture;
    __glCoord eyeCoord;
    __glCoord clipCoord;
    __glCoord windowCoord;
    __glColor frontColor;
    __glColor backColor;
    __glColor *color;
    GLboolean edgeFlag;
    GLuint clipCodes;
    GLuint validMask;
    __glValidateProc validate;
};

// Valid-mask and vertex-needs bits.
#define __GL_VX_FRONT_COLOR 0x01
#define __GL_VX_BACK_COLOR 0x02
#define __GL_VX_TEXTURE 0x04
#define __GL_VX_NORMAL 0x08
#define __GL_VX_EYE 0x10
#define __GL_VX_FOG_EYE 0x20
#define __GL_VX_WINDOW 0x40

// Clip codes.
#define __GL_CLIP_LEFT 0x01
#define __GL_CLIP_RIGHT 0x02
#define __GL_CLIP_BOTTOM 0x04
#define __GL_CLIP_TOP 0x08
#define __GL_CLIP_NEAR 0x10
#define __GL_CLIP_FAR 0x20
#define __GL_CLIP_USER0 0x40
#define __GL_CLIP_USER1 0x80
#define __GL_CLIP_USER2 0x100
#define __GL_CLIP_USER3 0x200
#define __GL_CLIP_USER4 0x400
#define __GL_CLIP_USER5 0x800
#define __GL_CLIP_FRUSTUM_MASK 0x3f

#define __GL_VERTEX_POOL_SIZE 100
#define __GL_MAX_CLIP_PLANES 6
#define __GL_MAX_LIGHTS 8
#define __GL_MAX_ATTRIB_STACK_DEPTH 16
#define __GL_MAX_TEXTURE_LEVELS 11
// The largest texture width or height accepted, border excluded: the
// side of level 0 when every level is in use.
#define __GL_MAX_TEXTURE_SIZE (1 << (__GL_MAX_TEXTURE_LEVELS - 1))

// Current values: the GL_CURRENT_BIT group.
struct __glCurrentState {
    __glVertexRecord rasterPos;
    GLboolean rasterPosValid;
    GLfloat rasterDistance; // eye-space distance of the last valid position
    __glColor userColor;
    GLfloat userColorIndex;
    __glColor currentColor;
    __glCoord currentNormal;
    __glTexCoord currentTexture;
    GLboolean currentEdgeFlag;
};

// The vertex pool and the per-state vertex needs.
struct __glVertexState {
    __glVertexRecord *vbufNext;
    __glVertexRecord *v1, *v2, *v3;
    __glVertexRecord vbuf[__GL_VERTEX_POOL_SIZE];
    __glVertexRecord *provokingVertex;
    GLuint vertexNeeds;
    GLuint matValidateNeeds;
};

// ---------------------------------------------------------------------------
// The attribute groups of __glContextState, in their fixed order.

struct __glEnableState {
    GLboolean normalize;
    GLuint clipPlanes; // bit i: GL_CLIP_PLANEi
    GLboolean boardLighting;
    GLboolean boardKeepNormals;
    GLboolean lighting;
    GLboolean colorMaterial;
    GLboolean light[__GL_MAX_LIGHTS];
    GLboolean map1[9]; // COLOR_4, INDEX, NORMAL, TEXTURE_COORD_1..4, VERTEX_3, VERTEX_4
    GLboolean map2[9];
    GLboolean autoNormal;
    GLboolean texture1D;
    GLboolean texture2D;
    GLboolean texGen[4]; // S, T, R, Q
    GLboolean alphaTest;
    GLboolean blend;
    GLboolean dither;
    GLboolean logicOp;
    GLboolean polygonSmooth;
    GLboolean polygonStipple;
    GLboolean cullFace;
    GLboolean depthTest;
    GLboolean lineSmooth;
    GLboolean lineStipple;
    GLboolean boardWideLines;
    GLboolean fog;
    GLboolean pointSmooth;
    GLboolean scissorTest;
    GLboolean stencilTest;
};

struct __glHintState {
    GLenum perspectiveCorrection;
    GLenum pointSmooth;
    GLenum lineSmooth;
    GLenum polygonSmooth;
    GLenum fog;
};

struct __glViewport {
    GLint x, y, width, height;
    GLdouble zNear, zFar;
    GLfloat xScale, xCenter, yScale, yCenter, zScale, zCenter;
};

struct __glScissor {
    GLint x, y, width, height;
};

struct __glTransformMode {
    GLenum matrixMode;
    GLdouble clipPlanes[__GL_MAX_CLIP_PLANES][4];
    __glCoord eyeClipPlanes[__GL_MAX_CLIP_PLANES];
};

struct __glPointState {
    GLfloat requestedSize;
    GLfloat smoothSize;
    GLint aliasedSize;
};

struct __glLineState {
    GLfloat requestedWidth;
    GLint aliasedWidth;
    GLfloat smoothWidth;
    GLushort stipple;    // pattern
    GLint stippleFactor; // repeat factor 1..255 (the running counters are
                         // the context's stippleBit/stippleRepeat)
};

struct __glPolygonState {
    GLenum frontMode;
    GLenum backMode;
    GLenum cull;
    GLenum frontFaceDirection;
};

struct __glPolygonStipple {
    GLubyte stipple[128];
};

struct __glPixelStoreModes {
    GLboolean swapBytes, lsbFirst;
    GLint rowLength, skipRows, skipPixels, alignment;
};

// One pixel map: its entry count and its entries (integers for the I_TO_I
// and S_TO_S maps, floats for the others), owned by the context.
struct __glPixelMap {
    GLint size;
    void *table;
};

#define __GL_N_PIXEL_MAPS 10
#define __GL_MAX_PIXEL_MAP_TABLE 65536

struct __glPixelState {
    // transfer modes
    GLfloat rScale, gScale, bScale, aScale, dScale;
    GLfloat rBias, gBias, bBias, aBias, dBias;
    GLfloat zoomX, zoomY;
    GLint indexShift, indexOffset;
    GLboolean mapColor, mapStencil;
    // store modes
    __glPixelStoreModes packModes, unpackModes;
    // the ten maps, GL_PIXEL_MAP_I_TO_I first; never saved or copied between
    // contexts (each context owns its tables)
    __glPixelMap maps[__GL_N_PIXEL_MAPS];
    // read buffer
    GLenum readBuffer;
    GLenum readBufferReturn;
};

struct __glTextureEnvState {
    GLenum mode;
    __glColor color; // scaled
};

struct __glTextureCoordState {
    GLenum mode;
    __glCoord eyePlaneEquation;
    __glCoord objectPlaneEquation;
};

struct __glTextureParamState {
    GLenum sWrapMode, tWrapMode;
    GLenum minFilter, magFilter;
    __glColor borderColor; // 0..1, unscaled
};

struct __glTextureState {
    __glTextureEnvState env;
    __glTextureCoordState s, t, r, q;
    __glTextureParamState texture1D, texture2D;
};

// Lighting state.  Colours are in buffer units (times the colour scales);
// positions, directions, exponents, cut-offs, attenuations and indexes are
// as given.
struct __glMaterial {
    __glColor ambient, diffuse, specular, emissive;
    GLfloat specularExponent;
    GLfloat ambientIndex, specularIndex, diffuseIndex;
};

struct __glLightSource {
    __glColor ambient, diffuse, specular;
    __glCoord position;       // as given, object coordinates
    __glCoord positionEye;    // eye coordinates; what glGetLight returns
    __glCoord direction;      // spot direction in eye coordinates, not normalised
    __glCoord directionGiven; // spot direction as given, w = 0
    GLfloat spotExponent, spotCutoff;
    GLfloat constantAttenuation, linearAttenuation, quadraticAttenuation;
};

struct __glLightModel {
    __glColor ambient;
    GLboolean localViewer;
    GLboolean twoSided;
};

struct __glLightState {
    GLenum colorMaterialFace;
    GLenum colorMaterialParam;
    GLenum shadeModel;
    __glLightModel model;
    __glMaterial front, back;
    __glLightSource source[__GL_MAX_LIGHTS];
};

struct __glFogState {
    GLenum mode;
    __glColor color; // clamped to 0..1, times the colour scales
    GLfloat density, start, end;
    GLfloat index;
};

struct __glStencilState {
    GLenum testFunc;
    GLint clearValue;
    GLint reference;
    GLint valueMask;
    GLenum failOp, depthFailOp, depthPassOp;
    GLint writeMask;
};

struct __glDepthState {
    GLenum testFunc;
    GLdouble clear;
    GLboolean writeEnable;
};

struct __glAccumState {
    __glColor clear;
};

struct __glRasterState {
    GLenum alphaFunction;
    GLfloat alphaReference;
    GLenum blendSrc, blendDst;
    GLenum logicOp;
    __glColor clear;
    GLfloat clearIndex;
    GLuint writeMask;
    GLboolean rMask, gMask, bMask, aMask;
    GLenum drawBuffer;
    GLenum drawBufferReturn;
};

struct __glEvaluatorGrid1 {
    GLint n;
    GLfloat start, finish;
};

struct __glEvaluatorGrid2 {
    GLint n, m;
    GLfloat start1, finish1, start2, finish2;
};

struct __glEvaluatorGridState {
    __glEvaluatorGrid1 grid1;
    __glEvaluatorGrid2 grid2;
};

struct __glListBaseState {
    GLuint listBase;
};

// Everything the attribute stack saves, one group per attribute bit.
struct __glContextState {
    __glEnableState enables;
    __glHintState hints;
    __glViewport viewport;
    __glScissor scissor;
    __glTransformMode transform;
    __glPointState point;
    __glLineState line;
    __glPolygonState polygon;
    __glPolygonStipple polygonStipple;
    __glPixelState pixel;
    __glTextureState texture;
    __glLightState light;
    __glFogState fog;
    __glStencilState stencil;
    __glDepthState depth;
    __glAccumState accum;
    __glRasterState raster;
    __glEvaluatorGridState evaluator;
    __glListBaseState list;
    __glCurrentState current;
};

// One entry of the attribute stack mirrors the whole block.
struct __glAttributeRecord {
    GLbitfield mask;
    __glContextState state;
};

struct __glAttributeState {
    __glAttributeRecord *stack[__GL_MAX_ATTRIB_STACK_DEPTH];
    __glAttributeRecord **stackPointer;
};

// ---------------------------------------------------------------------------
// Procedure table.  Every slot takes the context first.

typedef void (*__glProc)(__glRenderContext *gc);
typedef void (*__glVertexProc)(__glRenderContext *gc, __glVertexRecord *vx);
// Completes a vertex whose clip coordinates are written, given its 2, 3 or 4
// object coordinates, and hands it to the vertex proc.
typedef void (*__glClipCodesProc)(__glRenderContext *gc, __glVertexRecord *vx, const GLfloat *coords);
typedef void (*__glLineProc)(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b);
typedef void (*__glTriangleProc)(__glRenderContext *gc, __glVertexRecord *a, __glVertexRecord *b, __glVertexRecord *c);
typedef GLfloat (*__glRhoProc)(__glRenderContext *gc, __glShade *sh, GLfloat s, GLfloat t, GLfloat q);
typedef void (*__glTextureFragmentProc)(__glRenderContext *gc, __glFragment *frag, GLfloat s, GLfloat t, GLfloat rho);
typedef void (*__glFogFragmentProc)(__glRenderContext *gc, __glFragment *frag, GLfloat f);
// Fill procs: the triangle sorted by window y (P lowest y, then Q, then R)
// with its shade record, whose area, edge vectors and flags the render
// proc has filled.
typedef void (*__glFillTriangleProc)(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q,
                                     __glVertexRecord *r, __glShade *sh);
// Fog value of a vertex (fog factor or eye distance, as the fog picker chose).
typedef GLfloat (*__glFogVertexProc)(__glRenderContext *gc, __glVertexRecord *vx);
// Blend factor procs: the four factors for one fragment.
typedef void (*__glBlendFactorProc)(__glColorBuffer *cfb, const __glFragment *frag, GLfloat *factor);
// Clip-parameter procs: new = in + t * (out - in) for the attributes the
// state uses.
typedef void (*__glClipParamProc)(__glVertexRecord *dst, const __glVertexRecord *out, const __glVertexRecord *in,
                                  GLfloat t);

struct __glProcTable {
    __glClipCodesProc setClipCodes2;                                            // 1
    __glClipCodesProc setClipCodes3;                                            // 2
    __glClipCodesProc setClipCodes4;                                            // 3
    void (*evalCoord1)(__glRenderContext *gc, GLfloat u);                       // 4
    void (*evalCoord2)(__glRenderContext *gc, GLfloat u, GLfloat v);            // 5
    __glProc changeMaterialColor;                                               // 6
    void (*calcColor)(__glRenderContext *gc, GLint face, __glVertexRecord *vx); // 7
    __glVertexProc texCoordProc;                                                // 8
    __glVertexProc vertexProc;                                                  // 9
    __glProc matValidate;                                                       // 10
    __glValidateProc validateVertex2;                                           // 11
    __glValidateProc validateVertex3;                                           // 12
    __glValidateProc validateVertex4;                                           // 13
    void (*clearBuffers)(__glRenderContext *gc, GLbitfield mask);               // 14
    void (*drawBitmap)(__glRenderContext *gc, GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig,
                       GLfloat xmove, GLfloat ymove, const GLubyte *bitmap);              // 15
    void (*renderBitmap)(__glRenderContext *gc, const void *bitmap, const GLubyte *bits); // 16
    void (*rect)(__glRenderContext *gc, const GLfloat *c0, const GLfloat *c1, const GLfloat *c2,
                 const GLfloat *c3);                                           // 17
    __glVertexProc renderPoint;                                                // 18
    __glClipCodesProc point2;                                                  // 19
    __glClipCodesProc point3;                                                  // 20
    __glClipCodesProc point4;                                                  // 21
    __glLineProc clipLine;                                                     // 22
    __glLineProc renderLineProc;                                               // 23
    __glTriangleProc clipTriangle;                                             // 24
    __glTriangleProc renderTriangleProc;                                       // 25
    __glFillTriangleProc fillFrontProc;                                        // 26
    __glFillTriangleProc fillBackProc;                                         // 27
    void (*clipPolygon)(__glRenderContext *gc, __glVertexRecord *v0, GLint n); // 28
    __glProc beginProcs[10];                                                   // 29-38
    __glProc endProc;                                                          // 39
    void (*drawPixels)(__glRenderContext *gc, GLsizei width, GLsizei height, GLenum format, GLenum type,
                       const GLvoid *pixels); // 40
    void (*readPixels)(__glRenderContext *gc, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                       GLenum type, GLvoid *pixels); // 41
    void (*copyPixels)(__glRenderContext *gc, GLint x, GLint y, GLsizei width, GLsizei height,
                       GLenum type);             // 42
    __glRhoProc lineRhoProc;                     // 43
    __glRhoProc polygonRhoProc;                  // 44
    __glTextureFragmentProc textureFragmentProc; // 45
    __glFogVertexProc fogVertexProc;             // 46
    __glFogFragmentProc fogFragmentProc;         // 47
    __glFogFragmentProc fogFragmentSlowProc;     // 48
    void (*blend)(__glRenderContext *gc, __glColorBuffer *cfb, const __glFragment *frag,
                  __glColor *result);                                    // 49
    __glSpanProc spanEntry;                                              // 50
    __glSpanProc spanAfterEntry;                                         // 51
    __glSpanProc spanAfterAlpha;                                         // 52
    __glSpanProc spanAfterStencil;                                       // 53
    __glSpanProc spanAfterDepth;                                         // 54
    __glStippledSpanProc stippledSpanAfterEntry;                         // 55
    __glStippledSpanProc stippledSpanAfterAlpha;                         // 56
    __glStippledSpanProc stippledSpanAfterStencil;                       // 57
    __glStippledSpanProc stippledSpanAfterDepth;                         // 58
    __glProc applyScissor;                                               // 59
    __glProc applyViewport;                                              // 60
    __glProc flush;                                                      // 61
    __glProc finish;                                                     // 62
    void (*error)(__glRenderContext *gc, GLenum code);                   // 63
    void (*pickMatrixProcs)(__glRenderContext *gc, __glMatrix *m);       // 64
    __glProc pickBlendProcs;                                             // 65
    __glProc pickLightVertexProcs;                                       // 66
    __glProc pickColorMaterialProcs;                                     // 67
    __glProc pickTextureProcs;                                           // 68
    __glProc pickFogProcs;                                               // 69
    __glProc pickPointProcs;                                             // 70
    __glProc pickLineProcs;                                              // 71
    __glProc pickTriangleProcs;                                          // 72
    __glProc pickRenderBitmapProcs;                                      // 73
    __glProc pickClipProcs;                                              // 74
    __glProc pickParameterClipProcs;                                     // 75
    __glProc pickBufferProcs;                                            // 76
    __glProc pickStoreProcs;                                             // 77
    __glProc pickSpanProcs;                                              // 78
    __glProc pickAllProcs;                                               // 79
    __glProc pickMethods;                                                // 80
    void (*initDrawable)(__glRenderContext *gc, __glDrawableRecord *dr); // 81
    void (*makeDrawCurrent)(__glRenderContext *gc, __glDrawableRecord *prev,
                            __glDrawableRecord *dr);                        // 82
    void (*destroyDrawable)(__glRenderContext *gc, __glDrawableRecord *dr); // 83
    __glProc clipPlanesChanged;                                             // 84
    __glProc afterPrimitive;                                                // 85
    __glProc beforeMakeCurrent;                                             // 86

    // Further procedures chosen by the pickers above.
    void (*storeFragment)(__glColorBuffer *cfb, const __glFragment *frag);
    __glBlendFactorProc blendSrc; // blend picker; used by the general blend
    __glBlendFactorProc blendDst;
    __glClipParamProc lineClipParam; // parameter-clip picker
    __glClipParamProc polygonClipParam;
};

#define __GL_NUM_PROC_SLOTS 86

// ---------------------------------------------------------------------------
// Remaining records of the context.

struct __glVisualModes {
    GLboolean colorIndexMode;
    GLboolean rgbMode;
    GLint redBits, greenBits, blueBits, alphaBits;
    GLint rgbBits; // colour-buffer size
    GLint numAuxBuffers;
    GLboolean haveAccumBuffer;
    GLboolean doubleBufferMode;
    GLboolean haveDepthBuffer;
    GLboolean haveStencilBuffer;
    GLboolean haveAlphaBuffer;
};

struct __glClipBox {
    GLint x0, y0, x1, y1; // x1, y1 exclusive; window coordinates
};

// Values derived from the lighting state by __glValidateLighting (every run
// of the all-procs picker); only the lighting procs read them.
struct __glLightSourceCache;
typedef void (*__glLightProc)(__glRenderContext *gc, __glVertexRecord *vx, __glColor *c, __glLightSourceCache *lc,
                              const __glMaterial *m, const __glCoord *n);

struct __glLightSourceCache {
    GLfloat ambient[3], diffuse[3], specular[3]; // 0..1 units
    GLfloat constantAttenuation, linearAttenuation, quadraticAttenuation;
    GLfloat spotExponent;
    __glCoord positionEye;
    GLfloat unitSpotDirection[3];
    GLfloat cosCutoff;
    GLfloat oneOverConstantAttenuation;
    GLboolean isNotSpot;
    GLfloat unitHalfVector[3]; // directional light, infinite viewer
    GLfloat unitDirection[3];
    GLfloat ciSpecular, ciDiffuse;
    __glLightSourceCache *next; // next enabled light
    __glLightProc lightProc;
};

struct __glMaterialCache {
    GLfloat sceneColor[3]; // buffer units
    GLfloat alpha;         // buffer units, clamped
};

// The last lit colour of one face, with what it was computed from: under
// infinite lights alone (and a vertex not at infinity) the colour depends
// on nothing else, so a vertex with the same normal takes it as it is.
struct __glLitColor {
    GLuint generation; // the light cache's when computed; 0 none
    GLfloat normal[3];
    __glMaterial material;
    __glMaterialCache materialCache;
    __glColor color;
};

// A colour the short way lit, with the normal it was lit from and the
// light cache's generation then (0: none).
struct __glKeptLitColor {
    GLuint generation;
    GLfloat normal[3];
    __glColor color;
};

// How many colours the short way keeps per face: the vertices of a mesh
// drawn without a display list come back several times, a row or two of
// the mesh apart, and each takes its colour again from here.
#define __GL_KEPT_LIT_BITS 9
#define __GL_KEPT_LIT_COLORS (1 << __GL_KEPT_LIT_BITS)

// What the short way of RGBA lighting (every enabled light infinite, no
// colour material, the vertex not at infinity) keeps for one face between
// validations: the scene colour with the first light's ambient term added,
// whether the specular terms can only add zeros, and the colours lit since
// (the material being fixed until the next validation, a colour depends on
// the normal alone), placed by the bits of their normals.
struct __glInfiniteFace {
    GLfloat base[4];       // buffer units (r, g, b, then 0)
    GLboolean noSpecular;  // black specular, exponent >= 0, every light's specular finite
    GLboolean alwaysPower; // specular not black, exponent in (0, 128]
    __glKeptLitColor kept[__GL_KEPT_LIT_COLORS];
    // The material's diffuse and specular colours (r, g, b, then 0), its
    // specular exponent, and for each light of the chain after the first
    // the material's ambient times the light's (r, g, b, 0; a product of
    // two floats, exact in double).
    GLfloat diffuse[4], specular[4];
    GLfloat specularExponent;
    GLdouble ambient[__GL_MAX_LIGHTS][4];
};

// One light of the short way, in the order of the chain: its unit
// direction and half vector side by side, component by component, and its
// diffuse and specular colours (0..1 units; r, g, b, 0), all as doubles.
struct __glInfiniteLight {
    GLdouble directionAndHalf[3][2];
    GLdouble diffuse[4], specular[4];
};

struct __glLightCache {
    __glLightSourceCache source[__GL_MAX_LIGHTS];
    __glMaterialCache frontCache, backCache;
    __glLightSourceCache *enabledSources;              // chain, highest light first
    GLuint generation;                                 // changes with every validation
    GLboolean onlyInfinite;                            // every enabled light takes the infinite proc
    __glLitColor lit[2];                               // front, back
    GLboolean infiniteRGB;                             // RGBA, onlyInfinite, colour material off: the short way
    __glInfiniteFace infinite[2];                      // front, back; valid while infiniteRGB
    __glInfiniteLight infiniteLights[__GL_MAX_LIGHTS]; // the chain's lights; valid while infiniteRGB
    GLint infiniteCount;                               // how many
    // While the list replay keeps runs to draw later (listdefer.cpp), the
    // validation after a material command waits for their drawing:
    // pickMaterialsLater on, materialsUnpicked set where one waits.
    GLboolean pickMaterialsLater;
    GLboolean materialsUnpicked;
};

struct __glFeedbackState {
    GLboolean overflow;
    GLfloat *buffer;
    GLfloat *current;
    GLint bufferSize;
    GLenum type;
};

#define __GL_MAX_NAME_STACK_DEPTH 128

struct __glSelectState {
    GLboolean hitPending;
    GLuint nameStack[__GL_MAX_NAME_STACK_DEPTH];
    GLuint *nameStackTop;
    GLboolean overflow;
    GLuint *buffer;
    GLuint *current;
    GLint bufferSize;
    GLint hitCount;
    GLuint *hitMinZ;
};

struct __glListState {
    __glListSharedState *shared;
    __glDisplayList *currentList;
    GLubyte *writePointer;
    GLenum mode;
    GLint nesting;
    // While a kept list is compiled (listkept.cpp): the compilation it
    // interrupts, restored when it ends.  currentList is the kept list, or
    // null once it could not grow.
    GLboolean keeping;
    __glDisplayList *heldList;
    GLubyte *heldWritePointer;
    GLenum heldMode;
    const __glCommandTable *heldDispatch;
};

#define __GL_DIRTY_WORDS 27

struct __glDirtyState {
    GLushort word[__GL_DIRTY_WORDS];
};

// Texture level and texture record.
struct __glTexel {
    GLfloat r, g, b, luminance, alpha;
};

struct __glMipmapLevel;
typedef void (*__glExtractTexelProc)(__glMipmapLevel *level, __glTextureRecord *tex, GLint row, GLint col,
                                     __glTexel *out);

// One mipmap level: width x height texels (border included), rows of
// `width` texels, each texel `components` floats.
struct __glMipmapLevel {
    GLfloat *texels;
    GLint width, height;   // border included
    GLint width2, height2; // border excluded (height2 1 for 1D)
    GLfloat width2f, height2f;
    GLint widthLog2, heightLog2;
    GLint border;
    GLint components;
};

typedef void (*__glTextureEnvProc)(__glRenderContext *gc, __glColor *color, __glTexel *texel);
typedef void (*__glTextureFilterProc)(__glRenderContext *gc, __glTextureRecord *tex, __glMipmapLevel *lp,
                                      __glColor *color, GLfloat s, GLfloat t, __glTexel *result);
typedef void (*__glTextureMinMagProc)(__glRenderContext *gc, __glTextureRecord *tex, GLfloat lambda, __glColor *color,
                                      GLfloat s, GLfloat t, __glTexel *result);

struct __glTextureRecord {
    __glRenderContext *context;
    __glTextureParamState params;
    __glMipmapLevel level[__GL_MAX_TEXTURE_LEVELS];
    GLint dim;
    GLint maxLevel;
    GLfloat c; // switch-over value of the squared level of detail
    __glTextureFragmentProc fragmentProc;
    __glTextureEnvProc envProc;
    __glTextureMinMagProc magnifyProc, minifyProc;
    __glTextureFilterProc linearProc, nearestProc;
    __glExtractTexelProc extractProc;
};

// ---------------------------------------------------------------------------
// Matrices and the transform state (matrix.cpp, viewport.cpp).

// Transform procs: map the 2, 3 or 4 coordinates at `v` (missing z = 0,
// missing w = 1) by `m` into `result`.  Every input is read before the
// result is written, so `result` may alias `v`.
typedef void (*__glXformProc)(__glCoord *result, const GLfloat *v, const __glMatrix *m);

// One 4x4 matrix, m[4r + c] is row r, column c; points are row vectors.
struct __glMatrix {
    GLfloat matrix[16];
    __glXformProc xf2;
    __glXformProc xf3;
    __glXformProc xf4;
};

// One entry of a matrix stack.
struct __glTransform {
    __glMatrix matrix;
    // Modelview entries only; made when first asked for after the matrix
    // changed (read it through __glInverseTranspose).
    __glMatrix inverseTranspose;
    __glMatrix mvp; // matrix x projection; modelview entries only
    GLuint sequence;
    GLboolean inverseStale; // inverseTranspose not yet made for matrix
};

#define __GL_MAX_MODELVIEW_STACK_DEPTH 32
#define __GL_MAX_PROJECTION_STACK_DEPTH 10
#define __GL_MAX_TEXTURE_STACK_DEPTH 10
// Clip-generated vertices of one polygon: at most two per clip plane, six
// frustum and six user planes.
#define __GL_MAX_CLIP_TEMP 24

// The matrix stacks and the fixed clip planes.  The viewport, scissor,
// matrix mode and eye clip planes live in the attribute groups of
// __glContextState; the window bias is xOffset/yOffset and the clip box
// clipBox of the context.
struct __glTransformState {
    __glCoord frustumClipPlanes[6];
    __glTransform modelviewStack[__GL_MAX_MODELVIEW_STACK_DEPTH];
    __glTransform *modelviewTop;
    __glTransform projectionStack[__GL_MAX_PROJECTION_STACK_DEPTH];
    __glTransform *projectionTop;
    GLuint projectionSequence;
    __glTransform textureStack[__GL_MAX_TEXTURE_STACK_DEPTH];
    __glTransform *textureTop;
    __glVertexRecord clipTemp[__GL_MAX_CLIP_TEMP];
    __glVertexRecord *nextClipTemp;
    // The inverse of the upper-left 3x3 of the last affine modelview entry
    // inverted (matrix.cpp): entries that differ only in their translation
    // (a shape's translation after the camera's, say) share it.  `key` is
    // that entry's first three rows, compared bit for bit.
    // `rows` holds the first three rows of the inverse transpose as an
    // entry takes them (the translation's elements 0), `wide` the
    // inverse's rows in double (then 0), for the translation's elements.
    struct LinearInverse {
        GLfloat key[12];
        GLfloat inverse[3][3];
        GLfloat rows[12];
        GLdouble wide[3][4];
        GLboolean held;
    } linearInverse;
};

// ---------------------------------------------------------------------------
// Evaluator maps (the grids are in __glContextState).

#define __GL_MAX_EVAL_ORDER 30
#define __GL_N_EVAL_MAPS 9

struct __glEval1Map {
    GLint k;
    GLint order;
    GLfloat u1, u2;
};

struct __glEval2Map {
    GLint k;
    GLint majorOrder, minorOrder;
    GLfloat u1, u2, v1, v2;
};

struct __glEvaluatorState {
    __glEval1Map eval1[__GL_N_EVAL_MAPS];
    __glEval2Map eval2[__GL_N_EVAL_MAPS];
    GLfloat *eval1Data[__GL_N_EVAL_MAPS];
    GLfloat *eval2Data[__GL_N_EVAL_MAPS];
};

// ---------------------------------------------------------------------------
// The context record.

struct __glRenderContextRec {
    const __glCommandTable *dispatch;
    __glColorBuffer *drawBuffer;
    __glColorBuffer *readBuffer;
    GLenum renderMode;

    __glProcTable procs;

    GLenum errorCode;

    __glContextState state;
    __glAttributeState attributes;

    __glVertexState vertex;
    __glLightCache light; // derived lighting values
    __glTextureRecord texture1D, texture2D;
    __glTextureRecord *currentTexture;
    GLboolean texturingActive;
    GLint xOffset, yOffset; // window bias
    GLint maxViewportSize;
    GLint drawableWidth, drawableHeight;
    __glClipBox clipBox;
    // The draw buffer's rows over the whole clip box that the smooth
    // depth-tested fills store into (trirgbz.cpp, keptfill.cpp): asked for
    // once per primitive, since nothing they depend on can change between
    // glBegin and glEnd; forgotten at each glBegin and each procedure pick.
    // With them the fused fill chosen for the primitive's later triangles
    // (`fill`, for the fill whose modes `fillModes` names; NULL where the
    // rows do not cover the clip box).
    struct {
        GLboolean asked, granted;
        __glColorBuffer *buffer;
        __glDirectRows rows;
        __glFillTriangleProc fill;
        const void *fillModes;
    } keptRows;
    // Drawing out of order (glBeginOrderKRV, listdefer.cpp): `open` while
    // a scope is; `stamped` while a run drawn in it takes the item's stamp;
    // `failed` once a primitive in it did not (a glBegin while not stamped).
    // The open scope's first stamp, its items and the stamp of the item
    // being drawn (0: none); the count of primitives drawn without stamps
    // as it opened; `found` once a run of it was found drawn by the
    // stamped fills (what was found stands for the next while the rows
    // stay asked for).
    struct {
        GLboolean open, stamped, failed, found;
        GLuint base, count, stamp;
        uint64_t unstampedAt;
    } order;
    GLuint stipple[32];              // converted polygon stipple
    GLint stippleBit, stippleRepeat; // line-stipple counters, restarted by primitive assembly
    __glVisualModes modes;
    __glColorBuffer front, back;
    __glColorBuffer *frontBuffer, *backBuffer;
    __glStencilBuffer stencilBuffer;
    __glDepthBuffer depthBuffer;
    __glAccumBuffer accumBuffer;
    __glFeedbackState feedback;
    __glSelectState select;
    __glListState lists;
    const GLubyte *vendor, *renderer, *version, *extensions;
    __glDirtyState *dirty;

    // Matrix stacks (matrix.cpp).
    __glTransformState transform;
    __glEvaluatorState eval; // evaluator maps
};

// The process-wide current-context record.
struct __glGlobalRec {
    __glRenderContext *context;
};

extern __glGlobalRec __gl;
extern __glRenderContext __glNullContext;
extern GLint __gl_flg_debug;

} // extern "C"

// The empty procedure of a procedure type T (a pointer to function): it
// takes T's arguments and returns a zero value. Each slot holds the one of
// its own type, so that a call through the slot calls a function of the
// slot's type. In the vertex slot it means "outside glBegin/glEnd".
template <typename T>
struct __glNopOf;
template <typename R, typename... A>
struct __glNopOf<R (*)(A...)> {
    static R proc(A...) { return R(); }
};
#define __GL_NOP(T) (&__glNopOf<T>::proc)
#define __GL_IS_NOP(p) ((p) == __GL_NOP(decltype(p)))

// v within [0, 1]; NaN is taken as 0.
template <typename T>
inline T __glClamp01(T v)
{
    if (!(v > T(0))) {
        return T(0);
    }
    return v > T(1) ? T(1) : v;
}

// Opening checks of a command function.  They declare `gc`.
#define __GL_SETUP_OR_RETURN(...)                                                                                      \
    __glRenderContext *gc = __gl.context;                                                                              \
    if (gc == &__glNullContext) {                                                                                      \
        __glNullContext.errorCode = GL_INVALID_OPERATION;                                                              \
        return __VA_ARGS__;                                                                                            \
    }
#define __GL_OUTSIDE_BEGIN(gc) __GL_IS_NOP((gc)->procs.vertexProc)
#define __GL_SETUP_NOT_IN_BEGIN_OR_RETURN(...)                                                                         \
    __GL_SETUP_OR_RETURN(__VA_ARGS__)                                                                                  \
    if (!__GL_OUTSIDE_BEGIN(gc)) {                                                                                     \
        __glSetError(gc, GL_INVALID_OPERATION);                                                                        \
        return __VA_ARGS__;                                                                                            \
    }

#include "glcore.h"

// Marks an open out-of-order scope (glBeginOrderKRV) as drawn into
// without the item's stamp: by any drawing but a run's replay that takes it.
inline void __glDrawnOutOfOrder(__glRenderContext *gc)
{
    if (gc->order.open && !gc->order.stamped) [[unlikely]] {
        gc->order.failed = GL_TRUE;
    }
}

#endif
