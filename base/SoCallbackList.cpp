/*
 * Owns one heap record per added callback and calls them in list order; a record is freed on
 * removal, on clearing or with the list.
 */
#include "SoCallbackList.h"

SoCallbackList::~SoCallbackList() { clearCallbacks(); }

void SoCallbackList::addCallback(SoCallbackListCallback *f, void *userData) {
  if (f == nullptr) return;
  list.append(new Record{f, userData});
}

void SoCallbackList::removeCallback(SoCallbackListCallback *f, void *userData) {
  for (int i = 0; i < list.getLength(); i++) {
    Record *r = static_cast<Record *>(list.get(i));
    if (r->func == f && r->userData == userData) {
      list.remove(i);
      delete r;
      return;
    }
  }
}

void SoCallbackList::clearCallbacks() {
  for (int i = 0; i < list.getLength(); i++) delete static_cast<Record *>(list.get(i));
  list.truncate(0);
}

void SoCallbackList::invokeCallbacks(void *callbackData) {
  int n = list.getLength();
  // With n fixed, a callback that only adds records does not extend this call; the live length
  // ends the loop when callbacks shrink the list.
  for (int i = 0; i < n && i < list.getLength(); i++) {
    Record *r = static_cast<Record *>(list.get(i));
    r->func(r->userData, callbackData);
  }
}
