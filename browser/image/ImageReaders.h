#ifndef GLIMMORA_IMAGEREADERS_H
#define GLIMMORA_IMAGEREADERS_H

#include <stddef.h>
#include <stdio.h>

#include "SbBasic.h"

// One entry of a GIF colour table, laid out as an X colour cell: the
// index, the 16-bit red, green and blue, and the flags (7: all three set).
struct GIFColor {
  unsigned long pixel;
  unsigned short red, green, blue;
  char flags;
  char pad;
};

// Texture files (JPEG, GIF and RGB image files) turned into pixels.
//
// Every reader fills width, height, the number of components and a pixel
// array made with new[] (the caller deletes it with delete[]): rows from the
// bottom of the picture to its top, each from left to right, each pixel its
// components in order, no padding. A reader that fails answers FALSE and
// leaves all four outputs empty.

// The largest picture a file may give: sizes come from outside data.
enum { IMAGE_MAX_SIDE = 8192 };
constexpr size_t IMAGE_MAX_BYTES = size_t(64) << 20;

// What a caller allows one picture, below the limits: at most maxBytes.
// refused is set when a picture was refused for that alone.
struct ImageAllowance {
  size_t maxBytes;
  bool refused = false;
};

// TRUE when a picture of width x height x components is within the limits
// (and within allowance, when given).
SbBool imageSizeAllowed(long width, long height, long components, ImageAllowance *allowance = nullptr);

// Shrinks a picture wider or taller than maxSide to maxSide in that
// direction, each new pixel the mean of the pixels it covers: a texture
// keeps no more pixels than the GL will use. bytes is replaced (new[]; the
// old array deleted) when the picture shrinks; a picture within maxSide
// (or not a picture) is left as it is.
void fitImageToSide(int &width, int &height, int numComponents, unsigned char *&bytes, int maxSide);

// Tries JPEG, GIF and RGB in turn; TRUE at the first that accepts the
// file. An empty name gives TRUE with empty outputs. Each reader refuses a
// picture beyond allowance (when given) before decoding it.
SbBool readRGBImageFromFile(const char *fileName, int &width, int &height, int &numComponents, unsigned char *&bytes,
                            ImageAllowance *allowance = nullptr);

// JPEG through libjpeg: 1 component (grey) or 3 (red, green, blue).
SbBool ReadJPEGImage(const char *fileName, int &width, int &height, int &numComponents, unsigned char *&bytes,
                     ImageAllowance *allowance = nullptr);
// GIF87a and GIF89a, the first picture of the file: always 3 components.
SbBool ReadGIFImage(const char *fileName, int &width, int &height, int &numComponents, unsigned char *&bytes,
                    ImageAllowance *allowance = nullptr);
// RGB image files (magic 474): the file's channels, 1 to 4.
SbBool ReadQVXImage(const char *fileName, int &width, int &height, int &numComponents, unsigned char *&bytes,
                    ImageAllowance *allowance = nullptr);

// Decodes the first picture of a GIF file into colour indices, one byte a
// pixel, rows from top to bottom (made with calloc; the caller frees it).
// colors (256 entries) gets the picture's colour table, numColors its size
// (0 when the file has none), transparent the transparent index or -1.
// errorCode is 0, or negative when the file is refused; the result is
// NULL when there is no picture.
unsigned char *readGIF(FILE *fp, int &width, int &height, GIFColor *colors, int &numColors, int &transparent,
                       int &errorCode, ImageAllowance *allowance = nullptr);

#endif
