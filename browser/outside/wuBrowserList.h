#ifndef GLIMMORA_WUBROWSERLIST_H
#define GLIMMORA_WUBROWSERLIST_H

// The outside WWW browsers that show documents which are not worlds:
// "netscape" (asked through "-remote openURL(...)") and Mosaic ("xmosaic",
// told through its goto file and SIGUSR1). Programs are always run from
// their found path with an argument vector.

#include <string>

struct _wuBrowser;

// The fixed descriptor of a known browser.
struct wuBrowserRec {
  const char *name;
  const char *fallbackPath;
  int preferred;
  void (*createExt)(_wuBrowser *browser);
  void (*destroyExt)(_wuBrowser *browser);
  int (*viewFunc)(_wuBrowser *browser, const char *url);
};

// One installed browser.
struct _wuBrowser {
  const wuBrowserRec *rec;
  char *pathName;
  void *ext;  // xmosaic: an int, the pid of the Mosaic last used (-1: none)
};

struct wuBrowserList {
  _wuBrowser *list;
  int num;
  int defaultBrowser;
};

// The installed known browsers (WEBBROWSER may name the preferred one), or
// NULL when there is none.
wuBrowserList *wuGetBrowsers();
void wuFreeBrowsers(wuBrowserList *browsers);
// Asks browser to show url: 0 when asked, -1 otherwise (also for a url
// that wuMayShowURL refuses, with file: allowed).
int wuViewURL(_wuBrowser *browser, const char *url);

// True when url may go to an outside browser: it begins with a scheme (a
// letter, then letters, digits, '+', '.' or '-', then ':') that is http,
// https, ftp, gopher, news or mailto in any case, or file when fileAllowed.
// Nothing else is handed over: a text that begins with '-' would be an
// option of the browser, and an unknown scheme may be anything.
bool wuMayShowURL(const char *url, bool fileAllowed);
// text as it may stand inside the parentheses of a remote command: '(', ')'
// and ',' become %28, %29 and %2C, so that it stays one argument of one
// command.
std::string wuRemoteArgument(const char *text);

#endif
