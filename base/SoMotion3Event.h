#ifndef GLIMMORA_SOMOTION3EVENT_H
#define GLIMMORA_SOMOTION3EVENT_H

#include "SbRotation.h"
#include "SbVec3f.h"
#include "SoEvent.h"

// A relative 3D motion of a six-degree-of-freedom device: a translation
// and a rotation.
class SoMotion3Event : public SoEvent {
 public:
  // No translation, identity rotation.
  SoMotion3Event();
  ~SoMotion3Event() override {}

  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }

  void setTranslation(const SbVec3f &t) { translation = t; }
  const SbVec3f &getTranslation() const { return translation; }
  void setRotation(const SbRotation &r) { rotation = r; }
  const SbRotation &getRotation() const { return rotation; }

  static void initClass();

 private:
  static SoType classTypeId;
  SbVec3f translation;
  SbRotation rotation;
};

#endif
