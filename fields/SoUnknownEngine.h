#ifndef GLIMMORA_SOUNKNOWNENGINE_H
#define GLIMMORA_SOUNKNOWNENGINE_H

#include "SoSubEngine.h"

// Stands in for an engine whose class the program does not know. Its
// inputs and outputs are made from the declarations of the file ("inputs"
// and "outputs"), so fields can still connect to it; it computes nothing
// and is written back under the class name it was read with.
class SoUnknownEngine : public SoEngine {
  SO_ENGINE_HEADER_OWN_DATA(SoUnknownEngine);

 public:
  SoUnknownEngine();

  // The instance's own descriptions.
  const SoFieldData *getFieldData() const override { return instanceInputData; }
  const SoEngineOutputData *getOutputData() const override { return instanceOutputData; }

  // The class name under which the engine is written again (a copy).
  void setClassName(const char *name);
  const char *getClassName() const { return className; }

  SoEngine *copy(SbBool copyConnections = FALSE) const override;
  void writeInstance(SoOutput *out) override;

 protected:
  ~SoUnknownEngine() override;
  void evaluate() override {}

 private:
  SoFieldData *instanceInputData;
  SoEngineOutputData *instanceOutputData;
  char *className;
};

#endif
