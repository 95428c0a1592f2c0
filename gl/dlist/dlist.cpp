// The display-list manager: name reservation, the list store shared between
// contexts, opening and closing lists, the space protocol of the compile
// functions, and calling lists.
#include "dlist.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

extern "C" {

// ---------------------------------------------------------------------------
// The store.

__glListSharedState *__glCreateListSharedState(__glRenderContext *gc)
{
    auto *s = static_cast<__glListSharedState *>(__glCalloc(gc, 1, sizeof(__glListSharedState)));
    if (s) {
        s->refcount = 1;
    }
    return s;
}

__glListSharedState *__glShareListSharedState(__glRenderContext *shareContext)
{
    __glListSharedState *s = shareContext->lists.shared;
    if (s) {
        s->refcount++;
    }
    return s;
}

void __glFreeList(__glRenderContext *gc, __glDisplayList *list)
{
    __glFreeListRuns(list->runs);
    __glFree(gc, list->data);
    __glFree(gc, list);
}

void __glFreeListState(__glRenderContext *gc)
{
    __glListState &ls = gc->lists;
    if (ls.keeping) {
        // A kept list still being compiled: the list it interrupted is the
        // context's open one again.
        if (ls.currentList) {
            __glFreeList(gc, ls.currentList);
        }
        ls.currentList = ls.heldList;
        ls.writePointer = ls.heldWritePointer;
        ls.keeping = GL_FALSE;
        ls.heldList = nullptr;
        ls.heldWritePointer = nullptr;
    }
    if (ls.currentList) {
        // A list still open when the context goes: its records go with it.
        __glFreeList(gc, ls.currentList);
        ls.currentList = nullptr;
        ls.writePointer = nullptr;
    }
    __glListSharedState *s = ls.shared;
    ls.shared = nullptr;
    if (!s) {
        return;
    }
    if (s->refcount >= 2) {
        s->refcount--;
        return;
    }
    if (s->hashBuckets) {
        for (GLuint b = 0; b < s->hashSize; b++) {
            __glDisplayList *l = s->hashBuckets[b];
            while (l) {
                __glDisplayList *next = l->next;
                __glFreeList(gc, l);
                l = next;
            }
        }
        __glFree(gc, s->hashBuckets);
    }
    delete s->ranges;
    __glFree(gc, s);
}

void __glInitListState(__glRenderContext *gc)
{
    gc->state.list.listBase = 0;
    // A second reset (a context taken over by another back end) starts a new
    // store; the old one is released, not leaked.
    if (gc->lists.shared || gc->lists.currentList || gc->lists.keeping) {
        __glFreeListState(gc);
    }
    gc->lists.shared = __glCreateListSharedState(gc);
    gc->lists.currentList = nullptr;
    gc->lists.writePointer = nullptr;
    gc->lists.mode = 0;
    gc->lists.nesting = 0;
    gc->lists.keeping = GL_FALSE;
    gc->lists.heldList = nullptr;
    gc->lists.heldWritePointer = nullptr;
    __glListExecTable[__GL_OP_CALL_LIST] = __glle_NestedCallList;
    __glListExecTable[__GL_OP_CALL_LISTS] = __glle_NestedCallLists;
    __glListExecTable[__GL_OP_CALL_KEPT] = __glle_CallKept;
}

// ---------------------------------------------------------------------------
// Reserved names.

typedef __glNameRanges::iterator NameRun;

static inline uint64_t rangeEnd(NameRun r)
{
    return uint64_t(r->first) + r->second;
}

// The runs of the store, made where there are none yet (null where they
// cannot be).
static __glNameRanges *namesOf(__glListSharedState *s)
{
    if (!s->ranges) {
        s->ranges = new (std::nothrow) __glNameRanges;
    }
    return s->ranges;
}

// A new run {first, count}; whether it could be made (a run that cannot be
// is not reserved, as where memory runs out elsewhere).
static bool addRun(__glNameRanges &runs, GLuint first, GLuint count)
{
    try {
        runs.emplace_hint(runs.lower_bound(first), first, count);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

// The run holding name or the last one before it, or end() where none
// starts at or before it.
static NameRun runAtOrBefore(__glNameRanges &runs, GLuint name)
{
    NameRun r = runs.upper_bound(name);
    return r == runs.begin() ? runs.end() : std::prev(r);
}

// Moves run r to begin at first with count names (its node kept: nothing
// is allocated); the run after it where it was.
static NameRun moveRun(__glNameRanges &runs, NameRun r, GLuint first, GLuint count)
{
    NameRun after = std::next(r);
    auto node = runs.extract(r);
    node.key() = first;
    node.mapped() = count;
    runs.insert(after, std::move(node));
    return after;
}

// Joins run r with the next one where they now touch.
static void joinNext(__glNameRanges &runs, NameRun r)
{
    NameRun next = std::next(r);
    if (next != runs.end() && rangeEnd(r) == next->first) {
        r->second += next->second;
        runs.erase(next);
    }
}

void __glMarkListUsed(__glRenderContext *gc, GLuint name)
{
    __glListSharedState *s = gc->lists.shared;
    __glNameRanges *runs = s ? namesOf(s) : nullptr;
    if (!runs) {
        return;
    }
    NameRun r = runAtOrBefore(*runs, name);
    if (r != runs->end() && name < rangeEnd(r)) {
        return;
    }
    if (r != runs->end() && name == rangeEnd(r)) {
        r->second++;
        joinNext(*runs, r);
        return;
    }
    NameRun next = r == runs->end() ? runs->begin() : std::next(r);
    if (next != runs->end() && uint64_t(name) + 1 == next->first) {
        moveRun(*runs, next, name, next->second + 1); // grown downwards
        return;
    }
    addRun(*runs, name, 1);
}

GLuint __glim_GenLists(GLsizei range)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN(0);
    if (range < 0) {
        __glSetError(gc, GL_INVALID_VALUE);
        return 0;
    }
    __glTrace("/* glGenLists(%d); */\n", range);
    __GL_MARK_DIRTY(gc, __GL_DIRTY_LIST, __GL_DIRTY_GEN_LISTS);
    __glListSharedState *s = gc->lists.shared;
    __glNameRanges *runs = range != 0 && s ? namesOf(s) : nullptr;
    if (!runs) {
        return 0;
    }
    if (runs->empty()) {
        return addRun(*runs, 1, GLuint(range)) ? 1 : 0;
    }
    // The first gap past a run that holds range names (names below the
    // first run are not handed out again while any run exists; runs never
    // touch, so a single name is found past the first run).
    for (NameRun r = runs->begin(); r != runs->end(); ++r) {
        const uint64_t candidate = rangeEnd(r);
        if (candidate + uint64_t(range) - 1 > uint64_t(INT32_MAX)) {
            return 0;
        }
        NameRun next = std::next(r);
        if (next == runs->end() || candidate + uint64_t(range) <= next->first) {
            r->second += GLuint(range);
            joinNext(*runs, r);
            return GLuint(candidate);
        }
    }
    return 0;
}

GLuint __glim_IsList(GLuint list)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN(0);
    __glNameRanges *runs = gc->lists.shared ? gc->lists.shared->ranges : nullptr;
    if (!runs) {
        return GL_FALSE;
    }
    NameRun r = runAtOrBefore(*runs, list);
    return r != runs->end() && list < rangeEnd(r) ? GL_TRUE : GL_FALSE;
}

// ---------------------------------------------------------------------------
// The hash table.

// The bucket of a name (names are mostly given in runs of consecutive
// ones, which the low bits spread evenly).
static inline __glDisplayList **bucketOf(const __glListSharedState *s, GLuint name)
{
    return &s->hashBuckets[name & (s->hashSize - 1)];
}

// Doubles the table's buckets where it holds more lists than buckets (a
// table that cannot grow stays as it is: its lists are found all the same).
static void growTable(__glRenderContext *gc, __glListSharedState *s)
{
    if (s->hashCount <= s->hashSize || s->hashSize > 0x40000000u) {
        return;
    }
    const GLuint size = 2 * s->hashSize;
    auto *buckets = static_cast<__glDisplayList **>(__glCalloc(gc, size, sizeof(__glDisplayList *)));
    if (!buckets) {
        return;
    }
    for (GLuint b = 0; b < s->hashSize; b++) {
        for (__glDisplayList *l = s->hashBuckets[b]; l;) {
            __glDisplayList *next = l->next;
            __glDisplayList **head = &buckets[l->name & (size - 1)];
            l->next = *head;
            *head = l;
            l = next;
        }
    }
    __glFree(gc, s->hashBuckets);
    s->hashBuckets = buckets;
    s->hashSize = size;
}

__glDisplayList *__glLookupList(__glRenderContext *gc, GLuint name)
{
    __glListSharedState *s = gc->lists.shared;
    if (!s || !s->hashBuckets) {
        return nullptr;
    }
    __glDisplayList **head = bucketOf(s, name);
    for (__glDisplayList **link = head; *link; link = &(*link)->next) {
        __glDisplayList *l = *link;
        if (l->name == name) {
            *link = l->next;
            l->next = *head;
            *head = l;
            return l;
        }
    }
    return nullptr;
}

GLboolean __glAddItem(__glRenderContext *gc, __glDisplayList *list)
{
    __glListSharedState *s = gc->lists.shared;
    if (!s) {
        return GL_FALSE;
    }
    if (!s->hashBuckets) {
        s->hashBuckets = static_cast<__glDisplayList **>(__glCalloc(gc, __GL_DLIST_BUCKETS, sizeof(__glDisplayList *)));
        if (!s->hashBuckets) {
            return GL_FALSE;
        }
        s->hashSize = __GL_DLIST_BUCKETS;
        s->hashCount = 0;
    }
    __glDisplayList **head = bucketOf(s, list->name);
    list->next = *head;
    *head = list;
    s->hashCount++;
    growTable(gc, s);
    return GL_TRUE;
}

GLboolean __glRemoveList(__glRenderContext *gc, GLuint name)
{
    __glListSharedState *s = gc->lists.shared;
    if (!s || !s->hashBuckets) {
        return GL_FALSE;
    }
    for (__glDisplayList **link = bucketOf(s, name); *link; link = &(*link)->next) {
        __glDisplayList *l = *link;
        if (l->name == name) {
            *link = l->next;
            s->hashCount--;
            __glFreeList(gc, l);
            return GL_TRUE;
        }
    }
    return GL_FALSE;
}

// Frees every stored list whose name lies in [lo, hi).
static void removeListsIn(__glRenderContext *gc, uint64_t lo, uint64_t hi)
{
    __glListSharedState *s = gc->lists.shared;
    if (!s->hashBuckets) {
        return;
    }
    if (hi - lo <= s->hashSize) {
        for (uint64_t n = lo; n < hi; n++) {
            __glRemoveList(gc, GLuint(n));
        }
        return;
    }
    // A wide range: walk the table once instead of every name.
    for (GLuint b = 0; b < s->hashSize; b++) {
        for (__glDisplayList **link = &s->hashBuckets[b]; *link;) {
            __glDisplayList *l = *link;
            if (l->name >= lo && l->name < hi) {
                *link = l->next;
                s->hashCount--;
                __glFreeList(gc, l);
            } else {
                link = &l->next;
            }
        }
    }
}

void __glim_DeleteLists(GLuint list, GLsizei range)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (range < 0) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    __glTrace("glDeleteList(%d, %d);\n", GLint(list), range);
    __GL_MARK_DIRTY(gc, __GL_DIRTY_LIST, __GL_DIRTY_DELETE_LISTS);
    __glListSharedState *s = gc->lists.shared;
    if (range == 0 || !s) {
        return;
    }
    __glNameRanges *runs = s->ranges;
    if (!runs) {
        return;
    }
    const uint64_t first = list, end = uint64_t(list) + uint64_t(range);
    NameRun r = runAtOrBefore(*runs, list);
    if (r == runs->end() || rangeEnd(r) <= first) {
        r = runs->upper_bound(list);
    }
    while (r != runs->end() && r->first < end) {
        const uint64_t rFirst = r->first, rEnd = rangeEnd(r);
        const uint64_t lo = first > rFirst ? first : rFirst;
        const uint64_t hi = end < rEnd ? end : rEnd;
        removeListsIn(gc, lo, hi);
        if (lo == rFirst) {
            // Removed whole, or shortened from below.
            r = hi < rEnd ? moveRun(*runs, r, GLuint(hi), GLuint(rEnd - hi)) : runs->erase(r);
            continue;
        }
        r->second = GLuint(lo - rFirst);
        if (hi < rEnd && !addRun(*runs, GLuint(hi), GLuint(rEnd - hi))) {
            return;
        }
        ++r;
    }
}

// ---------------------------------------------------------------------------
// List blocks and the space protocol.

__glListData *__glNewItem(__glRenderContext *gc, size_t size)
{
    size_t capacity = size > __GL_DLIST_BLOCK ? size : __GL_DLIST_BLOCK;
    if (capacity > UINT32_MAX - sizeof(__glListData)) {
        __glSetError(gc, GL_OUT_OF_MEMORY);
        return nullptr;
    }
    // Not cleared: a list's bytes are written before they are read, as are
    // those it gains when it grows (a cleared block costs every list that
    // stays small, such as a render cache of one shape, its whole size).
    auto *d = static_cast<__glListData *>(__glRealloc(gc, nullptr, sizeof(__glListData) + capacity));
    if (d) {
        d->used = 0;
        d->capacity = GLuint(capacity);
    }
    return d;
}

__glListData *__glListResize(__glRenderContext *gc, __glListData *block, size_t size, GLboolean exact)
{
    // A list that grows takes at least half its size again (still in whole
    // blocks): one that grows a block at a time would be copied as often,
    // its whole length each time, by an allocator that moves what it
    // reallocates.
    if (!exact && block != nullptr && size < size_t(block->capacity) + block->capacity / 2)
        size = size_t(block->capacity) + block->capacity / 2;
    size_t capacity = exact ? size : (size + __GL_DLIST_BLOCK - 1) / __GL_DLIST_BLOCK * __GL_DLIST_BLOCK;
    if (capacity < size || capacity > UINT32_MAX - 2 * sizeof(__glListData)) {
        __glSetError(gc, GL_OUT_OF_MEMORY);
        return nullptr;
    }
    auto *d = static_cast<__glListData *>(__glRealloc(gc, block, sizeof(__glListData) + capacity));
    if (d) {
        d->capacity = GLuint(capacity);
    }
    return d;
}

// Closes the open list: stores it under its name and returns to immediate
// dispatch.
static void closeList(__glRenderContext *gc)
{
    __glListState &ls = gc->lists;
    __glDisplayList *list = ls.currentList;
    ls.currentList = nullptr;
    ls.writePointer = nullptr;
    gc->dispatch = &__glImmedTable;
    __GL_MARK_DIRTY(gc, __GL_DIRTY_LIST, __GL_DIRTY_END_LIST);
    __glRemoveList(gc, list->name);
    if (!__glAddItem(gc, list)) {
        __glFreeList(gc, list);
        return;
    }
    __glMarkListUsed(gc, list->name);
    if (list->data->used < list->data->capacity) {
        if (__glListData *d = __glListResize(gc, list->data, list->data->used, GL_TRUE)) {
            list->data = d;
        }
    }
}

// Drops the list being compiled by glNewList, or the one a kept list's
// compilation interrupts: its records are freed, nothing is stored under
// its name, and the commands that follow are executed as after glEndList.
static void dropOpenList(__glRenderContext *gc)
{
    __glListState &ls = gc->lists;
    __glDisplayList *list;
    if (ls.keeping) {
        list = ls.heldList;
        ls.heldList = nullptr;
        ls.heldWritePointer = nullptr;
        ls.heldDispatch = &__glImmedTable;
    } else {
        list = ls.currentList;
        ls.currentList = nullptr;
        ls.writePointer = nullptr;
        gc->dispatch = &__glImmedTable;
    }
    __GL_MARK_DIRTY(gc, __GL_DIRTY_LIST, __GL_DIRTY_END_LIST);
    __glFreeList(gc, list);
}

GLboolean __glMakeSpaceInList(__glRenderContext *gc, size_t count)
{
    __glListState &ls = gc->lists;
    __glDisplayList *list = ls.currentList;
    if (!list) {
        return GL_FALSE;
    }
    __glListData *d = list->data;
    if (size_t(d->capacity - d->used) >= count) {
        ls.writePointer = __GL_LIST_BYTES(d) + d->used;
        return GL_TRUE;
    }
    size_t size = size_t(d->used) + count;
    // A list of glNewList holds no more than its limit, and takes no more
    // than that and the reserve for the next record: one whose records
    // passed it, or would pass it by more than the reserve, is dropped
    // where it stands.  (A kept list has none.)
    GLboolean exact = GL_FALSE;
    if (!ls.keeping) {
        const size_t most = size_t(list->limit) + __GL_DLIST_RESERVE;
        if (d->used > list->limit || size > most) {
            dropOpenList(gc);
            return GL_FALSE;
        }
        if (size_t(d->capacity) + d->capacity / 2 + __GL_DLIST_BLOCK > most) {
            size = most;
            exact = GL_TRUE;
        }
    }
    __glListData *grown = __glListResize(gc, d, size, exact);
    if (!grown) {
        if (ls.keeping) {
            // A kept list that cannot grow is dropped; what is compiled
            // until it ends goes nowhere.
            __glFreeList(gc, list);
            ls.currentList = nullptr;
            ls.writePointer = nullptr;
            return GL_FALSE;
        }
        closeList(gc);
        return GL_FALSE;
    }
    list->data = grown;
    ls.writePointer = __GL_LIST_BYTES(grown) + grown->used;
    return GL_TRUE;
}

void __glTakeSpaceInList(__glRenderContext *gc, size_t count)
{
    __glListData *d = gc->lists.currentList->data;
    if (count > size_t(d->capacity - d->used)) {
        __glImplementationError(gc, "__glTakeSpaceInList: too much space taken");
    }
    d->used += GLuint(count);
    gc->lists.writePointer += count;
}

void __glReclaimListSpace(__glRenderContext *gc)
{
    __glDisplayList *list = gc->lists.currentList;
    if (list && list->data->used < list->data->capacity) {
        if (__glListData *d = __glListResize(gc, list->data, list->data->used, GL_TRUE)) {
            list->data = d;
            gc->lists.writePointer = __GL_LIST_BYTES(d) + d->used;
        }
    }
}

static inline void putWord(GLubyte *p, GLuint v)
{
    std::memcpy(p, &v, 4);
}

static inline GLuint getWord(const GLubyte *p)
{
    GLuint v;
    std::memcpy(&v, p, 4);
    return v;
}

void __gllc_Error(GLenum code)
{
    __glRenderContext *gc = __gl.context;
    if (!gc->lists.currentList) {
        return;
    }
    GLubyte *pc = gc->lists.writePointer;
    putWord(pc, __GL_OP_ERROR);
    putWord(pc + 4, code);
    __glTakeSpaceInList(gc, 8);
    __glMakeSpaceInList(gc, __GL_DLIST_RESERVE);
}

// ---------------------------------------------------------------------------
// Opening and closing.

void __glim_NewList(GLuint list, GLenum mode)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glListState &ls = gc->lists;
    if (ls.currentList || ls.keeping) {
        __glSetError(gc, GL_INVALID_OPERATION);
        return;
    }
    if (list == 0) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    if (mode != GL_COMPILE && mode != GL_COMPILE_AND_EXECUTE) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    __glTrace(mode == GL_COMPILE ? "glNewList(%d, GL_COMPILE);\n" : "glNewList(%d, GL_COMPILE_AND_EXECUTE);\n",
              GLint(list));
    __GL_MARK_DIRTY(gc, __GL_DIRTY_LIST, __GL_DIRTY_NEW_LIST);
    if (!ls.shared) {
        return;
    }
    ls.mode = mode;
    auto *rec = static_cast<__glDisplayList *>(__glMalloc(gc, sizeof(__glDisplayList)));
    if (!rec) {
        return;
    }
    rec->data = __glNewItem(gc, __GL_DLIST_BLOCK);
    if (!rec->data) {
        __glFree(gc, rec);
        return;
    }
    rec->name = list;
    rec->limit = UINT32_MAX;
    rec->next = nullptr;
    rec->runs = nullptr;
    rec->plainReplays = 0;
    ls.currentList = rec;
    ls.writePointer = __GL_LIST_BYTES(rec->data);
    gc->dispatch = &__glLCompTable;
}

void __glim_EndList(void)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // (A kept list is ended by glEndKeptListKRV only.)
    if (!gc->lists.currentList || gc->lists.keeping) {
        __glSetError(gc, GL_INVALID_OPERATION);
        return;
    }
    __glTrace("glEndList();\n");
    closeList(gc);
}

GLAPI void GLAPIENTRY glListLimitKRV(GLuint list, GLuint bytes)
{
    // (Between glBegin and glEnd too: what is being drawn goes on.)
    __GL_SETUP_OR_RETURN();
    __glListState &ls = gc->lists;
    __glDisplayList *open = ls.keeping ? ls.heldList : ls.currentList;
    if (!open || list == 0 || open->name != list) {
        return;
    }
    __glTrace("/* glListLimitKRV(%u, %u); */\n", list, bytes);
    open->limit = bytes;
    __glListData *d = open->data;
    if (d->used > bytes || bytes == 0) {
        dropOpenList(gc);
        return;
    }
    // What it took before beyond its new limit and the reserve goes back.
    const size_t most = size_t(bytes) + __GL_DLIST_RESERVE;
    if (d->capacity > most) {
        if (__glListData *shrunk = __glListResize(gc, d, most, GL_TRUE)) {
            open->data = shrunk;
            GLubyte *at = __GL_LIST_BYTES(shrunk) + shrunk->used;
            (ls.keeping ? ls.heldWritePointer : ls.writePointer) = at;
        }
    }
}

// ---------------------------------------------------------------------------
// Calling lists.

// __glExecuteList, the replay of a list's records, is in listfast.cpp.

// One call one level deeper; beyond the nesting limit it records
// GL_INVALID_OPERATION and runs nothing.
static void callOne(__glRenderContext *gc, GLuint name)
{
    __glDisplayList *list = __glLookupList(gc, name);
    if (++gc->lists.nesting > __GL_MAX_LIST_NESTING) {
        gc->lists.nesting--;
        __glSetError(gc, GL_INVALID_OPERATION);
        return;
    }
    if (list) {
        __glExecuteList(gc, list);
    }
    gc->lists.nesting--;
}

void __glim_CallList(GLuint list)
{
    __GL_SETUP_OR_RETURN();
    __glTrace("glCallList(%d);\n", GLint(list));
    __GL_MARK_DIRTY(gc, __GL_DIRTY_LIST, __GL_DIRTY_CALL_LIST);
    gc->lists.nesting = 0;
    callOne(gc, list);
}

GLint __glCallLists_size(GLsizei n, GLenum type)
{
    if (n < 0) {
        return -GLint(GL_INVALID_VALUE);
    }
    int64_t size;
    switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE: size = 1; break;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
    case GL_2_BYTES: size = 2; break;
    case GL_3_BYTES: size = 3; break;
    case GL_INT:
    case GL_UNSIGNED_INT:
    case GL_FLOAT:
    case GL_4_BYTES: size = 4; break;
    default: return -GLint(GL_INVALID_ENUM);
    }
    size *= n;
    // A names array too large to fit a list record.
    if (size > INT32_MAX - 16) {
        return -GLint(GL_OUT_OF_MEMORY);
    }
    return GLint(size);
}

// The list name of element i, before the list base is added.
static GLuint elementName(GLenum type, const GLvoid *lists, GLsizei i, GLuint base, GLboolean addBase)
{
    const GLubyte *b = static_cast<const GLubyte *>(lists);
    GLuint add = addBase ? base : 0;
    switch (type) {
    case GL_BYTE: return GLuint(GLint(static_cast<const GLbyte *>(lists)[i])) + add;
    case GL_UNSIGNED_BYTE: return GLuint(b[i]) + add;
    case GL_SHORT: {
        GLshort v;
        std::memcpy(&v, b + 2 * size_t(i), 2);
        return GLuint(GLint(v)) + add;
    }
    case GL_UNSIGNED_SHORT: {
        GLushort v;
        std::memcpy(&v, b + 2 * size_t(i), 2);
        return GLuint(v) + add;
    }
    case GL_INT:
    case GL_UNSIGNED_INT: {
        GLuint v;
        std::memcpy(&v, b + 4 * size_t(i), 4);
        return v + add;
    }
    case GL_FLOAT: {
        GLfloat f;
        std::memcpy(&f, b + 4 * size_t(i), 4);
        double v = std::trunc(double(f) + double(add));
        if (!(v > -9.0e18 && v < 9.0e18)) {
            return 0;
        }
        return GLuint(uint64_t(int64_t(v)));
    }
    case GL_2_BYTES: {
        const GLubyte *p = b + 2 * size_t(i);
        return ((GLuint(p[0]) << 8) | p[1]) + add;
    }
    case GL_3_BYTES: {
        const GLubyte *p = b + 3 * size_t(i);
        return ((GLuint(p[0]) << 16) | (GLuint(p[1]) << 8) | p[2]) + add;
    }
    case GL_4_BYTES: {
        const GLubyte *p = b + 4 * size_t(i);
        return ((GLuint(p[0]) << 24) | (GLuint(p[1]) << 16) | (GLuint(p[2]) << 8) | p[3]) + add;
    }
    default: return 0;
    }
}

void __glDoCallLists(__glRenderContext *gc, GLsizei n, GLenum type, const GLvoid *lists)
{
    if (__glCallLists_size(0, type) < 0) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    for (GLsizei i = 0; i < n; i++) {
        callOne(gc, elementName(type, lists, i, gc->state.list.listBase, GL_TRUE));
    }
}

static const char *typeName(GLenum type)
{
    switch (type) {
    case GL_BYTE: return "GL_BYTE";
    case GL_UNSIGNED_BYTE: return "GL_UNSIGNED_BYTE";
    case GL_SHORT: return "GL_SHORT";
    case GL_UNSIGNED_SHORT: return "GL_UNSIGNED_SHORT";
    case GL_INT: return "GL_INT";
    case GL_UNSIGNED_INT: return "GL_UNSIGNED_INT";
    case GL_FLOAT: return "GL_FLOAT";
    case GL_2_BYTES: return "GL_2_BYTES";
    case GL_3_BYTES: return "GL_3_BYTES";
    case GL_4_BYTES: return "GL_4_BYTES";
    default: return "?";
    }
}

void __glim_CallLists(GLsizei n, GLenum type, const GLvoid *lists)
{
    __GL_SETUP_OR_RETURN();
    if (n < 0) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    if (n == 0) {
        return;
    }
    if (__gl_flg_debug) {
        __glTrace("{   GLint tmp_lst[%d];\n", n);
        if (__glCallLists_size(0, type) >= 0) {
            for (GLsizei i = 0; i < n; i++) {
                __glTrace("    tmp_lst[%d] = %d;\n", i, GLint(elementName(type, lists, i, 0, GL_FALSE)));
            }
        }
        __glTrace("glCallLists(%d, GL_INT, tmp_lst); /* %s */}\n", n, typeName(type));
    }
    __GL_MARK_DIRTY(gc, __GL_DIRTY_LIST, __GL_DIRTY_CALL_LIST);
    gc->lists.nesting = 0;
    __glDoCallLists(gc, n, type, lists);
}

void __glim_ListBase(GLuint base)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glTrace("glListBase(%d);\n", GLint(base));
    gc->state.list.listBase = base;
    __GL_MARK_DIRTY(gc, __GL_DIRTY_LIST, __GL_DIRTY_LIST_BASE);
}

// ---------------------------------------------------------------------------
// Records of the list commands themselves.

GLint __glle_Error(const GLubyte *pc)
{
    __glSetError(__gl.context, getWord(pc));
    return 4;
}

GLint __glle_Nop(const GLubyte *)
{
    return 0;
}

GLint __glle_NestedCallList(const GLubyte *pc)
{
    callOne(__gl.context, getWord(pc));
    return 4;
}

static GLint callListsBytes(GLsizei n, GLenum type)
{
    GLint size = __glCallLists_size(n, type);
    return 8 + ((size < 0 ? 0 : size) + 3) / 4 * 4;
}

GLint __glle_NestedCallLists(const GLubyte *pc)
{
    GLsizei n = GLsizei(getWord(pc));
    GLenum type = getWord(pc + 4);
    __glDoCallLists(__gl.context, n, type, pc + 8);
    return callListsBytes(n, type);
}

GLint __glle_CallList(const GLubyte *pc)
{
    __glim_CallList(getWord(pc));
    return 4;
}

GLint __glle_CallLists(const GLubyte *pc)
{
    GLsizei n = GLsizei(getWord(pc));
    GLenum type = getWord(pc + 4);
    __glim_CallLists(n, type, pc + 8);
    return callListsBytes(n, type);
}

GLint __glle_ListBase(const GLubyte *pc)
{
    __glim_ListBase(getWord(pc));
    return 4;
}

void __gllc_CallList(GLuint list)
{
    __glRenderContext *gc = __gl.context;
    if (gc->lists.mode == GL_COMPILE_AND_EXECUTE) {
        __glim_CallList(list);
    }
    if (!gc->lists.currentList) {
        return;
    }
    GLubyte *pc = gc->lists.writePointer;
    putWord(pc, __GL_OP_CALL_LIST);
    putWord(pc + 4, list);
    __glTakeSpaceInList(gc, 8);
    __glMakeSpaceInList(gc, __GL_DLIST_RESERVE);
}

void __gllc_CallLists(GLsizei n, GLenum type, const GLvoid *lists)
{
    __glRenderContext *gc = __gl.context;
    if (gc->lists.mode == GL_COMPILE_AND_EXECUTE) {
        __glim_CallLists(n, type, lists);
    }
    if (!gc->lists.currentList) {
        return;
    }
    GLint size = __glCallLists_size(n, type);
    if (size < 0) {
        __gllc_Error(GLenum(-size));
        return;
    }
    size_t padded = (size_t(size) + 3) / 4 * 4;
    if (!__glMakeSpaceInList(gc, 12 + padded)) {
        return;
    }
    GLubyte *pc = gc->lists.writePointer;
    putWord(pc, __GL_OP_CALL_LISTS);
    putWord(pc + 4, GLuint(n));
    putWord(pc + 8, type);
    if (size > 0) {
        std::memcpy(pc + 12, lists, size_t(size));
    }
    __glTakeSpaceInList(gc, 12 + padded);
    __glMakeSpaceInList(gc, __GL_DLIST_RESERVE);
}

void __gllc_ListBase(GLuint base)
{
    __glRenderContext *gc = __gl.context;
    if (gc->lists.mode == GL_COMPILE_AND_EXECUTE) {
        __glim_ListBase(base);
    }
    if (!gc->lists.currentList) {
        return;
    }
    GLubyte *pc = gc->lists.writePointer;
    putWord(pc, __GL_OP_LIST_BASE);
    putWord(pc + 4, base);
    __glTakeSpaceInList(gc, 8);
    __glMakeSpaceInList(gc, __GL_DLIST_RESERVE);
}

} // extern "C"
