// Fetching worlds: preferences, file and HTTP transfers, decoders, proxy.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "FetchTestSupport.h"
#include "LoopbackSocket.h"
#include "Mailcap.h"
#include "MimeHeader.h"
#include "MimeTypes.h"
#include "Preferences.h"
#include "ImageFixtures.h"
#include "SbViewportRegion.h"
#include "SoGetBoundingBoxAction.h"
#include "SoSeparator.h"
#include "TextureURL.h"
#include "VrmlTexture2.h"
#include "VrmlURL.h"

#include <X11/Intrinsic.h>  // after the test headers: its macros clash with them

namespace {

using namespace fetch_test;

const char kWorld[] = "#VRML V1.0 ascii\nSeparator { Cube { } }\n";

void writeGzip(const std::string &path, const std::string &data) {
  gzFile g = gzopen(path.c_str(), "wb");
  ASSERT_NE(g, nullptr);
  gzwrite(g, data.data(), static_cast<unsigned>(data.size()));
  gzclose(g);
}

std::string gzipBytes(const std::string &data) {
  std::string dir = makeTempDir();
  std::string path = dir + "/x.gz";
  writeGzip(path, data);
  std::string out = readFile(path);
  unlink(path.c_str());
  rmdir(dir.c_str());
  return out;
}

TEST_F(Fetch, HttpRequestOnTheWireAndCallbackFromEventLoop) {
  TestServer server({reply("200 OK\r\nContent-Type: x-world/x-vrml", kWorld)}, dir + "/log");
  Result r = fetchWorld("http://127.0.0.1:" + std::to_string(server.port) + "/w.wrl#cam");
  EXPECT_EQ(server.requests(), "GET /w.wrl HTTP/1.0\r\n\r\n");
  EXPECT_TRUE(r.called);
  EXPECT_FALSE(r.calledInsideFetch);
  EXPECT_EQ(r.code, URL_OK);
  EXPECT_TRUE(r.hasScene);
  EXPECT_EQ(countTempFiles(dir), 0);
}

// A File node in a world from a server opens no local file (a node that
// cannot open its file fails the read); the same world read from a local
// file includes it.
TEST_F(Fetch, FileNodesOfAServedWorldReadNoLocalFiles) {
  const std::string local = dir + "/local.wrl";
  writeFile(local, kWorld);
  const std::string world = "#VRML V1.0 ascii\nSeparator { File { name \"" + local + "\" } }\n";
  TestServer server({reply("200 OK\r\nContent-Type: x-world/x-vrml", world)}, dir + "/log");
  Result served = fetchWorld("http://127.0.0.1:" + std::to_string(server.port) + "/w.wrl");
  EXPECT_FALSE(served.hasShape);  // read without it, or refused as unreadable

  writeFile(dir + "/world.wrl", world);
  Result fromFile = fetchWorld("file:" + dir + "/world.wrl");
  EXPECT_EQ(fromFile.code, URL_OK);
  EXPECT_TRUE(fromFile.hasShape);
}

TEST_F(Fetch, HttpRepliesMapToCodes) {
  struct Case {
    std::string reply;
    UrlFetchErrorCode code;
    bool scene;
  } cases[] = {
      {reply("404 Not Found", "gone"), URL_CANNOT_OPEN, false},
      {reply("400 Bad Request", ""), URL_UNKNOWN_ERROR, false},
      {reply("500 Oops", ""), URL_UNKNOWN_ERROR, false},
      {reply("302 Moved\r\nLocation: http://x/", ""), URL_UNREADABLE_DATA, false},
      {reply("200 OK\r\nContent-Type: text/html", "<html></html>"), URL_NOT_VRML, false},
      {reply("200 OK\r\nContent-Type: x-world/x-vrml; charset=x", kWorld), URL_NOT_VRML, false},
      // The registered VRML type, as common web servers send it for .wrl.
      {reply("200 OK\r\nContent-Type: model/vrml", kWorld), URL_OK, true},
      {reply("200 OK\r\nContent-Type: Model/VRML", kWorld), URL_OK, true},
      {reply("200 OK\r\ncontent-type: x-world/x-vrml\r\nContent-Encoding: x-gzip", gzipBytes(kWorld)), URL_OK, true},
      {reply("200 OK\r\nContent-Type: x-world/x-vrml", "#VRML V1.0 ascii\nSeparator { Cube {\n"), URL_UNREADABLE_DATA,
       false},
      // Cut off before the announced length, though what came parses: the
      // rest of the world was lost on the way.
      {reply("200 OK\r\nContent-Type: x-world/x-vrml\r\nContent-Length: 5000", kWorld), URL_REPLY_CUT, false},
      {reply("200 OK\r\nContent-Type: x-world/x-vrml\r\nContent-Length: 5000", ""), URL_REPLY_CUT, false},
      // HTTP/1.0 names the encodings also without their "x-".
      {reply("200 OK\r\nContent-Type: x-world/x-vrml\r\nContent-Encoding: gzip", gzipBytes(kWorld)), URL_OK, true},
      {reply("200 OK\r\nContent-Type: x-world/x-vrml\r\nContent-Encoding: GZip", gzipBytes(kWorld)), URL_OK, true},
      // The announced length exactly: whole; whatever follows it is not
      // part of the world (it would not parse).
      {reply("200 OK\r\nContent-Type: x-world/x-vrml\r\nContent-Length: " + std::to_string(strlen(kWorld)), kWorld),
       URL_OK, true},
      {reply("200 OK\r\nContent-Type: x-world/x-vrml\r\nContent-Length: " + std::to_string(strlen(kWorld)),
             kWorld + std::string("Separator { {{{ not a world\n")),
       URL_OK, true},
      // Shorter than the header line: only that much of it arrives.
      {reply("200 OK\r\nContent-Type: x-world/x-vrml\r\nContent-Length: 10", kWorld), URL_NOT_VRML, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.reply.substr(0, 70));
    TestServer server({c.reply}, dir + "/log");
    Result r = fetchWorld("http://127.0.0.1:" + std::to_string(server.port) + "/w.wrl");
    EXPECT_TRUE(r.called);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.hasScene, c.scene);
  }
  EXPECT_EQ(countTempFiles(dir), 0);
}

TEST_F(Fetch, SilentServerTimesOutAndBadPortsAreNotContacted) {
  URL::readTimeoutMs = 300;
  TestServer server({""}, dir + "/log");
  Result r = fetchWorld("http://127.0.0.1:" + std::to_string(server.port) + "/w.wrl");
  EXPECT_EQ(r.code, URL_CANNOT_CONNECT);
  for (const char *u : {"http://127.0.0.1:0/w.wrl", "http://127.0.0.1:70000/w.wrl"})
    EXPECT_EQ(fetchWorld(u).code, URL_CANNOT_CONNECT) << u;
  EXPECT_EQ(fetchWorld("http://127.0.0.1:1/" + std::string(3000, 'a')).code, URL_CANNOT_CONNECT);
}

TEST_F(Fetch, LocalFilesInEveryFormAndEncoding) {
  std::string world = dir + "/w.wrl";
  writeFile(world, kWorld);
  for (std::string u : {"file:" + world, "file://" + world, "file://localhost" + world}) {
    Result r = fetchWorld(u);
    EXPECT_EQ(r.code, URL_OK) << u;
    EXPECT_TRUE(r.hasScene) << u;
  }
  Result missing = fetchWorld("file:" + dir + "/none.wrl");
  EXPECT_EQ(missing.code, URL_CANNOT_OPEN);
  EXPECT_EQ(missing.fetchState, URL::FETCH_STARTED);

  writeFile(dir + "/notes.txt", "just some text\n");
  EXPECT_EQ(fetchWorld("file:" + dir + "/notes.txt").code, URL_NOT_VRML);
  EXPECT_EQ(fetchWorld("").code, URL_NOT_VRML);
  EXPECT_EQ(fetchWorld("ftp://h/w.wrl").code, URL_UNKNOWN_PROTOCOL);

  mkfifo((dir + "/fifo.wrl").c_str(), 0600);
  EXPECT_EQ(fetchWorld("file:" + dir + "/fifo.wrl").code, URL_CANNOT_OPEN);

  writeGzip(dir + "/w.wrl.gz", kWorld);
  Result gz = fetchWorld("file:" + dir + "/w.wrl.gz");
  EXPECT_EQ(gz.code, URL_OK);
  EXPECT_TRUE(gz.hasScene);

  writeFile(dir + "/bad.wrl.gz", "not gzip data at all");
  EXPECT_EQ(fetchWorld("file:" + dir + "/bad.wrl.gz").code, URL_UNREADABLE_DATA);
  EXPECT_EQ(countTempFiles(dir), 0);
}

// While a completion hook is set, the end of a fetch goes to it, not to
// the fetch-done callback, which runs when the hook's owner hands the
// result on. A world too large to read in one turn (read a slice at a
// time from the loop) completes once it has been read.
TEST_F(Fetch, ACompletionHookStandsBetweenTheEndAndTheCallback) {
  std::string text = "#VRML V1.0 ascii\nSeparator {\n";
  for (int i = 0; i < 150000; i++) text += "Info { string \"i\" }\n";
  text += "Cube { }\n}\n";
  writeFile(dir + "/large.wrl", text);
  struct Hooked {
    int calls = 0;
    UrlFetchErrorCode code = URL_UNKNOWN_ERROR;
    bool hadScene = false;
  } hooked;
  Result own;
  VrmlURL *u = new VrmlURL(SbString(("file:" + dir + "/large.wrl").c_str()));
  u->setFetchDoneCallback(doneCB, &own);
  u->setCompletionHook(
      [](URL *url, void *data, UrlFetchErrorCode code) {
        Hooked *h = static_cast<Hooked *>(data);
        h->calls++;
        h->code = code;
        h->hadScene = static_cast<VrmlURL *>(url)->scene != nullptr;
      },
      &hooked);
  u->fetch();
  ASSERT_TRUE(runLoopUntil([&] { return hooked.calls > 0; }));
  EXPECT_EQ(hooked.calls, 1);
  EXPECT_EQ(hooked.code, URL_OK);
  EXPECT_TRUE(hooked.hadScene) << "completes once read";
  EXPECT_FALSE(own.called);
  u->setCompletionHook(nullptr, nullptr);
  u->reportFetchDone(URL_OK);
  EXPECT_TRUE(own.called);
  EXPECT_TRUE(own.hasShape);
  EXPECT_EQ(hooked.calls, 1);
  u->destroy();
}

TEST_F(Fetch, TemporaryDirectoryWithShellCharactersRunsNothing) {
  std::string odd = dir + "/t;touch x";
  ASSERT_EQ(mkdir(odd.c_str(), 0700), 0);
  env().prefs->tmpDir = odd.c_str();
  writeGzip(dir + "/w.wrl.gz", kWorld);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  Result r = fetchWorld("file:" + dir + "/w.wrl.gz");
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(r.code, URL_OK);
  EXPECT_TRUE(r.hasScene);
  EXPECT_NE(access((dir + "/x").c_str(), F_OK), 0);
  EXPECT_EQ(countTempFiles(odd), 0);
}

TEST_F(Fetch, UrlTextIsCleanedAndFragmentSplit) {
  VrmlURL *u = new VrmlURL(SbString(" http://h/ a.wrl#View 1\nrest"));
  EXPECT_STREQ(u->urlString.getString(), "http://h/a.wrl");
  EXPECT_STREQ(u->cameraName.getString(), "View1");
  URL *c = u->copy();
  EXPECT_STREQ(c->urlString.getString(), "http://h/a.wrl");
  EXPECT_EQ(c->cameraName.getLength(), 0);
  c->destroy();
  u->destroy();
}

TEST(FetchParts, ParseHttpInfo) {
  struct Case {
    const char *text, *host;
    int port;
    const char *path;
  } cases[] = {
      {"h.example:8080/x/y.wrl", "h.example", 8080, "/x/y.wrl"},
      {"h.example", "h.example", 80, "/"},
      {"h.example/", "h.example", 80, "/"},
      {"h:1081", "h", 1081, "/"},
  };
  for (const Case &c : cases) {
    SbString host, path;
    int port = 0;
    URL::parseHttpInfo(c.text, host, port, path);
    EXPECT_STREQ(host.getString(), c.host) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
    EXPECT_STREQ(path.getString(), c.path) << c.text;
  }
}

TEST(FetchParts, MimeHeaderFields) {
  struct Case {
    const char *text;
    int status;
    const char *type, *encoding;
    int length;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\nContent-Type: x-world/x-vrml\r\nContent-Length: 12\r\n\r\n", 200, "x-world/x-vrml", "", 12},
      // No length given (-1) is not a length of 0.
      {"HTTP/1.0 200 OK\r\ncontent-type: a/b\r\ncontent-encoding: x-gzip\r\n\r\n", 200, "a/b", "x-gzip", -1},
      {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", 200, "text/plain", "", 0},
      {"HTTP/1.0 200 OK\r\nContent-Length: none\r\n\r\n", 200, "text/plain", "", -1},
      {"HTTP/1.0 200 OK\r\nContent-Length: 99999999999\r\n\r\n", 200, "text/plain", "", 2147483647},
      {"HTTP/1.0 200 OK\r\nContent-Type : a/b\r\n\r\n", 200, "text/plain", "", -1},
      {"HTTP/1.0 404 Not Found\r\nContent-Type:\r\n  a/c\r\n\r\n", 404, "a/c", "", -1},
      {"junk line\r\nContent-Type: a/d x\r\n\r\n", -1, "a/d", "", -1},
  };
  for (const Case &c : cases) {
    MimeHeader h;
    std::string data = std::string(c.text) + "BODY";
    int remaining = 0;
    h.process(data.data(), static_cast<unsigned>(data.size()), remaining);
    EXPECT_EQ(remaining, 4) << c.text;
    EXPECT_EQ(h.status, c.status) << c.text;
    EXPECT_STREQ(h.contentType.getString(), c.type) << c.text;
    EXPECT_STREQ(h.contentEncoding.getString(), c.encoding) << c.text;
    EXPECT_EQ(h.contentLength, c.length) << c.text;
  }
  // A header ending exactly at the end of one read.
  MimeHeader h;
  std::string head = "HTTP/1.0 200 OK\r\n\r\n";
  int remaining = 0;
  h.process(head.data(), static_cast<unsigned>(head.size()), remaining);
  EXPECT_EQ(remaining, -1);
  h.process("abc", 3, remaining);
  EXPECT_EQ(remaining, 3);
}

TEST(FetchParts, MimeTypesAndMailcapTables) {
  struct Case {
    const char *name;
    const char *encoding;
    bool found;
  } cases[] = {
      {"a.wrl.gz", "x-gzip", true},    {"a.gz", "x-gzip", false}, {"a.wrz", "x-gzip", true}, {"a.html", "", false},
      {"a.wrl.Z", "x-compress", true}, {"a.GZ", "", false},       {".gz", "x-gzip", false},  {"plain", "", false},
  };
  MimeTypes types;
  for (const Case &c : cases) {
    SbString type, enc;
    EXPECT_EQ(types.find(c.name, type, enc) != 0, c.found) << c.name;
    EXPECT_STREQ(type.getString(), "x-world/x-vrml") << c.name;
    EXPECT_STREQ(enc.getString(), c.encoding) << c.name;
  }
  Mailcap caps;
  ASSERT_NE(caps.find("x-gzip"), nullptr);
  EXPECT_STREQ(caps.find("x-gzip")->getCommand("/tmp/GMWRLa.gz", "/tmp/GMWRLa").getString(),
               "gzip -c -d /tmp/GMWRLa.gz > /tmp/GMWRLa");
  EXPECT_STREQ(MailcapEntry::addStringToCommand("a %d %s", "X").getString(), "a %d X");
  EXPECT_EQ(caps.find("x-unknown"), nullptr);
  EXPECT_FALSE(caps.runMailcap("x-unknown", 0, 1));
  // An HTTP reply's names of the same encodings.
  EXPECT_EQ(caps.find("gzip"), caps.find("x-gzip"));
  EXPECT_EQ(caps.find("Compress"), caps.find("x-compress"));
  EXPECT_EQ(caps.find("unknown"), nullptr);
  EXPECT_EQ(caps.find(""), nullptr);
}

TEST(FetchParts, CompressDecoderRuns) {
  std::string dir = makeTempDir();
  std::string plain = dir + "/GMWRLtest";
  writeFile(plain, kWorld);
  pid_t pid = fork();
  if (pid == 0) {
    execlp("compress", "compress", "-f", plain.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Decoded from one descriptor into another (the input read from its
  // start, wherever it stood), with no file name on the decoder's command.
  const int in = open((plain + ".Z").c_str(), O_RDONLY);
  const int out = open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(in, 0);
  ASSERT_GE(out, 0);
  lseek(in, 5, SEEK_SET);
  Mailcap caps;
  EXPECT_TRUE(caps.runMailcap("x-compress", in, out));
  close(in);
  close(out);
  EXPECT_EQ(readFile(plain), kWorld);
  unlink(plain.c_str());
  unlink((plain + ".Z").c_str());
  rmdir(dir.c_str());
}

TEST(FetchPreferences, DefaultsFileTmpdirAndParsing) {
  FetchEnv &e = env();
  std::string file = e.home + "/.glimmora-preferences";
  // The first construction wrote the defaults: the home document is the
  // home world under the prefix the program is built for.
  EXPECT_EQ(readFile(file),
            "SHOW_TOOLBAR:\t\tTrue\nSHOW_LOCATION:\t\tTrue\nSHOW_HOT_LINKS:\t\tFalse\n"
            "SHOW_DASHBOARD:\t\tTrue\nJUMP_CUTS:\t\tFalse\nDEGRADE_DURING_MOVES:\tTrue\n"
            "HOME_DOCUMENT:\t\tfile:" GLIMMORA_HOME_WORLD
            "\n"
            "TMPDIR:\t\t\t" +
                e.envTmp + "\nSOCKS_HOST:\n" + "HTTP_PROXY:\n");
  // Child processes see TMPDIR empty.
  ASSERT_NE(getenv("TMPDIR"), nullptr);
  EXPECT_STREQ(getenv("TMPDIR"), "");
  EXPECT_STREQ(Preferences::originalTmpDir.getString(), e.envTmp.c_str());

  std::string saved = readFile(file);
  writeFile(file, "SHOW_TOOLBAR:\t\tTrue\nJUMP_CUTS:\t\ttrue\nSOCKS_HOST:\th:1081\n" + std::string(600, 'k') + " " +
                      std::string(700, 'v') + "\nHOME_DOCUMENT:\t\tfile:/a b\nTMPDIR:\nHTTP_PROXY:\n");
  Preferences p;
  EXPECT_EQ(p.showToolbar, 1);
  EXPECT_EQ(p.jumpCuts, 0);
  EXPECT_STREQ(p.socksServer.getString(), "h");
  EXPECT_EQ(p.socksServerPort, 1081);
  EXPECT_STREQ(p.homeDocument.getString(), "file:/a");
  EXPECT_STREQ(p.tmpDir.getString(), e.envTmp.c_str());
  EXPECT_EQ(p.httpProxy.getLength(), 0);
  p.showHotLinks = 1;
  p.saveOptions();
  Preferences q;
  EXPECT_EQ(q.showHotLinks, 1);
  EXPECT_STREQ(q.socksServer.getString(), "h");
  writeFile(file, saved);
}

// What a child process made of the preferences file in home: it builds
// the preferences twice and, when save is set, saves the options, with its
// standard error in errPath. Its exit status: 1 when jump cuts came on, 0 when not; -1 when
// it did not end within 20 s (a start-up that hangs).
int preferencesChild(const std::string &home, const std::string &errPath, bool save) {
  pid_t pid = fork();
  if (pid == 0) {
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) dup2(err, 2);
    setenv("HOME", home.c_str(), 1);
    Preferences first;
    Preferences second;
    if (save) first.saveOptions();
    _exit(first.jumpCuts && second.jumpCuts ? 1 : 0);
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return -1;
    }
    usleep(10000);  // poll: the child's end, under a deadline
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A preferences file that is there but cannot be read (a dangling link, a
// loop of links, a FIFO, a link to /dev/zero, a directory, a file without
// permission) is left exactly as it is, also by Save Options, said once on
// standard error, and start-up goes on with the defaults at once; only
// where there is nothing at all are the defaults written. A link to a good file is read through
// and stays a link, and no more than the first 64 KB of a file are read.
TEST(FetchPreferences, AFileThatCannotBeReadIsLeftAsItIs) {
  const std::string kUser = "JUMP_CUTS:\t\tTrue\nHOME_DOCUMENT:\t\thttp://mine/home.wrl\nHTTP_PROXY:\t\tproxy:3128\n";
  struct Case {
    const char *name;
    std::function<void(const std::string &dir, const std::string &file)> make;
    bool unreadable;  // said on standard error
    int jumpCuts;
  };
  const bool root = geteuid() == 0;  // root reads a file of mode 000
  const std::vector<Case> cases = {
      {"dangling link", [](const std::string &d, const std::string &f) { symlink((d + "/gone").c_str(), f.c_str()); },
       true, 0},
      {"loop of links",
       [](const std::string &d, const std::string &f) {
         symlink(f.c_str(), (d + "/other").c_str());
         symlink((d + "/other").c_str(), f.c_str());
       },
       true, 0},
      {"FIFO", [](const std::string &, const std::string &f) { mkfifo(f.c_str(), 0600); }, true, 0},
      {"link to /dev/zero", [](const std::string &, const std::string &f) { symlink("/dev/zero", f.c_str()); }, true,
       0},
      {"directory", [](const std::string &, const std::string &f) { mkdir(f.c_str(), 0700); }, true, 0},
      {"mode 000",
       [&](const std::string &, const std::string &f) {
         writeFile(f, kUser);
         chmod(f.c_str(), 0);
       },
       !root, root ? 1 : 0},
      {"link to a good file",
       [&](const std::string &d, const std::string &f) {
         writeFile(d + "/real", kUser);
         symlink((d + "/real").c_str(), f.c_str());
       },
       false, 1},
      {"a setting past 64 KB",
       [](const std::string &, const std::string &f) {
         writeFile(f, std::string(70000, '#') + "\nJUMP_CUTS:\t\tTrue\n");
       },
       false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = makeTempDir();
    const std::string file = dir + "/.glimmora-preferences";
    c.make(dir, file);
    struct stat before;
    ASSERT_EQ(lstat(file.c_str(), &before), 0);
    char target[4096] = "";
    readlink(file.c_str(), target, sizeof target - 1);
    const std::string contents = S_ISREG(before.st_mode) ? (chmod(file.c_str(), 0600), readFile(file)) : "";
    if (S_ISREG(before.st_mode)) chmod(file.c_str(), before.st_mode & 07777);

    EXPECT_EQ(preferencesChild(dir, dir + "/err", c.unreadable), c.jumpCuts);
    struct stat after;
    ASSERT_EQ(lstat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    char now[4096] = "";
    readlink(file.c_str(), now, sizeof now - 1);
    EXPECT_STREQ(now, target);
    if (S_ISREG(before.st_mode)) {
      chmod(file.c_str(), 0600);
      EXPECT_EQ(readFile(file), contents);
    }
    if (S_ISLNK(before.st_mode) && strcmp(target, "/dev/zero") != 0 && access(file.c_str(), F_OK) == 0) {
      EXPECT_EQ(readFile(file), kUser);
    }
    const std::string said = readFile(dir + "/err");
    size_t count = 0;
    for (size_t at = said.find("Cannot read preferences file"); at != std::string::npos;
         at = said.find("Cannot read preferences file", at + 1))
      count++;
    EXPECT_EQ(count, c.unreadable ? 1u : 0u) << said;
    if (c.unreadable) {
      EXPECT_NE(said.find(file), std::string::npos) << said;
    }
  }
  // Nothing there at all: the defaults are written.
  const std::string dir = makeTempDir();
  EXPECT_EQ(preferencesChild(dir, dir + "/err", false), 0);
  EXPECT_EQ(readFile(dir + "/.glimmora-preferences").rfind("SHOW_TOOLBAR:\t\tTrue\n", 0), 0u);
  EXPECT_EQ(readFile(dir + "/err"), "");
}

// tinyproxy on a free loopback port, started from a private configuration
// and stopped by its pid.
struct TinyProxy : LoopbackDaemon {
  explicit TinyProxy(const std::string &dir) {
    std::string conf = dir + "/tinyproxy.conf";
    std::string user = getuid() == 0 ? "User nobody\nGroup nogroup\n" : "";
    writeFile(conf, user + "Port " + std::to_string(port) +
                        "\nListen 127.0.0.1\nTimeout 10\nMaxClients 4\nAllow 127.0.0.1\nLogLevel Critical\n");
    start({"tinyproxy", "-d", "-c", conf});
  }
};

TEST_F(Fetch, WorldArrivesThroughHttpProxy) {
  chmod(dir.c_str(), 0755);
  TinyProxy proxy(dir);
  ASSERT_TRUE(proxy.ready) << "tinyproxy did not start (scripts/setup.sh installs it)";
  TestServer server({reply("200 OK\r\nContent-Type: x-world/x-vrml", kWorld)}, dir + "/log");
  URL::readTimeoutMs = 20000;  // a stuck proxy fails the test instead of hanging it
  env().prefs->httpProxy = "127.0.0.1";
  env().prefs->httpProxyPort = proxy.port;
  Result r = fetchWorld("http://127.0.0.1:" + std::to_string(server.port) + "/w.wrl");
  env().prefs->httpProxy = "";
  EXPECT_EQ(r.code, URL_OK);
  EXPECT_TRUE(r.hasScene);
  std::string req = server.requests();
  EXPECT_EQ(req.rfind("GET /w.wrl HTTP/1.", 0), 0u) << req;
  EXPECT_NE(req.find("Via:"), std::string::npos) << req;
}

// A server the proxy cannot reach (a closed port) is said as it is when
// fetched directly: the connection could not be made.
TEST_F(Fetch, AServerTheProxyCannotReachCannotBeConnectedTo) {
  chmod(dir.c_str(), 0755);
  TinyProxy proxy(dir);
  ASSERT_TRUE(proxy.ready) << "tinyproxy did not start (scripts/setup.sh installs it)";
  URL::readTimeoutMs = 20000;  // a stuck proxy fails the test instead of hanging it
  const std::string closed = "http://127.0.0.1:1/w.wrl";
  EXPECT_EQ(fetchWorld(closed).code, URL_CANNOT_CONNECT);
  env().prefs->httpProxy = "127.0.0.1";
  env().prefs->httpProxyPort = proxy.port;
  Result r = fetchWorld(closed);
  env().prefs->httpProxy = "";
  EXPECT_EQ(r.code, URL_CANNOT_CONNECT);
}

}  // namespace

namespace {

struct TextureResult {
  bool called = false;
  bool calledInsideFetch = false;
  UrlFetchErrorCode code = URL_OK;
  std::vector<int> pixels;
  int width = 0, height = 0, components = 0;
};

void textureDoneCB(URL *url, void *data, UrlFetchErrorCode code) {
  TextureResult *r = static_cast<TextureResult *>(data);
  TextureURL *t = static_cast<TextureURL *>(url);
  r->called = true;
  r->calledInsideFetch = insideFetch;
  r->code = code;
  r->width = t->imageSize[0];
  r->height = t->imageSize[1];
  r->components = t->numComponents;
  if (t->imageBytes != nullptr)
    r->pixels.assign(t->imageBytes, t->imageBytes + size_t(r->width) * size_t(r->height) * size_t(r->components));
}

TextureResult fetchTexture(const std::string &url, VrmlTexture2 *node) {
  TextureResult r;
  TextureURL *u = new TextureURL(SbString(url.c_str()), node);
  EXPECT_EQ(u->urlKind, URL::TEXTURE_URL);
  u->setFetchDoneCallback(textureDoneCB, &r);
  fetchAndWait(u, r.called);
  u->destroy();
  return r;
}

TEST_F(Fetch, TextureFilesBecomePixels) {
  VrmlTexture2 *node = new VrmlTexture2;
  node->ref();
  GifSpec s;
  s.width = 2, s.height = 1, s.globalTable = {255, 0, 0, 0, 0, 255}, s.indices = {0, 1};
  writeBytes(dir + "/t.gif", makeGif(s));
  writeGzip(dir + "/empty.rgb.gz", std::string());
  writeFile(dir + "/bad.gif.gz", "not gzip data at all");
  ASSERT_TRUE(writeRgb(dir + "/g.rgb", 2, 2, 1, [](int x, int y, int) { return 50 * y + x; }));
  writeGzip(dir + "/g.rgb.gz", readFile(dir + "/g.rgb"));
  writeFile(dir + "/notes.txt", "no picture here\n");

  TextureResult gif = fetchTexture("file:" + dir + "/t.gif", node);
  EXPECT_TRUE(gif.called);
  EXPECT_FALSE(gif.calledInsideFetch);
  EXPECT_EQ(gif.code, URL_OK);
  EXPECT_EQ(gif.width, 2);
  EXPECT_EQ(gif.height, 1);
  EXPECT_EQ(gif.components, 3);
  EXPECT_EQ(gif.pixels, (std::vector<int>{255, 0, 0, 0, 0, 255}));

  TextureResult gz = fetchTexture("file:" + dir + "/g.rgb.gz", node);
  EXPECT_EQ(gz.code, URL_OK);
  EXPECT_EQ(gz.components, 1);
  EXPECT_EQ(gz.pixels, (std::vector<int>{0, 1, 50, 51}));

  for (const char *bad : {"/notes.txt", "/empty.rgb.gz", "/bad.gif.gz", "/none.gif"}) {
    TextureResult r = fetchTexture("file:" + dir + bad, node);
    EXPECT_TRUE(r.called) << bad;
    EXPECT_EQ(r.code, std::string(bad) == "/none.gif" ? URL_CANNOT_OPEN : URL_UNKNOWN_ERROR) << bad;
    EXPECT_TRUE(r.pixels.empty()) << bad;
  }
  EXPECT_EQ(countTempFiles(dir), 0);
  EXPECT_EQ(node->getRefCount(), 1) << "each fetch released the node";
  node->unref();
}

// A texture from a server: whole, it becomes pixels; cut off before the
// length its header announced, it is an error and no picture, even where
// the part that came would still decode.
TEST_F(Fetch, ServedTextureCutOffShortIsNoPicture) {
  VrmlTexture2 *node = new VrmlTexture2;
  node->ref();
  ASSERT_TRUE(writeRgb(dir + "/g.rgb", 4, 4, 1, [](int x, int y, int) { return 10 * y + x; }));
  const std::string rgb = readFile(dir + "/g.rgb");
  const std::string head = "200 OK\r\nContent-Type: image/x-rgb\r\nContent-Length: ";
  struct Case {
    std::string reply;
    UrlFetchErrorCode code;
    size_t pixels;
  } cases[] = {
      {ScriptedHttpServer::reply(head + std::to_string(rgb.size()), rgb), URL_OK, 16},
      {ScriptedHttpServer::reply(head + std::to_string(rgb.size() + 512), rgb), URL_REPLY_CUT, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.reply.substr(0, 70));
    TestServer server({c.reply}, dir + "/log");
    TextureResult r = fetchTexture("http://127.0.0.1:" + std::to_string(server.port) + "/g.rgb", node);
    EXPECT_TRUE(r.called);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.pixels.size(), c.pixels);
  }
  EXPECT_EQ(countTempFiles(dir), 0);
  node->unref();
}

}  // namespace
