// An input that reads a text through a pipe, which a thread fills as the
// reader takes it: readThroughPipe(text, unbuffered, read, failed) gives
// what read(SoInput &) returns for it, or failed when no pipe or stream
// could be made. With unbuffered the stream has no buffer of its own (the
// reader's character-by-character path).
#ifndef GLIMMORA_TESTS_SUPPORT_PIPEINPUT_H
#define GLIMMORA_TESTS_SUPPORT_PIPEINPUT_H

#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "SoInput.h"

namespace glimmora_test {

template <class Result, class Read>
Result readThroughPipe(const std::string &text, bool unbuffered, Read read, Result failed) {
  int fds[2];
  if (pipe(fds) != 0) return failed;
  std::thread writer([&] {
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fds[1]);
  });
  FILE *fp = fdopen(fds[0], "r");
  Result result = failed;
  if (fp != nullptr) {
    if (unbuffered) setvbuf(fp, nullptr, _IONBF, 0);
    SoInput in;
    in.setFilePointer(fp);
    result = read(in);
    in.closeFile();
    fclose(fp);
  } else {
    close(fds[0]);
  }
  writer.join();
  return result;
}

}  // namespace glimmora_test

#endif
