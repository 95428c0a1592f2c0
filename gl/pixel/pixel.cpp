// Pixel state and pixel transfer: glPixelStore, glPixelTransfer,
// glPixelMap, glPixelZoom and glReadBuffer, and the transfer stage every
// pixel of glDrawPixels, glReadPixels and glCopyPixels passes through.
#include <cmath>
#include <cstdio>

#include "glpixel.h"

namespace {

// Rounds half away from zero, saturating at the int range (NaN gives 0).
GLint roundToInt(GLfloat v)
{
    // Adding half in double and then truncating gives 2.5 -> 3 and -2.5 -> -3. NaN fails the
    // comparison and goes through the subtraction, still as NaN.
    double d = v > 0.0f ? double(v) + 0.5 : double(v) - 0.5;
    // The negated test catches NaN as well as values too low. The bound is one below INT32_MIN
    // because anything above it truncates to INT32_MIN or higher, and converting an out-of-range
    // double to int is undefined.
    if (!(d > -2147483649.0)) {
        return d != d ? 0 : INT32_MIN;
    }
    if (d >= 2147483648.0) {
        return INT32_MAX;
    }
    return GLint(d);
}

// Truncates toward zero, saturating at the int range (NaN gives 0).
GLint truncToInt(double d)
{
    // Same range test as in roundToInt; the checks must precede the cast, which is undefined for
    // NaN and out-of-range values.
    if (!(d > -2147483649.0)) {
        return d != d ? 0 : INT32_MIN;
    }
    if (d >= 2147483648.0) {
        return INT32_MAX;
    }
    return GLint(d);
}

// Traces the state change and marks its bit in the given dirty word. The setters call it after
// their argument checks, so a rejected call marks nothing.
void flag(__glRenderContext *gc, int word, GLushort bit, const char *name)
{
    __glTrace("FLGSET_%s;\n", name);
    __GL_MARK_DIRTY(gc, word, bit);
}

// These two maps hold GLint entries and the others GLfloat. Loading and lookup must agree on this,
// since the table is untyped memory.
inline bool integerMap(GLenum map)
{
    return map == GL_PIXEL_MAP_I_TO_I || map == GL_PIXEL_MAP_S_TO_S;
}

// Installs the one-entry default map (entry 0); on failure the map has no
// table and reads as 0.
void defaultMap(__glRenderContext *gc, __glPixelMap &pm)
{
    // The old table is overwritten without being freed, so callers must release it first.
    pm.table = __glMalloc(gc, 4); // zero-filled: integer 0 and float 0.0
    pm.size = pm.table ? 1 : 0;
}

inline GLint intEntry(const __glPixelMap &pm, GLint i)
{
    // The mask wraps the index into the table and works only for power-of-two sizes, which
    // pixelMap enforces for the maps looked up by index. With 4 entries, index 6 reads entry 2 and
    // -1 reads entry 3; with the one-entry default every index reads entry 0.
    return pm.table && pm.size > 0 ? static_cast<const GLint *>(pm.table)[i & (pm.size - 1)] : 0;
}

// Float counterpart of intEntry, for the maps from a colour index to a component; it relies on the
// same power-of-two rule.
inline GLfloat floatEntryMasked(const __glPixelMap &pm, GLint i)
{
    return pm.table && pm.size > 0 ? static_cast<const GLfloat *>(pm.table)[i & (pm.size - 1)] : 0.0f;
}

// The entry of a float colour map chosen by a component value: position
// value x size truncated, limited to 0..size - 1.
inline GLfloat floatEntryAt(const __glPixelMap &pm, GLfloat value)
{
    if (!pm.table || pm.size <= 0) {
        return 0.0f;
    }
    // Both limits are applied before the cast, so huge values cannot overflow it, and NaN selects
    // entry 0. With 4 entries, 0.5 gives position 2 and entry 2, while 1.0 gives position 4 and is
    // held to entry 3.
    double p = double(value) * pm.size;
    GLint i = !(p > 0.0) ? 0 : p >= double(pm.size - 1) ? pm.size - 1 : GLint(p);
    return static_cast<const GLfloat *>(pm.table)[i];
}

inline GLfloat clamp01(GLfloat v)
{
    // Written as a negated comparison so that NaN becomes 0 instead of passing through.
    if (!(v > 0.0f)) {
        return 0.0f;
    }
    return v > 1.0f ? 1.0f : v;
}

// Sets the initial values that OpenGL defines for both the pack and the unpack modes.
void initStore(__glPixelStoreModes &m)
{
    m.swapBytes = GL_FALSE;
    m.lsbFirst = GL_FALSE;
    m.rowLength = 0;
    m.skipRows = 0;
    m.skipPixels = 0;
    m.alignment = 4;
}

// Shared by the integer and float commands. The truth value comes separately because rounding
// would lose it: 0.3 rounds to 0 but must still switch a boolean mode on.
void pixelStore(GLenum pname, GLint value, bool flagValue)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glPixelState &ps = gc->state.pixel;
    const bool pack = pname >= GL_PACK_SWAP_BYTES && pname <= GL_PACK_ALIGNMENT;
    const bool unpack = pname >= GL_UNPACK_SWAP_BYTES && pname <= GL_UNPACK_ALIGNMENT;
    if (!pack && !unpack) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    __glPixelStoreModes &m = pack ? ps.packModes : ps.unpackModes;
    // Pack and unpack names run in the same order, so the offset 0 to 5 picks the field, the dirty
    // bit and the trace name for either set.
    const GLenum which = pname - (pack ? GL_PACK_SWAP_BYTES : GL_UNPACK_SWAP_BYTES);
    static const char *const names[2][6] = {{"UNPACK_SWAP_BYTES", "UNPACK_LBS_FIRST", "UNPACK_ROW_LENGTH",
                                             "UNPACK_SKIP_ROWS", "UNPACK_SKIP_PIXELS", "UNPACK_ALIGNMENT"},
                                            {"PACK_SWAP_BYTES", "PACK_LBS_FIRST", "PACK_ROW_LENGTH", "PACK_SKIP_ROWS",
                                             "PACK_SKIP_PIXELS", "PACK_ALIGNMENT"}};
    // Row length and the two skips must not be negative; layout() converts them to size_t, where a
    // negative value would become huge.
    if (which >= 2 && which <= 4 && value < 0) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    if (which == 5 && value != 1 && value != 2 && value != 4 && value != 8) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    switch (which) {
    case 0: m.swapBytes = flagValue ? GL_TRUE : GL_FALSE; break;
    case 1: m.lsbFirst = flagValue ? GL_TRUE : GL_FALSE; break;
    case 2: m.rowLength = value; break;
    case 3: m.skipRows = value; break;
    case 4: m.skipPixels = value; break;
    default: m.alignment = value; break;
    }
    // Shifting the first dirty bit by the offset requires the six bits of each set to be
    // consecutive and in the order of the parameter names. A new mode has to keep that order.
    flag(gc, __GL_DIRTY_PIXEL_STORE,
         GLushort((pack ? __GL_DIRTY_PACK_SWAP_BYTES : __GL_DIRTY_UNPACK_SWAP_BYTES) << which),
         names[pack ? 1 : 0][which]);
    __glPickAll(gc);
}

// Pixel transfer: value as float and as integer (the form decides which is
// meant for shift and offset).
void pixelTransfer(GLenum pname, GLfloat f, GLint i)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glPixelState &ps = gc->state.pixel;
    struct Entry {
        GLenum pname;
        GLfloat *field;
        GLushort bit;
        const char *name;
    };
    // The table is rebuilt on each call because it holds pointers into the current context's
    // state. Scales and biases take the float form and return from the loop; names not found here
    // go on to the switch.
    const Entry colours[] = {
        {GL_RED_SCALE, &ps.rScale, __GL_DIRTY_PIXEL_RED_SCALE, "PIXEL_RED_SCALE"},
        {GL_RED_BIAS, &ps.rBias, __GL_DIRTY_PIXEL_RED_BIAS, "PIXEL_RED_BIAS"},
        {GL_GREEN_SCALE, &ps.gScale, __GL_DIRTY_PIXEL_GREEN_SCALE, "PIXEL_GREEN_SCALE"},
        {GL_GREEN_BIAS, &ps.gBias, __GL_DIRTY_PIXEL_GREEN_BIAS, "PIXEL_GREEN_BIAS"},
        {GL_BLUE_SCALE, &ps.bScale, __GL_DIRTY_PIXEL_BLUE_SCALE, "PIXEL_BLUE_SCALE"},
        {GL_BLUE_BIAS, &ps.bBias, __GL_DIRTY_PIXEL_BLUE_BIAS, "PIXEL_BLUE_BIAS"},
        {GL_ALPHA_SCALE, &ps.aScale, __GL_DIRTY_PIXEL_ALPHA_SCALE, "PIXEL_ALPHA_SCALE"},
        {GL_ALPHA_BIAS, &ps.aBias, __GL_DIRTY_PIXEL_ALPHA_BIAS, "PIXEL_ALPHA_BIAS"},
        {GL_DEPTH_SCALE, &ps.dScale, __GL_DIRTY_PIXEL_DEPTH_SCALE, "PIXEL_DEPTH_SCALE"},
        {GL_DEPTH_BIAS, &ps.dBias, __GL_DIRTY_PIXEL_DEPTH_BIAS, "PIXEL_DEPTH_BIAS"},
    };
    for (const Entry &e : colours) {
        if (e.pname == pname) {
            *e.field = f;
            flag(gc, __GL_DIRTY_PIXEL_TRANSFER, e.bit, e.name);
            __glPickAll(gc);
            return;
        }
    }
    switch (pname) {
    case GL_MAP_COLOR:
        ps.mapColor = f != 0.0f ? GL_TRUE : GL_FALSE;
        flag(gc, __GL_DIRTY_PIXEL_TRANSFER, __GL_DIRTY_PIXEL_MAP_COLOR, "PIXEL_MAP_COLOR");
        break;
    case GL_MAP_STENCIL:
        ps.mapStencil = f != 0.0f ? GL_TRUE : GL_FALSE;
        flag(gc, __GL_DIRTY_PIXEL_TRANSFER, __GL_DIRTY_PIXEL_MAP_STENCIL, "PIXEL_MAP_STENCIL");
        break;
    case GL_INDEX_SHIFT:
        // Shift and offset use the integer form, so a value given to glPixelTransferi does not
        // pass through a float, which cannot hold 16777217 exactly.
        ps.indexShift = i;
        flag(gc, __GL_DIRTY_PIXEL_TRANSFER, __GL_DIRTY_PIXEL_INDEX_SHIFT, "PIXEL_INDEX_SHIFT");
        break;
    case GL_INDEX_OFFSET:
        ps.indexOffset = i;
        flag(gc, __GL_DIRTY_PIXEL_TRANSFER, __GL_DIRTY_PIXEL_INDEX_OFFSET, "PIXEL_INDEX_OFFSET");
        break;
    // Returns before the final __glPickAll, since an unknown name changes no state.
    default: __glSetError(gc, GL_INVALID_ENUM); return;
    }
    __glPickAll(gc);
}

// Loads a pixel map; entry(k) gives the integer (for the index maps) or
// float entry k.
template <typename IntEntry, typename FloatEntry>
void pixelMap(GLenum map, GLint mapsize, IntEntry intEntryOf, FloatEntry floatEntryOf)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (map < GL_PIXEL_MAP_I_TO_I || map > GL_PIXEL_MAP_A_TO_A) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    // GL_PIXEL_MAP_I_TO_A is the last map looked up by an index, and those lookups mask with size
    // - 1. The maps after it are looked up by component value and may have other sizes.
    const bool powerOfTwo = map <= GL_PIXEL_MAP_I_TO_A;
    // A power of two shares no bits with its predecessor: 8 & 7 is 0, but 6 & 5 is 4 and is
    // refused. Zero passes this test and selects the default map below. Negative sizes are caught
    // first.
    if (mapsize < 0 || (powerOfTwo && (mapsize & (mapsize - 1)) != 0) || mapsize > __GL_MAX_PIXEL_MAP_TABLE) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    // Marked before the allocation because the old map is replaced whatever happens next, even if
    // memory runs out.
    flag(gc, __GL_DIRTY_PIXEL_TRANSFER, __GL_DIRTY_PIXEL_MAP, "PIXEL_MAP");
    __glPixelMap &pm = gc->state.pixel.maps[map - GL_PIXEL_MAP_I_TO_I];
    // The old table is gone from here on, so a failed allocation cannot restore it. Clearing the
    // pointer keeps the freed memory from being reached again.
    __glFree(gc, pm.table);
    pm.table = nullptr;
    if (mapsize == 0) {
        defaultMap(gc, pm);
        return;
    }
    void *table = __glMalloc(gc, size_t(mapsize) * 4);
    if (!table) {
        // GL_OUT_OF_MEMORY is recorded; the map falls back to its default.
        defaultMap(gc, pm);
        return;
    }
    pm.table = table;
    pm.size = mapsize;
    // Only the converter matching the map's entry type is called, and the client array is read
    // just here, so a size of zero or a refused call never touches it.
    for (GLint k = mapsize - 1; k >= 0; k--) {
        if (integerMap(map)) {
            static_cast<GLint *>(table)[k] = intEntryOf(k);
        } else {
            static_cast<GLfloat *>(table)[k] = floatEntryOf(k);
        }
    }
}

} // namespace

extern "C" {

// Needs gc->modes to be filled in first, because the default read buffer depends on double
// buffering. Each map's table is freed before its default is installed, so the pointers must
// already hold valid values on entry.
void __glInitPixelState(__glRenderContext *gc)
{
    __glPixelState &ps = gc->state.pixel;
    ps.rScale = ps.gScale = ps.bScale = ps.aScale = ps.dScale = 1.0f;
    ps.rBias = ps.gBias = ps.bBias = ps.aBias = ps.dBias = 0.0f;
    ps.zoomX = 1.0f;
    ps.zoomY = 1.0f;
    ps.indexShift = 0;
    ps.indexOffset = 0;
    ps.mapColor = GL_FALSE;
    ps.mapStencil = GL_FALSE;
    initStore(ps.packModes);
    initStore(ps.unpackModes);
    for (__glPixelMap &pm : ps.maps) {
        __glFree(gc, pm.table);
        defaultMap(gc, pm);
    }
    ps.readBuffer = gc->modes.doubleBufferMode ? GL_BACK : GL_FRONT;
    ps.readBufferReturn = ps.readBuffer;
}

// The sizes are left as they were; that does no harm because the lookups test the table pointer
// first and read a missing table as 0.
void __glFreePixelState(__glRenderContext *gc)
{
    for (__glPixelMap &pm : gc->state.pixel.maps) {
        __glFree(gc, pm.table);
        pm.table = nullptr;
    }
}

// Gives the number of components per pixel. Index, depth and single-component formats fall to 1,
// and so does an unknown format, so this does not validate its argument.
GLint __glElementsPerGroup(GLenum format)
{
    switch (format) {
    case GL_RGB: return 3;
    case GL_RGBA: return 4;
    case GL_LUMINANCE_ALPHA: return 2;
    default: return 1;
    }
}

// The result is a float because a bitmap element is one eighth of a byte. Types not listed count
// as 4 bytes, which covers the 32-bit integers and GL_FLOAT.
GLfloat __glBytesPerElement(GLenum type)
{
    switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE: return 1.0f;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT: return 2.0f;
    case GL_BITMAP: return 0.125f;
    default: return 4.0f;
    }
}

GLboolean __glIsIndex(GLenum format)
{
    return format == GL_COLOR_INDEX || format == GL_STENCIL_INDEX ? GL_TRUE : GL_FALSE;
}

// Looks up one component in a float map without applying scale, bias or a final clamp. An unknown
// map or an integer map returns the value unchanged.
GLfloat __glMapComponent(__glRenderContext *gc, GLenum map, GLfloat value)
{
    if (map < GL_PIXEL_MAP_I_TO_I || map > GL_PIXEL_MAP_A_TO_A || integerMap(map)) {
        return value;
    }
    return floatEntryAt(gc->state.pixel.maps[map - GL_PIXEL_MAP_I_TO_I], value);
}

// Applies the transfer state to one group in place. An index is shifted, offset and then mapped;
// depth is scaled, biased and clamped; anything else is treated as colour. The order matters,
// since a map lookup must see the shifted or scaled value.
void __glModifyPixel(__glRenderContext *gc, __glPixel *px)
{
    const __glPixelState &ps = gc->state.pixel;
    const __glPixelMap *maps = ps.maps;
    auto map = [maps](GLenum m) -> const __glPixelMap & { return maps[m - GL_PIXEL_MAP_I_TO_I]; };

    if (px->format == GL_COLOR_INDEX || px->format == GL_STENCIL_INDEX) {
        // The index as a 48-bit fixed-point value, shifted in 64 bits.
        const GLint s = ps.indexShift;
        // A left shift moves fraction bits up into the index: 5 with fraction 0x8000 (5.5) shifted
        // by 1 gives 11 with fraction 0. Unsigned arithmetic drops the high bits without signed
        // overflow, and shifts of 64 or more are handled apart because C++ leaves them undefined.
        if (s > 0) {
            uint64_t v = (uint64_t(uint32_t(px->index)) << 16) | (uint32_t(px->indexFraction) & 0xFFFFu);
            v = s >= 64 ? 0 : v << s;
            px->index = GLint(uint32_t(v >> 16));
            px->indexFraction = GLint(v & 0xFFFFu);
        } else if (s < 0) {
            // A right shift keeps the lost bits as fraction and rounds the index down: 5 shifted
            // by -1 gives 2 with fraction 0x8000, and -3 gives -2 with fraction 0x8000. From -63
            // on only the sign is left, and s is not negated, which would overflow for the
            // smallest int.
            int64_t v = int64_t(px->index) * 65536 + (px->indexFraction & 0xFFFF);
            v = s <= -63 ? (v < 0 ? -1 : 0) : v >> -s;
            px->index = GLint(v >> 16);
            px->indexFraction = GLint(v & 0xFFFF);
        }
        // The offset changes only the integer part, and the unsigned sum wraps where a signed one
        // would be undefined.
        px->index = GLint(uint32_t(px->index) + uint32_t(ps.indexOffset));
        // In RGB mode a colour index has to become a colour, so these four maps apply even when
        // mapColor is off. The pixel then goes on to the clamp and the format change at the end.
        if (gc->modes.rgbMode && px->format == GL_COLOR_INDEX) {
            px->red = floatEntryMasked(map(GL_PIXEL_MAP_I_TO_R), px->index);
            px->green = floatEntryMasked(map(GL_PIXEL_MAP_I_TO_G), px->index);
            px->blue = floatEntryMasked(map(GL_PIXEL_MAP_I_TO_B), px->index);
            px->alpha = floatEntryMasked(map(GL_PIXEL_MAP_I_TO_A), px->index);
        } else {
            // Indices that stay indices are mapped only if the matching switch is on. They return
            // here because the colour fields hold nothing to clamp and the format must not become
            // GL_RGBA.
            if (ps.mapColor && px->format == GL_COLOR_INDEX) {
                px->index = intEntry(map(GL_PIXEL_MAP_I_TO_I), px->index);
            } else if (ps.mapStencil && px->format == GL_STENCIL_INDEX) {
                px->index = intEntry(map(GL_PIXEL_MAP_S_TO_S), px->index);
            }
            return;
        }
    } else if (px->format == GL_DEPTH_COMPONENT) {
        // With scale 2 and bias -1, a depth of 0.75 becomes 0.5, while 0.25 becomes -0.5 and is
        // clamped to 0.
        px->depth = clamp01(GLfloat(double(px->depth) * ps.dScale + ps.dBias));
        return;
    } else {
        // Scaled values may leave 0..1 here. Without mapping the final clamp limits them, and with
        // mapping floatEntryAt limits the table position itself.
        px->red = GLfloat(double(px->red) * ps.rScale + ps.rBias);
        px->green = GLfloat(double(px->green) * ps.gScale + ps.gBias);
        px->blue = GLfloat(double(px->blue) * ps.bScale + ps.bBias);
        px->alpha = GLfloat(double(px->alpha) * ps.aScale + ps.aBias);
        if (ps.mapColor) {
            px->red = floatEntryAt(map(GL_PIXEL_MAP_R_TO_R), px->red);
            px->green = floatEntryAt(map(GL_PIXEL_MAP_G_TO_G), px->green);
            px->blue = floatEntryAt(map(GL_PIXEL_MAP_B_TO_B), px->blue);
            px->alpha = floatEntryAt(map(GL_PIXEL_MAP_A_TO_A), px->alpha);
        }
    }
    // The clamp comes after the maps because glPixelMapfv stores its entries unclamped, so a
    // lookup can return a value outside 0..1.
    px->red = clamp01(px->red);
    px->green = clamp01(px->green);
    px->blue = clamp01(px->blue);
    px->alpha = clamp01(px->alpha);
    // Tells later stages that the group now holds a colour, whether it came in as a colour index
    // or as another colour format.
    px->format = GL_RGBA;
}

// ---------------------------------------------------------------------------
// Commands.

void __glim_PixelStorei(GLenum pname, GLint param)
{
    pixelStore(pname, param, param != 0);
}

void __glim_PixelStoref(GLenum pname, GLfloat param)
{
    // For 0.3 the rounded value is 0 while the flag is true, so boolean modes follow the unrounded
    // parameter.
    pixelStore(pname, roundToInt(param), param != 0.0f);
}

void __glim_PixelTransferf(GLenum pname, GLfloat param)
{
    pixelTransfer(pname, param, roundToInt(param));
}

void __glim_PixelTransferi(GLenum pname, GLint param)
{
    pixelTransfer(pname, GLfloat(param), param);
}

void __glim_PixelZoom(GLfloat xfactor, GLfloat yfactor)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // The factors are stored unchecked, so zero and negative values reach whatever code reads
    // them.
    gc->state.pixel.zoomX = xfactor;
    gc->state.pixel.zoomY = yfactor;
    flag(gc, __GL_DIRTY_PIXEL_DRAW, __GL_DIRTY_PIXEL_ZOOM, "PIXEL_ZOOM");
    __glPickAll(gc);
}

void __glim_PixelMapfv(GLenum map, GLint mapsize, const GLfloat *values)
{
    // The half is added in double because in float the sum for 0.49999997 would round up to 1.0
    // and yield 1 instead of 0. An entry of 2.5 gives 3. Float maps take the values unchanged.
    pixelMap(
        map, mapsize, [values](GLint k) { return truncToInt(double(values[k]) + 0.5); },
        [values](GLint k) { return values[k]; });
}

void __glim_PixelMapuiv(GLenum map, GLint mapsize, const GLuint *values)
{
    // Integer maps keep the number itself, while colour maps scale it to a fraction. The division
    // is done in double because a float cannot hold every 32-bit value.
    pixelMap(
        map, mapsize, [values](GLint k) { return GLint(values[k]); },
        [values](GLint k) { return GLfloat(double(values[k]) / __GL_UINT_COLOR_DIVISOR); });
}

void __glim_PixelMapusv(GLenum map, GLint mapsize, const GLushort *values)
{
    // For the colour maps 65535 becomes 1.0 and 0 stays 0.0; the index maps store the number as it
    // is.
    pixelMap(
        map, mapsize, [values](GLint k) { return GLint(values[k]); },
        [values](GLint k) { return GLfloat(double(values[k]) / 65535.0); });
}

// Checks the mode against the buffers this context has and reduces it to the buffer actually read.
// Every error returns before the assignments, so a refused call leaves the earlier selection in
// place.
void __glim_ReadBuffer(GLenum mode)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    GLenum normal;
    switch (mode) {
    case GL_FRONT:
    case GL_FRONT_LEFT: normal = GL_FRONT; break;
    case GL_BACK:
    case GL_BACK_LEFT:
        if (!gc->modes.doubleBufferMode) {
            __glSetError(gc, GL_INVALID_OPERATION);
            return;
        }
        normal = GL_BACK;
        break;
    case GL_FRONT_RIGHT:
    case GL_BACK_RIGHT:
    case GL_LEFT:
    case GL_RIGHT: __glSetError(gc, GL_INVALID_OPERATION); return;
    case GL_AUX0:
    case GL_AUX1:
    case GL_AUX2:
    case GL_AUX3:
        // Compares the zero-based buffer number with the count, so with one auxiliary buffer
        // GL_AUX0 passes and GL_AUX1 is refused.
        if (GLint(mode - GL_AUX0) >= gc->modes.numAuxBuffers) {
            __glSetError(gc, GL_INVALID_OPERATION);
            return;
        }
        normal = mode;
        break;
    default: __glSetError(gc, GL_INVALID_ENUM); return;
    }
    // Two values are kept: GL_FRONT_LEFT is stored as GL_FRONT in readBuffer, while
    // readBufferReturn keeps the name the caller gave.
    gc->state.pixel.readBuffer = normal;
    gc->state.pixel.readBufferReturn = mode;
    flag(gc, __GL_DIRTY_PIXEL_DRAW, __GL_DIRTY_READ_BUFF, "READ_BUFF");
    __glPickAll(gc);
}

} // extern "C"
