// The outside WWW browser: finding it, handing it URLs and bookmark
// commands. The browsers are the recorder of platform/webbrowser, put on a
// private PATH as "netscape" and "xmosaic".
#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "OutsideBrowser.h"
#include "OutsideBrowserTestSupport.h"
#include "TestFiles.h"
#include "wuBrowserList.h"

namespace {

using glimmora_test::readFile;
using namespace outside_test;

struct Warning {
  int count = 0;
  std::string title, line1, line2;
};

void warningCB(void *data, const char *title, const char *line1, const char *line2) {
  Warning *w = static_cast<Warning *>(data);
  ++w->count;
  w->title = title;
  w->line1 = line1;
  w->line2 = line2 != nullptr ? line2 : "";
}

void contactedCB(void *data) { ++*static_cast<int *>(data); }

TEST_F(Outside, BrowsersFoundOnPathAndDefaultChosen) {
  EXPECT_EQ(wuGetBrowsers(), nullptr);  // neither installed
  install("xmosaic");
  struct Case {
    bool withNetscape;
    const char *webbrowser;  // relative to bin when not absolute
    int num;
    const char *defaultName;
  } cases[] = {
      {false, nullptr, 1, "xmosaic"},
      {true, nullptr, 2, "netscape"},
      {true, "xmosaic", 2, "xmosaic"},
      {true, "/opt/unknown/mybrowser", 2, "netscape"},
  };
  for (const Case &c : cases) {
    if (c.withNetscape && access((bin + "/netscape").c_str(), F_OK) != 0) install("netscape");
    if (c.webbrowser == nullptr)
      unsetenv("WEBBROWSER");
    else
      setenv("WEBBROWSER", c.webbrowser[0] == '/' ? c.webbrowser : (bin + "/" + c.webbrowser).c_str(), 1);
    wuBrowserList *list = wuGetBrowsers();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->num, c.num);
    EXPECT_STREQ(list->list[list->defaultBrowser].rec->name, c.defaultName);
    EXPECT_EQ(std::string(list->list[0].pathName).rfind(bin, 0), 0u);
    wuFreeBrowsers(list);
  }
}

TEST_F(Outside, NetscapeGetsTheUrlVerbatimThroughRemoteOrANewBrowser) {
  install("netscape");
  OutsideBrowser outside;
  ASSERT_NE(outside.browsers, nullptr);
  EXPECT_TRUE(outside.isNetscape);
  int contacted = 0;
  outside.setContactedCallback(contactedCB, &contacted);

  outside.fetchHTMLFromBrowser("http://127.0.0.1:8123/page.html", "sec");
  EXPECT_EQ(readFile(log), "netscape [-remote] [openURL(http://127.0.0.1:8123/page.html#sec)] pid " +
                               std::to_string(loggedPids(log).at(0)) + "\n");
  EXPECT_EQ(contacted, 1);

  // "-remote" fails: a browser is started, detached, with the URL as its
  // only argument; shell characters arrive as they are and run nothing.
  setenv("RECORDER_REMOTE_STATUS", "1", 1);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  const std::string url = "http://h/a$(touch x);touch y;`touch z`\"'.html";
  EXPECT_EQ(browserRemote(&outside.browsers->list[0], url.c_str()), 0);
  EXPECT_TRUE(waitForText(log, "netscape [" + url + "] pid ")) << readFile(log);
  // In the remote command its parentheses are escaped, so that it stays
  // one argument of one command.
  EXPECT_NE(readFile(log).find("netscape [-remote] [openURL(http://h/a$%28touch x%29;touch y;`touch z`\"'.html)]"),
            std::string::npos)
      << readFile(log);
  for (const char *f : {"x", "y", "z"}) EXPECT_NE(access(dir.file(f).c_str(), F_OK), 0) << f;
  ASSERT_EQ(chdir(cwd), 0);
  // No child is left over: the started browser is init's, not ours.
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);

  // A command line that would not fit its buffer is refused, not cut.
  const std::string before = readFile(log);
  EXPECT_EQ(browserRemote(&outside.browsers->list[0], ("http://h/" + std::string(1100, 'p')).c_str()), -1);
  EXPECT_EQ(readFile(log), before);
}

// Only a URL of a known scheme goes to the outside browser, so that no
// text of a world becomes one of its options; file: only when no world
// from a server named it. Inside the remote command the URL stays one
// argument of one command.
TEST_F(Outside, OnlyKnownSchemesAreHandedOverAsOneArgument) {
  install("netscape");
  OutsideBrowser outside;
  ASSERT_NE(outside.browsers, nullptr);
  struct Case {
    const char *url;
    bool fromServer;
    const char *sent;  // the remote command, or nullptr: refused
  } cases[] = {
      {"-remote:x", false, nullptr},
      {"--display=:0:", false, nullptr},
      {"--display=:0:", true, nullptr},
      {"-remote:x", true, nullptr},
      {"gopher://h/a),openFile(/etc/passwd", false, "openURL(gopher://h/a%29%2CopenFile%28/etc/passwd)"},
      {"file:/etc/hostname", true, nullptr},
      {"FILE:/etc/passwd", true, nullptr},
      {"File:///etc/shadow", true, nullptr},
      {"file:/d/page.html", false, "openURL(file:/d/page.html)"},
      {"HTTPS://h/p,q.html", true, "openURL(HTTPS://h/p%2Cq.html)"},
      {"ftp://h/f", true, "openURL(ftp://h/f)"},
      {"news:comp.lang", true, "openURL(news:comp.lang)"},
      {"mailto:a@h", true, "openURL(mailto:a@h)"},
      {"javascript:alert(1)", false, nullptr},
      {"x-web+y.z:p", false, nullptr},
      {"1http://h/", false, nullptr},
      {"http//h/", false, nullptr},
      {":http://h/", false, nullptr},
      {"", false, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.url);
    unlink(log.c_str());
    EXPECT_EQ(outside.fetchHTMLFromBrowser(c.url, "", c.fromServer), c.sent != nullptr ? TRUE : FALSE);
    const std::string sent = readFile(log);
    if (c.sent == nullptr)
      EXPECT_EQ(sent, "");
    else
      EXPECT_EQ(sent.substr(0, sent.find(" pid ")), std::string("netscape [-remote] [") + c.sent + "]");
  }
  // Asked directly, with "-remote" failing: neither the remote command nor
  // a new browser gets a text that is no URL of a known scheme.
  setenv("RECORDER_REMOTE_STATUS", "1", 1);
  unlink(log.c_str());
  for (const char *url : {"-remote:x", "--display=:0:", "-", "x-unknown:y"})
    EXPECT_EQ(browserRemote(&outside.browsers->list[0], url), -1) << url;
  EXPECT_EQ(readFile(log), "");
}

TEST_F(Outside, MosaicIsStartedThenToldThroughItsGotoFile) {
  install("netscape");
  install("xmosaic");
  setenv("WEBBROWSER", (bin + "/xmosaic").c_str(), 1);
  OutsideBrowser outside;
  ASSERT_NE(outside.browsers, nullptr);
  EXPECT_FALSE(outside.isNetscape);
  _wuBrowser *mosaic = &outside.browsers->list[outside.browsers->defaultBrowser];
  ASSERT_STREQ(mosaic->rec->name, "xmosaic");

  outside.fetchHTMLFromBrowser("http://h/one.html", "");
  ASSERT_TRUE(waitForText(log, "xmosaic [http://h/one.html] pid "));
  const pid_t running = loggedPids(log).at(0);
  EXPECT_EQ(*static_cast<int *>(mosaic->ext), running);
  // The recorder logs its run only once it catches the signal.

  outside.fetchHTMLFromBrowser("http://h/two.html", "top");
  EXPECT_TRUE(waitForText(log, "goto\nhttp://h/two.html#top\n")) << readFile(log);
  struct stat st;
  ASSERT_EQ(stat(("/tmp/Mosaic." + std::to_string(running)).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
  unlink(("/tmp/Mosaic." + std::to_string(running)).c_str());

  // A remembered process that is not Mosaic gets no signal; a new Mosaic
  // is found or started instead.
  kill(running, SIGKILL);
  pid_t other = fork();
  if (other == 0) {
    execl("/bin/sleep", "sleep", "30", static_cast<char *>(nullptr));
    _exit(127);
  }
  ASSERT_TRUE(waitUntilGone(running));
  *static_cast<int *>(mosaic->ext) = other;
  outside.fetchHTMLFromBrowser("http://h/three.html", "");
  EXPECT_TRUE(waitForText(log, "xmosaic [http://h/three.html] pid ")) << readFile(log);
  int status = 0;
  EXPECT_EQ(waitpid(other, &status, WNOHANG), 0);  // still running: not signalled
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
  for (pid_t pid : loggedPids(log)) unlink(("/tmp/Mosaic." + std::to_string(pid)).c_str());

  // Bookmark commands go only to netscape.
  Warning w;
  outside.setWarningCallback(warningCB, &w);
  const std::string beforeBookmark = readFile(log);
  outside.sendBrowserRequest("viewBookmark()");
  EXPECT_EQ(readFile(log), beforeBookmark);
  EXPECT_EQ(w.count, 0);
}

TEST_F(Outside, BookmarkCommandsAndTheirWarnings) {
  EXPECT_STREQ(OutsideBrowser::addBookmarkCommand("http://h/w.wrl", "My \"Room\"").getString(),
               "addBookmark(http://h/w.wrl,\"My 'Room'\")");
  // A location or title of a world cannot end the command or add another.
  EXPECT_STREQ(OutsideBrowser::addBookmarkCommand("http://h/a),openFile(/x", "T\"),openFile(/y").getString(),
               "addBookmark(http://h/a%29%2CopenFile%28/x,\"T'%29%2CopenFile%28/y\")");
  install("netscape");
  OutsideBrowser outside;
  Warning w;
  outside.setWarningCallback(warningCB, &w);
  const std::string add = OutsideBrowser::addBookmarkCommand("file://localhost/d/w.wrl", "My \"Room\"").getString();

  outside.sendBrowserRequest(add.c_str());
  EXPECT_EQ(readFile(log).substr(0, readFile(log).find(" pid ")),
            "netscape [-remote] [addBookmark(file://localhost/d/w.wrl,\"My 'Room'\")]");
  EXPECT_EQ(w.count, 0);

  setenv("RECORDER_REMOTE_STATUS", "1", 1);
  struct Case {
    std::string command;
    const char *second;  // nullptr: no warning
  } cases[] = {
      {add, "before you can add a bookmark."},
      {"viewBookmark()", "before you can view bookmarks."},
      {"saveAs(/tmp/x)", nullptr},
      {"addBookmark(" + std::string(1100, 'u') + ",\"t\")", "before you can add a bookmark."},
  };
  for (const Case &c : cases) {
    w = Warning();
    outside.sendBrowserRequest(c.command.c_str());
    EXPECT_EQ(w.count, c.second != nullptr ? 1 : 0) << c.command;
    if (c.second == nullptr) continue;
    EXPECT_EQ(w.title, "Warning");
    EXPECT_EQ(w.line1, "You must have a netscape browser running");
    EXPECT_EQ(w.line2, c.second);
  }
  // The over-long command never ran.
  EXPECT_EQ(readFile(log).find(std::string(1100, 'u')), std::string::npos);
}

}  // namespace
