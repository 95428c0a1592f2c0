#ifndef GLIMMORA_HISTORYMOVES_H
#define GLIMMORA_HISTORYMOVES_H

typedef struct _WidgetRec *Widget;
class VrmlViewer;

// The main window's moves through its history (VrmlHistory): Back,
// Forward and the View History list's Go To. Each fetches the world of
// another entry without adding one; the history moves there when the
// world arrives, and not at all when it does not. A move still on its
// way counts: Back pressed twice goes back two worlds.
class HistoryMoves {
 public:
  explicit HistoryMoves(VrmlViewer &window) : window(window) {}
  HistoryMoves(const HistoryMoves &) = delete;
  HistoryMoves &operator=(const HistoryMoves &) = delete;

  // The history entry of the world shown, or of the one a history move
  // under way brings.
  int indexAhead() const;
  void back();
  void forward();
  // Fetches the world of history entry i (nothing outside the history).
  void goTo(int i);

  // The View History dialog's list while it is open (NULL otherwise):
  // kept up to date as the history moves.
  Widget list = nullptr;

 private:
  VrmlViewer &window;
};

#endif
