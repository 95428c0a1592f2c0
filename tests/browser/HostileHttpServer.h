#ifndef GLIMMORA_TESTS_HOSTILEHTTPSERVER_H
#define GLIMMORA_TESTS_HOSTILEHTTPSERVER_H

// A loopback HTTP server (127.0.0.1, a free port) in a child process that
// answers each connection with a function of the request's path: the
// function writes whatever it likes to the connection (a reply, nothing, a
// reply one byte at a time...). Connections are served one after another,
// or each by a process of its own when the server is concurrent; every
// request line is appended to a log file. Stopped by its PID (with the
// processes of its connections) when the object goes, and in any case
// after lifeSeconds.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "ChildWatch.h"
#include "LoopbackSocket.h"
#include "TestFiles.h"

class HostileHttpServer {
 public:
  using Answer = std::function<void(int fd, const std::string &path)>;

  HostileHttpServer(const std::string &logPath, Answer answer, int lifeSeconds = 300, bool concurrent = false)
      : log(logPath) {
    int s = bindLoopback(port, 64);
    pid = fork();
    if (pid == 0) {
      glimmora_test::childAfterFork();
      alarm(static_cast<unsigned>(lifeSeconds));
      signal(SIGPIPE, SIG_IGN);
      if (concurrent) signal(SIGCHLD, SIG_IGN);  // no zombies
      for (;;) {
        int c = accept(s, nullptr, nullptr);
        if (c < 0) _exit(0);
        if (concurrent) {
          // The connection's own process, in the server's process group.
          const pid_t served = fork();
          if (served != 0) {
            close(c);
            continue;
          }
          close(s);
        }
        std::string req;
        char buf[4096];
        while (req.find("\r\n\r\n") == std::string::npos && req.size() < 65536) {
          ssize_t n = read(c, buf, sizeof buf);
          if (n <= 0) break;
          req.append(buf, static_cast<size_t>(n));
        }
        std::string path;
        size_t sp = req.find(' ');
        if (sp != std::string::npos) path = req.substr(sp + 1, req.find(' ', sp + 1) - sp - 1);
        if (FILE *f = fopen(log.c_str(), "ab")) {
          fprintf(f, "GET %s\n", path.c_str());
          fclose(f);
        }
        answer(c, path);
        close(c);
        if (concurrent) _exit(0);
      }
    }
    glimmora_test::watchChild(pid);  // stopped even if the test program is killed
    close(s);
  }
  ~HostileHttpServer() { stop(); }
  HostileHttpServer(const HostileHttpServer &) = delete;
  HostileHttpServer &operator=(const HostileHttpServer &) = delete;

  void stop() {
    if (pid > 0) {
      kill(-pid, SIGKILL);  // the server's process group: its connections' processes too
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }

  std::string requests() const { return glimmora_test::readFile(log); }
  // How many requests have come so far.
  size_t requestCount() const {
    const std::string text = requests();
    size_t n = 0;
    for (size_t at = text.find("GET "); at != std::string::npos; at = text.find("GET ", at + 1)) n++;
    return n;
  }
  std::string url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

  static void send(int fd, const std::string &text) { writeAllTo(fd, text.data(), text.size()); }
  // Sends text in pieces of size bytes, pauseMs apart (the server's pace,
  // not an ordering), over and over until count pieces are out (count 0:
  // the text once), or until the peer has closed the connection, which is
  // seen at once: true then.
  static bool trickle(int fd, const std::string &text, size_t size, int pauseMs, long count = 0) {
    const long pieces = count > 0 ? count : static_cast<long>((text.size() + size - 1) / size);
    for (long i = 0; i < pieces; i++) {
      const size_t at = (static_cast<size_t>(i) * size) % text.size();
      const std::string piece = text.substr(at, size);
      if (write(fd, piece.data(), piece.size()) <= 0) return true;
      struct pollfd p = {fd, POLLIN, 0};
      char c;
      if (poll(&p, 1, pauseMs) > 0 && read(fd, &c, 1) <= 0) return true;
    }
    return false;
  }
  // Sends text at about 600 bytes a second while the peer keeps the
  // connection; when the peer has closed it first, "closed <path>" goes
  // into the log file closedLog.
  static void at600BytesASecond(int fd, const std::string &text, const std::string &path,
                                const std::string &closedLog) {
    if (!trickle(fd, text, 60, 100)) return;
    if (FILE *f = fopen(closedLog.c_str(), "ab")) {
      fprintf(f, "closed %s\n", path.c_str());
      fclose(f);
    }
  }
  static std::string world(const std::string &body) {
    return "HTTP/1.0 200 OK\r\nContent-Type: x-world/x-vrml\r\n\r\n" + body;
  }

  int port = 0;
  pid_t pid = -1;
  std::string log;
};

// Holds a server's replies until the test lets each go: release() sends
// one byte, which one waiting answer takes. Made before the server, whose
// process inherits it.
class ReplyGate {
 public:
  ReplyGate() {
    if (pipe2(fds, O_CLOEXEC) != 0) fds[0] = fds[1] = -1;
  }
  ~ReplyGate() {
    for (int fd : fds)
      if (fd >= 0) close(fd);
  }
  ReplyGate(const ReplyGate &) = delete;
  ReplyGate &operator=(const ReplyGate &) = delete;

  void release(char what = 'y') const {
    if (write(fds[1], &what, 1) != 1) perror("ReplyGate::release");
  }
  // In the server: the byte of a release, or 0 once the peer of
  // connection c has closed it first.
  char wait(int c) const {
    for (;;) {
      struct pollfd p[2] = {{fds[0], POLLIN, 0}, {c, POLLIN, 0}};
      if (poll(p, 2, -1) < 0) continue;
      char b = 0;
      if ((p[0].revents & POLLIN) && read(fds[0], &b, 1) == 1) return b;
      if (p[1].revents != 0 && recv(c, &b, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) return 0;
    }
  }

 private:
  int fds[2] = {-1, -1};
};

#endif
