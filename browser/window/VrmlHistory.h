#ifndef GLIMMORA_VRMLHISTORY_H
#define GLIMMORA_VRMLHISTORY_H

#include "SbPList.h"
#include "SbString.h"
#include "URLData.h"

typedef struct _WidgetRec *Widget;
class SoCamera;

// The worlds visited in this run, oldest first, with the one on display
// as the current entry. Each list widget argument may be NULL.
class VrmlHistory {
 public:
  VrmlHistory() = default;
  ~VrmlHistory();
  VrmlHistory(const VrmlHistory &) = delete;
  VrmlHistory &operator=(const VrmlHistory &) = delete;

  void back(Widget list);
  void forward(Widget list);
  // Makes entry i (inside the history) current.
  void goTo(int i, Widget list);
  // Drops the entries after the current one and appends a new current
  // entry, dropping the oldest beyond MAX_ENTRIES; an empty location adds
  // nothing.
  void addURL(const SbString &location, const SbString &title, Widget list);
  void setCurrentCamera(SoCamera *camera, int index);
  // The list shows the newest entry first ("title     location").
  void fillListWidget(Widget list);
  // Makes entry i current and returns it; NULL (nothing changed) for an
  // index outside the history.
  URLData *getURLData(int i);
  URLData *getCurrentData() const;

  int getNumEntries() const { return entries.getLength(); }
  int getCurrentIndex() const { return current; }
  URLData *getEntry(int i) const { return static_cast<URLData *>(entries.get(i)); }

  // The list text of one entry, cut to the list buffer.
  static SbString listText(const URLData *entry);
  enum { LIST_BUFFER = 1000 };
  // The most entries kept: a long session's oldest worlds are dropped.
  enum { MAX_ENTRIES = 500 };

 private:
  void selectCurrent(Widget list) const;

  SbPList entries;
  int current = -1;
};

#endif
