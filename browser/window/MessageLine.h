#ifndef GLIMMORA_MESSAGELINE_H
#define GLIMMORA_MESSAGELINE_H

#include <X11/Intrinsic.h>

#include "SbString.h"

// The main window's message line: what the fetches say, or, while the
// pointer is over an anchor, the anchor's URL, which hides the fetches'
// text until the pointer leaves. A text wider than the line loses its
// middle to "...", cut between characters whatever its bytes.
class MessageLine {
 public:
  MessageLine() = default;
  ~MessageLine();
  MessageLine(const MessageLine &) = delete;
  MessageLine &operator=(const MessageLine &) = delete;

  // The label the line is shown in (NULL: none yet, nothing is shown).
  void setLabel(Widget label) { this->label = label; }
  // What the fetches say (NULL: nothing).
  void showFetching(const char *text);
  // An anchor's URL (NULL or empty: none, the fetches' text back).
  void showURL(const char *text);

 private:
  // Puts the text into the label, shortened to fit it.
  void show(const char *text);

  Widget label = nullptr;
  // The last text put into the label (a copy).
  char *lastMessage = nullptr;
  int urlMessageShown = 0;
  SbString fetchingMessage{" "};
};

#endif
