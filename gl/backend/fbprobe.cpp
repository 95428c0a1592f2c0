// Frame-store probe: opens the frame-buffer device of a screen, asks it what
// it is, and hands the record to the back end that serves that kind of
// device.  Every device that cannot be used directly draws through X.
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fbio.h"
#include "framestore.h"
#include "glcontext.h"
#include "glcore.h"
#include "glxconfig.h"

namespace {

// The device's answer to FBIOGATTR.
struct FbType {
    int32_t type, height, width, depth, cmsize, size;
};
// The device fills this record in place, so the order and width of its fields are part of the
// interface. The probe reads only `fbtype`.
struct FbGattr {
    int32_t realType;
    int32_t owner;
    FbType fbtype;
    int32_t sattr[4]; // emulation fields
    int32_t emuTypes[4];
};

// The GX's answer to FBIOGXINFO.
struct GxInfo {
    uint16_t accessibleWidth, accessibleHeight, lineBytes, hdbCapable, vmsize;
    uint8_t boardRev, slot;
    uint32_t pad;
};

// Describes a one-byte-per-pixel 1152x1152 store with no device behind it. `fs->fd` is left as it
// is, so a descriptor already open must still be closed by the caller.
void fallback(__glFrameStore *fs)
{
    fs->width = 1152;
    fs->lineLength = 1152;
    fs->height = 1152;
    fs->bytesPerPixel = 1;
    fs->type = __GL_FS_NONE;
    fs->backEndPrivate = nullptr;
}

} // namespace

extern "C" {

// Adds the prefix and the closing full stop and newline itself, so `fmt` should carry neither. It
// ends the process through `exit`, so registered exit handlers still run.
void __glFatalError(const char *fmt, ...)
{
    std::fputs("KRV OpenGL Error: ", stderr);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputs(".\n", stderr);
    std::fflush(stderr);
    std::exit(1);
}

const char *__glFrameStoreTypeName(GLint type)
{
    switch (type) {
    case __GL_FS_GX1: return "CG3";
    case __GL_FS_GX2: return "CG6";
    case __GL_FS_GX3: return "CG6_DB";
    case __GL_FS_CG8: return "CG8";
    case __GL_FS_BOARD: return "LEO";
    default: return "UNDEFINED";
    }
}

// The return value is 1 on every path; the outcome is in `*xRendering` and `fs->type`. The flag is
// read as a request and set when the device cannot be used, in which case the type is
// `__GL_FS_NONE`.
GLint __glProbeFrameStore(__glFrameStore *fs, GLboolean *xRendering)
{
    if (*xRendering) {
        fallback(fs);
        return 1;
    }
    FbGattr attr;
    std::memset(&attr, 0, sizeof attr);
    if (fbio_ioctl(fs->fd, __GL_FBIOGATTR, &attr) == -1) {
        fallback(fs);
        *xRendering = GL_TRUE;
        return 1;
    }
    fs->width = attr.fbtype.width;
    fs->lineLength = attr.fbtype.width;
    fs->height = attr.fbtype.height;
    // Depth is in bits: 8 gives 1 byte, 32 gives 4.
    fs->bytesPerPixel = attr.fbtype.depth / 8;
    fs->backEndPrivate = nullptr;
    switch (attr.fbtype.type) {
    case __GL_FBTYPE_GX: {
        GxInfo info;
        std::memset(&info, 0, sizeof info);
        if (fbio_ioctl(fs->fd, __GL_FBIOGXINFO, &info) == -1) {
            fallback(fs);
            *xRendering = GL_TRUE;
            return 1;
        }
        // The choice matters beyond the name: for the GX3 type the GX back end maps a larger range
        // and sets a hardware back buffer.
        fs->type = info.hdbCapable ? __GL_FS_GX3 : __GL_FS_GX2;
        break;
    }
    case __GL_FBTYPE_ZX:
        fs->type = __GL_FS_BOARD;
        // Replaces the visible width set above: scan line n starts n * 2048 pixels into the
        // buffer, however wide the screen is.
        fs->lineLength = 2048;
        break;
    default:
        // Also overwrites the size and depth already copied from the device's answer.
        fallback(fs);
        *xRendering = GL_TRUE;
        break;
    }
    return 1;
}

// Bytes the screen occupies, rounded up to whole pages.
static GLuint screenSize(const __glFrameStore *fs)
{
    unsigned long size = (unsigned long)(fs->lineLength > 0 ? fs->lineLength : 0) *
                         (unsigned long)(fs->height > 0 ? fs->height : 0) *
                         (unsigned long)(fs->bytesPerPixel > 0 ? fs->bytesPerPixel : 0);
    long page = sysconf(_SC_PAGESIZE);
    // `sysconf` returns -1 on failure, and the rounding below divides by this value.
    if (page <= 0) {
        page = 4096;
    }
    // With 4096-byte pages, 1152x900 at one byte is 1036800 bytes, or 253.125 pages, and becomes
    // 254 pages, 1040384 bytes. A size of 0 stays 0.
    size = (size + (unsigned long)page - 1) / (unsigned long)page * (unsigned long)page;
    return GLuint(size);
}

GLint __glSelectFrameStore(__glFrameStore *fs, GLboolean xRendering)
{
    GLuint size = screenSize(fs);
    if (xRendering) {
        return __glXimgInitFrameStore(fs, size);
    }
    switch (fs->type) {
    case __GL_FS_GX2:
    case __GL_FS_GX3: return __glCG6InitFrameStore(fs, size);
    case __GL_FS_BOARD: return __glLeoInitFrameStore(fs, size);
    case __GL_FS_NONE: return __glXimgInitFrameStore(fs, size);
    default: __glFatalError("implementation error in %s (%s)", "fstore", "361");
    }
}

void __glFrameStoreInitBuffers(__glRenderContext *gc, __glDDXVisualConfig *config,
                               void (*initColour)(__glRenderContext *, __glColorBuffer *, const __glDDXVisualConfig *))
{
    // Both pointers must be set before `initColour` runs: the GX initialisers compare their buffer
    // with `gc->frontBuffer` to tell front from back.
    gc->frontBuffer = &gc->front;
    gc->backBuffer = config->doubleBuffer ? &gc->back : nullptr;
    initColour(gc, gc->frontBuffer, config);
    if (gc->backBuffer) {
        initColour(gc, gc->backBuffer, config);
    }
    if (config->rgba &&
        (config->accumRedSize || config->accumGreenSize || config->accumBlueSize || config->accumAlphaSize)) {
        __glInitAccum64(gc, &gc->accumBuffer);
    }
    // Set even when the visual has no accumulation buffer, as is done for the stencil header
    // below.
    gc->accumBuffer.header.context = gc;
    if (config->depthSize) {
        __glInitDepth32(gc, &gc->depthBuffer);
    }
    if (config->stencilSize) {
        __glInitStencil8(gc, &gc->stencilBuffer);
    }
    gc->stencilBuffer.header.context = gc;
}

// Returns a heap record that the caller owns, or ends the process; it never returns null.
__glFrameStore *__glFrameStoreInit(const char *deviceName, GLboolean xRendering)
{
    auto *fs = static_cast<__glFrameStore *>(std::calloc(1, sizeof(__glFrameStore)));
    if (!fs) {
        __glFatalError("cannot allocate memory for frame buffer info");
    }
    // The zeroed record would otherwise hold 0, which is a valid descriptor.
    fs->fd = -1;
    if (!xRendering) {
        // A longer name than the record holds could open another device:
        // such a name is refused (drawn through X).
        if (!deviceName || std::strlen(deviceName) >= sizeof fs->deviceName) {
            xRendering = GL_TRUE;
        } else {
            // The length test leaves room for the terminating null: at most 79 characters in the
            // 80-byte field.
            std::strcpy(fs->deviceName, deviceName);
            __glDprintf("FBIO", "opening device '%s' as frame buffer.", fs->deviceName);
            fs->fd = fbio_open(fs->deviceName, O_RDWR);
            if (fs->fd < 0) {
                fs->fd = -1;
                xRendering = GL_TRUE;
            }
        }
    }
    __glProbeFrameStore(fs, &xRendering);
    // The probe may have just turned X rendering on with the device still open, so the descriptor
    // is closed here, before a back end is chosen.
    if (xRendering && fs->fd >= 0) {
        fbio_close(fs->fd);
        fs->fd = -1;
    }
    const char *name = __glFrameStoreTypeName(fs->type);
    if (fs->lineLength == fs->width) {
        __glDprintf("FBIO", "found %dx%dx%d byte %s framestore.", fs->width, fs->height, fs->bytesPerPixel, name);
    } else {
        __glDprintf("FBIO", "found %d(%d)x%dx%d byte %s framestore.", fs->width, fs->lineLength, fs->height,
                    fs->bytesPerPixel, name);
    }
    // A direct back end that fails ends the process, with no second try through X. A failure of
    // the X path is tolerated, because its type is `__GL_FS_NONE`.
    if (__glSelectFrameStore(fs, xRendering) != 1 && fs->type != __GL_FS_NONE) {
        std::fprintf(stderr, "KRV OpenGL Error: ");
        std::fprintf(stderr, "cannot initialise %s framestore", name);
        std::fprintf(stderr, ".\n");
        std::fflush(stderr);
        std::exit(1);
    }
    fs->direct = xRendering ? GL_FALSE : GL_TRUE;
    if (fs->frontBuffer && fs->backBuffer) {
        __glDprintf("FBIO", "front buffer @ %p back buffer @ %p.", fs->frontBuffer, fs->backBuffer);
    } else if (fs->frontBuffer) {
        __glDprintf("FBIO", "front buffer @ %p.", fs->frontBuffer);
    }
    return fs;
}

} // extern "C"
