#ifndef GLIMMORA_LOOKUPTASK_H
#define GLIMMORA_LOOKUPTASK_H

// Work that may wait on the name service (host names looked up, the SOCKS
// client's set-up) done on a thread of its own, so that the event loop
// never waits for it. The thread runs only the function it is given, which
// touches nothing but what it owns (what it captured); its end is told
// through a pipe the loop watches. A task given up before its end (the
// transfer was stopped, or took too long, or its world was left) lets its
// thread finish on its own: whatever the thread still uses lives until
// then, and nothing it does reaches the loop any more.
//
// At most maxThreads threads run tasks that are wanted: a task that finds
// them all busy waits for one, in turn, and one that can have neither a
// thread nor a pipe fails. A task given up while its thread runs it (a
// name service that never answers) leaves its place at once to the tasks
// that come after it, while fewer than maxGivenUp threads of tasks given
// up are alive; beyond them it keeps its place until its thread ends. The
// work never runs on the loop's own thread.
#include <functional>
#include <memory>
#include <vector>

struct in_addr;

// The system's resolver: the IPv4 addresses of a host name, in its order;
// may wait on the name service.
bool systemHostLookup(const char *name, std::vector<struct in_addr> &addresses);

class LookupTask {
 public:
  // Hands work to a thread (with every signal blocked, so that signals
  // reach the loop's thread), or queues it for the next thread free.
  explicit LookupTask(std::function<void()> work);
  // Gives the task up (see above); a task still queued goes at once, one
  // under way leaves its place to the next.
  ~LookupTask();
  LookupTask(const LookupTask &) = delete;
  LookupTask &operator=(const LookupTask &) = delete;

  // Readable once the work is done, or has failed (-1 when no pipe could
  // be made: the task has then failed at once).
  int fd() const;
  // TRUE once the work is done; what it made may be looked at from then on.
  bool done() const;
  // TRUE when the work could not be started at all (no pipe, or no thread
  // while none runs): it never will be.
  bool failed() const;
  // TRUE once a thread has taken the work up (FALSE while it waits for one).
  bool started() const;

  // How many threads of tasks are alive, given up or not.
  static int running();
  // How many of them hold a place (run a task not given up).
  static int working();
  // The most threads that hold a place at once (8), and the most threads
  // of tasks given up that may be alive besides (32); tests may lower them.
  static int maxThreads;
  static int maxGivenUp;

  // What the task and its thread share (LookupTask.cpp).
  struct Shared;

 private:
  std::shared_ptr<Shared> shared;
};

#endif
