/*
 * Finds which of the known outside browsers are installed and has one show a URL, in a running
 * instance if one takes it, else in a newly started, detached process. wuGetBrowsers builds the
 * list from the kBrowsers table, and each entry keeps a pointer to its table row. wuViewURL checks
 * the URL's scheme, then calls the row's viewFunc. Only ext carries state from one view to the
 * next, so entries must come from wuGetBrowsers and go back through wuFreeBrowsers.
 */
#include "wuBrowserList.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <strings.h>
#include <unistd.h>

#include <cassert>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ChildProcess.h"
#include "VRML.h"

namespace {

int netscapeView(_wuBrowser *browser, const char *url);
int xmosaicView(_wuBrowser *browser, const char *url);
// xmosaicView dereferences ext without a null test, so this has to run before the first view.
void xmosaicCreate(_wuBrowser *browser) { browser->ext = new int(-1); }
void xmosaicDestroy(_wuBrowser *browser) {
  delete static_cast<int *>(browser->ext);
  browser->ext = nullptr;
}

const wuBrowserRec kBrowsers[] = {
    {"netscape", "/usr/bin/X11/netscape", 1, nullptr, nullptr, netscapeView},
    {"xmosaic", "/usr/bin/X11/xmosaic", 0, xmosaicCreate, xmosaicDestroy, xmosaicView},
};
// Must equal the number of rows in kBrowsers: it bounds the search and sizes the allocated list.
const int kNumBrowsers = 2;
// The buffer a remote command line had to fit, its terminating zero included.
const size_t kCommandSize = 1024;

bool runnable(const char *path) {
  struct stat st;
  // The regular file test is needed because a directory can pass access() with the same bits.
  return access(path, R_OK | X_OK) == 0 && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// The browser's path: on PATH, else its fallback path; "" when neither.
std::string findBrowser(const wuBrowserRec &rec) {
  char found[PATH_MAX];
  if (ChildProcess::findOnPath(rec.name, found, sizeof found) && runnable(found)) return found;
  if (runnable(rec.fallbackPath)) return rec.fallbackPath;
  return std::string();
}

// Starts path with url as its only argument, detached (a grandchild that
// the intermediate child leaves to init), optionally in a new session. The
// grandchild's pid through the returned value when wanted; -1 on failure.
int startDetached(const char *path, const char *url, bool newSession, pid_t *grandchild) {
  int fds[2] = {-1, -1};
  if (grandchild != nullptr && pipe2(fds, O_CLOEXEC) != 0) return -1;
  struct sigaction dfl, old;
  memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  // With SIGCHLD ignored, the system would reap the child and its exit status would be lost. The
  // old action is put back before returning.
  sigaction(SIGCHLD, &dfl, &old);
  pid_t child = fork();
  if (child == 0) {
    signal(SIGCHLD, SIG_IGN);
    pid_t g = fork();
    if (g == 0) {
      if (newSession) setsid();
      // An ignored signal stays ignored across execv, so the browser would otherwise inherit the
      // setting made just above.
      signal(SIGCHLD, SIG_DFL);
      if (!ChildProcess::quietDescriptors()) _exit(127);
      const char *argv[] = {path, url, nullptr};
      execv(path, const_cast<char *const *>(argv));
      _exit(127);
    }
    if (fds[1] >= 0) {
      int32_t id = g > 0 ? static_cast<int32_t>(g) : -1;
      ssize_t w = write(fds[1], &id, sizeof id);
      (void)w;
    }
    // Status 0 means that the second fork worked; a later execv failure does not show here.
    _exit(g > 0 ? 0 : 1);
  }
  int result = -1;
  int32_t id = -1;
  // The parent's copy of the write end must go first, or read would never see end of file if the
  // child died before writing.
  if (fds[1] >= 0) close(fds[1]);
  if (child > 0) {
    if (fds[0] >= 0) {
      ssize_t n;
      do n = read(fds[0], &id, sizeof id);
      while (n < 0 && errno == EINTR);
      if (n != static_cast<ssize_t>(sizeof id)) id = -1;
    }
    int status = ChildProcess::wait(child);
    if (status >= 0 && (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))) result = 0;
  }
  if (fds[0] >= 0) close(fds[0]);
  sigaction(SIGCHLD, &old, nullptr);
  if (grandchild != nullptr) {
    *grandchild = id;
    if (id < 0) result = -1;
  }
  return result;
}

int netscapeView(_wuBrowser *browser, const char *url) {
  // The escaped text is what gets measured, so each '(', ')' or ',' counts as three bytes. The
  // fixed part takes 45: an argument of 978 bytes fits (1023 in all), one of 979 is refused.
  const std::string argument = wuRemoteArgument(url);
  // The command line a shell would have run must fit its buffer; it is
  // refused, never cut.
  if (strlen("netscape -remote openURL\\(\\) 1>/dev/null 2>&1") + argument.size() >= kCommandSize) return -1;
  const std::string open = "openURL(" + argument + ")";
  const char *argv[] = {"netscape", "-remote", open.c_str(), nullptr};
  if (ChildProcess::run(browser->pathName, argv) == 0) return 0;
  // The new browser gets the unescaped url, since it is an argv entry of its own and not part of a
  // remote command.
  return startDetached(browser->pathName, url, false, nullptr);
}

// A live process of this user whose command name is "xmosaic" or "Mosaic".
bool isMosaic(pid_t pid) {
  if (pid <= 0) return false;
  std::string dir = "/proc/" + std::to_string(pid);
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || st.st_uid != getuid()) return false;
  // "pid (name) state ...": the name may hold anything, so the state is
  // found after the last ')'.
  FILE *fp = fopen((dir + "/stat").c_str(), "re");
  if (fp == nullptr) return false;
  char line[512] = "";
  bool ok = fgets(line, sizeof line, fp) != nullptr;
  fclose(fp);
  char *open = strchr(line, '(');
  char *close = strrchr(line, ')');
  // For "812 (xmosaic) S 1" the name lies between the parentheses and the state is 'S'. Requiring
  // the space at close[1] keeps close[2] inside the string, at worst on its terminating zero.
  if (!ok || open == nullptr || close == nullptr || close < open || close[1] != ' ') return false;
  const char state = close[2];
  // Zombies and dead processes can still have a /proc entry but no longer act on a signal.
  if (state == 'Z' || state == 'X' || state == 'x') return false;
  *close = '\0';
  return strcmp(open + 1, "xmosaic") == 0 || strcmp(open + 1, "Mosaic") == 0;
}

// The lowest pid of a running Mosaic of this user, or -1.
pid_t findMosaic() {
  pid_t best = -1;
  DIR *d = opendir("/proc");
  if (d == nullptr) return -1;
  while (struct dirent *e = readdir(d)) {
    char *end = nullptr;
    long pid = strtol(e->d_name, &end, 10);
    if (end == e->d_name || *end != '\0' || pid <= 0) continue;
    // readdir promises no order, hence the running minimum. Comparing first spares reading the
    // stat file of a pid that could not win.
    if ((best < 0 || pid < best) && isMosaic(static_cast<pid_t>(pid))) best = static_cast<pid_t>(pid);
  }
  closedir(d);
  return best;
}

// Writes the goto file of Mosaic pid (a private file renamed onto its
// name) and signals it.
bool sendToMosaic(pid_t pid, const char *url) {
  // A remembered pid may by now belong to another program, which SIGUSR1 would end by default.
  if (!isMosaic(pid)) return false;
  const std::string name = std::string("/tmp/Mosaic.") + std::to_string(pid);
  std::string tmpl = name + ".XXXXXX";
  // mkostemp fills in the X's in place, so tmpl afterwards holds the real name that rename and
  // unlink need.
  int fd = mkostemp(&tmpl[0], O_CLOEXEC);
  if (fd < 0) return false;
  const std::string text = std::string("goto\n") + url + "\n";
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The descriptor is closed in every case, but the rename happens only after a complete write, so
  // a partial file never gets the final name.
  if (close(fd) != 0 || done != text.size() || rename(tmpl.c_str(), name.c_str()) != 0) {
    unlink(tmpl.c_str());
    return false;
  }
  // The signal comes after the rename so that the file is in place when Mosaic looks for it.
  if (kill(pid, SIGUSR1) != 0) {
    unlink(name.c_str());
    return false;
  }
  return true;
}

int xmosaicView(_wuBrowser *browser, const char *url) {
  // Tried in turn: the remembered pid, the lowest running one, then a new process. A reference is
  // used so that assignments update ext itself.
  int &remembered = *static_cast<int *>(browser->ext);
  if (remembered > 0) {
    if (sendToMosaic(remembered, url)) return 0;
    remembered = -1;
  }
  pid_t pid = findMosaic();
  if (pid > 0 && sendToMosaic(pid, url)) {
    remembered = pid;
    return 0;
  }
  pid_t started = -1;
  if (startDetached(browser->pathName, url, true, &started) != 0) return -1;
  // execv keeps the pid, so the grandchild's number is the browser's own.
  remembered = started;
  return 0;
}

}  // namespace

wuBrowserList *wuGetBrowsers() {
  std::string preferredName, preferredPath;
  // "/opt/bin/xmosaic" gives the name "xmosaic", and that path replaces the search if it is
  // runnable. A name outside the table has no effect.
  if (const char *web = getenv("WEBBROWSER")) {
    const char *slash = strrchr(web, '/');
    preferredName = slash != nullptr ? slash + 1 : web;
    if (runnable(web)) preferredPath = web;
  }
  wuBrowserList *browsers = new wuBrowserList;
  browsers->list = new _wuBrowser[kNumBrowsers];
  browsers->num = 0;
  browsers->defaultBrowser = -1;
  for (int i = 0; i < kNumBrowsers; ++i) {
    const wuBrowserRec &rec = kBrowsers[i];
    const bool isPreferred = !preferredName.empty() && preferredName == rec.name;
    std::string path = isPreferred && !preferredPath.empty() ? preferredPath : findBrowser(rec);
    if (path.empty()) continue;
    _wuBrowser &b = browsers->list[browsers->num];
    b.rec = &rec;
    b.pathName = strdup(path.c_str());
    b.ext = nullptr;
    // WEBBROWSER overrides the table's preferred flag whatever the order: with both installed and
    // xmosaic named, netscape sets 0 first and xmosaic then sets 1.
    if (isPreferred || (rec.preferred && browsers->defaultBrowser < 0)) browsers->defaultBrowser = browsers->num;
    ++browsers->num;
  }
  if (browsers->num == 0) {
    delete[] browsers->list;
    delete browsers;
    return nullptr;
  }
  if (browsers->defaultBrowser < 0) browsers->defaultBrowser = 0;
  for (int i = 0; i < browsers->num; ++i)
    if (browsers->list[i].rec->createExt != nullptr) browsers->list[i].rec->createExt(&browsers->list[i]);
  return browsers;
}

void wuFreeBrowsers(wuBrowserList *browsers) {
  if (browsers == nullptr) return;
  assert(browsers->num != 0 && "browsers->num != 0");
  assert(browsers->list != nullptr && "browsers->list != NULL");
  for (int i = 0; i < browsers->num; ++i) {
    _wuBrowser *browser = &browsers->list[i];
    if (browser->rec->destroyExt != nullptr) browser->rec->destroyExt(browser);
    assert(browser->pathName != nullptr && "browser->pathName != NULL");
    // pathName came from strdup, so it takes free, while the list takes delete[].
    free(browser->pathName);
  }
  delete[] browsers->list;
  delete browsers;
}

int wuViewURL(_wuBrowser *browser, const char *url) {
  assert(browser != nullptr && "browser != NULL");
  assert(url != nullptr && "url != NULL");
  assert(browser->rec->viewFunc != nullptr && "browser->rec->viewFunc != NULL");
  if (!wuMayShowURL(url, true)) return -1;
  return browser->rec->viewFunc(browser, url);
}

bool wuMayShowURL(const char *url, bool fileAllowed) {
  static const char *const schemes[] = {"http", "https", "ftp", "gopher", "news", "mailto"};
  const size_t n = VRML::schemeLength(url);
  if (n == 0) return false;
  if (fileAllowed && n == 4 && strncasecmp(url, "file", 4) == 0) return true;
  // Equal lengths are required because comparing n characters alone would let "htt:" match "http".
  for (const char *scheme : schemes)
    if (strlen(scheme) == n && strncasecmp(url, scheme, n) == 0) return true;
  return false;
}

// "a(b),c" becomes "a%28b%29%2Cc". '%' is left alone, so existing escapes are not escaped twice;
// null gives an empty string.
std::string wuRemoteArgument(const char *text) {
  std::string out;
  for (const char *p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    if (*p == '(')
      out += "%28";
    else if (*p == ')')
      out += "%29";
    else if (*p == ',')
      out += "%2C";
    else
      out += *p;
  }
  return out;
}
