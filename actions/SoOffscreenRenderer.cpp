/*
 * Renders a scene graph or path into an X pixmap through GLX, then hands the pixels out as memory,
 * an RGB image file or PostScript. A render makes a context of the viewport's size current,
 * reusing the held one when its pixmap still fits, clears it and applies a fresh render action.
 * The readers make that context current again and pull pixels from it, so they need a render
 * before them. Helper functions build and free contexts as a PixmapContext, whose handles the
 * renderer takes into its members and passes back for destruction. X errors while making and
 * freeing are trapped and turned into failures.
 */
#include "SoOffscreenRenderer.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "RgbImage.h"
#include "SoGLRenderAction.h"
#include "SoNode.h"
#include "SoPath.h"

namespace {

// The pixmap visual: RGBA with a depth buffer.
int visualAttributes[] = {
    GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1, GLX_DEPTH_SIZE, 1, None};

// The render caches' context numbers of the GL contexts made here (one
// per context, so that renders in one context share their caches).
unsigned long nextCacheContext = 10000;

// X errors of the calls between begin and end count as a failure instead
// of ending the process in Xlib's default handler.
bool trappedXError = false;
// There is one slot for the previous handler, so traps must not nest: a second begin before the
// end would store trapXError here and lose the real handler.
int (*savedXErrorHandler)(Display *, XErrorEvent *) = nullptr;

int trapXError(Display *, XErrorEvent *) {
  trappedXError = true;
  return 0;
}

void beginXErrorTrap(Display *dpy) {
  // Errors of earlier requests arrive late; the sync lets them reach the old handler instead of
  // being counted in this trap.
  XSync(dpy, False);
  trappedXError = false;
  savedXErrorHandler = XSetErrorHandler(trapXError);
}

// TRUE when an error was trapped.
bool endXErrorTrap(Display *dpy) {
  // Requests are buffered, so the server must have answered all of them while the trap is still
  // installed, or an error would reach the restored handler.
  XSync(dpy, False);
  XSetErrorHandler(savedXErrorHandler);
  savedXErrorHandler = nullptr;
  return trappedXError;
}

// A pixmap context of the default display.
struct PixmapContext {
  // Null or 0 means not made; destroyContext relies on this to free a half-built context.
  Display *display = nullptr;
  XVisualInfo *visual = nullptr;
  GLXContext context = nullptr;
  GLXPixmap glxPixmap = 0;
  Pixmap pixmap = 0;
};

// Frees whatever parts exist, the display last because the other calls need the connection. The
// reset at the end makes a second call return at once.
void destroyContext(PixmapContext &pc) {
  if (pc.display == nullptr) return;
  beginXErrorTrap(pc.display);
  // GLX puts off destroying a context while it is current, so it is released first.
  if (pc.context != nullptr && glXGetCurrentContext() == pc.context) glXMakeCurrent(pc.display, None, nullptr);
  if (pc.glxPixmap != 0) glXDestroyGLXPixmap(pc.display, pc.glxPixmap);
  if (pc.context != nullptr) glXDestroyContext(pc.display, pc.context);
  if (pc.pixmap != 0) XFreePixmap(pc.display, pc.pixmap);
  endXErrorTrap(pc.display);
  if (pc.visual != nullptr) XFree(pc.visual);
  XCloseDisplay(pc.display);
  pc = PixmapContext();
}

// Opens the default display and makes a w x h pixmap context current on
// it, with pack alignment 1; on failure nothing is left open.
bool makeContext(PixmapContext &pc, int width, int height) {
  pc = PixmapContext();
  // X refuses a pixmap with a zero side.
  if (width < 1 || height < 1) return false;
  pc.display = XOpenDisplay(nullptr);
  if (pc.display == nullptr) return false;
  Display *dpy = pc.display;
  int screen = DefaultScreen(dpy);
  pc.visual = glXChooseVisual(dpy, screen, visualAttributes);
  if (pc.visual == nullptr) {
    destroyContext(pc);
    return false;
  }
  beginXErrorTrap(dpy);
  pc.context = glXCreateContext(dpy, pc.visual, nullptr, True);
  if (pc.context != nullptr) {
    pc.pixmap = XCreatePixmap(dpy, RootWindow(dpy, screen), static_cast<unsigned>(width), static_cast<unsigned>(height),
                              static_cast<unsigned>(pc.visual->depth));
    // Brings in an error from the pixmap's creation now, so that no GLX pixmap is built on a
    // pixmap the server refused.
    XSync(dpy, False);
    if (!trappedXError) pc.glxPixmap = glXCreateGLXPixmap(dpy, pc.visual, pc.pixmap);
  }
  bool failed = endXErrorTrap(dpy);
  if (failed || pc.context == nullptr || pc.glxPixmap == 0 || !glXMakeCurrent(dpy, pc.glxPixmap, pc.context)) {
    destroyContext(pc);
    return false;
  }
  // Rows are packed without padding. With GL's default alignment of 4, an RGB row 5 pixels wide
  // would take 16 bytes instead of 15 and overrun buffers sized width times components.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  return true;
}

// The largest viewport, asked once of a context and kept.
SbVec2s maxResolution(bool &known) {
  static SbVec2s kept(-1, -1);
  static bool haveKept = false;
  if (!haveKept) {
    kept = SoOffscreenRenderer::getMaximumResolution();
    // A failed query gives -1 and is not kept, so the next call asks again.
    haveKept = kept[0] > 0;
  }
  known = haveKept;
  return kept;
}

// The caller carries written from row to row, so lines break after every 32 bytes of the image,
// whatever its width: with rows of 20 bytes the first break falls after byte 12 of the second row.
void writeHex(FILE *fp, const unsigned char *bytes, size_t count, size_t &written) {
  static const char digits[] = "0123456789abcdef";
  for (size_t i = 0; i < count; i++) {
    fputc(digits[bytes[i] >> 4], fp);
    fputc(digits[bytes[i] & 15], fp);
    if (++written % 32 == 0) fputc('\n', fp);
  }
}

}  // namespace

SoOffscreenRenderer::SoOffscreenRenderer(const SbViewportRegion &viewportRegion)
    : SoOffscreenRenderer(viewportRegion, new SoGLRenderAction(viewportRegion, FALSE), TRUE) {}

SoOffscreenRenderer::SoOffscreenRenderer(SoGLRenderAction *ra)
    : SoOffscreenRenderer(ra->getViewportRegion(), ra, FALSE) {}

// Makes no X resources; the first render does. The one flag owned sets both who deletes the action
// and whose region applies at the start.
SoOffscreenRenderer::SoOffscreenRenderer(const SbViewportRegion &region, SoGLRenderAction *ra, SbBool owned)
    : pixelBuffer(nullptr),
      viewport(region),
      comps(RGB),
      backgroundColor(0.0f, 0.0f, 0.0f),
      display(nullptr),
      visual(nullptr),
      context(nullptr),
      glxPixmap(0),
      pixmap(0),
      pixWidth(0),
      pixHeight(0),
      cacheContext(0),
      renderAction(ra),
      ownsAction(owned),
      useOwnViewport(owned) {}

SoOffscreenRenderer::~SoOffscreenRenderer() {
  if (ownsAction) delete renderAction;
  delete[] pixelBuffer;
  destroyPixmap();
}

float SoOffscreenRenderer::getScreenPixelsPerInch() {
  Display *dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) return 75.0f;
  int widthMM = DisplayWidthMM(dpy, 0);
  // 25.4 mm make an inch: 1920 pixels over 508 mm give 96.
  float ppi = widthMM > 0 ? static_cast<float>(DisplayWidth(dpy, 0)) * 25.4f / static_cast<float>(widthMM) : 75.0f;
  XCloseDisplay(dpy);
  return ppi;
}

// The limit belongs to the context and not to the pixmap, so a 2 x 2 one is enough. Its context is
// made current and then destroyed, which leaves none current for the caller.
SbVec2s SoOffscreenRenderer::getMaximumResolution() {
  PixmapContext pc;
  if (!makeContext(pc, 2, 2)) return SbVec2s(-1, -1);
  GLint dims[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
  destroyContext(pc);
  // SbVec2s holds shorts: a limit of 32768 becomes 32767, while 16384 passes unchanged.
  auto clampToShort = [](GLint v) { return static_cast<short>(v > SHRT_MAX ? SHRT_MAX : v < 0 ? 0 : v); };
  return SbVec2s(clampToShort(dims[0]), clampToShort(dims[1]));
}

// Applies even with a borrowed action, and nothing switches back. The pixmap is left alone until
// the next render compares sizes.
void SoOffscreenRenderer::setViewportRegion(const SbViewportRegion &region) {
  viewport = region;
  useOwnViewport = TRUE;
}

const SbViewportRegion &SoOffscreenRenderer::getViewportRegion() const {
  return useOwnViewport ? viewport : renderAction->getViewportRegion();
}

void SoOffscreenRenderer::setGLRenderAction(SoGLRenderAction *ra) {
  // The renderer always has an action.
  if (ra == nullptr || ra == renderAction) return;
  // The early return for the same action matters here: without it an owned action would be deleted
  // and then kept. useOwnViewport is unchanged, so a region set on the renderer goes on applying.
  if (ownsAction) delete renderAction;
  ownsAction = FALSE;
  renderAction = ra;
}

// Harmless before the first render, as destroyContext returns on a null display. The members are
// cleared so that makeCurrent then reports no context.
void SoOffscreenRenderer::destroyPixmap() {
  PixmapContext pc;
  pc.display = display;
  pc.visual = static_cast<XVisualInfo *>(visual);
  pc.context = context;
  pc.glxPixmap = glxPixmap;
  pc.pixmap = pixmap;
  destroyContext(pc);
  display = nullptr;
  visual = nullptr;
  context = nullptr;
  glxPixmap = 0;
  pixmap = 0;
  pixWidth = pixHeight = 0;
}

SbBool SoOffscreenRenderer::makeCurrent() {
  if (display == nullptr) return FALSE;
  if (!glXMakeCurrent(display, glxPixmap, context)) {
    destroyPixmap();
    return FALSE;
  }
  // Pack alignment is context state that a traversal could have changed, and the readers size
  // their rows without padding.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  return TRUE;
}

SbBool SoOffscreenRenderer::setupPixmap(short width, short height) {
  // No pixmap is asked for at a size GL cannot render (nor at none).
  if (width < 1 || height < 1) return FALSE;
  if (display != nullptr) {
    Window root;
    int x, y;
    unsigned w = 0, h = 0, border, depth;
    beginXErrorTrap(display);
    // The server is asked for the pixmap's actual size, which also shows whether the pixmap still
    // exists.
    Status ok = XGetGeometry(display, pixmap, &root, &x, &y, &w, &h, &border, &depth);
    bool failed = endXErrorTrap(display);
    // Reuse keeps cacheContext, so caches built in this context serve the next render too.
    if (ok && !failed && w == static_cast<unsigned>(width) && h == static_cast<unsigned>(height)) return makeCurrent();
    destroyPixmap();
  }

  bool known;
  // Asked before the real context is made, because the query leaves no context current. When the
  // limit is unknown, making the pixmap is tried anyway.
  SbVec2s most = maxResolution(known);
  if (known && (width > most[0] || height > most[1])) return FALSE;

  PixmapContext pc;
  if (!makeContext(pc, width, height)) return FALSE;
  // PixmapContext has no destructor, so copying the handles passes their ownership to the
  // renderer.
  display = pc.display;
  visual = pc.visual;
  context = pc.context;
  glxPixmap = pc.glxPixmap;
  pixmap = pc.pixmap;
  pixWidth = width;
  pixHeight = height;
  // A new GL context gets a new number, so that caches made in a destroyed one are not taken for
  // its own.
  cacheContext = nextCacheContext++;
  return TRUE;
}

SbBool SoOffscreenRenderer::renderGeneric(SoNode *node, SoPath *path, SbBool isPath) {
  // The buffer holds the previous image; dropping it makes getBuffer read again, and leaves none
  // behind if this render fails.
  delete[] pixelBuffer;
  pixelBuffer = nullptr;

  const SbViewportRegion &region = getViewportRegion();
  const SbVec2s &size = region.getViewportSizePixels();
  if (!setupPixmap(size[0], size[1])) return FALSE;

  glEnable(GL_DEPTH_TEST);
  glClearColor(backgroundColor[0], backgroundColor[1], backgroundColor[2], 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glClear(GL_DEPTH_BUFFER_BIT);

  // The caller's settings reach the render whether the action is the
  // renderer's or the caller's.
  SoGLRenderAction ra(viewport);
  // The renderer's action is never applied itself; these settings are copied from it to the local
  // one.
  ra.setTransparencyType(renderAction->getTransparencyType());
  ra.setSmoothing(renderAction->isSmoothing());
  ra.setNumPasses(renderAction->getNumPasses());
  // Must follow the same choice as getViewportRegion, so that the scene is drawn at the size the
  // pixmap was made for.
  if (!useOwnViewport) ra.setViewportRegion(renderAction->getViewportRegion());
  ra.setCacheContext(cacheContext);
  if (!isPath)
    ra.apply(node);
  else
    ra.apply(path);
  return TRUE;
}

SbBool SoOffscreenRenderer::render(SoNode *scene) { return renderGeneric(scene, nullptr, FALSE); }

SbBool SoOffscreenRenderer::render(SoPath *scene) { return renderGeneric(nullptr, scene, TRUE); }

// The component count of each format must equal the enum's value, which bytesPerPixel returns and
// the buffers are sized by.
unsigned SoOffscreenRenderer::readFormat() const {
  switch (comps) {
    case LUMINANCE:
      return GL_LUMINANCE;
    case LUMINANCE_TRANSPARENCY:
      return GL_LUMINANCE_ALPHA;
    case RGB_TRANSPARENCY:
      return GL_RGBA;
    case RGB:
    default:
      return GL_RGB;
  }
}

// Reads from whatever context is current, so callers run makeCurrent first.
void SoOffscreenRenderer::readRow(int y, unsigned char *row) const {
  glReadPixels(0, y, pixWidth, 1, readFormat(), GL_UNSIGNED_BYTE, row);
}

// The array stays the renderer's: it lives until the next render or the destructor, and calls in
// between return the same one.
unsigned char *SoOffscreenRenderer::getBuffer() {
  if (pixelBuffer != nullptr) return pixelBuffer;
  if (!makeCurrent()) return nullptr;
  size_t bytes = static_cast<size_t>(pixWidth) * static_cast<size_t>(pixHeight) * static_cast<size_t>(bytesPerPixel());
  pixelBuffer = new unsigned char[bytes];
  glReadPixels(0, 0, pixWidth, pixHeight, readFormat(), GL_UNSIGNED_BYTE, pixelBuffer);
  return pixelBuffer;
}

SbBool SoOffscreenRenderer::writeToRGB(FILE *fp) {
  if (fp == nullptr || comps == LUMINANCE_TRANSPARENCY || comps == RGB_TRANSPARENCY) return FALSE;
  if (!makeCurrent()) return FALSE;
  const unsigned channels = comps == LUMINANCE ? 1 : 3;
  // The image library closes the descriptor it writes through: it gets a
  // duplicate, so the caller's file stays open.
  fflush(fp);
  int fd = dup(fileno(fp));
  if (fd < 0) return FALSE;
  RgbImage *image = fiopen(fd, "w", RGB_RLE(2), channels == 1 ? 2 : 3, static_cast<unsigned>(pixWidth),
                           static_cast<unsigned>(pixHeight), channels);
  if (image == nullptr) {
    // The library has not taken over the duplicate when opening fails, so it is closed here.
    close(fd);
    return FALSE;
  }
  const size_t w = static_cast<size_t>(pixWidth);
  std::vector<unsigned char> row(w * channels);
  std::vector<uint16_t> values(w);
  bool ok = true;
  for (int y = 0; y < pixHeight; y++) {
    readRow(y, row.data());
    for (unsigned c = 0; c < channels; c++) {
      // Splits interleaved pixels into one row per channel: in RGB, the green of pixel 2 is row[2
      // * 3 + 1], or row[7].
      for (size_t x = 0; x < w; x++) values[x] = row[x * channels + c];
      // A failed row is noted but the loop goes on, so that iclose still runs and releases the
      // image.
      if (putrow(image, values.data(), static_cast<unsigned>(y), c) < 0) ok = false;
    }
  }
  if (iclose(image) < 0) ok = false;
  return ok ? TRUE : FALSE;
}

SbBool SoOffscreenRenderer::writeToPostScript(FILE *fp) {
  const float ppi = getViewportRegion().getPixelsPerInch();
  // 720 pixels at 72 per inch print 10 inches wide. Before any render the size is 0 and the call
  // below fails in makeCurrent.
  return writeToPostScript(fp, SbVec2f(static_cast<float>(pixWidth) / ppi, static_cast<float>(pixHeight) / ppi));
}

SbBool SoOffscreenRenderer::writeToPostScript(FILE *fp, const SbVec2f &printSize) {
  if (fp == nullptr || comps == LUMINANCE_TRANSPARENCY || comps == RGB_TRANSPARENCY) return FALSE;
  if (!makeCurrent()) return FALSE;
  const int n = comps == LUMINANCE ? 1 : 3;
  const int w = pixWidth, h = pixHeight;
  // Points, truncated; the small addend keeps a size given as pixels per
  // inch (100 / 72 inches is a little under that in a float) at its
  // whole number of points.
  const int sx = static_cast<int>(printSize[0] * 72.0 + 1e-3);
  const int sy = static_cast<int>(printSize[1] * 72.0 + 1e-3);

  fprintf(fp, "%%!PS-Adobe-2.0 EPSF-1.2\n");
  fprintf(fp, "%%%%Creator: ULMO program output\n");
  fprintf(fp, "%%%%BoundingBox: 0 0 %d %d\n", sx, sy);
  fprintf(fp, "%%%%EndComments\n");
  fprintf(fp, "gsave\n");
  // For printers without colorimage: the average of each triple, drawn
  // through image.
  fputs(
      "/bwproc {\n"
      "    rgbproc\n"
      "    dup length 3 idiv string 0 3 0\n"
      "    5 -1 roll {\n"
      "    add 2 1 roll 1 sub dup 0 eq\n"
      "    { pop 3 idiv 3 -1 roll dup 4 -1 roll dup\n"
      "        3 1 roll 5 -1 roll put 1 add 3 0 }\n"
      "    { 2 1 roll } ifelse\n"
      "    } forall\n"
      "    pop pop pop\n"
      "} def\n"
      "systemdict /colorimage known not {\n"
      "    /colorimage {\n"
      "        pop\n"
      "        pop\n"
      "        /rgbproc exch def\n"
      "        { bwproc } image\n"
      "    } def\n"
      "} if\n",
      fp);
  // Holds one image row, so each run of the data procedure reads w * n bytes.
  fprintf(fp, "/picstr %d string def\n", w * n);
  fprintf(fp, "%d %d scale\n", sx, sy);
  fprintf(fp, "%d %d 8\n", w, h);
  // Maps the unit square onto the image with row 0 at the bottom, the order in which readRow
  // delivers rows, so nothing is flipped.
  fprintf(fp, "[%d 0 0 %d 0 0]\n", w, h);
  fprintf(fp, "{currentfile picstr readhexstring pop}\n");
  // One data source with n interleaved components.
  fprintf(fp, "false %d\n", n);
  fprintf(fp, "colorimage\n");

  std::vector<unsigned char> row(static_cast<size_t>(w) * static_cast<size_t>(n));
  size_t written = 0;
  for (int y = 0; y < h; y++) {
    readRow(y, row.data());
    writeHex(fp, row.data(), row.size(), written);
  }
  // Ends a partly filled last line: 300 bytes make 9 full lines and one of 12 bytes.
  if (written % 32 != 0) fputc('\n', fp);
  fprintf(fp, "grestore\n");
  fprintf(fp, "showpage\n");
  // The flush pushes out buffered data, and ferror also catches a failure of any earlier write.
  return fflush(fp) == 0 && !ferror(fp) ? TRUE : FALSE;
}
