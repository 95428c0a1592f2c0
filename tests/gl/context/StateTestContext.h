// A GL context record built without X for the state-command and query
// tests: RGBA (8 bits a component) or colour index, made current while the
// object lives.
#ifndef GLIMMORA_TESTS_STATETESTCONTEXT_H
#define GLIMMORA_TESTS_STATETESTCONTEXT_H

#include <cstdlib>
#include <cstring>

#include "glcontext.h"

namespace glstate_test {

// Builds a zeroed GL context record by hand, with just enough visual, raster and pixel state for
// state commands and queries to run without a window. The context's pick, clip-plane and clear
// hooks are replaced by stubs that write to the shared variables below, so a test calls GL entry
// points and then reads what they triggered. Those variables belong to the program, not to one
// context: constructing a StateContext resets them, and two live contexts add to the same counts.
// InsideBegin swaps the vertex procedure of such a context for the length of a scope.
inline int pickCount = 0;
inline int clipPlaneHookCount = 0;
// Keeps the mask of the latest clear only; 0 can also mean that no clear has run since the last
// StateContext was built.
inline GLbitfield clearedMask = 0;

inline void countPick(__glRenderContext *)
{
    pickCount++;
}

inline void countClipPlanes(__glRenderContext *)
{
    clipPlaneHookCount++;
}

inline void recordClear(__glRenderContext *, GLbitfield mask)
{
    clearedMask = mask;
}

struct StateContext {
    __glRenderContext *gc;

    explicit StateContext(bool doubleBuffered = true, bool colorIndex = false, GLint indexBits = 8)
    {
        gc = static_cast<__glRenderContext *>(std::calloc(1, sizeof(__glRenderContext)));
        gc->dispatch = &__glImmedTable;
        // The empty vertex procedure stands for "outside glBegin/glEnd"; InsideBegin changes this
        // one pointer to pretend otherwise.
        gc->procs.vertexProc = __GL_NOP(__glVertexProc);
        gc->procs.pickAllProcs = countPick;
        gc->procs.clipPlanesChanged = countClipPlanes;
        gc->procs.clearBuffers = recordClear;
        gc->renderMode = GL_RENDER;
        __glCreateDirtyState(gc);
        gc->attributes.stackPointer = gc->attributes.stack;
        gc->maxViewportSize = 2048;
        gc->drawableWidth = 300;
        gc->drawableHeight = 200;

        __glVisualModes &m = gc->modes;
        m.rgbMode = !colorIndex;
        m.colorIndexMode = colorIndex;
        m.doubleBufferMode = doubleBuffered;
        m.redBits = m.greenBits = m.blueBits = colorIndex ? 0 : 8;
        m.rgbBits = colorIndex ? indexBits : 24;
        __glColorBuffer &f = gc->front;
        f.redScale = f.greenScale = f.blueScale = f.alphaScale = 255.0f;
        f.oneOverRedScale = f.oneOverGreenScale = f.oneOverBlueScale = f.oneOverAlphaScale = 1.0f / 255.0f;
        // One bit for each index plane: 8 bits give (1 << 8) - 1 = 0xFF. indexBits has to stay
        // below 32 for the shift to be defined.
        f.indexMask = (1u << indexBits) - 1;

        __glContextState &st = gc->state;
        st.raster.alphaFunction = GL_ALWAYS;
        st.raster.blendSrc = GL_ONE;
        st.raster.blendDst = GL_ZERO;
        st.raster.logicOp = GL_COPY;
        st.raster.rMask = st.raster.gMask = st.raster.bMask = st.raster.aMask = GL_TRUE;
        st.raster.drawBuffer = st.raster.drawBufferReturn = doubleBuffered ? GL_BACK : GL_FRONT;
        st.line.stipple = 0xFFFF;
        st.line.stippleFactor = 1;
        st.pixel.packModes.alignment = st.pixel.unpackModes.alignment = 4;
        st.hints.fog = st.hints.lineSmooth = st.hints.pointSmooth = GL_DONT_CARE;
        st.hints.polygonSmooth = st.hints.perspectiveCorrection = GL_DONT_CARE;
        std::memset(st.polygonStipple.stipple, 0xFF, sizeof st.polygonStipple.stipple);
        gc->vendor = reinterpret_cast<const GLubyte *>("Korvane, Inc.");
        gc->renderer = reinterpret_cast<const GLubyte *>("DEruDIZ");
        gc->version = reinterpret_cast<const GLubyte *>("1.0-2");
        gc->extensions = reinterpret_cast<const GLubyte *>("");
        for (__glPixelMap &pm : st.pixel.maps) {
            pm.size = 1;
            // One zero entry per map, owned by this object and released in the destructor.
            pm.table = std::calloc(1, sizeof(GLfloat));
        }
        __gl.context = gc;
        pickCount = 0;
        clipPlaneHookCount = 0;
        clearedMask = 0;
    }

    ~StateContext()
    {
        // Steps down only if this context is still the current one, so destroying it leaves
        // another current context in place.
        if (__gl.context == gc) {
            __gl.context = &__glNullContext;
        }
        __glFreeAttributeState(gc);
        __glFreeDirtyState(gc);
        for (__glPixelMap &pm : gc->state.pixel.maps) {
            std::free(pm.table);
        }
        __glFreeEvaluatorState(gc);
        std::free(gc);
    }

    // A copy would free the same record and tables a second time.
    StateContext(const StateContext &) = delete;
    StateContext &operator=(const StateContext &) = delete;

    void makeCurrent() { __gl.context = gc; }
    GLushort dirty(int word) const { return gc->dirty->word[word]; }
    void clearDirty() { std::memset(gc->dirty, 0, sizeof *gc->dirty); }
};

// Puts the context "inside glBegin/glEnd" while the object lives.
struct InsideBegin {
    __glRenderContext *gc;
    static void vertex(__glRenderContext *, __glVertexRecord *) {}
    explicit InsideBegin(__glRenderContext *c) : gc(c) { gc->procs.vertexProc = vertex; }
    // Puts back the empty procedure, not the one found at construction, so the end of a nested
    // object also ends the outer one.
    ~InsideBegin() { gc->procs.vertexProc = __GL_NOP(__glVertexProc); }
};

} // namespace glstate_test

#endif
