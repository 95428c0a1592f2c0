// ZX board: command transfer (pass-through packets, register writes),
// synchronisation with the board's pipeline, the BLT mutex shared with
// other processes drawing on the board, and overlay window IDs.
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dga.h"
#include "fbio.h"
#include "glcontext.h"
#include "glcore.h"
#include "glxcontext.h"
#include "leo.h"
#include "zxboard.h"

namespace {

// A wait gives up after this long (the board or the mutex's owner is gone).
constexpr double kWaitSeconds = 2.0;

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Polls `done` with one spin pass between polls; fatal after the time-out.
template <typename Done>
void waitFor(Done done, const char *what)
{
    // The condition is tested before the clock is read, so a wait that is already over costs a
    // single poll.
    if (done()) {
        return;
    }
    const double start = now();
    for (unsigned polls = 1;; polls++) {
        __glLeoSpinUsec(1);
        if (done()) {
            return;
        }
        // The clock is read on every 256th poll only, so a time-out can be noticed up to 255 spin
        // passes late.
        if ((polls & 255) == 0 && now() - start > kWaitSeconds) {
            __glLeoFatal("leo_util", what);
        }
    }
}

inline volatile uint32_t *lcWord(__glLeoBoard *b, GLuint offset)
{
    return b->lc + offset / 4;
}

// A null argument is replaced by the address of a local zero, so the ioctl gets a valid pointer
// either way.
int request(__glLeoBoard *b, unsigned long code, void *arg)
{
    int none = 0;
    return fbio_ioctl(b->fd, code, arg ? arg : &none);
}

} // namespace

extern "C" {

unsigned int __glLeoSpinCounter = 0;

// The delay comes from volatile updates, which the compiler must keep, and not from a clock. With
// n = 1 the loop adds zero six times.
GLint __glLeoSpinUsec(GLint n)
{
    for (GLint k = n - 1; k >= 0; k--) {
        for (int i = 0; i < 6; i++) {
            // Unsigned: the counter wraps.
            volatile unsigned int *c = &__glLeoSpinCounter;
            *c = *c + unsigned(k);
        }
    }
    return n;
}

void __glLeoFatal(const char *module, const char *text)
{
    __glDprintf("DIAG", "%s: %s.", module, text);
    if (__glTestDebug("DIAG") && std::strcmp(module, "leo_bufs") == 0) {
        std::perror("KRV OpenGL Debug DIAG: perror");
    }
    __glError(nullptr, "window system error.");
}

void __glLeoAssertFailed(const char *module, int line, const char *text)
{
    std::fprintf(stderr, "\nAssertion failed in module '%s' at line %d\n", module, line);
    std::fprintf(stderr, "\t%s\n\n", text);
    std::fflush(stderr);
    std::exit(1);
}

// The transfer counts as done when bits 0 and 2 of the status are both clear (mask 5): a status of
// 2 ends the wait, a status of 4 does not.
void __glLeoWaitDmaDone(__glLeoBoard *b)
{
    waitFor([b] { return (zx_read32(lcWord(b, LEO_LC_DMA_STATUS)) & 5u) == 0; }, "wait for DMA done timed out");
    b->dma_busy = 0;
}

void __glLeoWaitBufferIdle(__glLeoBoard *b)
{
    waitFor([b] { return (zx_read32(lcWord(b, LEO_LC_STATUS)) & 0xC00u) == 0; }, "wait for idle timed out");
}

void __glLeoWaitSpaceAvail(__glLeoBoard *b)
{
    waitFor([b] { return (zx_read32(lcWord(b, LEO_LC_STATUS)) & LC_APSR_SPACE_AVAIL) != 0; },
            "wait for packet space timed out");
}

void __glLeoFlushPipe(__glLeoBoard *b)
{
    if (request(b, ZX_FB_FLUSHPIPE, nullptr) == -1) {
        __glLeoFatal("leo_util", "ioctl(FB_FLUSHPIPE) failed");
    }
}

// The exchange stores 0xFF and returns the old byte in one atomic step, so among competing
// processes just the one that saw zero goes on to write the owner word. The acquire order pairs
// with the release store in __glLeoBltUnlock.
int bltlock(volatile unsigned char *mutex, volatile int32_t *owner, int pid)
{
    if (__atomic_exchange_n(const_cast<unsigned char *>(mutex), static_cast<unsigned char>(0xFF), __ATOMIC_ACQUIRE) !=
        0) {
        return -1;
    }
    *owner = pid;
    return 0;
}

// Locks nest: only the step from depth 0 takes the mutex, and inner calls just count. With blt_off
// set the mutex is left alone but the depth is still kept, so each lock needs its unlock.
void __glLeoBltLock(__glLeoBoard *b)
{
    if (b->blt_depth == 0 && !b->blt_off) {
        volatile int32_t *words = reinterpret_cast<volatile int32_t *>(b->blt_mutex);
        const double start = now();
        while (bltlock(b->blt_mutex, &words[2], b->pid) != 0) {
            // A mutex whose owner process is gone is taken over.
            const int32_t owner = words[2];
            // Signal 0 delivers nothing and only tests that the process exists. ESRCH alone counts
            // as gone, since EPERM means a live process of another user. The mutex byte is still
            // set, so only the owner word has to change.
            if (owner > 0 && owner != b->pid && kill(pid_t(owner), 0) == -1 && errno == ESRCH) {
                words[2] = b->pid;
                break;
            }
            request(b, ZX_BLT_WAIT, nullptr);
            if (now() - start > kWaitSeconds) {
                __glLeoFatal("leo_util", "wait for the BLT mutex timed out");
            }
        }
    }
    b->blt_depth++;
}

void __glLeoBltUnlock(__glLeoBoard *b)
{
    b->blt_depth--;
    if (b->blt_depth == 0 && !b->blt_off) {
        volatile int32_t *words = reinterpret_cast<volatile int32_t *>(b->blt_mutex);
        // The owner is cleared while the mutex is still held; done after the release, it could
        // wipe out the pid the next holder has just stored.
        words[2] = 0;
        __atomic_store_n(const_cast<int32_t *>(&words[0]), 0, __ATOMIC_RELEASE);
        if (words[3] != 0) {
            request(b, ZX_BLT_WAKE, nullptr);
        }
    }
}

void __glLeoFlushCache(void)
{
    // Set-ups that run during a flush write registers and so come back here; the __glnInFlush test
    // stops that recursion. Without a current context the flush gets a null gc.
    if (__glnInFlush == 0 && __glnCachePnts > 0) {
        __glLeoFlushVertexCache(__glX != &__glXNullContext ? &__glX->gc : nullptr);
    }
}

void __glLeoLeaveDma(__glLeoBoard *b)
{
    if (b->xfer_mode != 0) {
        __glLeoWaitDmaDone(b);
        __glLeoWaitBufferIdle(b);
        zx_write32(lcWord(b, LEO_LC_DMA_DONE), 0);
        b->xfer_mode = 0;
    }
}

void __glLeoPassThrough(__glLeoBoard *b, GLint len, GLint kind, GLboolean regWrite)
{
    // The flush comes first because it opens DMA mode and its set-up may change the packet length
    // and kind, which would undo the values written below.
    __glLeoFlushCache();
    __glLeoLeaveDma(b);
    if (regWrite) {
        zx_write32(lcWord(b, LEO_LC_REG_PREFIX), 32);
    }
    if (b->cur_pkt_len != len) {
        __glLeoFlushCache();
        zx_write32(lcWord(b, LEO_LC_PKT_LEN), GLuint(len));
        b->cur_pkt_len = len;
    }
    if (b->cur_pkt_kind != kind) {
        __glLeoFlushCache();
        zx_write32(lcWord(b, LEO_LC_PKT_KIND), GLuint(kind));
        b->cur_pkt_kind = kind;
    }
    if (b->xfer_mode != 1) {
        __glLeoFlushCache();
        __glLeoLeaveDma(b);
        zx_write32(lcWord(b, LEO_LC_PASSTHROUGH), 0);
        b->xfer_mode = 1;
        b->pipe_flushed = 0;
    }
}

void __glLeoWritePacket(__glLeoBoard *b, const uint32_t *words, GLint n)
{
    __glLeoWaitSpaceAvail(b);
    for (GLint i = 0; i < n - 1; i++) {
        zx_write32(b->pkt_body + i, words[i]);
    }
    // The last word goes through the separate pkt_last pointer at its own index: a four-word
    // packet puts words 0 to 2 in pkt_body and word 3 at pkt_last + 3. n must be at least 1.
    zx_write32(b->pkt_last + (n - 1), words[n - 1]);
}

void __glLeoRegWrite(__glLeoBoard *b, GLint reg, GLuint value)
{
    const uint32_t packet[4] = {3, 0xCFF, value, GLuint(reg)};
    // The lock spans the mode change and the packet, so a process that honours the mutex cannot
    // draw between them.
    __glLeoBltLock(b);
    __glLeoPassThrough(b, LEO_PKT_REG_LEN, LEO_PKT_REG_KIND, GL_TRUE);
    __glLeoWritePacket(b, packet, 4);
    __glLeoBltUnlock(b);
}

void __glLeoSyncPixels(__glLeoBoard *b)
{
    if (!b->pipe_flushed) {
        __glLeoFlushCache();
        __glLeoLeaveDma(b);
        __glLeoFlushPipe(b);
        b->pipe_flushed = 1;
    }
}

void __glLeoFlush(__glRenderContext *gc)
{
    if (__glnCachePnts > 0 && __glnInFlush == 0) {
        __glLeoFlushVertexCache(gc);
    }
    zxboard_show();
}

void __glLeoFinishBoard(__glLeoBoard *b)
{
    // The flush precedes the test because sending cached vertices can clear pipe_flushed; tested
    // first, an old 1 would return with vertices still waiting.
    __glLeoFlushCache();
    if (b->pipe_flushed) {
        return;
    }
    __glLeoFlushCache();
    if (b->xfer_mode != 0) {
        __glLeoLeaveDma(b);
    }
    __glLeoFlushPipe(b);
    b->pipe_flushed = 1;
}

__glLeoWinInfo *__glLeoDrawableWin(__glDrawableRecord *dr, GLboolean overlay)
{
    auto *w = static_cast<__glLeoWinInfo *>(dr->backEndPrivate);
    // Kind 2 marks the overlay's record. One link to the other record is followed and the result
    // is tested again, as that record may be absent.
    if (w && (w->kind == 2) != bool(overlay)) {
        w = w->other;
    }
    return w && (w->kind == 2) == bool(overlay) ? w : nullptr;
}

GLboolean __glLeoOverlayContext(void)
{
    // Any level other than 0 counts as overlay, negative ones included.
    return __glX != &__glXNullContext && __glX->config && __glX->config->level != 0 ? GL_TRUE : GL_FALSE;
}

__glLeoWinInfo *__glLeoCurrentWin(void)
{
    if (__glX == &__glXNullContext || !__glX->drawableRecord) {
        return nullptr;
    }
    __glDrawableRecord *dr = __glX->drawableRecord;
    if (!dr->frameStore || dr->frameStore->type != __GL_FS_BOARD || !dr->backEndPrivate) {
        return nullptr;
    }
    const GLboolean overlay = __glLeoOverlayContext();
    __glLeoWinInfo *w = __glLeoDrawableWin(dr, overlay);
    if (!w) {
        // The window is bound for the other planes only: this context's
        // planes get their own record (the overlay its own window ID).
        __glLeoInitDrawable(&__glX->gc, dr);
        w = __glLeoDrawableWin(dr, overlay);
    }
    return w;
}

__glLeoBoard *__glLeoCurrentBoard(void)
{
    __glLeoWinInfo *w = __glLeoCurrentWin();
    return w ? w->board : nullptr;
}

void __glLeoLockWindow(void)
{
    __glDrawableRecord *dr = __glX->drawableRecord;
    __glXLockDGA(dr);
    // The flag is read under the window lock and cleared after the update, so one change is not
    // handled again at the next lock.
    if (dr->dgaHandle && static_cast<Dga_window>(dr->dgaHandle)->changed) {
        __glXUpdateDGA(dr);
        static_cast<Dga_window>(dr->dgaHandle)->changed = 0;
    }
}

void __glLeoUnlockWindow(void)
{
    __glXUnlockDGA(__glX->drawableRecord);
}

void __glLeoFinish(__glRenderContext *)
{
    if (__glLeoBoard *b = __glLeoCurrentBoard()) {
        __glLeoFinishBoard(b);
        zxboard_show();
    }
}

GLint __glLeoGrabQWid(__glLeoBoard *b)
{
    zx_wid_alloc a = {2, 0, 1};
    if (fbio_ioctl(b->fd, ZX_FBIO_WID_ALLOC, &a) == -1) {
        __glLeoFatal("leo_util", "ioctl(FBIO_WID_ALLOC) failed");
    }
    __glDprintf("DGA", "Leo overlay has WID = %d.", a.wid);
    return a.wid;
}

void __glLeoFreeQWid(__glLeoBoard *b, GLint wid)
{
    __glDprintf("DGA", "free Leo overlay WID = %d.", wid);
    zx_wid_alloc a = {2, wid, 1};
    if (fbio_ioctl(b->fd, ZX_FBIO_WID_FREE, &a) == -1) {
        __glLeoFatal("leo_util", "ioctl(FBIO_WID_FREE) failed");
    }
}

} // extern "C"
