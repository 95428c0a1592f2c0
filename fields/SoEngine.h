#ifndef GLIMMORA_SOENGINE_H
#define GLIMMORA_SOENGINE_H

#include "SoEngineOutput.h"
#include "SoEngineOutputData.h"
#include "SoFieldContainer.h"

class SoEngineList;
class SoEngineOutputList;
class SoFieldData;

// The abstract base of every engine: a field container whose fields are
// its inputs and which has outputs that fields connect from. A change of an
// input only marks the engine and the fields it feeds; the engine computes
// once, when one of those fields is read.
//
// Concrete engines are written with the macros of SoSubEngine.h.
class SoEngine : public SoFieldContainer {
 public:
  static void initClass();
  // Registers every engine class in its fixed order (after the fields);
  // defined with the engines it registers (engines/SoEngineRegistry.cpp).
  static void initClasses();
  static SoType getClassTypeId() { return classTypeId; }

  // Appends every output in description order; returns how many.
  virtual int getOutputs(SoEngineOutputList &list) const;
  // The first output of that name, or NULL.
  SoEngineOutput *getOutput(const SbName &outputName) const;
  SbBool getOutputName(const SoEngineOutput *output, SbName &outputName) const;
  // The outputs' description (NULL: none).
  virtual const SoEngineOutputData *getOutputData() const = 0;

  // A new engine of the same class with the same input values (and, when
  // asked, the same input connections); its outputs feed nothing.
  virtual SoEngine *copy(SbBool copyConnections = FALSE) const;

  // The most recently named engine of that name, or NULL; all of them.
  static SoEngine *getByName(const SbName &name);
  static int getByName(const SbName &name, SoEngineList &list);

  // Runs evaluate when an input changed or a field was connected since the
  // last run.
  void evaluateWrapper();

  void startNotify() override;
  void notify(SoNotList *list) override;
  void writeInstance(SoOutput *out) override;
  // The "outputs" declaration of an engine that is not built in.
  void writeOutputTypes(SoOutput *out);

  // The storage of the parent descriptions: engines derived directly from
  // this class start from empty ones.
  static const SoFieldData **getInputDataPtr() { return nullptr; }
  static const SoEngineOutputData **getOutputDataPtr() { return nullptr; }

 protected:
  SoEngine();
  ~SoEngine() override;

  // Computes the results and hands them to the outputs' fields that are
  // being written (SO_ENGINE_OUTPUT).
  virtual void evaluate() = 0;
  // The input that changed, before the outputs' fields are marked.
  virtual void inputChanged(SoField *whichInput);

  // TRUE when evaluate must run before the outputs' fields are read.
  SbBool mustEvaluate;

 private:
  friend class SoEngineOutput;
  friend class SoField;
  // TRUE once a change was passed on to every field fed by the outputs
  // since the last evaluation (each is stale and was told): another change
  // is passed on only to fields that were brought up to date otherwise
  // since. Cleared by evaluation and wherever a field is marked stale
  // without being told (an output or a connection enabled, a field
  // connected).
  SbBool outputsTold;
  static SoType classTypeId;
};

#endif
