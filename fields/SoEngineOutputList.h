/*
 * Lets code that gathers engine outputs, such as SoEngine::getOutputs, use SbPList's untyped
 * pointers without casts. Copies share the same outputs.
 */
#ifndef GLIMMORA_SOENGINEOUTPUTLIST_H
#define GLIMMORA_SOENGINEOUTPUTLIST_H

#include "SbPList.h"

class SoEngineOutput;

// A list of engine output pointers (the list does not own them).
class SoEngineOutputList : public SbPList {
 public:
  SoEngineOutputList() {}
  explicit SoEngineOutputList(int size) : SbPList(size) {}
  SoEngineOutputList(const SoEngineOutputList &l) : SbPList(l) {}
  SoEngineOutputList &operator=(const SoEngineOutputList &l) {
    SbPList::copy(l);
    return *this;
  }

  void append(SoEngineOutput *output) { SbPList::append(output); }
  void insert(SoEngineOutput *output, int addBefore) { SbPList::insert(output, addBefore); }
  SoEngineOutput *operator[](int i) const { return static_cast<SoEngineOutput *>(SbPList::get(i)); }
  // The base operator is named because this class's own returns the pointer by value, which cannot
  // be assigned to.
  void set(int i, SoEngineOutput *output) { SbPList::operator[](i) = output; }
};

#endif
