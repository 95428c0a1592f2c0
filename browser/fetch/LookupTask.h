#ifndef GLIMMORA_LOOKUPTASK_H
#define GLIMMORA_LOOKUPTASK_H

// Work that may wait on the name service (host names looked up, the SOCKS
// client's set-up) done on a thread of its own, so that the event loop
// never waits for it. The thread runs only the function it is given, which
// touches nothing but what it owns (what it captured); its end is told
// through a pipe the loop watches. A task given up before its end (the
// transfer was stopped, or took too long, or its world was left) leaves
// at once: its pipe is closed, the work is stopped where it said how
// (onGiveUp: a host name's lookup runs in a process of its own, which is
// killed, so that its thread ends at once), and otherwise its thread
// finishes on its own, holding what the work captured until then; nothing
// it does reaches the loop any more.
//
// At most maxThreads threads run tasks that are wanted: a task that finds
// them all busy waits for one, in turn, and one that can have neither a
// thread nor a pipe fails. A task given up while its thread runs it (a
// name service that never answers) leaves its place at once to the tasks
// that come after it, while fewer than maxAlive threads are alive, those
// of tasks given up included: past that, a task waits until one of them
// ends (its owner gives it up in its time: the host is not found), so that
// lookups that cannot be ended (made on a thread, the lookup program
// missing) never take more threads than that. The work never runs on the
// loop's own thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct in_addr;

// The system's resolver: the IPv4 addresses of a host name, in its order;
// may wait on the name service. The lookup runs in a process of its own
// (the glimmora-lookup program, leading a process group of its own), which
// a task given up ends with all it started, as does this program's exit;
// it is read until the program itself ends, and what it left running is
// ended then. Where that program cannot be run the lookup is made here, on
// the calling thread. A name the name service says is not there, or that
// it cannot answer for (it fails), has no address: FALSE, errno 0; errno
// EMFILE: no descriptor could be had to look it up.
bool systemHostLookup(const char *name, std::vector<struct in_addr> &addresses);

// The addresses in the lookup program's answer (text: each line one IPv4
// address in dots, ended by its newline, at least one line), appended to
// addresses; FALSE, with nothing appended, for anything else.
bool parseLookupAnswer(const std::string &text, std::vector<struct in_addr> &addresses);

// The lookup program systemHostLookup runs: by default the one installed
// with the program (libexec/glimmora/glimmora-lookup beside the program's
// bin folder, as the build tree has it too). Tests may name another, or
// none ("": the lookup is made on the calling thread); NULL: the default.
void setHostLookupProgram(const char *path);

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
  // Why it failed: the errno of the pipe that could not be made (EMFILE:
  // no descriptor), or EAGAIN (no thread); 0 while it has not.
  int failedWith() const;
  // TRUE once a thread has taken the work up (FALSE while it waits for one).
  bool started() const;

  // For the work, on its task's thread: stop is run (on the thread that
  // gives the task up, as it does) should the task be given up while stop
  // is kept; NULL takes it back. FALSE when the task has been given up
  // already: nothing is kept, and the work stops by itself. Outside a
  // task's thread nothing is kept either (TRUE).
  static bool onGiveUp(std::function<void()> stop);

  // How many threads of tasks are alive, given up or not.
  static int running();
  // How many of them hold a place (run a task not given up).
  static int working();
  // The most threads that hold a place at once (8); tests may lower it.
  static int maxThreads;
  // The most threads alive at once, those of tasks given up included (64);
  // tests may lower it.
  static int maxAlive;

  // What the task and its thread share (LookupTask.cpp).
  struct Shared;

 private:
  std::shared_ptr<Shared> shared;
};

#endif
