/*
 * Keeps the user's settings and moves them between memory and a text file of key and value lines.
 * The first object built takes the process-wide originals from the environment; every construction
 * then loads these defaults and reads the file over them, creating it when it is missing. Each of
 * the two save methods builds a fresh object in this way, copies its own group of settings into it
 * and writes it out, so the other group keeps what the file holds.
 */
#include "Preferences.h"

#include <fcntl.h>
#include <limits.h>
#include <netdb.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "RegularFile.h"
#include "ReplaceFile.h"
#include "URL.h"

// The build names the home world under the prefix the program is built for
// and where it lies from the program's own folder, as installed and in the
// build tree alike.
#ifndef GLIMMORA_HOME_WORLD
#define GLIMMORA_HOME_WORLD "/usr/share/data/VRML/Lunestra/Lunestra.wrl.gz"
#endif
#ifndef GLIMMORA_HOME_WORLD_FROM_PROGRAM
#define GLIMMORA_HOME_WORLD_FROM_PROGRAM "../share/data/VRML/Lunestra/Lunestra.wrl.gz"
#endif

SbString Preferences::originalHomeDoc("file:" GLIMMORA_HOME_WORLD);
SbString Preferences::originalTmpDir;
SbString Preferences::originalHttpProxy;
SbString Preferences::originalSocksServer;
int Preferences::originalHttpProxyPort = 0;
int Preferences::originalSocksServerPort = 0;
int Preferences::firstTime = 1;

Preferences::Preferences()
    : showToolbar(1),
      showLocation(1),
      showHotLinks(0),
      showDashboard(1),
      jumpCuts(0),
      degradeDuringMoves(1),
      httpProxyPort(0),
      socksServerPort(0),
      unreadable(0) {
  // Runs once per process: the block empties TMPDIR after reading it, so a second pass would take
  // "" for the original folder.
  if (firstTime) {
    firstTime = 0;
    const char *tmp = getenv("TMPDIR");
    if (tmp != nullptr) {
      originalTmpDir = tmp;
      setenv("TMPDIR", "", 1);
    } else {
      originalTmpDir = "/tmp";
    }
    const char *socks = getenv("SOCKS_NS");
    // SOCKS_NS wins even when it is set but empty; SOCKS_SERVER counts only when the first is
    // unset.
    if (socks == nullptr) socks = getenv("SOCKS_SERVER");
    originalSocksServer = socks != nullptr ? socks : "";
    struct servent *se = getservbyname("socks", "tcp");
    // The services database gives the port in network byte order; 1080 stands in when it has no
    // socks entry.
    originalSocksServerPort = se != nullptr ? ntohs(static_cast<uint16_t>(se->s_port)) : 1080;
    const char *proxy = getenv("http_proxy");
    if (proxy != nullptr && proxy[0] != '\0') {
      if (strncmp(proxy, "http://", 7) == 0) proxy += 7;
      SbString path;
      URL::parseHttpInfo(proxy, originalHttpProxy, originalHttpProxyPort, path);
    } else {
      originalHttpProxy = "";
      originalHttpProxyPort = 0;
    }
  }
  // The defaults must come first: a key the file lacks keeps its default, and a missing file is
  // written from these values.
  defaultPreferences();
  readFile();
}

namespace {

// The home world under /usr: what a preferences file written by a program
// built for another prefix may still name.
const char kHomeUnderUsr[] = "file:/usr/share/data/VRML/Lunestra/Lunestra.wrl.gz";

bool isRegularFile(const char *path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// The home world beside the running program; empty when there is none.
std::string ownHomeWorld() {
  char program[PATH_MAX];
  // readlink adds no terminator, so one byte is held back for it.
  const ssize_t n = readlink("/proc/self/exe", program, sizeof program - 1);
  if (n <= 0) return "";
  program[n] = '\0';
  char *slash = strrchr(program, '/');
  if (slash == nullptr) return "";
  *slash = '\0';
  // A program at /opt/bin/prog gives "/opt/bin/../share/data/...", which realpath below turns into
  // a plain path, failing when nothing is there.
  const std::string beside = std::string(program) + "/" GLIMMORA_HOME_WORLD_FROM_PROGRAM;
  char found[PATH_MAX];
  if (realpath(beside.c_str(), found) == nullptr || !isRegularFile(found)) return "";
  return found;
}

// The home document doc as it is opened (Preferences::homeURL).
SbString openedHome(const SbString &doc) {
  if (doc != Preferences::originalHomeDoc && doc != kHomeUnderUsr) return doc;
  // Both names that get this far begin with "file:", so skipping five characters is within bounds.
  if (isRegularFile(doc.getString() + 5)) return doc;  // the path after "file:"
  const std::string own = ownHomeWorld();
  // With no copy beside the program the missing default is returned unchanged, so the caller still
  // gets a name.
  return own.empty() ? doc : SbString(("file:" + own).c_str());
}

}  // namespace

SbString Preferences::homeURL() const { return openedHome(homeDocument); }

SbString Preferences::defaultHomeDocument() { return openedHome(originalHomeDoc); }

void Preferences::defaultPreferences() {
  homeDocument = defaultHomeDocument();
  tmpDir = originalTmpDir;
  httpProxy = originalHttpProxy;
  httpProxyPort = originalHttpProxyPort;
  socksServer = originalSocksServer;
  socksServerPort = originalSocksServerPort;
}

SbBool Preferences::findFileName() {
  if (fileName.getLength() == 0) {
    const char *home = getenv("HOME");
    if (home == nullptr) return FALSE;
    fileName = home;
    fileName += "/.glimmora-preferences";
  }
  return TRUE;
}

void Preferences::readFile() {
  // Cleared on each read, so that a later successful read lets writeFile work again.
  unreadable = 0;
  if (!findFileName()) return;
  RegularFileResult found = REGULAR_FILE_UNREADABLE;
  FILE *fp = openRegularFile(fileName.getString(), MAX_FILE_BYTES, &found);
  if (found == REGULAR_FILE_MISSING) {
    writeFile();
    return;
  }
  if (fp == nullptr) {
    // The user's file, whatever it is, stays as it is: only a file that
    // is not there at all is made anew.
    const char *why = found == REGULAR_FILE_NOT_REGULAR ? "not a regular file" : strerror(errno);
    unreadable = 1;
    // Shared by all objects, since each save builds another one that reads the file again.
    static bool told = false;
    if (!told) {
      told = true;
      fprintf(stderr, "Warning: Cannot read preferences file '%s' (%s); defaults used, file left as it is.\n",
              fileName.getString(), why);
    }
    return;
  }
  char line[512];
  while (fgets(line, sizeof line, fp) != nullptr) {
    char key[128];
    char value[512];
    key[0] = '\0';
    // A line with a key alone leaves value empty, which the branches below treat as a setting of
    // its own.
    value[0] = '\0';
    // Widths one below the buffers: a longer word is cut, never overruns.
    if (sscanf(line, "%127s %511s", key, value) < 1) continue;
    // A key of 127 characters may be a cut word, with its remainder taken as the value.
    if (strlen(key) >= sizeof key - 1) continue;  // too long for a known key
    int *option = nullptr;
    if (strcmp(key, "SHOW_DASHBOARD:") == 0)
      option = &showDashboard;
    else if (strcmp(key, "SHOW_TOOLBAR:") == 0)
      option = &showToolbar;
    else if (strcmp(key, "SHOW_LOCATION:") == 0)
      option = &showLocation;
    else if (strcmp(key, "SHOW_HOT_LINKS:") == 0)
      option = &showHotLinks;
    else if (strcmp(key, "JUMP_CUTS:") == 0)
      option = &jumpCuts;
    else if (strcmp(key, "DEGRADE_DURING_MOVES:") == 0)
      option = &degradeDuringMoves;
    // Only the exact word "True" turns an option on; "true" or no value at all gives 0.
    if (option != nullptr) {
      *option = strcmp(value, "True") == 0 ? 1 : 0;
    } else if (strcmp(key, "HOME_DOCUMENT:") == 0) {
      homeDocument = value;
    } else if (strcmp(key, "TMPDIR:") == 0) {
      tmpDir = value[0] != '\0' ? SbString(value) : originalTmpDir;
    } else if (strcmp(key, "HTTP_PROXY:") == 0 || strcmp(key, "SOCKS_HOST:") == 0) {
      bool proxy = key[0] == 'H';
      SbString host, path;
      // An empty value skips the parse and leaves an empty host with port 80; writeFile omits the
      // port when the host is empty.
      int port = 80;
      if (value[0] != '\0') URL::parseHttpInfo(value, host, port, path);
      (proxy ? httpProxy : socksServer) = host;
      (proxy ? httpProxyPort : socksServerPort) = port;
    }
  }
  fclose(fp);
}

void Preferences::writeFile() {
  if (unreadable || !findFileName()) return;
  // Made in memory, then put in place whole (replaceFile).
  char *text = nullptr;
  size_t length = 0;
  FILE *fp = open_memstream(&text, &length);
  if (fp == nullptr) return;
  auto tf = [](int v) { return v ? "True" : "False"; };
  fprintf(fp, "SHOW_TOOLBAR:\t\t%s\n", tf(showToolbar));
  fprintf(fp, "SHOW_LOCATION:\t\t%s\n", tf(showLocation));
  fprintf(fp, "SHOW_HOT_LINKS:\t\t%s\n", tf(showHotLinks));
  fprintf(fp, "SHOW_DASHBOARD:\t\t%s\n", tf(showDashboard));
  fprintf(fp, "JUMP_CUTS:\t\t%s\n", tf(jumpCuts));
  fprintf(fp, "DEGRADE_DURING_MOVES:\t%s\n", tf(degradeDuringMoves));
  // The bare key is still written for an empty document: without it, the next read would bring the
  // default back.
  if (homeDocument.getLength() > 0)
    fprintf(fp, "HOME_DOCUMENT:\t\t%s\n", homeDocument.getString());
  else
    fprintf(fp, "HOME_DOCUMENT:\n");
  fprintf(fp, "TMPDIR:\t\t\t%s\n", tmpDir.getString());
  // Host and port form one word, such as "gate:1080", because readFile takes a single word as the
  // value.
  if (socksServer.getLength() > 0)
    fprintf(fp, "SOCKS_HOST:\t\t%s:%d\n", socksServer.getString(), socksServerPort);
  else
    fprintf(fp, "SOCKS_HOST:\n");
  if (httpProxy.getLength() > 0)
    fprintf(fp, "HTTP_PROXY:\t\t%s:%d\n", httpProxy.getString(), httpProxyPort);
  else
    fprintf(fp, "HTTP_PROXY:\n");
  // text and length are settled only once the stream is closed, so fclose comes first; if it
  // fails, the old file is left alone.
  if (fclose(fp) == 0) replaceFile(fileName.getString(), text, length, 0644);
  free(text);
}

// The text settings written are those fresh has just read, so unsaved changes to them in this
// object do not reach the file.
void Preferences::saveOptions() {
  Preferences fresh;
  fresh.fileName = fileName;
  fresh.showToolbar = showToolbar;
  fresh.showLocation = showLocation;
  fresh.showHotLinks = showHotLinks;
  fresh.showDashboard = showDashboard;
  fresh.jumpCuts = jumpCuts;
  fresh.degradeDuringMoves = degradeDuringMoves;
  fresh.writeFile();
}

// The reverse of saveOptions: the six options come from fresh's own read. Its own unreadable flag
// also decides whether writeFile does anything.
void Preferences::savePreferences() {
  Preferences fresh;
  fresh.fileName = fileName;
  fresh.homeDocument = homeDocument;
  fresh.tmpDir = tmpDir;
  fresh.httpProxy = httpProxy;
  fresh.httpProxyPort = httpProxyPort;
  fresh.socksServer = socksServer;
  fresh.socksServerPort = socksServerPort;
  fresh.writeFile();
}
