/*
 * Nests the records as Xt subclassing requires: Core's part first, then Primitive's, then this
 * widget's own, so that superclass code can use the same pointer.
 */
#ifndef GLIMMORA_SOGLWMDRAWINGAREAP_H
#define GLIMMORA_SOGLWMDRAWINGAREAP_H

// Class and instance records of the GL drawing area.

#include <Xm/PrimitiveP.h>

#include "SoGLwMDrawingArea.h"

typedef struct {
  XtPointer extension;
} SoGLwMDrawingAreaClassPart;

typedef struct _SoGLwMDrawingAreaClassRec {
  CoreClassPart core_class;
  XmPrimitiveClassPart primitive_class;
  SoGLwMDrawingAreaClassPart glwDrawingArea_class;
} SoGLwMDrawingAreaClassRec;

extern SoGLwMDrawingAreaClassRec SoglwMDrawingAreaClassRec;

typedef struct {
  // Only the pointer is stored, and Realize reads through it, so the structure must outlive
  // creation at least until the window exists.
  XVisualInfo *visualInfo;
  Boolean installColormap;
  Boolean allocateBackground;
  Boolean allocateOtherColors;
  Boolean installBackground;
  XtCallbackList ginitCallback;
  XtCallbackList resizeCallback;
  XtCallbackList exposeCallback;
  XtCallbackList inputCallback;
} SoGLwMDrawingAreaPart;

typedef struct _SoGLwMDrawingAreaRec {
  CorePart core;
  XmPrimitivePart primitive;
  SoGLwMDrawingAreaPart glwDrawingArea;
} SoGLwMDrawingAreaRec;

#endif
