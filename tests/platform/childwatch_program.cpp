// A test program cut short: starts a private Xvfb, a scripted HTTP server,
// tinyproxy and danted through the helpers every test uses, prints their
// process ids and the watchdog's ("NAME PID" a line, then "ready"), and
// waits to be killed.
//   childwatch_program DIR     (DIR: where the servers' files go)
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ChildWatch.h"
#include "FetchTestSupport.h"
#include "TestFiles.h"
#include "XvfbServer.h"

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  chmod(dir.c_str(), 0755);  // tinyproxy and danted may run as nobody
  glimmora_test::XvfbServer xvfb;
  if (!xvfb.start()) {
    fprintf(stderr, "cannot start Xvfb: %s\n", xvfb.error().c_str());
    return 1;
  }
  ScriptedHttpServer http({"HTTP/1.0 200 OK\r\n\r\n"}, dir + "/http.log");
  fetch_test::LoopbackDaemon proxy;
  const std::string user = getuid() == 0 ? "User nobody\nGroup nogroup\n" : "";
  glimmora_test::writeFile(dir + "/tinyproxy.conf", user + "Port " + std::to_string(proxy.port) +
                                                        "\nListen 127.0.0.1\nAllow 127.0.0.1\nLogLevel Critical\n");
  proxy.start({"tinyproxy", "-d", "-c", dir + "/tinyproxy.conf"});
  fetch_test::LoopbackDaemon socks;
  const std::string users = getuid() == 0 ? "user.privileged: root\nuser.unprivileged: nobody\n" : "";
  glimmora_test::writeFile(dir + "/danted.conf",
                           "logoutput: stderr\ninternal: 127.0.0.1 port = " + std::to_string(socks.port) +
                               "\nexternal: 127.0.0.1\nclientmethod: none\nsocksmethod: none\n" + users +
                               "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n");
  socks.start({"danted", "-f", dir + "/danted.conf", "-p", dir + "/danted.pid", "-N", "1"}, dir + "/danted.log");
  printf("xvfb %d\nhttp %d\n", static_cast<int>(xvfb.pid()), static_cast<int>(http.pid));
  if (proxy.ready) printf("tinyproxy %d\n", static_cast<int>(proxy.pid));
  if (socks.ready) printf("danted %d\n", static_cast<int>(socks.pid));
  printf("watchdog %d\nready\n", static_cast<int>(glimmora_test::watchdogPid()));
  fflush(stdout);
  for (;;) pause();
}
