/*
 * Passes pages and netscape commands to a browser outside the program, using the list of installed
 * browsers taken once at construction. Pages go to the default entry through browserRemote;
 * bookmark commands go through netscapeRemote, which runs a child process. Both paths give up when
 * the list is null, and the two hooks report the outcome to the owner.
 */
#include "OutsideBrowser.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ChildProcess.h"
#include "SoXt.h"
#include "wuBrowserList.h"

namespace {

// The buffers a command had to fit (request, escaped request, command
// line), each with its terminating zero.
const size_t kCommandSize = 1024;

}  // namespace

OutsideBrowser::OutsideBrowser()
    : browsers(wuGetBrowsers()),
      isNetscape(0),
      contactedCB(nullptr),
      contactedData(nullptr),
      warningCB(nullptr),
      warningData(nullptr) {
  // With no list, isNetscape stays 0, so sendBrowserRequest does nothing.
  if (browsers != nullptr) isNetscape = strcmp(browsers->list[browsers->defaultBrowser].rec->name, "netscape") == 0;
}

OutsideBrowser::~OutsideBrowser() { wuFreeBrowsers(browsers); }

void OutsideBrowser::setContactedCallback(ContactedCB *cb, void *data) {
  contactedCB = cb;
  contactedData = data;
}

void OutsideBrowser::setWarningCallback(WarningCB *cb, void *data) {
  warningCB = cb;
  warningData = data;
}

SbBool OutsideBrowser::fetchHTMLFromBrowser(const SbString &url, const SbString &camera, SbBool namedByServer) {
  // The flag is inverted for wuMayShowURL, and the check sees the url before the camera is
  // appended.
  if (!wuMayShowURL(url.getString(), !namedByServer)) return FALSE;
  if (browsers == nullptr) return FALSE;
  std::string text = url.getString();
  if (camera.getLength() > 0) text += std::string("#") + camera.getString();
  if (browserRemote(&browsers->list[browsers->defaultBrowser], text.c_str()) != 0) return FALSE;
  if (contactedCB != nullptr) contactedCB(contactedData);
  return TRUE;
}

int OutsideBrowser::netscapeRemote(const char *command) {
  if (browsers == nullptr || command == nullptr) return -1;
  const char *path = nullptr;
  // There is no break, so the last netscape entry in the list wins.
  for (int i = 0; i < browsers->num; ++i)
    if (strcmp(browsers->list[i].rec->name, "netscape") == 0) path = browsers->list[i].pathName;
  if (path == nullptr) return -1;
  // What the shell form would have needed: every parenthesis escaped, and
  // the whole line in its buffer. Longer commands are refused, never cut.
  size_t escaped = 0;
  for (const char *p = command; *p != '\0'; ++p) escaped += (*p == '(' || *p == ')') ? 2 : 1;
  // The fixed text is 34 characters, so escaped may reach 989: 34 + 989 = 1023 leaves one byte for
  // the terminating zero.
  if (strlen(command) >= kCommandSize || escaped >= kCommandSize ||
      strlen("netscape -remote  1>/dev/null 2>&1") + escaped >= kCommandSize)
    return -1;
  const char *argv[] = {"netscape", "-remote", command, nullptr};
  return ChildProcess::run(path, argv);
}

void OutsideBrowser::sendBrowserRequest(const char *command) {
  if (!isNetscape || command == nullptr) return;
  if (netscapeRemote(command) == 0) return;
  const char *second = nullptr;
  // Only the prefix is compared, since arguments follow the name. Other commands fail without a
  // warning.
  if (strncmp(command, "addBookmark", 11) == 0)
    second = "before you can add a bookmark.";
  else if (strncmp(command, "viewBookmark", 12) == 0)
    second = "before you can view bookmarks.";
  if (second == nullptr) return;
  const char *first = "You must have a netscape browser running";
  if (warningCB != nullptr)
    warningCB(warningData, "Warning", first, second);
  else
    SoXt::createSimpleErrorDialog(SoXt::getTopLevelWidget(), "Warning", first, second);
}

SbString OutsideBrowser::addBookmarkCommand(const char *location, const char *title) {
  std::string t = title != nullptr ? title : "";
  // The title sits between double quotes in the command, so one inside would end it early: My
  // "best" world becomes My 'best' world.
  for (char &c : t)
    if (c == '"') c = '\'';
  std::string command = "addBookmark(" + wuRemoteArgument(location) + ",\"" + wuRemoteArgument(t.c_str()) + "\")";
  return SbString(command.c_str());
}

int browserRemote(_wuBrowser *browser, const char *url) {
  if (wuViewURL(browser, url) == 0) return 0;
  fprintf(stderr, "glimmora - request to update browser page failed\n");
  return -1;
}
