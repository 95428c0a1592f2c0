#ifndef GLIMMORA_QXVISUAL_H
#define GLIMMORA_QXVISUAL_H

// Visual selection by layer: the visuals of a screen are classified as
// normal, overlay or popup planes from the server's SERVER_OVERLAY_VISUALS
// property, and depths, visuals, colormaps and Xt argument lists are
// answered per layer. A screen of 0 means the display's default screen; a
// NULL display answers -2 (None for the colormap).

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

enum QxLayerType { QX_UNDERLAY = 1, QX_NORMAL = 2, QX_OVERLAY = 3, QX_POPUP = 4 };

// The default colormap for the screen's default visual (or NULL); one kept
// colormap per other visual of the screen; a new one for a foreign visual.
Colormap QX_getDefaultColormap(Display *display, int screen, Visual *visual);
// The default depth when the class (NULL: any) and type (0: default) are
// the default ones, else QX_getMaxDepth.
int QX_getDefaultDepth(Display *display, int screen, int *visualClass, int type);
// The greatest depth of the type's (and class's) visuals; 0 when none.
int QX_getMaxDepth(Display *display, int screen, int *visualClass, int type);
// The id of the first visual matching every criterion given (0 or NULL:
// any); -4 when none.
long QX_getMatchingVisual(Display *display, int screen, VisualID id, int *visualClass, int type, int depth);

// Append colormap, depth and visual at args[*n], add 3 to *n and answer the
// depth; a negative answer appends nothing.
int QX_getNormalArgs(Display *display, int screen, ArgList args, int *n);
int QX_getOverlayArgs(Display *display, int screen, ArgList args, int *n);
int QX_getOverlay2Args(Display *display, int screen, ArgList args, int *n);
int QX_getOverlay4Args(Display *display, int screen, ArgList args, int *n);
int QX_getPopupArgs(Display *display, int screen, ArgList args, int *n);
int QX_getUnderlayArgs(Display *display, int screen, ArgList args, int *n);
int QX_getVisualArgs(Display *display, int screen, int depth, int *visualClass, int type, ArgList args, int *n);

// Checks a user's choice of visual type (by name) and depth, with
// warnings on standard error, and fills the outputs: 2 for the screen's
// root visual, 1 for another, -1 when the defaults had to be taken, -3
// when the type exists only in other classes.
int QX_defaultDepthAndTypeResources(Display *display, int screen, int *visualClass, const char *visualType, int *type,
                                    int *depth, Visual **visual, Colormap *colormap, Drawable *drawable);

#endif
