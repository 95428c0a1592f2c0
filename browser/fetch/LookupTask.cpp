#include "LookupTask.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "ChildProcess.h"

#ifndef GLIMMORA_LOOKUP_FROM_PROGRAM
#define GLIMMORA_LOOKUP_FROM_PROGRAM "../libexec/glimmora/glimmora-lookup"
#endif

extern char **environ;

int LookupTask::maxThreads = 8;
int LookupTask::maxAlive = 64;

// What the loop and the thread share: the pipe and the work's end. Freed
// by whichever lets go last.
struct LookupTask::Shared {
  std::function<void()> work;
  int pipe[2] = {-1, -1};
  std::atomic<bool> finished{false};
  std::atomic<bool> failed{false};
  std::atomic<int> failure{0};  // why it failed (an errno)
  std::atomic<bool> taken{false};
  // Under the pool's lock: the task was given up while its thread ran it
  // (its pipe is closed then, and the thread no longer holds a place of
  // the pool), and how the work is stopped meanwhile (onGiveUp).
  bool givenUp = false;
  std::function<void()> stop;
  ~Shared() { closePipe(); }
  void closePipe() {
    for (int &fd : pipe) {
      if (fd >= 0) close(fd);
      fd = -1;
    }
  }
  // Tells the loop (the pipe becomes readable).
  void tell() {
    if (pipe[1] < 0) return;
    const char done = 'd';
    ssize_t n;
    do n = write(pipe[1], &done, 1);
    while (n < 0 && errno == EINTR);
    // A full pipe is readable already; the read end is open while this
    // lives, so a write never meets EPIPE.
  }
};

namespace {

// The threads that hold a place, those given up that still run, and the
// tasks waiting for a place, under one lock. A thread runs its task, then
// the waiting ones in turn, and ends when none is left; one whose task was
// given up meanwhile has left its place to another and ends with it.
struct Pool {
  std::mutex lock;
  int threads = 0;
  int givenUp = 0;
  std::deque<std::shared_ptr<LookupTask::Shared>> waiting;
  // The lookup program ("" none; unset: the default, found at first use).
  bool programSet = false;
  std::string program;
};

Pool &pool() {
  // Never destroyed: a thread given up may still use it at exit.
  static Pool *p = new Pool;
  return *p;
}

// Whether a new thread may take a place (the lock is held): a place is
// free, and the threads alive, those of tasks given up included, are
// fewer than the most there may be.
bool mayStartThread(const Pool &p) {
  return p.threads < LookupTask::maxThreads && p.threads + p.givenUp < LookupTask::maxAlive;
}

// The task this thread runs (NULL on any other thread).
thread_local LookupTask::Shared *runningHere = nullptr;

void serve(std::shared_ptr<LookupTask::Shared> task) {
  Pool &p = pool();
  while (task != nullptr) {
    bool givenUpAlready;
    {
      std::lock_guard<std::mutex> hold(p.lock);
      givenUpAlready = task->givenUp;
    }
    // A task given up before its thread came to it is not begun.
    if (!givenUpAlready) {
      runningHere = task.get();
      task->work();
      runningHere = nullptr;
    }
    task->work = nullptr;  // what it captured goes now, on this thread
    std::lock_guard<std::mutex> hold(p.lock);
    task->stop = nullptr;
    task->finished.store(true, std::memory_order_release);
    const bool givenUp = task->givenUp;
    // A task given up has no pipe any more: nobody listens.
    if (!givenUp) task->tell();
    task.reset();
    if (givenUp) {
      // Its place was left to another; it takes a place again only for a
      // task that waits while one is free (no thread could be made for it).
      p.givenUp--;
      if (p.waiting.empty() || p.threads >= LookupTask::maxThreads) return;
      p.threads++;
    }
    if (p.waiting.empty()) {
      p.threads--;
      return;
    }
    task = std::move(p.waiting.front());
    p.waiting.pop_front();
    task->taken.store(true, std::memory_order_release);
  }
}

// A thread for task, with every signal blocked (the handlers and the
// default actions stay with the loop's thread). False when none could be
// made.
bool startThread(const std::shared_ptr<LookupTask::Shared> &task) {
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  bool made = true;
  try {
    std::thread(serve, task).detach();
  } catch (...) {
    made = false;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return made;
}

// Starts the waiting tasks on the places free (the lock is held).
void startWaiting(Pool &p) {
  while (!p.waiting.empty() && mayStartThread(p)) {
    std::shared_ptr<LookupTask::Shared> task = p.waiting.front();
    p.threads++;
    task->taken.store(true, std::memory_order_release);
    if (!startThread(task)) {
      // It waits on, for a thread that ends its own task.
      p.threads--;
      task->taken.store(false);
      return;
    }
    p.waiting.pop_front();
  }
}

}  // namespace

LookupTask::LookupTask(std::function<void()> work) : shared(std::make_shared<Shared>()) {
  shared->work = std::move(work);
  if (pipe2(shared->pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    // The loop could not hear of its end: the work is not done at all.
    shared->failure.store(errno);
    shared->pipe[0] = shared->pipe[1] = -1;
    shared->work = nullptr;
    shared->failed.store(true);
    return;
  }
  Pool &p = pool();
  std::unique_lock<std::mutex> hold(p.lock);
  if (mayStartThread(p)) {
    p.threads++;
    shared->taken.store(true, std::memory_order_release);
    hold.unlock();
    if (startThread(shared)) return;
    hold.lock();
    p.threads--;
    shared->taken.store(false);
    if (p.threads + p.givenUp == 0) {
      // No thread to be had, and none that would come to it.
      hold.unlock();
      shared->work = nullptr;
      shared->failure.store(EAGAIN);
      shared->failed.store(true);
      shared->tell();
      return;
    }
  }
  p.waiting.push_back(shared);
}

LookupTask::~LookupTask() {
  Pool &p = pool();
  std::lock_guard<std::mutex> hold(p.lock);
  for (auto it = p.waiting.begin(); it != p.waiting.end(); ++it)
    if (*it == shared) {
      p.waiting.erase(it);
      return;
    }
  // A task its thread still runs (a name service that does not answer)
  // leaves its place to the tasks that come after it, however many such
  // threads are alive: its pipe is closed, its work stopped where it said
  // how (the thread then ends at once), and otherwise the thread ends on
  // its own with it; what it finds reaches nobody.
  if (!shared->taken.load(std::memory_order_acquire) || shared->finished.load(std::memory_order_acquire) ||
      shared->givenUp)
    return;
  shared->givenUp = true;
  p.givenUp++;
  p.threads--;
  shared->closePipe();
  if (shared->stop != nullptr) {
    shared->stop();
    shared->stop = nullptr;
  }
  startWaiting(p);
}

bool LookupTask::onGiveUp(std::function<void()> stop) {
  Shared *task = runningHere;
  if (task == nullptr) return true;
  Pool &p = pool();
  std::lock_guard<std::mutex> hold(p.lock);
  if (task->givenUp) {
    task->stop = nullptr;
    return false;
  }
  task->stop = std::move(stop);
  return true;
}

int LookupTask::fd() const { return shared->pipe[0]; }

bool LookupTask::done() const {
  return shared->finished.load(std::memory_order_acquire) || shared->failed.load(std::memory_order_acquire);
}

bool LookupTask::failed() const { return shared->failed.load(std::memory_order_acquire); }

int LookupTask::failedWith() const { return shared->failure.load(); }

bool LookupTask::started() const { return shared->taken.load(std::memory_order_acquire); }

int LookupTask::running() {
  Pool &p = pool();
  std::lock_guard<std::mutex> hold(p.lock);
  return p.threads + p.givenUp;
}

int LookupTask::working() {
  Pool &p = pool();
  std::lock_guard<std::mutex> hold(p.lock);
  return p.threads;
}

void setHostLookupProgram(const char *path) {
  Pool &p = pool();
  std::lock_guard<std::mutex> hold(p.lock);
  p.programSet = path != nullptr;
  p.program = path != nullptr ? path : "";
}

namespace {

// The lookup program to run ("" none).
std::string lookupProgram() {
  Pool &p = pool();
  std::lock_guard<std::mutex> hold(p.lock);
  if (!p.programSet) {
    p.programSet = true;
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
      std::string path(self, static_cast<size_t>(n));
      path = path.substr(0, path.rfind('/') + 1) + GLIMMORA_LOOKUP_FROM_PROGRAM;
      if (access(path.c_str(), X_OK) == 0) p.program = path;
    }
  }
  return p.program;
}

enum class Lookup { FOUND, NOT_FOUND, NOT_RUN, NO_DESCRIPTORS };

// The lookup programs running, by the process id that leads each one's
// group (0: a free slot), so that they end with this program: a table of
// its own, which the exit handler reads without a lock.
constexpr int kProgramSlots = 256;
std::atomic<pid_t> runningPrograms[kProgramSlots];

// Ends every lookup program running, and whatever it started.
void endRunningPrograms() {
  for (std::atomic<pid_t> &slot : runningPrograms) {
    const pid_t pid = slot.load();
    if (pid > 0) kill(-pid, SIGKILL);
  }
}

// Notes a lookup program running (from its start to just before it is
// waited for); the first one noted has the exit handler set.
void noteRunning(pid_t pid) {
  static std::once_flag handler;
  std::call_once(handler, [] { atexit(endRunningPrograms); });
  for (std::atomic<pid_t> &slot : runningPrograms) {
    pid_t none = 0;
    if (slot.compare_exchange_strong(none, pid)) return;
  }
}

void forgetRunning(pid_t pid) {
  for (std::atomic<pid_t> &slot : runningPrograms) {
    pid_t was = pid;
    if (slot.compare_exchange_strong(was, 0)) return;
  }
}

// A descriptor that becomes readable once the child pid has ended, without
// waiting for it (-1 where there is none: an older system).
int endOf(pid_t pid) {
#if defined(SYS_pidfd_open)
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// Whether the child pid has ended; it is not waited for.
bool hasEnded(pid_t pid) {
  siginfo_t info;
  memset(&info, 0, sizeof info);
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Reads what the pipe fd holds now into text; false once it has no more
// to give (its end, or an error). tooLong: text would pass limit.
bool readAvailable(int fd, std::string &text, size_t limit, bool &tooLong) {
  char buffer[512];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    if (n <= 0) return false;
    if (text.size() + static_cast<size_t>(n) > limit) {
      tooLong = true;
      return false;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

bool parseLookupAnswer(const std::string &text, std::vector<struct in_addr> &addresses) {
  // Each line one address in dots, ended by its newline: no space, no
  // empty line, no line cut short.
  std::vector<struct in_addr> found;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) return false;
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    struct in_addr a;
    if (line.empty() || line.size() > 15 || line.find_first_not_of("0123456789.") != std::string::npos ||
        inet_pton(AF_INET, line.c_str(), &a) != 1)
      return false;
    found.push_back(a);
  }
  if (found.empty()) return false;
  addresses.insert(addresses.end(), found.begin(), found.end());
  return true;
}

namespace {

// Looks name up in the lookup program's process: one IPv4 address in dots
// a line on its output, exit status 0 when found. The program leads a
// process group of its own, which a task given up kills, with whatever
// the program started; the output is read until the program itself has
// ended (what it started may hold the pipe on), and what it left running
// ends then. The program is told this process's id, so that it ends with
// it should this process be killed. NOT_RUN when it could not be started,
// NO_DESCRIPTORS when for want of a descriptor.
Lookup lookUpInProcess(const std::string &program, const char *name, std::vector<struct in_addr> &addresses) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return errno == EMFILE || errno == ENFILE ? Lookup::NO_DESCRIPTORS : Lookup::NOT_RUN;
  // Standard input and error on /dev/null, output into the pipe, nothing
  // else open; no signal blocked (this thread blocks them all), every one
  // at its default; a process group of its own.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  std::string host = name;
  std::string parent = std::to_string(getpid());
  char *argv[] = {const_cast<char *>(program.c_str()), &host[0], &parent[0], nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return spawned == EMFILE || spawned == ENFILE ? Lookup::NO_DESCRIPTORS : Lookup::NOT_RUN;
  }
  noteRunning(pid);
  // Until it is waited for below, the group is there to be killed (the
  // program's id, which names it, cannot go to another).
  if (!LookupTask::onGiveUp([pid] { kill(-pid, SIGKILL); })) kill(-pid, SIGKILL);
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  const int ended = endOf(pid);
  std::string text;
  bool tooLong = false;
  // A few dozen addresses at most; anything longer is no answer.
  const size_t most = 4096;
  for (;;) {
    struct pollfd watched[2] = {{out[0], POLLIN, 0}, {ended, POLLIN, 0}};
    // (Without a descriptor for its end, the program is looked at every
    // tenth of a second.)
    const int n = poll(watched, ended >= 0 ? 2 : 1, ended >= 0 ? -1 : 100);
    if (n < 0 && errno != EINTR) break;
    if (!readAvailable(out[0], text, most, tooLong)) break;
    if (ended >= 0 ? (watched[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0 : hasEnded(pid)) {
      // The program has ended: what it wrote is in the pipe already.
      readAvailable(out[0], text, most, tooLong);
      break;
    }
  }
  if (ended >= 0) close(ended);
  close(out[0]);
  if (tooLong) {
    kill(-pid, SIGKILL);
    text.clear();
  }
  // The program's end (a task given up meanwhile kills it), then what it
  // left running, and only then is it waited for.
  siginfo_t info;
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  LookupTask::onGiveUp(nullptr);
  kill(-pid, SIGKILL);
  forgetRunning(pid);
  const int status = ChildProcess::wait(pid);
  if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return Lookup::NOT_FOUND;
  return parseLookupAnswer(text, addresses) ? Lookup::FOUND : Lookup::NOT_FOUND;
}

}  // namespace

bool systemHostLookup(const char *name, std::vector<struct in_addr> &addresses) {
  const std::string program = lookupProgram();
  if (!program.empty()) {
    const Lookup l = lookUpInProcess(program, name, addresses);
    if (l == Lookup::NO_DESCRIPTORS) {
      errno = EMFILE;
      return false;
    }
    if (l != Lookup::NOT_RUN) {
      errno = 0;
      return l == Lookup::FOUND;
    }
  }
  struct addrinfo hints;
  memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo *list = nullptr;
  const int e = getaddrinfo(name, nullptr, &hints, &list);
  if (e != 0 || list == nullptr) {
    if (!(e == EAI_SYSTEM && (errno == EMFILE || errno == ENFILE))) errno = 0;
    return false;
  }
  for (struct addrinfo *a = list; a != nullptr; a = a->ai_next)
    addresses.push_back(reinterpret_cast<struct sockaddr_in *>(a->ai_addr)->sin_addr);
  freeaddrinfo(list);
  return true;
}
