// The display-list store: reserved names, stored lists, the open list.
#ifndef KRVGL_DLIST_H
#define KRVGL_DLIST_H

#include <map>

#include "glcontext.h"

extern "C" {

// The stored lists' hash table starts with this many buckets (a power of
// two) and doubles as lists are stored, so that a name is looked up among
// one list or two on average however many are stored.
#define __GL_DLIST_BUCKETS 1024
#define __GL_DLIST_BLOCK 4096
#define __GL_DLIST_RESERVE 84
#define __GL_MAX_LIST_NESTING 64

// Opcodes fixed by the list manager.
#define __GL_OP_CALL_LIST 0
#define __GL_OP_CALL_LISTS 1
#define __GL_OP_LIST_BASE 2
#define __GL_OP_ERROR 190
#define __GL_OP_NOP 191
#define __GL_OP_CALL_KEPT 192
#define __GL_LIST_OPCODES 193

// The reserved names: runs of consecutive names, each kept as its first
// name and its count, in the order of their names. Runs never overlap and
// never touch (touching runs are one run). Kept ordered by name so that a
// name is found without walking every run before it: a program that
// reserves and deletes names one at a time in no order (a render cache
// each) leaves many runs.
typedef std::map<GLuint, GLuint> __glNameRanges;

// A list's records: this header, then `capacity` record bytes.  The header
// is 8 bytes, so the first record byte is 8-byte aligned.
struct __glListData {
    GLuint used;
    GLuint capacity;
};
#define __GL_LIST_BYTES(d) (reinterpret_cast<GLubyte *>((d) + 1))

// The vertex runs of a stored list, found at the replay where finding them
// starts to pay (listfind.cpp; the record: listrun.h).
struct __glListRuns;

struct __glDisplayList {
    GLuint name;
    GLuint limit; // while compiled by glNewList: the most bytes it may hold (glListLimitKRV)
    __glDisplayList *next;
    __glListData *data;
    __glListRuns *runs;  // null until its runs are found
    GLuint plainReplays; // the replays made before its runs were found (their records executed)
};

struct __glListSharedState {
    __glDisplayList **hashBuckets; // null until the first list is stored
    GLuint hashSize;               // its buckets (a power of two)
    GLuint hashCount;              // the lists stored in it
    __glNameRanges *ranges;        // null until a name is reserved
    GLint refcount;
};

// An execute function: the record's argument bytes in, their count out.
typedef GLint (*__glListExecProc)(const GLubyte *pc);
extern __glListExecProc __glListExecTable[__GL_LIST_OPCODES];

// The compile table: dispatch while a list is open.
extern const __glCommandTable __glLCompTable;

__glListSharedState *__glCreateListSharedState(__glRenderContext *gc);
__glListSharedState *__glShareListSharedState(__glRenderContext *shareContext);
void __glMarkListUsed(__glRenderContext *gc, GLuint name);
__glDisplayList *__glLookupList(__glRenderContext *gc, GLuint name);
GLboolean __glAddItem(__glRenderContext *gc, __glDisplayList *list);
GLboolean __glRemoveList(__glRenderContext *gc, GLuint name);
__glListData *__glNewItem(__glRenderContext *gc, size_t size);
__glListData *__glListResize(__glRenderContext *gc, __glListData *block, size_t size, GLboolean exact);
GLboolean __glMakeSpaceInList(__glRenderContext *gc, size_t count);
void __glTakeSpaceInList(__glRenderContext *gc, size_t count);
void __glReclaimListSpace(__glRenderContext *gc);
void __gllc_Error(GLenum code);
GLint __glle_Error(const GLubyte *pc);
GLint __glle_Nop(const GLubyte *pc);
GLint __glle_NestedCallList(const GLubyte *pc);
GLint __glle_NestedCallLists(const GLubyte *pc);
GLint __glle_CallKept(const GLubyte *pc);
void __glDoCallLists(__glRenderContext *gc, GLsizei n, GLenum type, const GLvoid *lists);
GLint __glCallLists_size(GLsizei n, GLenum type);
void __glExecuteList(__glRenderContext *gc, __glDisplayList *list);
// Frees a list and what it holds (its records, its runs).
void __glFreeList(__glRenderContext *gc, __glDisplayList *list);
void __glFreeListRuns(__glListRuns *runs);
// The vertex records that replays of vertex runs have made in the calling
// thread so far: what a frame's vertex stage transforms (and lights), for
// benchmarks that weigh it against the positions drawn.
uint64_t __glListRunRecordsMade(void);
// The vertex runs that replays in the calling thread have drawn with each
// smooth triangle tested for a y range that holds no scanline's centre (a
// few scanlines high where they were drawn: the triangles so are drawn
// as nothing at once).
uint64_t __glListRunsOfSlivers(void);
// The vertex runs that replays in the calling thread have drawn as nothing,
// every vertex of each being beyond one clip plane.
uint64_t __glListRunsUnseen(void);
// The vertex runs that replays in the calling thread have drawn as nothing,
// every pixel they could reach holding a depth nearer than any of theirs.
uint64_t __glListRunsHidden(void);
// The pieces of vertex runs (a few strips, or a few dozen triangles, of a
// run) that replays in the calling thread have drawn as nothing, hidden
// so, within runs drawn.
uint64_t __glListRunPiecesHidden(void);
// Whether replays skip runs hidden so (they do unless turned off: for
// tests that compare what is drawn either way).
void __glSetListRunOcclusion(GLboolean on);
// The vertex runs that replays in the calling thread have drawn with the
// stamps that keep an order's pixels (nearest first, out of their lists'
// order, or in a scope of items drawn out of order: glBeginOrderKRV), and
// the primitives of the first drawn other than with those stamps (none,
// unless something is amiss).
uint64_t __glListRunsDeferred(void);
uint64_t __glListRunUnstampedPrimitives(void);
// Whether replays draw runs nearest first where they can (they do unless
// turned off: for tests that compare what is drawn either way).
void __glSetListRunDeferral(GLboolean on);
// Whether replays skip a list whole where the one bound of its runs is
// found unseen or hidden (they do unless turned off: for tests that look
// at what the replay of such a list's runs does).
void __glSetListWholeSkip(GLboolean on);
// The replay of a list (1 its first) at which its runs are found; the
// replays before it execute its records.  Set by tests that look at a
// list's runs from its first replay (a value of 0 is taken as 1); returns
// what it was.
GLuint __glSetListRunsFoundAt(GLuint replay);

} // extern "C"

#endif
