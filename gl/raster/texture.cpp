// Texture state: the glTexEnv, glTexGen and glTexParameter commands, the
// loading of texture images into float texel levels, the consistency test
// and texel extraction.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "glcontext.h"
#include "glpixel.h"
#include "texfilter.h"

namespace {

// An enum given as a float: truncated when it is a plain number in the
// unsigned range, else a value no enum has.
inline GLenum enumOf(double v)
{
    // The range test comes first because converting a negative, oversized or NaN value to an
    // unsigned type is undefined. A NaN fails both comparisons, so it also ends as 0xFFFFFFFF. For
    // example, 8448.7 becomes 8448, which is GL_MODULATE, while -0.5 becomes the no-enum value and
    // is refused by the callers' switches.
    return v >= 0.0 && v < 4294967296.0 ? GLenum(v) : GLenum(0xFFFFFFFFu);
}

// These are the GL defaults. Because the default minification filter uses mipmaps, a texture given
// just a level 0 larger than 1x1 fails __glIsTextureConsistent until its other levels are loaded
// or the filter is changed.
void initParams(__glTextureParamState &p)
{
    p.sWrapMode = GL_REPEAT;
    p.tWrapMode = GL_REPEAT;
    p.minFilter = GL_NEAREST_MIPMAP_LINEAR;
    p.magFilter = GL_LINEAR;
    p.borderColor = __glColor{0.0f, 0.0f, 0.0f, 0.0f};
}

// Clears the sizes and leaves `texels` alone, so the caller decides whether the block is freed or
// kept for a later resize. A width of 0 is what the consistency test and glGetTexImage take as an
// empty level.
void emptyLevel(__glMipmapLevel &lv)
{
    lv.width = lv.height = lv.width2 = lv.height2 = 0;
    lv.width2f = lv.height2f = 0.0f;
    lv.widthLog2 = lv.heightLog2 = 0;
    lv.border = lv.components = 0;
}

// A width or height without its border: 0 or a power of two up to the
// largest side the texture levels hold.
inline bool isTextureSide(GLint v)
{
    // A power of two shares no bit with the number below it: 64 & 63 is 0, but 96 & 95 is 64. Zero
    // passes the same test. The sign check stands first so that v - 1 cannot overflow for the
    // smallest integer.
    return v >= 0 && (v & (v - 1)) == 0 && v <= __GL_MAX_TEXTURE_SIZE;
}

// log2 of a power of two, exactly.
inline GLint log2Of(GLint v)
{
    // Counts the halvings down to 1, so 64 gives 6. Both 1 and 0 give 0, which matters because
    // isTextureSide lets a side of 0 through.
    GLint n = 0;
    while (v > 1) {
        v >>= 1;
        n++;
    }
    return n;
}

// Stencil and depth formats fall to the default and are refused, since a texel is built from
// colour channels or a colour index.
bool legalTexFormat(GLenum format)
{
    switch (format) {
    case GL_COLOR_INDEX:
    case GL_RED:
    case GL_GREEN:
    case GL_BLUE:
    case GL_ALPHA:
    case GL_RGB:
    case GL_RGBA:
    case GL_LUMINANCE:
    case GL_LUMINANCE_ALPHA: return true;
    default: return false;
    }
}

// The format matters for GL_BITMAP alone: one bit per pixel can carry a colour index but no colour
// component.
bool legalTexType(GLenum type, GLenum format)
{
    switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE:
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
    case GL_INT:
    case GL_UNSIGNED_INT:
    case GL_FLOAT: return true;
    case GL_BITMAP: return format == GL_COLOR_INDEX;
    default: return false;
    }
}

// Steps 1 and 2 of an image load; `height` < 0 marks a 1D image.
__glTextureRecord *checkArgs(__glRenderContext *gc, GLenum target, GLenum want, GLint level, GLint components,
                             GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type)
{
    // Enum errors are tested before value errors, so a call that is wrong in both ways reports
    // GL_INVALID_ENUM. Nothing in the texture has been touched yet, so a refused call leaves the
    // old level as it was.
    if (target != want || !legalTexType(type, format) || !legalTexFormat(format)) {
        __glSetError(gc, GL_INVALID_ENUM);
        return nullptr;
    }
    // loadImage relies on this check: it indexes the level array with `level` and divides by
    // `components` without testing either again.
    if (level < 0 || level >= __GL_MAX_TEXTURE_LEVELS || components < 1 || components > 4 ||
        (border != 0 && border != 1)) {
        __glSetError(gc, GL_INVALID_VALUE);
        return nullptr;
    }
    // The power-of-two rule applies to the side without its border. With a border of 1, a width of
    // 66 is accepted because 66 - 2 is 64, while a width of 64 is refused because 62 is not a
    // power of two.
    if (!isTextureSide(width - 2 * border) || (height >= 0 && !isTextureSide(height - 2 * border))) {
        __glSetError(gc, GL_INVALID_VALUE);
        return nullptr;
    }
    return want == GL_TEXTURE_2D ? &gc->texture2D : &gc->texture1D;
}

// Level set-up, unpacking (when `client` is given; else `image` is already
// unpacked) and conversion into texels.
void loadImage(__glRenderContext *gc, __glTextureRecord *tex, GLint lvl, GLint components, GLsizei width,
               GLsizei height, GLint border, GLenum format, GLenum type, const GLvoid *client, const GLubyte *image)
{
    // The arguments must already have passed checkArgs. The texel block is resized first and the
    // level's fields are written after the last step that can fail, so each failure path can
    // simply empty the level.
    __glMipmapLevel &lv = tex->level[lvl];
    const bool oneD = tex->dim == 1;
    const size_t n = size_t(width) * size_t(height);
    // width and height are at most 2^31 each: n fits in 64 bits; the byte
    // count is checked before it is formed.
    const size_t maxTexels = SIZE_MAX / sizeof(GLfloat) / size_t(components);
    GLfloat *texels = nullptr;
    if (n != 0 && n <= maxTexels) {
        // The result goes through a local so that a failed resize does not overwrite the level's
        // pointer. The level still owns whatever `lv.texels` holds and the block can be freed or
        // resized later.
        texels = static_cast<GLfloat *>(__glRealloc(gc, lv.texels, n * size_t(components) * sizeof(GLfloat)));
        if (texels) {
            lv.texels = texels;
        }
    } else if (n != 0) {
        __glSetError(gc, GL_OUT_OF_MEMORY);
    }
    if (!texels) {
        // Two cases meet here. With no texels requested, the old block is released and the level
        // becomes empty without an error; after a failed allocation the pointer stays with the
        // level and just its sizes are cleared.
        if (n == 0) {
            __glFree(gc, lv.texels);
            lv.texels = nullptr;
        }
        emptyLevel(lv);
        __glPickAll(gc);
        return;
    }
    GLubyte *temp = nullptr;
    if (!client && !image) {
        // No image given: the level takes its size with texels of zero.
        std::memset(lv.texels, 0, n * size_t(components) * sizeof(GLfloat));
    } else if (client) {
        // Client data is unpacked into a temporary image first, so the conversion loop below reads
        // one layout whether the pixels came from the client or were already unpacked by the
        // caller.
        const size_t bytes = __glImageSize(width, height, format, type);
        temp = bytes == __GL_IMAGE_TOO_LARGE ? nullptr : static_cast<GLubyte *>(__glMalloc(gc, bytes));
        if (!temp) {
            // No level whose size and texels disagree: leave it empty.
            if (bytes == __GL_IMAGE_TOO_LARGE) {
                __glSetError(gc, GL_OUT_OF_MEMORY);
            }
            // The texel block has already been resized for the new image while the fields still
            // describe the old one. Clearing them keeps later code from reading the block with the
            // wrong sizes.
            emptyLevel(lv);
            __glPickAll(gc);
            return;
        }
        __glFillImage(gc, width, height, format, type, client, temp);
        image = temp;
    }
    lv.width = width;
    lv.height = height;
    lv.border = border;
    lv.components = components;
    // width and height count the border and serve as the storage size and row stride; width2 and
    // height2 are the interior that mipmap arithmetic uses. A 1D image has one row and no border
    // rows, so its height2 is set to 1 directly, as 1 - 2 would give -1.
    lv.width2 = width - 2 * border;
    lv.height2 = oneD ? 1 : height - 2 * border;
    lv.width2f = GLfloat(lv.width2);
    lv.height2f = GLfloat(lv.height2);
    lv.widthLog2 = log2Of(lv.width2);
    lv.heightLog2 = oneD ? 0 : log2Of(lv.height2);
    // The last useful level follows from the longer side of level 0: a 64 by 16 image has logs 6
    // and 4, so maxLevel is 6. Loading another level leaves the value unchanged.
    if (lvl == 0) {
        tex->maxLevel = lv.widthLog2 > lv.heightLog2 ? lv.widthLog2 : lv.heightLog2;
    }
    // The texels were zeroed above, so there is nothing to convert.
    if (!image) {
        __glPickAll(gc);
        return;
    }
    GLfloat *out = lv.texels;
    // A NaN fails the first comparison and is stored as 0, so the texels written by this loop lie
    // in 0 to 1.
    auto clamp01 = [](GLfloat v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; };
    // Texels are written row by row with no gaps, each taking `components` floats. extractPlain,
    // extractBordered and glGetTexImage compute their positions from this layout, so a change here
    // must be made there too.
    for (GLint row = 0; row < height; row++) {
        for (GLint col = 0; col < width; col++) {
            __glPixel px;
            __glExtractPixel(gc, &px, col, row, type, format, width, height, image);
            // The pixel is modified before clamping, so the stored texel reflects the pixel state
            // at load time and does not follow later changes to it.
            __glModifyPixel(gc, &px);
            const GLfloat r = clamp01(px.red), g = clamp01(px.green), b = clamp01(px.blue), a = clamp01(px.alpha);
            switch (components) {
            // One- and two-component textures keep red as their luminance, which is why
            // borderTexel also takes luminance from the red of the border colour.
            case 1: *out++ = r; break;
            case 2:
                *out++ = r;
                *out++ = a;
                break;
            case 3:
                *out++ = r;
                *out++ = g;
                *out++ = b;
                break;
            default:
                *out++ = r;
                *out++ = g;
                *out++ = b;
                *out++ = a;
                break;
            }
        }
    }
    // Just the temporary image made here is freed. An image passed in by the caller remains the
    // caller's, and `temp` is null in that case.
    __glFree(gc, temp);
    __glPickAll(gc);
}

// glTexEnv with floats or integers.
void texEnv(GLenum target, GLenum pname, const GLfloat *fv, const GLint *iv)
{
    // The macro supplies the `gc` used below, so it has to stand before any use of the context.
    // One of `fv` and `iv` is given and the other is null; each value is read from the one that is
    // set.
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (target != GL_TEXTURE_ENV) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    __glTextureEnvState &env = gc->state.texture.env;
    // Each accepted case sets both `bit` and `text`, and each refused one returns. The shared tail
    // therefore runs just for a real change, and a new case must set both variables.
    GLushort bit;
    const char *text;
    switch (pname) {
    case GL_TEXTURE_ENV_MODE: {
        const GLenum mode = fv ? enumOf(fv[0]) : GLenum(iv[0]);
        if (mode != GL_MODULATE && mode != GL_DECAL && mode != GL_BLEND) {
            __glSetError(gc, GL_INVALID_ENUM);
            return;
        }
        env.mode = mode;
        bit = __GL_DIRTY_TEXENV_MODE;
        text = "FLGSET_TEXENV_MODE;\n";
        break;
    }
    case GL_TEXTURE_ENV_COLOR:
        // This colour goes through the clamp-and-scale helpers, unlike the texture border colour,
        // which uses the plain clamp. The two are thus not interchangeable once stored.
        if (fv) {
            __glClampAndScaleColorf(gc, &env.color, fv);
        } else {
            __glClampAndScaleColori(gc, &env.color, iv);
        }
        bit = __GL_DIRTY_TEXENV_COLOR;
        text = "FLGSET_TEXENV_COLOR;\n";
        break;
    default: __glSetError(gc, GL_INVALID_ENUM); return;
    }
    __glTrace("%s", text);
    __GL_MARK_DIRTY(gc, __GL_DIRTY_TEXTURE, bit);
    __glPickAll(gc);
}

// Returns a pointer into the context's state, or null for an unknown coordinate, which texGen
// turns into GL_INVALID_ENUM.
__glTextureCoordState *texGenRecord(__glRenderContext *gc, GLenum coord)
{
    __glTextureState &t = gc->state.texture;
    switch (coord) {
    case GL_S: return &t.s;
    case GL_T: return &t.t;
    case GL_R: return &t.r;
    case GL_Q: return &t.q;
    default: return nullptr;
    }
}

// glTexGen: the values as doubles; `mode` is the mode as given.
void texGen(GLenum coord, GLenum pname, const double *v, GLenum mode)
{
    // The mode travels apart from the doubles so that integer callers can pass their enum by a
    // direct cast while float and double callers go through enumOf. For the plane names `mode` is
    // ignored, whatever it was converted to.
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glTextureCoordState *tc = texGenRecord(gc, coord);
    if (!tc) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    GLushort bit;
    const char *text;
    switch (pname) {
    case GL_TEXTURE_GEN_MODE:
        // Sphere mapping yields two coordinates, so it is accepted for S and T and refused for R
        // and Q.
        if (mode != GL_EYE_LINEAR && mode != GL_OBJECT_LINEAR &&
            (mode != GL_SPHERE_MAP || coord == GL_R || coord == GL_Q)) {
            __glSetError(gc, GL_INVALID_ENUM);
            return;
        }
        tc->mode = mode;
        bit = __GL_DIRTY_TEXGEN_MODE;
        text = "FLGSET_TEXGEN_MODE;\n";
        break;
    case GL_OBJECT_PLANE:
        // Object planes are stored as given, since they are applied to coordinates before the
        // modelview transform.
        tc->objectPlaneEquation = __glCoord{GLfloat(v[0]), GLfloat(v[1]), GLfloat(v[2]), GLfloat(v[3])};
        bit = __GL_DIRTY_TEXGEN_OBJ_PLANE;
        text = "FLGSET_TEXGEN_OBJ_PLANE;\n";
        break;
    case GL_EYE_PLANE: {
        // The plane times the inverse of the modelview matrix current now.
        const GLfloat e[4] = {GLfloat(v[0]), GLfloat(v[1]), GLfloat(v[2]), GLfloat(v[3])};
        __glTransform *mv = gc->transform.modelviewTop;
        // A plane is a row vector, and p times the inverse of M equals the transposed inverse of M
        // applied to p as a column. Using that matrix lets the ordinary four-component transform
        // do the work. The stored result is fixed at this moment: later modelview changes do not
        // move the plane.
        const __glMatrix &it = *__glInverseTranspose(gc, mv);
        it.xf4(&tc->eyePlaneEquation, e, &it);
        bit = __GL_DIRTY_TEXGEN_EYE_PLANE;
        text = "FLGSET_TEXGEN_EYE_PLANE;\n";
        break;
    }
    default: __glSetError(gc, GL_INVALID_ENUM); return;
    }
    __glTrace("%s", text);
    __GL_MARK_DIRTY(gc, __GL_DIRTY_TEXTURE, bit);
    __glPickAll(gc);
}

void texGenScalar(GLenum coord, GLenum pname, double v, GLenum mode)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // A plane needs four values and a scalar call carries one, so the mode is the sole name
    // accepted here.
    if (pname != GL_TEXTURE_GEN_MODE) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    __glTrace("FLGSET_TEXGEN_MODE;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_TEXTURE, __GL_DIRTY_TEXGEN_MODE);
    const double vals[4] = {v, 0.0, 0.0, 0.0};
    texGen(coord, pname, vals, mode);
}

// glTexParameter with floats or integers.
void texParameter(GLenum target, GLenum pname, const GLfloat *fv, const GLint *iv)
{
    // Settings live twice: in the attribute state, which is edited here, and in the texture
    // record, whose copy the consistency test and the border texels read. Both pointers are chosen
    // together so that they belong to the same target.
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glTextureParamState *ps;
    __glTextureRecord *tex;
    if (target == GL_TEXTURE_1D) {
        ps = &gc->state.texture.texture1D;
        tex = &gc->texture1D;
    } else if (target == GL_TEXTURE_2D) {
        ps = &gc->state.texture.texture2D;
        tex = &gc->texture2D;
    } else {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    // The first value is converted before the name is known. For a border colour it is a plain
    // colour component and the result goes unused.
    const GLenum e = fv ? enumOf(fv[0]) : GLenum(iv[0]);
    GLushort bit;
    const char *text;
    switch (pname) {
    case GL_TEXTURE_WRAP_S:
    case GL_TEXTURE_WRAP_T:
        // Either wrap name is accepted for either target, so a 1D texture also records a T mode.
        if (e != GL_CLAMP && e != GL_REPEAT) {
            __glSetError(gc, GL_INVALID_ENUM);
            return;
        }
        if (pname == GL_TEXTURE_WRAP_S) {
            ps->sWrapMode = e;
            bit = __GL_DIRTY_TEX_WRAP_S;
            text = "FLGSET_TEX_WRAP_S;\n";
        } else {
            ps->tWrapMode = e;
            bit = __GL_DIRTY_TEX_WRAP_T;
            text = "FLGSET_TEX_WRAP_T;\n";
        }
        break;
    case GL_TEXTURE_MIN_FILTER:
        switch (e) {
        case GL_NEAREST:
        case GL_LINEAR:
        case GL_NEAREST_MIPMAP_NEAREST:
        case GL_LINEAR_MIPMAP_NEAREST:
        case GL_NEAREST_MIPMAP_LINEAR:
        case GL_LINEAR_MIPMAP_LINEAR: break;
        default: __glSetError(gc, GL_INVALID_ENUM); return;
        }
        ps->minFilter = e;
        bit = __GL_DIRTY_TEX_MIN_FILTER;
        text = "FLGSET_TEX_MIN_FILTER;\n";
        break;
    case GL_TEXTURE_MAG_FILTER:
        // Magnification has no smaller levels to choose from, so the mipmap filters are refused
        // here although they are valid for minification.
        if (e != GL_NEAREST && e != GL_LINEAR) {
            __glSetError(gc, GL_INVALID_ENUM);
            return;
        }
        ps->magFilter = e;
        bit = __GL_DIRTY_TEX_MAG_FILTER;
        text = "FLGSET_TEX_MAG_FILTER;\n";
        break;
    case GL_TEXTURE_BORDER_COLOR:
        if (fv) {
            __glClampColorf(gc, &ps->borderColor, fv);
        } else {
            __glClampColori(gc, &ps->borderColor, iv);
        }
        bit = __GL_DIRTY_TEX_BORDER_COLOR;
        text = "FLGSET_TEX_BORDER_COLOR;\n";
        break;
    default: __glSetError(gc, GL_INVALID_ENUM); return;
    }
    // The whole block is copied to the record after the edit. Without this the new setting would
    // sit in the state while __glIsTextureConsistent and borderTexel went on using the old one.
    tex->params = *ps;
    __glTrace("%s", text);
    __GL_MARK_DIRTY(gc, __GL_DIRTY_TEXTURE, bit);
    __glPickAll(gc);
}

// Names whose value is one number. The border colour is left out because it takes four, so
// glTexParameterf and glTexParameteri refuse it, and __glTexParameterfv_size counts it separately.
bool scalarTexParam(GLenum pname)
{
    return pname == GL_TEXTURE_WRAP_S || pname == GL_TEXTURE_WRAP_T || pname == GL_TEXTURE_MIN_FILTER ||
           pname == GL_TEXTURE_MAG_FILTER;
}

// Components per pixel in the client's format, not the component count the texture keeps. Zero
// stands for an unknown format, which imageSize reports as GL_INVALID_ENUM.
GLint formatComponents(GLenum format)
{
    switch (format) {
    case GL_COLOR_INDEX:
    case GL_RED:
    case GL_GREEN:
    case GL_BLUE:
    case GL_ALPHA:
    case GL_LUMINANCE: return 1;
    case GL_LUMINANCE_ALPHA: return 2;
    case GL_RGB: return 3;
    case GL_RGBA: return 4;
    default: return 0;
    }
}

// Zero stands for a type without a whole number of bytes per element, GL_BITMAP included, and for
// unknown types.
GLint typeBytes(GLenum type)
{
    switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE: return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT: return 2;
    case GL_INT:
    case GL_UNSIGNED_INT:
    case GL_FLOAT: return 4;
    default: return 0;
    }
}

// The image byte count of a compiled image command, or the negated error;
// a count beyond GLint is refused as too large to record.
GLint imageSize(GLenum format, GLenum type, GLsizei width, GLsizei height)
{
    // Errors come back negated so that one integer can carry either a size or an error:
    // GL_INVALID_VALUE, 1281, returns as -1281. A side of 0 is no error and gives a size of 0.
    if (width < 0 || height < 0) {
        return -GLint(GL_INVALID_VALUE);
    }
    const GLint c = formatComponents(format), b = typeBytes(type);
    if (c == 0 || b == 0) {
        return -GLint(GL_INVALID_ENUM);
    }
    // The count assumes tightly packed rows with no padding: GL_RGB with GL_UNSIGNED_BYTE at 3 by
    // 5 gives 3 * 1 * 3 * 5, or 45 bytes.
    const uint64_t n = uint64_t(c) * uint64_t(b) * uint64_t(width) * uint64_t(height);
    return n > uint64_t(INT32_MAX) ? -GLint(GL_OUT_OF_MEMORY) : GLint(n);
}

// Fills just the fields that a texel of this component count has: luminance for 1, luminance and
// alpha for 2, red, green and blue for 3, and all four colour channels for 4. The remaining fields
// keep what the caller had in them.
inline void borderTexel(const __glTextureRecord *tex, GLint comps, __glTexel *out)
{
    const __glColor &bc = tex->params.borderColor;
    if (comps <= 2) {
        out->luminance = bc.r;
    } else {
        out->r = bc.r;
        out->g = bc.g;
        out->b = bc.b;
    }
    if (comps == 2 || comps == 4) {
        out->alpha = bc.a;
    }
}

using krvgl_tex::fillTexel;

// For levels without a border, where the interior begins at the first stored texel. A position
// outside the image, or a level with no texels, yields the border colour instead of a read.
template <int N>
void extractPlain(__glMipmapLevel *lv, __glTextureRecord *tex, GLint row, GLint col, __glTexel *out)
{
    if (row < 0 || col < 0 || row >= lv->height2 || col >= lv->width2 || !lv->texels) {
        borderTexel(tex, N, out);
        return;
    }
    // The sides are widened before multiplying so that the offset is formed in size_t. With a
    // width of 8 and N of 3, row 2 and column 3 give (2 * 8 + 3) * 3, or float 57.
    fillTexel<N>(lv->texels + (size_t(row) * size_t(lv->width) + size_t(col)) * N, out);
}

// For levels stored with a border of 1. Positions still count from the interior, so the stored
// border is reached at -1 and at the interior size.
template <int N>
void extractBordered(__glMipmapLevel *lv, __glTextureRecord *tex, GLint row, GLint col, __glTexel *out)
{
    // Rows and columns -1 .. size address the border ring; anything
    // further out (never asked for by the filters) takes the border colour.
    if (row < -1 || col < -1 || row > lv->height2 || col > lv->width2 || !lv->texels) {
        borderTexel(tex, N, out);
        return;
    }
    const GLint r = lv->height == 1 ? 0 : row + 1; // a 1D level has one row
    // One is added to skip the border. An 8 by 8 interior is stored 10 wide, so row -1, column -1
    // is texel 0 and row 0, column 0 is texel 11.
    fillTexel<N>(lv->texels + (size_t(r) * size_t(lv->width) + size_t(col + 1)) * N, out);
}

} // namespace

extern "C" {

// Tells whether the levels required by the current minification filter are present and fit
// together. It reads the texture record, not the attribute state, and changes nothing.
GLboolean __glIsTextureConsistent(__glRenderContext *gc, GLenum target)
{
    __glTextureRecord *tex;
    if (target == GL_TEXTURE_2D) {
        tex = &gc->texture2D;
    } else if (target == GL_TEXTURE_1D) {
        tex = &gc->texture1D;
    } else {
        __glImplementationError(gc, "File: %s, line: %d", "texture", 949);
    }
    const __glMipmapLevel &l0 = tex->level[0];
    if (l0.width == 0 || l0.height == 0) {
        return GL_FALSE;
    }
    const GLenum minf = tex->params.minFilter;
    // These two filters sample level 0 alone, so the other levels may be missing or mismatched.
    if (minf == GL_NEAREST || minf == GL_LINEAR) {
        return GL_TRUE;
    }
    const GLint border = l0.border;
    GLint w = l0.width - 2 * border;
    GLint h = l0.height - 2 * border;
    // Walks the chain that level 0 implies and stops at 1 by 1; levels beyond that are not
    // examined. A borderless 2D image of 8 by 2 needs 4 by 1, 2 by 1 and 1 by 1.
    for (GLint i = 1; i < __GL_MAX_TEXTURE_LEVELS; i++) {
        if (w == 1 && h == 1) {
            return GL_TRUE;
        }
        // The shorter side stays at 1 while the longer goes on halving; plain division would take
        // it to 0.
        w = w / 2 > 1 ? w / 2 : 1;
        h = h / 2 > 1 ? h / 2 : 1;
        const __glMipmapLevel &lv = tex->level[i];
        // Stored sizes include the border, so it is added back before comparing. For a bordered 2D
        // level 0 with an 8 by 2 interior, level 1 must be stored as 6 by 3.
        if (lv.border != border || lv.components != l0.components || lv.width != w + 2 * border ||
            lv.height != h + 2 * border) {
            return GL_FALSE;
        }
    }
    return GL_TRUE;
}

// Sets the GL defaults and empties both textures. The level pointers are handed to __glFree below,
// so they must already have a defined value when this is called; raw memory would be freed as if
// it were a block.
void __glInitTextureState(__glRenderContext *gc)
{
    __glTextureState &t = gc->state.texture;
    t.env.mode = GL_MODULATE;
    t.env.color = __glColor{0.0f, 0.0f, 0.0f, 0.0f};
    __glTextureCoordState *gen[4] = {&t.s, &t.t, &t.r, &t.q};
    for (int i = 0; i < 4; i++) {
        gen[i]->mode = GL_EYE_LINEAR;
        // S gets the plane (1, 0, 0, 0) and T gets (0, 1, 0, 0), so by default they follow x and
        // y. R and Q get all zeros.
        __glCoord plane{i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, 0.0f, 0.0f};
        gen[i]->eyePlaneEquation = plane;
        gen[i]->objectPlaneEquation = plane;
    }
    initParams(t.texture1D);
    initParams(t.texture2D);
    // The record's parameters start with the same defaults as the state's, so the two copies agree
    // before the first glTexParameter call.
    for (__glTextureRecord *tex : {&gc->texture1D, &gc->texture2D}) {
        initParams(tex->params);
        tex->context = gc;
        tex->maxLevel = 0;
        tex->c = 1.0f;
        for (__glMipmapLevel &lv : tex->level) {
            __glFree(gc, lv.texels);
            lv.texels = nullptr;
            emptyLevel(lv);
        }
    }
    // loadImage reads `dim` to decide whether height takes part in border and mipmap sizes, so it
    // must be set before an image is loaded.
    gc->texture1D.dim = 1;
    gc->texture2D.dim = 2;
    gc->state.current.currentTexture = __glTexCoord{0.0f, 0.0f, 0.0f, 1.0f};
}

// Each pointer is cleared after its block is freed, so a repeated call, or a later
// __glInitTextureState, does not free the same block twice.
void __glFreeTextureState(__glRenderContext *gc)
{
    for (__glTextureRecord *tex : {&gc->texture1D, &gc->texture2D}) {
        for (__glMipmapLevel &lv : tex->level) {
            __glFree(gc, lv.texels);
            lv.texels = nullptr;
            emptyLevel(lv);
        }
    }
}

void __glim_TexEnvfv(GLenum target, GLenum pname, const GLfloat *params)
{
    texEnv(target, pname, params, nullptr);
}
void __glim_TexEnviv(GLenum target, GLenum pname, const GLint *params)
{
    texEnv(target, pname, nullptr, params);
}

void __glim_TexEnvf(GLenum target, GLenum pname, GLfloat param)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // The colour is refused before texEnv is reached: `&param` points at one float, and the colour
    // case would read four.
    if (pname != GL_TEXTURE_ENV_MODE) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    texEnv(target, pname, &param, nullptr);
}

void __glim_TexEnvi(GLenum target, GLenum pname, GLint param)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // The same guard as in the float form: one integer cannot supply the four values of a colour.
    if (pname != GL_TEXTURE_ENV_MODE) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    texEnv(target, pname, nullptr, &param);
}

void __glim_TexGenfv(GLenum coord, GLenum pname, const GLfloat *params)
{
    // For the mode the caller's array may hold one element, so the other three are read just for
    // the remaining names.
    const double v[4] = {params[0], pname == GL_TEXTURE_GEN_MODE ? 0.0 : params[1],
                         pname == GL_TEXTURE_GEN_MODE ? 0.0 : params[2],
                         pname == GL_TEXTURE_GEN_MODE ? 0.0 : params[3]};
    // enumOf is applied whatever the name, and a plane's first coefficient may well be negative,
    // so the range check inside it is needed here even when the mode is ignored.
    texGen(coord, pname, v, enumOf(params[0]));
}

void __glim_TexGendv(GLenum coord, GLenum pname, const GLdouble *params)
{
    const double v[4] = {params[0], pname == GL_TEXTURE_GEN_MODE ? 0.0 : params[1],
                         pname == GL_TEXTURE_GEN_MODE ? 0.0 : params[2],
                         pname == GL_TEXTURE_GEN_MODE ? 0.0 : params[3]};
    texGen(coord, pname, v, enumOf(params[0]));
}

void __glim_TexGeniv(GLenum coord, GLenum pname, const GLint *params)
{
    // A double holds each 32-bit integer exactly, so nothing is lost until texGen narrows the
    // plane to floats.
    const double v[4] = {double(params[0]), pname == GL_TEXTURE_GEN_MODE ? 0.0 : double(params[1]),
                         pname == GL_TEXTURE_GEN_MODE ? 0.0 : double(params[2]),
                         pname == GL_TEXTURE_GEN_MODE ? 0.0 : double(params[3])};
    texGen(coord, pname, v, GLenum(params[0]));
}

void __glim_TexGenf(GLenum coord, GLenum pname, GLfloat param)
{
    texGenScalar(coord, pname, param, enumOf(param));
}
void __glim_TexGend(GLenum coord, GLenum pname, GLdouble param)
{
    texGenScalar(coord, pname, param, enumOf(param));
}
void __glim_TexGeni(GLenum coord, GLenum pname, GLint param)
{
    texGenScalar(coord, pname, double(param), GLenum(param));
}

void __glim_TexParameterfv(GLenum target, GLenum pname, const GLfloat *params)
{
    texParameter(target, pname, params, nullptr);
}

void __glim_TexParameteriv(GLenum target, GLenum pname, const GLint *params)
{
    texParameter(target, pname, nullptr, params);
}

void __glim_TexParameterf(GLenum target, GLenum pname, GLfloat param)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    // The border colour is stopped here because texParameter would read four values through a
    // pointer to one.
    if (!scalarTexParam(pname)) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    texParameter(target, pname, &param, nullptr);
}

void __glim_TexParameteri(GLenum target, GLenum pname, GLint param)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    if (!scalarTexParam(pname)) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    texParameter(target, pname, nullptr, &param);
}

__glTextureRecord *__glCheckTexImage1DArgs(__glRenderContext *gc, GLenum target, GLint level, GLint components,
                                           GLsizei width, GLint border, GLenum format, GLenum type)
{
    // A 1D image has no height argument, so -1 is passed to switch off the height test. The loads
    // themselves use a height of 1.
    return checkArgs(gc, target, GL_TEXTURE_1D, level, components, width, -1, border, format, type);
}

__glTextureRecord *__glCheckTexImage2DArgs(__glRenderContext *gc, GLenum target, GLint level, GLint components,
                                           GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type)
{
    return checkArgs(gc, target, GL_TEXTURE_2D, level, components, width, height, border, format, type);
}

void __glim_TexImage1D(GLenum target, GLint level, GLint components, GLsizei width, GLint border, GLenum format,
                       GLenum type, const void *pixels)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glTextureRecord *tex = __glCheckTexImage1DArgs(gc, target, level, components, width, border, format, type);
    if (!tex) {
        return;
    }
    __glTrace("FLGSET_TEX_IMAGE;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_TEXTURE, __GL_DIRTY_TEX_IMAGE);
    // The client's pixels go in the next-to-last argument, which makes loadImage unpack them. A
    // null pointer is allowed and gives a level of the requested size filled with zeros.
    loadImage(gc, tex, level, components, width, 1, border, format, type, pixels, nullptr);
}

void __glim_TexImage2D(GLenum target, GLint level, GLint components, GLsizei width, GLsizei height, GLint border,
                       GLenum format, GLenum type, const void *pixels)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glTextureRecord *tex =
        __glCheckTexImage2DArgs(gc, target, level, components, width, height, border, format, type);
    if (!tex) {
        return;
    }
    __glTrace("FLGSET_TEX_IMAGE;\n");
    __GL_MARK_DIRTY(gc, __GL_DIRTY_TEXTURE, __GL_DIRTY_TEX_IMAGE);
    loadImage(gc, tex, level, components, width, height, border, format, type, pixels, nullptr);
}

void __gllei_TexImage1D(__glRenderContext *gc, GLenum target, GLint level, GLint components, GLsizei width,
                        GLint border, GLenum format, GLenum type, const GLubyte *image)
{
    __glTextureRecord *tex = __glCheckTexImage1DArgs(gc, target, level, components, width, border, format, type);
    if (tex) {
        // The image is already unpacked, so it goes in the last argument: loadImage reads it in
        // place, skips the temporary copy and leaves it for the caller to free.
        loadImage(gc, tex, level, components, width, 1, border, format, type, nullptr, image);
    }
}

void __gllei_TexImage2D(__glRenderContext *gc, GLenum target, GLint level, GLint components, GLsizei width,
                        GLsizei height, GLint border, GLenum format, GLenum type, const GLubyte *image)
{
    __glTextureRecord *tex =
        __glCheckTexImage2DArgs(gc, target, level, components, width, height, border, format, type);
    if (tex) {
        loadImage(gc, tex, level, components, width, height, border, format, type, nullptr, image);
    }
}

void __glim_GetTexImage(GLenum target, GLint level, GLenum format, GLenum type, void *pixels)
{
    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN();
    __glTextureRecord *tex = target == GL_TEXTURE_1D   ? &gc->texture1D
                             : target == GL_TEXTURE_2D ? &gc->texture2D
                                                       : nullptr;
    if (!tex) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    if (level < 0 || level >= __GL_MAX_TEXTURE_LEVELS) {
        __glSetError(gc, GL_INVALID_VALUE);
        return;
    }
    // Reading back is stricter than loading: colour indices and bitmaps are accepted as sources,
    // but the stored texels are colour components and are not turned back into indices.
    if (format == GL_COLOR_INDEX || !legalTexFormat(format) || type == GL_BITMAP || !legalTexType(type, format)) {
        __glSetError(gc, GL_INVALID_ENUM);
        return;
    }
    const __glMipmapLevel &lv = tex->level[level];
    // An empty level is not an error; the call returns with the client's memory untouched.
    if (lv.width == 0 || lv.height == 0 || !lv.texels) {
        return;
    }
    size_t bytes;
    GLubyte *image = __glAllocImage(gc, lv.width, lv.height, format, type, &bytes);
    if (!image) {
        return;
    }
    const GLint n = lv.components;
    const GLfloat *p = lv.texels;
    // `p` advances by the level's own component count and walks the texels in the order loadImage
    // wrote them. The sizes include the border, so border texels are returned as well.
    for (GLint row = 0; row < lv.height; row++) {
        for (GLint col = 0; col < lv.width; col++, p += n) {
            __glPixel px{};
            px.format = GL_RGBA;
            // The stored luminance of a one- or two-component level comes back in red, with green
            // and blue left at 0 by the initialiser above.
            switch (n) {
            case 1: px.red = p[0]; break;
            case 2:
                px.red = p[0];
                px.alpha = p[1];
                break;
            case 3:
                px.red = p[0];
                px.green = p[1];
                px.blue = p[2];
                break;
            default:
                px.red = p[0];
                px.green = p[1];
                px.blue = p[2];
                px.alpha = p[3];
                break;
            }
            __glModifyPixel(gc, &px);
            __glInsertPixel(gc, &px, col, row, type, format, lv.width, lv.height, image);
        }
    }
    // The packed temporary image is copied out to the client in one step, after which it is no
    // longer needed.
    __glEmptyImage(gc, lv.width, lv.height, format, type, image, pixels);
    __glFree(gc, image);
}

// Returns how many values the name takes, not how many bytes, so the float, double and integer
// forms can share it. An unknown name gives the negated error, the same convention imageSize uses.
GLint __glTexGenfv_size(GLenum pname)
{
    if (pname == GL_TEXTURE_GEN_MODE) {
        return 1;
    }
    return pname == GL_OBJECT_PLANE || pname == GL_EYE_PLANE ? 4 : -GLint(GL_INVALID_ENUM);
}
GLint __glTexGendv_size(GLenum pname)
{
    return __glTexGenfv_size(pname);
}
GLint __glTexGeniv_size(GLenum pname)
{
    return __glTexGenfv_size(pname);
}

// Uses the same list of one-value names as the scalar entry points, so the two cannot disagree
// about what counts as a scalar.
GLint __glTexParameterfv_size(GLenum pname)
{
    if (scalarTexParam(pname)) {
        return 1;
    }
    return pname == GL_TEXTURE_BORDER_COLOR ? 4 : -GLint(GL_INVALID_ENUM);
}
GLint __glTexParameteriv_size(GLenum pname)
{
    return __glTexParameterfv_size(pname);
}

GLint __glTexEnvfv_size(GLenum pname)
{
    if (pname == GL_TEXTURE_ENV_MODE) {
        return 1;
    }
    return pname == GL_TEXTURE_ENV_COLOR ? 4 : -GLint(GL_INVALID_ENUM);
}
GLint __glTexEnviv_size(GLenum pname)
{
    return __glTexEnvfv_size(pname);
}

GLint __glTexImage1D_size(GLenum format, GLenum type, GLsizei width)
{
    // A 1D image is sized as a single row.
    return imageSize(format, type, width, 1);
}
GLint __glTexImage2D_size(GLenum format, GLenum type, GLsizei width, GLsizei height)
{
    return imageSize(format, type, width, height);
}

// Plain functions around the templates, one per component count, which gives them C linkage and
// one shared signature. The row comes before the column. This group is for levels without a
// border.
void __glExtractTexel1(__glMipmapLevel *l, __glTextureRecord *t, GLint r, GLint c, __glTexel *o)
{
    extractPlain<1>(l, t, r, c, o);
}
void __glExtractTexel2(__glMipmapLevel *l, __glTextureRecord *t, GLint r, GLint c, __glTexel *o)
{
    extractPlain<2>(l, t, r, c, o);
}
void __glExtractTexel3(__glMipmapLevel *l, __glTextureRecord *t, GLint r, GLint c, __glTexel *o)
{
    extractPlain<3>(l, t, r, c, o);
}
void __glExtractTexel4(__glMipmapLevel *l, __glTextureRecord *t, GLint r, GLint c, __glTexel *o)
{
    extractPlain<4>(l, t, r, c, o);
}
// The forms ending in B are for bordered levels and accept positions from -1 up to the interior
// size. Using a plain form on such a level would read it one texel off in each direction, since it
// adds no border offset.
void __glExtractTexel1B(__glMipmapLevel *l, __glTextureRecord *t, GLint r, GLint c, __glTexel *o)
{
    extractBordered<1>(l, t, r, c, o);
}
void __glExtractTexel2B(__glMipmapLevel *l, __glTextureRecord *t, GLint r, GLint c, __glTexel *o)
{
    extractBordered<2>(l, t, r, c, o);
}
void __glExtractTexel3B(__glMipmapLevel *l, __glTextureRecord *t, GLint r, GLint c, __glTexel *o)
{
    extractBordered<3>(l, t, r, c, o);
}
void __glExtractTexel4B(__glMipmapLevel *l, __glTextureRecord *t, GLint r, GLint c, __glTexel *o)
{
    extractBordered<4>(l, t, r, c, o);
}

} // extern "C"
