#include "LookupTask.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <utility>

namespace {
std::atomic<int> runningThreads{0};
}

// What the loop and the thread share: the pipe and the work's end. Freed
// by whichever lets go last.
struct LookupTask::Shared {
  std::function<void()> work;
  int pipe[2] = {-1, -1};
  std::atomic<bool> finished{false};
  ~Shared() {
    for (int fd : pipe)
      if (fd >= 0) close(fd);
  }
  void run() {
    work();
    work = nullptr;  // what it captured goes now, on this thread
    finished.store(true, std::memory_order_release);
    if (pipe[1] >= 0) {
      const char done = 'd';
      ssize_t n;
      do n = write(pipe[1], &done, 1);
      while (n < 0 && errno == EINTR);
    }
  }
};

LookupTask::LookupTask(std::function<void()> work) : shared(std::make_shared<Shared>()) {
  shared->work = std::move(work);
  if (pipe2(shared->pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    shared->pipe[0] = shared->pipe[1] = -1;
    shared->run();
    return;
  }
  // The thread takes no signal: the handlers and the default actions stay
  // with the loop's thread.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  try {
    std::shared_ptr<Shared> mine = shared;
    runningThreads++;
    std::thread([mine] {
      mine->run();
      runningThreads--;
    }).detach();
  } catch (...) {
    runningThreads--;
    shared->run();
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

LookupTask::~LookupTask() = default;

int LookupTask::fd() const { return shared->pipe[0]; }

bool LookupTask::done() const { return shared->finished.load(std::memory_order_acquire); }

int LookupTask::running() { return runningThreads.load(); }
