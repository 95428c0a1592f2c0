#ifndef GLIMMORA_SODB_H
#define GLIMMORA_SODB_H

#include "SbBasic.h"
#include "SoType.h"

class SbDict;
class SoBase;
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

  // Number of notifications under way.
  static int notifyCount;

 private:
  static SoSensorManager *globalDB;
  static const char *versionString;
  static SbDict *conversionDict;
};

#endif
