// ZX board model.  This machine has no ZX board; the frame-buffer device
// layer (fbio.h) serves a model of one instead, for the X screen named by
// the environment variable GLIMMORA_ZX_BOARD (a screen number).  The model
// answers the board's mappings (pixel window with the LC and LD register
// pages, the BLT mutex page) and driver requests, decodes the pass-through
// packets written into the LC page, and keeps the registers, the window-ID
// table, the clip rectangle and the fast-clear colours.
//
// The GL reaches the mapped board only through the accessors below, so that
// the model sees every register, packet and pixel access in order.
//
// Further environment variables (read when the device is opened):
//  GLIMMORA_ZX_TRACE=<file>   a line per event, numbers in hex:
//      MAP <offset> <length>, REG <n> <value>, PKT <kind> <length> <words>,
//      LC <offset> <value>, IOCTL <name> <args>, DMA <count> <words>
//  GLIMMORA_ZX_FAIL=<word>[:<word>]  MMAP, BLTMAP, SYSINFO, BUSY (the board
//      stays busy once reset), DMAMAP (no buffer is registered for DMA),
//      WIDPUT_EINTR (two FBIO_WID_PUT requests fail
//      with EINTR)
//  GLIMMORA_ZX_RELEASE=<release>  replaces the operating-system release
//  GLIMMORA_ZX_DISCARD=1  packets and vertex DMA are taken without drawing
//
// Every store of a colour (processor writes, points, lines, triangles and
// fills; not the fast clear) goes through the raster op of register 162
// (bits 18-21: the result for source bit s and destination bit d is the
// code's bit 2s + d) and then the write mask.
//
// The model's geometry stage draws cached points (LC 0x450 words a vertex,
// vertex mode LC 0xE4 1-4) and point packets: vertices through the
// model-to-clip matrix of packet 36 (row vectors), dropped outside the clip
// volume, through the screen transform of packet 0x45 to the pixel GL's
// rule gives (column floor(x - 319.5), row ceil(y - 320.5)), inside the
// clip rectangle, under the write mask, with the depth test (z <= stored:
// GL_LEQUAL, and GL_LESS where the depth hint lets the board take it) when
// register 162 has bit 0x20000.  Colours in 0..1 become bytes by truncation
// of c x 255 (plus 0.001 for the float round trip); XYZ points and the
// constant-colour bit 0x4000000 of register 162 take register 175.
//
// Cached triangles (vertex modes 9-11, hollow 12-14; a header word, then
// x y z, normal, colour as the mode has them): header code 0 starts, 3
// appends (the third vertex completes a triangle), 7 steps a strip, 0xB a
// fan around the first vertex; the first two vertices of a batch only load
// (a split primitive's carried vertices).  Header bit 0x10: counter-
// clockwise is the front; packet 41 culls back (1) or front (2) faces.
// Flat shading (LC 0x43C bit 0x20) takes the completing vertex's colour.
// Triangles are clipped to the clip volume, and triangles and triangle
// packets are filled by the generic rasteriser's edge walk (16.16 fixed
// point edges, pixel centres in [left, right) and scanline centres in
// [bottom, top)), colours and depth interpolated over the triangle.
// Hollow batches outline each triangle instead, with one-pixel aliased
// lines: the edges the outline bits 0x20 and 0x40 name, read by the kind
// of primitive the first completed triangle's bits show (separate
// triangles and quads, polygons, fans, triangle and quad strips), drawn
// in the order and direction GL draws polygon boundaries.
//
// Cached vectors (vertex modes 5-8) with bit 0x2000000 of register 162 are
// anti-aliased: every pixel the one-pixel wide rectangle along the line
// covers (8 x 8 samples a pixel) takes the colour at its centre's place
// along the line, blended over the stored colour (bits 0x1800000) with
// the coverage times register 148's alpha (0..256).
#ifndef PLATFORM_ZXBOARD_H
#define PLATFORM_ZXBOARD_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

extern "C" {

#define ZX_BOARD_VARIABLE "GLIMMORA_ZX_BOARD"

// Mappings.
#define ZX_MAIN_OFFSET 0x803000L
#define ZX_MAIN_LENGTH 0x803000UL
#define ZX_LC_OFFSET 0x800000UL
#define ZX_LD_OFFSET 0x801000UL
#define ZX_MUTEX_OFFSET 0x101F000L
#define ZX_MUTEX_LENGTH 0x1000UL
#define ZX_WIDTH 2048
#define ZX_HEIGHT 1024

// Driver requests.
#define ZX_FB_SYS_INFO 0x4C33
#define ZX_FB_FLUSHPIPE 0x4C32
#define ZX_FB_FCBGC_PUT 0x4C42
#define ZX_FBIO_WID_PUT 0x4620
#define ZX_FBIO_WID_ALLOC 0x461E
#define ZX_FBIO_WID_FREE 0x461F
#define ZX_BLT_WAIT 0x4C4A
#define ZX_BLT_WAKE 0x4C4B
#define ZX_FBTYPE 19
// Registers a host buffer for the board's vertex DMA: the board's DMA
// address register takes the 32-bit handle it answers, and the board reads
// registered buffers only, never past their end.
#define ZX_DMA_MAP 0x4C70
struct zx_dma_map {
    uint64_t address;
    uint32_t bytes;
    uint32_t handle; // answered
};

// FBIO_WID_PUT: a list header and its items.
struct zx_wid_item {
    int32_t type; // 3
    int32_t wid;
    int32_t count; // 1
    int32_t value;
};
struct zx_wid_list {
    int32_t flags; // 0
    int32_t count; // items
    struct zx_wid_item *items;
};
// FBIO_WID_ALLOC / FBIO_WID_FREE: {2, window ID, 1}.
struct zx_wid_alloc {
    int32_t type, wid, count;
};

// The screen given the board (GLIMMORA_ZX_BOARD), or -1.
int zxboard_screen(void);
// The device name of the board of `screen` ("/dev/fbs/leo<screen>").
const char *zxboard_device_name(int screen);
// The direct-access layer notes the size of the board's screen when it
// grants a grab there; the device answers FBIOGATTR with it.
void zxboard_note_screen(int width, int height);
// Non-zero when `name` is the configured board's device name.
int zxboard_is_device(const char *name);

// Device calls (through fbio_open/fbio_ioctl/fbio_mmap).
int zxboard_open(void); // a descriptor, or -1
void zxboard_close(int fd);
int zxboard_ioctl(unsigned long request, void *arg);
void *zxboard_mmap(int fd, size_t length, int prot, int flags, off_t offset);
int zxboard_munmap(void *addr, size_t length);
// The screen size FBIOGATTR reports.
int zxboard_fbgattr_size(int *width, int *height);

// The operating-system release (GLIMMORA_ZX_RELEASE or uname's).
void zxboard_release(char *buf, size_t size);

// Puts every bound window's displayed buffer into its X window (at the
// GL's flush, finish and swap on the board; the model itself shows after
// FB_FLUSHPIPE and FBIO_WID_PUT).
void zxboard_show(void);
// Tests: the 24-bit pixel of buffer A (0) or B (1) at board column x, row y.
uint32_t zxboard_pixel(int buffer, int x, int y);
// Tests: the overlay pixel at board column x, row y: its index, and its
// window-ID bits (0: transparent) shifted left by 8.
int zxboard_overlay_pixel(int x, int y);
// Tests: the failures to inject from now on (GLIMMORA_ZX_FAIL's words).
void zxboard_set_failures(const char *words);
// The model's view (tests).
uint32_t zxboard_register(int n);
int32_t zxboard_wid_entry(int wid);
int32_t zxboard_fc_colour(int bank);
const float *zxboard_screen_transform(void); // 6 floats
int zxboard_packets(void);                   // packets decoded so far

// Accessor hooks: the mapped range the model watches (one per library that
// holds the model, like the model itself).
extern char *zxboard_watch_lo __attribute__((visibility("hidden")));
extern char *zxboard_watch_hi __attribute__((visibility("hidden")));
void zxboard_write(volatile void *addr, uint32_t value, int bytes);
uint32_t zxboard_read(const volatile void *addr, int bytes);

static inline int zxboard_watched(const volatile void *addr)
{
    const char *a = (const char *)addr;
    return a >= zxboard_watch_lo && a < zxboard_watch_hi;
}

static inline void zx_write32(volatile void *addr, uint32_t value)
{
    if (zxboard_watched(addr)) {
        zxboard_write(addr, value, 4);
    } else {
        *(volatile uint32_t *)addr = value;
    }
}
static inline uint32_t zx_read32(const volatile void *addr)
{
    return zxboard_watched(addr) ? zxboard_read(addr, 4) : *(const volatile uint32_t *)addr;
}
static inline void zx_write8(volatile void *addr, uint8_t value)
{
    if (zxboard_watched(addr)) {
        zxboard_write(addr, value, 1);
    } else {
        *(volatile uint8_t *)addr = value;
    }
}
static inline uint8_t zx_read8(const volatile void *addr)
{
    return zxboard_watched(addr) ? uint8_t(zxboard_read(addr, 1)) : *(const volatile uint8_t *)addr;
}

} // extern "C"

#endif
