#ifndef GLIMMORA_SOXTGLWIDGET_H
#define GLIMMORA_SOXTGLWIDGET_H

#include <GL/glx.h>
#include <X11/Intrinsic.h>

#include "SbVec2s.h"
#include "SoXtComponent.h"

// GL mode bits of a GL widget.
enum {
  SO_GLX_RGB = 1,
  SO_GLX_DOUBLE = 2,
  SO_GLX_ZBUFFER = 4,
  SO_GLX_OVERLAY = 8,
  SO_GLX_STEREO = 16,
};
#define GLWIDGET_RGB SO_GLX_RGB
#define GLWIDGET_DOUBLE SO_GLX_DOUBLE
#define GLWIDGET_ZBUFFER SO_GLX_ZBUFFER
#define GLWIDGET_OVERLAY SO_GLX_OVERLAY
#define GLWIDGET_STEREO SO_GLX_STEREO

// The component that gives GL a place in a Motif window: a bulletin board
// holding a GLX drawing area (single or double buffered; both may exist,
// only the current mode's is managed) and optionally an overlay drawing
// area. It chooses visuals from its mode bits, makes one context per
// drawing area (sharing display lists with the display's first context),
// compresses exposures and pointer motion, and calls the hooks through
// which a subclass draws and handles input.
class SoXtGLWidget : public SoXtComponent {
 public:
  // Rebuilds the normal drawing area with the visual (GL, level 0);
  // anything else is ignored.
  virtual void setNormalVisual(XVisualInfo *visual);
  XVisualInfo *getNormalVisual();
  // Rebuilds the overlay drawing area with the visual (GL, level 1).
  virtual void setOverlayVisual(XVisualInfo *visual);
  XVisualInfo *getOverlayVisual();

  void setDoubleBuffer(SbBool onOrOff);
  SbBool isDoubleBuffer() const { return (glModes & SO_GLX_DOUBLE) != 0; }
  void setStereoBuffer(SbBool onOrOff);
  SbBool isStereoBuffer() const { return (glModes & SO_GLX_STEREO) != 0; }
  SbBool isRGBMode() const { return (glModes & SO_GLX_RGB) != 0; }
  int getGLModes() const { return glModes; }

  // A 2-pixel border around the drawing areas, or none.
  void setBorder(SbBool onOrOff);
  SbBool isBorder() const { return borderSize != 0; }
  // The size of the drawing areas, without the border.
  void setGlxSize(SbVec2s newSize);
  const SbVec2s &getGlxSize() const { return glxSize; }
  // The largest drawing area the GL is given (its colour, depth and image
  // buffers follow the drawing area's size): at most maxGlxSide pixels a
  // side and maxGlxPixels in all. A larger window keeps a drawing area of
  // that size in its corner; the rest shows the background around it.
  static const int maxGlxSide = 8192;
  static const long maxGlxPixels = 4096L * 4096L;
  static SbVec2s capGlxSize(int width, int height);

  Window getNormalWindow();
  Window getOverlayWindow();
  Widget getNormalWidget() const { return isDoubleBuffer() ? doubleBufferWidget : singleBufferWidget; }
  Widget getOverlayWidget() const { return overlayWidget; }
  GLXContext getNormalContext() const { return ctxNormal; }
  GLXContext getOverlayContext() const { return ctxOverlay; }
  // The attribute list used to choose the normal visual, ended by 0.
  const int *getAttributeList() const { return attribList; }

  // The Xt event handler that input devices put on the drawing area:
  // passes events to processEvent, pointer motion compressed.
  static void eventHandler(Widget w, XtPointer clientData, XEvent *event, Boolean *cont);

 protected:
  SoXtGLWidget(Widget parent = nullptr, const char *name = nullptr, SbBool buildInsideParent = TRUE,
               int glModes = SO_GLX_RGB, SbBool buildNow = TRUE);
  SoXtGLWidget(Widget parent, const char *name, SbBool buildInsideParent, int glModes, SbBool buildNow,
               SbBool directRendering);
  ~SoXtGLWidget() override;

  virtual void redraw() = 0;
  virtual void redrawOverlay();
  virtual void processEvent(XAnyEvent *event);
  virtual void initGraphic();
  virtual void initOverlayGraphic();
  virtual void sizeChanged(const SbVec2s &newSize);
  virtual void widgetChanged(Widget newWidget);

  // Builds the manager and the normal drawing area under the parent.
  Widget buildWidget(Widget parent);

  static void ginitCB(Widget w, XtPointer clientData, XtPointer callData);
  static void overlayGinitCB(Widget w, XtPointer clientData, XtPointer callData);
  static void exposeCB(Widget w, XtPointer clientData, XtPointer callData);
  static void overlayExposeCB(Widget w, XtPointer clientData, XtPointer callData);
  static void resizeCB(Widget w, XtPointer clientData, XtPointer callData);
  static void mgrStructureNotifyCB(Widget w, XtPointer clientData, XEvent *event, Boolean *cont);

  Colormap colorMap;
  Colormap overlayColorMap;
  int glModes;

 private:
  Widget mgrWidget;
  Widget doubleBufferWidget;
  Widget singleBufferWidget;
  Widget overlayWidget;
  GLXContext ctxNormal;
  GLXContext ctxOverlay;
  GLXContext ctxSingle;
  GLXContext ctxDouble;
  SbVec2s glxSize;
  int *attribList;
  int borderSize;
  SbBool windowResized;
  SbBool directRendering;

  void constructorCommon(int modes, SbBool buildNow, SbBool direct);
  void buildNormalGLXWidget(XVisualInfo *visual = nullptr);
  void buildOverlayGLXWidget(XVisualInfo *visual = nullptr);
  void destroyNormalWindows();
  void destroyGLXWidget(Widget &w, GLXContext &ctx, SbBool normal);
  void placeDrawingAreas();
  void raiseOverlay();
  void replaceAttribute(int from, int to);
  static void buildKrvOverlayWindow(Widget w, SoXtGLWidget *self);
  static void freeVisualCB(Widget w, XtPointer clientData, XtPointer callData);
};

// getOverlayPixelKRV, the overlay-plane pixel of an overlay colour index,
// lives beside the colour-index element that reads it.
#include "SoGLColorIndexElement.h"

#endif
