// RGB image files (magic 474): a 512-byte header and the rows of every
// channel, verbatim or run-length encoded, with 1 or 2 bytes per sample.
// Images are moved row by row between the file and arrays of 16-bit values.
//
// Failures never end the program: opening gives null, row transfers and
// closing give -1, each after printing its message on standard error.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define RGB_IMAGIC 474

// Storage in the high byte of the type, bytes per sample in the low byte.
#define RGB_VERBATIM(bpp) (0x0000 | (bpp))
#define RGB_RLE(bpp) (0x0100 | (bpp))

typedef struct RgbImage {
  uint16_t imagic, type, dim, xsize, ysize, zsize;
  uint32_t min, max, wastebytes;
  char name[80];
  uint32_t colormap;
  int32_t file;
  uint16_t flags;
  int16_t dorev;  // 1 when the file's byte order is the reverse of the machine's
  int16_t x, y, z;
  int16_t cnt;
  uint16_t *ptr, *base;  // a row built sample by sample: none is ever made
  uint16_t *tmpbuf;      // one encoded or byte row
  uint32_t tmpbufSize;   // its size in bytes
  int32_t offset;        // the file position the library believes it is at; -1 unknown
  uint32_t rleend;       // where the next encoded row is appended
  uint32_t *rowstart, *rowsize;
  int bigEndianFile;  // byte order of the file's numbers
} RgbImage;

RgbImage *iopen(const char *path, const char *mode, unsigned type, unsigned dim, unsigned xsize, unsigned ysize,
                unsigned zsize);
RgbImage *fiopen(int fd, const char *mode, unsigned type, unsigned dim, unsigned xsize, unsigned ysize, unsigned zsize);
int getrow(RgbImage *image, uint16_t *buffer, unsigned y, unsigned z);
int putrow(RgbImage *image, const uint16_t *buffer, unsigned y, unsigned z);
int iclose(RgbImage *image);
int iflush(RgbImage *image);
void isetname(RgbImage *image, const char *name);
void isetcolormap(RgbImage *image, int colormap);

#ifdef __cplusplus
}
#endif
