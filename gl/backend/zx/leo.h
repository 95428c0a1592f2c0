// ZX (LEO) board back end: the board record, the per-drawable record and
// the board-access rules shared by the back end's modules.
#ifndef KRVGL_LEO_H
#define KRVGL_LEO_H

#include <GL/gl.h>
#include <stdint.h>
#include <sys/types.h>

#include "glcontext.h"

struct __glFrameStore;

extern "C" {

// One per ZX frame store; allocated zeroed, never freed.
struct __glLeoBoard {
    char *fb;                         // start of the mapping: the pixel window
    volatile uint32_t *lc;            // LC register page
    volatile uint32_t *pkt_first;     // lc + 0x200
    volatile uint32_t *pkt_first_end; // lc + 0x300
    volatile uint32_t *pkt_body;      // lc + 0x200
    volatile uint32_t *pkt_last;      // lc + 0x300
    volatile uint32_t *ld;            // LD register page
    GLint fd;
    GLint pipe_flushed;
    GLint max_y;
    GLint xfer_mode; // 0 none, 1 pass-through, 2 vertex transfer
    GLint cur_pkt_kind;
    GLint cur_pkt_len;
    GLubyte dma_busy;
    GLint geom_state;
    GLint cur_wmask;
    GLint cur_planes;
    GLint cur_alpha;
    GLint cur_bufsel;
    GLubyte fast_clear_ok;
    // The geometry stage: G = N3 N3^T of the normal matrix, and whether
    // cached normals are scaled by it.
    __glMatrix normal_metric;
    GLubyte rescale_normals;
    // Lighting: the enabled lights' slots (directional, then positional,
    // then spot), the scene ambient, per face (front, back) the specular
    // colour, lighting mode, face record and material block.
    GLfloat light_slots[8][18];
    GLfloat scene_ambient[3];
    GLfloat face_specular[2][3];
    GLint light_counts[3];
    GLint face_mode[2];
    GLfloat face_record[2][4];
    GLfloat material_block[2][196];
    GLint pid;
    volatile unsigned char *blt_mutex;
    GLint blt_depth;
    GLint hints;
    GLubyte blt_off;
    GLubyte exact_light;
    GLubyte vertex_colors;
    GLubyte setup_pending;
    GLubyte prim_depth;
    // The depth write mask the cached primitives were begun with (the
    // set-up of their batch writes it, not the mask current at the flush).
    GLubyte prim_depth_write;
    GLubyte dma_vbuf;
};

struct __glLeoFcEntry {
    GLubyte ready;
    GLint bg_sent;
    GLint bg_want;
    GLint clear_val;
};

// One per drawable bound on a ZX frame store; allocated zeroed.
struct __glLeoWinInfo {
    __glLeoBoard *board;
    GLint wid;
    GLint qwid;
    GLint dbl;
    GLint front_idx;
    GLint back_idx;
    GLint bufsel[2];
    GLint kind; // 0 RGB24, 1 CI8, 2 overlay
    GLubyte zbuf;
    GLubyte use_fc;
    GLint fcs;
    __glLeoFcEntry fc[2];
    // A window drawn by both a main-plane and an overlay context has a
    // record for each (the drawable's private field holds the first one
    // made); each points at the other.
    __glLeoWinInfo *other;
};

// Hint bits.
#define LEO_HINT_BLEND 0x0001
#define LEO_HINT_LIGHT 0x0002
#define LEO_HINT_WIDE_LINES 0x0004
#define LEO_HINT_DONT_FLIP_NORMALS 0x0008
#define LEO_HINT_DISABLE_BLT_LOCK 0x0010
#define LEO_HINT_DISABLE_FAST_CLEAR 0x0020
#define LEO_HINT_DISABLE_EXACT_LIGHT 0x0040
#define LEO_HINT_VERTEX_COLORS 0x0080
#define LEO_HINT_LEO 0x0100
#define LEO_HINT_DEPTH 0x0200
#define LEO_HINT_GEOMETRY 0x0400
#define LEO_HINT_VECTOR 0x0800
#define LEO_HINT_TEST_DVMA 0x1000
#define LEO_HINT_DISABLE_LINE_BLEND 0x2000

// LC register page word offsets (bytes).
#define LEO_LC_STATUS 0x400
#define LEO_LC_PASSTHROUGH 0x408
#define LEO_LC_DMA_DONE 0x410
#define LEO_LC_PLANE_GROUP 0x414
#define LEO_LC_PKT_LEN 0x420
#define LEO_LC_PKT_KIND 0x424
#define LEO_LC_REG_PREFIX 0x428
#define LEO_LC_DMA_STATUS 0x800
#define LC_APSR_SPACE_AVAIL 0x200
#define LC_DMA_S_RD_DMA_BUSY 0x4

#define LEO_PKT_REG_LEN 0x3000
#define LEO_PKT_REG_KIND 320

// leo_init.cpp
GLint __glLeoInitFrameStore(__glFrameStore *fs, GLuint size);
void __glLeoParseHints(__glLeoBoard *b);
// 0 when the vertex cache cannot be had.
GLint __glLeoResetBoard(__glLeoBoard *b);

// leo_util.cpp: transfer rules, waits, BLT lock.
extern unsigned int __glLeoSpinCounter;
GLint __glLeoSpinUsec(GLint n);
void __glLeoWaitDmaDone(__glLeoBoard *b);
void __glLeoWaitBufferIdle(__glLeoBoard *b);
void __glLeoWaitSpaceAvail(__glLeoBoard *b);
void __glLeoFlushPipe(__glLeoBoard *b);
void __glLeoBltLock(__glLeoBoard *b);
void __glLeoBltUnlock(__glLeoBoard *b);
int bltlock(volatile unsigned char *mutex, volatile int32_t *owner, int pid);
// The vertex-cache rule: flush the cache when it holds vertices.
void __glLeoFlushCache(void);
void __glLeoLeaveDma(__glLeoBoard *b);
void __glLeoPassThrough(__glLeoBoard *b, GLint len, GLint kind, GLboolean regWrite);
// Writes a packet of n words (after the pass-through entry).
void __glLeoWritePacket(__glLeoBoard *b, const uint32_t *words, GLint n);
void __glLeoRegWrite(__glLeoBoard *b, GLint reg, GLuint value);
// Direct pixel access: the pipe flushed first.
void __glLeoSyncPixels(__glLeoBoard *b);
void __glLeoFlush(__glRenderContext *gc);
void __glLeoFinish(__glRenderContext *gc);
void __glLeoFinishBoard(__glLeoBoard *b);
GLint __glLeoGrabQWid(__glLeoBoard *b);
void __glLeoFreeQWid(__glLeoBoard *b, GLint wid);
// Fatal window-system failure: DIAG line "<module>: <text>.", then
// "window system error." and abort.
[[noreturn]] void __glLeoFatal(const char *module, const char *text);
[[noreturn]] void __glLeoAssertFailed(const char *module, int line, const char *text);
// The record of a drawable for the overlay planes (`overlay`) or for the
// main planes, or null when the drawable has none of that kind.
__glLeoWinInfo *__glLeoDrawableWin(__glDrawableRecord *dr, GLboolean overlay);
// Whether the current context draws into the overlay planes (its visual
// has a non-zero level).
GLboolean __glLeoOverlayContext(void);
// The ZX record and board of the current context's drawable (null
// without one): the record of the context's planes, made when the first
// context of that kind uses a window the other kind already has.
__glLeoWinInfo *__glLeoCurrentWin(void);
__glLeoBoard *__glLeoCurrentBoard(void);
// Locks the current drawable's window for pixel access, bringing its clip
// rectangles up to date when the window changed.
void __glLeoLockWindow(void);
void __glLeoUnlockWindow(void);

// leo_bufs.cpp: drawables and windows.
struct __glSoftMemory;
extern GLfloat __glLeoScreenXform[6];
void __glLeoInitDrawable(__glRenderContext *gc, __glDrawableRecord *dr);
void __glLeoMakeDrawCurrent(__glRenderContext *gc, __glDrawableRecord *unused, __glDrawableRecord *dr);
void __glLeoDestroyDrawable(__glRenderContext *gc, __glDrawableRecord *dr);
// The window-ID table entry of the window's displayed buffer.
GLint __glLeoWidEntry(const __glLeoWinInfo *w);
void __glLeoUpdateWindowIdLut(__glLeoWinInfo *w);
void __glLeoSwapBuffers(__glRenderContext *gc, __glDrawableRecord *dr);
void __glLeoAllocZbuf(__glRenderContext *gc);
void __glLeoUpdateScreenTransform(__glRenderContext *gc, __glColorBuffer *cfb);
void __glLeoIdentityScreenTransform(void);
void __glLeoSetClipRegion(__glRenderContext *gc, __glColorBuffer *cfb);
void __glLeoApplyViewport(__glRenderContext *gc);
void __glLeoApplyScissor(__glRenderContext *gc);
void __glLeoUpdateBuffer(__glDrawableRecord *dr, __glSoftMemory *mem, __glColorBuffer *cfb);
// The window's box and its lower-left pixel in the board's pixel window.
void __glLeoUpdateBufferGeometry(__glDrawableRecord *dr, __glSoftMemory *mem, __glBufferHeader *h, GLint *xOrigin,
                                 GLint *yOrigin);
void __glLeoWinUpdate(void);
void __glLeoUpdateClipAndTransform(__glColorBuffer *cfb);

// leo_clear.cpp: fills, fast clear, logic op.
extern GLubyte __glnFirstFastClearFlag;
// Buffer set-up before pixel access or fills: register 162 for the buffer
// of index `idx`, and 161 (the write mask) when `withMask`.
void __glLeoBufferSetup(__glLeoBoard *b, const __glLeoWinInfo *w, GLint idx, GLint mask, GLboolean withMask);
GLint __glLeoGrabFcs(__glLeoWinInfo *w);
void __glLeoUpdateFcBgColor(__glLeoWinInfo *w);
void __glLeoUseFastClear(__glRenderContext *gc, GLint value, GLint colour);
// The fast-clear preparation of a window at bind time.
void __glLeoPrepareFastClear(__glRenderContext *gc, __glLeoWinInfo *w);
void __glLeoRealFastClearBuffer(__glColorBuffer *cfb);
void __glLeoFastClearBuffer(__glColorBuffer *cfb, GLint c1, GLint c2, GLint c3, GLint mask, GLboolean withDepth);
void __glLeoClearRGB24(__glColorBuffer *cfb);
void __glLeoClearRGB24Depth(__glColorBuffer *cfb);
void __glLeoClearCI8(__glColorBuffer *cfb);
void __glLeoClearCI8Depth(__glColorBuffer *cfb);
// With dithering: a clear index with a fraction is written pixel by pixel
// through the dither table; a whole index is the plain fill.
void __glLeoDitherClearCI8(__glColorBuffer *cfb);
GLint __glLeoRasterOp(GLenum op);
void __glLeoClearBuffers(__glRenderContext *gc, GLbitfield mask);
void __glLeoApplyLogicOp(__glRenderContext *gc);

// leo_pixels.cpp: colour buffers, stores and fetches.
struct __glFragment;
void __glLeoStoreRGB24(__glColorBuffer *cfb, const __glFragment *frag);
void __glLeoStoreCI8(__glColorBuffer *cfb, const __glFragment *frag);
void __glLeoFetchRGB24(__glColorBuffer *cfb, GLint x, GLint y, __glColor *out);
void __glLeoFetchCI8(__glColorBuffer *cfb, GLint x, GLint y, __glColor *out);
void __glLeoPickRGB24Procs(__glRenderContext *gc, __glColorBuffer *cfb);
void __glLeoPickCI8Procs(__glRenderContext *gc, __glColorBuffer *cfb);
void __glLeoInitRGB24(__glRenderContext *gc, __glColorBuffer *cfb);
void __glLeoInitCI8(__glRenderContext *gc, __glColorBuffer *cfb);
// The colour-index or RGB span procedures for the shade model and state.
void __glLeoPickSpans(__glRenderContext *gc, __glColorBuffer *cfb, GLboolean rgb);
// Every row of every clip rectangle (last to first) inside the context's
// clip box and the board: row(ctx, address of its first pixel, pixels,
// window x and y of the first).
typedef void (*__glLeoRowProc)(void *ctx, volatile unsigned char *p, GLint n, GLint x, GLint y);
void __glLeoClipBoxRows(__glColorBuffer *cfb, __glLeoRowProc row, void *ctx);
// After the buffer set-up: the pipe at rest, the window locked and the
// address of window pixel (x, y) (made window-relative into *xr, *yr), or
// null, with the window unlocked, when no clip rectangle holds it.
volatile unsigned char *__glLeoLockPixel(__glColorBuffer *cfb, GLint x, GLint y, GLint *xr, GLint *yr);
struct __glDDXVisualConfig;
void __glLeoInitBuffers(__glRenderContext *gc, __glDDXVisualConfig *config);

// leo_overlay.cpp: the 8-bit overlay buffer.
void __glLeoInitV8(__glRenderContext *gc, __glColorBuffer *cfb, const __glDDXVisualConfig *config);
void __glLeoPickV8Procs(__glRenderContext *gc, __glColorBuffer *cfb);
void __glLeoStoreV8(__glColorBuffer *cfb, const __glFragment *frag);
void __glLeoFetchV8(__glColorBuffer *cfb, GLint x, GLint y, __glColor *out);
void __glLeoClearV8(__glColorBuffer *cfb);
void __glLeoClearV8Depth(__glColorBuffer *cfb);

// leo_methods.cpp
extern GLubyte __glnAccelOffFlag;
GLboolean __glLeoDepthDisabled(__glRenderContext *gc);
GLboolean __glLeoFastDepth(__glRenderContext *gc);
GLboolean __glLeoSlowRender(__glRenderContext *gc);
GLboolean __glLeoSlowGeometry(__glRenderContext *gc);
GLboolean __glLeoSlowVector(__glRenderContext *gc);
GLboolean __glLeoTestHint(__glLeoBoard *b, GLint bit, GLint *answer);
void __glLeoValidateMethods(__glRenderContext *gc);
void __glLeoInitMethods(__glRenderContext *gc);
void __glLeoDisableAcceleration(void);
void __glLeoEnableAcceleration(void);
// Tests: forget the cached hint answers.
void __glLeoResetHintAnswers(void);

struct __glShade;
struct __glDepthBuffer;
struct __glBufferHeader;
// leo_depth.cpp: the depth planes. Chunk tests handle a group of at most
// 32 pixels (pixel i at bit 31 - i) and are indexed by (function -
// GL_NEVER) + 8 when the depth write mask is on; the fragment tests by
// (function - GL_NEVER) + 8 when it is off.
typedef GLuint (*__glLeoDepthChunkProc)(GLuint *words, GLuint *z, GLint dz, GLint *count, GLint n);
typedef GLuint (*__glLeoStippleDepthChunkProc)(GLuint *words, GLuint *z, GLint dz, GLint n, GLuint stipple);
typedef GLboolean (*__glLeoDepthTestProc)(__glDepthBuffer *dfb, GLint x, GLint y, GLuint z);
extern const __glLeoDepthChunkProc __glLeoDepthChunkProcs[16];
extern const __glLeoStippleDepthChunkProc __glLeoStippleDepthChunkProcs[16];
extern const __glLeoDepthTestProc __glLeoDepthTestProcs[16];
GLuint __glLeoFetchDepth(__glDepthBuffer *dfb, GLint x, GLint y);
GLint __glLeoStoreDepth(__glDepthBuffer *dfb, GLint x, GLint y, GLuint z);
void __glLeoPickDepthProcs(__glRenderContext *gc, __glDepthBuffer *dfb);
void __glLeoDepthTestSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint n);
void __glLeoDepthStippleTestSpan(__glColorBuffer *cfb, __glFragment *frag, __glShade *sh, GLint n, GLuint *stipple);
void __glLeoClearDepth(__glDepthBuffer *dfb);
void __glLeoUpdateDepth(__glDrawableRecord *dr, __glSoftMemory *mem, __glDepthBuffer *dfb);
void __glLeoInitDepth(__glRenderContext *gc, __glDepthBuffer *dfb);

// leo_geom.cpp: float packets and the geometry stage.
extern __glMatrix __glLeoInvProjection;
void __glLeoSendFloatBlock(__glLeoBoard *b, GLint code, const GLuint *words, GLint count);
void __glLeoSendFloatWord(__glLeoBoard *b, GLint code, GLuint value);
void __glLeoSendFloat3(__glLeoBoard *b, GLint code, GLfloat x, GLfloat y, GLfloat z);
void __glLeoSendTwoSided(__glLeoBoard *b, GLint v);
void __glLeoSendFloat45(__glLeoBoard *b, GLint v);
void __glLeoSendFloat79(__glLeoBoard *b, GLint v);
void __glLeoSendFlipNormals(__glLeoBoard *b, GLint v);
void __glLeoSendFloat59(__glLeoBoard *b);
void __glLeoSendFaceRecord(__glLeoBoard *b, GLint face);
void __glLeoSendFloat48(__glLeoBoard *b, GLfloat w0, GLfloat w1, GLfloat w2, GLfloat w3, GLfloat w4, GLfloat w5);
void __glLeoActivateFace(__glLeoBoard *b, GLint face);
void __glLeoInitLeoFloat(__glLeoBoard *b);
void __glLeoTransmitMCtoCC(__glLeoBoard *b, const GLfloat *m);
void __glLeoTransmitLCtoCC(__glLeoBoard *b, const GLfloat *m);
void __glLeoTransmitMCtoLC(__glLeoBoard *b, const GLfloat *m);
void __glLeoTransmitCCtoLC(__glLeoBoard *b, const GLfloat *m);
void __glLeoTransmitNormalMatrix(__glLeoBoard *b, const GLfloat *m);
void __glLeoTransmitViewer(__glRenderContext *gc, __glLeoBoard *b);
void __glLeoTransmitCullMode(__glRenderContext *gc, __glLeoBoard *b);
void __glLeoDisableCulling(__glLeoBoard *b);
void __glLeoLoadIdentityMatrices(__glLeoBoard *b);
void __glLeoComputeNormalMatrix(__glRenderContext *gc, __glLeoBoard *b);
void __glLeoEnableGeometry(__glLeoBoard *b);
void __glLeoDisableGeometry(__glLeoBoard *b);
void __glLeoPickMatrixProcs(__glRenderContext *gc, __glMatrix *m);

// leo_vcache.cpp: the vertex cache.
typedef void (*__glLeoSetupProc)(__glRenderContext *gc, GLint poly);
extern GLuint *__glpLeoVertBuffer;
extern GLuint *__glLeopLastHdr;
extern GLint __glnCachePnts;
extern GLint __glnCacheWords;
extern GLint __glnMaxCacheVert;
extern GLint __glnMaxCacheVert3;
extern GLint __glnMaxCacheVert4;
extern GLint __glnMaxCacheWords;
extern GLint __glnMaxCacheBytes;
extern GLuint *__glLeoVertBuffer[2];
extern GLuint __glLeoVertHandle[2];
extern GLint __glLeoDmaBuf;
extern GLint __glnInFlush;
extern GLint __glnHollowFlag;
extern GLint __glnFlatFlag;
extern __glLeoSetupProc __glLeoSetupVertexMode;
extern GLint __glLeoSetupData;
extern GLint __glnLineMapFlag;
extern GLint __glnConstColorFlag;
extern GLint __glnLastPrimClass;
extern GLint __glnPrimClass;
extern GLint __glnPrimVerts;
extern GLint __glnVertexKind;
extern GLint __glnSetupCacheType;
extern GLint __glnCacheType;
extern GLint __glnFrontFaceBit;
extern GLint __glnLastAlpha;
extern GLint __glnDumpFlag;
extern GLint __glLeoVertexMap[13];
extern GLint __glLeoVertexMapWords[4];
extern const GLint __glLeoXYZVertexMap[4];
extern GLfloat __glLastColor[3];
// 0 when the cache buffers cannot be had.
GLint __glLeoInitLeoCommand(__glLeoBoard *b);
void __glLeoInitVertexCache(__glRenderContext *gc, GLint type);
void __glLeoSetupXYZPoint(__glRenderContext *gc, GLint poly);
void __glLeoSetupRGBPoint(__glRenderContext *gc, GLint poly);
void __glLeoSetupNormPoint(__glRenderContext *gc, GLint poly);
void __glLeoSetupNormRGBPoint(__glRenderContext *gc, GLint poly);
void __glLeoSetupXYZVector(__glRenderContext *gc, GLint poly);
void __glLeoSetupRGBVector(__glRenderContext *gc, GLint poly);
void __glLeoSetupNormVector(__glRenderContext *gc, GLint poly);
void __glLeoSetupNormRGBVector(__glRenderContext *gc, GLint poly);
void __glLeoSetupRGBTri(__glRenderContext *gc, GLint poly);
void __glLeoSetupNormTri(__glRenderContext *gc, GLint poly);
void __glLeoSetupNormRGBTri(__glRenderContext *gc, GLint poly);
void __glLeoVerifySetupVertexMode(GLint type);
void __glLeoFlushVertexCache(__glRenderContext *gc);
void __glLeoSelectPointCache(__glRenderContext *gc);
void __glLeoSelectLineCache(__glRenderContext *gc);
void __glLeoSelectPolylineCache(__glRenderContext *gc);
void __glLeoSelectTriCache(__glRenderContext *gc);
void __glLeoRescaleNormal(__glLeoBoard *b, const __glCoord *n, GLfloat *out);
// The normal and colour words of a vertex as __glnVertexKind asks (all
// 0.0 when `zeroed`), at p; returns their count.  Real words in RGBA mode
// with kind NORM or RGB keep the current alpha in __glnLastAlpha.
GLint __glLeoAttributeWords(__glRenderContext *gc, GLfloat *p, GLboolean zeroed);
void __glLeoPointVertex2(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoPointVertex3(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoPointVertex4(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
// A four-coordinate first vertex with w other than 1: the rest of the
// primitive goes to the software pipeline, begun by `genericBegin`.
void __glLeoFallBack(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c, __glProc genericBegin);
void __glLeoEndPrim(__glRenderContext *gc);
void __glLeoEndFanPrim(__glRenderContext *gc);
void __glLeoVertexMark(__glRenderContext *gc, __glVertexRecord *vx);
__glRenderContext *__glLeoTriangleMark(__glRenderContext *gc);
void __glLeoDumpCache(GLint type);

// leo_prims.cpp: the begin procedures of cached primitives and their
// vertex states.
struct __glLeoPrimitive {
    GLint primClass; // 1 points, 2 lines, 3 strips and loops, 4 triangle types
    __glProc select; // the cache selection of the class
    __glProc end;
    __glClipCodesProc vertex2, vertex3, vertex4; // state A
    GLboolean countsVertices;                    // the end drops an incomplete primitive
    GLboolean ownEndAsPoints;                    // the end stays the type's own in polygon mode GL_POINT
    GLint fanEdgeBits;                           // fans and polygons: the later vertices' outline bits
};
extern GLint __glnFanEdgeBits;
void __glLeoBeginPrimitive(__glRenderContext *gc, GLint depth, const __glLeoPrimitive *p);
void __glLeoLinesVertex2A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoLinesVertex3A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoLinesVertex4A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoLinesVertex2B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoLinesVertex3B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoLinesVertex4B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoEndLinesPrim(__glRenderContext *gc);
void __glLeoBeginLinesEither(__glRenderContext *gc, GLint depth);
void __glLeoTrianglesVertex2A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTrianglesVertex3A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTrianglesVertex4A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTrianglesVertex2B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTrianglesVertex3B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTrianglesVertex4B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTrianglesVertex2C(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTrianglesVertex3C(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTrianglesVertex4C(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoEndTrianglesPrim(__glRenderContext *gc);
void __glLeoBeginTrianglesEither(__glRenderContext *gc, GLint depth);
void __glLeoBeginTriangles(__glRenderContext *gc);
void __glLeoBeginDepthTriangles(__glRenderContext *gc);
void __glLeoTStripVertex2A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTStripVertex3A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTStripVertex4A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTStripVertex2B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTStripVertex3B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTStripVertex4B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTStripVertex2C(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTStripVertex3C(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTStripVertex4C(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTStripVertex2D(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTStripVertex3D(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTStripVertex4D(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoEndTStripPrim(__glRenderContext *gc);
void __glLeoBeginTStripEither(__glRenderContext *gc, GLint depth);
void __glLeoBeginTStrip(__glRenderContext *gc);
void __glLeoBeginDepthTStrip(__glRenderContext *gc);
void __glLeoTFanVertex2A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTFanVertex3A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTFanVertex4A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTFanVertex2B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTFanVertex3B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTFanVertex4B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTFanVertex2C(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTFanVertex3C(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoTFanVertex4C(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoPolygonVertex2A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoPolygonVertex3A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoPolygonVertex4A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQuadsVertex2A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQuadsVertex3A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQuadsVertex4A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQuadsVertex2B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQuadsVertex3B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQuadsVertex4B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQuadsVertex2C(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQuadsVertex3C(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQuadsVertex4C(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQuadsVertex2D(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQuadsVertex3D(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQuadsVertex4D(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQStripVertex2A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQStripVertex3A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQStripVertex4A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQStripVertex2B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQStripVertex3B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQStripVertex4B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQStripVertex2C(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQStripVertex3C(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQStripVertex4C(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQStripVertex2D(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQStripVertex3D(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoQStripVertex4D(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoBeginTFanEither(__glRenderContext *gc, GLint depth);
void __glLeoBeginTFan(__glRenderContext *gc);
void __glLeoBeginDepthTFan(__glRenderContext *gc);
void __glLeoBeginPolygonEither(__glRenderContext *gc, GLint depth);
void __glLeoBeginPolygon(__glRenderContext *gc);
void __glLeoBeginDepthPolygon(__glRenderContext *gc);
void __glLeoBeginQuadsEither(__glRenderContext *gc, GLint depth);
void __glLeoBeginQuads(__glRenderContext *gc);
void __glLeoBeginDepthQuads(__glRenderContext *gc);
void __glLeoBeginQStripEither(__glRenderContext *gc, GLint depth);
void __glLeoBeginQStrip(__glRenderContext *gc);
void __glLeoBeginDepthQStrip(__glRenderContext *gc);
void __glLeoEndPolygonPrim(__glRenderContext *gc);
void __glLeoEndQuadsPrim(__glRenderContext *gc);
void __glLeoEndQStripPrim(__glRenderContext *gc);
void __glLeoLStripVertex2A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoLStripVertex3A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoLStripVertex4A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoLStripVertex2B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoLStripVertex3B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoLStripVertex4B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoLLoopVertex2A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoLLoopVertex3A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoLLoopVertex4A(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoLLoopVertex2B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoLLoopVertex3B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoLLoopVertex4B(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoLLoopVertex2C(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoLLoopVertex3C(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoLLoopVertex4C(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c);
void __glLeoBeginLStripEither(__glRenderContext *gc, GLint depth);
void __glLeoBeginLStrip(__glRenderContext *gc);
void __glLeoBeginDepthLStrip(__glRenderContext *gc);
void __glLeoBeginLLoopEither(__glRenderContext *gc, GLint depth);
void __glLeoBeginLLoop(__glRenderContext *gc);
void __glLeoBeginDepthLLoop(__glRenderContext *gc);
void __glLeoEndLLoopPrim(__glRenderContext *gc);
// The carry areas (three vertices of the largest size each) and the carry
// of a primitive's last n vertices into the next batch.
extern GLuint __glLeoCarryVerts1[39];
extern GLuint *__glLeoCarryEnd1;
extern GLuint __glLeoCarryVerts2[39];
extern GLuint *__glLeoCarryEnd2;
void __glLeoCarryVertices(__glRenderContext *gc, GLint n);
void __glLeoBeginLines(__glRenderContext *gc);
void __glLeoBeginDepthLines(__glRenderContext *gc);

// leo_packets.cpp: primitive packets after the software pipeline.
extern GLuint __glLeoTripacket[19];
// Registers 161 and 162 for the buffer (with the depth bits), the blend
// state when asked, then the packet of n words with its length register.
void __glLeoTransmitPacket(__glColorBuffer *cfb, GLint depth, GLboolean blend, const GLuint *words, GLint n,
                           GLint length);
void __glLeoSendBlendState(__glRenderContext *gc);
void __glLeoTransmitTrianglePacket(__glColorBuffer *cfb, GLint depth);
// The geometry stage off, then `transmit` for each buffer the draw buffer
// names.
void __glLeoFillBuffers(__glRenderContext *gc, GLint depth, void (*transmit)(__glColorBuffer *, GLint));
void __glLeoFillTriangle(__glRenderContext *gc, GLint depth);
void __glLeoResetTripacket(void);
GLint __glLeoDrawTriangle(__glRenderContext *gc, GLint depth, const GLfloat *vertices);

// leo_points.cpp: points.
extern GLuint __glLeoPointpacket[7];
void __glLeoTransmitPointPacket(__glColorBuffer *cfb, GLint depth);
void __glLeoFillPoint(__glRenderContext *gc, GLint depth);
void __glLeoSetPointProc(__glRenderContext *gc, __glVertexProc proc);
void __glLeoBeginPointsEither(__glRenderContext *gc, GLint depth);
void __glLeoBeginPoints(__glRenderContext *gc);
void __glLeoBeginDepthPoints(__glRenderContext *gc);
void __glLeoPickPointProcs(__glRenderContext *gc);

// leo_lines.cpp: the line picker and the line packets.
extern GLuint __glLeoLinepacket[14];
void __glLeoTransmitLinePacket(__glColorBuffer *cfb, GLint depth);
void __glLeoDrawWideLine(__glRenderContext *gc, __glVertexRecord *A, __glVertexRecord *B, GLint width, GLint depth);
void __glLeoDrawThinLine(__glRenderContext *gc, __glVertexRecord *A, __glVertexRecord *B, GLint depth);
void __glLeoDrawLine(__glRenderContext *gc, __glVertexRecord *A, __glVertexRecord *B, GLint depth);
void __glLeoRenderAliasLine(__glRenderContext *gc, __glVertexRecord *A, __glVertexRecord *B);
void __glLeoRenderAliasDepthLine(__glRenderContext *gc, __glVertexRecord *A, __glVertexRecord *B);
void __glLeoPickLineProcs(__glRenderContext *gc);

// leo_tris.cpp: the triangle picker and the fill procedures.
__glFillTriangleProc __glLeoTriangleFillProc(GLint rgb, GLint smooth, GLint depth);
void __glLeoPickTriangleProcs(__glRenderContext *gc);

// leo_light.cpp: lights and materials on the board.
void __glLeoUpdateAttributes(__glRenderContext *gc);
// Clears the dirty-state words the board's attribute records follow.
void __glLeoClearAttributeWords(GLushort *W);
// True when lighting is on with a spot light whose exponent the board
// cannot take: it gets the exponent's index in its table, and lights with
// an index of 0 as an exponent of 0 and with any other index as the
// table's value, so only those exponents are exact.
GLboolean __glLeoLightsOffBoard(__glRenderContext *gc);
void __glLeoComputeLightState(__glRenderContext *gc);
void __glLeoTransmitLights(__glRenderContext *gc, __glLeoBoard *b);
void __glLeoevalFaceMatProps(__glRenderContext *gc, GLint face);
void __glLeoevalFaceCachedAmbient(__glRenderContext *gc, GLint face);
void __glLeoevalFaceCached(__glRenderContext *gc, GLint face);
void __glLeoDisableFrontLighting(__glLeoBoard *b);
void __glLeoDisableBackLighting(__glLeoBoard *b);
void __glLeoDisableLighting(__glLeoBoard *b);

} // extern "C"

#endif
