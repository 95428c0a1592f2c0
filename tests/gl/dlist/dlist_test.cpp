// The display-list manager: name reservation, deletion, opening and closing,
// calling, nesting and the list base.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "dlist.h"
#include "glcontext.h"

namespace {

struct Current {
    __glRenderContext *gc;
    Current()
    {
        gc = static_cast<__glRenderContext *>(std::calloc(1, sizeof(__glRenderContext)));
        gc->dispatch = &__glImmedTable;
        gc->modes.rgbMode = GL_TRUE;
        gc->front.redScale = gc->front.greenScale = gc->front.blueScale = gc->front.alphaScale = 255.0f;
        __glCreateDirtyState(gc);
        __glSoftResetContext(gc);
        __gl.context = gc;
    }
    ~Current()
    {
        __gl.context = &__glNullContext;
        __glFreeListState(gc);
        __glFreePixelState(gc);
        __glFreeAlphaTest(gc);
        __glFreeDirtyState(gc);
        __glFreeEvaluatorState(gc);
        std::free(gc);
    }
};

// Counts executions of a list through a marker: each list records a
// glListBase(name) so that the last list run leaves its name as the base.
void defineMarker(GLuint name, GLenum mode = GL_COMPILE)
{
    glNewList(name, mode);
    glListBase(name);
    glEndList();
}

} // namespace

TEST(GLDisplayLists, ReservingAndDeletingNames)
{
    Current c;
    EXPECT_EQ(glGenLists(3), 1u);
    EXPECT_EQ(glGenLists(2), 4u);
    glDeleteLists(2, 1);
    EXPECT_FALSE(glIsList(2));
    EXPECT_TRUE(glIsList(1));
    EXPECT_TRUE(glIsList(3));
    EXPECT_EQ(glGenLists(1), 2u);
    // The ranges merged back into 1..5.
    const __glNameRanges *r = c.gc->lists.shared->ranges;
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->size(), 1u);
    EXPECT_EQ(r->begin()->first, 1u);
    EXPECT_EQ(r->begin()->second, 5u);
    EXPECT_TRUE(glIsList(5));
    EXPECT_FALSE(glIsList(6));
    EXPECT_EQ(glGenLists(0), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(glGenLists(-1), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    glDeleteLists(1, -1);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
}

TEST(GLDisplayLists, DeleteSplitsShortensAndRemovesRanges)
{
    Current c;
    ASSERT_EQ(glGenLists(10), 1u); // 1..10
    defineMarker(4);
    glDeleteLists(4, 3); // 1..3, 7..10
    EXPECT_EQ(__glLookupList(c.gc, 4), nullptr);
    EXPECT_TRUE(glIsList(3));
    EXPECT_FALSE(glIsList(5));
    EXPECT_TRUE(glIsList(7));
    glDeleteLists(0, 2); // from below: 2..3
    EXPECT_FALSE(glIsList(1));
    EXPECT_TRUE(glIsList(2));
    glDeleteLists(9, 100); // from above: 7..8
    EXPECT_TRUE(glIsList(8));
    EXPECT_FALSE(glIsList(9));
    glDeleteLists(7, 2); // whole range
    EXPECT_FALSE(glIsList(7));
    // A range wider than the hash table frees stored lists too.
    defineMarker(3000000);
    EXPECT_TRUE(glIsList(3000000));
    glDeleteLists(1, 0x7FFFFFFF);
    EXPECT_EQ(__glLookupList(c.gc, 3000000), nullptr);
    EXPECT_FALSE(glIsList(2));
}

TEST(GLDisplayLists, GenListsNearTheTopOfTheNameSpaceGivesZero)
{
    Current c;
    defineMarker(0x7FFFFFF0);
    // Names below the first range are not handed out; past it there is no
    // room for 100 names.
    EXPECT_EQ(glGenLists(100), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(glGenLists(15), 0x7FFFFFF1u);
}

TEST(GLDisplayLists, NewListChecks)
{
    Current c;
    glNewList(0, GL_COMPILE);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    glNewList(1, GL_RENDER);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    glNewList(1, GL_COMPILE);
    EXPECT_EQ(c.gc->dispatch, &__glLCompTable);
    glNewList(2, GL_COMPILE);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    EXPECT_EQ(c.gc->lists.currentList->name, 1u);
    glEndList();
    EXPECT_EQ(c.gc->dispatch, &__glImmedTable);
    EXPECT_TRUE(glIsList(1));
    glEndList();
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
}

TEST(GLDisplayLists, CompileRecordsAndCallRuns)
{
    Current c;
    defineMarker(7);
    EXPECT_EQ(c.gc->state.list.listBase, 0u); // GL_COMPILE does not execute
    glCallList(7);
    EXPECT_EQ(c.gc->state.list.listBase, 7u);
    defineMarker(8, GL_COMPILE_AND_EXECUTE);
    EXPECT_EQ(c.gc->state.list.listBase, 8u);
    // Calling an undefined name does nothing.
    glListBase(0);
    glCallList(99);
    EXPECT_EQ(c.gc->state.list.listBase, 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Many lists, far more than the table's first buckets, with names both
// consecutive and scattered: each is found as it was stored while the
// table grows, after a wide deletion and a narrow one, and once redefined;
// the deleted ones are gone.
TEST(GLDisplayLists, ManyListsAreFoundAsTheTableGrows)
{
    Current c;
    const GLuint n = 3000;
    const auto scattered = [](GLuint i) { return 1000000u + i * 4099u; };
    for (GLuint i = 1; i <= n; i++) {
        defineMarker(i);
        defineMarker(scattered(i));
    }
    EXPECT_GT(c.gc->lists.shared->hashSize, GLuint(__GL_DLIST_BUCKETS));
    const auto runs = [](GLuint name) {
        glListBase(0);
        glCallList(name);
        GLint base = 0;
        glGetIntegerv(GL_LIST_BASE, &base);
        return GLuint(base) == name;
    };
    GLuint found = 0;
    for (GLuint i = 1; i <= n; i++) {
        found += runs(i) + runs(scattered(i));
    }
    EXPECT_EQ(found, 2 * n);
    glDeleteLists(1001, 10000); // wider than the table: walked once
    glDeleteLists(1, 10);       // name by name
    defineMarker(20);
    GLuint kept = 0, gone = 0;
    for (GLuint i = 1; i <= n; i++) {
        const bool deleted = i > 1000 || i <= 10;
        (deleted ? gone : kept) += deleted ? !runs(i) && !glIsList(i) : runs(i) && runs(scattered(i));
    }
    EXPECT_EQ(gone, n - 990u);
    EXPECT_EQ(kept, 990u);
    EXPECT_EQ(c.gc->lists.shared->hashCount, n + 990u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Names reserved, stored and deleted in no order (as a program making and
// dropping one render cache at a time does) against a plain model of the
// reserved names: glGenLists hands out the first free block that follows a
// reserved name (none below the first), glIsList answers for every name,
// and the runs stay ordered and apart.
TEST(GLDisplayLists, ScatteredReservationsAgreeWithAModel)
{
    Current c;
    std::vector<bool> reserved(700, false);
    const auto modelGen = [&reserved](GLuint n) -> GLuint {
        GLuint at = 1;
        while (at < reserved.size() && !reserved[at]) {
            at++;
        }
        if (at == reserved.size()) {
            at = 1; // none reserved: from 1
        }
        for (; at + n < reserved.size(); at++) {
            bool free = at == 1 || reserved[at - 1];
            for (GLuint i = at; free && i < at + n; i++) {
                free = !reserved[i];
            }
            if (free) {
                for (GLuint i = at; i < at + n; i++) {
                    reserved[i] = true;
                }
                return at;
            }
        }
        return 0;
    };
    unsigned seed = 12345;
    const auto next = [&seed](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    const GLuint top = 600;
    for (int step = 0; step < 5000; step++) {
        const unsigned what = next(10);
        if (what < 4) {
            const GLsizei n = GLsizei(1 + (what == 0 ? next(5) : 0));
            const GLuint expected = modelGen(GLuint(n));
            if (expected == 0 || expected + GLuint(n) > top) {
                break; // (the model's names are few)
            }
            ASSERT_EQ(glGenLists(n), expected) << "step " << step;
        } else if (what < 7) {
            const GLuint name = 1 + next(top - 1);
            defineMarker(name);
            reserved[name] = true;
        } else {
            const GLuint name = 1 + next(top - 1), n = what == 9 ? 1 + next(20) : 1;
            glDeleteLists(name, GLsizei(n));
            for (GLuint i = name; i < name + n; i++) {
                reserved[i] = false;
            }
        }
        if (step % 50 == 0) {
            for (GLuint i = 0; i < reserved.size(); i++) {
                ASSERT_EQ(bool(glIsList(i)), bool(reserved[i])) << "name " << i << " at step " << step;
            }
            uint64_t last = 0;
            const __glNameRanges *runs = c.gc->lists.shared->ranges;
            for (const auto &run : runs ? *runs : __glNameRanges()) {
                ASSERT_GT(run.second, 0u);
                ASSERT_GT(uint64_t(run.first), last); // ordered, apart
                last = uint64_t(run.first) + run.second;
            }
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLDisplayLists, CallListsElementTypes)
{
    Current c;
    defineMarker(258 + 10);
    defineMarker(0x010203 + 10);
    defineMarker(5 + 10);
    glListBase(10);
    const GLubyte two[] = {0x01, 0x02};
    glCallLists(1, GL_2_BYTES, two);
    EXPECT_EQ(c.gc->state.list.listBase, 268u);
    glListBase(10);
    const GLubyte three[] = {0x01, 0x02, 0x03};
    glCallLists(1, GL_3_BYTES, three);
    EXPECT_EQ(c.gc->state.list.listBase, GLuint(0x010203 + 10));
    glListBase(10);
    const GLfloat f[] = {5.75f};
    glCallLists(1, GL_FLOAT, f);
    EXPECT_EQ(c.gc->state.list.listBase, 15u);
    glListBase(20);
    const GLbyte neg[] = {-5};
    glCallLists(1, GL_BYTE, neg);
    EXPECT_EQ(c.gc->state.list.listBase, 15u);
    glCallLists(1, GLenum(0x140A), f);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
    glCallLists(-1, GL_BYTE, neg);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
}

TEST(GLDisplayLists, CallListsSize)
{
    EXPECT_EQ(__glCallLists_size(3, GL_3_BYTES), 9);
    EXPECT_EQ(__glCallLists_size(3, GL_FLOAT), 12);
    EXPECT_EQ(__glCallLists_size(-1, GL_INT), -GLint(GL_INVALID_VALUE));
    EXPECT_EQ(__glCallLists_size(1, GLenum(0x140A)), -GLint(GL_INVALID_ENUM));
    // No 32-bit overflow for huge counts.
    EXPECT_LT(__glCallLists_size(0x7FFFFFFF, GL_4_BYTES), 0);
}

TEST(GLDisplayLists, SelfCallStopsAt64LevelsWithoutOverflow)
{
    Current c;
    glNewList(1, GL_COMPILE);
    glCallList(1);
    glEndList();
    glCallList(1);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    EXPECT_EQ(c.gc->lists.nesting, 0);
    // The same through glCallLists records.
    glNewList(2, GL_COMPILE);
    const GLuint self[] = {2};
    glCallLists(1, GL_UNSIGNED_INT, self);
    glEndList();
    glCallList(2);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
}

TEST(GLDisplayLists, NestingOf64IsAllowed)
{
    Current c;
    // List k calls list k+1; list 64 marks.  64 levels in all.
    for (GLuint k = 1; k < 64; k++) {
        glNewList(k, GL_COMPILE);
        glCallList(k + 1);
        glEndList();
    }
    defineMarker(64);
    glCallList(1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(c.gc->state.list.listBase, 64u);
    // One more level fails.
    glListBase(0);
    glNewList(100, GL_COMPILE);
    glCallList(1);
    glEndList();
    glCallList(100);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    EXPECT_EQ(c.gc->state.list.listBase, 0u);
}

TEST(GLDisplayLists, RedefiningWhileExecutingRunsTheOldDefinition)
{
    Current c;
    defineMarker(5);
    glListBase(0);
    glNewList(5, GL_COMPILE_AND_EXECUTE);
    glCallList(5); // runs the old list 5
    EXPECT_EQ(c.gc->state.list.listBase, 5u);
    glListBase(1);
    glEndList();
    glListBase(0);
    glCallList(5); // the new definition: calls old... now itself: nested
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
}

TEST(GLDisplayLists, CompileErrorIsRaisedWhenTheListRuns)
{
    Current c;
    glNewList(3, GL_COMPILE);
    glCallLists(-2, GL_BYTE, nullptr);
    glEndList();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glCallList(3);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
}

TEST(GLDisplayLists, LongListsGrowAndAreTrimmed)
{
    Current c;
    glNewList(9, GL_COMPILE);
    for (int i = 0; i < 2000; i++) {
        glListBase(GLuint(i));
    }
    glEndList();
    __glDisplayList *l = __glLookupList(c.gc, 9);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->data->used, 2000u * 8u);
    EXPECT_EQ(l->data->capacity, l->data->used);
    glCallList(9);
    EXPECT_EQ(c.gc->state.list.listBase, 1999u);
}

// The size query follows the list being compiled and reads 0 when no
// list is open, also while a list runs.
TEST(GLDisplayLists, SizeOfTheOpenListIsQueried)
{
    Current c;
    GLint size = -1;
    glGetIntegerv(GL_LIST_SIZE_KRV, &size);
    EXPECT_EQ(size, 0);
    glNewList(9, GL_COMPILE_AND_EXECUTE);
    glGetIntegerv(GL_LIST_SIZE_KRV, &size);
    EXPECT_EQ(size, 0);
    for (int i = 0; i < 2000; i++) {
        glListBase(GLuint(i));
    }
    glGetIntegerv(GL_LIST_SIZE_KRV, &size);
    EXPECT_EQ(size, 2000 * 8);
    glEndList();
    glGetIntegerv(GL_LIST_SIZE_KRV, &size);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLDisplayLists, SharedStoreIsCountedAndFreedLast)
{
    Current a;
    defineMarker(11);
    auto *b = static_cast<__glRenderContext *>(std::calloc(1, sizeof(__glRenderContext)));
    __glSoftResetContext(b);
    __glFreeListState(b);
    b->lists.shared = __glShareListSharedState(a.gc);
    EXPECT_EQ(a.gc->lists.shared->refcount, 2);
    EXPECT_NE(__glLookupList(b, 11), nullptr);
    __glFreeListState(b);
    EXPECT_EQ(a.gc->lists.shared->refcount, 1);
    EXPECT_NE(__glLookupList(a.gc, 11), nullptr);
    __glFreePixelState(b);
    __glFreeAlphaTest(b);
    __glFreeEvaluatorState(b);
    std::free(b);
}

// A kept list belongs to no context: made in one, called in another after
// the first is gone, and freed with no context current.
TEST(GLKeptLists, OutliveTheContextTheyWereMadeIn)
{
    GLkeptListKRV *kept = nullptr;
    {
        Current c;
        ASSERT_TRUE(glNewKeptListKRV());
        glListBase(7);
        glNormal3f(0.0f, 1.0f, 0.0f);
        kept = glEndKeptListKRV();
        ASSERT_NE(kept, nullptr);
        // Compiled only: nothing of it ran.
        GLint base = -1;
        glGetIntegerv(GL_LIST_BASE, &base);
        EXPECT_EQ(base, 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    {
        Current c;
        glCallKeptListKRV(kept);
        GLint base = -1;
        glGetIntegerv(GL_LIST_BASE, &base);
        EXPECT_EQ(base, 7);
        GLfloat n[3] = {0, 0, 0};
        glGetFloatv(GL_CURRENT_NORMAL, n);
        EXPECT_EQ(n[1], 1.0f);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    glDeleteKeptListKRV(kept);
    glDeleteKeptListKRV(nullptr);
    // With no context, none is opened.
    EXPECT_FALSE(glNewKeptListKRV());
    EXPECT_EQ(glEndKeptListKRV(), nullptr);
}

// Made while a list is compiled, a kept list interrupts it (nothing it
// holds is compiled into that list or run), and the list goes on where it
// stood; called inside a list, its records are copied in: the list draws
// them after the kept list is gone.
TEST(GLKeptLists, MadeAndCalledWhileAListIsCompiled)
{
    Current c;
    GLint base = -1;
    glNewList(1, GL_COMPILE_AND_EXECUTE);
    glListBase(3);
    ASSERT_TRUE(glNewKeptListKRV());
    glListBase(5);
    GLkeptListKRV *kept = glEndKeptListKRV();
    ASSERT_NE(kept, nullptr);
    glGetIntegerv(GL_LIST_BASE, &base);
    EXPECT_EQ(base, 3);
    GLint index = 0;
    glGetIntegerv(GL_LIST_INDEX, &index);
    EXPECT_EQ(index, 1);
    glCallKeptListKRV(kept); // compiled and run
    glGetIntegerv(GL_LIST_BASE, &base);
    EXPECT_EQ(base, 5);
    glListBase(9);
    glEndList();
    glDeleteKeptListKRV(kept);
    glListBase(0);
    glCallList(1);
    glGetIntegerv(GL_LIST_BASE, &base);
    EXPECT_EQ(base, 9);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // In a list compiled only, a kept list's call is compiled, not run.
    ASSERT_TRUE(glNewKeptListKRV());
    glListBase(11);
    kept = glEndKeptListKRV();
    glListBase(0);
    glNewList(3, GL_COMPILE);
    glCallKeptListKRV(kept);
    glEndList();
    glGetIntegerv(GL_LIST_BASE, &base);
    EXPECT_EQ(base, 0);
    glDeleteKeptListKRV(kept);
    glCallList(3);
    glGetIntegerv(GL_LIST_BASE, &base);
    EXPECT_EQ(base, 11);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Called by reference in a list being compiled, a kept list is run where
// the list is compiled and executed, and called again at each replay, the
// list holding a call of a few bytes whatever the kept list holds (so that
// what the kept list does at the replay is what it does then).
TEST(GLKeptLists, CalledByReferenceWhileAListIsCompiled)
{
    Current c;
    ASSERT_TRUE(glNewKeptListKRV());
    glListBase(7);
    for (int i = 0; i < 200; i++) {
        glNormal3f(0.0f, 0.0f, 1.0f);
    }
    GLkeptListKRV *kept = glEndKeptListKRV();
    ASSERT_NE(kept, nullptr);
    glListBase(0);
    glNewList(5, GL_COMPILE_AND_EXECUTE);
    glCallKeptListRefKRV(kept);
    GLint base = -1, bytes = 0;
    glGetIntegerv(GL_LIST_BASE, &base);
    EXPECT_EQ(base, 7);
    glGetIntegerv(GL_LIST_SIZE_KRV, &bytes);
    EXPECT_LE(bytes, 16);
    glListBase(1);
    glEndList();
    glCallList(5);
    glGetIntegerv(GL_LIST_BASE, &base);
    EXPECT_EQ(base, 1);
    // Compiled only, nothing runs; outside a list it runs as
    // glCallKeptListKRV does.
    glListBase(0);
    glNewList(6, GL_COMPILE);
    glCallKeptListRefKRV(kept);
    glEndList();
    glGetIntegerv(GL_LIST_BASE, &base);
    EXPECT_EQ(base, 0);
    glCallList(6);
    glGetIntegerv(GL_LIST_BASE, &base);
    EXPECT_EQ(base, 7);
    glListBase(0);
    glCallKeptListRefKRV(kept);
    glGetIntegerv(GL_LIST_BASE, &base);
    EXPECT_EQ(base, 7);
    glDeleteLists(5, 2);
    glDeleteKeptListKRV(kept);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A kept list is ended by glEndKeptListKRV only, one at a time, and no
// named list opens inside it.
TEST(GLKeptLists, OpeningAndEndingErrors)
{
    Current c;
    EXPECT_EQ(glEndKeptListKRV(), nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    ASSERT_TRUE(glNewKeptListKRV());
    EXPECT_FALSE(glNewKeptListKRV());
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    glEndList();
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    glNewList(4, GL_COMPILE);
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    glListBase(2);
    GLkeptListKRV *kept = glEndKeptListKRV();
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(glIsList(4));
    glCallKeptListKRV(kept);
    GLint base = -1;
    glGetIntegerv(GL_LIST_BASE, &base);
    EXPECT_EQ(base, 2);
    glDeleteKeptListKRV(kept);
    // Inside glBegin/glEnd none opens.
    glBegin(GL_POINTS);
    EXPECT_FALSE(glNewKeptListKRV());
    glEnd();
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
}

namespace {

// The name of the list being compiled (0: none), and the list base.
GLint listIndex()
{
    GLint index = -1;
    glGetIntegerv(GL_LIST_INDEX, &index);
    return index;
}

GLint listBase()
{
    GLint base = -1;
    glGetIntegerv(GL_LIST_BASE, &base);
    return base;
}

} // namespace

// A list bounded by glListLimitKRV holds up to its limit; the record that
// would take it past is still executed, and the list is dropped there:
// nothing is stored (what the name held before stays, the name stays
// reserved), the commands that follow are executed only, and glEndList
// has no list to end. A limit below what a list holds drops it at once; one
// given for a name not being compiled does nothing.
TEST(GLListLimits, AListPastItsLimitIsDroppedWhereItStands)
{
    Current c;
    const GLuint name = glGenLists(1);
    defineMarker(name);
    glNewList(name, GL_COMPILE_AND_EXECUTE);
    glListLimitKRV(name + 1, 0);
    glListLimitKRV(name, 100 * 8);
    for (GLuint i = 1; i <= 100; i++) {
        glListBase(i);
    }
    EXPECT_EQ(listIndex(), GLint(name));
    GLint size = 0;
    glGetIntegerv(GL_LIST_SIZE_KRV, &size);
    EXPECT_EQ(size, 100 * 8) << "up to its limit";
    glListBase(101);
    EXPECT_EQ(listIndex(), 0) << "dropped past its limit";
    EXPECT_EQ(listBase(), 101) << "the command that passed it ran";
    EXPECT_EQ(c.gc->dispatch, &__glImmedTable);
    glListBase(102);
    EXPECT_EQ(listBase(), 102);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glEndList();
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    EXPECT_TRUE(glIsList(name));
    glCallList(name);
    EXPECT_EQ(listBase(), GLint(name)) << "the list stored before stays";

    // Lowered below what it holds, or to 0: dropped at once; a name
    // compiled anew after that has no bound.
    glNewList(name, GL_COMPILE);
    glListBase(7);
    glListBase(8);
    glListLimitKRV(name, 8);
    EXPECT_EQ(listIndex(), 0);
    glNewList(name, GL_COMPILE);
    glListLimitKRV(name, 0);
    EXPECT_EQ(listIndex(), 0) << "empty";
    glNewList(name, GL_COMPILE);
    for (GLuint i = 0; i < 1000; i++) {
        glListBase(i);
    }
    glEndList();
    glCallList(name);
    EXPECT_EQ(listBase(), 999);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A bounded list takes no more memory than its limit and the reserve for
// its next record, however it grows; a lower limit gives back what it had
// taken beyond that.
TEST(GLListLimits, ABoundedListTakesNoMoreThanItsLimit)
{
    Current c;
    const GLuint limit = 100000;
    glNewList(3, GL_COMPILE);
    glListLimitKRV(3, limit);
    size_t most = 0;
    for (GLuint i = 0; listIndex() == 3 && i < limit / 4; i++) {
        glListBase(i);
        if (c.gc->lists.currentList != nullptr && c.gc->lists.currentList->data->capacity > most) {
            most = c.gc->lists.currentList->data->capacity;
        }
    }
    EXPECT_EQ(listIndex(), 0) << "dropped past its limit";
    EXPECT_LE(most, size_t(limit) + __GL_DLIST_RESERVE);
    EXPECT_GE(most, size_t(limit));

    glNewList(4, GL_COMPILE);
    for (GLuint i = 0; i < 20000; i++) {
        glListBase(i);
    }
    ASSERT_GT(c.gc->lists.currentList->data->capacity, 20000u * 8u);
    glListLimitKRV(4, 20000 * 8);
    EXPECT_EQ(c.gc->lists.currentList->data->capacity, 20000u * 8u + __GL_DLIST_RESERVE);
    glEndList();
    glListBase(0);
    glCallList(4);
    EXPECT_EQ(listBase(), 19999) << "what it held kept";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The list a kept list's compilation interrupts may be dropped meanwhile:
// it is not taken up again, and what follows the kept list is executed.
TEST(GLListLimits, AListUnderAKeptListIsDropped)
{
    Current c;
    glNewList(6, GL_COMPILE_AND_EXECUTE);
    ASSERT_TRUE(glNewKeptListKRV());
    glListLimitKRV(6, 0);
    glListBase(4);
    GLkeptListKRV *kept = glEndKeptListKRV();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(listIndex(), 0);
    glListBase(3);
    EXPECT_EQ(listBase(), 3) << "executed after the kept list";
    glCallKeptListKRV(kept);
    EXPECT_EQ(listBase(), 4);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glEndList();
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    EXPECT_FALSE(glIsList(6));
    glDeleteKeptListKRV(kept);
}
