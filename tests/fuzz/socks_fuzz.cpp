// Fuzz target for the SOCKS configuration file: any bytes as the socks.conf
// the client reads, then the rules asked about a few destinations. Host
// names are answered from a small table (no name server is asked); the
// file is written group-writable, so that the client never runs a rule's
// command (it still expands it).
//
// Checked: every answer is through a server (0), direct (1) or refused
// (-1); 127.0.0.1 is always direct; a server list comes from one word of
// the file; the same bytes under another name give the same answers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Socks.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

bool tableLookup(const char *name, struct in_addr *out) {
  static const struct {
    const char *name;
    const char *address;
  } hosts[] = {{"socks", "10.0.0.1"}, {"proxy", "10.0.0.2"}, {"localhost", "127.0.0.1"}};
  for (const auto &h : hosts)
    if (strcmp(name, h.name) == 0) return inet_aton(h.address, out) != 0;
  return false;
}

std::string &directory() {
  static std::string dir;
  return dir;
}

void removeDirectory() {
  for (const char *name : {"/a.conf", "/b.conf"}) unlink((directory() + name).c_str());
  rmdir(directory().c_str());
}

void writeConfig(const std::string &path, const uint8_t *data, size_t size) {
  FILE *fp = fopen(path.c_str(), "wb");
  if (fp == nullptr) abort();
  fwrite(data, 1, size, fp);
  fclose(fp);
  chmod(path.c_str(), 0620);
}

struct Answer {
  int action;
  std::string servers;
};

Answer ask(const char *address, int port) {
  struct in_addr me = {htonl(INADDR_LOOPBACK)};
  struct sockaddr_in dst;
  memset(&dst, 0, sizeof dst);
  dst.sin_family = AF_INET;
  inet_aton(address, &dst.sin_addr);
  dst.sin_port = htons(static_cast<uint16_t>(port));
  Answer a;
  a.action = socks_check_cconf(me, dst);
  a.servers = a.action == 0 ? socks_server_list() : std::string();
  return a;
}

const struct {
  const char *address;
  int port;
} kDestinations[] = {
    {"10.1.2.3", 80}, {"192.168.4.5", 8080}, {"172.16.0.1", 1080}, {"1.2.3.4", 0}, {"255.255.255.255", 65535}};
constexpr size_t kCount = sizeof kDestinations / sizeof kDestinations[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool initialised = [] {
    char dir[] = "/tmp/gmsocksfuzzXXXXXX";
    if (mkdtemp(dir) == nullptr) abort();
    directory() = dir;
    atexit(removeDirectory);
    socks_host_lookup = tableLookup;
    return true;
  }();
  (void)initialised;
  // Two names for the same bytes: the client reads a file afresh when its
  // name changes, so every input is read (twice).
  static const std::string first = directory() + "/a.conf";
  static const std::string second = directory() + "/b.conf";
  writeConfig(first, data, size);
  writeConfig(second, data, size);
  const std::string text(reinterpret_cast<const char *>(data), size);

  Answer answers[kCount];
  socks_conf = first.c_str();
  check(ask("127.0.0.1", 80).action == 1);
  for (size_t i = 0; i < kCount; i++) {
    answers[i] = ask(kDestinations[i].address, kDestinations[i].port);
    const Answer &a = answers[i];
    check(a.action == -1 || a.action == 0 || a.action == 1);
    check(a.servers.find_first_of(" \t\n#:") == std::string::npos);
    check(a.servers.empty() || text.find(a.servers) != std::string::npos);
  }
  socks_conf = second.c_str();
  for (size_t i = 0; i < kCount; i++) {
    const Answer a = ask(kDestinations[i].address, kDestinations[i].port);
    check(a.action == answers[i].action && a.servers == answers[i].servers);
  }
  socks_conf = "/etc/socks.conf";
  return 0;
}
