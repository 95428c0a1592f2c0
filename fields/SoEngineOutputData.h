#ifndef GLIMMORA_SOENGINEOUTPUTDATA_H
#define GLIMMORA_SOENGINEOUTPUTDATA_H

#include <cstdint>

#include "SbBasic.h"
#include "SbName.h"
#include "SbPList.h"
#include "SoType.h"

class SoEngine;
class SoEngineOutput;
class SoFieldContainer;
class SoInput;

// One output of an engine class: its name, the byte offset of the output
// inside an instance, and the type of the values it delivers.
struct SoEngineOutputEntry {
  SbName name;
  intptr_t offset;
  SoType type;
};

// The outputs of an engine class in declaration order (one description
// serves every instance; engines whose outputs are made at run time keep
// one per instance). It owns its entries.
class SoEngineOutputData {
 public:
  SoEngineOutputData() {}
  // A copy of parent's entries (empty when parent is NULL).
  explicit SoEngineOutputData(const SoEngineOutputData *parent);
  ~SoEngineOutputData();
  SoEngineOutputData(const SoEngineOutputData &) = delete;
  SoEngineOutputData &operator=(const SoEngineOutputData &) = delete;

  // Appends an output: its name, its place inside engine and its type.
  void addOutput(const SoEngine *engine, const char *outputName, const SoEngineOutput *output, SoType type);

  int getNumOutputs() const { return outputs.getLength(); }
  const SbName &getOutputName(int index) const;
  SoEngineOutput *getOutput(const SoEngine *engine, int index) const;
  // Index of the output of that engine; a foreign output is reported as a
  // debug error and gives 0.
  int getIndex(const SoEngine *engine, const SoEngineOutput *output) const;
  const SoType &getType(int index) const;

  // An output declaration list ("[ SFVec3f value ]", after the keyword
  // "outputs"). Outputs are made only for unknown engines; for any other
  // class the list is read and ignored.
  SbBool readOutputTypes(SoInput *in, SoFieldContainer *container);

 private:
  SbPList outputs;  // SoEngineOutputEntry*
};

#endif
