#ifndef GLIMMORA_SOFIELDCONTAINER_H
#define GLIMMORA_SOFIELDCONTAINER_H

#include "SoBase.h"

// The object that owns fields: the common base of nodes, engines and
// global fields. This holds its type and its part of notification; the
// field operations build on it.
class SoFieldContainer : public SoBase {
 public:
  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }

  // Switches notification of this container on or off; returns the
  // previous setting. Changes made while it is off notify nobody.
  SbBool enableNotify(SbBool flag) {
    SbBool old = notifyEnabled;
    notifyEnabled = flag;
    return old;
  }
  SbBool isNotifyEnabled() const { return notifyEnabled; }

  void startNotify() override;
  // A change of the container itself goes on unchanged; a change of a
  // child gets a record for this container first.
  void notify(SoNotList *list) override;

 protected:
  SoFieldContainer();
  ~SoFieldContainer() override;

 private:
  static SoType classTypeId;
  SbBool notifyEnabled;
};

#endif
