#ifndef GLIMMORA_SODB_H
#define GLIMMORA_SODB_H

#include <sys/select.h>

#include "SbBasic.h"
#include "SbName.h"
#include "SbTime.h"
#include "SoType.h"

class SbDict;
class SoBase;
class SoField;
class SoSFRealTime;
class SoSensor;
class SoTimerSensor;
class SoInput;
class SoNode;
class SoPath;
class SoSensorManager;
class SoSeparator;

// The toolkit's process-wide entry point. init brings the type system up
// once; the read functions turn scene files into nodes and paths; the
// database owns the sensor manager, the converter table and the nesting
// count of notifications.
class SoDB {
 public:
  // Registers every class; a second call does nothing.
  static void init();
  static SbBool isInitialized() { return globalDB != nullptr; }
  static const char *getVersion() { return versionString; }
  static SoSensorManager *getSensorManager() { return globalDB; }

  // One object from in; NULL at a clean end. Objects come back
  // unreferenced.
  static SbBool read(SoInput *in, SoBase *&base);
  static SbBool read(SoInput *in, SoNode *&rootNode);
  static SbBool read(SoInput *in, SoPath *&path);
  // Every node of in under a new separator, or the lone separator the
  // input holds; NULL after any failed read.
  static SoSeparator *readAll(SoInput *in);
  // Whether the text begins with a header line of the file format.
  static SbBool isValidHeader(const char *testString);

  // The converter engine type between two field types (the bad type when
  // none is registered).
  static void addConverter(SoType fromField, SoType toField, SoType converterEngine);
  static SoType getConverter(SoType fromField, SoType toField);

  // Global fields: named fields shared by the whole process. create gives
  // the field of the global field of that name (made when there is none;
  // NULL when the name has one of an unrelated type or the type is no
  // creatable field type). Renaming to the empty name releases it.
  static SoField *createGlobalField(const SbName &name, SoType type);
  static SoField *getGlobalField(const SbName &name);
  static void renameGlobalField(const SbName &oldName, const SbName &newName);

  // The "realTime" global field is set to the time of day every interval
  // (1/30 s at first) while an enabled connection reads it. A non-zero
  // interval schedules the update whether or not anything reads the
  // field; 0 stops it.
  static void setRealTimeInterval(const SbTime &deltaT);
  static const SbTime &getRealTimeInterval();
  // Starts (when the interval is not 0) or stops the updates; called by
  // the realTime field when its connections change.
  static void enableRealTimeSensor(SbBool enable);
  // The real-time sensor's callback: sets the realTime field to the time
  // of day, notifying what reads it.
  static void realTimeSensorCallback(void *data, SoSensor *sensor);

  // Forwarded to the sensor manager.
  static void setDelaySensorTimeout(const SbTime &t);
  static const SbTime &getDelaySensorTimeout();
  static int doSelect(int nfds, fd_set *readfds, fd_set *writefds, fd_set *exceptfds, struct timeval *userTimeOut);

  // Number of notifications under way.
  static int notifyCount;

 private:
  static SoSensorManager *globalDB;
  static const char *versionString;
  static SbDict *conversionDict;
  static SoSFRealTime *realTime;
  static SoTimerSensor *realTimeSensor;
};

#endif
