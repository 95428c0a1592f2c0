// ZX board model behind the frame-buffer device layer.
#include "zxboard.h"

#include "dga.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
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
    int nextQwid = 0x3F0;
    bool qwidUsed[16] = {false};
    // Colour planes: two 24-bit buffers (A, B) and two 8-bit index buffers,
    // 2048 x 1024 each, made at the first colour access.
    uint32_t *rgb[2] = {nullptr, nullptr};
    uint8_t *ci[2] = {nullptr, nullptr};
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
        board.packet[(off - 0x200) / 4] = value;
        return;
    }
    if (off >= 0x300 && off < 0x400) {
        const int last = int(off - 0x300) / 4;
        board.packet[last] = value;
        decodePacket(last + 1);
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

// The displayed buffer of a window-ID entry, as the window's pixels.
int windowPixels(int wid, int depth, int x, int y, int width, int height, char *out, int bytesPerLine)
{
    if (wid < 0 || wid >= kWids) {
        return 0;
    }
    const int32_t entry = board.wids[wid];
    const int code = (entry >> 8) & 3;  // bits 6-9 hold 4 x the plane code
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
        for (int i = 0; i < 16; i++) {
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
        if (slot < 0 || slot >= 16 || !board.qwidUsed[slot]) {
            errno = EINVAL;
            return -1;
        }
        board.qwidUsed[slot] = false;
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
    return bytes == 4 ? *reinterpret_cast<const volatile uint32_t *>(a) : *reinterpret_cast<const volatile uint8_t *>(a);
}

} // extern "C"
