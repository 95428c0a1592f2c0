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
    bool busy = false;        // BUSY armed and the board reset
    FILE *trace = nullptr;
    int openCount = 0;
    int fd = -1;              // the device's descriptor (a memfd holding the mutex page)
    char *main = nullptr;     // the main mapping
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
    int packetWords = 0;      // words written into the packet window so far
    bool discard = false;     // GLIMMORA_ZX_DISCARD=1: packets and DMA not drawn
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
    float blocks[3][200] = {};  // codes 49, 54, 51
    int lightCounts[3] = {0, 0, 0};
    int frontMode = 0;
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
        p[at] = uint8_t((p[at] & ~mask) | (v & mask));
        wid[at] = uint8_t(board.regs[129] & 0xF);
    }
}

uint32_t planeGroup()
{
    return board.lcWords[0x414 / 4];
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
            if (group == 11) {
                uint8_t *p = ciPlane(idx);
                if (p) {
                    p[i] = uint8_t((p[i] & ~mask) | (value & mask));
                }
            } else if (group == 0) {
                uint32_t *p = rgbPlane(idx);
                if (p) {
                    p[i] = (p[i] & ~mask) | (value & mask);
                }
            }
        }
    }
}

void decodeFill(const uint32_t *w)
{
    const int x0 = int(w[3] >> 20) - 319, x1 = int(w[4] >> 20) - 319;
    const int top = int(w[15] >> 20) - 319, height = int(w[17] >> 20) - 1;
    const uint32_t value = planeGroup() == 11 ? (w[6] >> 22) & 0xFF
                                              : ((w[6] >> 22) & 0xFF) | ((w[7] >> 22) & 0xFF) << 8 |
                                                    ((w[8] >> 22) & 0xFF) << 16;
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
// (0x20000), the depth test (GL_LESS, writing when 0x10020 is set).
void plotPixel(int col, int row, uint32_t zw, const float *rgb)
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
        if (!(zw < (words[i] & 0xFFFFFF))) {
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
            p[i] = uint8_t((p[i] & ~mask) | (colourByte(rgb[0]) & mask));
        }
    } else if (planeGroup() == 0) {
        uint32_t *p = rgbPlane(idx);
        const uint32_t v = colourByte(rgb[0]) | colourByte(rgb[1]) << 8 | colourByte(rgb[2]) << 16;
        if (p) {
            p[i] = (p[i] & ~mask) | (v & mask);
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

// A triangle packet: the pixels whose centres lie inside (an edge counts
// for the pixels on its left or bottom side), colours and depth
// interpolated linearly from the three vertices (x y z r g b each).
void drawTriangle(const float *v)
{
    double x[3], y[3];
    for (int k = 0; k < 3; k++) {
        toWindow(v[6 * k], v[6 * k + 1], &x[k], &y[k]);
    }
    double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (!(area != 0.0) || !std::isfinite(area)) {
        return;
    }
    int order[3] = {0, 1, 2};
    if (area < 0.0) {
        std::swap(order[1], order[2]);
        area = -area;
    }
    const double minX = std::min({x[0], x[1], x[2]}), maxX = std::max({x[0], x[1], x[2]});
    const double minY = std::min({y[0], y[1], y[2]}), maxY = std::max({y[0], y[1], y[2]});
    const int c0 = std::max(int(std::floor(minX)), 0), c1 = std::min(int(std::ceil(maxX)), ZX_WIDTH);
    const int g0 = std::max(int(std::floor(minY)), -ZX_HEIGHT), g1 = std::min(int(std::ceil(maxY)), 1);
    for (int gy = g0; gy < g1; gy++) {
        const double py = gy + 0.5;
        for (int c = c0; c < c1; c++) {
            const double px = c + 0.5;
            double w[3];
            bool inside = true;
            for (int e = 0; e < 3 && inside; e++) {
                const int a = order[e], b = order[(e + 1) % 3];
                const double dx = x[b] - x[a], dy = y[b] - y[a];
                const double f = dx * (py - y[a]) - dy * (px - x[a]);
                // Counter-clockwise: inside is f > 0; on the edge, the
                // left and bottom edges (going down, or going left along a
                // horizontal) hold the pixel.
                inside = f > 0.0 || (f == 0.0 && (dy < 0.0 || (dy == 0.0 && dx < 0.0)));
                w[(e + 2) % 3] = f;
            }
            if (!inside) {
                continue;
            }
            // w[k] weighs the vertex opposite edge k+1: barycentric weights
            // in the order of `order`.
            const double l0 = w[0] / area, l1 = w[1] / area, l2 = w[2] / area;
            const float *p0 = v + 6 * order[0], *p1 = v + 6 * order[1], *p2 = v + 6 * order[2];
            float rgb[3];
            for (int j = 0; j < 3; j++) {
                rgb[j] = float(l0 * p0[3 + j] + l1 * p1[3 + j] + l2 * p2[3 + j]);
            }
            const double z = l0 * p0[2] + l1 * p1[2] + l2 * p2[2];
            plotPixel(c, -gy, depthWord(z), rgb);
        }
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
// exponent (the index's table value); specular terms are not modelled.
void lightVertex(const float *object, const float *n, const float *rgb, float *out)
{
    static const float exponents[32] = {1.095f,   1.30305f, 1.55063f, 1.84525f, 2.19585f, 2.61306f, 3.10954f,
                                        3.70035f, 4.40342f, 5.24007f, 6.23568f, 7.42046f, 8.83035f, 10.5081f,
                                        12.5047f, 14.8805f, 17.7078f, 21.0723f, 25.0761f, 29.8405f, 35.5102f,
                                        42.2572f, 50.286f,  59.8404f, 71.21f,   84.74f,   100.841f, 120.0f,
                                        142.8f,   169.932f, 202.219f, 240.641f};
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
                    // The spot direction is sent negated.
                    const double cosv = -(l[0] * d[6] + l[1] * d[7] + l[2] * d[8]);
                    const int e = int(d[9]) & 31;
                    atten *= cosv < double(d[12]) ? 0.0 : std::pow(cosv, double(exponents[e]));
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
        drawCachedPoints(d.words, count);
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
        board.busy = true;  // the reset's last word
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
// shows its opaque overlay pixels; elsewhere it keeps what it shows.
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
    const int code = (entry >> 8) & 3;  // bits 6-9 hold 4 x the plane code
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
                const uint8_t *p = board.ci[code & 1];
                out[size_t(r) * size_t(bytesPerLine) + size_t(c)] = char(on && p && code >= 2 ? p[i] : 0);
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
    case ZX_BLT_WAKE:
        trace("IOCTL BLT_WAKE");
        return 0;
    default:
        errno = ENOTTY;
        return -1;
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
            px = (px & ~mask) | (value & mask);
        }
        return;
    }
    if (off < kPixels && group == 11 && bytes == 1) {
        if (uint8_t *p = ciPlane(idx)) {
            p[off] = uint8_t((p[off] & ~mask) | (value & mask));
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
    return bytes == 4 ? *reinterpret_cast<const volatile uint32_t *>(a) : *reinterpret_cast<const volatile uint8_t *>(a);
}

} // extern "C"
