#ifndef GLIMMORA_TESTS_LOOPBACKSOCKET_H
#define GLIMMORA_TESTS_LOOPBACKSOCKET_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

// A TCP socket bound to a free port on 127.0.0.1, or another loopback
// address (listening when backlog > 0); port receives the port number.
inline int bindLoopback(int &port, int backlog, uint32_t address = INADDR_LOOPBACK) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  struct sockaddr_in a;
  memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(address);
  bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
  port = ntohs(a.sin_port);
  if (backlog > 0) listen(s, backlog);
  return s;
}

// Writes all of data unless the peer goes away.
inline void writeAllTo(int fd, const char *data, size_t size) {
  size_t sent = 0;
  while (sent < size) {
    ssize_t n = write(fd, data + sent, size - sent);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
}

#endif
