#ifndef GLIMMORA_TESTS_SCRIPTEDHTTPSERVER_H
#define GLIMMORA_TESTS_SCRIPTEDHTTPSERVER_H

// A loopback HTTP server in a child process (127.0.0.1 or another loopback
// address, a free port,
// stopped by its PID). It answers one connection at a time: by path when
// routes are given (an unknown path gets 404), else with the next
// scripted reply (an empty reply: never answers). Each request is appended
// to a log file; a connection that was already waiting when the previous
// one was accepted is logged as "OVERLAP".
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ChildWatch.h"
#include "LoopbackSocket.h"
#include "TestFiles.h"

class ScriptedHttpServer {
 public:
  ScriptedHttpServer(std::vector<std::string> replies, const std::string &logPath,
                     std::map<std::string, std::string> routes = {}, uint32_t address = INADDR_LOOPBACK)
      : log(logPath) {
    int s = bindLoopback(port, 16, address);
    pid = fork();
    if (pid == 0) {
      glimmora_test::childAfterFork();
      for (size_t i = 0;; ++i) {
        int c = accept(s, nullptr, nullptr);
        if (c < 0) _exit(0);
        std::string req;
        char buf[4096];
        while (req.find("\r\n\r\n") == std::string::npos) {
          ssize_t n = read(c, buf, sizeof buf);
          if (n <= 0) break;
          req.append(buf, static_cast<size_t>(n));
        }
        struct pollfd waiting = {s, POLLIN, 0};
        const bool overlap = poll(&waiting, 1, 0) > 0;
        FILE *f = fopen(log.c_str(), "ab");
        if (f != nullptr) {
          if (overlap) fputs("OVERLAP\n", f);
          fwrite(req.data(), 1, req.size(), f);
          fclose(f);
        }
        std::string reply;
        if (!routes.empty()) {
          std::string path;
          size_t sp = req.find(' ');
          if (sp != std::string::npos) path = req.substr(sp + 1, req.find(' ', sp + 1) - sp - 1);
          auto it = routes.find(path);
          reply = it != routes.end() ? it->second : "HTTP/1.0 404 Not Found\r\n\r\n";
        } else {
          reply = replies[i < replies.size() ? i : replies.size() - 1];
        }
        if (reply.empty()) {
          pause();  // never answers
          _exit(0);
        }
        writeAllTo(c, reply.data(), reply.size());
        close(c);
      }
    }
    glimmora_test::watchChild(pid);
    close(s);
  }
  ~ScriptedHttpServer() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  ScriptedHttpServer(const ScriptedHttpServer &) = delete;
  ScriptedHttpServer &operator=(const ScriptedHttpServer &) = delete;

  std::string requests() const { return glimmora_test::readFile(log); }
  std::string url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

  // An HTTP/1.0 reply with the given status line rest and header lines.
  static std::string reply(const std::string &head, const std::string &body) {
    return "HTTP/1.0 " + head + "\r\n\r\n" + body;
  }
  static std::string world(const std::string &body) { return reply("200 OK\r\nContent-Type: x-world/x-vrml", body); }

  int port = 0;
  pid_t pid = -1;
  std::string log;
};

#endif
