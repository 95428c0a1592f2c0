#ifndef GLIMMORA_SOLONGELEMENT_H
#define GLIMMORA_SOLONGELEMENT_H

#include "SoElement.h"

// Base of the elements that hold one integer.
class SoLongElement : public SoElement {
 public:
  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }

  // Sets the value of the element class with that stack index.
  static void set(int stackIndex, SoState *state, long value);
  // The value of the element class with that stack index (recorded as a
  // dependency of the open caches); 0 when the state lacks the element.
  static long get(int stackIndex, SoState *state);

  void init(SoState *state) override;
  void push(SoState *state) override;
  SbBool matches(const SoElement *elt) const override;
  SoElement *copyMatchInfo() const override;
  void print(FILE *fp) const override;

 protected:
  SoLongElement() : data(0) {}
  virtual void setElt(long value) { data = value; }

  long data;

 private:
  static SoType classTypeId;
};

#endif
