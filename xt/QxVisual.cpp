/*
 * Chooses X visuals, with depth, colormap and drawable, for callers that name a layer, class or
 * depth. The public functions go through getInfo, which on first use of a screen sorts its visuals
 * into layers from the root window's overlay property and keeps the result. Small matching helpers
 * search that record. The argument functions append Xt arguments for a PseudoColor visual, some of
 * them falling back from layer to layer, while QX_defaultDepthAndTypeResources settles layer,
 * depth and class in that order and warns on stderr when it departs from the request. Negative int
 * results mean failure.
 */
#include "QxVisual.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <Xm/Xm.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SoXt.h"

namespace {

// Indexed by layer number in the warnings, so the order must follow the QX_ constants.
const char *const typeNames[] = {"", "UNDERLAY", "NORMAL", "OVERLAY", "POPUP"};

// The property is read up to this many 32-bit items.
const long MAX_OVERLAY_ITEMS = 4096;

struct OverlayEntry {
  unsigned long visualId;
  long transparentType;
  long transparentValue;
  long layer;
};

// What is known of one screen, made on first use and kept.
struct ScreenInfo {
  Display *display;
  int screen;
  std::vector<OverlayEntry> overlays;
  // Array of count entries from XGetVisualInfo. The vectors colormaps and types run parallel to
  // it, so index i means the same visual in all three.
  XVisualInfo *visuals = nullptr;
  int count = 0;
  std::vector<Colormap> colormaps;
  std::vector<int> types;
  // Type and class keep these values when the root visual is not found in the list.
  int defaultType = QX_NORMAL;
  int defaultClass = 0;
  int defaultDepth = 0;
  Visual *rootVisual = nullptr;
};

// Kept for the life of the process, never destroyed.
std::vector<ScreenInfo *> &screens() {
  static std::vector<ScreenInfo *> *list = new std::vector<ScreenInfo *>;
  return *list;
}

void readOverlayProperty(ScreenInfo *info) {
  // True asks only for an atom that already exists; None means the property was never named, and
  // all visuals then stay normal.
  Atom atom = XInternAtom(info->display, "SERVER_OVERLAY_VISUALS", True);
  if (atom == None) return;
  Atom actualType;
  int format = 0;
  unsigned long nitems = 0, after = 0;
  unsigned char *data = nullptr;
  // A missing property still gives Success, with format 0 and no items, so it is the test after
  // this call that rejects it.
  if (XGetWindowProperty(info->display, RootWindow(info->display, info->screen), atom, 0, MAX_OVERLAY_ITEMS, False,
                         AnyPropertyType, &actualType, &format, &nitems, &after, &data) != Success)
    return;
  if (data != nullptr && format == 32 && nitems >= 4) {
    // Items of format 32 come as longs; a trailing partial entry is dropped.
    const long *items = reinterpret_cast<const long *>(data);
    // With 10 items, i takes 0 and 4, and items 8 and 9 are left out.
    for (unsigned long i = 0; i + 4 <= nitems; i += 4) {
      OverlayEntry e;
      // A 32-bit item may arrive sign-extended in a 64-bit long; the mask keeps the id comparable
      // with visualid in getInfo.
      e.visualId = static_cast<unsigned long>(items[i]) & 0xffffffffUL;
      e.transparentType = items[i + 1];
      e.transparentValue = items[i + 2];
      e.layer = items[i + 3];
      info->overlays.push_back(e);
    }
  }
  if (data != nullptr) XFree(data);
}

// Returns the kept record of a screen, building it on the first request, or null for a null
// display or a screen number out of range. Screen 0 stands for the display's default screen. The
// property and the visuals are read once per display and screen, so later changes to them go
// unnoticed.
ScreenInfo *getInfo(Display *display, int screen) {
  if (display == nullptr) return nullptr;
  if (screen == 0) screen = DefaultScreen(display);
  if (screen < 0 || screen >= ScreenCount(display)) return nullptr;
  for (ScreenInfo *s : screens())
    if (s->display == display && s->screen == screen) return s;

  ScreenInfo *info = new ScreenInfo;
  info->display = display;
  info->screen = screen;
  readOverlayProperty(info);

  XVisualInfo tmpl;
  tmpl.screen = screen;
  info->visuals = XGetVisualInfo(display, VisualScreenMask, &tmpl, &info->count);
  // A count of 0 lets the loops here and in the helpers run zero times instead of touching a null
  // list.
  if (info->visuals == nullptr) info->count = 0;
  info->colormaps.assign(static_cast<size_t>(info->count), None);
  info->types.assign(static_cast<size_t>(info->count), QX_NORMAL);

  // Listed visuals are overlays, except the first listed 2-bit
  // PseudoColor one, which holds the popup planes.
  bool popupFound = false;
  // Property order decides: of two listed 2-bit PseudoColor visuals, the first becomes the popup
  // one and the second an overlay. The else test keeps the popup visual from turning into an
  // overlay when its id is listed again.
  for (const OverlayEntry &e : info->overlays) {
    for (int i = 0; i < info->count; i++) {
      const XVisualInfo &v = info->visuals[i];
      if (v.visualid != e.visualId) continue;
      if (!popupFound && v.depth == 2 && v.c_class == PseudoColor) {
        info->types[static_cast<size_t>(i)] = QX_POPUP;
        popupFound = true;
      } else if (info->types[static_cast<size_t>(i)] != QX_POPUP) {
        info->types[static_cast<size_t>(i)] = QX_OVERLAY;
      }
    }
  }

  info->rootVisual = DefaultVisual(display, screen);
  info->defaultDepth = DefaultDepth(display, screen);
  for (int i = 0; i < info->count; i++) {
    // Pointers can be compared because Xlib hands out the same Visual structures from both calls.
    if (info->visuals[i].visual == info->rootVisual) {
      info->defaultType = info->types[static_cast<size_t>(i)];
      info->defaultClass = info->visuals[i].c_class;
    }
  }
  screens().push_back(info);
  return info;
}

// The depth and search helpers call this before matches, where type 0 would mean any layer instead
// of the default one.
int normType(const ScreenInfo *info, int type) { return type == 0 ? info->defaultType : type; }

// A null cls, type 0 or depth 0 leaves that property unfiltered. The index must be below
// info->count.
bool matches(const ScreenInfo *info, int i, int *cls, int type, int depth) {
  const XVisualInfo &v = info->visuals[i];
  if (cls != nullptr && v.c_class != *cls) return false;
  if (type != 0 && info->types[static_cast<size_t>(i)] != type) return false;
  if (depth != 0 && v.depth != depth) return false;
  return true;
}

// Gives 0 when nothing matches, which callers take as no such visual.
int maxDepth(const ScreenInfo *info, int *cls, int type) {
  type = normType(info, type);
  int best = 0;
  for (int i = 0; i < info->count; i++)
    if (matches(info, i, cls, type, 0) && info->visuals[i].depth > best) best = info->visuals[i].depth;
  return best;
}

// The root depth wins in the default layer for a null or default class. If that layer has a 24-bit
// root visual and also 32-bit ones, a null class gives 24 here but 32 from maxDepth.
int defaultDepth(const ScreenInfo *info, int *cls, int type) {
  type = normType(info, type);
  if ((cls == nullptr || *cls == info->defaultClass) && type == info->defaultType) return info->defaultDepth;
  return maxDepth(info, cls, type);
}

// The index of the first visual of the depth (0: the default or greatest
// one), class and type; -1 when none.
int findVisual(const ScreenInfo *info, int depth, int *cls, int type) {
  type = normType(info, type);
  if (depth == 0) {
    if (type == info->defaultType && (cls == nullptr || *cls == info->defaultClass))
      depth = info->defaultDepth;
    else
      depth = maxDepth(info, cls, type);
  }
  // No visual fits, and matches would read a depth of 0 as any depth.
  if (depth == 0) return -1;
  for (int i = 0; i < info->count; i++)
    if (matches(info, i, cls, type, depth)) return i;
  return -1;
}

// Holds the code of the last trapped error; it must be reset before a trapped request, as the
// handler only sets it.
int trappedError = 0;
int trapHandler(Display *, XErrorEvent *e) {
  trappedError = e->error_code;
  return 0;
}

// A null or root visual gets the screen's own default colormap. Another listed visual gets one
// created on first request, which later callers with the same visual share.
Colormap defaultColormap(ScreenInfo *info, Visual *visual) {
  Display *dpy = info->display;
  if (visual == nullptr || visual == info->rootVisual) return DefaultColormap(dpy, info->screen);
  for (int i = 0; i < info->count; i++) {
    if (info->visuals[i].visual != visual) continue;
    // A reference, so that assigning c stores the new colormap in the record.
    Colormap &c = info->colormaps[static_cast<size_t>(i)];
    if (c == None) c = XCreateColormap(dpy, RootWindow(dpy, info->screen), visual, AllocNone);
    return c;
  }
  // A visual of another screen: the server refuses it on this root, which
  // answers None rather than ending the program.
  XSync(dpy, False);
  // The sync before this has delivered errors of earlier requests to the previous handler, so they
  // cannot be mistaken for a refusal of this colormap.
  trappedError = 0;
  int (*old)(Display *, XErrorEvent *) = XSetErrorHandler(trapHandler);
  Colormap c = XCreateColormap(dpy, RootWindow(dpy, info->screen), visual, AllocNone);
  // XCreateColormap returns an id without waiting for the server, so its error has to be drawn in
  // before the old handler comes back.
  XSync(dpy, False);
  XSetErrorHandler(old);
  return trappedError != 0 ? None : c;
}

// The caller must leave room in args for three more entries from *n on. Only this function moves
// *n, so a failed lookup leaves the list as it was.
void appendArgs(ScreenInfo *info, int index, int depthArg, ArgList args, int *n) {
  const XVisualInfo &v = info->visuals[index];
  XtSetArg(args[*n], XmNcolormap, defaultColormap(info, v.visual));
  XtSetArg(args[*n + 1], XmNdepth, depthArg);
  XtSetArg(args[*n + 2], XmNvisual, v.visual);
  *n += 3;
}

// PseudoColor visual of a layer at a depth (0: the default depth of the
// layer); the depth argument appended is depthArg when not 0.
int layerArgs(ScreenInfo *info, int type, int depth, int depthArg, ArgList args, int *n) {
  int cls = PseudoColor;
  if (depth == 0) depth = defaultDepth(info, &cls, type);
  int i = findVisual(info, depth, &cls, type);
  if (i < 0) return -1;
  int d = info->visuals[i].depth;
  appendArgs(info, i, depthArg != 0 ? depthArg : d, args, n);
  return depthArg != 0 ? depthArg : d;
}

// The attribute has the compiler check the values, from argument 3 on, against the format in
// argument 2.
void warn(Display *display, const char *format, ...) __attribute__((format(printf, 2, 3)));
void warn(Display *display, const char *format, ...) {
  // Messages are cut to the buffer, never overrun it.
  char message[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(message, sizeof(message), format, ap);
  va_end(ap);
  const char *name = "UNKNOWN PROGRAM";
  const char *cls = "UNKNOWN CLASS";
  // Only a display opened through Xt has an application name and class.
  String xtName = nullptr, xtClass = nullptr;
  if (display != nullptr && display == SoXt::getDisplay()) {
    XtGetApplicationNameAndClass(display, &xtName, &xtClass);
    if (xtName != nullptr) name = xtName;
    if (xtClass != nullptr) cls = xtClass;
  }
  fprintf(stderr, "%s (%s): %s\n", name, cls, message);
  fflush(stderr);
}

}  // namespace

// None covers both an unusable screen and a colormap refused by the server.
Colormap QX_getDefaultColormap(Display *display, int screen, Visual *visual) {
  ScreenInfo *info = getInfo(display, screen);
  if (info == nullptr) return None;
  return defaultColormap(info, visual);
}

// Gives -2 for an unusable display or screen, but 0 when the screen is fine and no visual fits;
// QX_getMaxDepth does the same.
int QX_getDefaultDepth(Display *display, int screen, int *visualClass, int type) {
  ScreenInfo *info = getInfo(display, screen);
  if (info == nullptr) return -2;
  return defaultDepth(info, visualClass, type);
}

int QX_getMaxDepth(Display *display, int screen, int *visualClass, int type) {
  ScreenInfo *info = getInfo(display, screen);
  if (info == nullptr) return -2;
  return maxDepth(info, visualClass, type);
}

// Returns the id of the first visual that passes all filters, where id 0 admits any. Type is not
// normalised, so 0 means any layer here and not the default one as in the depth functions.
long QX_getMatchingVisual(Display *display, int screen, VisualID id, int *visualClass, int type, int depth) {
  ScreenInfo *info = getInfo(display, screen);
  if (info == nullptr) return -2;
  for (int i = 0; i < info->count; i++) {
    if (id != 0 && info->visuals[i].visualid != id) continue;
    if (matches(info, i, visualClass, type, depth)) return static_cast<long>(info->visuals[i].visualid);
  }
  return -4;
}

namespace {

typedef int ArgsFunction(Display *display, int screen, ArgList args, int *n);

// The arguments of a layer's PseudoColor visual, or those of the fallback
// when the layer has none.
int argsOr(Display *display, int screen, int type, int depth, int depthArg, ArgsFunction *fallback, ArgList args,
           int *n) {
  ScreenInfo *info = getInfo(display, screen);
  if (info == nullptr) return -2;
  // A failed attempt appends nothing, so the fallback starts from the same *n and its result
  // becomes the answer.
  int r = layerArgs(info, type, depth, depthArg, args, n);
  return r >= 0 || fallback == nullptr ? r : fallback(display, screen, args, n);
}

}  // namespace

// The fallback chains end here: without a normal PseudoColor visual the answer is -1.
int QX_getNormalArgs(Display *display, int screen, ArgList args, int *n) {
  return argsOr(display, screen, QX_NORMAL, 0, 0, nullptr, args, n);
}

// The 2 fixes the depth argument and the result for the popup visual, which getInfo accepts only
// at 2 bits. The fallback does not receive it and reports the depth of the normal visual.
int QX_getPopupArgs(Display *display, int screen, ArgList args, int *n) {
  return argsOr(display, screen, QX_POPUP, 0, 2, QX_getNormalArgs, args, n);
}

int QX_getOverlayArgs(Display *display, int screen, ArgList args, int *n) {
  return argsOr(display, screen, QX_OVERLAY, 0, 0, QX_getPopupArgs, args, n);
}

int QX_getOverlay2Args(Display *display, int screen, ArgList args, int *n) {
  return argsOr(display, screen, QX_OVERLAY, 2, 0, QX_getPopupArgs, args, n);
}

// Tries a 4-bit overlay, a 2-bit overlay, popup, then normal. If the only overlay visual has depth
// 8, it is passed over and the normal layer answers.
int QX_getOverlay4Args(Display *display, int screen, ArgList args, int *n) {
  return argsOr(display, screen, QX_OVERLAY, 4, 0, QX_getOverlay2Args, args, n);
}

// No visual is marked as underlay in getInfo, so this comes down to the normal arguments.
int QX_getUnderlayArgs(Display *display, int screen, ArgList args, int *n) {
  return argsOr(display, screen, QX_UNDERLAY, 0, 0, QX_getNormalArgs, args, n);
}

// Takes any class, unlike the layer functions, and tries no other layer: a failed search gives -1
// with args untouched.
int QX_getVisualArgs(Display *display, int screen, int depth, int *visualClass, int type, ArgList args, int *n) {
  ScreenInfo *info = getInfo(display, screen);
  if (info == nullptr) return -2;
  int i = findVisual(info, depth, visualClass, type);
  if (i < 0) return -1;
  appendArgs(info, i, info->visuals[i].depth, args, n);
  return info->visuals[i].depth;
}

namespace {

bool typeExists(const ScreenInfo *info, int *cls, int type) {
  for (int i = 0; i < info->count; i++)
    if (matches(info, i, cls, type, 0)) return true;
  return false;
}

// Where the caller wants results; a null pointer means that value is not wanted.
struct Outputs {
  int *cls;
  int *type;
  int *depth;
  Visual **visual;
  Colormap *colormap;
  Drawable *drawable;
};

// Colormap and drawable are written only when the visual is wanted too. They go with the root
// visual, so the root window itself can be the drawable.
void fillDefaults(const ScreenInfo *info, const Outputs &out) {
  if (out.cls != nullptr) *out.cls = info->defaultClass;
  if (out.type != nullptr) *out.type = QX_NORMAL;
  if (out.depth != nullptr) *out.depth = info->defaultDepth;
  if (out.visual != nullptr) {
    *out.visual = info->rootVisual;
    if (out.colormap != nullptr) *out.colormap = DefaultColormap(info->display, info->screen);
    if (out.drawable != nullptr) *out.drawable = RootWindow(info->display, info->screen);
  }
}

// The next layer to try when one has no visual of the depth needed; 0
// when none is left.
int depthFallback(const ScreenInfo *info, int type) {
  switch (type) {
    case QX_UNDERLAY:
    case QX_POPUP:
      return QX_NORMAL;
    case QX_OVERLAY:
      return QX_POPUP;
    default:
      // From the normal layer the search moves to the default one, and 0 ends it once that has
      // been tried.
      return type == info->defaultType ? 0 : info->defaultType;
  }
}

}  // namespace

// The class and depth pointers carry the request in and the choice out. Returns 2 for server
// defaults or the root visual, 1 for another visual or when a search was made with visual null, -1
// after a failure answered with defaults, -2 for an unusable screen, and -3, outputs untouched,
// when the layer exists but not in the class asked.
int QX_defaultDepthAndTypeResources(Display *display, int screen, int *visualClass, const char *visualType, int *type,
                                    int *depth, Visual **visual, Colormap *colormap, Drawable *drawable) {
  ScreenInfo *info = getInfo(display, screen);
  if (info == nullptr) return -2;
  Outputs out{visualClass, type, depth, visual, colormap, drawable};
  std::string text = visualType != nullptr ? visualType : "";
  int depthAsked = depth != nullptr ? *depth : 0;
  bool classAsked = visualClass != nullptr && *visualClass != info->defaultClass;

  // Only defaults are asked for, so no search or pixmap is needed. A class equal to the default
  // one counts as not asked.
  if (text.empty() && !classAsked && (depthAsked == 0 || depthAsked == defaultDepth(info, nullptr, 0))) {
    fillDefaults(info, out);
    return 2;
  }

  // The name is alphabetic: it is cut at the first other character.
  for (size_t i = 0; i < text.size(); i++) {
    // "OVERLAY8" is cut to "OVERLAY"; a name that starts with such a character ends up empty and
    // is taken as DEFAULT.
    if (!isalpha(static_cast<unsigned char>(text[i]))) {
      warn(display, "QX_visualType \"%s\" contains a non-alphabetic character \"%c\".", text.c_str(), text[i]);
      text.resize(i);
      warn(display, "Using \"%s\" instead.", text.c_str());
      break;
    }
  }
  if (text.empty()) text = "DEFAULT";

  bool changed = false;
  int t;
  if (strcasecmp(text.c_str(), "DEFAULT") == 0) {
    t = info->defaultType;
  } else if (strcasecmp(text.c_str(), "UNDERLAY") == 0) {
    warn(display, "underlay planes not supported from X11");
    t = info->defaultType;
  } else if (strcasecmp(text.c_str(), "NORMAL") == 0) {
    t = QX_NORMAL;
  } else if (strcasecmp(text.c_str(), "OVERLAY") == 0) {
    t = QX_OVERLAY;
  } else if (strcasecmp(text.c_str(), "POPUP") == 0) {
    t = QX_POPUP;
  } else {
    // An unknown name gets the default layer, and changed makes sure the warning further down
    // reports it.
    t = info->defaultType;
    changed = true;
  }
  const int typeAsked = t;

  // Without a class asked, the default layer takes the default class and
  // any other layer any class.
  int cls = visualClass != nullptr ? *visualClass : info->defaultClass;
  int *clsp = nullptr;
  // Has to run again after each change of t, because whether clsp filters by class depends on the
  // layer.
  auto classFor = [&](int layer) {
    if (visualClass == nullptr) cls = info->defaultClass;
    clsp = (visualClass != nullptr || layer == info->defaultType) ? &cls : nullptr;
  };
  classFor(t);

  // A layer without visuals (of the class) gives way to another.
  while (!typeExists(info, clsp, t)) {
    // Asking for TrueColor overlays when all overlays are PseudoColor ends here with -3 instead of
    // moving to another layer.
    if (clsp != nullptr && typeExists(info, nullptr, t)) return -3;
    // This step leaves changed alone, so that a popup visual can stand for an overlay without a
    // warning.
    if (t == QX_OVERLAY && typeExists(info, nullptr, QX_POPUP)) {
      t = QX_POPUP;
    } else {
      int next = (t == QX_OVERLAY || t == QX_POPUP || t == QX_UNDERLAY) ? QX_NORMAL : info->defaultType;
      changed = true;
      // The default layer is reached and has nothing either; going on would repeat the same test
      // forever.
      if (next == t) break;
      t = next;
    }
    classFor(t);
  }

  // The depth asked when the layer has it, else the layer's default one.
  int d = 0;
  for (;;) {
    bool exact = false;
    if (depthAsked != 0)
      for (int i = 0; i < info->count && !exact; i++) exact = matches(info, i, clsp, t, depthAsked);
    // If 8 is asked of an overlay layer that is not the default and has only 4-bit visuals, exact
    // stays false and d becomes 4, which is reported below.
    d = exact ? depthAsked : defaultDepth(info, clsp, t);
    if (d != 0) break;
    int next = depthFallback(info, t);
    if (next == 0) {
      warn(display, "Unable to get requested visualType (%s) with visualDepth (%d).", text.c_str(), depthAsked);
      warn(display, "Setting visual resources to server default values.");
      fillDefaults(info, out);
      return -1;
    }
    t = next;
    classFor(t);
  }

  // Silent only when no depth was asked; a popup visual given for an overlay of a stated depth is
  // still reported.
  bool overlayToPopup = depthAsked == 0 && typeAsked == QX_OVERLAY && t == QX_POPUP;
  if (((depthAsked != 0 && d != depthAsked) || t != typeAsked || changed) && !overlayToPopup) {
    warn(display, "Unable to get requested visualType (%s) with visualDepth (%d).", text.c_str(), depthAsked);
    warn(display, "Using visualType \"%s\" & visualDepth \"%d\" instead.", typeNames[t], d);
  }

  // The class: the one asked, else the default one, else PseudoColor, else
  // the last of the layer and depth.
  int chosen = -1, last = -1;
  // The -1 skips the first candidate when any class will do. On a TrueColor screen with only
  // PseudoColor overlays, an overlay request without a class skips -1, finds no TrueColor match
  // and settles on PseudoColor.
  int candidates[3] = {clsp != nullptr ? cls : -1, info->defaultClass, PseudoColor};
  for (int c : candidates) {
    if (c < 0 || chosen >= 0) continue;
    for (int i = 0; i < info->count; i++)
      if (matches(info, i, &c, t, d)) {
        chosen = c;
        break;
      }
  }
  for (int i = 0; i < info->count; i++)
    if (matches(info, i, nullptr, t, d)) last = info->visuals[i].c_class;
  if (chosen < 0) chosen = last;

  if (visualClass != nullptr) *visualClass = chosen;
  if (type != nullptr) *type = t;
  if (depth != nullptr) *depth = d;
  // Without a visual pointer, colormap and drawable are not written either, and no pixmap is
  // created.
  if (visual == nullptr) return 1;

  int idx = chosen >= 0 ? findVisual(info, d, &chosen, t) : -1;
  Visual *v = idx >= 0 ? info->visuals[idx].visual : nullptr;
  int answer = 1;
  const char *failure = nullptr;
  Colormap cmap = None;
  Drawable draw = None;
  if (v == nullptr) {
    failure = "Couldn't get suitable visual";
  } else {
    if (v == info->rootVisual) {
      cmap = DefaultColormap(display, info->screen);
      answer = 2;
    } else {
      cmap = defaultColormap(info, v);
    }
    if (cmap == None) failure = "Couldn't get a matching colormap";
  }
  if (failure == nullptr) {
    // A 1 by 1 pixmap provides a drawable of depth d, which the root window cannot do for other
    // depths. Each call that gets this far creates a new one.
    draw = XCreatePixmap(display, RootWindow(display, info->screen), 1, 1, static_cast<unsigned>(d));
    if (draw == None) failure = "Couldn't get a matching drawable";
  }
  if (failure != nullptr) {
    warn(display, "%s", failure);
    warn(display, "Setting visual resources to default values.");
    // Replaces the class, type and depth already stored above, so the caller is not left with a
    // mix of chosen and default values.
    fillDefaults(info, out);
    return -1;
  }
  *visual = v;
  if (colormap != nullptr) *colormap = cmap;
  if (drawable != nullptr) *drawable = draw;
  return answer;
}
