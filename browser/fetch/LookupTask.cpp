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
