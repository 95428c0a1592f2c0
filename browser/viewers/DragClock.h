#ifndef GLIMMORA_DRAGCLOCK_H
#define GLIMMORA_DRAGCLOCK_H

#include <X11/X.h>

// The time of a drag, for the laws that move the camera at a rate (the
// walk viewer's joystick and pan, the examiner's pan button): how long the
// pointer was held at each of its places. The X server stamps each event
// with its time in milliseconds; the program handles events late when
// something held its loop (a redraw it cannot pause, the process stopped),
// and then many at once. So each event steps the drag up to the time its
// stamp gives, at the place the pointer had before it, and the loop steps
// the rest up to the program's clock: a late batch moves the camera as far
// as the pointer moved, never further.
//
// Stamps say nothing when they are 0 (events a client made up and sent),
// older than the drag's start, or more than half the 32-bit range after
// it (a wrap of the server's time from before the start); the program's
// own clock then counts. Nor are they believed past what the program's
// clock allows: the drag cannot be older than its start was handled plus
// kLateStartSeconds, however far a stamp is.
//
// Times of the program's clock are seconds (SbTime::getValue()).
class DragClock {
 public:
  // The most a drag's start event may have waited before it was handled:
  // the loop answers within about a render's budget (a redraw that cannot
  // pause ends past it, a world's first frames let waiting events go
  // first), twice over.
  static constexpr double kLateStartSeconds = 0.5;

  // The seconds from an event stamped from to one stamped to, as the stamps
  // say; negative when they say nothing (either is 0, to is older than
  // from, or later by half the range of the stamps or more).
  static double between(Time from, Time to);

  // The drag starts at now, with the stamp of the event that started it
  // (0: none); nothing of it is stepped yet.
  void start(Time stamp, double now);

  // The step the drag owes before an event stamped so is handled at now,
  // the drag last stepped up to last: the time its stamp gives (at most the
  // time since the start plus kLateStartSeconds) less the time already
  // stepped, or nothing; where the stamp says nothing, the time since last.
  double owedBefore(Time stamp, double now, double last) const;

  // A step of dt seconds was taken.
  void stepped(double dt) { steppedSeconds += dt; }

  double getSteppedSeconds() const { return steppedSeconds; }
  Time getStartStamp() const { return startStamp; }

 private:
  Time startStamp = 0;
  double startTime = 0.0;
  double steppedSeconds = 0.0;
};

#endif
