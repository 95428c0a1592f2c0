// Children a test starts (private X servers, HTTP, proxy and SOCKS servers,
// the programs under test) are stopped by their process ids even when the
// test program itself crashes, times out or is killed with SIGKILL.
//
// The first child watched starts a watchdog: a process of its own session,
// not a child of the test program, that holds one end of a socket whose
// other end only the test program holds. Each watched child gets a process
// group of its own, and its id (with its start time) is sent to the
// watchdog. When the test program ends in any way its end of the socket
// closes; the watchdog then kills, with SIGKILL, every watched group that
// is still there (a group whose leader's id now names another process is
// left alone), and exits.
//
//   pid_t pid = fork();
//   if (pid == 0) { glimmora_test::childAfterFork(); ...; execv(...); }
//   glimmora_test::watchChild(pid);
#pragma once

#include <sys/types.h>

namespace glimmora_test {

// In the child, right after fork: a process group of its own, and the
// watchdog's socket closed (it is closed on exec anyway; this matters for
// children that serve without exec).
void childAfterFork();

// In the test program, after fork: the child and its process group are
// killed when the test program ends. False when no watchdog could be
// started (the child then runs unwatched).
bool watchChild(pid_t pid);

// The watchdog's process id (for tests of the watchdog), or -1.
pid_t watchdogPid();

}  // namespace glimmora_test
