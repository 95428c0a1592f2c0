// Visual configurations, the GLX resource table and dirty-state records.
#include "glxconfig.h"

#include <cstdlib>

#include "glcontext.h"

extern "C" {

// clang-format off
__glDDXVisualConfig __glDDXVisualConfigs[__glXVisualConfigSize] = {
    // type class rgba  r  g  b  a   accum rgba      db st buf dep st aux lvl
    {  1,  4,  1,  3, 3, 2, 8,  16, 16, 16, 16,  1, 0,  8, 32, 8, 0, 0 },
    {  1,  3,  0,  0, 0, 0, 0,   0,  0,  0,  0,  1, 0,  8, 32, 8, 0, 0 },
    {  2,  4,  1,  3, 3, 2, 8,  16, 16, 16, 16,  1, 0,  8, 32, 8, 0, 0 },
    {  2,  3,  0,  0, 0, 0, 0,   0,  0,  0,  0,  1, 0,  8, 32, 8, 0, 0 },
    {  5,  4,  1,  8, 8, 8, 0,  16, 16, 16, 16,  1, 0, 24, 24, 8, 0, 0 },
    {  5,  3,  0,  0, 0, 0, 0,  16, 16, 16, 16,  1, 0,  8, 24, 8, 0, 0 },
    {  5,  3,  0,  0, 0, 0, 0,  16, 16, 16, 16,  1, 0,  8, 24, 0, 0, 1 },
    { -1,  4,  1,  8, 8, 8, 8,  16, 16, 16, 16,  1, 0, 24, 24, 8, 0, 0 },
    { -1,  4,  1,  3, 3, 2, 8,  16, 16, 16, 16,  1, 0,  8, 32, 8, 0, 0 },
    { -1,  3,  0,  0, 0, 0, 0,   0,  0,  0,  0,  1, 0,  8, 32, 8, 0, 0 },
};
// clang-format on

__glXScreenRec *__glXScreens = nullptr;
GLint __glXScreenCount = 0;

// Picks the frame store of a screen. An id outside X's own range is reported with a message, while
// a screen that the table does not hold yet gives null silently, so callers must test the result.
static __glFrameStore *screenStore(Display *dpy, GLint screen, GLint direct, const char *caller)
{
    if (screen < 0 || screen >= ScreenCount(dpy)) {
        __glDprintf("DIAG", "invalid screen id (%d) in %s().", screen, caller);
        return nullptr;
    }
    if (!__glXScreens || screen >= __glXScreenCount) {
        return nullptr;
    }
    // Any nonzero direct selects slot 1.
    return __glXScreens[screen].frameStore[direct ? 1 : 0];
}

// Returns the index of the first entry of the store's type whose depth and class X resolves to
// exactly vid, or -1. XMatchVisualInfo yields one visual per depth and class, so another visual
// with the same pair is not found. For type 5 and a 24-bit TrueColor visual the result is 4.
// Entries 5 and 6 agree in type, class and depth, so 5 wins and the overlay entry needs its own
// lookup.
static GLint findEntry(Display *dpy, GLint screen, VisualID vid, __glFrameStore *fs)
{
    for (GLint i = 0; i < __glXVisualConfigSize; i++) {
        const __glDDXVisualConfig &c = __glDDXVisualConfigs[i];
        if (c.frameStoreType != fs->type) {
            continue;
        }
        XVisualInfo info;
        if (XMatchVisualInfo(dpy, screen, c.bufferSize, c.visualClass, &info) && info.visualid == vid) {
            return i;
        }
    }
    return -1;
}

GLint __glXFindEntry(Display *dpy, GLint screen, VisualID vid, GLint direct)
{
    __glFrameStore *fs = screenStore(dpy, screen, direct, "__glXFindEntry");
    return fs ? findEntry(dpy, screen, vid, fs) : -1;
}

// The main visual must match first; its type then selects the first entry with a positive level.
// In the table above, type 5 leads to entry 6 and the other types give -1. X is not asked whether
// the overlay visual exists.
GLint __glXFindOverlayEntry(Display *dpy, GLint screen, VisualID vid, GLint direct)
{
    __glFrameStore *fs = screenStore(dpy, screen, direct, "__glXFindEntry");
    if (!fs) {
        return -1;
    }
    GLint main = findEntry(dpy, screen, vid, fs);
    if (main < 0) {
        __glDprintf("DIAG", "failed to match main image visual for overlay.");
        return -1;
    }
    for (GLint i = 0; i < __glXVisualConfigSize; i++) {
        const __glDDXVisualConfig &c = __glDDXVisualConfigs[i];
        if (c.frameStoreType == __glDDXVisualConfigs[main].frameStoreType && c.level > 0) {
            return i;
        }
    }
    return -1;
}

// The entry is used as an index without a check, so a -1 from the find functions must be handled
// before calling. An unknown attribute leaves *value untouched.
GLint __glXFindData(GLint entry, GLint attribute, GLint *value)
{
    const __glDDXVisualConfig &c = __glDDXVisualConfigs[entry];
    switch (attribute) {
    case GLX_USE_GL: *value = 1; break;
    case GLX_BUFFER_SIZE: *value = c.bufferSize; break;
    case GLX_LEVEL: *value = c.level; break;
    case GLX_RGBA: *value = c.rgba; break;
    case GLX_DOUBLEBUFFER: *value = c.doubleBuffer; break;
    case GLX_STEREO: *value = c.stereo; break;
    case GLX_AUX_BUFFERS: *value = c.auxBuffers; break;
    case GLX_RED_SIZE: *value = c.redSize; break;
    case GLX_GREEN_SIZE: *value = c.greenSize; break;
    case GLX_BLUE_SIZE: *value = c.blueSize; break;
    case GLX_ALPHA_SIZE: *value = c.alphaSize; break;
    case GLX_DEPTH_SIZE: *value = c.depthSize; break;
    case GLX_STENCIL_SIZE: *value = c.stencilSize; break;
    case GLX_ACCUM_RED_SIZE: *value = c.accumRedSize; break;
    case GLX_ACCUM_GREEN_SIZE: *value = c.accumGreenSize; break;
    case GLX_ACCUM_BLUE_SIZE: *value = c.accumBlueSize; break;
    case GLX_ACCUM_ALPHA_SIZE: *value = c.accumAlphaSize; break;
    default: return GLX_BAD_ATTRIBUTE;
    }
    return 0;
}

// Edits the shared table in place, so entries looked up afterwards see the changes and nothing
// here undoes them. Repeating the call with the same hints changes nothing more.
void __glXModifyDatabase(void)
{
    bool staticColor = __glTestExternalHint("XW3.3_BUG_1126550");
    bool noDouble = __glTestExternalHint("NO_DOUBLE_BUFFER");
    bool noAlpha = __glTestExternalHint("NO_ALPHA_BUFFER");
    for (__glDDXVisualConfig &c : __glDDXVisualConfigs) {
        // The class is also what findEntry asks X for, so this entry then matches a StaticColor
        // visual instead of a TrueColor one.
        if (staticColor && c.frameStoreType == 2 && c.rgba) {
            c.visualClass = StaticColor;
        }
        if (noDouble && c.doubleBuffer == 1) {
            c.doubleBuffer = 0;
        }
        if (noAlpha) {
            c.alphaSize = 0;
        }
    }
}

// ---------------------------------------------------------------------------
// Resource table: newest entry first.  Keys are pointer-wide, so that a
// context keyed by its own address never collides with another.

namespace {
// A node owns only itself; value is stored as given and is not freed with it.
struct Resource {
    Resource *next;
    GLint type;
    uintptr_t key;
    void *value;
};
Resource *resources = nullptr;
} // namespace

// A type and key pair exists at most once: a duplicate is refused and the older value stays.
// GL_FALSE therefore means either a duplicate or a failed allocation.
GLboolean __glXAddResource(GLint type, uintptr_t key, void *value)
{
    for (Resource *r = resources; r; r = r->next) {
        if (r->type == type && r->key == key) {
            return GL_FALSE;
        }
    }
    Resource *r = static_cast<Resource *>(std::malloc(sizeof(Resource)));
    if (!r) {
        __glDprintf("DIAG", "failed to allocate memory for resource database.");
        return GL_FALSE;
    }
    *r = Resource{resources, type, key, value};
    resources = r;
    return GL_TRUE;
}

// On a miss *value is not written, so the return value must be tested first.
GLboolean __glXFindResource(GLint type, uintptr_t key, void **value)
{
    for (Resource *r = resources; r; r = r->next) {
        if (r->type == type && r->key == key) {
            *value = r->value;
            return GL_TRUE;
        }
    }
    return GL_FALSE;
}

GLboolean __glXDeleteResource(GLint type, uintptr_t key)
{
    // Walks the links rather than the nodes, so removing the head and removing a later node are
    // the same assignment.
    for (Resource **link = &resources; *link; link = &(*link)->next) {
        Resource *r = *link;
        if (r->type == type && r->key == key) {
            *link = r->next;
            std::free(r);
            return GL_TRUE;
        }
    }
    return GL_FALSE;
}

// Walks the entries of one type by list position. With types 2, 0, 2 in the list, start 0 returns
// 0, start 1 returns 2 and start 3 returns -1. Continue from the result plus one; if the found
// entry was deleted, continue from the result itself, because the later entries moved down. Adding
// an entry shifts all positions up by one.
GLint __glXFindNextResource(GLint type, void **value, GLint start)
{
    Resource *r = resources;
    GLint pos = 0;
    for (; r && pos < start; pos++) {
        r = r->next;
    }
    for (; r; r = r->next, pos++) {
        if (r->type == type) {
            *value = r->value;
            return pos;
        }
    }
    return -1;
}

void __glGlxPxRelease(void) {}

// ---------------------------------------------------------------------------
// Dirty state.

void __glCreateDirtyState(__glRenderContext *gc)
{
    gc->dirty = static_cast<__glDirtyState *>(__glMalloc(gc, sizeof(__glDirtyState)));
}

void __glInitDirtyState(__glRenderContext *gc)
{
    // Without a record only the debug flag below is set.
    if (gc->dirty) {
        for (GLushort &w : gc->dirty->word) {
            w = 0;
        }
    }
    // The flag is global rather than per context, and only a result of exactly 1 turns it on.
    __gl_flg_debug = __glTestDebug("FLGSET") == 1 ? 1 : 0;
}

void __glFreeDirtyState(__glRenderContext *gc)
{
    if (gc->dirty) {
        __glFree(gc, gc->dirty);
        // Clearing the pointer makes a second call harmless and lets the init function skip the
        // freed record.
        gc->dirty = nullptr;
    }
}

} // extern "C"
