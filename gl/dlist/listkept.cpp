// Kept lists (GL_KRV_kept_list): display lists the program keeps outside
// every context's list names.  One is compiled as a list opened with
// GL_COMPILE is, by the same compile functions; a compilation already
// under way is put aside meanwhile and taken up again where it stood.  Its
// records and its vertex runs (found at a later replay) hold nothing of
// any context, so any context may replay it, and it is freed by the
// program, context or none.  Called inside a list being compiled, its
// records are copied into that list: the list stands on its own, however
// long the kept list lives.  Called by reference (glCallKeptListRefKRV)
// inside a list being compiled, a record that calls it is compiled instead:
// the kept list must outlive that list's replays.
#include <cstring>
#include <new>

#include "dlist.h"

struct __GLkeptListKRV {
    __glDisplayList list;
};

extern "C" {

GLAPI GLboolean GLAPIENTRY glNewKeptListKRV(void)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN(GL_FALSE);
    __glListState &ls = gc->lists;
    if (ls.keeping) {
        __glSetError(gc, GL_INVALID_OPERATION);
        return GL_FALSE;
    }
    __glTrace("/* glNewKeptListKRV(); */\n");
    auto *kept = static_cast<__GLkeptListKRV *>(__glMalloc(gc, sizeof(__GLkeptListKRV)));
    if (!kept) {
        return GL_FALSE;
    }
    kept->list.data = __glNewItem(gc, __GL_DLIST_BLOCK);
    if (!kept->list.data) {
        __glFree(gc, kept);
        return GL_FALSE;
    }
    kept->list.name = 0;
    kept->list.next = nullptr;
    kept->list.runs = nullptr;
    kept->list.plainReplays = 0;
    ls.keeping = GL_TRUE;
    ls.heldList = ls.currentList;
    ls.heldWritePointer = ls.writePointer;
    ls.heldMode = ls.mode;
    ls.heldDispatch = gc->dispatch;
    ls.currentList = &kept->list;
    ls.writePointer = __GL_LIST_BYTES(kept->list.data);
    ls.mode = GL_COMPILE;
    gc->dispatch = &__glLCompTable;
    return GL_TRUE;
}

GLAPI GLkeptListKRV *GLAPIENTRY glEndKeptListKRV(void)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN(nullptr);
    __glListState &ls = gc->lists;
    if (!ls.keeping) {
        __glSetError(gc, GL_INVALID_OPERATION);
        return nullptr;
    }
    __glTrace("/* glEndKeptListKRV(); */\n");
    __glDisplayList *list = ls.currentList;
    ls.currentList = ls.heldList;
    ls.writePointer = ls.heldWritePointer;
    ls.mode = ls.heldMode;
    gc->dispatch = ls.heldDispatch;
    ls.keeping = GL_FALSE;
    ls.heldList = nullptr;
    ls.heldWritePointer = nullptr;
    if (!list) {
        return nullptr; // dropped when it could not grow
    }
    if (list->data->used < list->data->capacity) {
        if (__glListData *d = __glListResize(gc, list->data, list->data->used, GL_TRUE)) {
            list->data = d;
        }
    }
    return reinterpret_cast<__GLkeptListKRV *>(list);
}

GLAPI void GLAPIENTRY glCallKeptListKRV(const GLkeptListKRV *kept)
{
    __GL_SETUP_OR_RETURN();
    if (!kept) {
        return;
    }
    // (Replaying finds and keeps the list's runs: it is the caller's to
    // call it from one thread at a time.)
    __glDisplayList *list = const_cast<__glDisplayList *>(&kept->list);
    __glListState &ls = gc->lists;
    if (ls.keeping || ls.currentList) {
        if (ls.mode == GL_COMPILE_AND_EXECUTE) {
            __GL_MARK_DIRTY(gc, __GL_DIRTY_LIST, __GL_DIRTY_CALL_LIST);
            ls.nesting = 1;
            __glExecuteList(gc, list);
            ls.nesting = 0;
        }
        if (!ls.currentList) {
            return;
        }
        const size_t bytes = list->data->used;
        if (!__glMakeSpaceInList(gc, bytes)) {
            return;
        }
        std::memcpy(ls.writePointer, __GL_LIST_BYTES(list->data), bytes);
        __glTakeSpaceInList(gc, bytes);
        __glMakeSpaceInList(gc, __GL_DLIST_RESERVE);
        return;
    }
    __glTrace("/* glCallKeptListKRV(); */\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_LIST, __GL_DIRTY_CALL_LIST);
    ls.nesting = 1;
    __glExecuteList(gc, list);
    ls.nesting = 0;
}

GLAPI void GLAPIENTRY glCallKeptListRefKRV(const GLkeptListKRV *kept)
{
    __GL_SETUP_OR_RETURN();
    __glListState &ls = gc->lists;
    if (!kept || !ls.currentList) {
        glCallKeptListKRV(kept);
        return;
    }
    if (ls.mode == GL_COMPILE_AND_EXECUTE) {
        __GL_MARK_DIRTY(gc, __GL_DIRTY_LIST, __GL_DIRTY_CALL_LIST);
        ls.nesting = 1;
        __glExecuteList(gc, const_cast<__glDisplayList *>(&kept->list));
        ls.nesting = 0;
    }
    if (!ls.currentList || !__glMakeSpaceInList(gc, 12)) {
        return;
    }
    GLubyte *pc = ls.writePointer;
    const GLuint op = __GL_OP_CALL_KEPT;
    std::memcpy(pc, &op, 4);
    std::memcpy(pc + 4, &kept, sizeof kept);
    static_assert(sizeof kept == 8, "a kept list's record holds an 8-byte pointer");
    __glTakeSpaceInList(gc, 12);
    __glMakeSpaceInList(gc, __GL_DLIST_RESERVE);
}

// A record that calls a kept list, one level deeper (beyond the nesting
// limit: GL_INVALID_OPERATION, nothing run).
GLint __glle_CallKept(const GLubyte *pc)
{
    __glRenderContext *gc = __gl.context;
    const GLkeptListKRV *kept;
    std::memcpy(&kept, pc, sizeof kept);
    if (++gc->lists.nesting > __GL_MAX_LIST_NESTING) {
        gc->lists.nesting--;
        __glSetError(gc, GL_INVALID_OPERATION);
        return 8;
    }
    __glExecuteList(gc, const_cast<__glDisplayList *>(&kept->list));
    gc->lists.nesting--;
    return 8;
}

GLAPI void GLAPIENTRY glDeleteKeptListKRV(GLkeptListKRV *kept)
{
    if (!kept) {
        return;
    }
    // (Neither freeing takes anything of the context.)
    __glFreeList(nullptr, &kept->list);
}

} // extern "C"
