#ifndef GLIMMORA_SOCALLBACKLIST_H
#define GLIMMORA_SOCALLBACKLIST_H

#include "SbPList.h"

// A function of a callback list: its user data and the data of the call.
typedef void SoCallbackListCallback(void *userData, void *callbackData);

// A list of functions with their user data, called in order.
class SoCallbackList {
 public:
  SoCallbackList() {}
  ~SoCallbackList();
  SoCallbackList(const SoCallbackList &) = delete;
  SoCallbackList &operator=(const SoCallbackList &) = delete;

  // A NULL function is ignored; duplicates are allowed.
  void addCallback(SoCallbackListCallback *f, void *userData = nullptr);
  // Removes the first record with both the function and the user data.
  void removeCallback(SoCallbackListCallback *f, void *userData = nullptr);
  void clearCallbacks();
  int getNumCallbacks() const { return list.getLength(); }

  // Calls the records present when the call starts; records removed
  // meanwhile are skipped.
  void invokeCallbacks(void *callbackData);

 private:
  struct Record {
    SoCallbackListCallback *func;
    void *userData;
  };
  SbPList list;
};

#endif
