#ifndef GLIMMORA_HISTORYLIST_H
#define GLIMMORA_HISTORYLIST_H

#include "SbString.h"

typedef struct _WidgetRec *Widget;
class URLData;
class VrmlHistory;

// The View History dialog's list of the session's history: the newest
// entry first ("title     location"), the current one selected.
class HistoryList {
 public:
  // Fills list (NULL: none) with the entries of history.
  static void fill(Widget list, const VrmlHistory &history);
  // The list text of one entry, cut to the list buffer.
  static SbString listText(const URLData *entry);
  enum { LIST_BUFFER = 1000 };
};

#endif
