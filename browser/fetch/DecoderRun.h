#ifndef GLIMMORA_DECODERRUN_H
#define GLIMMORA_DECODERRUN_H

#include <sys/types.h>

class MailcapEntry;

// One run of an encoding's decoder (Mailcap): the decoder reads the
// encoded data on its standard input and writes what it decodes into a
// pipe, which is read a piece at a time into the output file whenever it
// is readable: nobody waits for the decoder. Its owner watches fd() for
// reading and calls step() whenever it is ready; once the decoder's time
// is up, stop(). The output is bounded by Mailcap::maxOutputBytes.
class DecoderRun {
 public:
  enum Outcome {
    RUNNING,   // not at its end yet
    DONE,      // decoded whole, and the decoder ended well
    FAILED,    // the decoder failed, ran out of time, or wrote too much
    NO_SPACE,  // the output file could not be written (writeError says why)
  };

  DecoderRun() = default;
  // A decoder still running is killed (and its process let go).
  ~DecoderRun();
  DecoderRun(const DecoderRun &) = delete;
  DecoderRun &operator=(const DecoderRun &) = delete;

  // Starts entry's decoder on the file open as in (read from its start),
  // its output going to the file open as out (neither is closed). False
  // (errno saying why) when it could not be started.
  bool start(const MailcapEntry &entry, int in, int out);
  // What to watch for reading: the decoder's output, then its end.
  int fd() const;
  // Takes what is ready (a bounded amount each call).
  Outcome step();
  // Ends a decoder still running (its time is up): FAILED.
  Outcome stop();
  Outcome outcome() const { return result; }
  // The errno of the write that failed (NO_SPACE): EFBIG past the file
  // size limit, ENOSPC on a full disk, ...
  int writeError() const { return outError; }

 private:
  void closePipe();
  // Lets the decoder's process go: reaped when it has ended, else later.
  void release();
  Outcome finish(Outcome o);
  pid_t pid = -1;
  int pipeFd = -1;  // the decoder's output; -1 once it has ended
  int exitFd = -1;  // readable once the decoder has ended (-1: none)
  int out = -1;
  long written = 0;
  Outcome result = RUNNING;
  int outError = 0;
};

#endif
