// The context conventions, the command table and entry points, GL memory.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <memory>
#include <utility>
#include <vector>

#include "glcontext.h"

#ifndef KRVGL_OWN_GL_HEADER
#error "the system's GL header was included instead of the library's own"
#endif

namespace {

std::vector<int> hits;

// A procedure of slot K's own type that records K.
template <int K, typename T>
struct Recorder;
template <int K, typename R, typename... A>
struct Recorder<K, R (*)(A...)> {
    static R record(A...)
    {
        hits.push_back(K);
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
    gc->procs.vertexProc = __GL_NOP(__glVertexProc);
    return ContextPtr(gc);
}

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
    static_assert(sizeof(__glCommandTable) == 264 * sizeof(void *));
    EXPECT_EQ(__GL_SLOT_CallList, 0);
    EXPECT_EQ(__GL_SLOT_Viewport, 263);
    // Every slot of the null table holds the empty procedure of its own type.
    int slots = 0;
#define CHECK_NOP(n)                                               \
    EXPECT_TRUE(__GL_IS_NOP(__glNullContextTable.n)) << #n;        \
    EXPECT_EQ(__GL_SLOT_##n, slots) << #n;                         \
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
#define GL_DISPATCHED(slot, call)                         \
    hits.clear();                                         \
    call;                                                 \
    EXPECT_EQ(hits, std::vector<int>{slot}) << #call;     \
    count++;
#define GL_DIRECT(call)
#include "gl_calls.inc"
#undef GL_DISPATCHED
#undef GL_DIRECT
    EXPECT_EQ(count, 264);
}

TEST(GLCommandTable, DirectCommandsWithoutContextRecordInvalidOperation)
{
    ASSERT_EQ(__gl.context, &__glNullContext);
    int count = 0;
#define GL_DISPATCHED(slot, call)                          \
    __glNullContext.errorCode = GL_NO_ERROR;               \
    call;                                                  \
    EXPECT_EQ(__glNullContext.errorCode, GLenum(GL_NO_ERROR)) << #call;
#define GL_DIRECT(call)                                                      \
    __glNullContext.errorCode = GL_NO_ERROR;                                 \
    call;                                                                    \
    EXPECT_EQ(__glNullContext.errorCode, GLenum(GL_INVALID_OPERATION)) << #call; \
    count++;
#include "gl_calls.inc"
#undef GL_DISPATCHED
#undef GL_DIRECT
    EXPECT_EQ(count, 42);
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
    gc->procs.vertexProc = __glRenderAliasedPoint1;  // anything but the empty procedure: inside a primitive
    MakeCurrent current(gc.get());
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
    EXPECT_EQ(gc->errorCode, GLenum(GL_NO_ERROR));
    __glFree(gc.get(), nullptr);
}

TEST(GLMemory, ExhaustionRecordsOutOfMemoryOnlyWhenNoErrorPending)
{
    ContextPtr gc = newContext();
    gc->procs.error = errorHook;
    hookCodes.clear();
    EXPECT_EQ(__glCalloc(gc.get(), 0x10000, 0x10000), nullptr);  // beyond 32 bits
    EXPECT_EQ(gc->errorCode, GLenum(GL_OUT_OF_MEMORY));
    gc->errorCode = GL_INVALID_ENUM;
    EXPECT_EQ(__glCalloc(gc.get(), 0x10000, 0x10000), nullptr);
    EXPECT_EQ(gc->errorCode, GLenum(GL_INVALID_ENUM));
    EXPECT_EQ(hookCodes, (std::vector<GLenum>{GL_OUT_OF_MEMORY, GL_OUT_OF_MEMORY}));
}

TEST(GLMemoryDeathTest, FatalErrorsPrintAndAbort)
{
    EXPECT_DEATH(__glError(nullptr, "window system error%c", '.'), "KRV OpenGL Error: window system error\\.");
    EXPECT_DEATH(__glImplementationError(nullptr, "framestore type (%d) not supported.", 9),
                 "KRV OpenGL Implementation Error: framestore type \\(9\\) not supported\\.");
}
