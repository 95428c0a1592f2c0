// Frame-buffer device layer.  This machine has no GX frame buffer; the layer
// serves one stand-in device instead: the screen file of an X server started
// with `-fbdir` (an XWD header, the colour map, then the 8-bit pixels of the
// screen), named by the environment variable KRV_GX_DEVICE.  The device
// answers FBIOGATTR (0x4606) as a GX and FBIOGXINFO (0x4627), and maps its
// pixels at the GX's offset.  Nothing else is opened: every other name
// fails, and the two requests are never passed to a real device (on Linux
// 0x4606 means something else).
//
// The layer also serves the ZX board model (zxboard.h) as the device of the
// screen named by GLIMMORA_ZX_BOARD: FBIOGATTR answers type 19 with the
// screen's size, the board's requests and mappings go to the model.
#ifndef PLATFORM_FBIO_H
#define PLATFORM_FBIO_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

extern "C" {

// The environment variable naming the stand-in device.
#define FBIO_DEVICE_VARIABLE "KRV_GX_DEVICE"

#define FBIO_FBIOGATTR 0x4606
#define FBIO_FBIOGXINFO 0x4627
#define FBIO_FBTYPE_GX 12
// Device offset of the GX's pixels.
#define FBIO_GX_OFFSET 0x70016000L

// The geometry an XWD screen file describes.
struct fbio_screen_info {
    int32_t width, height, depth;
    int32_t bytesPerLine;
    int32_t colormapEntries;
    uint64_t pixelOffset; // first byte of the pixels in the file
    uint64_t fileSize;
};

// Reads and checks the XWD header of an open screen file: a regular file,
// version 7, ZPixmap, 8 bits per pixel of depth 8, one byte per pixel with
// no row padding, and every pixel inside the file.  Returns 0 on success.
int fbio_read_screen_info(int fd, struct fbio_screen_info *info);

// The configured device's name, or null when none is configured.
const char *fbio_device_name(void);

// Opens the device: only the configured name, only a regular file (no
// symbolic link followed), close-on-exec, with a valid screen header.
// Returns a descriptor or -1 with errno set.
int fbio_open(const char *name, int flags);
int fbio_close(int fd);

// FBIOGATTR and FBIOGXINFO on a stand-in descriptor; -1 (ENOTTY) for any
// other request or descriptor.
int fbio_ioctl(int fd, unsigned long request, void *arg);

// Maps the screen's pixels when `offset` is the GX offset; `length` is cut
// to the screen (what lies beyond the pixels is never mapped).  Returns
// MAP_FAILED with errno set otherwise.
void *fbio_mmap(void *addr, size_t length, int prot, int flags, int fd, off_t offset);
// Bytes of a mapping made by fbio_mmap (0 for an unknown address).
size_t fbio_mapped_length(const void *addr);
int fbio_munmap(void *addr);

// The stand-in's answers (the layout the GL expects of the devices).
struct fbio_fbtype {
    int32_t type, height, width, depth, cmsize, size;
};
struct fbio_fbgattr {
    int32_t realType;
    int32_t owner;
    struct fbio_fbtype fbtype;
    int32_t sattr[4];
    int32_t emuTypes[4];
};
struct fbio_gxinfo {
    uint16_t accessibleWidth, accessibleHeight, lineBytes, hdbCapable, vmsize;
    uint8_t boardRev, slot;
    uint32_t pad;
};

} // extern "C"

#endif
