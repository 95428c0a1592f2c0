// ZX board model behind the frame-buffer device layer.
#include "zxboard.h"

#include "dga.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

char *zxboard_watch_lo = nullptr;
char *zxboard_watch_hi = nullptr;

namespace {

constexpr uint32_t kSpaceAvail = 0x200;
constexpr uint32_t kBusyBits = 0xC00;
constexpr int kWids = 1024;
constexpr int kBanks = 8;

enum Failure : unsigned {
    FailMmap = 1,
    FailBltMap = 2,
    FailSysInfo = 4,
    FailBusy = 8,
    FailWidPutEintr = 16,
    FailDmaMap = 32,
};

struct Board {
    bool configured = false;
    int screen = -1;
    int width = 0, height = 0;
    char name[64] = {0};
    unsigned failures = 0;
    int eintrLeft = 0;
    bool busy = false; // BUSY armed and the board reset
    FILE *trace = nullptr;
    int openCount = 0;
    int fd = -1;          // the device's descriptor (a memfd holding the mutex page)
    char *main = nullptr; // the main mapping
    uint32_t lcWords[1024] = {0};
    uint32_t packet[64] = {0};
    uint32_t regs[256] = {0};
    int32_t wids[kWids] = {0};
    int32_t fcColour[kBanks] = {0};
    float screenXform[6] = {0};
    int packets = 0;
    // Overlay window IDs 0x3F1-0x3FF: their low four bits, the bits the
    // overlay pixels carry, are never 0.
    int nextQwid = 0x3F1;
    bool qwidUsed[15] = {false};
    // Colour planes: two 24-bit buffers (A, B) and two 8-bit index buffers,
    // 2048 x 1024 each, made at the first colour access.
    uint32_t *rgb[2] = {nullptr, nullptr};
    uint8_t *ci[2] = {nullptr, nullptr};
    // The 8-bit overlay (plane group 8): an index and the window-ID bits
    // (register 129's low four bits at the write) per pixel; pixels whose
    // bits are 0 are transparent.
    uint8_t *overlay = nullptr;
    uint8_t *overlayWid = nullptr;
    int packetWords = 0;  // words written into the packet window so far
    bool discard = false; // GLIMMORA_ZX_DISCARD=1: packets and DMA not drawn
    // Vertex DMA: the registered buffers (handle i + 1).
    struct DmaBuffer {
        const uint32_t *words;
        size_t bytes;
    };
    DmaBuffer dma[8] = {};
    int dmaCount = 0;
    // Geometry stage: model-to-clip matrix (packet 36, rows, points as row
    // vectors).
    float mcToCc[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Lighting: the normal matrix (packet 68), clip to lighting (44, four
    // rows of three), the float blocks by code (words at their offsets),
    // the light counts (55) and the front face's lighting mode (43).
    float normalMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float ccToLc[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    float blocks[3][200] = {}; // codes 49, 54, 51
    int lightCounts[3] = {0, 0, 0};
    int frontMode = 0;
    int cullMode = 0; // packet 41: 1 culls back faces, 2 front faces
};
Board board;

void trace(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void trace(const char *fmt, ...)
{
    if (!board.trace) {
        return;
    }
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(board.trace, fmt, ap);
    va_end(ap);
    std::fputc('\n', board.trace);
    std::fflush(board.trace);
}

void traceWords(const char *head, const uint32_t *w, int n)
{
    if (!board.trace) {
        return;
    }
    std::string line = head;
    char buf[16];
    for (int i = 0; i < n; i++) {
        std::snprintf(buf, sizeof buf, " %X", unsigned(w[i]));
        line += buf;
    }
    trace("%s", line.c_str());
}

unsigned parseFailures(const char *s)
{
    unsigned f = 0;
    if (!s) {
        return 0;
    }
    std::string all(s);
    size_t pos = 0;
    while (pos <= all.size()) {
        size_t end = all.find(':', pos);
        if (end == std::string::npos) {
            end = all.size();
        }
        const std::string w = all.substr(pos, end - pos);
        if (w == "MMAP") {
            f |= FailMmap;
        } else if (w == "BLTMAP") {
            f |= FailBltMap;
        } else if (w == "SYSINFO") {
            f |= FailSysInfo;
        } else if (w == "BUSY") {
            f |= FailBusy;
        } else if (w == "DMAMAP") {
            f |= FailDmaMap;
        } else if (w == "WIDPUT_EINTR") {
            f |= FailWidPutEintr;
        }
        pos = end + 1;
    }
    return f;
}

constexpr size_t kPixels = size_t(ZX_WIDTH) * ZX_HEIGHT;
// Register 162's depth-access bits and the depth a fast clear leaves.
constexpr uint32_t kDepthBits = 0x10020;
constexpr uint32_t kClearedDepth = 0xFFFF00;

uint32_t *rgbPlane(int i)
{
    if (!board.rgb[i]) {
        board.rgb[i] = static_cast<uint32_t *>(std::calloc(kPixels, sizeof(uint32_t)));
    }
    return board.rgb[i];
}

uint8_t *ciPlane(int i)
{
    if (!board.ci[i]) {
        board.ci[i] = static_cast<uint8_t *>(std::calloc(kPixels, 1));
    }
    return board.ci[i];
}

uint8_t *overlayPlane(uint8_t **wid)
{
    if (!board.overlay) {
        board.overlay = static_cast<uint8_t *>(std::calloc(kPixels, 1));
        board.overlayWid = static_cast<uint8_t *>(std::calloc(kPixels, 1));
    }
    *wid = board.overlayWid;
    return board.overlayWid ? board.overlay : nullptr;
}

uint32_t planeGroup()
{
    return board.lcWords[0x414 / 4];
}

// The raster op of register 162 (bits 18-21) applied to a source and the
// stored destination, bit by bit: the code's bit 2s + d is the result for
// source bit s and destination bit d (12 copies the source, 6 is XOR, 5
// inverts the destination, 0 clears and 15 sets).
uint32_t rasterOp(uint32_t s, uint32_t d)
{
    const uint32_t code = (board.regs[162] >> 18) & 0xF;
    uint32_t r = 0;
    if (code & 8) {
        r |= s & d;
    }
    if (code & 4) {
        r |= s & ~d;
    }
    if (code & 2) {
        r |= ~s & d;
    }
    if (code & 1) {
        r |= ~s & ~d;
    }
    return r;
}

// A stored pixel after a write of `value` under the raster op and the
// write mask.
uint32_t storeValue(uint32_t old, uint32_t value, uint32_t mask)
{
    return (old & ~mask) | (rasterOp(value, old) & mask);
}

// A processor write of `bytes` overlay pixels from byte `off` of the pixel
// window (the lowest-addressed pixel in the lowest byte), under the
// overlay's write mask (register 161's top byte).
void overlayWrite(size_t off, uint32_t value, int bytes)
{
    uint8_t *wid = nullptr;
    uint8_t *p = overlayPlane(&wid);
    const uint8_t mask = uint8_t(board.regs[161] >> 24);
    for (int i = 0; i < bytes && p && off + size_t(i) < kPixels; i++) {
        const size_t at = off + size_t(i);
        const uint8_t v = uint8_t(value >> (8 * i));
        p[at] = uint8_t(storeValue(p[at], v, mask));
        wid[at] = uint8_t(board.regs[129] & 0xF);
    }
}

// Fills the rectangle [x0, x1) x [y0, y1) of the selected buffer (register
// 162 bit 0) inside the clip rectangle (registers 132, 133) with `value`
// under the write mask (register 161); with the depth bits of register 162
// (0x10020) set or for the fast clear (`fullMask`), the depth words of the
// rectangle take `depth` as well.
void fillRect(int x0, int x1, int y0, int y1, uint32_t value, bool fullMask, uint32_t depth)
{
    const uint32_t cmin = board.regs[132], cmax = board.regs[133];
    x0 = std::max(x0, int(cmin & 0x7FF));
    y0 = std::max(y0, int((cmin >> 16) & 0x3FF));
    x1 = std::min(x1, int(cmax & 0x7FF) + 1);
    y1 = std::min(y1, int((cmax >> 16) & 0x3FF) + 1);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, ZX_WIDTH);
    y1 = std::min(y1, ZX_HEIGHT);
    const int idx = int(board.regs[162] & 1);
    const uint32_t group = planeGroup();
    const uint32_t mask = fullMask ? 0xFFFFFFFFu : board.regs[161];
    if ((fullMask || (board.regs[162] & kDepthBits) == kDepthBits) && board.main) {
        // The depth planes: the plain memory of the pixel window.
        auto *words = reinterpret_cast<uint32_t *>(board.main);
        for (int y = y0; y < y1; y++) {
            std::fill_n(words + size_t(y) * ZX_WIDTH + size_t(std::max(x0, 0)), size_t(std::max(x1 - x0, 0)), depth);
        }
    }
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            const size_t i = size_t(y) * ZX_WIDTH + size_t(x);
            // A fill goes through the raster op; the fast clear sets the
            // planes whatever it is.
            if (group == 11) {
                uint8_t *p = ciPlane(idx);
                if (p) {
                    p[i] = uint8_t(fullMask ? (p[i] & ~mask) | (value & mask) : storeValue(p[i], value, mask));
                }
            } else if (group == 0) {
                uint32_t *p = rgbPlane(idx);
                if (p) {
                    p[i] = fullMask ? (p[i] & ~mask) | (value & mask) : storeValue(p[i], value, mask);
                }
            }
        }
    }
}

void decodeFill(const uint32_t *w)
{
    const int x0 = int(w[3] >> 20) - 319, x1 = int(w[4] >> 20) - 319;
    const int top = int(w[15] >> 20) - 319, height = int(w[17] >> 20) - 1;
    const uint32_t value = planeGroup() == 11
                               ? (w[6] >> 22) & 0xFF
                               : ((w[6] >> 22) & 0xFF) | ((w[7] >> 22) & 0xFF) << 8 | ((w[8] >> 22) & 0xFF) << 16;
    fillRect(x0, x1, top, top + height, value, false, (w[5] >> 6) & 0xFFFFFF);
}

// A colour component in 0..1 as a byte: truncated as the GL's stores do
// (a small allowance for the float round trip through 0..1).
uint32_t colourByte(float v)
{
    const double d = double(v) * 255.0 + 0.001;
    return d <= 0.0 ? 0u : d >= 255.0 ? 255u : uint32_t(d);
}

// The depth word of a normalised device z through the screen transform
// (the board's depth scale 0xFFFF00).
uint32_t depthWord(double z)
{
    const float *t = board.screenXform;
    const double zd = z * double(t[2]) + double(t[5]);
    return zd <= 0.0 ? 0u : zd >= 1.0 ? 0xFFFF00u : uint32_t(zd * double(0xFFFF00)) & 0xFFFFFFu;
}

// One pixel at board column `col`, row `row`: inside the clip rectangle,
// under the write mask and, with the depth-test bit of register 162
// (0x20000), the depth test (GL_LEQUAL: GL_LESS reaches the board as that, writing when 0x10020 is set).
// An `alpha` of 0..1 blends the colour over the stored one (source alpha,
// one minus source alpha; 24-bit planes).
void plotPixel(int col, int row, uint32_t zw, const float *rgb, double alpha = -1.0)
{
    const uint32_t cmin = board.regs[132], cmax = board.regs[133];
    if (col < int(cmin & 0x7FF) || col > int(cmax & 0x7FF) || row < int((cmin >> 16) & 0x3FF) ||
        row > int((cmax >> 16) & 0x3FF) || col < 0 || col >= ZX_WIDTH || row < 0 || row >= ZX_HEIGHT) {
        return;
    }
    const size_t i = size_t(row) * ZX_WIDTH + size_t(col);
    const uint32_t sel = board.regs[162];
    if ((sel & 0x20000) && board.main) {
        auto *words = reinterpret_cast<uint32_t *>(board.main);
        if (!(zw <= (words[i] & 0xFFFFFF))) {
            return;
        }
        if ((sel & 0x10020) == 0x10020) {
            words[i] = zw;
        }
    }
    const uint32_t mask = board.regs[161];
    const int idx = int(sel & 1);
    if (planeGroup() == 11) {
        uint8_t *p = ciPlane(idx);
        if (p) {
            p[i] = uint8_t(storeValue(p[i], colourByte(rgb[0]), mask));
        }
    } else if (planeGroup() == 0) {
        uint32_t *p = rgbPlane(idx);
        float c[3] = {rgb[0], rgb[1], rgb[2]};
        if (alpha >= 0.0 && p) {
            for (int j = 0; j < 3; j++) {
                const double dst = double((p[i] >> (8 * j)) & 0xFF) / 255.0;
                c[j] = float(double(c[j]) * alpha + dst * (1.0 - alpha));
            }
        }
        const uint32_t v = colourByte(c[0]) | colourByte(c[1]) << 8 | colourByte(c[2]) << 16;
        if (p) {
            p[i] = storeValue(p[i], v, mask);
        }
    }
}

// Normalised device (x, y) through the screen transform as GL window
// coordinates over the board: x to the right, y upwards, board pixel
// (c, r) covering [c, c + 1) x [-r, -r + 1).
void toWindow(double x, double y, double *wx, double *wy)
{
    const float *t = board.screenXform;
    *wx = x * double(t[0]) + double(t[3]) - 319.5;
    *wy = -(y * double(t[1]) + double(t[4]) - 320.5);
}

// Draws one pixel at normalised device coordinates (x, y, z).
void drawPoint(float x, float y, float z, const float *rgb)
{
    double wx, wy;
    toWindow(x, y, &wx, &wy);
    plotPixel(int(std::floor(wx)), -int(std::floor(wy)), depthWord(z), rgb);
}

// The rasteriser's edge walk: scanline iy belongs to a triangle when its
// centre iy + 0.5 lies in [lowest y, highest y), pixel x to a scanline
// when x + 0.5 lies in [left edge, right edge), the edges walked in 16.16
// fixed point from their lower ends, so that a pixel on an edge two
// triangles share is drawn once.  Coordinates are GL window coordinates
// over the board (y upwards, board row = -y).
struct WalkVertex {
    float x, y;
    const float *attrs; // z, then r, g, b
};

int64_t walkSaturate(double v)
{
    constexpr double lim = 4503599627370496.0;
    if (!(v > -lim)) {
        return v != v ? 0 : -(int64_t(1) << 52);
    }
    return v >= lim ? int64_t(1) << 52 : int64_t(v);
}

int64_t walkFirstScanline(float y)
{
    return (int64_t(double(y) * 65536.0 + 0.5) + 0x7FFF) >> 16;
}

int64_t walkFixedX(double x)
{
    return walkSaturate(x * 65536.0 + 0.5) + 0x7FFF;
}

int64_t walkFixedStep(float dxdy)
{
    const double v = double(dxdy) * 65536.0 + 0.5;
    const int64_t i = walkSaturate(v);
    return double(i) > v ? i - 1 : i;
}

// Calls span(y, first, last) for every scanline y and the columns
// first .. last - 1 the triangle covers there.
template <class Span>
void walkTriangle(WalkVertex a, WalkVertex b, WalkVertex c, Span &&span)
{
    // Sorted by increasing y, ties as the rasteriser breaks them.
    WalkVertex P, Q, R;
    if (a.y < b.y) {
        if (b.y < c.y) {
            P = a, Q = b, R = c;
        } else if (a.y < c.y) {
            P = a, Q = c, R = b;
        } else {
            P = c, Q = a, R = b;
        }
    } else if (b.y >= c.y) {
        P = c, Q = b, R = a;
    } else if (a.y < c.y) {
        P = b, Q = a, R = c;
    } else {
        P = b, Q = c, R = a;
    }
    for (const WalkVertex *v : {&P, &Q, &R}) {
        if (!(std::fabs(v->x) <= 4194304.0f && std::fabs(v->y) <= 4194304.0f)) {
            return;
        }
    }
    const float dxPR = P.x - R.x, dxQR = Q.x - R.x, dyPR = P.y - R.y, dyQR = Q.y - R.y;
    const float area = float(double(dxPR) * dyQR - double(dxQR) * dyPR);
    if (!(area != 0.0f) || area != area) {
        return;
    }
    const bool longLeft = area > 0.0f;
    const int64_t iyP = walkFirstScanline(P.y), iyQ = walkFirstScanline(Q.y), iyR = walkFirstScanline(R.y);
    const float dyP = float(double(iyP) + 0.5 - double(P.y));
    const float dyQ = float(double(iyQ) + 0.5 - double(Q.y));
    const float dxdyPR = dxPR / dyPR;
    int64_t fxLong = walkFixedX(double(P.x) + double(dyP) * dxdyPR);
    const int64_t stepLong = walkFixedStep(dxdyPR);
    auto half = [&](int64_t fxShort, int64_t stepShort, int64_t y0, int64_t y1) {
        for (int64_t y = y0; y < y1; y++) {
            const int64_t l = longLeft ? fxLong : fxShort, r = longLeft ? fxShort : fxLong;
            if ((r >> 16) > (l >> 16) && y > -2 * ZX_HEIGHT && y < 2 * ZX_HEIGHT) {
                span(int(y), int(std::max<int64_t>(l >> 16, -1)), int(std::min<int64_t>(r >> 16, ZX_WIDTH)));
            }
            fxLong += stepLong;
            fxShort += stepShort;
        }
    };
    if (iyQ > iyP) {
        const float dxdyPQ = (P.x - Q.x) / (P.y - Q.y);
        half(walkFixedX(double(P.x) + double(dyP) * dxdyPQ), walkFixedStep(dxdyPQ), iyP, iyQ);
    }
    if (iyR > iyQ) {
        const float dxdyQR = dxQR / dyQR;
        half(walkFixedX(double(Q.x) + double(dyQ) * dxdyQR), walkFixedStep(dxdyQR), iyQ, iyR);
    }
}

// A triangle packet: the pixels the edge walk covers, colours and depth
// interpolated linearly from the three vertices (x y z r g b each).
void drawTriangle(const float *v)
{
    double x[3], y[3];
    float fx[3], fy[3];
    for (int k = 0; k < 3; k++) {
        toWindow(v[6 * k], v[6 * k + 1], &x[k], &y[k]);
        fx[k] = float(x[k]);
        fy[k] = float(y[k]);
    }
    const double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (!(area != 0.0) || !std::isfinite(area)) {
        return;
    }
    walkTriangle({fx[0], fy[0], v + 2}, {fx[1], fy[1], v + 8}, {fx[2], fy[2], v + 14},
                 [&](int gy, int first, int last) {
                     const double py = gy + 0.5;
                     for (int col = first; col < last; col++) {
                         const double px = col + 0.5;
                         // Barycentric weights of the pixel centre.
                         const double l1 = ((px - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (py - y[0])) / area;
                         const double l2 = ((x[1] - x[0]) * (py - y[0]) - (px - x[0]) * (y[1] - y[0])) / area;
                         const double l0 = 1.0 - l1 - l2;
                         float rgb[3];
                         for (int j = 0; j < 3; j++) {
                             const double c = l0 * v[3 + j] + l1 * v[9 + j] + l2 * v[15 + j];
                             rgb[j] = float(c < 0.0 ? 0.0 : c > 1.0 ? 1.0 : c);
                         }
                         plotPixel(col, -gy, depthWord(l0 * v[2] + l1 * v[8] + l2 * v[14]), rgb);
                     }
                 });
}

// A line packet (board pixel coordinates, offset 320; fixed point): word 2
// 0x7FF y-major or 0x6FF x-major; words 3 and 9 the first and last pixel
// along the major axis (<< 20; none when the last is before the first);
// word 4 the minor coordinate at the first pixel and word 14 its step (<<
// 20); words 5, 10 depth and its step (the step in units of 2^-30 of the
// depth scale 0xFFFF00); words 6-8 and 11-13 the colour and its steps (<<
// 30).  The pixel along the minor axis is the one whose centre is nearest
// the line, ties going to larger GL coordinates (the left for x, upwards
// for y: board rows grow downwards).
void drawLinePacket(const uint32_t *w)
{
    const bool yMajor = w[2] == 0x7FF;
    const int64_t first = int64_t(w[3] >> 20), last = int64_t(w[9] >> 20);
    const int64_t minor = int64_t(w[4]);
    const int64_t minorStep = int32_t(w[14]);
    const double z = double((w[5] >> 6) & 0xFFFFFF), zStep = double(int32_t(w[10])) * double(0xFFFF00) / 1073741824.0;
    for (int64_t i = 0; first + i <= last && i < 4096; i++) {
        const int64_t m = minor + i * minorStep;
        // x-major: a board row (y down); y-major: a column.
        const int64_t pixel = yMajor ? (m + (1 << 19)) >> 20 : (m - (1 << 19) + (1 << 20) - 1) >> 20;
        float rgb[3];
        for (int j = 0; j < 3; j++) {
            const double c = (double(int32_t(w[6 + j])) + double(i) * double(int32_t(w[11 + j]))) / 1073741824.0;
            rgb[j] = float(c < 0.0 ? 0.0 : c > 1.0 ? 1.0 : c);
        }
        const double zi = z + double(i) * zStep;
        const uint32_t zw = zi <= 0.0 ? 0u : zi >= double(0xFFFFFF) ? 0xFFFFFFu : uint32_t(zi);
        const int64_t major = first + i;
        plotPixel(int((yMajor ? pixel : major) - 320), int((yMajor ? major : pixel) - 320), zw, rgb);
    }
}

// A vertex in object coordinates through the model-to-clip matrix; false
// when it lies outside the clip volume.
bool toDevice(const float *v, float *ndc)
{
    const float *m = board.mcToCc;
    float c[4];
    for (int j = 0; j < 4; j++) {
        c[j] = v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j] + m[12 + j];
    }
    for (int k = 0; k < 3; k++) {
        if (!(c[k] >= -c[3] && c[k] <= c[3])) {
            return false;
        }
    }
    const float inv = 1.0f / c[3];
    ndc[0] = c[0] * inv;
    ndc[1] = c[1] * inv;
    ndc[2] = c[2] * inv;
    return true;
}

// The front face's lit colour of a vertex at `object` with normal `n`
// (object coordinates): the scene colour of block 49, and per light slot
// (block 54: directional, then positional, then spot slots, counts from
// packet 55) the diffuse term times block 49's diffuse product (or times
// the vertex colour `rgb` when given), attenuated, with the spot cone and
// exponent (index 0: none, else the index's table value); specular terms
// are not modelled.
void lightVertex(const float *object, const float *n, const float *rgb, float *out)
{
    static const float exponents[32] = {1.095f,   1.30305f, 1.55063f, 1.84525f, 2.19585f, 2.61306f, 3.10954f, 3.70035f,
                                        4.40342f, 5.24007f, 6.23568f, 7.42046f, 8.83035f, 10.5081f, 12.5047f, 14.8805f,
                                        17.7078f, 21.0723f, 25.0761f, 29.8405f, 35.5102f, 42.2572f, 50.286f,  59.8404f,
                                        71.21f,   84.74f,   100.841f, 120.0f,   142.8f,   169.932f, 202.219f, 240.641f};
    const float *nm = board.normalMatrix;
    double ne[3];
    for (int j = 0; j < 3; j++) {
        ne[j] = double(n[0]) * nm[j] + double(n[1]) * nm[3 + j] + double(n[2]) * nm[6 + j];
    }
    // The vertex in lighting (eye) coordinates: clip coordinates through
    // clip-to-lighting.
    const float *m = board.mcToCc;
    double clip[4], eye[3];
    for (int j = 0; j < 4; j++) {
        clip[j] = double(object[0]) * m[j] + double(object[1]) * m[4 + j] + double(object[2]) * m[8 + j] + m[12 + j];
    }
    for (int j = 0; j < 3; j++) {
        eye[j] = clip[0] * board.ccToLc[j] + clip[1] * board.ccToLc[3 + j] + clip[2] * board.ccToLc[6 + j] +
                 clip[3] * board.ccToLc[9 + j];
    }
    const float *block = board.blocks[0];
    const float *lights = board.blocks[1] + 3;
    double c[3] = {block[0], block[1], block[2]};
    int slot = 0;
    for (int kind = 0; kind < 3; kind++) {
        for (int k = 0; k < board.lightCounts[kind] && slot < 8; k++, slot++) {
            const float *d = lights;
            lights += kind == 0 ? 6 : kind == 1 ? 8 : 13;
            double l[3], atten = 1.0;
            if (kind == 0) {
                l[0] = d[3], l[1] = d[4], l[2] = d[5];
            } else {
                double dist = 0.0;
                for (int j = 0; j < 3; j++) {
                    l[j] = double(d[3 + j]) - eye[j];
                    dist += l[j] * l[j];
                }
                dist = std::sqrt(dist);
                for (double &v : l) {
                    v = dist > 0.0 ? v / dist : 0.0;
                }
                const double ca = kind == 1 ? d[6] : d[10], la = kind == 1 ? d[7] : d[11];
                const double den = ca + la * dist;
                atten = den > 0.0 ? 1.0 / den : 1.0;
                if (kind == 2) {
                    // The spot direction comes negated (it points back at
                    // the light), so the cosine of the vertex's angle from
                    // the axis is its dot product with the direction to
                    // the light, not below 0.  The cut-off comes as the
                    // cosine of its half: cos c = 2 cos^2(c / 2) - 1.
                    // Exponent index 0 is a GL exponent of 0 (a factor of
                    // 1), any other index the table's value.
                    const double cosv = std::max(0.0, l[0] * d[6] + l[1] * d[7] + l[2] * d[8]);
                    const double half = d[12];
                    const int e = int(d[9]) & 31;
                    atten *= cosv < 2.0 * half * half - 1.0 ? 0.0 : e == 0 ? 1.0 : std::pow(cosv, double(exponents[e]));
                }
            }
            const double dot = ne[0] * l[0] + ne[1] * l[1] + ne[2] * l[2];
            if (dot <= 0.0) {
                continue;
            }
            for (int j = 0; j < 3; j++) {
                const double product = rgb ? double(d[j]) * rgb[j] : double(block[4 + 6 * slot + j]);
                c[j] += atten * dot * product;
            }
        }
    }
    for (int j = 0; j < 3; j++) {
        out[j] = float(c[j] < 0.0 ? 0.0 : c[j] > 1.0 ? 1.0 : c[j]);
    }
}

// Cached points as the set-up describes them: LC 0x450 words a vertex,
// LC 0xE4 the vertex mode (1 XYZ, 2 RGB, 3 NORM, 4 NORM_RGB points).
void drawCachedPoints(const uint32_t *w, uint32_t count)
{
    const uint32_t size = board.lcWords[0x450 / 4];
    const uint32_t mode = board.lcWords[0xE4 / 4];
    if (size < 3 || size > 13 || mode < 1 || mode > 4) {
        return;
    }
    for (uint32_t at = 0; at + size <= count; at += size) {
        float v[13];
        std::memcpy(v, w + at, size * 4);
        float rgb[3] = {1, 1, 1};
        if (mode == 1 || (board.regs[162] & 0x4000000)) {
            const uint32_t c = board.regs[175];
            rgb[0] = float(c & 0xFF) / 255.0f;
            rgb[1] = float((c >> 8) & 0xFF) / 255.0f;
            rgb[2] = float((c >> 16) & 0xFF) / 255.0f;
        } else if (mode == 2 || mode == 4) {
            std::memcpy(rgb, v + (mode == 2 ? 3 : 6), sizeof rgb);
        }
        if ((mode == 3 || mode == 4) && board.frontMode != 0) {
            float lit[3];
            lightVertex(v, v + 3, mode == 4 ? rgb : nullptr, lit);
            std::memcpy(rgb, lit, sizeof rgb);
        }
        float ndc[3];
        if (toDevice(v, ndc)) {
            drawPoint(ndc[0], ndc[1], ndc[2], rgb);
        }
    }
}

// A vertex of a cached triangle after the geometry stage: clip
// coordinates and its colour.
struct ClipVertex {
    double c[4];
    double rgb[3];
};

// A cached vertex (x y z, then the normal and the colour when it has
// them) through the geometry stage: its colour (register 175 for XYZ
// vertices and under the constant-colour bit; lit when the front lighting
// mode is on and it has a normal) and its clip coordinates.
ClipVertex geometryVertex(const float *v, bool normal, bool colour, bool xyz)
{
    float rgb[3] = {1, 1, 1};
    if (xyz || (board.regs[162] & 0x4000000)) {
        const uint32_t cc = board.regs[175];
        rgb[0] = float(cc & 0xFF) / 255.0f;
        rgb[1] = float((cc >> 8) & 0xFF) / 255.0f;
        rgb[2] = float((cc >> 16) & 0xFF) / 255.0f;
    } else if (colour) {
        std::memcpy(rgb, v + (normal ? 6 : 3), sizeof rgb);
    }
    if (normal && board.frontMode != 0) {
        float lit[3];
        lightVertex(v, v + 3, colour ? rgb : nullptr, lit);
        std::memcpy(rgb, lit, sizeof rgb);
    }
    ClipVertex cv;
    const float *m = board.mcToCc;
    for (int j = 0; j < 4; j++) {
        cv.c[j] = double(v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j] + m[12 + j]);
    }
    for (int j = 0; j < 3; j++) {
        cv.rgb[j] = rgb[j];
    }
    return cv;
}

// Clips the polygon `in` (n vertices) against the clip volume; the result
// (at most n + 6 vertices) goes to `out`, its count is returned.
int clipPolygon(const ClipVertex *in, int n, ClipVertex *out)
{
    ClipVertex a[16], b[16];
    std::copy(in, in + n, a);
    ClipVertex *src = a, *dst = b;
    for (int plane = 0; plane < 6 && n > 0; plane++) {
        const int axis = plane >> 1;
        const double sign = (plane & 1) ? -1.0 : 1.0;
        // Inside: w + sign * c[axis] >= 0.
        auto dist = [&](const ClipVertex &v) { return v.c[3] + sign * v.c[axis]; };
        int m = 0;
        for (int i = 0; i < n; i++) {
            const ClipVertex &p = src[i], &q = src[(i + 1) % n];
            const double dp = dist(p), dq = dist(q);
            if (dp >= 0.0) {
                dst[m++] = p;
            }
            if ((dp >= 0.0) != (dq >= 0.0)) {
                const double t = dp / (dp - dq);
                ClipVertex &r = dst[m++];
                for (int j = 0; j < 4; j++) {
                    r.c[j] = p.c[j] + t * (q.c[j] - p.c[j]);
                }
                for (int j = 0; j < 3; j++) {
                    r.rgb[j] = p.rgb[j] + t * (q.rgb[j] - p.rgb[j]);
                }
            }
        }
        n = m;
        std::swap(src, dst);
    }
    std::copy(src, src + n, out);
    return n;
}

void drawCachedSegment(ClipVertex a, ClipVertex b, bool flat);

// The edges an outlined triangle draws, in order: pairs of vertex indices
// (0, 1, 2 for its vertices a, b, c), from and to.
struct Outline {
    int n = 0;
    int from[3] = {0, 0, 0}, to[3] = {0, 0, 0};
    Outline &edge(int f, int t)
    {
        from[n] = f;
        to[n] = t;
        n++;
        return *this;
    }
};

// One triangle a, b, c of the geometry stage: facing from its header's
// front-face bit (0x10: counter-clockwise is the front) and the cull mode
// of packet 41 (1 culls back faces, 2 front faces), then clipped,
// projected and filled; flat shading takes the colour of the vertex that
// completed it (c).  Outlined (`outline` given), it draws the outline's
// edges instead.
void cachedTriangle(const ClipVertex &a, const ClipVertex &b, const ClipVertex &c, uint32_t header, bool flat,
                    const Outline *outline = nullptr)
{
    ClipVertex in[3] = {a, b, c}, out[16];
    if (flat) {
        for (ClipVertex &v : in) {
            std::copy(c.rgb, c.rgb + 3, v.rgb);
        }
    }
    const int n = clipPolygon(in, 3, out);
    if (n < 3) {
        return;
    }
    float f[16][6];
    double wx[16], wy[16];
    for (int i = 0; i < n; i++) {
        for (int j = 0; j < 3; j++) {
            f[i][j] = float(out[i].c[j] / out[i].c[3]);
            f[i][3 + j] = float(out[i].rgb[j]);
        }
        toWindow(f[i][0], f[i][1], &wx[i], &wy[i]);
    }
    // The facing of the whole (unclipped) triangle, in window coordinates.
    double area = 0.0;
    for (int i = 0; i < n; i++) {
        const int k = (i + 1) % n;
        area += wx[i] * wy[k] - wx[k] * wy[i];
    }
    const bool front = (area > 0.0) == ((header & 0x10) != 0);
    if ((board.cullMode == 1 && !front) || (board.cullMode == 2 && front)) {
        return;
    }
    if (outline) {
        for (int e = 0; e < outline->n; e++) {
            drawCachedSegment(in[outline->from[e]], in[outline->to[e]], false);
        }
        return;
    }
    for (int i = 1; i + 1 < n; i++) {
        float v[18];
        std::copy(f[0], f[0] + 6, v);
        std::copy(f[i], f[i] + 6, v + 6);
        std::copy(f[i + 1], f[i + 1] + 6, v + 12);
        drawTriangle(v);
    }
}

// What an outlined primitive is, as the board learns it from the outline
// bits of its first completed triangle.
enum class OutlineKind { Unknown, Separate, Fan, Polygon, TriangleStrip, QuadStrip };

// The edges of an outlined triangle (vertices 0, 1, 2: for codes 3 and 7
// the two previous vertices and this one, for 0xB the first, the previous
// and this one), in the order GL draws a polygon's boundary:
//  separate triangles and quads (code 3, then 0xB for a quad's second
//  half): 0x40 this vertex to the first of the three, the second vertex's
//  0x20 the first to the second, 0x20 the previous to this one (a quad's
//  halves together: its closing edge first);
//  polygons (code 0xB, the first step with 0x20 alone): the second
//  vertex's 0x20, 0x20, 0x40 as above;
//  fans (code 0xB with 0x60): this vertex to the first, the first to the
//  previous, the previous to this one (a three-vertex polygon has a fan's
//  bits: the first triangle is drawn in the polygon's order unless a fan
//  step follows);
//  strips (code 7; 0x60 a triangle strip, 0x40 then 0x60 a quad strip):
//  every edge of each triangle from this vertex, turning the other way on
//  odd steps; a quad strip leaves out its quads' diagonals.
Outline outlineEdges(OutlineKind kind, uint32_t code, uint32_t header, bool firstEdge, bool odd)
{
    Outline o;
    switch (kind) {
    case OutlineKind::Separate:
        if (header & 0x40) {
            o.edge(2, 0);
        }
        if (firstEdge && code == 3) {
            o.edge(0, 1);
        }
        if (header & 0x20) {
            o.edge(1, 2);
        }
        break;
    case OutlineKind::Polygon:
        if (firstEdge) {
            o.edge(0, 1);
        }
        if (header & 0x20) {
            o.edge(1, 2);
        }
        if (header & 0x40) {
            o.edge(2, 0);
        }
        break;
    case OutlineKind::Fan: o.edge(2, 0).edge(0, 1).edge(1, 2); break;
    case OutlineKind::TriangleStrip:
        if (odd) {
            o.edge(2, 1).edge(1, 0).edge(0, 2);
        } else {
            o.edge(2, 0).edge(0, 1).edge(1, 2);
        }
        break;
    case OutlineKind::QuadStrip:
        if (odd) {
            o.edge(0, 2).edge(2, 1);
        } else {
            o.edge(2, 0).edge(0, 1);
        }
        break;
    case OutlineKind::Unknown: break;
    }
    return o;
}

// Cached triangles (vertex modes 9-11, 12-14 hollow): a header word, x y z,
// then the normal (modes 9 and 11) and the colour (10 and 11).  The
// header's low four bits: 0 starts a primitive, 3 appends a vertex (the
// third appended one completes a triangle), 7 steps a strip (the two last
// vertices and this one), 0xB steps a fan (the first vertex, the last and
// this one).  The first two vertices of a batch only load the board's
// vertex registers, whatever their codes: a primitive split across batches
// starts the next one with its carried vertices; a batch that starts with
// a fan step continues the fan around the first vertex the board still
// holds (an outlined polygon carries only its previous vertex).  The
// outline state (the primitive's kind, a strip's odd steps) lasts until
// the next start.
void drawCachedTriangles(const uint32_t *w, uint32_t count)
{
    const uint32_t size = board.lcWords[0x450 / 4];
    const uint32_t mode = board.lcWords[0xE4 / 4];
    const uint32_t kind = mode >= 12 ? mode - 3 : mode;
    if (size < 7 || size > 10 || kind < 9 || kind > 11) {
        return;
    }
    const bool flat = (board.lcWords[0x43C / 4] & 0x20) != 0;
    const bool hollow = mode >= 12;
    static ClipVertex first{}, prev{}, last{};
    static bool firstEdge = false, odd = false;
    static OutlineKind outlined = OutlineKind::Unknown;
    int have = 0;
    // Two outlined triangles wait for the next vertex, so that their edges
    // come in GL's order: a fan's first triangle (it has a three-vertex
    // polygon's bits: drawn as the fan's when a fan step follows, else as
    // the polygon's), and a quad's first half (the second half draws its
    // closing edge, then the first half's edges, then its own).
    struct Deferred {
        bool pending = false, fan = false, firstEdge = false;
        ClipVertex a{}, b{}, c{};
        uint32_t header = 0;
        Outline o;
    } deferred;
    auto drawDeferred = [&](bool fanGoesOn) {
        if (deferred.pending) {
            deferred.pending = false;
            const Outline o = deferred.fan ? outlineEdges(fanGoesOn ? OutlineKind::Fan : OutlineKind::Polygon, 0xB,
                                                          deferred.header, deferred.firstEdge, false)
                                           : deferred.o;
            cachedTriangle(deferred.a, deferred.b, deferred.c, deferred.header, flat, &o);
        }
    };
    for (uint32_t at = 0; at + size <= count; at += size) {
        const uint32_t header = w[at];
        float v[9] = {0};
        std::memcpy(v, w + at + 1, (size - 1) * 4);
        const ClipVertex cv = geometryVertex(v, kind != 10, kind != 9, false);
        const uint32_t code = header & 0xF;
        const bool fanStep = code == 0xB && have == 2;
        if (deferred.pending && (deferred.fan || !fanStep)) {
            drawDeferred(fanStep);
        }
        if (code == 0xB && have == 0) {
            // A fan continued around the first vertex the board holds.
            last = cv;
            have = 2;
            firstEdge = false;
            continue;
        }
        if (code == 0 || have == 0) {
            // A start, or the first vertex carried into a new batch.
            first = last = cv;
            have = 1;
            firstEdge = false;
            if (code == 0) {
                outlined = OutlineKind::Unknown;
                odd = false;
            }
            continue;
        }
        if (have == 1) {
            prev = last;
            last = cv;
            have = 2;
            // Outlined: the first edge waits for the triangle (its facing,
            // its flat colour).
            firstEdge = hollow && (header & 0x20) && code == 3;
            continue;
        }
        if (code != 3 && code != 7 && code != 0xB) {
            continue;
        }
        const ClipVertex &a = code == 0xB ? first : prev;
        bool learnt = false;
        if (hollow && outlined == OutlineKind::Unknown) {
            const uint32_t bits = header & 0x60;
            outlined = code == 3      ? OutlineKind::Separate
                       : code == 7    ? (bits & 0x20 ? OutlineKind::TriangleStrip : OutlineKind::QuadStrip)
                       : bits == 0x20 ? OutlineKind::Polygon
                                      : OutlineKind::Fan;
            learnt = true;
        }
        const Outline o = hollow ? outlineEdges(outlined, code, header, firstEdge, odd) : Outline();
        const bool fanFirst = learnt && outlined == OutlineKind::Fan;
        const bool quadFirst = hollow && outlined == OutlineKind::Separate && code == 3 && !(header & 0x40);
        if (fanFirst || quadFirst) {
            deferred.pending = true;
            deferred.fan = fanFirst;
            deferred.firstEdge = firstEdge;
            deferred.a = a;
            deferred.b = last;
            deferred.c = cv;
            deferred.header = header;
            deferred.o = o;
        } else if (deferred.pending) {
            // A quad's second half around its first half's edges.
            Outline closing, own;
            if (header & 0x40) {
                closing.edge(2, 0);
            }
            if (header & 0x20) {
                own.edge(1, 2);
            }
            cachedTriangle(a, last, cv, header, flat, &closing);
            drawDeferred(false);
            cachedTriangle(a, last, cv, header, flat, &own);
        } else {
            cachedTriangle(a, last, cv, header, flat, hollow ? &o : nullptr);
        }
        if (code == 7) {
            odd = !odd;
        }
        firstEdge = false;
        prev = last;
        last = cv;
    }
    drawDeferred(false);
}

// Clips the segment a-b to the clip volume; false when nothing is left.
bool clipSegment(ClipVertex &a, ClipVertex &b)
{
    double t0 = 0.0, t1 = 1.0;
    for (int plane = 0; plane < 6; plane++) {
        const int axis = plane >> 1;
        const double sign = (plane & 1) ? -1.0 : 1.0;
        const double da = a.c[3] + sign * a.c[axis], db = b.c[3] + sign * b.c[axis];
        if (da < 0.0 && db < 0.0) {
            return false;
        }
        if (da < 0.0) {
            t0 = std::max(t0, da / (da - db));
        } else if (db < 0.0) {
            t1 = std::min(t1, da / (da - db));
        }
    }
    if (t0 > t1) {
        return false;
    }
    const ClipVertex oa = a, ob = b;
    auto lerp = [&](double t, ClipVertex &out) {
        for (int j = 0; j < 4; j++) {
            out.c[j] = oa.c[j] + t * (ob.c[j] - oa.c[j]);
        }
        for (int j = 0; j < 3; j++) {
            out.rgb[j] = oa.rgb[j] + t * (ob.rgb[j] - oa.rgb[j]);
        }
    };
    lerp(t0, a);
    lerp(t1, b);
    return true;
}

// A segment of the vector path ready to draw: flat lines take b's colour,
// clipped to the clip volume (false when nothing is left), its ends as
// window coordinates (single precision, as a rasteriser takes them) and
// normalised device depths.
bool segmentToWindow(ClipVertex &a, ClipVertex &b, bool flat, float *wx, float *wy, double *z)
{
    if (flat) {
        std::copy(b.rgb, b.rgb + 3, a.rgb);
    }
    if (!clipSegment(a, b)) {
        return false;
    }
    const ClipVertex *v[2] = {&a, &b};
    for (int k = 0; k < 2; k++) {
        double x, y;
        toWindow(v[k]->c[0] / v[k]->c[3], v[k]->c[1] / v[k]->c[3], &x, &y);
        wx[k] = float(x);
        wy[k] = float(y);
        z[k] = v[k]->c[2] / v[k]->c[3];
    }
    return true;
}

// A one-pixel aliased line from a to b (its end pixel not drawn) by GL's
// diamond-exit rule, in 16.16 fixed point as the generic rasteriser walks
// it; colours and depth stepped along the major axis from a's values at the
// first pixel.
void drawCachedSegment(ClipVertex a, ClipVertex b, bool flat)
{
    float wx[2], wy[2];
    double z[2];
    if (!segmentToWindow(a, b, flat, wx, wy, z)) {
        return;
    }
    auto fixed = [](float f) {
        const double d = double(f) * 65536.0 + 0.5;
        const int64_t t = int64_t(d);
        return double(t) > d ? t - 1 : t;
    };
    auto inside = [](int64_t X, int64_t Y) {
        return std::llabs((X & 0xFFFF) - 32768) + std::llabs((Y & 0xFFFF) - 32768) < 32768;
    };
    const int64_t X0 = fixed(wx[0]), Y0 = fixed(wy[0]), X1 = fixed(wx[1]), Y1 = fixed(wy[1]);
    const int64_t dx = X1 - X0, dy = Y1 - Y0;
    const bool yMajor = std::llabs(dx) < std::llabs(dy);
    const int64_t M0 = yMajor ? Y0 : X0, M1 = yMajor ? Y1 : X1, N0 = yMajor ? X0 : Y0;
    const int64_t dM = M1 - M0, dN = yMajor ? dx : dy;
    const bool increasing = dM > 0;
    auto majorPixel = [&](int64_t M, bool in) {
        return in ? M >> 16 : increasing ? (M + 32768) >> 16 : (M - 32768) >> 16;
    };
    const int64_t first = majorPixel(M0, inside(X0, Y0)), end = majorPixel(M1, inside(X1, Y1));
    const int64_t count = std::llabs(end - first);
    if (count == 0 || count > 4 * ZX_WIDTH) {
        return;
    }
    const double slope = double(float(double(dN) / double(dM)));
    const int64_t minor0 = int64_t(double(N0) + slope * double((first << 16) + 32768 - M0));
    const int64_t majorStep = increasing ? 65536 : -65536;
    const int64_t minorStep = int64_t(double(majorStep) * slope);
    for (int64_t i = 0; i < count; i++) {
        const int64_t major = first + (increasing ? i : -i);
        const int64_t minor = (minor0 + minorStep * i) >> 16;
        const double t = double(i) * 65536.0 / std::fabs(double(dM));
        float rgb[3];
        for (int j = 0; j < 3; j++) {
            const double c = a.rgb[j] + t * (b.rgb[j] - a.rgb[j]);
            rgb[j] = float(c < 0.0 ? 0.0 : c > 1.0 ? 1.0 : c);
        }
        const int64_t col = yMajor ? minor : major, gy = yMajor ? major : minor;
        plotPixel(int(col), int(-gy), depthWord(z[0] + t * (z[1] - z[0])), rgb);
    }
}

// An anti-aliased line from a to b (register 162 bit 0x2000000): the
// one-pixel wide rectangle along it, sampled 8 x 8 times in every pixel it
// can reach; each pixel with samples inside takes the line's colour at the
// pixel centre's place along it, its coverage (samples / 64) times the
// blend alpha of register 148 (0..256) blending it over the stored colour
// when the blend bits 0x1800000 are set.
void drawSmoothSegment(ClipVertex a, ClipVertex b, bool flat)
{
    float wx[2], wy[2];
    double z[2];
    if (!segmentToWindow(a, b, flat, wx, wy, z)) {
        return;
    }
    const double x0 = wx[0], y0 = wy[0], dx = double(wx[1]) - x0, dy = double(wy[1]) - y0;
    const double L = std::sqrt(dx * dx + dy * dy);
    if (!(L > 0.0) || L > 4.0 * ZX_WIDTH) {
        return;
    }
    const double ux = dx / L, uy = dy / L, h = 0.5;
    const bool blend = (board.regs[162] & 0x1800000) == 0x1800000;
    const double alpha = double(std::min<uint32_t>(board.regs[148], 256)) / 256.0;
    const double ex = std::fabs(uy) * h, ey = std::fabs(ux) * h;
    const int64_t px0 = int64_t(std::floor(std::min(x0, x0 + dx) - ex));
    const int64_t px1 = int64_t(std::floor(std::max(x0, x0 + dx) + ex));
    const int64_t py0 = int64_t(std::floor(std::min(y0, y0 + dy) - ey));
    const int64_t py1 = int64_t(std::floor(std::max(y0, y0 + dy) + ey));
    for (int64_t y = py0; y <= py1; y++) {
        for (int64_t x = px0; x <= px1; x++) {
            int n = 0;
            for (int j = 0; j < 8; j++) {
                const double sy = double(y) + (j + 0.5) / 8.0 - y0;
                for (int i = 0; i < 8; i++) {
                    const double sx = double(x) + (i + 0.5) / 8.0 - x0;
                    const double along = sx * ux + sy * uy;
                    n += along >= 0.0 && along < L && std::fabs(sx * -uy + sy * ux) < h;
                }
            }
            if (n == 0) {
                continue;
            }
            const double along = (double(x) + 0.5 - x0) * ux + (double(y) + 0.5 - y0) * uy;
            const double t = std::fmin(std::fmax(along, 0.0), L) / L;
            float rgb[3];
            for (int j = 0; j < 3; j++) {
                const double c = a.rgb[j] + t * (b.rgb[j] - a.rgb[j]);
                rgb[j] = float(c < 0.0 ? 0.0 : c > 1.0 ? 1.0 : c);
            }
            plotPixel(int(x), int(-y), depthWord(z[0] + t * (z[1] - z[0])), rgb,
                      blend ? alpha * double(n) / 64.0 : -1.0);
        }
    }
}

// Cached lines (vertex modes 5-8: x y z, then the normal for 7 and 8 and
// the colour for 6 and 8; mode 5 takes register 175): separate vectors,
// or one polyline when the vertex format word (LC 0x420) has bit 0x400.
// Flat shading (LC 0x43C bit 0x20) takes each line's second vertex's
// colour.  Bit 0x2000000 of register 162 draws them anti-aliased.
void drawCachedLines(const uint32_t *w, uint32_t count)
{
    const uint32_t size = board.lcWords[0x450 / 4];
    const uint32_t mode = board.lcWords[0xE4 / 4];
    if (size < 3 || size > 9 || mode < 5 || mode > 8) {
        return;
    }
    const bool poly = (board.lcWords[0x420 / 4] & 0x400) != 0;
    const bool flat = (board.lcWords[0x43C / 4] & 0x20) != 0;
    ClipVertex prev{};
    uint32_t n = 0;
    for (uint32_t at = 0; at + size <= count; at += size, n++) {
        float v[9] = {0};
        std::memcpy(v, w + at, size * 4);
        const ClipVertex cv = geometryVertex(v, mode == 7 || mode == 8, mode == 6 || mode == 8, mode == 5);
        if (n > 0 && (poly || (n & 1))) {
            if (board.regs[162] & 0x2000000) {
                drawSmoothSegment(prev, cv, flat);
            } else {
                drawCachedSegment(prev, cv, flat);
            }
        }
        prev = cv;
    }
}

// A vertex transfer: `count` words of the registered buffer `handle`.
void runDma(uint32_t handle, uint32_t count)
{
    if (handle < 1 || int(handle) > board.dmaCount) {
        trace("DMA %X refused: no buffer %X", unsigned(count), unsigned(handle));
        return;
    }
    const Board::DmaBuffer &d = board.dma[handle - 1];
    if (size_t(count) * 4 > d.bytes) {
        trace("DMA %X refused: past the end of buffer %X", unsigned(count), unsigned(handle));
        return;
    }
    char head[32];
    std::snprintf(head, sizeof head, "DMA %X", unsigned(count));
    traceWords(head, d.words, int(count));
    if (!board.discard) {
        const uint32_t mode = board.lcWords[0xE4 / 4];
        if (mode >= 9 && mode <= 14) {
            drawCachedTriangles(d.words, count);
        } else if (mode >= 5 && mode <= 8) {
            drawCachedLines(d.words, count);
        } else {
            drawCachedPoints(d.words, count);
        }
    }
}

void decodePacket(int n)
{
    const uint32_t len = board.lcWords[0x420 / 4];
    const uint32_t kind = board.lcWords[0x424 / 4];
    char head[48];
    std::snprintf(head, sizeof head, "PKT %X %X", unsigned(kind), unsigned(len));
    traceWords(head, board.packet, n);
    board.packets++;
    if (kind == 320 && n == 4 && board.packet[0] == 3 && board.packet[1] == 0xCFF) {
        const uint32_t r = board.packet[3] & 0xFF;
        board.regs[r] = board.packet[2];
        trace("REG %X %X", unsigned(r), unsigned(board.packet[2]));
    } else if (kind == 12 && n == 7 && board.packet[0] == 0x45) {
        std::memcpy(board.screenXform, board.packet + 1, sizeof board.screenXform);
    } else if (kind == 12 && n == 17 && board.packet[0] == 36) {
        std::memcpy(board.mcToCc, board.packet + 1, sizeof board.mcToCc);
    } else if (kind == 12 && n == 10 && board.packet[0] == 68) {
        std::memcpy(board.normalMatrix, board.packet + 1, sizeof board.normalMatrix);
    } else if (kind == 12 && n == 13 && board.packet[0] == 44) {
        std::memcpy(board.ccToLc, board.packet + 1, sizeof board.ccToLc);
    } else if (kind == 12 && n == 4 && board.packet[0] == 55) {
        for (int i = 0; i < 3; i++) {
            board.lightCounts[i] = int(board.packet[1 + i]);
        }
    } else if (kind == 12 && n == 2 && board.packet[0] == 41) {
        board.cullMode = int(board.packet[1]);
    } else if (kind == 12 && n == 2 && board.packet[0] == 43) {
        board.frontMode = int(board.packet[1]);
    } else if (kind == 12 && n >= 3 && (board.packet[0] == 49 || board.packet[0] == 54 || board.packet[0] == 51)) {
        const int b = board.packet[0] == 49 ? 0 : board.packet[0] == 54 ? 1 : 2;
        const uint32_t offset = board.packet[1];
        for (int i = 2; i < n && offset + uint32_t(i - 2) < 200; i++) {
            std::memcpy(&board.blocks[b][offset + uint32_t(i - 2)], &board.packet[i], 4);
        }
    } else if (kind == 64 && n == 19 && board.packet[0] == 10 && len == 0x12007) {
        float f[18];
        std::memcpy(f, board.packet + 1, sizeof f);
        if (!board.discard) {
            drawTriangle(f);
        }
    } else if (kind == 64 && n == 7 && board.packet[0] == 2 && len == 0x6005) {
        // A point packet: normalised device coordinates and a colour.
        float f[6];
        std::memcpy(f, board.packet + 1, sizeof f);
        if (!board.discard) {
            drawPoint(f[0], f[1], f[2], f + 3);
        }
    } else if (kind == 64 && n == 15 && board.packet[0] == 0x20 && board.packet[1] == 13 && len == 0xE000) {
        if (!board.discard) {
            drawLinePacket(board.packet);
        }
    } else if (kind == 64 && n == 24 && board.packet[0] == 32 && board.packet[1] == 22) {
        decodeFill(board.packet);
    } else if (kind == 64 && n == 6 && board.packet[0] == 32 && board.packet[2] == 0xEFF) {
        // Fast clear: the window's pixels (the clip rectangle) of the
        // selected buffer take the fast-clear colour (register 160).
        fillRect(0, ZX_WIDTH, 0, ZX_HEIGHT, board.regs[160] & 0xFFFFFF, true, kClearedDepth);
    }
}

void lcWrite(uint32_t off, uint32_t value)
{
    if (off >= 0x200 && off < 0x300) {
        const int i = int(off - 0x200) / 4;
        board.packet[i] = value;
        board.packetWords = std::max(board.packetWords, i + 1);
        return;
    }
    if (off >= 0x300 && off < 0x400) {
        // The end window: the packet holds every word written since the
        // last one (a block packet writes its word 1 last).
        const int i = int(off - 0x300) / 4;
        board.packet[i] = value;
        const int n = std::max(board.packetWords, i + 1);
        board.packetWords = 0;
        decodePacket(n);
        return;
    }
    if (off == 0x808) {
        board.lcWords[off / 4] = value;
        trace("LC %X %X", unsigned(off), unsigned(value));
        runDma(board.lcWords[0x810 / 4], value);
        return;
    }
    board.lcWords[off / 4] = value;
    trace("LC %X %X", unsigned(off), unsigned(value));
    if (off == 0x810 && (board.failures & FailBusy)) {
        board.busy = true; // the reset's last word
    }
}

uint32_t lcRead(uint32_t off)
{
    if (off == 0x400) {
        return board.busy ? kBusyBits : kSpaceAvail;
    }
    if (off == 0x800) {
        return board.busy ? 5u : 0u;
    }
    return board.lcWords[off / 4];
}

// An overlay window (an 8-bit window whose entry names the 24-bit planes)
// shows its opaque overlay pixels; elsewhere it keeps what it shows.  A
// colour-index window shows its planes with the opaque overlay pixels over
// them.
void overlayPixels(int x, int y, int width, int height, char *out, int bytesPerLine, unsigned char *shown)
{
    for (int r = 0; r < height; r++) {
        for (int c = 0; c < width; c++) {
            const int bx = x + c, by = y + r;
            const bool on = bx >= 0 && bx < ZX_WIDTH && by >= 0 && by < ZX_HEIGHT && board.overlay;
            const size_t i = size_t(by) * ZX_WIDTH + size_t(bx);
            const bool opaque = on && board.overlayWid[i] != 0;
            out[size_t(r) * size_t(bytesPerLine) + size_t(c)] = char(opaque ? board.overlay[i] : 0);
            shown[size_t(r) * size_t(width) + size_t(c)] = opaque ? 1 : 0;
        }
    }
}

// The displayed buffer of a window-ID entry, as the window's pixels.
int windowPixels(int wid, int depth, int x, int y, int width, int height, char *out, int bytesPerLine,
                 unsigned char *shown)
{
    if (wid < 0 || wid >= kWids) {
        return 0;
    }
    const int32_t entry = board.wids[wid];
    const int code = (entry >> 8) & 3; // bits 6-9 hold 4 x the plane code
    if (depth == 8 && code < 2) {
        overlayPixels(x, y, width, height, out, bytesPerLine, shown);
        return 1;
    }
    for (int r = 0; r < height; r++) {
        const int by = y + r;
        for (int c = 0; c < width; c++) {
            const int bx = x + c;
            const bool on = bx >= 0 && bx < ZX_WIDTH && by >= 0 && by < ZX_HEIGHT;
            const size_t i = size_t(by) * ZX_WIDTH + size_t(bx);
            if (depth == 24) {
                const uint32_t *p = board.rgb[code & 1];
                const uint32_t v = on && p && code < 2 ? p[i] : 0;
                const uint32_t shown = (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
                std::memcpy(out + size_t(r) * size_t(bytesPerLine) + size_t(c) * 4, &shown, 4);
            } else {
                // The colour-index planes, under the opaque overlay pixels
                // (an overlay context drawing over the window's main planes).
                const uint8_t *p = board.ci[code & 1];
                const bool overlaid = on && board.overlay && board.overlayWid[i] != 0;
                out[size_t(r) * size_t(bytesPerLine) + size_t(c)] = char(overlaid               ? board.overlay[i]
                                                                         : on && p && code >= 2 ? p[i]
                                                                                                : 0);
            }
        }
    }
    return 1;
}

} // namespace

extern "C" {

void zxboard_show(void)
{
    if (board.main) {
        dga_standin_show(windowPixels);
    }
}

int zxboard_overlay_pixel(int x, int y)
{
    if (x < 0 || x >= ZX_WIDTH || y < 0 || y >= ZX_HEIGHT || !board.overlay) {
        return 0;
    }
    const size_t i = size_t(y) * ZX_WIDTH + size_t(x);
    return board.overlay[i] | board.overlayWid[i] << 8;
}

uint32_t zxboard_pixel(int buffer, int x, int y)
{
    if (buffer < 0 || buffer > 1 || x < 0 || x >= ZX_WIDTH || y < 0 || y >= ZX_HEIGHT || !board.rgb[buffer]) {
        return 0;
    }
    return board.rgb[buffer][size_t(y) * ZX_WIDTH + size_t(x)];
}

void zxboard_set_failures(const char *words)
{
    board.failures = parseFailures(words);
    board.eintrLeft = (board.failures & FailWidPutEintr) ? 2 : 0;
    board.busy = false;
}

int zxboard_screen(void)
{
    const char *s = std::getenv(ZX_BOARD_VARIABLE);
    if (!s || !*s) {
        return -1;
    }
    char *end = nullptr;
    const long n = std::strtol(s, &end, 10);
    if (*end || n < 0 || n > 255) {
        return -1;
    }
    return int(n);
}

const char *zxboard_device_name(int screen)
{
    static char name[64];
    std::snprintf(name, sizeof name, "/dev/fbs/leo%d", screen);
    return name;
}

void zxboard_note_screen(int width, int height)
{
    board.width = width;
    board.height = height;
}

int zxboard_is_device(const char *name)
{
    const int s = zxboard_screen();
    return s >= 0 && name && std::strcmp(name, zxboard_device_name(s)) == 0;
}

int zxboard_open(void)
{
    if (board.openCount == 0) {
        board.failures = parseFailures(std::getenv("GLIMMORA_ZX_FAIL"));
        board.eintrLeft = (board.failures & FailWidPutEintr) ? 2 : 0;
        const char *d = std::getenv("GLIMMORA_ZX_DISCARD");
        board.discard = d && std::strcmp(d, "1") == 0;
        const char *t = std::getenv("GLIMMORA_ZX_TRACE");
        if (t && *t && !board.trace) {
            const int tfd = open(t, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (tfd >= 0) {
                board.trace = fdopen(tfd, "w");
                if (!board.trace) {
                    close(tfd);
                }
            }
        }
    }
    // The descriptor holds the shared mutex page.
    const int fd = memfd_create("zx-board", MFD_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    if (ftruncate(fd, off_t(ZX_MUTEX_LENGTH)) != 0) {
        close(fd);
        return -1;
    }
    board.openCount++;
    return fd;
}

void zxboard_close(int)
{
    if (board.openCount > 0) {
        board.openCount--;
    }
}

void *zxboard_mmap(int fd, size_t length, int prot, int flags, off_t offset)
{
    trace("MAP %lX %zX", long(offset), length);
    if (offset == off_t(ZX_MAIN_OFFSET) && length > 0 && length <= ZX_MAIN_LENGTH) {
        if ((board.failures & FailMmap) || board.main) {
            errno = board.main ? EBUSY : ENOMEM;
            return MAP_FAILED;
        }
        // The board's memory: private, as the device gives it.
        void *p = mmap(nullptr, ZX_MAIN_LENGTH, prot, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) {
            return MAP_FAILED;
        }
        board.main = static_cast<char *>(p);
        std::memset(board.lcWords, 0, sizeof board.lcWords);
        zxboard_watch_lo = board.main;
        zxboard_watch_hi = board.main + ZX_MAIN_LENGTH;
        return p;
    }
    if (offset == off_t(ZX_MUTEX_OFFSET) && length > 0 && length <= ZX_MUTEX_LENGTH) {
        if (board.failures & FailBltMap) {
            errno = ENOMEM;
            return MAP_FAILED;
        }
        // Real shared memory: every mapping of the page sees the same bytes.
        return mmap(nullptr, ZX_MUTEX_LENGTH, prot, (flags & ~MAP_PRIVATE) | MAP_SHARED, fd, 0);
    }
    errno = EINVAL;
    return MAP_FAILED;
}

int zxboard_munmap(void *addr, size_t length)
{
    if (addr && addr == board.main) {
        zxboard_watch_lo = zxboard_watch_hi = nullptr;
        board.main = nullptr;
        return munmap(addr, ZX_MAIN_LENGTH);
    }
    return munmap(addr, length);
}

int zxboard_ioctl(unsigned long request, void *arg)
{
    switch (request) {
    case ZX_FB_SYS_INFO: {
        trace("IOCTL FB_SYS_INFO");
        if (board.failures & FailSysInfo) {
            errno = EIO;
            return -1;
        }
        const int32_t info[7] = {0x1, 0x40, 0, 0x2, 0x3, 0x4, 0x5};
        std::memcpy(arg, info, sizeof info);
        return 0;
    }
    case ZX_FB_FLUSHPIPE:
        trace("IOCTL FB_FLUSHPIPE");
        zxboard_show();
        return 0;
    case ZX_FB_FCBGC_PUT: {
        int32_t w[2];
        std::memcpy(w, arg, sizeof w);
        trace("IOCTL FB_FCBGC_PUT %X %X", unsigned(w[0]), unsigned(w[1]));
        if (w[0] < 0 || w[0] >= kBanks) {
            errno = EINVAL;
            return -1;
        }
        board.fcColour[w[0]] = w[1];
        return 0;
    }
    case ZX_FBIO_WID_PUT: {
        zx_wid_list list;
        std::memcpy(&list, arg, sizeof list);
        if (list.count < 1 || !list.items) {
            errno = EINVAL;
            return -1;
        }
        for (int i = 0; i < list.count; i++) {
            const zx_wid_item &it = list.items[i];
            trace("IOCTL FBIO_WID_PUT %X %X %X %X", unsigned(it.type), unsigned(it.wid), unsigned(it.count),
                  unsigned(it.value));
        }
        if (board.eintrLeft > 0) {
            board.eintrLeft--;
            errno = EINTR;
            return -1;
        }
        for (int i = 0; i < list.count; i++) {
            const zx_wid_item &it = list.items[i];
            if (it.wid < 0 || it.wid >= kWids) {
                errno = EINVAL;
                return -1;
            }
            board.wids[it.wid] = it.value;
        }
        zxboard_show();
        return 0;
    }
    case ZX_FBIO_WID_ALLOC: {
        zx_wid_alloc a;
        std::memcpy(&a, arg, sizeof a);
        int slot = -1;
        for (int i = 0; i < 15; i++) {
            if (!board.qwidUsed[i]) {
                slot = i;
                break;
            }
        }
        if (slot < 0) {
            trace("IOCTL FBIO_WID_ALLOC %X", unsigned(a.type));
            errno = ENOSPC;
            return -1;
        }
        board.qwidUsed[slot] = true;
        a.wid = board.nextQwid + slot;
        trace("IOCTL FBIO_WID_ALLOC %X %X", unsigned(a.type), unsigned(a.wid));
        std::memcpy(arg, &a, sizeof a);
        return 0;
    }
    case ZX_FBIO_WID_FREE: {
        zx_wid_alloc a;
        std::memcpy(&a, arg, sizeof a);
        trace("IOCTL FBIO_WID_FREE %X %X", unsigned(a.type), unsigned(a.wid));
        const int slot = a.wid - board.nextQwid;
        if (slot < 0 || slot >= 15 || !board.qwidUsed[slot]) {
            errno = EINVAL;
            return -1;
        }
        board.qwidUsed[slot] = false;
        return 0;
    }
    case ZX_DMA_MAP: {
        zx_dma_map m;
        std::memcpy(&m, arg, sizeof m);
        if (board.dmaCount >= 8 || m.bytes == 0 || (board.failures & FailDmaMap)) {
            errno = ENOMEM;
            return -1;
        }
        board.dma[board.dmaCount] = {reinterpret_cast<const uint32_t *>(uintptr_t(m.address)), m.bytes};
        m.handle = uint32_t(++board.dmaCount);
        trace("IOCTL DMA_MAP %X %X", unsigned(m.bytes), unsigned(m.handle));
        std::memcpy(arg, &m, sizeof m);
        return 0;
    }
    case ZX_BLT_WAIT:
        trace("IOCTL BLT_WAIT");
        usleep(200);
        return 0;
    case ZX_BLT_WAKE: trace("IOCTL BLT_WAKE"); return 0;
    default: errno = ENOTTY; return -1;
    }
}

int zxboard_fbgattr_size(int *width, int *height)
{
    *width = board.width > 0 ? board.width : ZX_WIDTH;
    *height = board.height > 0 ? board.height : ZX_HEIGHT;
    trace("IOCTL FBIOGATTR %X %X", unsigned(*width), unsigned(*height));
    return 0;
}

void zxboard_release(char *buf, size_t size)
{
    const char *r = std::getenv("GLIMMORA_ZX_RELEASE");
    struct utsname u;
    if (!r) {
        r = uname(&u) == 0 ? u.release : "";
    }
    std::snprintf(buf, size, "%s", r);
}

uint32_t zxboard_register(int n)
{
    return n >= 0 && n < 256 ? board.regs[n] : 0;
}

int32_t zxboard_wid_entry(int wid)
{
    return wid >= 0 && wid < kWids ? board.wids[wid] : -1;
}

int32_t zxboard_fc_colour(int bank)
{
    return bank >= 0 && bank < kBanks ? board.fcColour[bank] : -1;
}

const float *zxboard_screen_transform(void)
{
    return board.screenXform;
}

int zxboard_packets(void)
{
    return board.packets;
}

void zxboard_write(volatile void *addr, uint32_t value, int bytes)
{
    char *a = const_cast<char *>(static_cast<volatile char *>(addr));
    const size_t off = size_t(a - board.main);
    if (off >= ZX_LC_OFFSET && off < ZX_LC_OFFSET + 0x1000 && bytes == 4) {
        lcWrite(uint32_t(off - ZX_LC_OFFSET) & ~3u, value);
        return;
    }
    const uint32_t group = planeGroup();
    const int idx = int(board.regs[162] & 1);
    const uint32_t mask = board.regs[161];
    if (off < ZX_LC_OFFSET && group == 0 && bytes == 4) {
        if (uint32_t *p = rgbPlane(idx)) {
            uint32_t &px = p[off / 4];
            px = storeValue(px, value, mask);
        }
        return;
    }
    if (off < kPixels && group == 11 && bytes == 1) {
        if (uint8_t *p = ciPlane(idx)) {
            p[off] = uint8_t(storeValue(p[off], value, mask));
        }
        return;
    }
    if (off < kPixels && group == 8) {
        overlayWrite(off, value, bytes);
        return;
    }
    if (bytes == 4) {
        *reinterpret_cast<volatile uint32_t *>(a) = value;
    } else {
        *reinterpret_cast<volatile uint8_t *>(a) = uint8_t(value);
    }
}

uint32_t zxboard_read(const volatile void *addr, int bytes)
{
    const char *a = const_cast<const char *>(static_cast<const volatile char *>(addr));
    const size_t off = size_t(a - board.main);
    if (off >= ZX_LC_OFFSET && off < ZX_LC_OFFSET + 0x1000 && bytes == 4) {
        return lcRead(uint32_t(off - ZX_LC_OFFSET) & ~3u);
    }
    const uint32_t group = planeGroup();
    const int idx = int(board.regs[162] & 1);
    if (off < ZX_LC_OFFSET && group == 0 && bytes == 4) {
        const uint32_t *p = rgbPlane(idx);
        return p ? p[off / 4] : 0;
    }
    if (off < kPixels && group == 11 && bytes == 1) {
        const uint8_t *p = ciPlane(idx);
        return p ? p[off] : 0;
    }
    if (off < kPixels && group == 8 && bytes == 1) {
        return board.overlay ? board.overlay[off] : 0;
    }
    return bytes == 4 ? *reinterpret_cast<const volatile uint32_t *>(a)
                      : *reinterpret_cast<const volatile uint8_t *>(a);
}

} // extern "C"
