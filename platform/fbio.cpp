// Frame-buffer device layer over the stand-in GX (an X server's `-fbdir`
// screen file).
#include "fbio.h"
#include "zxboard.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Serves frame-buffer calls from two fixed tables, one of open devices and one of live mappings. A
// caller opens a device by name, and the descriptor it gets back is the key by which the ioctl and
// mmap calls find the device's entry and choose between the screen file and the board model. A
// mapping is found again by the pixel address handed out, not by its descriptor, so it can still
// be measured and unmapped after the device is closed. Both tables rely on a released entry being
// reset to its defaults.
constexpr int kMaxDevices = 8;
constexpr int kMaxMappings = 8;

// An entry is free while fd is -1. info is filled for the screen file only; a board entry leaves
// it zero.
struct Device {
    int fd = -1;
    bool zx = false; // the ZX board model
    fbio_screen_info info{};
};
Device devices[kMaxDevices];

// base and length are what munmap needs, pixels and pixelLength what the caller sees. For the
// screen file they differ by the header and colour map in front of the pixels; for the board they
// are equal. A null base marks a free entry.
struct Mapping {
    char *base = nullptr; // what mmap returned
    size_t length = 0;
    char *pixels = nullptr; // what the caller got
    size_t pixelLength = 0;
    bool zx = false;
};
Mapping mappings[kMaxMappings];

uint32_t bigEndian32(const unsigned char *p)
{
    // Each byte is widened before its shift, so a first byte of 0x80 or more does not overflow a
    // signed int. Bytes 00 00 04 80 give 1152.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

Device *deviceOf(int fd)
{
    // Free entries hold -1, so a negative descriptor would otherwise match one of them.
    if (fd < 0) {
        return nullptr;
    }
    for (Device &d : devices) {
        if (d.fd == fd) {
            return &d;
        }
    }
    return nullptr;
}

Mapping *freeMapping()
{
    for (Mapping &m : mappings) {
        if (!m.base) {
            return &m;
        }
    }
    return nullptr;
}

} // namespace

extern "C" {

int fbio_read_screen_info(int fd, fbio_screen_info *info)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        errno = ENODEV;
        return -1;
    }
    // The fixed part of an XWD header: 25 big-endian 32-bit words.
    unsigned char h[100];
    if (pread(fd, h, sizeof h, 0) != ssize_t(sizeof h)) {
        errno = ENODEV;
        return -1;
    }
    auto word = [&](int i) { return bigEndian32(h + 4 * i); };
    const uint32_t headerSize = word(0), version = word(1), format = word(2), depth = word(3);
    const uint32_t width = word(4), height = word(5), bitsPerPixel = word(11), bytesPerLine = word(12);
    const uint32_t ncolors = word(19);
    // These limits also keep the arithmetic below in range: 16384 x 16384 is 2^28 bytes, which
    // fits the int32_t fields and the size computed in fbio_ioctl.
    const bool ok = version == 7 && format == 2 /* ZPixmap */ && depth == 8 && bitsPerPixel == 8 &&
                    headerSize >= sizeof h && headerSize <= 65536 && width >= 1 && width <= 16384 && height >= 1 &&
                    height <= 16384 && bytesPerLine == width && ncolors <= 65536;
    if (!ok) {
        errno = ENODEV;
        return -1;
    }
    // A colour map entry takes 12 bytes. A 104-byte header with 256 entries puts the first pixel
    // at 104 + 3072 = 3176.
    const uint64_t pixelOffset = uint64_t(headerSize) + uint64_t(ncolors) * 12u;
    const uint64_t end = pixelOffset + uint64_t(bytesPerLine) * uint64_t(height);
    if (st.st_size < 0 || uint64_t(st.st_size) < end) {
        errno = ENODEV;
        return -1;
    }
    // Written only after every check has passed, so a failed call leaves the caller's structure
    // untouched.
    info->width = int32_t(width);
    info->height = int32_t(height);
    info->depth = int32_t(depth);
    info->bytesPerLine = int32_t(bytesPerLine);
    info->colormapEntries = int32_t(ncolors);
    info->pixelOffset = pixelOffset;
    info->fileSize = uint64_t(st.st_size);
    return 0;
}

const char *fbio_device_name(void)
{
    const char *name = std::getenv(FBIO_DEVICE_VARIABLE);
    return name && *name ? name : nullptr;
}

int fbio_open(const char *name, int flags)
{
    const char *configured = fbio_device_name();
    const bool zx = zxboard_is_device(name);
    if (!name || (!zx && (!configured || std::strcmp(name, configured) != 0))) {
        errno = ENOENT;
        return -1;
    }
    Device *slot = nullptr;
    for (Device &d : devices) {
        if (d.fd < 0) {
            slot = &d;
            break;
        }
    }
    if (!slot) {
        errno = EMFILE;
        return -1;
    }
    if (zx) {
        const int fd = zxboard_open();
        if (fd >= 0) {
            slot->fd = fd;
            slot->zx = true;
        }
        return fd;
    }
    // A write-only request becomes read-write, because the header has to be read. Other bits in
    // flags, such as O_CREAT or O_TRUNC, are dropped.
    const int access = (flags & O_ACCMODE) == O_RDONLY ? O_RDONLY : O_RDWR;
    const int fd = open(name, access | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    fbio_screen_info info;
    if (fbio_read_screen_info(fd, &info) != 0) {
        // close may change errno, so the reason for the refusal is kept across it.
        const int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    slot->fd = fd;
    slot->info = info;
    return fd;
}

int fbio_close(int fd)
{
    // The entry is cleared before the descriptor is closed: the system may reuse the number, and a
    // stale entry would then claim an unrelated file.
    if (Device *d = deviceOf(fd)) {
        if (d->zx) {
            zxboard_close(fd);
        }
        *d = Device{};
    }
    return close(fd);
}

int fbio_ioctl(int fd, unsigned long request, void *arg)
{
    Device *d = deviceOf(fd);
    if (!d || !arg) {
        errno = ENOTTY;
        return -1;
    }
    // Answered here because the size comes from the board model, not from d->info. Other board
    // requests go to zxboard_ioctl.
    if (d->zx && request == FBIO_FBIOGATTR) {
        fbio_fbgattr a;
        std::memset(&a, 0, sizeof a);
        int width, height;
        zxboard_fbgattr_size(&width, &height);
        a.realType = ZX_FBTYPE;
        a.owner = int32_t(getpid());
        a.fbtype = fbio_fbtype{ZX_FBTYPE, height, width, 32, 256, int32_t(ZX_MAIN_LENGTH)};
        for (int32_t &e : a.emuTypes) {
            e = -1;
        }
        std::memcpy(arg, &a, sizeof a);
        return 0;
    }
    if (d->zx) {
        return zxboard_ioctl(request, arg);
    }
    const fbio_screen_info &s = d->info;
    if (request == FBIO_FBIOGATTR) {
        fbio_fbgattr a;
        std::memset(&a, 0, sizeof a);
        a.realType = FBIO_FBTYPE_GX;
        a.owner = int32_t(getpid());
        a.fbtype = fbio_fbtype{FBIO_FBTYPE_GX, s.height,          s.width,
                               s.depth,        s.colormapEntries, int32_t(int64_t(s.bytesPerLine) * s.height)};
        for (int32_t &e : a.emuTypes) {
            e = -1;
        }
        std::memcpy(arg, &a, sizeof a);
        return 0;
    }
    if (request == FBIO_FBIOGXINFO) {
        fbio_gxinfo g;
        std::memset(&g, 0, sizeof g);
        g.accessibleWidth = uint16_t(s.width);
        g.accessibleHeight = uint16_t(s.height);
        g.lineBytes = uint16_t(s.bytesPerLine);
        g.hdbCapable = 0; // one buffer: the screen file
        g.vmsize = 1;
        std::memcpy(arg, &g, sizeof g);
        return 0;
    }
    errno = ENOTTY;
    return -1;
}

void *fbio_mmap(void *addr, size_t length, int prot, int flags, int fd, off_t offset)
{
    Device *d = deviceOf(fd);
    if (d && d->zx) {
        // The entry is found before mapping, so a mapping that succeeds can always be recorded for
        // fbio_munmap.
        Mapping *slot = freeMapping();
        if (!slot) {
            errno = ENOMEM;
            return MAP_FAILED;
        }
        void *p = zxboard_mmap(fd, length, prot, flags, offset);
        if (p != MAP_FAILED) {
            *slot = Mapping{static_cast<char *>(p), length, static_cast<char *>(p), length, true};
        }
        return p;
    }
    if (!d || offset != off_t(FBIO_GX_OFFSET) || length == 0) {
        errno = d ? EINVAL : ENODEV;
        return MAP_FAILED;
    }
    Mapping *slot = freeMapping();
    if (!slot) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    const fbio_screen_info &s = d->info;
    const size_t screen = size_t(s.bytesPerLine) * size_t(s.height);
    // With a 1152 x 900 screen, a request for 2000000 bytes is cut to 1036800.
    const size_t pixels = length < screen ? length : screen;
    // File offsets of a mapping are page aligned; the pixels are not.
    const size_t mapLength = size_t(s.pixelOffset) + pixels;
    // mmap needs a page-aligned file offset, so the mapping starts at 0 and takes in the header
    // and colour map. With pixels at 3176, the caller's pointer is base + 3176 and so not page
    // aligned.
    void *p = mmap(addr, mapLength, prot, flags, fd, 0);
    if (p == MAP_FAILED) {
        return MAP_FAILED;
    }
    slot->base = static_cast<char *>(p);
    slot->length = mapLength;
    slot->pixels = slot->base + s.pixelOffset;
    slot->pixelLength = pixels;
    return slot->pixels;
}

size_t fbio_mapped_length(const void *addr)
{
    for (const Mapping &m : mappings) {
        // Only the exact address returned by fbio_mmap matches; one inside a mapping counts as
        // unknown.
        if (m.base && m.pixels == addr) {
            return m.pixelLength;
        }
    }
    return 0;
}

int fbio_munmap(void *addr)
{
    for (Mapping &m : mappings) {
        if (m.base && m.pixels == addr) {
            // Unmapping uses base, since munmap rejects an address that is not page aligned. The
            // entry is released even when this fails, and the result is passed on.
            const int r = m.zx ? zxboard_munmap(m.base, m.length) : munmap(m.base, m.length);
            m = Mapping{};
            return r;
        }
    }
    errno = EINVAL;
    return -1;
}

} // extern "C"
