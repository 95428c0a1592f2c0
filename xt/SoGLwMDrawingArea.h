#ifndef GLIMMORA_SOGLWMDRAWINGAREA_H
#define GLIMMORA_SOGLWMDRAWINGAREA_H

// A Motif drawing area whose window has a chosen X visual, for GLX
// drawing. Drawing areas of one visual share one colormap for the whole
// process; the window is put into its shell's WM_COLORMAP_WINDOWS list.
// Window creation, exposure and resizing are reported through callbacks.

#include <X11/Intrinsic.h>
#include <X11/Xutil.h>
#include <Xm/Xm.h>

extern WidgetClass SoglwMDrawingAreaWidgetClass;

typedef struct _SoGLwMDrawingAreaClassRec *SoGLwMDrawingAreaWidgetClass;
typedef struct _SoGLwMDrawingAreaRec *SoGLwMDrawingAreaWidget;

#define SoGLwNvisualInfo ((char *)"visualInfo")
#define SoGLwCVisualInfo ((char *)"VisualInfo")
#define SoGLwRVisualInfo ((char *)"VisualInfo")
#define SoGLwNinstallColormap ((char *)"installColormap")
#define SoGLwCInstallColormap ((char *)"InstallColormap")
#define SoGLwNallocateBackground ((char *)"allocateBackground")
#define SoGLwNallocateOtherColors ((char *)"allocateOtherColors")
#define SoGLwCAllocateColors ((char *)"AllocateColors")
#define SoGLwNinstallBackground ((char *)"installBackground")
#define SoGLwCInstallBackground ((char *)"InstallBackground")
#define SoGLwNginitCallback ((char *)"ginitCallback")
#define SoGLwNresizeCallback ((char *)"resizeCallback")
#define SoGLwNexposeCallback ((char *)"exposeCallback")
#define SoGLwNinputCallback ((char *)"inputCallback")

// The reason given to ginitCallback once the window exists.
#define SoGLwCR_GINIT 32136

// Given to every callback (reasons SoGLwCR_GINIT, XmCR_EXPOSE, XmCR_RESIZE).
typedef struct {
  int reason;
  XEvent *event;
  Dimension width;
  Dimension height;
} SoGLwDrawingAreaCallbackStruct;

Widget SoGLwCreateMDrawingArea(Widget parent, char *name, ArgList args, Cardinal numArgs);

#endif
