// Fuzz target for calculator expressions (worlds carry them as text): each
// line of the bytes is one string of a Calculator's expression, run over
// three indices of scalar and vector inputs (large, negative and zero values
// included); every output is read through a connection.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "SoCalculator.h"
#include "SoDB.h"
#include "SoDebugError.h"
#include "SoFieldData.h"
#include "SoMFFloat.h"
#include "SoMFVec3f.h"
#include "SoNode.h"
#include "SoReadError.h"

namespace {

void quiet(const SoError *, void *) {}

// A node whose fields take the calculator's outputs.
class OutputHolder : public SoNode {
 public:
  OutputHolder() {
    if (fieldData == nullptr) {
      fieldData = new SoFieldData(nullptr);
      fieldData->addField(this, "scalar", &scalar);
      fieldData->addField(this, "vector", &vector);
    }
    scalar.setContainer(this);
    vector.setContainer(this);
  }
  static void initClass() {
    classTypeId = SoType::createType(SoNode::getClassTypeId(), "FuzzOutputHolder", nullptr,
                                     static_cast<short>(nextActionMethodIndex++));
  }
  SoType getTypeId() const override { return classTypeId; }
  const SoFieldData *getFieldData() const override { return fieldData; }
  SoMFFloat scalar;
  SoMFVec3f vector;

 private:
  static inline SoType classTypeId;
  static inline SoFieldData *fieldData = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool initialised = [] {
    SoDB::init();
    OutputHolder::initClass();
    SoReadError::setHandlerCallback(quiet, nullptr);
    SoDebugError::setHandlerCallback(quiet, nullptr);
    return true;
  }();
  (void)initialised;

  std::vector<SbString> lines;
  std::string line;
  for (size_t i = 0; i <= size; i++) {
    if (i == size || data[i] == '\n') {
      lines.emplace_back(line.c_str());
      line.clear();
    } else {
      line.push_back(static_cast<char>(data[i]));
    }
  }

  SoCalculator *calc = new SoCalculator;
  calc->ref();
  const float scalars[] = {1.5f, -3e38f, 0.0f};
  const SbVec3f vectors[] = {SbVec3f(1, 2, 3), SbVec3f(0, 0, 0), SbVec3f(-1e30f, 1e-30f, 7)};
  calc->a.setValues(0, 3, scalars);
  calc->b.setValues(0, 2, scalars + 1);
  calc->h.setValue(-1.0f);
  calc->A.setValues(0, 3, vectors);
  calc->D.setValue(SbVec3f(0, 1, 0));
  calc->expression.setValues(0, static_cast<int>(lines.size()), lines.data());

  OutputHolder *holder = new OutputHolder;
  holder->ref();
  SoEngineOutput *scalarOutputs[] = {&calc->oa, &calc->ob, &calc->oc, &calc->od};
  SoEngineOutput *vectorOutputs[] = {&calc->oA, &calc->oB, &calc->oC, &calc->oD};
  for (int i = 0; i < 4; i++) {
    holder->scalar.connectFrom(scalarOutputs[i]);
    holder->scalar.getNum();
    holder->vector.connectFrom(vectorOutputs[i]);
    holder->vector.getNum();
  }
  // Evaluated again: the temporaries keep their values across evaluations.
  calc->a.set1Value(0, 2.5f);
  holder->scalar.getNum();
  holder->scalar.disconnect();
  holder->vector.disconnect();
  holder->unref();
  calc->unref();
  return 0;
}
