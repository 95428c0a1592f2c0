// ZX vertex cache: untransformed vertices collected in one of two buffers
// and handed to the board's geometry stage by DMA.  The cache types, their
// vertex maps and set-ups on the board, the cache selection at each Begin,
// the flush, the point writers and the end procedures.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

#include "fbio.h"
#include "glcontext.h"
#include "glcore.h"
#include "glxcontext.h"
#include "leo.h"
#include "zxboard.h"

extern "C" {

// The write position in the buffer being filled. It moves together with __glnCachePnts and
// __glnCacheWords; __glLeoDumpCache reports a mismatch between them.
GLuint *__glpLeoVertBuffer = nullptr;
// The first word of the last triangle vertex. __glLeoEndFanPrim measures the vertex size from it
// and sets the outline bit in it.
GLuint *__glLeopLastHdr = nullptr;
GLint __glnCachePnts = 0;
GLint __glnCacheWords = 0;
GLint __glnMaxCacheVert = 128;
GLint __glnMaxCacheVert3 = 0;
GLint __glnMaxCacheVert4 = 0;
GLint __glnMaxCacheWords = 0;
GLint __glnMaxCacheBytes = 0;
// One buffer is filled while the board may still be reading the other; __glLeoDmaBuf is the index
// of the one being filled.
GLuint *__glLeoVertBuffer[2] = {nullptr, nullptr};
GLuint __glLeoVertHandle[2] = {0, 0};
GLint __glLeoDmaBuf = 0;
GLint __glnInFlush = 0;
GLint __glnHollowFlag = 0;
GLint __glnFlatFlag = 0;
__glLeoSetupProc __glLeoSetupVertexMode = nullptr;
GLint __glLeoSetupData = 0;
GLint __glnLineMapFlag = 0;
// Set while the constant-colour bit 0x4000000 is on in register 162, so that a set-up with colours
// or normals in its vertices knows to turn it off.
GLint __glnConstColorFlag = 0;
GLint __glnLastPrimClass = 0;
GLint __glnPrimClass = 0;
GLint __glnPrimVerts = 0;
// What follows the coordinates in each vertex: bit 0 for a normal, bit 1 for a colour, so 3 means
// both, normal first.
GLint __glnVertexKind = 0;
GLint __glnSetupCacheType = 0;
GLint __glnCacheType = 0;
GLint __glnFrontFaceBit = 0;
GLint __glnLastAlpha = 0;
GLint __glnDumpFlag = 0;
GLint __glLeoVertexMap[13];
GLint __glLeoVertexMapWords[4];
const GLint __glLeoXYZVertexMap[4] = {GLint(0xA0A2A1A0u), GLint(0xA0A0A0A0u), GLint(0xA0A0A0A0u), GLint(0xA0A0A0A0u)};
GLfloat __glLastColor[3] = {0, 0, 0};

} // extern "C"

namespace {

inline volatile uint32_t *lcWord(__glLeoBoard *b, GLuint offset)
{
    return b->lc + offset / 4;
}

struct CacheType {
    const char *name;
    GLint words; // per vertex
    __glLeoSetupProc setup;
    GLint poly;         // the set-up's argument
    bool lineMap;       // the point/line map (else the triangle map)
    const char *verify; // the verification message
};

// The index is the cache type: points 0-3, separate vectors 4-7, polylines 8-11, triangles 13-15.
// Triangle vertices are one word longer than line vertices with the same attributes, because a
// header word comes first (7 = 1 + 3 + 3).
const CacheType kTypes[16] = {
    {"VCACHE_XYZ_POINT", 3, __glLeoSetupXYZPoint, 0, true, "Verify ERROR: LeoSetup <> VCACHE_XYZ_POINT Setup\n"},
    {"VCACHE_RGB_POINT", 6, __glLeoSetupRGBPoint, 0, true, "Verify ERROR: LeoSetup <> VCACHE_RGB_POINT\n"},
    {"VCACHE_NORM_POINT", 6, __glLeoSetupNormPoint, 0, true, "Verify ERROR: LeoSetup <> VCACHE_NORM_POINT\n"},
    {"VCACHE_NORM_RGB_POINT", 9, __glLeoSetupNormRGBPoint, 0, true,
     "Verify ERROR: LeoSetup <> VCACHE_NORM_RGB_POINT\n"},
    {"VCACHE_XYZ_VECTOR", 3, __glLeoSetupXYZVector, 0, true, "Verify ERROR: LeoSetup <> VCACHE_XYZ_VECTOR\n"},
    {"VCACHE_RGB_VECTOR", 6, __glLeoSetupRGBVector, 0, true, "Verify ERROR: LeoSetup <> VCACHE_RGB_VECTOR\n"},
    {"VCACHE_NORM_VECTOR", 6, __glLeoSetupNormVector, 0, true, "Verify ERROR: LeoSetup <> VCACHE_NORM_VECTOR\n"},
    {"VCACHE_NORM_RGB_VECTOR", 9, __glLeoSetupNormRGBVector, 0, true,
     "Verify ERROR: LeoSetup <> VCACHE_NORM_RGB_VECTOR\n"},
    {"VCACHE_XYZ_POLYLINE", 3, __glLeoSetupXYZVector, 1, true, "Verify ERROR: LeoSetup <> VCACHE_XYZ_POLYLINE\n"},
    {"VCACHE_RGB_POLYLINE", 6, __glLeoSetupRGBVector, 1, true, "Verify ERROR: LeoSetup <> VCACHE_RGB_POLYLINE\n"},
    {"VCACHE_NORM_POLYLINE", 6, __glLeoSetupNormVector, 1, true, "Verify ERROR: LeoSetup <> VCACHE_NORM_POLYLINE\n"},
    {"VCACHE_NORM_RGB_POLYLINE", 9, __glLeoSetupNormRGBVector, 1, true,
     "Verify ERROR: LeoSetup <> VCACHE_NORM_RGB_POLYLINE\n"},
    {nullptr, 0, nullptr, 0, false, nullptr},
    {"VCACHE_RGB_TRI", 7, __glLeoSetupRGBTri, 0, false, "Verify ERROR: LeoSetup <> VCACHE_RGB_TRI\n"},
    {"VCACHE_NORM_TRI", 7, __glLeoSetupNormTri, 0, false, "Verify ERROR: LeoSetup <> VCACHE_NORM_TRI\n"},
    {"VCACHE_NORM_RGB_TRI", 10, __glLeoSetupNormRGBTri, 0, false, "Verify ERROR: LeoSetup <> VCACHE_NORM_RGB_TRI\n"},
};

// Entry 12 is an empty slot with no name and no set-up, so it is refused along with numbers
// outside the table.
bool validType(GLint type)
{
    return type >= 0 && type <= 15 && type != 12;
}

const GLint kLineMap[13] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0, 0, 0, 0};
const GLint kTriMap[13] = {0x60, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC};

// Fills the map and its packed words; loads them on the board when one is
// given.
void loadMap(__glLeoBoard *b, const GLint *codes)
{
    std::memcpy(__glLeoVertexMap, codes, sizeof __glLeoVertexMap);
    for (int w = 0; w < 4; w++) {
        GLuint packed = 0;
        for (int i = 0; i < 4 && 4 * w + i < 13; i++) {
            // Four codes go into each word, the lowest index in the low byte: 0xA0, 0xA1, 0xA2,
            // 0xA3 become 0xA3A2A1A0. The fourth word holds only code 12.
            packed |= GLuint(codes[4 * w + i] & 0xFF) << (8 * i);
        }
        __glLeoVertexMapWords[w] = GLint(packed);
    }
    if (!b) {
        return;
    }
    // A transfer in progress must end before the map registers change under it.
    __glLeoLeaveDma(b);
    for (int w = 0; w < 4; w++) {
        zx_write32(lcWord(b, 0x440 + 4 * GLuint(w)), GLuint(__glLeoVertexMapWords[w]));
    }
    zx_write32(lcWord(b, 0x450), 13);
}

// The cache size: KRV_OGL_CACHE_SIZE when it is a whole number 1-65536,
// else 128.
GLint cacheSize()
{
    const char *s = std::getenv("KRV_OGL_CACHE_SIZE");
    if (!s || !*s) {
        return 128;
    }
    GLint n = 0;
    for (const char *p = s; *p; p++) {
        // The test on n comes before the multiplication, so n cannot pass 655369 and the
        // arithmetic cannot overflow however long the string is.
        if (*p < '0' || *p > '9' || n > 65536) {
            return 128;
        }
        n = n * 10 + (*p - '0');
    }
    // The loop lets a value such as 70000 through when its last digit takes it over the limit, so
    // the range is tested once more here; 0 also ends up as 128.
    return n >= 1 && n <= 65536 ? n : 128;
}

// A page-aligned cache buffer registered with the board for DMA; null on
// failure.
GLuint *allocBuffer(__glLeoBoard *b, size_t bytes, GLuint *handle)
{
    void *p = valloc(bytes);
    if (!p) {
        return nullptr;
    }
    std::memset(p, 0, bytes);
    zx_dma_map map = {reinterpret_cast<uint64_t>(p), uint32_t(bytes), 0};
    // A buffer the board cannot map is of no use to DMA, so it is freed here and the caller sees
    // the same null as for a failed allocation.
    if (fbio_ioctl(b->fd, ZX_DMA_MAP, &map) != 0) {
        std::free(p);
        return nullptr;
    }
    *handle = map.handle;
    return static_cast<GLuint *>(p);
}

void regWrite(__glLeoBoard *b, GLint reg, GLuint value)
{
    // __glLeoRegWrite takes the lock as well; the nested call only raises the depth from 1 to 2
    // and back.
    __glLeoBltLock(b);
    __glLeoRegWrite(b, reg, value);
    __glLeoBltUnlock(b);
}

// Register 162 := v when it differs from the shadow.
void setBufsel(__glLeoBoard *b, GLuint v)
{
    // The shadow is also what callers OR bits into, so register 162 must be changed through this
    // function or the two drift apart.
    if (GLint(v) != b->cur_bufsel) {
        regWrite(b, 162, v);
        b->cur_bufsel = GLint(v);
    }
}

void smoothLines(__glRenderContext *gc, __glLeoBoard *b)
{
    if (gc->state.enables.lineSmooth) {
        setBufsel(b, GLuint(b->cur_bufsel) | 0x3800000u);
    }
}

void leaveConstantColour(__glLeoBoard *b)
{
    if (__glnConstColorFlag) {
        __glLeoLeaveDma(b);
        setBufsel(b, GLuint(b->cur_bufsel) & ~0x4000000u);
        __glnConstColorFlag = 0;
    }
}

GLuint colourWord(const GLfloat *rgb)
{
    // The negated comparison sends NaN to 0 along with negative values, since converting either to
    // unsigned would be undefined. Fractions are cut off and red takes the low byte: (255, 128.9,
    // 0) gives 0x80FF.
    auto part = [](GLfloat v) { return !(v > 0.0f) ? 0u : v >= 255.0f ? 255u : GLuint(v); };
    return part(rgb[0]) | part(rgb[1]) << 8 | part(rgb[2]) << 16;
}

// The vertex-mode registers of a set-up: 0x450, 0x43C (when given), 0xE4
// and 0x42C (when given) directly, 0x420 and 0x424 through their shadows.
void vertexMode(__glLeoBoard *b, GLint words, GLint r43c, GLint re4, GLint r42c, GLint format)
{
    // Registers are rewritten only after the running transfer has ended, so vertices already on
    // their way keep the mode they were sent with. A negative r43c or r42c leaves that register as
    // it is.
    __glLeoLeaveDma(b);
    zx_write32(lcWord(b, 0x450), GLuint(words));
    if (r43c >= 0) {
        zx_write32(lcWord(b, 0x43C), GLuint(r43c));
    }
    zx_write32(lcWord(b, 0xE4), GLuint(re4));
    if (r42c >= 0) {
        zx_write32(lcWord(b, 0x42C), GLuint(r42c));
    }
    // These shadows are shared with __glLeoPassThrough, which therefore notices that a set-up
    // changed the length or kind and writes its own values again.
    if (b->cur_pkt_len != format) {
        zx_write32(lcWord(b, LEO_LC_PKT_LEN), GLuint(format));
        b->cur_pkt_len = format;
    }
    if (b->cur_pkt_kind != 64) {
        zx_write32(lcWord(b, LEO_LC_PKT_KIND), 64);
        b->cur_pkt_kind = 64;
    }
}

GLint flatChoice(GLint flat, GLint smooth)
{
    return __glnFlatFlag ? flat : smooth;
}

// The draw-buffer fix-up before a set-up is written.
void drawBufferFixUp(__glRenderContext *gc, __glLeoWinInfo *w, __glLeoBoard *b)
{
    __glColorBuffer *cfb;
    switch (gc->state.raster.drawBuffer) {
    case GL_FRONT: cfb = gc->frontBuffer; break;
    // A context without a back buffer draws to the front one instead.
    case GL_BACK: cfb = gc->backBuffer ? gc->backBuffer : gc->frontBuffer; break;
    default:
        // The cache serves one colour buffer: the front buffer takes the
        // batch (the line procedures keep such primitives off the cache).
        cfb = gc->frontBuffer;
        break;
    }
    if (!cfb) {
        return;
    }
    if (b->cur_wmask != GLint(cfb->sourceMask)) {
        regWrite(b, 161, cfb->sourceMask);
        b->cur_wmask = GLint(cfb->sourceMask);
    }
    const GLint idx = cfb == gc->frontBuffer ? w->front_idx : w->back_idx;
    // Loading the window's base value first drops the depth, blend and smoothing bits left by an
    // earlier batch. The bits for this batch are then added to it, here and in the set-up that
    // follows.
    setBufsel(b, GLuint(w->bufsel[idx]));
    GLuint v = GLuint(b->cur_bufsel);
    if (b->prim_depth_write) {
        v |= 0x10020;
    }
    if (b->prim_depth) {
        v |= 0x20000;
    }
    setBufsel(b, v);
    if (gc->modes.rgbMode && gc->state.enables.blend) {
        setBufsel(b, GLuint(b->cur_bufsel) | 0x1800000u);
        GLint alpha = GLint(GLfloat(__glnLastAlpha) * gc->state.light.front.diffuse.a * cfb->oneOverRedScale);
        // The upper half moves up by one so that full alpha becomes 256: 127 stays 127, 128
        // becomes 129 and 255 becomes 256. Values outside the range are held at 0 and 256.
        alpha = alpha < 0 ? 0 : alpha > 255 ? 256 : alpha >= 128 ? alpha + 1 : alpha;
        if (alpha != b->cur_alpha) {
            regWrite(b, 148, GLuint(alpha));
            b->cur_alpha = alpha;
        }
    }
}

// The matrix commands that change what the board's geometry stage
// transforms with: load identity, push and pop, rotate, translate, scale,
// mult and load, frustum and ortho.
constexpr GLushort kMatrixChanges = __GL_DIRTY_LOAD_IDENTITY | __GL_DIRTY_PUSH_POP_MATRIX | __GL_DIRTY_ROTATE |
                                    __GL_DIRTY_TRANSLATE | __GL_DIRTY_SCALE | __GL_DIRTY_MULT_MATRIX |
                                    __GL_DIRTY_LOAD_MATRIX | __GL_DIRTY_FRUSTUM | __GL_DIRTY_ORTHO;
static_assert(kMatrixChanges == 0x3373, "the matrix bits the board follows");

// The dirty-state words the selection reads and clears.
GLushort *dirtyWords(__glRenderContext *gc)
{
    return gc->dirty ? gc->dirty->word : nullptr;
}

enum Selection { SelPoints, SelLines, SelStrips, SelTris };

void selectCache(__glRenderContext *gc, Selection sel)
{
    __glLeoBoard *b = __glLeoCurrentBoard();
    if (!b) {
        return;
    }
    GLushort *W = dirtyWords(gc);
    // The cached vertices are untransformed, so they must reach the board before new matrices do.
    // Flushing after __glLeoEnableGeometry would draw them with the wrong transformation.
    if (b->geom_state != 1 || (W && ((W[__GL_DIRTY_MODELVIEW] | W[__GL_DIRTY_PROJECTION]) & kMatrixChanges))) {
        __glLeoFlushCache();
        __glLeoEnableGeometry(b);
        b->geom_state = 1;
        if (W) {
            // Only the bits acted on here are cleared; other bits in the same words remain for
            // whoever else reads them.
            W[__GL_DIRTY_MODELVIEW] &= GLushort(~kMatrixChanges);
            W[__GL_DIRTY_PROJECTION] &= GLushort(~kMatrixChanges);
        }
    }
    const bool lit = gc->state.enables.lighting;
    if (sel == SelPoints || lit) {
        __glLeoUpdateAttributes(gc);
    } else if (W && ((W[__GL_DIRTY_LIGHT_MODEL] & __GL_DIRTY_LIGHTING) ||
                     (sel == SelTris && (W[__GL_DIRTY_POLYGON] & 0x6000)))) { // the board's choice of bits
        // The waiting vertices belong to the old attributes and go out before the record of the
        // change is cleared.
        __glLeoFlushCache();
        __glLeoClearAttributeWords(W);
    }
    const bool colours = b->vertex_colors;
    // Unlit points carry their colour (VCACHE_RGB_POINT): one constant
    // colour for a whole batch would paint every point in the colour of
    // the batch's last Begin.
    static const GLint kinds[4][4] = {{2, 2, 1, 3}, {2, 2, 1, 3}, {2, 2, 1, 3}, {2, 2, 1, 3}};
    // The row is the selection and the column is 2 for lighting plus 1 for vertex colours. A lit
    // separate line with vertex colours has row 1, column 3: kind 3 and type 7, nine words a
    // vertex. Without lighting, both columns give the RGB type.
    static const GLint types[4][4] = {{1, 1, 2, 3}, {5, 5, 6, 7}, {9, 9, 10, 11}, {13, 13, 14, 15}};
    const int column = (lit ? 2 : 0) + (colours ? 1 : 0);
    const GLint kind = kinds[sel][column], type = types[sel][column];
    __glnVertexKind = kind;
    const GLint cls = sel + 1;
    // The cache is still open for this class, so no new set-up is asked for. A flush resets
    // __glnLastPrimClass to -1, which sends the next Begin through the other branch.
    if (__glnLastPrimClass == cls) {
        __glnSetupCacheType = type;
    } else {
        // The flush must come before __glLeoInitVertexCache, because it runs the recorded set-up
        // and the waiting vertices need the old one. Polylines flush even when the type stays the
        // same.
        if (sel == SelStrips || type != __glnCacheType) {
            __glLeoFlushCache();
        }
        __glLeoInitVertexCache(gc, type);
        b->setup_pending = 1;
        __glnCacheType = type;
        __glnSetupCacheType = type;
    }
    __glnLastPrimClass = __glnPrimClass;
}

// The common end of a cached primitive: the generic vertex and matrix
// procedures again.
void restoreGeneric(__glRenderContext *gc)
{
    gc->procs.setClipCodes2 = __glSetClipCodes2;
    gc->procs.setClipCodes3 = __glSetClipCodes3;
    gc->procs.setClipCodes4 = __glSetClipCodes4;
    __glGenericPickMatrixProcs(gc, &gc->transform.modelviewTop->mvp);
}

} // namespace

extern "C" {

GLint __glLeoInitLeoCommand(__glLeoBoard *b)
{
    // The flag must agree with the triangle map loaded next, as __glLeoInitVertexCache relies on
    // it to skip a reload.
    __glnLineMapFlag = 0;
    loadMap(b, kTriMap);
    b->dma_busy = 0;
    const GLint n = cacheSize();
    // Both limits are the next multiple strictly above n. For 128 they are 129 and 132, which
    // gives 13 * 132 + 1 = 1717 words or 6868 bytes.
    __glnMaxCacheVert3 = n - n % 3 + 3;
    __glnMaxCacheVert4 = n - n % 4 + 4;
    __glnMaxCacheWords = 13 * __glnMaxCacheVert4 + 1;
    __glnMaxCacheBytes = 4 * __glnMaxCacheWords;
    __glnMaxCacheVert = n;
    const long page = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
    // The size is rounded up to whole pages: 6868 bytes become 8192 with 4096-byte pages.
    const size_t bytes = (size_t(__glnMaxCacheBytes) + size_t(page) - 1) / size_t(page) * size_t(page);
    for (int i = 0; i < 2; i++) {
        __glLeoVertBuffer[i] = allocBuffer(b, bytes, &__glLeoVertHandle[i]);
        if (!__glLeoVertBuffer[i]) {
            return 0;
        }
    }
    __glLeoDmaBuf = 0;
    __glpLeoVertBuffer = __glLeopLastHdr = __glLeoVertBuffer[0];
    __glnCachePnts = __glnCacheWords = 0;
    return 1;
}

// The set-up is only recorded here; the next flush with setup_pending set runs it. An invalid type
// leaves the previous choice in force.
void __glLeoInitVertexCache(__glRenderContext *, GLint type)
{
    if (!validType(type)) {
        return;
    }
    __glLeoSetupVertexMode = kTypes[type].setup;
    __glLeoSetupData = kTypes[type].poly;
    const bool line = kTypes[type].lineMap;
    // Point and line types share one map and triangle types the other, so changing type within a
    // group loads nothing.
    if ((line && __glnLineMapFlag == 1) || (!line && __glnLineMapFlag == 0)) {
        return;
    }
    loadMap(__glLeoCurrentBoard(), line ? kLineMap : kTriMap);
    __glnLineMapFlag = line ? 1 : 0;
}

// The XYZ point stores x, y, z: three words a vertex, format word 0x2809
// (words - 1 in bits 12-15, 2 in bits 2-3 for XYZ, 1 in the low bits for
// points).
void __glLeoSetupXYZPoint(__glRenderContext *, GLint)
{
    // The vertices hold coordinates alone, so one colour for the whole batch goes into register
    // 175 and bit 0x4000000 is switched on.
    __glLeoBoard *b = __glLeoCurrentBoard();
    setBufsel(b, GLuint(b->cur_bufsel) | 0x4000000u);
    regWrite(b, 175, colourWord(__glLastColor));
    __glnConstColorFlag = 1;
    vertexMode(b, 3, 2, 1, 1, 0x2809);
}

void __glLeoSetupRGBPoint(__glRenderContext *, GLint)
{
    __glLeoBoard *b = __glLeoCurrentBoard();
    leaveConstantColour(b);
    // By the layout described above, 0x5805 holds 5 for six words, 1 in bits 2-3 and 1 for points.
    vertexMode(b, 6, 1, 2, 1, 0x5805);
}

void __glLeoSetupNormPoint(__glRenderContext *, GLint)
{
    __glLeoBoard *b = __glLeoCurrentBoard();
    leaveConstantColour(b);
    // The format equals that of the RGB point, as both add three words to the coordinates; the
    // value for 0xE4, 3 instead of 2, tells them apart.
    vertexMode(b, 6, 1, 3, 1, 0x5805);
}

void __glLeoSetupNormRGBPoint(__glRenderContext *, GLint)
{
    __glLeoBoard *b = __glLeoCurrentBoard();
    leaveConstantColour(b);
    vertexMode(b, 9, 0, 4, 1, 0x8801);
}

void __glLeoSetupXYZVector(__glRenderContext *gc, GLint poly)
{
    __glLeoBoard *b = __glLeoCurrentBoard();
    setBufsel(b, GLuint(b->cur_bufsel) | 0x4300000u | (gc->state.enables.lineSmooth ? 0x3800000u : 0u));
    const GLfloat c[3] = {gc->state.current.currentColor.r, gc->state.current.currentColor.g,
                          gc->state.current.currentColor.b};
    // Set-ups run at flush time, so this is the current colour at the flush and it holds for the
    // whole batch.
    regWrite(b, 175, colourWord(c));
    __glnConstColorFlag = 1;
    __glLeoLeaveDma(b);
    zx_write32(lcWord(b, 0x450), 3);
    for (int w = 0; w < 4; w++) {
        zx_write32(lcWord(b, 0x440 + 4 * GLuint(w)), GLuint(__glLeoXYZVertexMap[w]));
    }
    vertexMode(b, 3, -1, 5, 0x63, poly ? 0x2C0A : 0x280A);
}

static void vectorSetup(__glRenderContext *gc, GLint poly, GLint words, GLint r43c, GLint re4, GLint format)
{
    __glLeoBoard *b = __glLeoCurrentBoard();
    smoothLines(gc, b);
    leaveConstantColour(b);
    // Bit 0x400 marks connected lines: 0x5806 for separate vectors becomes 0x5C06 for a polyline.
    vertexMode(b, words, r43c, re4, 1, format | (poly ? 0x400 : 0));
}

void __glLeoSetupRGBVector(__glRenderContext *gc, GLint poly)
{
    vectorSetup(gc, poly, 6, flatChoice(0x21, 0x01), 6, 0x5806);
}

void __glLeoSetupNormVector(__glRenderContext *gc, GLint poly)
{
    vectorSetup(gc, poly, 6, flatChoice(0x21, 0x01), 7, 0x5806);
}

void __glLeoSetupNormRGBVector(__glRenderContext *gc, GLint poly)
{
    vectorSetup(gc, poly, 9, flatChoice(0x60, 0), 8, 0x8802);
}

static void triSetup(GLint words, GLint r43c, GLint re4, GLint format)
{
    __glLeoBoard *b = __glLeoCurrentBoard();
    leaveConstantColour(b);
    // Triangles pass -1 for 0x42C and so leave that register alone, unlike the point and line
    // set-ups.
    vertexMode(b, words, r43c, re4, -1, format);
}

void __glLeoSetupRGBTri(__glRenderContext *, GLint)
{
    // The outline value is the filled one plus 3, here and in the two set-ups below. The choice is
    // made when the flush runs the set-up, so __glLeoEndFanPrim can still raise the flag after the
    // vertices are cached.
    triSetup(7, flatChoice(0x21, 0x01), __glnHollowFlag ? 13 : 10, 0x6807);
}

void __glLeoSetupNormTri(__glRenderContext *, GLint)
{
    triSetup(7, flatChoice(0x21, 0x01), __glnHollowFlag ? 12 : 9, 0x6807);
}

void __glLeoSetupNormRGBTri(__glRenderContext *, GLint)
{
    triSetup(10, flatChoice(0x60, 0), __glnHollowFlag ? 14 : 11, 0x9803);
}

void __glLeoVerifySetupVertexMode(GLint type)
{
    if (!validType(type)) {
        std::printf("Verify ERROR type undefined \n");
        return;
    }
    // Only the set-up function is compared, not its argument, so a vector type and the polyline
    // type with the same attributes look alike here.
    if (__glLeoSetupVertexMode != kTypes[type].setup) {
        std::printf("%s", kTypes[type].verify);
    }
}

void __glLeoFlushVertexCache(__glRenderContext *gc)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    if (!w || !__glLeoVertBuffer[0]) {
        // No board to send to: the vertices are dropped.
        __glnCachePnts = __glnCacheWords = 0;
        __glpLeoVertBuffer = __glLeopLastHdr = __glLeoVertBuffer[__glLeoDmaBuf];
        return;
    }
    __glLeoBoard *b = w->board;
    GLuint *base = __glLeoVertBuffer[__glLeoDmaBuf];
    // Raised before the set-ups because their register writes call __glLeoFlushCache, which would
    // otherwise start a second flush of the same vertices.
    __glnInFlush = 1;
    // The previous buffer must be fully read before registers are touched and before the swap
    // below makes it the one to fill again.
    while (zx_read32(lcWord(b, LEO_LC_DMA_STATUS)) & 5) {
        __glLeoSpinUsec(1);
    }
    b->dma_busy = 0;
    if (__glnDumpFlag) {
        __glLeoDumpCache(__glnCacheType);
    }
    // The fix-up goes first since it reloads register 162, and would otherwise wipe out the bits
    // the set-up adds. A null gc skips the fix-up.
    if (b->setup_pending) {
        if (gc) {
            drawBufferFixUp(gc, w, b);
        }
        if (__glLeoSetupVertexMode) {
            __glLeoSetupVertexMode(gc, __glLeoSetupData);
        }
        b->setup_pending = 0;
    }
    if (b->xfer_mode != 2) {
        __glLeoLeaveDma(b);
        zx_write32(lcWord(b, 0x404), 0);
        b->xfer_mode = 2;
        // New work is entering the pipeline, so the next sync or finish has to flush it again.
        b->pipe_flushed = 0;
    }
    // The board takes the buffer's DMA handle (a host address does not fit
    // its 32-bit register).
    zx_write32(lcWord(b, 0x810), __glLeoVertHandle[__glLeoDmaBuf]);
    // The length is in words, not vertices or bytes: ten RGB points are 60.
    zx_write32(lcWord(b, 0x808), GLuint(__glnCacheWords));
    b->dma_busy = 1;
    (void)base;
    // Filling goes on in the other buffer while the board reads this one. That buffer is free,
    // because the wait above saw its transfer end.
    __glLeoDmaBuf = 1 - __glLeoDmaBuf;
    __glnCacheWords = 0;
    __glnCachePnts = 0;
    __glpLeoVertBuffer = __glLeopLastHdr = __glLeoVertBuffer[__glLeoDmaBuf];
    __glnHollowFlag = 0;
    __glnLastPrimClass = -1;
    __glnInFlush = 0;
}

void __glLeoSelectPointCache(__glRenderContext *gc)
{
    selectCache(gc, SelPoints);
}

void __glLeoSelectLineCache(__glRenderContext *gc)
{
    selectCache(gc, SelLines);
}

void __glLeoSelectPolylineCache(__glRenderContext *gc)
{
    selectCache(gc, SelStrips);
}

void __glLeoSelectTriCache(__glRenderContext *gc)
{
    // Triangles drawn as vertices use the point layout, without a header word.
    if (gc->state.polygon.frontMode == GL_POINT) {
        selectCache(gc, SelPoints);
        return;
    }
    selectCache(gc, SelTris);
}

// The length is the square root of n * M * n, with M the upper-left 3x3 part of the metric, whose
// rows are four floats apart. With an identity metric (0, 3, 4) has length 5 and gives (0, 0.6,
// 0.8). A zero length gives a zero normal instead of a division by zero. out needs room for four
// floats.
void __glLeoRescaleNormal(__glLeoBoard *b, const __glCoord *n, GLfloat *out)
{
    const GLfloat *g = b->normal_metric.matrix;
    const double v[3] = {n->x, n->y, n->z};
    double s = 0.0;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            s += v[i] * double(g[i * 4 + j]) * v[j];
        }
    }
    const GLfloat root = GLfloat(std::sqrt(s));
    const GLfloat f = root == 0.0f ? 0.0f : 1.0f / root;
    out[0] = n->x * f;
    out[1] = n->y * f;
    out[2] = n->z * f;
    out[3] = 0.0f;
}

// Writes the normal and then the colour, as __glnVertexKind asks, and returns the words used: 3
// for one of them, 6 for both. With zeroed set the same space is filled with zeros, so the vertex
// size does not change.
GLint __glLeoAttributeWords(__glRenderContext *gc, GLfloat *p, GLboolean zeroed)
{
    const GLint kind = __glnVertexKind;
    GLint words = 0;
    if (kind & 1) {
        if (zeroed) {
            p[0] = p[1] = p[2] = 0.0f;
        } else {
            const __glCoord &n = gc->state.current.currentNormal;
            __glLeoBoard *b = __glLeoCurrentBoard();
            if (b && b->exact_light && b->rescale_normals) {
                GLfloat r[4];
                __glLeoRescaleNormal(b, &n, r);
                p[0] = r[0];
                p[1] = r[1];
                p[2] = r[2];
            } else {
                p[0] = n.x;
                p[1] = n.y;
                p[2] = n.z;
            }
        }
        p += 3;
        words += 3;
    }
    if (kind & 2) {
        if (zeroed) {
            p[0] = p[1] = p[2] = 0.0f;
        } else if (gc->modes.rgbMode) {
            const __glColor &col = kind == 3 && gc->state.enables.lighting ? gc->state.light.front.diffuse
                                                                           : gc->state.current.currentColor;
            const __glColorBuffer *cfb = gc->drawBuffer ? gc->drawBuffer : gc->frontBuffer;
            p[0] = col.r * cfb->oneOverRedScale;
            p[1] = col.g * cfb->oneOverGreenScale;
            p[2] = col.b * cfb->oneOverBlueScale;
        } else {
            // A colour index travels in the red component, scaled by 1/255, with the other two at
            // zero.
            p[0] = GLfloat(double(gc->state.current.currentColor.r) * (1.0 / 255.0));
            p[1] = 0.0f;
            p[2] = 0.0f;
        }
        words += 3;
    }
    if (!zeroed && (kind == 1 || kind == 2) && gc->modes.rgbMode) {
        // A single alpha serves the whole batch: the last vertex stored before the flush decides
        // what drawBufferFixUp loads.
        __glnLastAlpha = GLint(gc->state.current.currentColor.a);
    }
    return words;
}

void __glLeoPointVertex3(__glRenderContext *gc, __glVertexRecord *, const GLfloat *c)
{
    // The flush must come before the write position is read, because it moves that position to the
    // other buffer.
    if (__glnCachePnts >= __glnMaxCacheVert4) {
        __glLeoFlushVertexCache(gc);
    }
    GLfloat *p = reinterpret_cast<GLfloat *>(__glpLeoVertBuffer);
    p[0] = c[0];
    p[1] = c[1];
    p[2] = c[2];
    const GLint words = 3 + __glLeoAttributeWords(gc, p + 3, GL_FALSE);
    __glpLeoVertBuffer += words;
    __glnCacheWords += words;
    __glnCachePnts += 1;
}

void __glLeoPointVertex2(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c)
{
    const GLfloat xyz[3] = {c[0], c[1], 0.0f};
    __glLeoPointVertex3(gc, v, xyz);
}

void __glLeoPointVertex4(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c)
{
    // A cached vertex has no room for w, so only w = 1 can be stored as it stands. Any other value
    // sends this vertex and the rest of the primitive to the generic path.
    if (double(c[3]) == 1.0) {
        __glLeoPointVertex3(gc, v, c);
        return;
    }
    __glLeoFallBack(gc, v, c, __glBeginPoints);
}

void __glLeoFallBack(__glRenderContext *gc, __glVertexRecord *v, const GLfloat *c, __glProc genericBegin)
{
    // The vertices cached so far stay for the board; the rest of the
    // primitive is the software pipeline's.
    restoreGeneric(gc);
    // The generic primitive is opened before the vertex is handed over, and the slot is read after
    // genericBegin so that its choice applies. The vertex that caused the switch is transformed
    // here, as it never entered the cache.
    __glEndPrim(gc);
    genericBegin(gc);
    const __glMatrix &mvp = gc->transform.modelviewTop->mvp;
    mvp.xf4(&v->clipCoord, c, &mvp);
    gc->procs.setClipCodes4(gc, v, c);
}

// Nothing is flushed: the vertices stay cached, so following primitives of the same class can join
// the batch.
void __glLeoEndPrim(__glRenderContext *gc)
{
    restoreGeneric(gc);
    __glEndPrim(gc);
}

void __glLeoEndFanPrim(__glRenderContext *gc)
{
    // One or two vertices make no triangle and are taken back. With two vertices of seven words
    // the write position and word count drop by 14, the vertex count by 2, and the last header
    // becomes that of the vertex before them.
    if (__glnPrimVerts > 0 && __glnPrimVerts < 3) {
        const GLint size = GLint(__glpLeoVertBuffer - __glLeopLastHdr);
        __glpLeoVertBuffer -= __glnPrimVerts * size;
        __glLeopLastHdr = __glpLeoVertBuffer - size;
        __glnCachePnts -= __glnPrimVerts;
        __glnCacheWords -= __glnPrimVerts * size;
    }
    // With an empty cache the last header could lie in front of the buffer, so the count is tested
    // before the bit is set.
    if (gc->state.polygon.frontMode == GL_LINE && __glnCachePnts > 0) {
        *__glLeopLastHdr |= 0x40;
        __glnHollowFlag = 1;
    }
    __glLeoEndPrim(gc);
}

// Takes the vertex slot's arguments: the core may call the slot.
void __glLeoVertexMark(__glRenderContext *, __glVertexRecord *) {}

__glRenderContext *__glLeoTriangleMark(__glRenderContext *gc)
{
    return gc;
}

void __glLeoDumpCache(GLint type)
{
    if (!validType(type)) {
        std::printf("*** Dump type undefined - ");
        return;
    }
    std::printf("*** Dump %s - ", kTypes[type].name);
    std::printf(" num Cache Points = %d\n", __glnCachePnts);
    const GLint size = kTypes[type].words;
    // The two checks compare independent records of the fill level, vertices against words here
    // and the write position against words below, so a vertex writer that forgets one of them
    // shows up.
    if (__glnCachePnts * size != __glnCacheWords) {
        std::printf("*** ERROR: num cache points %d * vert size %d ", __glnCachePnts, size);
        std::printf("<> num cache words %d\n", __glnCacheWords);
    }
    const GLuint *base = __glLeoVertBuffer[__glLeoDmaBuf];
    const GLint offset = base ? GLint(__glpLeoVertBuffer - base) : 0;
    if (offset != __glnCacheWords) {
        std::printf("*** ERROR: offset between cache begin and end %d ", offset);
        std::printf("<> num cache words %d\n", __glnCacheWords);
    }
    for (GLint v = 0; v < __glnCachePnts && base; v++) {
        const GLuint *w = base + v * size;
        for (GLint i = 0; i < size; i++) {
            GLfloat f;
            std::memcpy(&f, &w[i], sizeof f);
            // These sizes start with a header word, which is a bit pattern and is printed in
            // hexadecimal; the remaining words are floats.
            if (size == 4 || size == 7 || size == 10) {
                if (i == 0) {
                    std::printf("     %x\n", w[0]);
                } else {
                    std::printf("       %f\n", double(f));
                }
            } else {
                std::printf(i == 0 ? "     %f\n" : "       %f\n", double(f));
            }
        }
    }
}

} // extern "C"
