#ifndef GLIMMORA_VRMLHISTORY_H
#define GLIMMORA_VRMLHISTORY_H

#include "SbPList.h"
#include "SbString.h"
#include "URLData.h"

class SoCamera;

// The worlds visited in this run, oldest first, with the one on display
// as the current entry; each keeps the view it was left with.
class VrmlHistory {
 public:
  VrmlHistory() = default;
  ~VrmlHistory();
  VrmlHistory(const VrmlHistory &) = delete;
  VrmlHistory &operator=(const VrmlHistory &) = delete;

  void back();
  void forward();
  // Makes entry i (inside the history) current.
  void goTo(int i);
  // Drops the entries after the current one and appends a new current
  // entry, dropping the oldest beyond MAX_ENTRIES; an empty location adds
  // nothing.
  void addURL(const SbString &location, const SbString &title);
  void setCurrentCamera(SoCamera *camera, int index);
  // Makes entry i current and returns it; NULL (nothing changed) for an
  // index outside the history.
  URLData *getURLData(int i);
  URLData *getCurrentData() const;

  int getNumEntries() const { return entries.getLength(); }
  int getCurrentIndex() const { return current; }
  URLData *getEntry(int i) const { return static_cast<URLData *>(entries.get(i)); }

  // The most entries kept: a long session's oldest worlds are dropped.
  enum { MAX_ENTRIES = 500 };

 private:
  SbPList entries;
  int current = -1;
};

#endif
