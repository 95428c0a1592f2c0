/*
 * Turns the session's history into the rows of a Motif list: fill empties the list and rebuilds
 * it, taking each row's text from listText.
 */
#include "HistoryList.h"

#include <Xm/List.h>

#include <cstdio>
#include <cstring>

#include "ShownText.h"
#include "VrmlHistory.h"

SbString HistoryList::listText(const URLData *entry) {
  char buffer[LIST_BUFFER];
  snprintf(buffer, sizeof buffer, "%s     %s", entry->title.getString(), entry->location.getString());
  removeShownControls(buffer, strlen(buffer), ONE_LINE);  // the title is the world's text
  return SbString(buffer);
}

void HistoryList::fill(Widget list, const VrmlHistory &history) {
  if (list == nullptr) return;
  XmListDeleteAllItems(list);
  const int count = history.getNumEntries();
  for (int p = 1; p <= count; p++) {
    SbString text = listText(history.getEntry(count - p));
    XmString item = XmStringCreateLocalized(const_cast<char *>(text.getString()));
    XmListAddItemUnselected(list, item, p);
    XmStringFree(item);
  }
  // Row p shows entry count - p, so the same subtraction turns an index into its row: with 5
  // entries, index 4 is row 1. False keeps the selection callbacks from running.
  if (history.getCurrentIndex() >= 0) XmListSelectPos(list, count - history.getCurrentIndex(), False);
}
