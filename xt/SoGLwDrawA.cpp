// The GL drawing-area widget class (SoGLwMDrawingArea).
#include <X11/IntrinsicP.h>
#include <Xm/XmP.h>

#include <cstdio>
#include <vector>

#include "SoGLwMDrawingAreaP.h"
#include "SoXt.h"

// Motif's own defaults of the colour resources.
extern "C" {
// These have the signature of an Xt default procedure, so the tables below can name them as
// XmRCallProc defaults.
void _XmBackgroundColorDefault(Widget, int, XrmValue *);
void _XmForegroundColorDefault(Widget, int, XrmValue *);
void _XmHighlightColorDefault(Widget, int, XrmValue *);
}

namespace {

// The cast is unchecked: w must be an instance of this class or of a subclass.
SoGLwMDrawingAreaPart &part(Widget w) { return reinterpret_cast<SoGLwMDrawingAreaWidget>(w)->glwDrawingArea; }

// One colormap per visual for the whole process, never destroyed.
struct VisualColormap {
  // The search key is the pointer, not the visual's id. Xlib keeps its own Visual structures for
  // each connection, so two displays get separate entries.
  Visual *visual;
  Colormap colormap;
};
std::vector<VisualColormap> &visualColormaps() {
  static std::vector<VisualColormap> *list = new std::vector<VisualColormap>;
  return *list;
}

// Xt calls this when neither the argument list nor the resource database gives a colormap. The
// first widget of a visual creates the colormap and records it; a second one with the same visual
// finds that entry and shares it.
void defaultColormap(Widget w, int, XrmValue *value) {
  // Xt reads the value through value->addr after this function has returned, so the storage has to
  // be static. The next call overwrites it.
  static Colormap result;
  XVisualInfo *vi = part(w).visualInfo;
  result = w->core.colormap;
  if (vi != nullptr) {
    bool found = false;
    for (const VisualColormap &vc : visualColormaps()) {
      if (vc.visual == vi->visual) {
        result = vc.colormap;
        found = true;
        break;
      }
    }
    if (!found) {
      Display *dpy = XtDisplay(w);
      // The root window only tells the server which screen is meant. AllocNone starts the map with
      // no cells allocated, which is the mode valid for every visual class.
      result = XCreateColormap(dpy, RootWindow(dpy, vi->screen), vi->visual, AllocNone);
      visualColormaps().push_back({vi->visual, result});
    }
  }
  value->addr = reinterpret_cast<XPointer>(&result);
  value->size = sizeof(Colormap);
}

void warn(Widget w, const char *message) {
  char text[256];
  snprintf(text, sizeof(text), "SoGLwMDraw: %s\n", message);
  XtAppWarning(XtWidgetToApplicationContext(w), text);
}

// The structure lives on this stack frame, so a callback must copy what it wants to keep. The
// event is NULL for the window creation and resize reasons.
void callCallbacks(Widget w, const char *list, int reason, XEvent *event) {
  SoGLwDrawingAreaCallbackStruct cb;
  cb.reason = reason;
  cb.event = event;
  cb.width = w->core.width;
  cb.height = w->core.height;
  XtCallCallbacks(w, list, &cb);
}

// Offsets count from the start of the whole instance record, because Initialize passes the widget
// itself as the base address for the fetched values.
#define CORE(field) XtOffsetOf(SoGLwMDrawingAreaRec, core.field)
#define PRIM(field) XtOffsetOf(SoGLwMDrawingAreaRec, primitive.field)

// Kept out of the class's resource list because its default depends on visualInfo, which is known
// only once the class resources have been fetched.
XtResource colormapResource[] = {
    {const_cast<char *>(XmNcolormap), const_cast<char *>(XmCColormap), const_cast<char *>(XmRColormap),
     sizeof(Colormap), CORE(colormap), const_cast<char *>(XmRCallProc), reinterpret_cast<XtPointer>(defaultColormap)},
};

XtResource backgroundResources[] = {
    {const_cast<char *>(XmNbackground), const_cast<char *>(XmCBackground), const_cast<char *>(XmRPixel), sizeof(Pixel),
     CORE(background_pixel), const_cast<char *>(XmRCallProc), reinterpret_cast<XtPointer>(_XmBackgroundColorDefault)},
    {const_cast<char *>(XmNbackgroundPixmap), const_cast<char *>(XmCPixmap), const_cast<char *>(XmRXmBackgroundPixmap),
     sizeof(Pixmap), CORE(background_pixmap), const_cast<char *>(XmRImmediate),
     reinterpret_cast<XtPointer>(XmUNSPECIFIED_PIXMAP)},
};

XtResource otherColorResources[] = {
    {const_cast<char *>(XmNforeground), const_cast<char *>(XmCForeground), const_cast<char *>(XmRPixel), sizeof(Pixel),
     PRIM(foreground), const_cast<char *>(XmRCallProc), reinterpret_cast<XtPointer>(_XmForegroundColorDefault)},
    {const_cast<char *>(XmNhighlightColor), const_cast<char *>(XmCHighlightColor), const_cast<char *>(XmRPixel),
     sizeof(Pixel), PRIM(highlight_color), const_cast<char *>(XmRCallProc),
     reinterpret_cast<XtPointer>(_XmHighlightColorDefault)},
    {const_cast<char *>(XmNhighlightPixmap), const_cast<char *>(XmCHighlightPixmap),
     const_cast<char *>(XmRPrimHighlightPixmap), sizeof(Pixmap), PRIM(highlight_pixmap),
     const_cast<char *>(XmRImmediate), reinterpret_cast<XtPointer>(XmUNSPECIFIED_PIXMAP)},
};

// Xt has already run the superclass initializers and filled the class resources. The sizes are
// tested in the request: a request of 0 by 300 becomes 100 by 300, since X refuses a window with a
// zero side.
void Initialize(Widget req, Widget nw, ArgList args, Cardinal *numArgs) {
  if (req->core.width == 0) nw->core.width = 100;
  if (req->core.height == 0) nw->core.height = 100;
  SoGLwMDrawingAreaPart &p = part(nw);
  if (p.visualInfo == nullptr) {
    // Nothing can be drawn without a visual: the widget keeps its parent's
    // visual and depth and gets no GL window.
    warn(nw, "a visualInfo is required: no GL window");
    return;
  }
  // The window is created with core.depth, and X raises BadMatch when the depth does not fit the
  // visual.
  nw->core.depth = static_cast<Cardinal>(p.visualInfo->depth);
  // The colormap is fetched before the colours, because colour names are converted to pixels in
  // the widget's current colormap. In the other order the pixels would belong to the inherited
  // map.
  XtGetApplicationResources(nw, nw, colormapResource, XtNumber(colormapResource), args, *numArgs);
  if (p.allocateBackground)
    XtGetApplicationResources(nw, nw, backgroundResources, XtNumber(backgroundResources), args, *numArgs);
  if (p.allocateOtherColors)
    XtGetApplicationResources(nw, nw, otherColorResources, XtNumber(otherColorResources), args, *numArgs);
}

void Realize(Widget w, XtValueMask *mask, XSetWindowAttributes *attrs) {
  SoGLwMDrawingAreaPart &p = part(w);
  if (p.visualInfo == nullptr) {
    XtCreateWindow(w, InputOutput, static_cast<Visual *>(CopyFromParent), *mask, attrs);
    return;
  }
  // The pixel is kept only when both flags are set. With the class defaults, installBackground is
  // True but allocateBackground is False, so the bit is cleared.
  if (!(p.installBackground && p.allocateBackground)) *mask &= ~static_cast<XtValueMask>(CWBackPixel);
  // A visual other than the parent's needs its own colormap and border.
  *mask |= CWColormap | CWBorderPixel;
  // Copying these from the parent would raise BadMatch, for example for a 24-bit window in an
  // 8-bit parent. Pixel 0 needs no allocation.
  attrs->colormap = w->core.colormap;
  attrs->border_pixel = 0;
  XtCreateWindow(w, InputOutput, p.visualInfo->visual, *mask, attrs);

  // This has to follow XtCreateWindow, as the shell's property lists window ids. The shell must
  // have its own window too, or there is nothing to hold the property.
  if (p.installColormap) {
    Widget shell = SoXt::getShellWidget(XtParent(w));
    if (shell != nullptr && XtWindow(shell) != 0)
      SoXt::addColormapToShell(w, shell);
    else
      warn(w, "Could not set colormap property on parent shell");
  }
  // Called last, so that callbacks find an existing window and can bind GL to it. A widget without
  // a visual returned earlier and gets no such call.
  callCallbacks(w, SoGLwNginitCallback, SoGLwCR_GINIT, nullptr);
}

void Redisplay(Widget w, XEvent *event, Region) { callCallbacks(w, SoGLwNexposeCallback, XmCR_EXPOSE, event); }

// Size changes before realization are not reported; the creation callback delivers the size
// reached by then.
void Resize(Widget w) {
  if (XtIsRealized(w)) callCallbacks(w, SoGLwNresizeCallback, XmCR_RESIZE, nullptr);
}

// Takes the window out of the shell's list again. Xt runs destroy procedures before it destroys
// the window, so the id is still valid here; a widget that was never realized has nothing to
// remove.
void Destroy(Widget w) {
  if (!part(w).installColormap || XtWindow(w) == 0) return;
  Widget shell = SoXt::getShellWidget(XtParent(w));
  if (shell == nullptr || XtWindow(shell) == 0) return;
  Display *dpy = XtDisplay(w);
  Window *list = nullptr;
  int count = 0;
  // A zero result means the shell has no such property, and no list was allocated.
  if (!XGetWMColormapWindows(dpy, XtWindow(shell), &list, &count)) return;
  for (int i = 0; i < count; i++) {
    if (list[i] == XtWindow(w)) {
      // Closes the gap and writes back one entry fewer: removing B from A, B, C moves C to index 1
      // and stores two windows.
      for (int j = i + 1; j < count; j++) list[j - 1] = list[j];
      XSetWMColormapWindows(dpy, XtWindow(shell), list, count - 1);
      break;
    }
  }
  XFree(list);
}

#define OFFSET(field) XtOffsetOf(SoGLwMDrawingAreaRec, glwDrawingArea.field)

// With XmRImmediate the address field is itself the value, hence the casts of True, False and 0.
// The Primitive entries at the end replace that superclass's defaults for this class.
XtResource resources[] = {
    {SoGLwNvisualInfo, SoGLwCVisualInfo, SoGLwRVisualInfo, sizeof(XVisualInfo *), OFFSET(visualInfo),
     const_cast<char *>(XmRImmediate), nullptr},
    {SoGLwNinstallColormap, SoGLwCInstallColormap, const_cast<char *>(XmRBoolean), sizeof(Boolean),
     OFFSET(installColormap), const_cast<char *>(XmRImmediate), reinterpret_cast<XtPointer>(True)},
    {SoGLwNallocateBackground, SoGLwCAllocateColors, const_cast<char *>(XmRBoolean), sizeof(Boolean),
     OFFSET(allocateBackground), const_cast<char *>(XmRImmediate), reinterpret_cast<XtPointer>(False)},
    {SoGLwNallocateOtherColors, SoGLwCAllocateColors, const_cast<char *>(XmRBoolean), sizeof(Boolean),
     OFFSET(allocateOtherColors), const_cast<char *>(XmRImmediate), reinterpret_cast<XtPointer>(False)},
    {SoGLwNinstallBackground, SoGLwCInstallBackground, const_cast<char *>(XmRBoolean), sizeof(Boolean),
     OFFSET(installBackground), const_cast<char *>(XmRImmediate), reinterpret_cast<XtPointer>(True)},
    {SoGLwNginitCallback, const_cast<char *>(XmCCallback), const_cast<char *>(XmRCallback), sizeof(XtCallbackList),
     OFFSET(ginitCallback), const_cast<char *>(XmRImmediate), nullptr},
    {SoGLwNresizeCallback, const_cast<char *>(XmCCallback), const_cast<char *>(XmRCallback), sizeof(XtCallbackList),
     OFFSET(resizeCallback), const_cast<char *>(XmRImmediate), nullptr},
    {SoGLwNexposeCallback, const_cast<char *>(XmCCallback), const_cast<char *>(XmRCallback), sizeof(XtCallbackList),
     OFFSET(exposeCallback), const_cast<char *>(XmRImmediate), nullptr},
    {SoGLwNinputCallback, const_cast<char *>(XmCCallback), const_cast<char *>(XmRCallback), sizeof(XtCallbackList),
     OFFSET(inputCallback), const_cast<char *>(XmRImmediate), nullptr},
    {const_cast<char *>(XmNtraversalOn), const_cast<char *>(XmCTraversalOn), const_cast<char *>(XmRBoolean),
     sizeof(Boolean), PRIM(traversal_on), const_cast<char *>(XmRImmediate), reinterpret_cast<XtPointer>(True)},
    {const_cast<char *>(XmNhighlightOnEnter), const_cast<char *>(XmCHighlightOnEnter), const_cast<char *>(XmRBoolean),
     sizeof(Boolean), PRIM(highlight_on_enter), const_cast<char *>(XmRImmediate), reinterpret_cast<XtPointer>(False)},
    {const_cast<char *>(XmNhighlightThickness), const_cast<char *>(XmCHighlightThickness),
     const_cast<char *>(XmRHorizontalDimension), sizeof(Dimension), PRIM(highlight_thickness),
     const_cast<char *>(XmRImmediate), reinterpret_cast<XtPointer>(0)},
};

#undef OFFSET
#undef CORE
#undef PRIM

}  // namespace

// The three parts must stay in the order of the record's declaration. XtInherit and XmInherit
// entries are filled from the superclass when the class is initialized. With no set_values
// procedure, a later change of visualInfo does not recompute depth or colormap, so it belongs in
// the creation arguments.
SoGLwMDrawingAreaClassRec SoglwMDrawingAreaClassRec = {
    {
        /* superclass */ reinterpret_cast<WidgetClass>(&xmPrimitiveClassRec),
        /* class_name */ const_cast<char *>("SoGLwMDrawingArea"),
        /* widget_size */ sizeof(SoGLwMDrawingAreaRec),
        /* class_initialize */ nullptr,
        /* class_part_initialize */ nullptr,
        /* class_inited */ False,
        /* initialize */ Initialize,
        /* initialize_hook */ nullptr,
        /* realize */ Realize,
        /* actions */ nullptr,
        /* num_actions */ 0,
        /* resources */ resources,
        /* num_resources */ XtNumber(resources),
        /* xrm_class */ NULLQUARK,
        /* compress_motion */ True,
        /* compress_exposure */ XtExposeCompressSeries,
        /* compress_enterleave */ True,
        /* visible_interest */ True,
        /* destroy */ Destroy,
        /* resize */ Resize,
        /* expose */ Redisplay,
        /* set_values */ nullptr,
        /* set_values_hook */ nullptr,
        /* set_values_almost */ XtInheritSetValuesAlmost,
        /* get_values_hook */ nullptr,
        /* accept_focus */ nullptr,
        /* version */ XtVersion,
        /* callback_private */ nullptr,
        /* tm_table */ XtInheritTranslations,
        /* query_geometry */ XtInheritQueryGeometry,
        /* display_accelerator */ XtInheritDisplayAccelerator,
        /* extension */ nullptr,
    },
    {
        /* border_highlight */ XmInheritBorderHighlight,
        /* border_unhighlight */ XmInheritBorderUnhighlight,
        /* translations */ XtInheritTranslations,
        /* arm_and_activate */ nullptr,
        /* syn_resources */ nullptr,
        /* num_syn_resources */ 0,
        /* extension */ nullptr,
    },
    {
        /* extension */ nullptr,
    },
};

WidgetClass SoglwMDrawingAreaWidgetClass = reinterpret_cast<WidgetClass>(&SoglwMDrawingAreaClassRec);

// The widget is returned unmanaged; the caller has to manage it before it can appear. Pass
// visualInfo in args, since Initialize needs it.
Widget SoGLwCreateMDrawingArea(Widget parent, char *name, ArgList args, Cardinal numArgs) {
  return XtCreateWidget(name, SoglwMDrawingAreaWidgetClass, parent, args, numArgs);
}
