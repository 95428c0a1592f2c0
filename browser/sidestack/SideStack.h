#ifndef GLIMMORA_SIDESTACK_H
#define GLIMMORA_SIDESTACK_H

#include <cstddef>

#include "SbBasic.h"

// Work that runs on a stack of its own, a slice at a time, on the
// program's one thread: the caller resumes it; it pauses (from any depth
// of its calls) and the caller goes on from its resume; it ends when its
// body returns. The event loop is served between slices however long the
// work, and the work goes on where it stopped. The world reader reads on
// one, and the viewers finish a picture at rest on one, which the frame
// governor pauses.
//
// A body may resume another side stack: that one's pauses go back to the
// body that resumed it, and the body's own pauses to its caller.
//
// Each switch is told to the sanitizers (AddressSanitizer's and
// ThreadSanitizer's fiber notes). Every frame of the body has returned
// before the last switch back, and the stack is unpoisoned before it is
// let go: the sanitizer's view of both stacks stays exact.
class SideStack {
 public:
  typedef void Body(void *data);
  // What runs at each switch, both ways: exchanges what the process keeps
  // for one side with what it keeps for the other.
  typedef void Exchange(void *data);

  // The stack is reserved (not taken) at this size: deep enough for the
  // deepest world an action may walk, in the sanitizer build too.
  static const size_t STACK_BYTES = size_t(64) << 20;

  SideStack(Body *body, void *data);
  // Refused while under way (paused, or from its own body): the program
  // stops with a message, whatever the build. Run it to its end first.
  ~SideStack();
  SideStack(const SideStack &) = delete;
  SideStack &operator=(const SideStack &) = delete;

  // Whether it has a stack (the mapping can fail); without one, resume()
  // runs the body on the caller's stack, to its end, and pause() does
  // nothing.
  SbBool hasStack() const { return stack != nullptr; }
  void setExchange(Exchange *exchange, void *data);

  // From the caller: runs the body until it pauses or ends.
  void resume();
  // From the body: back to the caller, until the next resume().
  void pause();
  SbBool isStarted() const { return started; }
  SbBool hasEnded() const { return ended; }

  // The side stack running now (NULL on the program's own stack).
  static SideStack *current() { return running; }

 private:
  struct Switches;
  static void start();
  Body *body;
  void *data;
  Exchange *exchange = nullptr;
  void *exchangeData = nullptr;
  void *stack = nullptr;
  Switches *switches = nullptr;
  SbBool started = FALSE;
  SbBool ended = FALSE;
  SideStack *outer = nullptr;
  static SideStack *running;
};

#endif
