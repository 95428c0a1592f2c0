/*
 * Declares an event that adds no data to SoEvent and is told apart by its type id, which
 * initClass() has to set first.
 */
#ifndef GLIMMORA_SOLOCATION2EVENT_H
#define GLIMMORA_SOLOCATION2EVENT_H

#include "SoEvent.h"

// The pointer moved to the event's position.
class SoLocation2Event : public SoEvent {
 public:
  SoLocation2Event() {}
  ~SoLocation2Event() override {}

  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }

  static void initClass();

 private:
  static SoType classTypeId;
};

#endif
