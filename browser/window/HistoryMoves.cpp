#include "HistoryMoves.h"

#include "RequestQueue.h"
#include "URL.h"
#include "VrmlViewer.h"
#include "WorldSession.h"

int HistoryMoves::indexAhead() const {
  const SbPList &queued = window.getSession().getQueue()->getRequests();
  for (int i = 0; i < queued.getLength(); i++)
    if (static_cast<const URL *>(queued.get(i))->getFetchDoneCallback() == VrmlViewer::rootFetchNoHistoryDoneCB)
      return window.getSession().historyTarget;
  return window.history.getCurrentIndex();
}

void HistoryMoves::back() {
  const int from = indexAhead();
  if (from > 0) goTo(from - 1);
}

void HistoryMoves::forward() {
  const int from = indexAhead();
  if (from < window.history.getNumEntries() - 1) goTo(from + 1);
}

// The camera of the world left is saved in its entry when the new world
// arrives (VrmlViewer::setNewScene), with the view the user has then.
void HistoryMoves::goTo(int i) {
  URLData *entry = i >= 0 && i < window.history.getNumEntries() ? window.history.getEntry(i) : nullptr;
  if (entry == nullptr) return;
  window.getSession().historyTarget = i;
  window.fetchRootURL(entry->location, FALSE, nullptr);
}
