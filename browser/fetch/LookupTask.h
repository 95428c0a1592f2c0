#ifndef GLIMMORA_LOOKUPTASK_H
#define GLIMMORA_LOOKUPTASK_H

// Work that may wait on the name service (host names looked up, the SOCKS
// client's set-up) done on a thread of its own, so that the event loop
// never waits for it. The thread runs only the function it is given, which
// touches nothing but what it owns (what it captured); its end is told
// through a pipe the loop watches. A task given up before its end (the
// transfer was stopped, or took too long) lets its thread finish on its
// own: whatever the thread still uses lives until then, and nothing it
// does reaches the loop any more.
#include <functional>
#include <memory>
#include <vector>

struct in_addr;

// The system's resolver: the IPv4 addresses of a host name, in its order;
// may wait on the name service.
bool systemHostLookup(const char *name, std::vector<struct in_addr> &addresses);

class LookupTask {
 public:
  // Starts work on a thread of its own (with every signal blocked, so that
  // signals reach the loop's thread). Should no thread be had, the work is
  // done here and now.
  explicit LookupTask(std::function<void()> work);
  // Gives the task up (see above).
  ~LookupTask();
  LookupTask(const LookupTask &) = delete;
  LookupTask &operator=(const LookupTask &) = delete;

  // Readable once the work is done (-1 when no pipe could be made: the
  // work was then done here and now).
  int fd() const;
  // TRUE once the work is done; what it made may be looked at from then on.
  bool done() const;

  // How many threads of tasks are still running, given up or not.
  static int running();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared;
};

#endif
