#ifndef GLIMMORA_SOOFFSCREENRENDERER_H
#define GLIMMORA_SOOFFSCREENRENDERER_H

#include <cstddef>
#include <cstdio>

#include "SbColor.h"
#include "SbVec2f.h"
#include "SbVec2s.h"
#include "SbViewportRegion.h"

class SoGLRenderAction;
class SoNode;
class SoPath;
struct _XDisplay;
struct __glXRenderContextRec;

// Renders a scene graph or path into an X pixmap through a GLX pixmap
// context of its own display connection (the default display), reads the
// image back, and writes it as an RGB image file or as Encapsulated
// PostScript. Works without any window of the program.
class SoOffscreenRenderer {
 public:
  enum Components { LUMINANCE = 1, LUMINANCE_TRANSPARENCY = 2, RGB = 3, RGB_TRANSPARENCY = 4 };

  // Renders with an action of its own at the region's size.
  explicit SoOffscreenRenderer(const SbViewportRegion &viewportRegion);
  // Renders with the settings and region of the caller's action (which
  // stays the caller's).
  explicit SoOffscreenRenderer(SoGLRenderAction *ra);
  ~SoOffscreenRenderer();
  SoOffscreenRenderer(const SoOffscreenRenderer &) = delete;
  SoOffscreenRenderer &operator=(const SoOffscreenRenderer &) = delete;

  // Of the default display's first screen; 75 when that cannot be told.
  static float getScreenPixelsPerInch();
  // The largest image GL can render; (-1, -1) when no context can be made.
  static SbVec2s getMaximumResolution();

  void setComponents(Components components) { comps = components; }
  Components getComponents() const { return comps; }
  // From now on the renderer's own region applies.
  void setViewportRegion(const SbViewportRegion &region);
  // The region that applies: the renderer's own, or its action's.
  const SbViewportRegion &getViewportRegion() const;
  void setBackgroundColor(const SbColor &c) { backgroundColor = c; }
  const SbColor &getBackgroundColor() const { return backgroundColor; }
  // Deletes an action the renderer owns; the new one stays the caller's.
  // NULL is ignored.
  void setGLRenderAction(SoGLRenderAction *ra);
  SoGLRenderAction *getGLRenderAction() const { return renderAction; }

  // TRUE when the scene was rendered.
  SbBool render(SoNode *scene);
  SbBool render(SoPath *scene);

  // The image (rows bottom to top, components interleaved, one byte
  // each), read back after a render; NULL when there is none.
  unsigned char *getBuffer();

  // TRUE when written. Only LUMINANCE and RGB images can be written.
  SbBool writeToRGB(FILE *fp);
  // At the region's pixels per inch, or at a print size in inches.
  SbBool writeToPostScript(FILE *fp);
  SbBool writeToPostScript(FILE *fp, const SbVec2f &printSize);

 private:
  // An owned action renders at the renderer's own region; a borrowed one
  // at the action's.
  SoOffscreenRenderer(const SbViewportRegion &region, SoGLRenderAction *ra, SbBool owned);
  // Makes (or reuses) a pixmap context of that size and makes it current.
  SbBool setupPixmap(short width, short height);
  // Makes the existing context current again; on failure forgets it.
  SbBool makeCurrent();
  void destroyPixmap();
  SbBool renderGeneric(SoNode *node, SoPath *path, SbBool isPath);
  // One row of the image, bottom row 0, into row (size width * bytes).
  void readRow(int y, unsigned char *row) const;
  // GL's read format and bytes per pixel of the components.
  unsigned readFormat() const;
  int bytesPerPixel() const { return static_cast<int>(comps); }

  unsigned char *pixelBuffer;
  SbViewportRegion viewport;
  Components comps;
  SbColor backgroundColor;
  // The X side (Display, XVisualInfo, GLXContext, GLXPixmap, Pixmap),
  // named without the X headers.
  _XDisplay *display;
  void *visual;
  __glXRenderContextRec *context;
  unsigned long glxPixmap;
  unsigned long pixmap;
  // The size of the pixmap rendered into.
  short pixWidth, pixHeight;
  // The render caches' context number of the GL context.
  unsigned long cacheContext;

  SoGLRenderAction *renderAction;
  SbBool ownsAction;
  SbBool useOwnViewport;
};

#endif
