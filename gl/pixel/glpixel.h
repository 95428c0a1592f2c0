// Pixel rectangles: the working record of one pixel group, the bitmap
// record, client image packing and the pixel paths of glDrawPixels,
// glReadPixels, glCopyPixels and glBitmap.
#ifndef KRVGL_GLPIXEL_H
#define KRVGL_GLPIXEL_H

#include <cstddef>
#include <cstdint>

#include "glcontext.h"

extern "C" {

// One pixel group between extraction, transfer and insertion.  An index is
// a fixed-point value: integer part `index`, fraction `indexFraction` in
// units of 1/65536.
struct __glPixel {
    GLenum format; // GL_COLOR_INDEX, GL_STENCIL_INDEX, GL_DEPTH_COMPONENT or GL_RGBA
    GLfloat red, green, blue, alpha;
    GLfloat depth;
    GLint index;
    GLint indexFraction;
};

// The bitmap record; a compiled bitmap's unpacked bits follow it.
struct __glBitmap {
    GLint width, height;
    GLfloat xorig, yorig, xmove, ymove;
};

// Pixel state and transfer (pixel.cpp).
void __glModifyPixel(__glRenderContext *gc, __glPixel *pixel);
GLfloat __glMapComponent(__glRenderContext *gc, GLenum map, GLfloat value);
GLint __glElementsPerGroup(GLenum format);
GLfloat __glBytesPerElement(GLenum type);
GLboolean __glIsIndex(GLenum format);

// Client images (image.cpp).  An unpacked image has its rows bottom first,
// elements in host byte order and no row padding (bitmaps: rows of whole
// bytes, most significant bit first).
#define __GL_IMAGE_TOO_LARGE SIZE_MAX
// Bytes of an unpacked image, or __GL_IMAGE_TOO_LARGE when the count
// cannot be represented.
size_t __glImageSize(GLsizei width, GLsizei height, GLenum format, GLenum type);
void __glFillImage(__glRenderContext *gc, GLsizei width, GLsizei height, GLenum format, GLenum type,
                   const GLvoid *client, GLubyte *image);
void __glEmptyImage(__glRenderContext *gc, GLsizei width, GLsizei height, GLenum format, GLenum type,
                    const GLubyte *image, GLvoid *client);
// Allocates an unpacked image of the given shape; records GL_OUT_OF_MEMORY
// and returns null when it cannot be had (`*bytes` is 0 for an empty one,
// which is not an error).
GLubyte *__glAllocImage(__glRenderContext *gc, GLsizei width, GLsizei height, GLenum format, GLenum type,
                        size_t *bytes);

// Draw, read and copy pixels (drawpixels.cpp).
GLboolean __glCheckDrawPixelArgs(__glRenderContext *gc, GLsizei width, GLsizei height, GLenum format, GLenum type);
GLboolean __glCheckReadPixelArgs(__glRenderContext *gc, GLsizei width, GLsizei height, GLenum format, GLenum type);
void __glExtractPixel(__glRenderContext *gc, __glPixel *pixel, GLint column, GLint row, GLenum type, GLenum format,
                      GLsizei width, GLsizei height, const GLubyte *image);
void __glInsertPixel(__glRenderContext *gc, __glPixel *pixel, GLint column, GLint row, GLenum type, GLenum format,
                     GLsizei width, GLsizei height, GLubyte *image);
void __glGetPixel(__glRenderContext *gc, __glPixel *pixel, GLint x, GLint y, GLenum kind);
void __glRenderPixel(__glRenderContext *gc, __glPixel *pixel, GLint column, GLint row);
void __glStorePixelFragment(__glRenderContext *gc, __glPixel *pixel, GLint x, GLint y);
// A window depth as the fragment's unsigned depth (truncated; NaN and
// negative values give 0, values beyond the range the largest).
GLuint __glFragmentDepth(GLfloat z);
// Texture and fog of a fragment drawn at the raster position (bitmaps and
// pixel rectangles).
void __glShadeRasterFragment(__glRenderContext *gc, __glFragment *frag);

// Bitmaps (bitmap.cpp).
__glBitmap *__glAllocBitmap(__glRenderContext *gc, GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig,
                            GLfloat xmove, GLfloat ymove);

} // extern "C"

#endif
