// A new world's first frames (FirstFrames.h).
#include "FirstFrames.h"

FirstFrames::Frame FirstFrames::after(Frame f, bool endedEarly) {
  switch (f) {
    case Frame::NEW_WORLD:
      // A first frame ended early stands for the front-buffer frame too.
      return endedEarly ? Frame::LAST : Frame::FRONT_BUFFER;
    case Frame::FRONT_BUFFER:
      return Frame::LAST;
    case Frame::LAST:
    case Frame::OVER:
      return Frame::OVER;
  }
  return Frame::OVER;
}

void FirstFrames::worldPlaced(bool atOnce) {
  frame = Frame::NEW_WORLD;
  shownAtOnce = atOnce;
  worldsPlaced++;
}

void FirstFrames::frameEnded(bool endedEarly) { frame = after(frame, endedEarly); }

void FirstFrames::firstShown() {
  if (frame == Frame::FRONT_BUFFER) frame = Frame::LAST;
}
