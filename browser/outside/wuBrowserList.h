#ifndef GLIMMORA_WUBROWSERLIST_H
#define GLIMMORA_WUBROWSERLIST_H

// The outside WWW browsers that show documents which are not worlds:
// "netscape" (asked through "-remote openURL(...)") and Mosaic ("xmosaic",
// told through its goto file and SIGUSR1). Programs are always run from
// their found path with an argument vector.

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
// Asks browser to show url: 0 when asked, -1 otherwise.
int wuViewURL(_wuBrowser *browser, const char *url);

#endif
