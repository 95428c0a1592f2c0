#ifndef GLIMMORA_SODB_H
#define GLIMMORA_SODB_H

#include "SbBasic.h"

class SoSensorManager;

// The toolkit's process-wide entry point. init brings the type system up
// once; the database owns the sensor manager and the nesting count of
// notifications.
class SoDB {
 public:
  // Registers every class; a second call does nothing.
  static void init();
  static SbBool isInitialized() { return globalDB != nullptr; }
  static const char *getVersion() { return versionString; }
  static SoSensorManager *getSensorManager() { return globalDB; }

  // Number of notifications under way.
  static int notifyCount;

 private:
  static SoSensorManager *globalDB;
  static const char *versionString;
};

#endif
