// The glimmora program: prepares the environment, chooses the shell's
// visual, reads the command line, starts the toolkit, registers the
// browser's classes, creates the main window, asks for the first world and
// runs the event loop.
//
//   glimmora [-remote] [-URL url] [file | url]
#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CommandLine.h"
#include "SoDB.h"
#include "SoDebugError.h"
#include "SoMemoryError.h"
#include "SoReadError.h"
#include "SoType.h"
#include "SoXt.h"
#include "VRML.h"
#include "SingleInstance.h"
#include "VrmlViewer.h"
#include "XErrorReport.h"

namespace {

const char readErrorHack[] = "Tessarin read error: EOF reached before end of comment";

void tsrDebugErrorCB(const SoError *, void *) {}
void tsrMemoryErrorCB(const SoError *, void *) {}
void tsrReadErrorCB(const SoError *error, void *) {
  const char *text = error->getDebugString().getString();
  if (strncmp(text, readErrorHack, sizeof readErrorHack - 1) != 0) fprintf(stderr, "<%s>\n", text);
}

// The shell's visual, depth and colormap, chosen on the default screen of
// the shell's own connection; args receives them (n stays 0 for the
// default visual, always taken when the screen can install two colormaps).
void chooseVisual(Display *dpy, Arg *args, Cardinal &n) {
  n = 0;
  const int screen = DefaultScreen(dpy);
  if (MaxCmapsOfScreen(ScreenOfDisplay(dpy, screen)) >= 2) return;
  Visual *rootVisual = DefaultVisual(dpy, screen);
  if (rootVisual->c_class == TrueColor && DefaultDepth(dpy, screen) == 24) return;
  XVisualInfo info;
  bool found = XMatchVisualInfo(dpy, screen, 24, TrueColor, &info) != 0;
  if (!found) {
    const char *hint = getenv("KRV_OGL_HINT");
    const bool staticColor =
        hint != nullptr && strstr(hint, "XW3.3_BUG_1126550") != nullptr && strstr(hint, "X_RENDERING") == nullptr;
    found = XMatchVisualInfo(dpy, screen, 8, staticColor ? StaticColor : TrueColor, &info) != 0;
  }
  if (!found) return;
  Colormap cmap = XCreateColormap(dpy, RootWindow(dpy, screen), info.visual, AllocNone);
  XtSetArg(args[n], XtNvisual, info.visual);
  n++;
  XtSetArg(args[n], XtNdepth, info.depth);
  n++;
  XtSetArg(args[n], XtNcolormap, cmap);
  n++;
}

}  // namespace

// A request handed over by a later "glimmora -remote".
static void remoteLoadCB(void *, const char *file, const char *url) {
  if (viewer != nullptr) viewer->loadURLData(file, url);
}

int main(int argc, char **argv) {
  // Worlds come from anywhere, and the directory the browser is started in
  // is anybody's: this program never loads class code from disk.
  SoType::setSharedObjectLoading(FALSE);
  // A peer that goes away while it is written to (a requester of the
  // single-instance protocol, a server, a decoder) is an error of that
  // write, never the end of the program. The programs it starts get the
  // default back (ChildProcess).
  signal(SIGPIPE, SIG_IGN);
  // So is a write past the file size limit (RLIMIT_FSIZE): it fails with
  // EFBIG, and the caller says so (a world too large to be kept, a Save As
  // that leaves the file as it was). The programs it starts get the
  // default back too.
  signal(SIGXFSZ, SIG_IGN);
  setenv("TSR_PSFONT_PATH", "/usr/local/lib/X11/fonts/Type1/outline", 0);
  setenv("KRV_OGL_HINT", "LEO:XW3.3_BUG_1126550", 0);

  // The application shell is made as XtAppInitialize makes it, in its
  // steps, so that the visual is chosen on the shell's own connection: the
  // visual and colormap the shell is given belong to that connection, and
  // the program holds no second one (an extra connection would stay open,
  // and unreleased, for the whole run).
  const int givenArgc = argc;
  std::vector<char *> givenArgv(argv, argv + argc + 1);  // the shell's argv resource: the command as given
  XtToolkitInitialize();
  XtAppContext app = XtCreateApplicationContext();
  Display *dpy = XtOpenDisplay(app, nullptr, nullptr, "Glimmora", nullptr, 0, &argc, argv);
  if (dpy == nullptr) {
    puts("cannot open display");
    exit(1);
  }
  Arg parentArgs[3];
  Cardinal parentArgCount = 0;
  chooseVisual(dpy, parentArgs, parentArgCount);
  Arg shellArgs[6];
  Cardinal shellArgCount = 0;
  for (Cardinal i = 0; i < parentArgCount; i++) shellArgs[shellArgCount++] = parentArgs[i];
  XtSetArg(shellArgs[shellArgCount], XtNscreen, DefaultScreenOfDisplay(dpy));
  shellArgCount++;
  XtSetArg(shellArgs[shellArgCount], XtNargc, givenArgc);
  shellArgCount++;
  XtSetArg(shellArgs[shellArgCount], XtNargv, givenArgv.data());
  shellArgCount++;
  Widget shell = XtAppCreateShell(nullptr, "Glimmora", applicationShellWidgetClass, dpy, shellArgs, shellArgCount);
  // Scene files are read with "." as the decimal point whatever the locale.
  setlocale(LC_NUMERIC, "C");

  CommandLine commandLine;
  commandLine.parseArgs(argc, argv);

  SoXt::init(shell);
  VRML::initClasses();

  // With "-remote" and a browser running on this host and display, the
  // request goes there and this process ends; otherwise this one serves
  // later requests through the main window's loadURLData.
  SingleInstance::setLoadCallback(remoteLoadCB, nullptr);
  SingleInstance::runOnceProc(shell, commandLine.inputName, commandLine.urlName, commandLine.runOnce, parentArgs,
                              parentArgCount);

  SoDebugError::setHandlerCallback(tsrDebugErrorCB, nullptr);
  SoReadError::setHandlerCallback(tsrReadErrorCB, nullptr);
  SoMemoryError::setHandlerCallback(tsrMemoryErrorCB, nullptr);
  // A protocol error is reported and the program goes on.
  reportXErrorsFromNowOn();

  viewer = new VrmlViewer(shell, nullptr, TRUE);
  viewer->show();
  SoXt::show(shell);

  const SbString &input = commandLine.inputName;
  const SbString &url = commandLine.urlName;
  if (input.getLength() > 0)
    viewer->loadURLData(input.getString(), url.getLength() > 0 ? url.getString() : nullptr);
  else if (url.getLength() > 0)
    viewer->loadURLData(nullptr, url.getString());
  else if (viewer->preferences.homeDocument.getLength() > 0)
    viewer->loadURLData(nullptr, viewer->preferences.homeURL().getString());

  SoXt::mainLoop();
  return 0;
}
