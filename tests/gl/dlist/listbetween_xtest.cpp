// The table of the commands that may come between kept runs or inside a
// list skipped whole (listbetween.h) against what reads it: a command of
// each row, and of a few commands the table leaves out, as a list records
// it.  The keeping takes just what each command's row lets it take; what a
// command the keeping takes sets, take and put give back; a list of a
// command and a run is skipped whole just where the table lets it be, and
// leaves what its replay leaves.
#include <gtest/gtest.h>

#include "GLWindow64.h"
#include "RunsFoundAt.h"
#include "dlist.h"
#include "listhidden.h"

#include <cstddef>
#include <cstring>
#include <string>

using xtest::Window64;

namespace listbetween_test {

using listrun::between::Between;
using listrun::between::Command;
using listrun::between::kByOpcode;
using listrun::between::kCommands;
using listrun::between::Whole;

constexpr GLuint kEmptyList = 900, kSampleList = 901;

// What the keeping does with a command met while runs are held.
enum Kept {
    kFlushes,         // draws the held runs first
    kKept,            // keeps them, the snapshot to be taken again
    kKeptInModelview, // so, in the modelview matrix mode only
    kKeptWaiting,     // so, and the validation of what it sets waits (colour material off)
    kKeptUntouched,   // keeps them, the snapshot standing (it runs a list)
};

// Where a list skipped whole holds the command, around its run: alone,
// inside a matrix pushed and popped, as the push before the run's pop or
// as the pop after a push.
enum Frame { kAlone, kPushed, kOpening, kClosing };

struct Sample {
    const char *what;
    GLuint op;
    void (*issue)();
    void (*setUp)(); // what comes before it (may be null)
    Kept kept;
    bool whole;   // a list of it and a run is skipped whole
    bool changes; // it changes the state it finds (after setUp; the stack depth too)
    Frame frame;
};

// An empty kept list (kept for the whole run: kept lists belong to no
// context).
const GLkeptListKRV *emptyKept()
{
    static GLkeptListKRV *kept = nullptr;
    if (!kept && glNewKeptListKRV()) {
        kept = glEndKeptListKRV();
    }
    return kept;
}

void pushedAndMoved()
{
    glPushMatrix();
    glTranslatef(3.0f, -2.0f, 0.5f);
}

// clang-format off
const Sample kSamples[] = {
    {"glCallList", __GL_OP_CallList, [] { glCallList(kEmptyList); }, nullptr, kKeptUntouched, false, false, kAlone},
    {"glCallKeptListRefKRV", __GL_OP_CALL_KEPT, [] { glCallKeptListRefKRV(emptyKept()); }, nullptr, kKeptUntouched,
     false, false, kAlone},
    {"glMaterialf", __GL_OP_Materialf, [] { glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 70.0f); }, nullptr,
     kKeptWaiting, true, true, kAlone},
    {"glMaterialfv", __GL_OP_Materialfv,
     [] {
         const GLfloat v[4] = {0.1f, 0.2f, 0.3f, 0.4f};
         glMaterialfv(GL_BACK, GL_DIFFUSE, v);
     },
     nullptr, kKeptWaiting, true, true, kAlone},
    {"glColor3f", __GL_OP_Color3f, [] { glColor3f(0.25f, 0.5f, 0.75f); }, nullptr, kKept, true, true, kAlone},
    {"glColor4f", __GL_OP_Color4f, [] { glColor4f(0.25f, 0.5f, 0.75f, 0.125f); }, nullptr, kKept, true, true, kAlone},
    {"glNormal3f", __GL_OP_Normal3f, [] { glNormal3f(0.6f, 0.0f, 0.8f); }, nullptr, kFlushes, true, true, kAlone},
    {"glFrontFace", __GL_OP_FrontFace, [] { glFrontFace(GL_CW); }, nullptr, kKept, true, true, kAlone},
    {"glCullFace", __GL_OP_CullFace, [] { glCullFace(GL_FRONT); }, nullptr, kKept, true, true, kAlone},
    {"glLightModeli two-sided", __GL_OP_LightModeli, [] { glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1); }, nullptr,
     kKept, true, true, kAlone},
    {"glLightModeli local viewer", __GL_OP_LightModeli, [] { glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1); }, nullptr,
     kFlushes, true, true, kAlone},
    {"glEnable culling", __GL_OP_Enable, [] { glEnable(GL_CULL_FACE); }, nullptr, kKept, true, true, kAlone},
    {"glEnable normalizing", __GL_OP_Enable, [] { glEnable(GL_NORMALIZE); }, nullptr, kFlushes, false, true, kAlone},
    {"glDisable culling", __GL_OP_Disable, [] { glDisable(GL_CULL_FACE); }, [] { glEnable(GL_CULL_FACE); }, kKept,
     true, true, kAlone},
    {"glDisable dithering", __GL_OP_Disable, [] { glDisable(GL_DITHER); }, nullptr, kFlushes, false, true, kAlone},
    {"glPushMatrix", __GL_OP_PushMatrix, [] { glPushMatrix(); }, nullptr, kKeptInModelview, true, true, kOpening},
    {"glPopMatrix", __GL_OP_PopMatrix, [] { glPopMatrix(); }, pushedAndMoved, kKeptInModelview, true, true, kClosing},
    {"glTranslatef", __GL_OP_Translatef, [] { glTranslatef(1.0f, 2.0f, 0.25f); }, nullptr, kKeptInModelview, true,
     true, kPushed},
    {"glScalef", __GL_OP_Scalef, [] { glScalef(2.0f, 0.5f, 1.5f); }, nullptr, kKeptInModelview, true, true, kPushed},
    {"glRotatef", __GL_OP_Rotatef, [] { glRotatef(30.0f, 0.0f, 0.0f, 1.0f); }, nullptr, kKeptInModelview, false,
     true, kPushed},
    {"glTexCoord2f", __GL_OP_TexCoord2f, [] { glTexCoord2f(0.5f, 0.25f); }, nullptr, kFlushes, false, true, kAlone},
    {"glColor3ub", __GL_OP_Color3ub, [] { glColor3ub(10, 20, 30); }, nullptr, kFlushes, false, true, kAlone},
    {"glLoadIdentity", __GL_OP_LoadIdentity, [] { glLoadIdentity(); }, nullptr, kFlushes, false, true, kAlone},
    {"glMatrixMode", __GL_OP_MatrixMode, [] { glMatrixMode(GL_TEXTURE); }, nullptr, kFlushes, false, true, kAlone},
};
// clang-format on

__glRenderContext *current()
{
    return __gl.context;
}

// What a list replay or a snapshot may change: the state's groups, the
// modelview matrix stack's top and its depth.
struct Captured {
    __glContextState state;
    __glTransform top;
    std::ptrdiff_t depth;
};

Captured capture()
{
    const __glRenderContext *gc = current();
    Captured c;
    std::memcpy(static_cast<void *>(&c.state), &gc->state, sizeof c.state);
    std::memcpy(static_cast<void *>(&c.top), gc->transform.modelviewTop, sizeof c.top);
    c.depth = gc->transform.modelviewTop - gc->transform.modelviewStack;
    return c;
}

// The parts of two captures that differ, by name ("" where none does).
std::string differences(const Captured &a, const Captured &b)
{
    struct Group {
        const char *name;
        size_t offset, size;
    };
#define LISTBETWEEN_GROUP(g)                                                                                           \
    {                                                                                                                  \
#g, offsetof(__glContextState, g), sizeof(__glContextState::g)                                                 \
    }
    const Group groups[] = {
        LISTBETWEEN_GROUP(enables), LISTBETWEEN_GROUP(hints),     LISTBETWEEN_GROUP(viewport),
        LISTBETWEEN_GROUP(scissor), LISTBETWEEN_GROUP(transform), LISTBETWEEN_GROUP(point),
        LISTBETWEEN_GROUP(line),    LISTBETWEEN_GROUP(polygon),   LISTBETWEEN_GROUP(polygonStipple),
        LISTBETWEEN_GROUP(pixel),   LISTBETWEEN_GROUP(texture),   LISTBETWEEN_GROUP(light),
        LISTBETWEEN_GROUP(fog),     LISTBETWEEN_GROUP(stencil),   LISTBETWEEN_GROUP(depth),
        LISTBETWEEN_GROUP(accum),   LISTBETWEEN_GROUP(raster),    LISTBETWEEN_GROUP(evaluator),
        LISTBETWEEN_GROUP(list),    LISTBETWEEN_GROUP(current),
    };
#undef LISTBETWEEN_GROUP
    std::string out;
    const auto *pa = reinterpret_cast<const unsigned char *>(&a.state);
    const auto *pb = reinterpret_cast<const unsigned char *>(&b.state);
    for (const Group &g : groups) {
        if (std::memcmp(pa + g.offset, pb + g.offset, g.size) != 0) {
            out += std::string(" state.") + g.name;
        }
    }
    if (std::memcmp(&a.top, &b.top, sizeof a.top) != 0) {
        out += " modelview";
    }
    if (a.depth != b.depth) {
        out += " depth";
    }
    return out;
}

// The state every case starts from: what the samples set, otherwise.
void startingState()
{
    GLint depth = 0;
    glMatrixMode(GL_MODELVIEW);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    for (; depth > 1; depth--) {
        glPopMatrix();
    }
    glLoadIdentity();
    glTranslatef(0.5f, 0.25f, 0.0f);
    glColor4f(0.9f, 0.8f, 0.7f, 0.6f);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord4f(0.1f, 0.2f, 0.0f, 1.0f);
    const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 10.0f);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
    glDisable(GL_NORMALIZE);
    glEnable(GL_DITHER);
}

void setUp(const Sample &s)
{
    startingState();
    if (s.setUp) {
        s.setUp();
    }
}

// The list's records and their end.
const GLubyte *recordsOf(GLuint name, const GLubyte **end = nullptr)
{
    const __glDisplayList *list = __glLookupList(current(), name);
    if (!list || !list->data) {
        return nullptr;
    }
    const GLubyte *base = __GL_LIST_BYTES(list->data);
    if (end) {
        *end = base + list->data->used;
    }
    return base;
}

// The sample's command, recorded alone in kSampleList; its record.
const GLubyte *recorded(const Sample &s)
{
    glNewList(kSampleList, GL_COMPILE);
    s.issue();
    glEndList();
    const GLubyte *pc = recordsOf(kSampleList);
    return pc && listrun::word(pc) == s.op ? pc : nullptr;
}

struct Fixture {
    Window64 w;
    Fixture()
    {
        glNewList(kEmptyList, GL_COMPILE);
        glEndList();
    }
};

// Nearest-first drawing off while it lives (a list's marks are taken for
// its skips only where its replay keeps no runs).
struct DeferralOff {
    DeferralOff() { __glSetListRunDeferral(GL_FALSE); }
    DeferralOff(const DeferralOff &) = delete;
    DeferralOff &operator=(const DeferralOff &) = delete;
    ~DeferralOff() { __glSetListRunDeferral(GL_TRUE); }
};

// The keeping (keepsRuns) takes a command just where the samples say, the
// commands of every row among them: each row has a sample, each command the
// keeping takes has a row, and a command of no row is never taken.
TEST(ListBetweenTable, TheKeepingTakesJustWhatEachCommandsRowLets)
{
    Fixture f;
    ASSERT_TRUE(f.w.made);
    __glRenderContext *gc = current();
    for (const Command &c : kCommands) {
        bool sampled = false;
        for (const Sample &s : kSamples) {
            sampled = sampled || s.op == c.op;
        }
        EXPECT_TRUE(sampled) << "opcode " << c.op << " has a row but no sample";
    }
    for (const Sample &s : kSamples) {
        SCOPED_TRACE(s.what);
        const GLubyte *pc = recorded(s);
        ASSERT_NE(pc, nullptr);
        glMatrixMode(GL_MODELVIEW);
        bool touches = false, waits = false;
        const bool kept = listrun::deferral::keepsRuns(gc, s.op, pc + 4, touches, waits);
        EXPECT_EQ(kept, s.kept != kFlushes);
        if (kept) {
            EXPECT_EQ(touches, s.kept != kKeptUntouched);
            EXPECT_EQ(waits, s.kept == kKeptWaiting);
            EXPECT_NE(kByOpcode.at[s.op].between, Between::kNo);
        }
        glEnable(GL_COLOR_MATERIAL);
        EXPECT_EQ(listrun::deferral::keepsRuns(gc, s.op, pc + 4, touches, waits), kept);
        EXPECT_FALSE(waits);
        glDisable(GL_COLOR_MATERIAL);
        glMatrixMode(GL_PROJECTION);
        EXPECT_EQ(listrun::deferral::keepsRuns(gc, s.op, pc + 4, touches, waits), kept && s.kept != kKeptInModelview);
        glMatrixMode(GL_MODELVIEW);
    }
    const GLubyte none[16] = {};
    for (GLuint op = 0; op < __GL_LIST_OPCODES; op++) {
        if (kByOpcode.at[op].between == Between::kNo) {
            bool touches, waits;
            EXPECT_FALSE(listrun::deferral::keepsRuns(gc, op, none, touches, waits)) << "opcode " << op;
        }
    }
}

// Whatever a command the keeping takes sets, or a run leaves (the current
// normal and texture coordinates), a snapshot taken before it puts back:
// the state as it was, set, taken, changed by the command's record, put.
// Each row's record is as long as the table says.
TEST(ListBetweenTable, WhatTheKeptCommandsSetSnapshotsPutBack)
{
    Fixture f;
    ASSERT_TRUE(f.w.made);
    __glRenderContext *gc = current();
    for (const Sample &s : kSamples) {
        SCOPED_TRACE(s.what);
        const GLubyte *pc = recorded(s);
        ASSERT_NE(pc, nullptr);
        setUp(s);
        bool touches, waits;
        const bool held = listrun::deferral::keepsRuns(gc, s.op, pc + 4, touches, waits) || s.op == __GL_OP_Normal3f ||
                          s.op == __GL_OP_TexCoord2f;
        const Captured before = capture();
        listrun::deferral::Snapshot n;
        listrun::between::take(gc, n);
        const size_t length = listrun::executeRecord(gc, pc, s.op);
        const Command &c = kByOpcode.at[s.op];
        if (c.whole != Whole::kNo) {
            const GLubyte *end = nullptr;
            recordsOf(kSampleList, &end);
            EXPECT_EQ(listrun::between::recordLength(c, pc + 4, end), length);
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_EQ(differences(before, capture()).empty(), !s.changes);
        if (held) {
            listrun::between::put(gc, n);
            const Captured after = capture();
            EXPECT_EQ(differences(before, Captured{after.state, after.top, before.depth}), "");
        }
    }
}

// A list of a command and a run beyond the view is skipped whole just where
// the samples say, the whole skip reading the table; skipped, it leaves the
// state as its replay does.
TEST(ListBetweenTable, AListSkippedWholeLeavesWhatItsReplayLeaves)
{
    const RunsFoundAt foundAtFirst(1);
    const DeferralOff deferralOff;
    Fixture f;
    ASSERT_TRUE(f.w.made);
    __glRenderContext *gc = current();
    constexpr GLuint kList = 910;
    for (const Sample &s : kSamples) {
        SCOPED_TRACE(s.what);
        glNewList(kList, GL_COMPILE);
        if (s.frame == kPushed || s.frame == kClosing) {
            glPushMatrix();
        }
        s.issue();
        glBegin(GL_TRIANGLES);
        glNormal3f(0.0f, 1.0f, 0.0f);
        glVertex3f(1000.0f, 0.0f, 0.0f);
        glVertex3f(1010.0f, 0.0f, 0.0f);
        glVertex3f(1000.0f, 10.0f, 0.0f);
        glEnd();
        if (s.frame == kPushed || s.frame == kOpening) {
            glPopMatrix();
        }
        glEndList();
        // Its runs found, its records looked at, its marks taken.
        for (int i = 0; i < 3; i++) {
            setUp(s);
            glCallList(kList);
        }
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const __glDisplayList *list = __glLookupList(gc, kList);
        ASSERT_TRUE(list && list->runs && list->runs->complete);
        EXPECT_EQ(list->runs->whole != nullptr, s.whole);
        if (!s.whole || !list->runs->whole) {
            continue;
        }
        const GLubyte *end = nullptr;
        const GLubyte *base = recordsOf(kList, &end);
        setUp(s);
        const Captured start = capture();
        listrun::RunLook look;
        bool tested = false;
        EXPECT_EQ(listrun::whole::before(gc, list->runs, base, end, look, tested), listrun::whole::kSkipped);
        const Captured skipped = capture();
        __glSetListWholeSkip(GL_FALSE);
        setUp(s);
        EXPECT_EQ(differences(start, capture()), "");
        glCallList(kList);
        __glSetListWholeSkip(GL_TRUE);
        EXPECT_EQ(differences(skipped, capture()), "");
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

} // namespace listbetween_test
