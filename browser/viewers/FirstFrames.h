#ifndef GLIMMORA_FIRSTFRAMES_H
#define GLIMMORA_FIRSTFRAMES_H

// A new world's first frames, one state a frame, each naming the frame
// after it. The first is drawn whole, out of sight; the second into the
// front buffer, so that the user sees the world being built, unless a
// viewer showed the first at once (no world was on show); after the last
// the viewer's own buffer is in use again and the wireframe timing test is
// asked for.
//
// The main window's frame governor owns them: it places a new world's
// frames and steps them as each render of the world ends (its callback
// nodes around the world see every one), and hands them to its viewers,
// which draw the frames before the last one after the other (X events that
// wait going first between them) and say when they showed the first at
// once.
class FirstFrames {
 public:
  // The frame that comes next.
  enum class Frame { NEW_WORLD, FRONT_BUFFER, LAST, OVER };

  // A new world is in place: its first frame comes next. shownAtOnce: no
  // world is on show, and a viewer shows the first frame as soon as it is
  // drawn whole.
  void worldPlaced(bool shownAtOnce);
  // The render of the frame under way ended, finished or ended early (by
  // its abort callback): the frame after it comes next.
  void frameEnded(bool endedEarly);
  // A viewer showed the first frame at once: no frame goes into the front
  // buffer.
  void firstShown();

  Frame next() const { return frame; }
  bool isOver() const { return frame == Frame::OVER; }
  // The frames a viewer draws out of sight, one after the other, come
  // next: those before the last, which is drawn and shown as any picture.
  bool beforeLast() const { return frame == Frame::NEW_WORLD || frame == Frame::FRONT_BUFFER; }
  // Whether the first frame is shown at once.
  bool showsFirstAtOnce() const { return shownAtOnce; }
  // How many worlds have been placed: a viewer that began the first frames
  // of an earlier one (hidden while this one came) begins this one when it
  // is next drawn.
  unsigned getWorldsPlaced() const { return worldsPlaced; }

 private:
  // The frame after f, when its render ended as said.
  static Frame after(Frame f, bool endedEarly);

  Frame frame = Frame::OVER;
  bool shownAtOnce = false;
  unsigned worldsPlaced = 0;
};

#endif
