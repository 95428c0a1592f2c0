// The context conventions, the command table and entry points, GL memory.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "glcontext.h"
#include "glxcontext.h"

#include "Sanitizers.h"

#ifndef KRVGL_OWN_GL_HEADER
#error "the system's GL header was included instead of the library's own"
#endif

namespace {

// Tests the command table, the context conventions and GL memory on context records built without
// X. The dispatch test fills a table with recorders that append their slot number to one shared
// list, runs the calls of gl_calls.inc through it and compares the list; the error tests do much
// the same with a hook that logs codes. Both lists live as long as the program, so a test clears
// them before use. Contexts come from newContext, and a guard makes them current and returns to
// the null context at the end of the scope.
std::vector<int> hits;

// A procedure of slot K's own type that records K.
template <int K, typename T>
struct Recorder;
// Takes the slot's function pointer type apart, so that record has exactly that signature and can
// be stored without a cast.
template <int K, typename R, typename... A>
struct Recorder<K, R (*)(A...)> {
    static R record(A...)
    {
        hits.push_back(K);
        // R() is a zero value, and for a void slot it is a valid void expression, so one template
        // serves both kinds.
        return R();
    }
};

void fillRecording(__glCommandTable &table)
{
#define RECORD_SLOT(n) table.n = &Recorder<__GL_SLOT_##n, decltype(table.n)>::record;
    __GL_FOR_EACH_SLOT(RECORD_SLOT)
#undef RECORD_SLOT
}

struct ContextDeleter {
    void operator()(__glRenderContext *gc) const
    {
        __glFreeAlphaTest(gc);
        __glFreeEvaluatorState(gc);
        std::free(gc);
    }
};
using ContextPtr = std::unique_ptr<__glRenderContext, ContextDeleter>;

ContextPtr newContext()
{
    auto *gc = static_cast<__glRenderContext *>(std::calloc(1, sizeof(__glRenderContext)));
    gc->dispatch = &__glImmedTable;
    // Left null by calloc, this would not be the empty procedure, and the context would count as
    // inside a primitive.
    gc->procs.vertexProc = __GL_NOP(__glVertexProc);
    return ContextPtr(gc);
}

// Declare it after the ContextPtr: it is then destroyed first, and the null context is current
// again before the record is freed.
struct MakeCurrent {
    explicit MakeCurrent(__glRenderContext *gc) { __gl.context = gc; }
    ~MakeCurrent() { __gl.context = &__glNullContext; }
};

std::vector<GLenum> hookCodes;
void errorHook(__glRenderContext *, GLenum code)
{
    hookCodes.push_back(code);
}

} // namespace

TEST(GLCommandTable, TableHas264SlotsInOrder)
{
    // The table has to be as large as 264 bare pointers, because it is read as an array of them
    // further down.
    static_assert(sizeof(__glCommandTable) == 264 * sizeof(void *));
    EXPECT_EQ(__GL_SLOT_CallList, 0);
    EXPECT_EQ(__GL_SLOT_Viewport, 263);
    // Every slot of the null table holds the empty procedure of its own type.
    int slots = 0;
// slots counts along the slot list, so a number that disagrees with its position fails: the third
// name listed must have the number 2.
#define CHECK_NOP(n)                                                                                                   \
    EXPECT_TRUE(__GL_IS_NOP(__glNullContextTable.n)) << #n;                                                            \
    EXPECT_EQ(__GL_SLOT_##n, slots) << #n;                                                                             \
    slots++;
    __GL_FOR_EACH_SLOT(CHECK_NOP)
#undef CHECK_NOP
    EXPECT_EQ(slots, 264);
    auto immed = reinterpret_cast<void (*const *)(void)>(&__glImmedTable);
    EXPECT_EQ(immed[0], reinterpret_cast<void (*)(void)>(&__glim_CallList));
    EXPECT_EQ(immed[263], reinterpret_cast<void (*)(void)>(&__glim_Viewport));
}

TEST(GLCommandTable, EveryDispatchedCallLandsInItsSlot)
{
    static __glCommandTable table;
    fillRecording(table);
    ContextPtr gc = newContext();
    gc->dispatch = &table;
    MakeCurrent current(gc.get());
    int count = 0;
// The list is emptied before each call and compared with a single entry, so a call that reaches no
// slot, the wrong slot or two slots fails.
#define GL_DISPATCHED(slot, call)                                                                                      \
    hits.clear();                                                                                                      \
    call;                                                                                                              \
    EXPECT_EQ(hits, std::vector<int>{slot}) << #call;                                                                  \
    count++;
// Direct commands do not go through the table, so they expand to nothing here.
#define GL_DIRECT(call)
#include "gl_calls.inc"
#undef GL_DISPATCHED
#undef GL_DIRECT
    // Catches a call left out of gl_calls.inc, which the macro alone could not notice.
    EXPECT_EQ(count, 264);
}

TEST(GLCommandTable, DirectCommandsWithoutContextRecordInvalidOperation)
{
    ASSERT_EQ(__gl.context, &__glNullContext);
    int count = 0;
// The first error sticks until it is cleared, so the code is reset before each call; otherwise one
// failure would show up in all later checks.
#define GL_DISPATCHED(slot, call)                                                                                      \
    __glNullContext.errorCode = GL_NO_ERROR;                                                                           \
    call;                                                                                                              \
    EXPECT_EQ(__glNullContext.errorCode, GLenum(GL_NO_ERROR)) << #call;
#define GL_DIRECT(call)                                                                                                \
    __glNullContext.errorCode = GL_NO_ERROR;                                                                           \
    call;                                                                                                              \
    EXPECT_EQ(__glNullContext.errorCode, GLenum(GL_INVALID_OPERATION)) << #call;                                       \
    count++;
#include "gl_calls.inc"
#undef GL_DISPATCHED
#undef GL_DIRECT
    EXPECT_EQ(count, 42);
    // The null context is shared by the whole program; a pending error would leak into later
    // tests.
    __glNullContext.errorCode = GL_NO_ERROR;
}

TEST(GLCommandTable, DirectCommandsRunWhileAListTableIsCurrent)
{
    // glGetError bypasses the dispatch table: it still reads the context.
    static __glCommandTable table;
    fillRecording(table);
    ContextPtr gc = newContext();
    gc->dispatch = &table;
    gc->errorCode = GL_INVALID_VALUE;
    MakeCurrent current(gc.get());
    hits.clear();
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(hits.empty());
}

TEST(GLContext, FirstErrorIsKeptAndHookSeesEveryError)
{
    ContextPtr gc = newContext();
    gc->procs.error = errorHook;
    hookCodes.clear();
    __glSetError(gc.get(), GL_INVALID_ENUM);
    __glSetError(gc.get(), GL_INVALID_VALUE);
    EXPECT_EQ(gc->errorCode, GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(hookCodes, (std::vector<GLenum>{GL_INVALID_ENUM, GL_INVALID_VALUE}));
}

TEST(GLContext, NullContextMeansCurrentContext)
{
    ContextPtr gc = newContext();
    MakeCurrent current(gc.get());
    __glSetError(nullptr, GL_STACK_OVERFLOW);
    EXPECT_EQ(gc->errorCode, GLenum(GL_STACK_OVERFLOW));
}

TEST(GLContext, CommandsInsideBeginEndRecordInvalidOperation)
{
    ContextPtr gc = newContext();
    gc->procs.vertexProc = __glRenderAliasedPoint1; // anything but the empty procedure: inside a primitive
    MakeCurrent current(gc.get());
    // 7 is a marker: the refused query must leave the output untouched.
    GLint value = 7;
    glGetIntegerv(GL_VIEWPORT, &value);
    EXPECT_EQ(gc->errorCode, GLenum(GL_INVALID_OPERATION));
    EXPECT_EQ(value, 7);
    // glGetError itself is refused inside glBegin/glEnd and returns 0.
    EXPECT_EQ(glGetError(), GLenum(0));
}

TEST(GLMemory, AllocationsAreZeroFilledAndSizeZeroIsNull)
{
    ContextPtr gc = newContext();
    auto *p = static_cast<unsigned char *>(__glMalloc(gc.get(), 64));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; i++) {
        EXPECT_EQ(p[i], 0);
    }
    __glFree(gc.get(), p);
    auto *q = static_cast<unsigned char *>(__glCalloc(gc.get(), 8, 8));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q[63], 0);
    q = static_cast<unsigned char *>(__glRealloc(gc.get(), q, 128));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(__glRealloc(gc.get(), q, 0), nullptr);
    EXPECT_EQ(__glMalloc(gc.get(), 0), nullptr);
    EXPECT_EQ(__glCalloc(gc.get(), 0, 4), nullptr);
    // The requests of size zero above returned null, yet they do not count as running out of
    // memory.
    EXPECT_EQ(gc->errorCode, GLenum(GL_NO_ERROR));
    __glFree(gc.get(), nullptr);
}

TEST(GLMemory, ExhaustionRecordsOutOfMemoryOnlyWhenNoErrorPending)
{
    ContextPtr gc = newContext();
    gc->procs.error = errorHook;
    hookCodes.clear();
    // 0x10000 * 0x10000 is 2^32, which wraps to 0 in 32 bits. Taken as size zero it would return
    // null with no error, so the error code is what proves that the product was checked.
    EXPECT_EQ(__glCalloc(gc.get(), 0x10000, 0x10000), nullptr); // beyond 32 bits
    EXPECT_EQ(gc->errorCode, GLenum(GL_OUT_OF_MEMORY));
    // With an error already pending, the second failure must not replace it, though the hook still
    // hears of both.
    gc->errorCode = GL_INVALID_ENUM;
    EXPECT_EQ(__glCalloc(gc.get(), 0x10000, 0x10000), nullptr);
    EXPECT_EQ(gc->errorCode, GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(hookCodes, (std::vector<GLenum>{GL_OUT_OF_MEMORY, GL_OUT_OF_MEMORY}));
}

// A software buffer that cannot be had, because its size is past what a
// buffer holds or because the heap refuses it (under a lowered address
// space limit, in a child process): GL_OUT_OF_MEMORY, an empty buffer, and
// a context that draws nothing into the drawable; the process goes on.
TEST(GLMemory, ASoftwareBufferThatCannotBeHadLeavesTheDrawableEmpty)
{
    struct Case {
        const char *what;
        GLint side;
        bool limited;
    } cases[] = {{"past 32 bits", 40000, false}, {"refused by the heap", 8192, true}};
    // At 4 bytes an element, side 40000 needs 6,400,000,000 bytes, more than 2^32. Side 8192 needs
    // 268,435,456 bytes (256 MiB), which fits in 32 bits but not in the 64 MiB of room the limit
    // leaves.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
#if defined(GLIMMORA_ASAN)
        if (c.limited) {
            continue; // the sanitizer's allocator ends the process where the heap refuses
        }
#endif
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ContextPtr gc = newContext();
            gc->drawableWidth = gc->drawableHeight = c.side;
            // Sets a clip box from the full size first, so that an empty box at the end is the
            // work of __glUpdateSoft and not of the zeroed record.
            __glComputeClipBox(gc.get());
            if (c.limited) {
                // What the process has now, and 64 MiB more.
                long pages = 0;
                // The first field of statm is the total size of the process in pages. With 5000
                // pages of 4096 bytes the limit becomes 20,480,000 + 67,108,864 = 87,588,864
                // bytes.
                if (FILE *f = std::fopen("/proc/self/statm", "r")) {
                    if (std::fscanf(f, "%ld", &pages) != 1) {
                        pages = 0;
                    }
                    std::fclose(f);
                }
                rlimit limit{};
                limit.rlim_cur = limit.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(64) << 20);
                if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) {
                    // Status 2 means the limit could not be set, 3 that a check below failed.
                    // _exit skips the exit handlers and stream buffers the child inherited from
                    // the test program.
                    _exit(2);
                }
            }
            __glDrawableRecord dr{};
            dr.width = dr.height = c.side;
            __glSoftMemory mem{};
            __glBufferHeader header{};
            header.elementSize = 4;
            header.context = gc.get();
            __glUpdateSoft(&dr, &mem, &header);
            const bool empty = header.base == nullptr && header.size == 0 && header.width == 0 && mem.size == 0;
            const bool nothingDrawn = gc->drawableWidth == 0 && gc->clipBox.x0 == gc->clipBox.x1;
            _exit(gc->errorCode == GL_OUT_OF_MEMORY && empty && nothingDrawn ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A child ended by a signal fails here too, as WIFEXITED is then false.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

TEST(GLMemoryDeathTest, FatalErrorsPrintAndAbort)
{
    // The %c shows that the arguments are formatted into the message, not just the text printed.
    EXPECT_DEATH(__glError(nullptr, "window system error%c", '.'), "KRV OpenGL Error: window system error\\.");
    EXPECT_DEATH(__glImplementationError(nullptr, "framestore type (%d) not supported.", 9),
                 "KRV OpenGL Implementation Error: framestore type \\(9\\) not supported\\.");
}
