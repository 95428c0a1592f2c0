#ifndef GLIMMORA_OUTSIDEBROWSER_H
#define GLIMMORA_OUTSIDEBROWSER_H

#include "SbString.h"

struct _wuBrowser;
struct wuBrowserList;

// The main window's link to the outside WWW browser: documents that are
// not worlds, help pages and bookmarks go there. The main window owns one,
// built at its construction, and reaches it through two hooks:
//   - contacted: the browser was asked to show a page (the main window shows
//     fetching state 3 and returns to idle after 5 s);
//   - warning: an OK-only box (title, two lines) on the main window; without
//     a hook, the toolkit's simple error dialog on the top-level widget.
class OutsideBrowser {
 public:
  typedef void ContactedCB(void *data);
  typedef void WarningCB(void *data, const char *title, const char *line1, const char *line2);

  // Finds the installed browsers (wuGetBrowsers).
  OutsideBrowser();
  ~OutsideBrowser();
  OutsideBrowser(const OutsideBrowser &) = delete;
  OutsideBrowser &operator=(const OutsideBrowser &) = delete;

  void setContactedCallback(ContactedCB *cb, void *data);
  void setWarningCallback(WarningCB *cb, void *data);

  // Shows url (with "#camera" when camera is not empty) in the default
  // browser. FALSE when it is not handed over: there is no outside
  // browser, it could not be asked (then the contacted hook is not called),
  // or wuMayShowURL refuses the url, as it refuses a file: url that a world
  // from a server named (namedByServer).
  SbBool fetchHTMLFromBrowser(const SbString &url, const SbString &camera, SbBool namedByServer = FALSE);
  // Runs "netscape -remote <command>" from netscape's found path; its exit
  // status, or -1 (not run: no netscape, command too long, no process).
  int netscapeRemote(const char *command);
  // A bookmark command for netscape; a warning box when it fails. Nothing
  // when the default browser is not netscape.
  void sendBrowserRequest(const char *command);

  // "addBookmark(<location>,"<title>")", a double quote in the title
  // turned into a single quote, and both kept to one argument each
  // (wuRemoteArgument).
  static SbString addBookmarkCommand(const char *location, const char *title);

  wuBrowserList *browsers;
  int isNetscape;

 private:
  ContactedCB *contactedCB;
  void *contactedData;
  WarningCB *warningCB;
  void *warningData;
};

// Asks browser to show url; a failure is reported on standard error and
// the program runs on. 0 or -1.
int browserRemote(_wuBrowser *browser, const char *url);

#endif
