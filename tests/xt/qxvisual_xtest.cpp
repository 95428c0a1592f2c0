// Visual selection by layer on the test server: screen 0 has 24-bit
// TrueColor visuals only, screen 1 an 8-bit PseudoColor root.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "QxVisual.h"
#include "XtTestSupport.h"

using namespace xttest;

namespace {

// Compares names by text, since two resource-name pointers with the same spelling need not be
// equal. The answer points into the caller's array, or is null when the name is absent.
const Arg *findArg(const Arg *args, int n, const char *name) {
  for (int i = 0; i < n; i++)
    if (strcmp(args[i].name, name) == 0) return &args[i];
  return nullptr;
}

// Looks the visual up by its ID and copies the first match before Xlib's list is freed. Without a
// match the record is all zero, so an expected depth of 8 is missed.
XVisualInfo infoOf(Display *dpy, Visual *v) {
  XVisualInfo tmpl;
  tmpl.visualid = XVisualIDFromVisual(v);
  int n = 0;
  XVisualInfo *vi = XGetVisualInfo(dpy, VisualIDMask, &tmpl, &n);
  XVisualInfo out{};
  if (vi != nullptr) {
    out = vi[0];
    XFree(vi);
  }
  return out;
}

// A display connection of its own, kept open for the program's life: the
// visual records are kept per connection.
Display *ownDisplay() {
  Display *dpy = XOpenDisplay(nullptr);
  EXPECT_NE(dpy, nullptr);
  return dpy;
}

// Standard error of a call, captured through a temporary file.
template <class F>
std::string captureStderr(F f) {
  // Text already buffered goes to the real standard error first, so it is not counted as f's
  // output.
  fflush(stderr);
  char name[] = "/tmp/xt-stderr-XXXXXX";
  int fd = mkstemp(name);
  int saved = dup(2);
  // Redirecting descriptor 2 itself catches output from library code as well as from the test.
  dup2(fd, 2);
  f();
  // Must come before descriptor 2 is restored, or text still buffered would miss the file.
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string text;
  // Descriptor 2 shared this file's offset, which now stands after the last byte written; a read
  // without the rewind would find nothing.
  lseek(fd, 0, SEEK_SET);
  char buf[512];
  ssize_t got;
  while ((got = read(fd, buf, sizeof(buf))) > 0) text.append(buf, static_cast<size_t>(got));
  close(fd);
  unlink(name);
  return text;
}

}  // namespace

TEST(QxVisual, PopupArgsOnEightBitScreenGiveThePseudoColorRoot) {
  Display *dpy = ownDisplay();
  Arg args[8];
  int n = 0;
  // A successful call answers the depth, 8, and leaves in n the number of entries written: visual,
  // depth and colormap.
  EXPECT_EQ(QX_getPopupArgs(dpy, 1, args, &n), 8);
  ASSERT_EQ(n, 3);
  const Arg *visual = findArg(args, n, XmNvisual);
  const Arg *depth = findArg(args, n, XmNdepth);
  const Arg *colormap = findArg(args, n, XmNcolormap);
  ASSERT_TRUE(visual && depth && colormap);
  XVisualInfo vi = infoOf(dpy, reinterpret_cast<Visual *>(visual->value));
  EXPECT_EQ(vi.depth, 8);
  EXPECT_EQ(vi.c_class, PseudoColor);
  EXPECT_EQ(vi.screen, 1);
  EXPECT_EQ(depth->value, 8);
  EXPECT_EQ(static_cast<Colormap>(colormap->value), DefaultColormap(dpy, 1));
  // Through SoXt, the same.
  n = 0;
  EXPECT_EQ(SoXt::getPopupArgs(dpy, 1, args, &n), 8);
  EXPECT_EQ(n, 3);
}

TEST(QxVisual, TrueColorOnlyScreenHasNoPseudoColorArgs) {
  Display *dpy = ownDisplay();
  Arg args[8];
  int n = 0;
  // Failure is a negative answer with n left at 0, so a caller can tell that nothing was added to
  // args.
  EXPECT_LT(QX_getPopupArgs(dpy, 0, args, &n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_LT(QX_getOverlayArgs(dpy, 0, args, &n), 0);
  EXPECT_LT(QX_getOverlay4Args(dpy, 0, args, &n), 0);
  EXPECT_LT(QX_getUnderlayArgs(dpy, 0, args, &n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(QX_getPopupArgs(nullptr, 0, args, &n), -2);
}

TEST(QxVisual, DepthsAndMatchingVisuals) {
  Display *dpy = ownDisplay();
  int pseudo = PseudoColor, trueColor = TrueColor;
  EXPECT_EQ(QX_getDefaultDepth(dpy, 0, nullptr, 0), 24);
  EXPECT_EQ(QX_getDefaultDepth(dpy, 1, nullptr, 0), 8);
  // Depth 0 means that no visual of the class or layer exists, unlike the negative answer for a
  // null display.
  EXPECT_EQ(QX_getMaxDepth(dpy, 0, &pseudo, QX_NORMAL), 0);
  EXPECT_EQ(QX_getMaxDepth(dpy, 0, &trueColor, QX_NORMAL), 24);
  EXPECT_EQ(QX_getMaxDepth(dpy, 0, nullptr, QX_OVERLAY), 0);
  EXPECT_EQ(QX_getMatchingVisual(dpy, 0, 0, &pseudo, 0, 0), -4);
  long id = QX_getMatchingVisual(dpy, 0, 0, &trueColor, QX_NORMAL, 24);
  ASSERT_GT(id, 0);
  EXPECT_EQ(QX_getMatchingVisual(dpy, 0, static_cast<VisualID>(id), nullptr, 0, 0), id);
  EXPECT_EQ(QX_getMaxDepth(nullptr, 0, nullptr, 0), -2);

  Arg args[4];
  int n = 0;
  EXPECT_EQ(QX_getVisualArgs(dpy, 0, 24, &trueColor, QX_NORMAL, args, &n), 24);
  EXPECT_EQ(n, 3);
  n = 0;
  // Screen 0 has no 8-bit TrueColor visual, and the 24-bit one is not taken in its place.
  EXPECT_EQ(QX_getVisualArgs(dpy, 0, 8, &trueColor, QX_NORMAL, args, &n), -1);
  EXPECT_EQ(n, 0);

  // The root visual has the default colormap; another visual one made once.
  EXPECT_EQ(QX_getDefaultColormap(dpy, 0, nullptr), DefaultColormap(dpy, 0));
  EXPECT_EQ(QX_getDefaultColormap(dpy, 0, DefaultVisual(dpy, 0)), DefaultColormap(dpy, 0));
  XVisualInfo tmpl;
  tmpl.screen = 1;
  int count = 0;
  XVisualInfo *all = XGetVisualInfo(dpy, VisualScreenMask, &tmpl, &count);
  ASSERT_GT(count, 1);
  Visual *other = nullptr;
  for (int i = 0; i < count && other == nullptr; i++)
    if (all[i].visual != DefaultVisual(dpy, 1)) other = all[i].visual;
  ASSERT_NE(other, nullptr);
  Colormap c1 = QX_getDefaultColormap(dpy, 1, other);
  EXPECT_NE(c1, None);
  EXPECT_NE(c1, DefaultColormap(dpy, 1));
  // The same ID a second time shows that the colormap is kept and reused, not created per call.
  EXPECT_EQ(QX_getDefaultColormap(dpy, 1, other), c1);
  // A visual of screen 1 is refused on screen 0's root: None, no fatal error.
  EXPECT_EQ(QX_getDefaultColormap(dpy, 0, DefaultVisual(dpy, 1)), None);
  XFree(all);
}

TEST(QxVisual, OverlayPropertyClassifiesVisualsAndIgnoresPartialEntries) {
  // The property is written over a separate connection and synced before dpy is opened, because
  // the visual records are kept per connection and have to be read with the property in place.
  Display *setter = XOpenDisplay(nullptr);
  ASSERT_NE(setter, nullptr);
  // Screen 1's root visual listed as an overlay, then half an entry.
  XVisualInfo tmpl;
  tmpl.visualid = XVisualIDFromVisual(DefaultVisual(setter, 1));
  // Property data of format 32 is passed to Xlib as an array of long, even where long has 64 bits.
  // An entry takes four values, so the last two do not complete a second one.
  long items[6] = {static_cast<long>(tmpl.visualid), 1, 0, 1, static_cast<long>(tmpl.visualid), 1};
  Atom prop = XInternAtom(setter, "SERVER_OVERLAY_VISUALS", False);
  XChangeProperty(setter, RootWindow(setter, 1), prop, prop, 32, PropModeReplace,
                  reinterpret_cast<unsigned char *>(items), 6);
  XSync(setter, False);

  Display *dpy = ownDisplay();
  Arg args[4];
  int n = 0;
  EXPECT_EQ(QX_getOverlayArgs(dpy, 1, args, &n), 8);
  ASSERT_EQ(n, 3);
  // Visual pointers belong to a connection, so the comparison is with dpy's default visual and not
  // setter's.
  EXPECT_EQ(reinterpret_cast<Visual *>(findArg(args, n, XmNvisual)->value), DefaultVisual(dpy, 1));
  int pseudo = PseudoColor;
  EXPECT_EQ(QX_getMaxDepth(dpy, 1, &pseudo, QX_OVERLAY), 8);
  EXPECT_EQ(QX_getMaxDepth(dpy, 1, nullptr, QX_POPUP), 0);
  // The root visual is an overlay, so the screen's default layer is too.
  EXPECT_EQ(QX_getDefaultDepth(dpy, 1, &pseudo, QX_OVERLAY), 8);

  // The property sits on the root window and outlives the connection, so it is removed for the
  // tests that follow.
  XDeleteProperty(setter, RootWindow(setter, 1), prop);
  XCloseDisplay(setter);
}

TEST(QxVisual, VisualTypeNamesAreCheckedWithWarnings) {
  Display *dpy = ownDisplay();
  // Overlay8 fills three rows because a row checks one part of the output and that request writes
  // several. The fallback is the normal 24-bit visual: asking for normal with depth 8 ends at 24
  // after a warning.
  struct Case {
    const char *text;
    int depthAsked;
    int answer;
    int type;
    int depth;
    const char *warning;  // a part of what is written, or "" for nothing
  } cases[] = {
      {"", 0, 2, QX_NORMAL, 24, ""},
      {"normal", 24, 2, QX_NORMAL, 24, ""},
      {"Overlay8", 0, 2, QX_NORMAL, 24, "QX_visualType \"Overlay8\" contains a non-alphabetic character \"8\"."},
      {"Overlay8", 0, 2, QX_NORMAL, 24, "Using \"Overlay\" instead."},
      {"Overlay8", 0, 2, QX_NORMAL, 24, "Unable to get requested visualType (Overlay) with visualDepth (0)."},
      {"underlay", 0, 2, QX_NORMAL, 24, "underlay planes not supported from X11"},
      {"bogus", 0, 2, QX_NORMAL, 24, "Using visualType \"NORMAL\" & visualDepth \"24\" instead."},
      {"normal", 8, 2, QX_NORMAL, 24, "Unable to get requested visualType (normal) with visualDepth (8)."},
  };
  for (const Case &c : cases) {
    // depth goes in as the request and comes back as the depth found, so it is set afresh for each
    // row.
    int type = 0, depth = c.depthAsked;
    Visual *visual = nullptr;
    Colormap cmap = None;
    Drawable drawable = None;
    int answer = 0;
    std::string err = captureStderr([&] {
      answer = QX_defaultDepthAndTypeResources(dpy, 0, nullptr, c.text, &type, &depth, &visual, &cmap, &drawable);
    });
    EXPECT_EQ(answer, c.answer) << c.text;
    EXPECT_EQ(type, c.type) << c.text;
    EXPECT_EQ(depth, c.depth) << c.text;
    EXPECT_EQ(visual, DefaultVisual(dpy, 0)) << c.text;
    EXPECT_EQ(cmap, DefaultColormap(dpy, 0)) << c.text;
    EXPECT_NE(drawable, None) << c.text;
    if (c.warning[0] == '\0') {
      EXPECT_EQ(err, "") << c.text;
    } else {
      EXPECT_NE(err.find(c.warning), std::string::npos) << c.text << ": " << err;
    }
    // Every line is "name (class): message".
    if (!err.empty()) {
      // dpy was opened directly and not by the toolkit, so placeholders stand where the
      // application's name and class would be.
      EXPECT_EQ(err.find("UNKNOWN PROGRAM (UNKNOWN CLASS): "), 0u) << err;
    }
  }

  // A long name is cut to the message buffer, not overrun.
  std::string longName(5000, 'a');
  // The digit at the end makes the name non-alphabetic, which calls up the warnings that quote it.
  longName += "1";
  std::string err = captureStderr([&] {
    int type = 0, depth = 0;
    QX_defaultDepthAndTypeResources(dpy, 0, nullptr, longName.c_str(), &type, &depth, nullptr, nullptr, nullptr);
  });
  EXPECT_EQ(err.find("UNKNOWN PROGRAM (UNKNOWN CLASS): QX_visualType \"aaaa"), 0u);
  EXPECT_NE(err.find("Using \"aaaa"), std::string::npos);
  size_t start = 0, lines = 0;
  while (start < err.size()) {
    size_t end = err.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    // The cut has to leave the newline in place: a 5001-character name must still give lines
    // shorter than 1100.
    EXPECT_LT(end - start, 1100u);
    start = end + 1;
    lines++;
  }
  EXPECT_GE(lines, 3u);
}

TEST(QxVisual, WarningsNameTheApplicationOnItsOwnDisplay) {
  // The toolkit has to be started first; its display then carries the name and class that the
  // warning prints.
  topLevel();
  std::string err = captureStderr([&] {
    int type = 0, depth = 0;
    QX_defaultDepthAndTypeResources(SoXt::getDisplay(), 0, nullptr, "underlay", &type, &depth, nullptr, nullptr,
                                    nullptr);
  });
  EXPECT_EQ(err.find("probe (Probe): underlay planes not supported from X11"), 0u) << err;
}
