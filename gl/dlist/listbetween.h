// The commands that may come between kept runs or inside a list skipped
// whole: one table (kCommands), one row a command, which the keeping
// (keepsRuns, which the replay loop in listfast.cpp asks of each command),
// its snapshots (take, put) and the whole skip (listwhole.cpp) all read.
//
// The rule.  A command may come between the runs a top-level replay keeps
// (listdefer.cpp) only where it sets nothing but a part of the state a
// snapshot holds (its row's `sets`, with its row's argument where it has
// one, in the modelview matrix mode where its row asks for it), or where
// it runs a list (whose commands meet the same rule one by one): each kept
// run is drawn later with its snapshot put back, and what the commands set
// is put back after the last.  A list is skipped whole only where every
// record but its runs is a row's command that the skip takes (its row's
// `whole`): executed as the list would execute it (what it sets is done,
// whatever its argument), or left out, the skip making its effect itself
// (a matrix pushed, moved and popped; the last culling set), where it has
// its row's argument.
//
// Adding a command is adding a row (and, for a part of the state no
// snapshot holds yet, a part: its field in Snapshot, its Kept and its
// place in kHeld).  The table's tests (tests/gl/dlist/listbetween_xtest.cpp)
// hold a command of each row: they check that the keeping takes just the
// rows, that take and put give back whatever a row's command sets, and
// that a list skipped whole leaves what its replay leaves.
#ifndef KRVGL_LISTBETWEEN_H
#define KRVGL_LISTBETWEEN_H

#include <cstddef>
#include <cstring>
#include <utility>

#include "dlist.h"
#include "listops.h"

namespace listrun::between {

// The parts of the state a snapshot holds.
enum class Part : GLubyte {
    kNone,      // nothing (glCallList: the commands of the list it runs are asked themselves)
    kModelview, // the modelview matrix (the values of the stack's top)
    kColor,     // the current colour
    kMaterials, // the front and back materials
    kNormal,    // the current normal (also left by the kept runs' last records)
    kTexture,   // the current texture coordinates (left by the kept runs' last records)
    kCulling,   // whether faces are culled
    kCullFace,  // which faces are culled
    kFrontFace, // the winding of front faces
    kTwoSided,  // two-sided lighting
};

// Whether a command may come between kept runs.
enum class Between : GLubyte {
    kNo,
    kYes,
    kModelviewMode, // where the matrix mode is GL_MODELVIEW
    kWaiting,       // and, where colour material is off, its validation waits for the kept runs' drawing
};

// How a list skipped whole takes a command.
enum class Whole : GLubyte {
    kNo,        // it is not skipped whole
    kExecuted,  // its record executed
    kPush,      // the modelview matrix pushed, once, before its runs
    kPop,       // and popped again
    kTranslate, // the pushed matrix moved before its first run, as glTranslatef moves it
    kScale,     // as glScalef scales it
    kCulling,   // the last glEnable/glDisable(GL_CULL_FACE), its effect made where it differs
};

struct Command {
    GLuint op;       // its opcode
    Part sets;       // what it sets
    GLenum argument; // the first argument it sets only `sets` with (0: any)
    Between between;
    Whole whole;
    GLubyte length; // its record's bytes (0: glMaterialfv's, by its count)
};

// A row may let one use take its command and not the other: glNormal3f is
// taken by the whole skip only, glRotatef and glCallList by the keeping only.
// (A kept list called by reference, glCallKeptListRefKRV, runs a list as
// glCallList does.)
// clang-format off
inline constexpr Command kCommands[] = {
    // opcode              sets               argument                 between                  whole              length
    {__GL_OP_CallList,    Part::kNone,       0,                       Between::kYes,           Whole::kNo,        8},
    {__GL_OP_CALL_KEPT,   Part::kNone,       0,                       Between::kYes,           Whole::kNo,        12},
    {__GL_OP_Materialf,   Part::kMaterials,  0,                       Between::kWaiting,       Whole::kExecuted,  16},
    {__GL_OP_Materialfv,  Part::kMaterials,  0,                       Between::kWaiting,       Whole::kExecuted,  0},
    {__GL_OP_Color3f,     Part::kColor,      0,                       Between::kYes,           Whole::kExecuted,  16},
    {__GL_OP_Color4f,     Part::kColor,      0,                       Between::kYes,           Whole::kExecuted,  20},
    {__GL_OP_Normal3f,    Part::kNormal,     0,                       Between::kNo,            Whole::kExecuted,  16},
    {__GL_OP_FrontFace,   Part::kFrontFace,  0,                       Between::kYes,           Whole::kExecuted,  8},
    {__GL_OP_CullFace,    Part::kCullFace,   0,                       Between::kYes,           Whole::kExecuted,  8},
    {__GL_OP_LightModeli, Part::kTwoSided,   GL_LIGHT_MODEL_TWO_SIDE, Between::kYes,           Whole::kExecuted,  12},
    {__GL_OP_Enable,      Part::kCulling,    GL_CULL_FACE,            Between::kYes,           Whole::kCulling,   8},
    {__GL_OP_Disable,     Part::kCulling,    GL_CULL_FACE,            Between::kYes,           Whole::kCulling,   8},
    {__GL_OP_PushMatrix,  Part::kModelview,  0,                       Between::kModelviewMode, Whole::kPush,      4},
    {__GL_OP_PopMatrix,   Part::kModelview,  0,                       Between::kModelviewMode, Whole::kPop,       4},
    {__GL_OP_Translatef,  Part::kModelview,  0,                       Between::kModelviewMode, Whole::kTranslate, 16},
    {__GL_OP_Scalef,      Part::kModelview,  0,                       Between::kModelviewMode, Whole::kScale,     16},
    {__GL_OP_Rotatef,     Part::kModelview,  0,                       Between::kModelviewMode, Whole::kNo,        20},
};
// clang-format on

// The rows by opcode, every opcode with a row of its own (that of no
// command where it has none), for the keeping's look-up of each command.
struct ByOpcode {
    Command at[__GL_LIST_OPCODES] = {};
    constexpr ByOpcode()
    {
        for (const Command &c : kCommands) {
            at[c.op] = c;
        }
    }
};
inline constexpr ByOpcode kByOpcode;

// Whether every row is a listable command's (not glBegin's, whose records
// start runs) and no command has two.
constexpr bool rowsOwn()
{
    for (size_t i = 0; i < std::size(kCommands); i++) {
        if (kCommands[i].op >= __GL_LIST_OPCODES || kCommands[i].op == __GL_OP_Begin) {
            return false;
        }
        for (size_t j = 0; j < i; j++) {
            if (kCommands[j].op == kCommands[i].op) {
                return false;
            }
        }
    }
    return true;
}
static_assert(rowsOwn(), "a command with two rows, or a row of no command's");

inline GLuint argumentOf(const GLubyte *args)
{
    GLuint w;
    std::memcpy(&w, args, 4);
    return w;
}

// What the keeping does with a command, by opcode, made from the rows at
// compile time (a switch over it is what the replay loop runs).
enum class Keeping : GLubyte {
    kFlushes,      // the runs held are drawn first
    kKept,         // they stay held, the snapshot taken again
    kUntouched,    // they stay held, the snapshot standing
    kInModelview,  // kKept, in the modelview matrix mode only
    kWaiting,      // kKept, and (colour material off) the validation of what it sets waits
    kWithArgument, // kKept, with the row's argument only
};
struct Keepings {
    Keeping keeping[__GL_LIST_OPCODES] = {};
    GLenum argument[__GL_LIST_OPCODES] = {};
    constexpr Keepings()
    {
        for (const Command &c : kCommands) {
            const bool plain = c.argument == 0;
            if (c.between == Between::kNo) {
                keeping[c.op] = Keeping::kFlushes;
            } else if (c.sets == Part::kNone && plain && c.between == Between::kYes) {
                keeping[c.op] = Keeping::kUntouched;
            } else if (c.between == Between::kModelviewMode && plain) {
                keeping[c.op] = Keeping::kInModelview;
            } else if (c.between == Between::kWaiting && plain) {
                keeping[c.op] = Keeping::kWaiting;
            } else if (c.between == Between::kYes) {
                keeping[c.op] = plain ? Keeping::kKept : Keeping::kWithArgument;
                argument[c.op] = c.argument;
            } else {
                throw "a row whose keeping no Keeping says (an argument with another condition)";
            }
        }
    }
};
inline constexpr Keepings kKeepings;

// Whether the command of a list at opcode `op` (its arguments at args)
// may come between kept runs (the rule, above): `touches` where it sets a
// part a snapshot holds, `waits` where the validation of what it sets
// waits for the kept runs' drawing.  (Asked of every command while runs
// are held: inline in the replay loop.)
[[gnu::always_inline]] inline bool keepsRuns(const __glRenderContext *gc, GLuint op, const GLubyte *args, bool &touches,
                                             bool &waits)
{
    touches = true;
    waits = false;
    if (op >= __GL_LIST_OPCODES) [[unlikely]] {
        return false;
    }
    switch (kKeepings.keeping[op]) {
    case Keeping::kFlushes: return false;
    case Keeping::kKept: return true;
    case Keeping::kUntouched: touches = false; return true;
    case Keeping::kInModelview: return gc->state.transform.matrixMode == GL_MODELVIEW;
    case Keeping::kWaiting: waits = !gc->state.enables.colorMaterial; return true;
    case Keeping::kWithArgument: return argumentOf(args) == kKeepings.argument[op];
    }
    return false;
}

// The length in bytes of a record of row c (its arguments at args) that
// ends by `end`; 0 where it does not.
inline size_t recordLength(const Command &c, const GLubyte *args, const GLubyte *end)
{
    if (c.length != 0) {
        return c.length;
    }
    // glMaterialfv: its face, name and count, then its values.
    const GLuint count = argumentOf(args + 8);
    return count >= 1 && count <= 4 && args + 12 + 4 * count <= end ? 16 + 4 * count : 0;
}

// ---- Snapshots: what the parts hold, how they are taken and put back

struct Snapshot {
    __glTransform modelview;
    __glMaterial front, back;
    __glColor userColor;
    __glCoord normal;
    __glTexCoord texture;
    GLenum cullMode, frontFace;
    GLboolean cull, twoSided;
};

// How a part is taken into a snapshot and made current again (put), by
// the steps of the commands that set it.
template <Part>
struct Kept;

template <>
struct Kept<Part::kModelview> {
    static void take(const __glRenderContext *gc, Snapshot &n)
    {
        std::memcpy(static_cast<void *>(&n.modelview), gc->transform.modelviewTop, sizeof n.modelview);
    }
    // (As glPopMatrix brings a matrix back.)
    static void put(__glRenderContext *gc, const Snapshot &n)
    {
        if (std::memcmp(gc->transform.modelviewTop, &n.modelview, sizeof n.modelview) != 0) {
            std::memcpy(static_cast<void *>(gc->transform.modelviewTop), &n.modelview, sizeof n.modelview);
            __GL_MARK_DIRTY(gc, __GL_DIRTY_MODELVIEW, __GL_DIRTY_PUSH_POP_MATRIX);
        }
    }
};

template <>
struct Kept<Part::kColor> {
    static void take(const __glRenderContext *gc, Snapshot &n) { n.userColor = gc->state.current.userColor; }
    static void put(__glRenderContext *gc, const Snapshot &n)
    {
        if (std::memcmp(&gc->state.current.userColor, &n.userColor, sizeof n.userColor) != 0) {
            __glim_Color4f(n.userColor.r, n.userColor.g, n.userColor.b, n.userColor.a);
        }
    }
};

template <>
struct Kept<Part::kMaterials> {
    static void take(const __glRenderContext *gc, Snapshot &n)
    {
        n.front = gc->state.light.front;
        n.back = gc->state.light.back;
    }
    // (Picked where they differ, or where a validation waits.)
    static void put(__glRenderContext *gc, const Snapshot &n)
    {
        __glContextState &s = gc->state;
        if (gc->light.materialsUnpicked || std::memcmp(&s.light.front, &n.front, sizeof n.front) != 0 ||
            std::memcmp(&s.light.back, &n.back, sizeof n.back) != 0) {
            s.light.front = n.front;
            s.light.back = n.back;
            constexpr GLushort face = __GL_DIRTY_EMISSION | __GL_DIRTY_AMBIENT | __GL_DIRTY_DIFFUSE |
                                      __GL_DIRTY_SHININESS | __GL_DIRTY_SPECULAR;
            __GL_MARK_DIRTY(gc, __GL_DIRTY_MATERIAL, GLushort(face | face << 5));
            gc->light.materialsUnpicked = GL_FALSE;
            __glPickAfterMaterialChange(gc);
        }
    }
};

template <>
struct Kept<Part::kNormal> {
    static void take(const __glRenderContext *gc, Snapshot &n) { n.normal = gc->state.current.currentNormal; }
    static void put(__glRenderContext *gc, const Snapshot &n)
    {
        if (std::memcmp(&gc->state.current.currentNormal, &n.normal, sizeof n.normal) != 0) {
            gc->state.current.currentNormal = n.normal;
            __GL_MARK_DIRTY(gc, __GL_DIRTY_CURRENT, __GL_DIRTY_NORMAL);
        }
    }
};

template <>
struct Kept<Part::kTexture> {
    static void take(const __glRenderContext *gc, Snapshot &n) { n.texture = gc->state.current.currentTexture; }
    static void put(__glRenderContext *gc, const Snapshot &n)
    {
        if (std::memcmp(&gc->state.current.currentTexture, &n.texture, sizeof n.texture) != 0) {
            gc->state.current.currentTexture = n.texture;
            __GL_MARK_DIRTY(gc, __GL_DIRTY_TEXTURE, __GL_DIRTY_TEX_CRD);
        }
    }
};

template <>
struct Kept<Part::kCulling> {
    static void take(const __glRenderContext *gc, Snapshot &n) { n.cull = gc->state.enables.cullFace; }
    static void put(__glRenderContext *gc, const Snapshot &n)
    {
        if (gc->state.enables.cullFace != n.cull) {
            n.cull ? __glim_Enable(GL_CULL_FACE) : __glim_Disable(GL_CULL_FACE);
        }
    }
};

template <>
struct Kept<Part::kCullFace> {
    static void take(const __glRenderContext *gc, Snapshot &n) { n.cullMode = gc->state.polygon.cull; }
    static void put(__glRenderContext *gc, const Snapshot &n)
    {
        if (gc->state.polygon.cull != n.cullMode) {
            __glim_CullFace(n.cullMode);
        }
    }
};

template <>
struct Kept<Part::kFrontFace> {
    static void take(const __glRenderContext *gc, Snapshot &n) { n.frontFace = gc->state.polygon.frontFaceDirection; }
    static void put(__glRenderContext *gc, const Snapshot &n)
    {
        if (gc->state.polygon.frontFaceDirection != n.frontFace) {
            __glim_FrontFace(n.frontFace);
        }
    }
};

template <>
struct Kept<Part::kTwoSided> {
    static void take(const __glRenderContext *gc, Snapshot &n) { n.twoSided = gc->state.light.model.twoSided; }
    static void put(__glRenderContext *gc, const Snapshot &n)
    {
        if (gc->state.light.model.twoSided != n.twoSided) {
            __glim_LightModeli(GL_LIGHT_MODEL_TWO_SIDE, n.twoSided);
        }
    }
};

// The parts a snapshot holds, in the order put makes them current: the
// colour before the materials (under colour material the colour sets a
// material, which the materials' put then sets as it was).
inline constexpr Part kHeld[] = {Part::kModelview, Part::kColor,    Part::kMaterials, Part::kNormal,  Part::kTexture,
                                 Part::kCulling,   Part::kCullFace, Part::kFrontFace, Part::kTwoSided};

constexpr bool held(Part p)
{
    for (Part h : kHeld) {
        if (h == p) {
            return true;
        }
    }
    return false;
}

constexpr bool everyPartHeld()
{
    for (const Command &c : kCommands) {
        if (c.sets != Part::kNone && !held(c.sets)) {
            return false;
        }
    }
    return true;
}
static_assert(everyPartHeld(), "a row sets a part no snapshot holds");

template <size_t... I>
inline void takeParts(const __glRenderContext *gc, Snapshot &n, std::index_sequence<I...>)
{
    (Kept<kHeld[I]>::take(gc, n), ...);
}

template <size_t... I>
inline void putParts(__glRenderContext *gc, const Snapshot &n, std::index_sequence<I...>)
{
    (Kept<kHeld[I]>::put(gc, n), ...);
}

// Takes what a snapshot holds from the state.
inline void take(const __glRenderContext *gc, Snapshot &n)
{
    takeParts(gc, n, std::make_index_sequence<std::size(kHeld)>());
}

// Makes what a snapshot holds current.
inline void put(__glRenderContext *gc, const Snapshot &n)
{
    putParts(gc, n, std::make_index_sequence<std::size(kHeld)>());
}

} // namespace listrun::between

#endif // KRVGL_LISTBETWEEN_H
