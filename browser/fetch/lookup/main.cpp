// The glimmora-lookup program: looks one host name up with the system's
// resolver for the browser, which runs it for each name (systemHostLookup)
// so that a lookup it gives up (its world left, its time over) can be
// ended with its process, however long the name service keeps it.
//
//   glimmora-lookup NAME [PARENT]
//
// Prints the IPv4 addresses of NAME, one a line in dotted form, in the
// resolver's order (at most 64). Exit status 0: found; 1: the name service
// says there is no such name (or it has no IPv4 address); 2: the name
// service failed, or the command was wrong. With PARENT (the process id of
// the program that started it), it ends as soon as that program does,
// however it ends, and at once if it has ended already.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv) {
  if (argc != 2 && argc != 3) return 2;
  if (argc == 3) {
    char *end = nullptr;
    errno = 0;
    const long parent = strtol(argv[2], &end, 10);
    if (errno != 0 || end == argv[2] || *end != '\0' || parent <= 1) return 2;
    // Killed with its parent; a parent gone before this took hold has left
    // it to another (a lookup nobody waits for any more).
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != static_cast<pid_t>(parent)) return 2;
  }
  struct addrinfo hints;
  memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo *list = nullptr;
  const int e = getaddrinfo(argv[1], nullptr, &hints, &list);
  if (e == EAI_NONAME || e == EAI_NODATA || e == EAI_ADDRFAMILY) return 1;
  if (e != 0 || list == nullptr) return 2;
  int printed = 0;
  for (struct addrinfo *a = list; a != nullptr && printed < 64; a = a->ai_next) {
    char text[INET_ADDRSTRLEN];
    const struct in_addr *address = &reinterpret_cast<const struct sockaddr_in *>(a->ai_addr)->sin_addr;
    if (a->ai_family != AF_INET || inet_ntop(AF_INET, address, text, sizeof text) == nullptr) continue;
    printf("%s\n", text);
    printed++;
  }
  freeaddrinfo(list);
  if (fflush(stdout) != 0) return 2;
  return printed > 0 ? 0 : 1;
}
