// Direct contexts drawing into the stand-in GX frame buffer (the private
// server's screen file): the probe, clears and draws inside the window's
// visible parts, the window lock, and windows that move under the drawing.
#include "GxServer.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "XTestWindow.h"
#include "ChildWatch.h"
#include "Sanitizers.h"
// ThreadSanitizer's runtime brings allocation functions of its own.
#if !defined(GLIMMORA_TSAN)
#include "CountingAllocator.h"
#endif
#include "dga.h"
#include "glxcontext.h"

using gxtest::DirectWindow;
using gxtest::makeWindow;
using gxtest::screenPixels;
using xtest::DisplayPtr;

namespace {

__glDrawableRecord *currentRecord()
{
    return __glX && __glX != &__glXNullContext ? __glX->drawableRecord : nullptr;
}

// Pixels of the rectangle (x0, y0)-(x1, y1) (exclusive) of an image taken at
// (ox, oy) with width w that differ from `value`.
int countOther(const std::vector<unsigned char> &px, int w, int ox, int oy, int x0, int y0, int x1, int y1,
               unsigned char value)
{
    int n = 0;
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            if (px[size_t(y - oy) * size_t(w) + size_t(x - ox)] != value) {
                n++;
            }
        }
    }
    return n;
}

// Where the GL window lies, and whether it is above the window of 150 x 120
// at (400, 300), when there is one.
struct Layout {
    int gx, gy, gw, gh;
    bool glAbove;
    bool other = true;
};

// Pixels of the whole screen that show a GL colour (the clear's 0xC0, the
// rectangle's 0x38) outside the GL window, or that the other window (0x07)
// lost where the GL window is not above it.
int strayPixels(Display *dpy, const Layout &l)
{
    std::vector<unsigned char> screen = gxtest::screenPixels(dpy, 0, 0, 1152, 900);
    if (screen.size() != size_t(1152 * 900)) {
        return -1;
    }
    int stray = 0;
    for (int y = 0; y < 900; y++) {
        for (int x = 0; x < 1152; x++) {
            const unsigned char p = screen[size_t(y) * 1152 + size_t(x)];
            const bool inGl = x >= l.gx && x < l.gx + l.gw && y >= l.gy && y < l.gy + l.gh;
            const bool inOther = l.other && x >= 400 && x < 550 && y >= 300 && y < 420;
            if (!inGl && (p == 0xC0 || p == 0x38)) {
                stray++;
            }
            if (inOther && !(inGl && l.glAbove) && p != 0x07) {
                stray++;
            }
        }
    }
    return stray;
}

// One random change of the GL window: a move, a resize, a restacking with
// the other window, or a move near the other window.
void changeWindow(Display *dpy, Window gl, Window other, std::mt19937 &rng, int i, Layout &l)
{
    std::uniform_int_distribution<int> px(-150, 1150), py(-150, 850), size(1, 200), pick(0, 3);
    switch (pick(rng)) {
    case 0:
        l.gx = px(rng);
        l.gy = py(rng);
        XMoveWindow(dpy, gl, l.gx, l.gy);
        break;
    case 1:
        l.gw = size(rng);
        l.gh = size(rng);
        XResizeWindow(dpy, gl, unsigned(l.gw), unsigned(l.gh));
        break;
    case 2:
        XRaiseWindow(dpy, (i & 1) ? gl : other);
        l.glAbove = (i & 1) != 0;
        break;
    default:
        l.gx = 300 + px(rng) / 10;
        l.gy = 220 + py(rng) / 10;
        XMoveWindow(dpy, gl, l.gx, l.gy);
        break;
    }
}

void drawRect(float x0, float y0, float x1, float y1)
{
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

void pixelProjection(int w, int h)
{
    glViewport(0, 0, w, h);
    glScissor(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

} // namespace

// The probe finds the stand-in only through the configured name, and only
// a regular file (no link followed) whose header describes the screen.
TEST(GXProbe, FindsTheCG6FramestoreOnlyOnTheConfiguredScreenFile)
{
    char dir[] = "/tmp/glimmora-gxprobe-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string link = std::string(dir) + "/link";
    ASSERT_EQ(symlink(gxtest::screenFile().c_str(), link.c_str()), 0);
    // A copy of the header that claims another width.
    const std::string other = std::string(dir) + "/other";
    {
        std::ifstream in(gxtest::screenFile(), std::ios::binary);
        std::vector<char> head(4096);
        in.read(head.data(), std::streamsize(head.size()));
        head[16 + 2] = 0x05; // width 0x0480 -> 0x0580
        std::ofstream out(other, std::ios::binary);
        out.write(head.data(), std::streamsize(head.size()));
        std::vector<char> rest(1200 * 1024);
        out.write(rest.data(), std::streamsize(rest.size()));
    }
    struct Case {
        std::string device;
        const char *expected;
    } cases[] = {
        {gxtest::screenFile(), "found 1152x900x1 byte CG6 framestore."},
        {link, "found 1152x1152x1 byte UNDEFINED framestore."},
        {other, "found 1152x1152x1 byte UNDEFINED framestore."},
        {"", "found 1152x1152x1 byte UNDEFINED framestore."},
    };
    for (const Case &c : cases) {
        std::string out = xtest::runProgram({KRV_GLXINFO_PATH}, {"KRV_OGL_DEBUG=FBIO", "KRV_GX_DEVICE=" + c.device});
        EXPECT_NE(out.find(c.expected), std::string::npos) << c.device << "\n" << out;
        if (c.device != gxtest::screenFile()) {
            EXPECT_EQ(out.find("CG6"), std::string::npos) << c.device << "\n" << out;
        }
    }
    unlink(link.c_str());
    unlink(other.c_str());
    rmdir(dir);
}

TEST(GXDrawing, DirectContextClearFillsEveryWindowPixelAndNothingElse)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    DirectWindow w(d.dpy, 100, 100, 64, 48);
    ASSERT_NE(w.ctx, nullptr);
    EXPECT_TRUE(glXIsDirect(d.dpy, w.ctx));
    ASSERT_NE(currentRecord(), nullptr);
    EXPECT_NE(currentRecord()->dgaHandle, nullptr);
    glClearColor(1 / 7.f, 2 / 7.f, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    std::vector<unsigned char> px = screenPixels(d.dpy, 98, 98, 68, 52);
    ASSERT_EQ(px.size(), size_t(68 * 52));
    EXPECT_EQ(countOther(px, 68, 98, 98, 100, 100, 164, 148, 0xD1), 0);
    // The ring around the window keeps the root's pixels.
    int ring = 0;
    for (int y = 98; y < 150; y++) {
        for (int x = 98; x < 166; x++) {
            const bool inside = x >= 100 && x < 164 && y >= 100 && y < 148;
            if (!inside && px[size_t(y - 98) * 68 + size_t(x - 98)] == 0xD1) {
                ring++;
            }
        }
    }
    EXPECT_EQ(ring, 0);
    // A fetch reads the stored colour back.
    GLubyte rgba[4] = {0, 0, 0, 0};
    glReadBuffer(GL_FRONT);
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[0], 255 / 7);
    EXPECT_EQ(rgba[2], 255);
}

// Connections closed while their windows are grabbed for direct access and
// drawn by direct contexts, with GLX pixmaps and contexts live: the program
// exits 0 with nothing on standard error.
TEST(GXDrawing, ConnectionsClosedWithGrabbedWindowsLiveEndCleanly)
{
    EXPECT_EQ(xtest::runProgram({GLX_CLOSE_PROGRAM, "direct"}, {}, true), "3 rounds\n");
}

// A second window over the GL window's corner keeps its pixels through
// clears and draws; after the GL window moves the next clear paints its new
// place only.
TEST(GXDrawing, CoveringWindowKeepsItsPixelsAndMovesAreFollowed)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    DirectWindow w(d.dpy, 200, 200, 120, 80);
    ASSERT_NE(w.ctx, nullptr);
    Window cover = makeWindow(d.dpy, 280, 250, 60, 60, 0x07); // red, over the bottom-right corner
    pixelProjection(120, 80);
    glClearColor(0, 0, 1, 1); // 0xC0
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(0, 1, 0);       // 0x38
    drawRect(10, 0, 120, 40); // window rows 0..39 are its bottom half
    glFinish();
    std::vector<unsigned char> px = screenPixels(d.dpy, 200, 200, 140, 110);
    auto at = [&](int x, int y) { return px[size_t(y - 200) * 140 + size_t(x - 200)]; };
    EXPECT_EQ(countOther(px, 140, 200, 200, 280, 250, 340, 310, 0x07), 0); // the cover
    EXPECT_EQ(countOther(px, 140, 200, 200, 200, 200, 280, 240, 0xC0), 0); // top part, uncovered
    EXPECT_EQ(at(205, 270), 0xC0);
    EXPECT_EQ(at(215, 270), 0x38);
    EXPECT_EQ(at(279, 279), 0x38);
    // The clip rectangles tell the covered corner apart.
    __glDrawableRecord *dr = currentRecord();
    ASSERT_NE(dr, nullptr);
    EXPECT_GE(dr->clipRectCount, 2);

    XMoveWindow(d.dpy, w.win, 500, 400);
    XSync(d.dpy, False);
    glClearColor(1, 1, 0, 1); // 0x3F
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    std::vector<unsigned char> moved = screenPixels(d.dpy, 500, 400, 120, 80);
    EXPECT_EQ(countOther(moved, 120, 500, 400, 500, 400, 620, 480, 0x3F), 0);
    std::vector<unsigned char> old = screenPixels(d.dpy, 200, 200, 140, 110);
    EXPECT_EQ(countOther(old, 140, 200, 200, 280, 250, 340, 310, 0x07), 0);
    for (unsigned char p : old) {
        ASSERT_NE(p, 0x3F);
    }
    XDestroyWindow(d.dpy, cover);
}

// A window partly off the screen is drawn in its on-screen part only.
TEST(GXDrawing, WindowPartlyOffTheScreenIsDrawnInsideTheScreen)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    DirectWindow w(d.dpy, -30, 860, 100, 100);
    ASSERT_NE(w.ctx, nullptr);
    glClearColor(1, 0, 0, 1); // 0x07
    glClear(GL_COLOR_BUFFER_BIT);
    pixelProjection(100, 100);
    glColor3f(0, 1, 0);
    drawRect(-5, -5, 105, 105);
    glFinish();
    std::vector<unsigned char> px = screenPixels(d.dpy, 0, 850, 100, 50);
    EXPECT_EQ(countOther(px, 100, 0, 850, 0, 860, 70, 900, 0x38), 0);
    const __glDrawableRecord *dr = currentRecord();
    ASSERT_NE(dr, nullptr);
    for (GLint i = 0; i < dr->clipRectCount; i++) {
        const __glClipRect &r = dr->clipRects[i];
        EXPECT_GE(r.x0, 30);
        EXPECT_LE(r.x1, 100);
        EXPECT_GE(r.y0, 60); // rows 0..59 lie below the screen
        EXPECT_LE(r.y1, 100);
    }
}

// A swap copies the back buffer into the visible parts of the window,
// whatever the scissor box.
TEST(GXDrawing, SwapCopiesTheVisiblePartsOnly)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    DirectWindow w(d.dpy, 600, 100, 80, 60);
    ASSERT_NE(w.ctx, nullptr);
    Window cover = makeWindow(d.dpy, 640, 130, 60, 60, 0x07);
    glDrawBuffer(GL_BACK);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 10, 10);
    glXSwapBuffers(d.dpy, w.win);
    glDisable(GL_SCISSOR_TEST);
    XSync(d.dpy, False);
    std::vector<unsigned char> px = screenPixels(d.dpy, 600, 100, 100, 90);
    EXPECT_EQ(countOther(px, 100, 600, 100, 600, 100, 680, 130, 0xC0), 0);
    EXPECT_EQ(countOther(px, 100, 600, 100, 600, 130, 640, 160, 0xC0), 0);
    EXPECT_EQ(countOther(px, 100, 600, 100, 640, 130, 700, 190, 0x07), 0);
    XDestroyWindow(d.dpy, cover);
}

// glXSwapBuffers swaps the window it names, whichever window is current: a
// window's back buffer drawn while its context was current reaches its
// part of the screen at its swap, with a context for each window and with
// one context moved between them.
TEST(GXDrawing, SwapOfAWindowNotCurrentShowsItsOwnFrame)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    DirectWindow a(d.dpy, 600, 300, 60, 40);
    ASSERT_NE(a.ctx, nullptr);
    DirectWindow b(d.dpy, 700, 300, 60, 40);
    ASSERT_NE(b.ctx, nullptr);
    auto clearBack = [](float r, float g, float bl) {
        glDrawBuffer(GL_BACK);
        glClearColor(r, g, bl, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    auto expectShown = [&](unsigned char inA, unsigned char inB) {
        XSync(d.dpy, False);
        std::vector<unsigned char> px = screenPixels(d.dpy, 600, 300, 160, 40);
        ASSERT_EQ(px.size(), size_t(160 * 40));
        EXPECT_EQ(countOther(px, 160, 600, 300, 600, 300, 660, 340, inA), 0) << "the first window";
        EXPECT_EQ(countOther(px, 160, 600, 300, 700, 300, 760, 340, inB), 0) << "the second window";
    };

    // A context each: blue (0xC0) drawn for the first, red (0x07) for the
    // second while it is current.
    ASSERT_TRUE(glXMakeCurrent(d.dpy, a.win, a.ctx));
    clearBack(0, 0, 1);
    ASSERT_TRUE(glXMakeCurrent(d.dpy, b.win, b.ctx));
    clearBack(1, 0, 0);
    expectShown(0x00, 0x00);
    glXSwapBuffers(d.dpy, a.win);
    expectShown(0xC0, 0x00);
    glXSwapBuffers(d.dpy, b.win);
    expectShown(0xC0, 0x07);

    // One context moved: green (0x38) drawn for the first window, then the
    // context drawn blue into the second.
    ASSERT_TRUE(glXMakeCurrent(d.dpy, a.win, a.ctx));
    clearBack(0, 1, 0);
    ASSERT_TRUE(glXMakeCurrent(d.dpy, b.win, a.ctx));
    clearBack(0, 0, 1);
    glXSwapBuffers(d.dpy, a.win);
    expectShown(0x38, 0x07);
    glXSwapBuffers(d.dpy, b.win);
    expectShown(0x38, 0xC0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ASSERT_TRUE(glXMakeCurrent(d.dpy, b.win, b.ctx));
}

// Nested locks: only the outermost lock may call the update routine and
// only the outermost unlock the unlock routine.
namespace {
int updateCalls = 0, unlockCalls = 0;
int (*realUpdate)(Dga_window) noexcept = nullptr;
void (*realUnlock)(Dga_window) noexcept = nullptr;
int countingUpdate(Dga_window h) noexcept
{
    updateCalls++;
    return realUpdate(h);
}
void countingUnlock(Dga_window h) noexcept
{
    unlockCalls++;
    realUnlock(h);
}
} // namespace

TEST(GXWindowLock, NestedLocksUpdateAndUnlockOnceAndMovesAreSeen)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    DirectWindow w(d.dpy, 300, 500, 50, 40);
    ASSERT_NE(w.ctx, nullptr);
    __glDrawableRecord *dr = currentRecord();
    ASSERT_NE(dr, nullptr);
    auto h = static_cast<Dga_window>(dr->dgaHandle);
    ASSERT_NE(h, nullptr);
    realUpdate = h->update;
    realUnlock = h->unlock;
    h->update = countingUpdate;
    h->unlock = countingUnlock;
    updateCalls = unlockCalls = 0;

    XMoveResizeWindow(d.dpy, w.win, 310, 520, 70, 30);
    XSync(d.dpy, False);
    __glXLockAndCheckDGA(dr);
    __glXLockAndCheckDGA(dr);
    EXPECT_EQ(h->lockCount, 2);
    EXPECT_EQ(h->lockWord->load(), 1u);
    __glXUnlockDGA(dr);
    EXPECT_EQ(unlockCalls, 0);
    __glXUnlockDGA(dr);
    EXPECT_EQ(updateCalls, 1);
    EXPECT_EQ(unlockCalls, 1);
    EXPECT_EQ(h->unlockWord->load(), 0u);
    // The change was seen: the buffers and clip rectangles have the new size.
    EXPECT_EQ(dr->width, 70);
    EXPECT_EQ(dr->height, 30);
    ASSERT_EQ(dr->clipRectCount, 1);
    EXPECT_EQ(dr->clipRects[0].x1, 70);
    EXPECT_EQ(dr->clipRects[0].y1, 30);
    int x, y, bw, bh;
    dga_win_bbox(h, &x, &y, &bw, &bh);
    EXPECT_EQ(x, 310);
    EXPECT_EQ(y, 520);
    h->update = realUpdate;
    h->unlock = realUnlock;
}

// A grabbed window that is gone is no longer valid; one drawn without a
// handle is always valid here (X checks it).
TEST(GXWindowLock, GoneWindowIsInvalidAndOneWithoutHandleIsValid)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    DirectWindow w(d.dpy, 400, 600, 30, 30);
    ASSERT_NE(w.ctx, nullptr);
    __glDrawableRecord *dr = currentRecord();
    ASSERT_NE(dr, nullptr);
    EXPECT_TRUE(__glXValidDGA(dr));
    __glDrawableRecord copy = *dr;
    copy.dgaHandle = nullptr;
    EXPECT_TRUE(__glXValidDGA(&copy));
    XDestroyWindow(d.dpy, w.win);
    XSync(d.dpy, False);
    EXPECT_FALSE(__glXValidDGA(dr));
    // Drawing into the gone window writes nothing and does not fail.
    glClear(GL_COLOR_BUFFER_BIT);
    w.win = makeWindow(d.dpy, 0, 0, 1, 1); // destroyed by the fixture
}

// Window IDs and fast-clear sets are granted, and refused on request: a
// refused window-ID grab leaves the window without direct access.
TEST(GXWindowLock, GrabsAnswerAndFailOnRequest)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    DirectWindow w(d.dpy, 700, 600, 30, 30);
    ASSERT_NE(w.ctx, nullptr);
    __glDrawableRecord *dr = currentRecord();
    ASSERT_NE(dr, nullptr);
    GLint wid = -1, dbl = -1;
    __glXGrabWids(&wid, &dbl);
    EXPECT_GT(wid, 0);
    EXPECT_EQ(dbl, 0);
    EXPECT_NE(__glXDgaWidInfo(GL_TRUE), nullptr);
    EXPECT_EQ(__glXDgaGrabFCS(2), 2);
    EXPECT_EQ(__glXDgaGrabZbuf(1), 1);

    dga_standin_set_failures(DGA_FAIL_FCS);
    EXPECT_EQ(__glXDgaGrabFCS(2), 0);
    dga_standin_set_failures(DGA_FAIL_WIDS);
    wid = dbl = -1;
    __glXGrabWids(&wid, &dbl);
    EXPECT_EQ(wid, 0);
    EXPECT_EQ(dbl, 0);
    EXPECT_EQ(dr->dgaHandle, nullptr);
    dga_standin_set_failures(0);
    // Without a handle the outputs are left alone.
    wid = dbl = 5;
    __glXGrabWids(&wid, &dbl);
    EXPECT_EQ(wid, 5);
    EXPECT_EQ(dbl, 5);
    EXPECT_EQ(__glXDgaWidInfo(GL_FALSE), nullptr);
}

// Random moves, resizes and restackings of a window that is drawn into
// after each: the GL colour never appears outside the window's visible
// part and the covering window keeps its pixels.
TEST(GXDrawing, ThousandRandomMovesResizesAndRestackings)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    DirectWindow w(d.dpy, 100, 100, 100, 80);
    ASSERT_NE(w.ctx, nullptr);
    Window other = makeWindow(d.dpy, 400, 300, 150, 120, 0x07);
    std::mt19937 rng(24);
    Layout l{100, 100, 100, 80, false};
    for (int i = 0; i < 1000; i++) {
        changeWindow(d.dpy, w.win, other, rng, i, l);
        XSync(d.dpy, False);
        pixelProjection(l.gw, l.gh);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(0, 1, 0);
        drawRect(float(l.gw) / 4, float(l.gh) / 4, float(l.gw) * 3 / 4, float(l.gh) * 3 / 4);
        if (i % 100 == 99) {
            glFinish();
            EXPECT_EQ(strayPixels(d.dpy, l), 0) << "after move " << i;
        }
    }
    XDestroyWindow(d.dpy, other);
}

// Another client moves the GL window and the GL draws next without a round
// trip of its own: the draw lands at the new place.
TEST(GXWindowLock, AMoveByAnotherClientIsSeenByTheNextDraw)
{
    DisplayPtr d, mover;
    ASSERT_NE(d.dpy, nullptr);
    ASSERT_NE(mover.dpy, nullptr);
    DirectWindow w(d.dpy, 100, 100, 64, 48);
    ASSERT_NE(w.ctx, nullptr);
    glClearColor(1, 0, 0, 1); // 0x07
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    XMoveWindow(mover.dpy, w.win, 400, 600);
    XSync(mover.dpy, False);
    glClearColor(0, 0, 1, 1); // 0xC0
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    EXPECT_EQ(strayPixels(mover.dpy, Layout{400, 600, 64, 48, true, false}), 0);
    std::vector<unsigned char> px = screenPixels(mover.dpy, 400, 600, 64, 48);
    EXPECT_EQ(countOther(px, 64, 400, 600, 400, 600, 464, 648, 0xC0), 0);
}

namespace {

// This process's threads, the private server and a few processes that
// only spin, all kept to one processor; everything as it was at scope end.
struct OneBusyCore {
    std::vector<std::pair<pid_t, cpu_set_t>> pinned;
    std::vector<pid_t> spinners;
    explicit OneBusyCore(int spinnerCount)
    {
        cpu_set_t allowed;
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
            return;
        }
        int cpu = 0;
        while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &allowed)) {
            cpu++;
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        pinTasks(getpid(), one);
        pinTasks(gxtest::serverPid(), one);
        for (int i = 0; i < spinnerCount; i++) {
            const pid_t pid = fork();
            if (pid == 0) {
                glimmora_test::childAfterFork();
                for (volatile bool spin = true; spin;) {
                }
            }
            if (pid > 0) {
                glimmora_test::watchChild(pid);
                spinners.push_back(pid);
            }
        }
    }
    ~OneBusyCore()
    {
        for (pid_t pid : spinners) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        for (auto &[tid, mask] : pinned) {
            sched_setaffinity(tid, sizeof mask, &mask);
        }
    }
    void pinTasks(pid_t pid, const cpu_set_t &one)
    {
        if (pid <= 0) {
            return;
        }
        const std::string dir = "/proc/" + std::to_string(pid) + "/task";
        DIR *tasks = opendir(dir.c_str());
        if (!tasks) {
            return;
        }
        while (dirent *e = readdir(tasks)) {
            const pid_t tid = pid_t(std::atoi(e->d_name));
            cpu_set_t was;
            if (tid > 0 && sched_getaffinity(tid, sizeof was, &was) == 0 &&
                sched_setaffinity(tid, sizeof one, &one) == 0) {
                pinned.emplace_back(tid, was);
            }
        }
        closedir(tasks);
    }
};

} // namespace

// Another client moves, resizes and restacks the GL window while the GL
// keeps clearing and drawing into it, everything on one processor beside
// busy processes: no GL pixel ever lands outside the window, and the other
// window keeps its pixels.
TEST(GXWindowLock, AnotherClientChangesTheWindowWhileItIsDrawnOnOneBusyCore)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    DirectWindow w(d.dpy, 100, 100, 100, 80);
    ASSERT_NE(w.ctx, nullptr);
    const Window other = makeWindow(d.dpy, 400, 300, 150, 120, 0x07);
    OneBusyCore core(3);
    ASSERT_FALSE(core.pinned.empty());
    DisplayPtr mover;
    ASSERT_NE(mover.dpy, nullptr);
    std::atomic<bool> done{false};
    Layout l{100, 100, 100, 80, false};
    std::thread changer([&] {
        std::mt19937 rng(91);
        for (int i = 0; mover.dpy && i < 120; i++) {
            changeWindow(mover.dpy, w.win, other, rng, i, l);
            XSync(mover.dpy, False);
        }
        done = true;
    });
    pixelProjection(200, 200);
    long frames = 0;
    while (!done) {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(0, 1, 0);
        drawRect(20, 20, 150, 150);
        frames++;
    }
    changer.join();
    glFinish();
    EXPECT_GT(frames, 0);
    EXPECT_EQ(strayPixels(d.dpy, l), 0);
    XDestroyWindow(d.dpy, other);
}

// A client that keeps drawing, each lock held over several clears with
// next to no time between an unlock and the next lock, still lets another
// client's requests through: the other client's round trips all end while
// it draws.
TEST(GXWindowLock, AClientThatKeepsDrawingLetsOtherClientsIn)
{
    DisplayPtr d, other;
    ASSERT_NE(d.dpy, nullptr);
    ASSERT_NE(other.dpy, nullptr);
    DirectWindow w(d.dpy, 100, 100, 300, 200);
    ASSERT_NE(w.ctx, nullptr);
    __glDrawableRecord *dr = currentRecord();
    ASSERT_NE(dr, nullptr);
    std::atomic<bool> done{false};
    std::thread client([&] {
        for (int i = 0; i < 40; i++) {
            XNoOp(other.dpy);
            XSync(other.dpy, False);
        }
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    long draws = 0;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        __glXLockAndCheckDGA(dr);
        for (int k = 0; k < 4; k++) {
            glClear(GL_COLOR_BUFFER_BIT);
        }
        __glXUnlockDGA(dr);
        draws++;
    }
    const bool finishedWhileDrawing = done;
    client.join(); // once drawing stops, the server is let go in any case
    EXPECT_TRUE(finishedWhileDrawing) << "the other client waited through " << draws << " locks";
}

namespace {

using Clock = std::chrono::steady_clock;

// A window of the client's connection grabbed through the stand-in, with a
// drawable record that carries only its handle: enough for the GL's lock
// and unlock, from any thread.
struct GrabbedWindow {
    Display *dpy;
    Window win;
    Dga_token token = 0;
    Dga_window handle = nullptr;
    __glDrawableRecord record{};
    GrabbedWindow(Display *d, int x, int y) : dpy(d), win(d ? makeWindow(d, x, y, 60, 40) : 0)
    {
        token = d ? XDgaGrabWindow(dpy, win) : 0;
        handle = token ? dga_win_grab(0, token) : nullptr;
        record.dgaHandle = handle;
    }
    ~GrabbedWindow()
    {
        if (handle) {
            dga_win_ungrab(handle, 0);
        }
        if (token) {
            XDgaUnGrabWindow(dpy, win);
        }
        if (dpy) {
            XDestroyWindow(dpy, win);
            XSync(dpy, False);
        }
    }
    GrabbedWindow(const GrabbedWindow &) = delete;
    GrabbedWindow &operator=(const GrabbedWindow &) = delete;
};

// Two windows of the client grabbed, and another client.
struct TwoWindowsAndAnotherClient {
    DisplayPtr d, other;
    GrabbedWindow a{d.dpy, 100, 100}, b{d.dpy, 300, 100};
    bool ready() const { return d.dpy && other.dpy && a.handle && b.handle; }
};

// What a thread does under its lock instead of drawing: work that takes a
// while and that the compiler keeps (relaxed: two threads do it at once,
// and nothing reads it).
std::atomic<int> workDone{0};
void lockedWork()
{
    for (int i = 0; i < 50000; i++) {
        workDone.store(i, std::memory_order_relaxed);
    }
}

// Marks the time a thread spends in the update routine of the handle it
// is put on.
std::atomic<bool> inUpdate{false};
int (*plainUpdate)(Dga_window) noexcept = nullptr;
int markedUpdate(Dga_window h) noexcept
{
    inUpdate = true;
    const int changed = plainUpdate(h);
    inUpdate = false;
    return changed;
}

} // namespace

namespace {

// Two threads of the client keep drawing into the two windows, their locks
// overlapping, while the other client makes 40 round trips: true when they
// all end while the threads draw (the drawing stops after 20 s at the
// latest). locksA and locksB count each thread's locks.
bool roundTripsEndWhileTwoThreadsDraw(TwoWindowsAndAnotherClient &two, long &locksA, long &locksB)
{
    std::atomic<bool> done{false};
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    auto draw = [&](__glDrawableRecord *dr, std::atomic<long> *locks) {
        while (!done && Clock::now() < deadline) {
            __glXLockDGA(dr);
            lockedWork();
            __glXUnlockDGA(dr);
            (*locks)++;
        }
    };
    std::atomic<long> a{0}, b{0};
    std::thread drawA(draw, &two.a.record, &a), drawB(draw, &two.b.record, &b);
    while ((a == 0 || b == 0) && Clock::now() < deadline) {
        std::this_thread::yield();
    }
    for (int i = 0; i < 40; i++) {
        XNoOp(two.other.dpy);
        XSync(two.other.dpy, False);
    }
    const bool finishedWhileDrawing = Clock::now() < deadline; // the drawing stops at the deadline
    done = true;
    drawA.join();
    drawB.join();
    locksA = a;
    locksB = b;
    return finishedWhileDrawing;
}

} // namespace

// Two threads of the client keep drawing into two windows, their locks
// overlapping: another client's round trips all end while they draw, and
// neither thread waits for ever on the other.
TEST(GXWindowLock, TwoThreadsThatKeepDrawingLetOtherClientsIn)
{
    TwoWindowsAndAnotherClient two;
    ASSERT_TRUE(two.ready());
    long locksA = 0, locksB = 0;
    EXPECT_TRUE(roundTripsEndWhileTwoThreadsDraw(two, locksA, locksB))
        << "the other client waited through " << locksA << " and " << locksB << " locks";
    EXPECT_GT(locksA, 0);
    EXPECT_GT(locksB, 0);
}

// The process-wide barrier fails (the system refuses it after its
// registration): the locks of the windows grabbed before, and of those
// grabbed after, make their own fence from then on, and two threads that
// keep drawing still let another client's round trips through.
TEST(GXWindowLock, AFailingProcessWideBarrierTurnsEveryLockToItsOwnFence)
{
    TwoWindowsAndAnotherClient two;
    ASSERT_TRUE(two.ready());
    dga_standin_set_failures(DGA_FAIL_BARRIER);
    long locksA = 0, locksB = 0;
    EXPECT_TRUE(roundTripsEndWhileTwoThreadsDraw(two, locksA, locksB))
        << "the other client waited through " << locksA << " and " << locksB << " locks";
    EXPECT_EQ(two.a.handle->fenceLock.load(), 1);
    EXPECT_EQ(two.b.handle->fenceLock.load(), 1);
    GrabbedWindow c(two.d.dpy, 500, 100);
    ASSERT_NE(c.handle, nullptr);
    EXPECT_EQ(c.handle->fenceLock.load(), 1);
    dga_standin_set_failures(0);
}

// One thread of the client holds a lock while another keeps drawing past
// the longest hold: the other clients' turn waits for the standing lock to
// end (the drawing thread's next lock waits, its word given up), and comes
// as soon as it ends.
TEST(GXWindowLock, TheOtherClientsTurnWaitsForAnotherThreadsLock)
{
    TwoWindowsAndAnotherClient two;
    ASSERT_TRUE(two.ready());
    GrabbedWindow &a = two.a, &b = two.b;
    Display *other = two.other.dpy;
    plainUpdate = a.handle->update;
    a.handle->update = markedUpdate;
    inUpdate = false;
    __glXLockDGA(&b.record); // holds the server
    EXPECT_EQ(dga_standin_server_held(), 1);

    std::atomic<bool> stop{false};
    std::atomic<Clock::rep> lastUnlockA{Clock::now().time_since_epoch().count()};
    std::thread drawA([&] {
        while (!stop) {
            __glXLockDGA(&a.record);
            lockedWork();
            __glXUnlockDGA(&a.record);
            lastUnlockA = Clock::now().time_since_epoch().count();
        }
    });
    std::atomic<bool> served{false};
    std::atomic<Clock::rep> servedAt{0};
    std::thread asker([&] {
        XNoOp(other);
        XSync(other, False);
        servedAt = Clock::now().time_since_epoch().count();
        served = true;
    });
    auto aWaits = [&] { return inUpdate && a.handle->lockWord->load() == 0; };
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!aWaits() && !served && Clock::now() < deadline) {
        std::this_thread::yield();
    }
    const bool waited = aWaits();
    // A lock that stands a second without any unlock is let go under all
    // the same; the turn the other thread's lock gives comes at once.
    const bool servedUnderTheLock = served && Clock::duration(servedAt - lastUnlockA) < std::chrono::milliseconds(900);
    __glXUnlockDGA(&b.record);
    const auto later = Clock::now() + std::chrono::seconds(20);
    while (!served && Clock::now() < later) {
        std::this_thread::yield();
    }
    const bool servedAfterTheLock = served;
    stop = true;
    drawA.join();
    asker.join();
    a.handle->update = plainUpdate;
    EXPECT_TRUE(waited);
    EXPECT_FALSE(servedUnderTheLock);
    EXPECT_TRUE(servedAfterTheLock);
}

// An update of a handle's view that runs out of memory leaves no lock
// standing and no hold of the server: the lock goes on with the last view,
// and the next lock takes the change.  Two handles of one window: the
// first one's update brings the window's state up to date, the second
// one's only copies it (the copy then fails).
TEST(GXWindowLock, AnUpdateThatRunsOutOfMemoryLeavesNoLockStanding)
{
#if defined(GLIMMORA_TSAN)
    GTEST_SKIP() << "allocations cannot be refused under ThreadSanitizer";
#else
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    GrabbedWindow g(d.dpy, 500, 300);
    ASSERT_NE(g.handle, nullptr);
    Dga_window second = dga_win_grab(0, g.token);
    ASSERT_NE(second, nullptr);
    __glDrawableRecord secondRecord{};
    secondRecord.dgaHandle = second;
    for (__glDrawableRecord *r : {&g.record, &secondRecord}) {
        __glXLockDGA(r);
        __glXUnlockDGA(r);
    }
    // A window over the middle of it: more bands in its clip list.
    Window cover = makeWindow(d.dpy, 520, 310, 20, 20);
    __glXLockDGA(&g.record);
    EXPECT_EQ(g.handle->changed, 1);
    __glXUnlockDGA(&g.record);

    bool threw = false;
    counting_allocator::refusing = true;
    try {
        __glXLockDGA(&secondRecord);
    } catch (...) {
        threw = true;
    }
    counting_allocator::refusing = false;
    EXPECT_FALSE(threw);
    EXPECT_EQ(second->lockCount, 1);
    EXPECT_EQ(second->changed, 0) << "the last view stays";
    __glXUnlockDGA(&secondRecord);
    EXPECT_EQ(second->lockCount, 0);
    EXPECT_EQ(second->lockWord->load(), 0u);
    EXPECT_EQ(dga_standin_server_held(), 0);

    __glXLockDGA(&secondRecord);
    EXPECT_EQ(second->changed, 1) << "the next lock takes the change";
    __glXUnlockDGA(&secondRecord);
    dga_win_ungrab(second, 0);
    XDestroyWindow(d.dpy, cover);
#endif
}

namespace {

// The sockets this process has open.
std::vector<int> openSockets()
{
    std::vector<int> fds;
    DIR *dir = opendir("/proc/self/fd");
    if (!dir) {
        return fds;
    }
    while (dirent *e = readdir(dir)) {
        char link[64] = {0};
        const std::string path = std::string("/proc/self/fd/") + e->d_name;
        if (readlink(path.c_str(), link, sizeof link - 1) > 0 && std::string(link).rfind("socket:", 0) == 0) {
            fds.push_back(std::atoi(e->d_name));
        }
    }
    closedir(dir);
    std::sort(fds.begin(), fds.end());
    return fds;
}

int ioErrorCalls = 0;

int countIOError(Display *)
{
    ioErrorCalls++;
    return 0;
}

} // namespace

// The stand-in's own connection to the server goes away while it holds
// the server: the stand-in only stops watching, and the window it can no
// longer follow reads as gone.  The program's Xlib I/O error handler is not
// called, the process goes on, its own connection still works, and the GL
// draws nothing more into the window.
TEST(GXWindowLock, ALostWatchingConnectionOnlyStopsTheWatching)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    const std::vector<int> before = openSockets();
    DirectWindow w(d.dpy, 200, 300, 40, 30);
    ASSERT_NE(w.ctx, nullptr);
    __glDrawableRecord *dr = currentRecord();
    ASSERT_NE(dr, nullptr);
    std::vector<int> added;
    const std::vector<int> after = openSockets();
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    ASSERT_EQ(added.size(), 1u) << "the watching connection's socket";

    glClearColor(1, 0, 0, 1); // 0x07
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    ioErrorCalls = 0;
    const XIOErrorHandler saved = XSetIOErrorHandler(countIOError);
    __glXLockAndCheckDGA(dr); // holds the server
    EXPECT_EQ(dga_standin_server_held(), 1);
    shutdown(added[0], SHUT_RDWR);
    __glXUnlockDGA(dr);
    // The letting-go thread is the first to send on the lost connection.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (dga_standin_server_held() != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_EQ(dga_standin_server_held(), 0);
    XSync(d.dpy, False);
    glClearColor(0, 0, 1, 1); // 0xC0
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    EXPECT_FALSE(__glXValidDGA(dr));
    EXPECT_EQ(strayPixels(d.dpy, Layout{0, 0, 0, 0, false, false}), 0);
    std::vector<unsigned char> px = screenPixels(d.dpy, 200, 300, 40, 30);
    EXPECT_EQ(countOther(px, 40, 200, 300, 200, 300, 240, 330, 0x07), 0);
    EXPECT_EQ(ioErrorCalls, 0);
    XSetIOErrorHandler(saved);
}

// A program that keeps drawing is stopped as by Ctrl-Z: it lets the server
// go before it stops, so that another client is served while it stands.
TEST(GXWindowLock, AStoppedDrawingProgramLetsTheServerGo)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        glimmora_test::childAfterFork();
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl(GX_SPIN_PROGRAM, GX_SPIN_PROGRAM, static_cast<char *>(nullptr));
        _exit(127);
    }
    glimmora_test::watchChild(pid);
    close(out[1]);
    std::string said;
    const auto started = std::chrono::steady_clock::now();
    while (said.find("drawing") == std::string::npos &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(30)) {
        pollfd p{out[0], POLLIN, 0};
        char buf[64];
        ssize_t n = 0;
        if (poll(&p, 1, 1000) == 1 && (n = read(out[0], buf, sizeof buf)) > 0) {
            said.append(buf, size_t(n));
        } else if (n == 0 && p.revents) {
            break; // the program ended
        }
    }
    close(out[0]);
    EXPECT_NE(said.find("drawing"), std::string::npos) << said;
    int status = 0;
    kill(pid, SIGTSTP);
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    EXPECT_TRUE(WIFSTOPPED(status)) << "status " << status;
    std::atomic<bool> served{false};
    std::thread asker([&] {
        XSync(d.dpy, False);
        served = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!served && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    const bool servedWhileStopped = served;
    kill(pid, SIGKILL); // its connections close, and whatever it held with them
    waitpid(pid, &status, 0);
    asker.join();
    EXPECT_TRUE(servedWhileStopped);
}

// A direct context moved from its window to a GLX pixmap and back draws
// into each through its own back end: the pixmap through an image, the
// window through the GX again, at the window's size.
TEST(GXDrawing, ContextMovesBetweenWindowAndPixmapAndBack)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    DirectWindow w(d.dpy, 800, 100, 40, 30);
    ASSERT_NE(w.ctx, nullptr);
    glClearColor(1, 0, 0, 1); // 0x07
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();

    XVisualInfo vi{};
    ASSERT_TRUE(XMatchVisualInfo(d.dpy, 0, 8, TrueColor, &vi));
    Pixmap pm = XCreatePixmap(d.dpy, RootWindow(d.dpy, 0), 20, 10, 8);
    GLXPixmap gpm = glXCreateGLXPixmap(d.dpy, &vi, pm);
    ASSERT_TRUE(glXMakeCurrent(d.dpy, gpm, w.ctx));
    glClearColor(1 / 7.f, 2 / 7.f, 1, 1); // 0xD1
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    XImage *im = XGetImage(d.dpy, pm, 0, 0, 20, 10, AllPlanes, ZPixmap);
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(XGetPixel(im, 0, 0), 0xD1ul);
    EXPECT_EQ(XGetPixel(im, 19, 9), 0xD1ul);
    XDestroyImage(im);
    // The window was left alone.
    std::vector<unsigned char> px = screenPixels(d.dpy, 800, 100, 40, 30);
    for (unsigned char p : px) {
        ASSERT_EQ(p, 0x07);
    }

    ASSERT_TRUE(glXMakeCurrent(d.dpy, w.win, w.ctx));
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 40);
    EXPECT_EQ(viewport[3], 30);
    glDrawBuffer(GL_FRONT);
    glClearColor(0, 1, 0, 1); // 0x38
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    px = screenPixels(d.dpy, 800, 100, 40, 30);
    for (unsigned char p : px) {
        ASSERT_EQ(p, 0x38);
    }
    glXDestroyGLXPixmap(d.dpy, gpm);
    XFreePixmap(d.dpy, pm);
}

// A direct context whose window could not be grabbed draws with one
// whole-window clip rectangle; on a window partly off the screen it still
// writes inside the screen only.
TEST(GXDrawing, UngrabbedWindowWithTheWholeWindowRectangleStaysInsideTheScreen)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    dga_standin_set_failures(DGA_FAIL_GRAB);
    DirectWindow w(d.dpy, 1100, -20, 80, 60);
    dga_standin_set_failures(0);
    ASSERT_NE(w.ctx, nullptr);
    __glDrawableRecord *dr = currentRecord();
    ASSERT_NE(dr, nullptr);
    EXPECT_EQ(dr->dgaHandle, nullptr);
    ASSERT_EQ(dr->clipRectCount, 1);
    EXPECT_EQ(dr->clipRects[0].x1, 80);
    EXPECT_EQ(dr->clipRects[0].y1, 60);
    glClearColor(0, 1, 0, 1); // 0x38
    glClear(GL_COLOR_BUFFER_BIT);
    pixelProjection(80, 60);
    glColor3f(1, 0, 0);
    drawRect(-10, -10, 90, 70);
    glFinish();
    // The on-screen part: columns 1100..1151, rows 0..39.
    std::vector<unsigned char> px = screenPixels(d.dpy, 1090, 0, 62, 50);
    EXPECT_EQ(countOther(px, 62, 1090, 0, 1100, 0, 1152, 40, 0x07), 0);
    EXPECT_EQ(countOther(px, 62, 1090, 0, 1090, 0, 1100, 40, 0x07), 10 * 40);
}

// An indirect context on the GX screen grabs nothing and draws through X;
// while it is current no window is grabbed and the screen has no device.
TEST(GXWindowLock, IndirectContextGrabsNothingAndDrawsThroughX)
{
    DisplayPtr d;
    ASSERT_NE(d.dpy, nullptr);
    Window win = makeWindow(d.dpy, 900, 700, 30, 20);
    XVisualInfo vi{};
    ASSERT_TRUE(XMatchVisualInfo(d.dpy, 0, 8, TrueColor, &vi));
    GLXContext ctx = glXCreateContext(d.dpy, &vi, nullptr, False);
    ASSERT_NE(ctx, nullptr);
    EXPECT_FALSE(glXIsDirect(d.dpy, ctx));
    const int handles = dga_standin_handle_count();
    ASSERT_TRUE(glXMakeCurrent(d.dpy, win, ctx));
    EXPECT_EQ(dga_standin_handle_count(), handles);
    ASSERT_NE(currentRecord(), nullptr);
    EXPECT_EQ(currentRecord()->dgaHandle, nullptr);
    EXPECT_STREQ(__glXFrameBufferName(d.dpy, 0), "NoFB");
    glDrawBuffer(GL_FRONT);
    glClearColor(1 / 7.f, 2 / 7.f, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    std::vector<unsigned char> px = screenPixels(d.dpy, 900, 700, 30, 20);
    EXPECT_EQ(countOther(px, 30, 900, 700, 900, 700, 930, 720, 0xD1), 0);
    XDestroyWindow(d.dpy, win);
    XSync(d.dpy, False);
    glXMakeCurrent(d.dpy, 0, nullptr);
    glXDestroyContext(d.dpy, ctx);
    // With no context current the screen's device is named again.
    EXPECT_EQ(std::string(__glXFrameBufferName(d.dpy, 0)), gxtest::screenFile());
}
