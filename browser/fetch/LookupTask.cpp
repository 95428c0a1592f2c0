#include "LookupTask.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

int LookupTask::maxThreads = 8;
int LookupTask::maxGivenUp = 32;

// What the loop and the thread share: the pipe and the work's end. Freed
// by whichever lets go last.
struct LookupTask::Shared {
  std::function<void()> work;
  int pipe[2] = {-1, -1};
  std::atomic<bool> finished{false};
  std::atomic<bool> failed{false};
  std::atomic<bool> taken{false};
  // Under the pool's lock: the task was given up while its thread ran it,
  // and the thread no longer holds a place of the pool.
  bool givenUp = false;
  ~Shared() {
    for (int fd : pipe)
      if (fd >= 0) close(fd);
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
  void run() {
    work();
    work = nullptr;  // what it captured goes now, on this thread
    finished.store(true, std::memory_order_release);
    tell();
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
};

Pool &pool() {
  // Never destroyed: a thread given up may still use it at exit.
  static Pool *p = new Pool;
  return *p;
}

void serve(std::shared_ptr<LookupTask::Shared> task) {
  Pool &p = pool();
  while (task != nullptr) {
    task->run();
    std::lock_guard<std::mutex> hold(p.lock);
    const bool givenUp = task->givenUp;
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
  while (!p.waiting.empty() && p.threads < LookupTask::maxThreads) {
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
    shared->pipe[0] = shared->pipe[1] = -1;
    shared->work = nullptr;
    shared->failed.store(true);
    return;
  }
  Pool &p = pool();
  std::unique_lock<std::mutex> hold(p.lock);
  if (p.threads < maxThreads) {
    p.threads++;
    shared->taken.store(true, std::memory_order_release);
    hold.unlock();
    if (startThread(shared)) return;
    hold.lock();
    p.threads--;
    shared->taken.store(false);
    if (p.threads == 0) {
      // No thread to be had, and none that would come to it.
      hold.unlock();
      shared->work = nullptr;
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
  // leaves its place to the tasks that come after it: the thread ends on
  // its own with it, and what it finds reaches nobody. Only so many such
  // threads may be alive at once; beyond them a task keeps its place.
  if (!shared->taken.load(std::memory_order_acquire) || shared->finished.load(std::memory_order_acquire) ||
      shared->givenUp || p.givenUp >= maxGivenUp)
    return;
  shared->givenUp = true;
  p.givenUp++;
  p.threads--;
  startWaiting(p);
}

int LookupTask::fd() const { return shared->pipe[0]; }

bool LookupTask::done() const {
  return shared->finished.load(std::memory_order_acquire) || shared->failed.load(std::memory_order_acquire);
}

bool LookupTask::failed() const { return shared->failed.load(std::memory_order_acquire); }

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

bool systemHostLookup(const char *name, std::vector<struct in_addr> &addresses) {
  struct addrinfo hints;
  memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo *list = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &list) != 0 || list == nullptr) return false;
  for (struct addrinfo *a = list; a != nullptr; a = a->ai_next)
    addresses.push_back(reinterpret_cast<struct sockaddr_in *>(a->ai_addr)->sin_addr);
  freeaddrinfo(list);
  return true;
}
