// A 64 MiB HTTP body from a loopback server into a world's temporary file,
// fetched from an Xt event loop a read per callback, as the browser runs
// it: bytes per second, and the ratio to a plain socket read loop over the
// same server in the same run (near 1 when the fetch adds little to the
// copy).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "LoopbackSocket.h"
#include "Preferences.h"
#include "SoDB.h"
#include "VrmlURL.h"

#include <X11/Intrinsic.h>  // after the other headers: its macros clash with them

namespace {

const size_t kBody = 64u << 20;

// Serves the same reply to every connection until killed.
struct Server {
  Server() {
    int s = bindLoopback(port, 4);
    pid = fork();
    if (pid == 0) {
      std::string head = "HTTP/1.0 200 OK\r\nContent-Type: x-world/x-vrml\r\n\r\n#VRML V1.0 ascii\n";
      std::vector<char> body(kBody - 17, '#');
      for (;;) {
        int c = accept(s, nullptr, nullptr);
        if (c < 0) _exit(0);
        char buf[4096];
        ssize_t got = read(c, buf, sizeof buf);
        (void)got;
        if (write(c, head.data(), head.size()) < 0) _exit(1);
        writeAllTo(c, body.data(), body.size());
        close(c);
      }
    }
    close(s);
  }
  ~Server() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  int port = 0;
  pid_t pid = -1;
};

// Stops after the transfer: what is timed is the copy into the temporary file.
class TransferOnly : public VrmlURL {
 public:
  explicit TransferOnly(const SbString &u) : VrmlURL(u) {}

 protected:
  SbBool finishData() override {
    if (tempFd >= 0) close(tempFd);
    tempFd = -1;
    return errorCode == URL_OK;
  }
};

void doneCB(URL *, void *data, UrlFetchErrorCode code) { *static_cast<int *>(data) = code; }

double plainReadSeconds(int port) {
  auto t0 = std::chrono::steady_clock::now();
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
  const char req[] = "GET /big.wrl HTTP/1.0\r\n\r\n";
  if (write(s, req, sizeof req - 1) < 0) abort();
  std::vector<char> buf(524288);
  size_t total = 0;
  for (ssize_t n; (n = read(s, buf.data(), buf.size())) > 0;) total += static_cast<size_t>(n);
  close(s);
  benchmark::DoNotOptimize(total);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The fetch, from an Xt event loop of its own.
double fetchSeconds(int port) {
  static XtAppContext ctx = nullptr;
  if (ctx == nullptr) {
    XtToolkitInitialize();
    ctx = XtCreateApplicationContext();
  }
  URL::appContext = ctx;
  auto t0 = std::chrono::steady_clock::now();
  int code = -1;
  TransferOnly *u = new TransferOnly(SbString(("http://127.0.0.1:" + std::to_string(port) + "/big.wrl").c_str()));
  u->setFetchDoneCallback(doneCB, &code);
  u->fetch();
  while (code < 0) XtAppProcessEvent(ctx, XtIMTimer | XtIMAlternateInput);
  u->destroy();
  URL::appContext = nullptr;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_HttpBodyIntoTempFile(benchmark::State &st) {
  SoDB::init();
  char home[] = "/tmp/gmbenchXXXXXX";
  if (mkdtemp(home) == nullptr) abort();
  setenv("HOME", home, 1);  // the preferences file goes there, not into the user's home
  static Preferences prefs;
  prefs.tmpDir = "/tmp";
  URL::preferences = &prefs;
  Server server;
  double plain = 0, fetch = 0;
  for (auto _ : st) {
    plain = plainReadSeconds(server.port);
    fetch = fetchSeconds(server.port);
  }
  std::string file = std::string(home) + "/.glimmora-preferences";
  unlink(file.c_str());
  rmdir(home);
  st.counters["fetch_MB_per_s"] = double(kBody) / fetch / 1e6;
  st.counters["plain_MB_per_s"] = double(kBody) / plain / 1e6;
  st.counters["ratio_fetch_to_plain"] = plain / fetch;
}
BENCHMARK(BM_HttpBodyIntoTempFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
