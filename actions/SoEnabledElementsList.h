#ifndef GLIMMORA_SOENABLEDELEMENTSLIST_H
#define GLIMMORA_SOENABLEDELEMENTSLIST_H

#include "SoType.h"

// The element types an action class's state holds, by stack index. A
// class's list takes in its parent class's entries when asked for them;
// on a shared stack the most derived type enabled wins (the GL element
// over its base), whatever the order of the calls.
class SoEnabledElementsList {
 public:
  explicit SoEnabledElementsList(SoEnabledElementsList *parentList);

  // Enables the element type at the stack index.
  void enable(SoType elementType, int stackIndex);
  // Enables the element class of that name at its stack index, once its
  // class is part of the program (a class registered ahead of its code is
  // left out).
  void enable(const char *elementName);
  // The list's types after taking in the parent's.
  const SoTypeList &getElements() const;

  // Grows whenever an enable changes some list.
  static int getCounter() { return counter; }

 private:
  mutable int setUpCounter;
  mutable SoTypeList elements;
  SoEnabledElementsList *parent;

  static int counter;
};

#endif
