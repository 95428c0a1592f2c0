// ZX board start-up: the board record, its mappings, the hint words and the
// reset of the board's command chip.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fbio.h"
#include "framestore.h"
#include "glcore.h"
#include "leo.h"
#include "zxboard.h"

namespace {

// Brings up a ZX board for a frame store: it allocates the board record, maps the registers and,
// where locking is used, the lock page, then resets the command chip. __glLeoInitFrameStore reads
// the hint words first, since they decide exact lighting, fast clear and locking further on. The
// lock state and register pointers must be set before __glLeoResetBoard, which sends packets under
// the lock. Both routines return 0 on failure and 1 on success.
struct HintWord {
    const char *word;
    GLint bit;
};
// Read in this order.
const HintWord hintWords[] = {
    {"LEO_BLEND", LEO_HINT_BLEND},
    {"LEO", LEO_HINT_LEO},
    {"LEO_LIGHT", LEO_HINT_LIGHT},
    {"LEO_WIDE_LINES", LEO_HINT_WIDE_LINES},
    {"LEO_DONT_FLIP_NORMALS", LEO_HINT_DONT_FLIP_NORMALS},
    {"LEO_DISABLE_BLT_LOCK", LEO_HINT_DISABLE_BLT_LOCK},
    {"LEO_DISABLE_FAST_CLEAR", LEO_HINT_DISABLE_FAST_CLEAR},
    {"LEO_DISABLE_EXACT_LIGHT", LEO_HINT_DISABLE_EXACT_LIGHT},
    {"LEO_VERTEX_COLORS", LEO_HINT_VERTEX_COLORS},
    {"LEO_DEPTH", LEO_HINT_DEPTH},
    {"LEO_GEOMETRY", LEO_HINT_GEOMETRY},
    {"LEO_VECTOR", LEO_HINT_VECTOR},
    {"LEO_TEST_DVMA", LEO_HINT_TEST_DVMA},
    {"LEO_DISABLE_LINE_BLEND", LEO_HINT_DISABLE_LINE_BLEND},
};

// LC words cleared at reset, in this order.
const GLuint resetWords[] = {0x414, 0x418, 0x41C, 0x0C0, 0x0C4, 0x0C8, 0x0CC, 0x0D0, 0x0D4,
                             0x0D8, 0x0DC, 0x0E0, 0x0E4, 0x420, 0x424, 0x428, 0x42C, 0x430,
                             0x434, 0x43C, 0x450, 0x440, 0x444, 0x448, 0x44C, 0x80C, 0x810};

inline volatile uint32_t *lcWord(__glLeoBoard *b, GLuint offset)
{
    // The offset is in bytes while lc counts 32-bit words: 0x414 becomes index 0x105.
    return b->lc + offset / 4;
}

} // namespace

extern "C" {

void __glLeoParseHints(__glLeoBoard *b)
{
    for (const HintWord &h : hintWords) {
        // A word that is not set clears its bit, so the result does not depend on earlier contents
        // of hints; bits outside the table are left alone.
        if (__glTestExternalHint(h.word)) {
            b->hints |= h.bit;
        } else {
            b->hints &= ~h.bit;
        }
    }
}

GLint __glLeoResetBoard(__glLeoBoard *b)
{
    GLuint status = zx_read32(lcWord(b, LEO_LC_DMA_STATUS));
    if (status & LC_DMA_S_RD_DMA_BUSY) {
        __glLeoAssertFailed("leo_init", 58, "(status & LC_DMA_S_RD_DMA_BUSY) == 0");
    }
    status = zx_read32(lcWord(b, LEO_LC_STATUS));
    // The mask 0xFDF leaves out bit 0x20, which may have either value. Of the other low twelve
    // bits, LC_APSR_SPACE_AVAIL must be on and the rest off.
    if ((status & 0xFDF) != LC_APSR_SPACE_AVAIL) {
        __glLeoAssertFailed("leo_init", 66,
                            "(status & (LC_APSR_WORDS_AVAIL | LC_APSR_VERTEX_MODE | LC_APSR_PASSTHROUGH_MODE | "
                            "LC_APSR_CTX_SWITCH_MODE | LC_APSR_SPACE_AVAIL | LC_APSR_BUCKET_BUSY | "
                            "LC_APSR_VERTEX_BUSY)) == LC_APSR_SPACE_AVAIL");
    }
    b->xfer_mode = 0;
    for (GLuint off : resetWords) {
        zx_write32(lcWord(b, off), 0);
    }
    // The record's current packet length and kind are cleared together with the registers, before
    // the first packet is set up below.
    b->cur_pkt_len = 0;
    b->cur_pkt_kind = 0;
    if (!__glLeoInitLeoCommand(b)) {
        return 0;
    }
    __glLeoInitLeoFloat(b);
    __glLeoBltLock(b);
    // The float start-up sends kind 12 packets, so the register packet is selected before the
    // register writes that follow.
    __glLeoPassThrough(b, LEO_PKT_REG_LEN, LEO_PKT_REG_KIND, GL_TRUE);
    __glLeoBltUnlock(b);
    __glLeoRegWrite(b, 130, 0);
    // cur_planes, cur_wmask, cur_alpha and cur_bufsel are set beside the register writes so that
    // the record agrees with the board; a changed start value has to go in both places. The -1 of
    // cur_wmask has the same bits as 0xFFFFFFFF.
    b->cur_planes = 0;
    __glLeoRegWrite(b, 131, 1008);
    __glLeoRegWrite(b, 147, 0);
    __glLeoBltLock(b);
    __glLeoPassThrough(b, LEO_PKT_REG_LEN, LEO_PKT_REG_KIND, GL_TRUE);
    __glLeoBltUnlock(b);
    __glLeoRegWrite(b, 132, 0);
    __glLeoRegWrite(b, 133, 0xFFFFFFFFu);
    __glLeoRegWrite(b, 161, 0xFFFFFFFFu);
    b->cur_wmask = -1;
    __glLeoRegWrite(b, 148, 0);
    b->cur_alpha = 0;
    __glLeoRegWrite(b, 162, 0);
    b->cur_bufsel = 0;
    return 1;
}

GLint __glLeoInitFrameStore(__glFrameStore *fs, GLuint)
{
    const GLint debug = __glTestDebug("FBIO");
    // Zeroed: the transfer and geometry words are read before written.
    auto *b = static_cast<__glLeoBoard *>(std::calloc(1, sizeof(__glLeoBoard)));
    fs->backEndPrivate = b;
    if (!b) {
        if (debug) {
            std::perror("KRV OpenGL Error: leo_init: malloc() failed");
            std::fflush(stderr);
        }
        return 0;
    }
    __glLeoParseHints(b);
    b->fd = fs->fd;
    void *base = fbio_mmap(nullptr, ZX_MAIN_LENGTH, PROT_READ | PROT_WRITE, MAP_PRIVATE, b->fd, off_t(ZX_MAIN_OFFSET));
    if (base == MAP_FAILED) {
        if (debug) {
            std::perror("KRV OpenGL Error: leo_init: mmap() failed");
            std::fflush(stderr);
        }
        std::free(b);
        fs->backEndPrivate = nullptr; // never left pointing at the freed record
        return 0;
    }
    // Locking starts switched off. Further down, blt_off stays 0 only when the lock page was
    // mapped, so blt_off == 0 implies a usable blt_mutex.
    b->blt_off = 1;
    b->blt_mutex = nullptr;
    b->blt_depth = 0;
    b->pid = GLint(getpid());
    b->exact_light = (b->hints & LEO_HINT_DISABLE_EXACT_LIGHT) ? 0 : 1;
    // The cast keeps the low eight bits, so the hint's bit has to lie among them.
    b->vertex_colors = GLubyte(b->hints & LEO_HINT_VERTEX_COLORS);
    if (b->hints & LEO_HINT_DISABLE_FAST_CLEAR) {
        b->fast_clear_ok = 0;
        __glDprintf("FBIO", "initLeo:  -- fast clear is disabled");
    } else {
        b->fast_clear_ok = 1;
    }
    if (!b->exact_light) {
        __glDprintf("FBIO", "initLeo:  *****  -- Approximate GL Lighting");
    }
    char release[128];
    zxboard_release(release, sizeof release);
    // The release's leading number ("5.4", "6.1.0-..."), read without the locale.
    float version = 0.0f;
    {
        const char *p = release;
        double whole = 0.0, frac = 0.0, scale = 0.1;
        // Reading stops at the second point, so "6.1.0" gives 6.1. Text that starts with neither a
        // digit nor a point gives 0, which leaves locking off.
        while (*p >= '0' && *p <= '9') {
            whole = whole * 10.0 + (*p++ - '0');
        }
        if (*p == '.') {
            p++;
            while (*p >= '0' && *p <= '9') {
                frac += (*p++ - '0') * scale;
                scale /= 10.0;
            }
        }
        // Narrowing to float matters for the test below: 5.4f is slightly above the double 5.4, so
        // a double sum for "5.4" would compare as less and switch locking off.
        version = float(whole + frac);
    }
    if (!(version < 5.4f) && !(b->hints & LEO_HINT_DISABLE_BLT_LOCK)) {
        b->blt_off = 0;
    }
    if (b->blt_off) {
        __glDprintf("FBIO", "initLeo:  ***** WARNING -- BLT mutex locking is disabled");
    } else {
        // The page is mapped shared because the lock has to be visible to other processes. A
        // failed mapping is not fatal: start-up goes on with locking off.
        void *m =
            fbio_mmap(nullptr, ZX_MUTEX_LENGTH, PROT_READ | PROT_WRITE, MAP_SHARED, b->fd, off_t(ZX_MUTEX_OFFSET));
        if (m == MAP_FAILED) {
            __glDprintf("FBIO", "initLeo:  error mmapping Leo blt mutex");
            b->blt_mutex = nullptr;
            b->blt_off = 1;
        } else {
            b->blt_mutex = static_cast<volatile unsigned char *>(m);
            __glDprintf("FBIO", "initLeo:  successfully mmaped Leo blt mutex");
        }
    }
    // These values are only printed, so a failing ioctl is reported and start-up continues.
    int32_t info[7] = {0, 0, 0, 0, 0, 0, 0};
    if (fbio_ioctl(b->fd, ZX_FB_SYS_INFO, info) == -1) {
        std::fputs("Error getting leo fb_sys_info\n", stderr);
        std::fflush(stderr);
    } else {
        __glDprintf("FBIO", "fb_sys_info");
        __glDprintf("FBIO", "    dma_info = 0x%x", unsigned(info[0]));
        __glDprintf("FBIO", "    burst_size = 0x%x", unsigned(info[1]));
        __glDprintf("FBIO", "    lc_version = 0x%x", unsigned(info[3]));
        __glDprintf("FBIO", "    lf_version = 0x%x", unsigned(info[6]));
        __glDprintf("FBIO", "    ld_version = 0x%x", unsigned(info[4]));
        __glDprintf("FBIO", "    lx_version = 0x%x", unsigned(info[5]));
    }
    b->dma_vbuf = 0;
    char *start = static_cast<char *>(base);
    // Front and back buffer start at the same address.
    fs->frontBuffer = start;
    fs->backBuffer = start;
    fs->width = ZX_WIDTH;
    fs->lineLength = ZX_WIDTH;
    fs->bytesPerPixel = 4;
    b->fb = start;
    b->lc = reinterpret_cast<volatile uint32_t *>(start + ZX_LC_OFFSET);
    // A packet word has two addresses: word i is at 0x200 + 4 * i in the body window and at 0x300
    // + 4 * i in the end window. That is why pkt_last + 1 is word 1 of the packet.
    b->pkt_first = b->pkt_body = reinterpret_cast<volatile uint32_t *>(start + ZX_LC_OFFSET + 0x200);
    b->pkt_first_end = b->pkt_last = reinterpret_cast<volatile uint32_t *>(start + ZX_LC_OFFSET + 0x300);
    b->ld = reinterpret_cast<volatile uint32_t *>(start + ZX_LD_OFFSET);
    // The height is not set here, unlike the width, so the caller must have filled it in.
    b->max_y = fs->height - 1;
    if (debug) {
        std::printf("KRV OpenGL Debug FBIO: initializing LEO board...");
        std::fflush(stdout);
    }
    if (!__glLeoResetBoard(b)) {
        // No vertex cache (its buffers could not be had).
        if (debug) {
            std::printf("\n");
            std::fflush(stdout);
        }
        return 0;
    }
    if (debug) {
        std::printf("done.\n");
        std::fflush(stdout);
    }
    return 1;
}

} // extern "C"
