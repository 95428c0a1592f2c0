// The registration of every engine class, in its fixed order: the engine
// base, the interpolators, the field converters, the concrete engines and
// the unknown engine.  It sits with the engines it registers.
#include "SoEngine.h"

#include "SoBuiltinFieldConverter.h"
#include "SoConvToTrigger.h"
#include "SoFieldConverter.h"
#include "SoUnknownEngine.h"

#include "SoComposeMatrix.h"
#include "SoComposeRotation.h"
#include "SoComposeRotationFromTo.h"
#include "SoComposeVec2f.h"
#include "SoComposeVec3f.h"
#include "SoComposeVec4f.h"
#include "SoDecomposeMatrix.h"
#include "SoDecomposeRotation.h"
#include "SoDecomposeVec2f.h"
#include "SoDecomposeVec3f.h"
#include "SoDecomposeVec4f.h"
#include "SoInterpolate.h"
#include "SoBoolOperation.h"
#include "SoCalculator.h"
#include "SoComputeBoundingBox.h"
#include "SoConcatenate.h"
#include "SoCounter.h"
#include "SoElapsedTime.h"
#include "SoOneShot.h"
#include "SoTimeCounter.h"
#include "SoGate.h"
#include "SoOnOff.h"
#include "SoSelectOne.h"
#include "SoTransformVec3f.h"
#include "SoTriggerAny.h"

namespace {

// An engine class that is not part of the toolkit yet keeps its place in
// the type table: its name, parent and data value, no factory. Replace the
// call with the class's initClass when the class comes.
SoType placeholder(SoType parent, const char *name) { return SoType::createType(parent, name, nullptr, 0); }

}  // namespace

void SoEngine::initClasses() {
  // The order is fixed: type indexes (and so the lists of derived types)
  // follow it.
  if (!classTypeId.isBad()) return;
  SoEngine::initClass();
  const SoType engine = classTypeId;

  SoInterpolate::initClasses();

  SoFieldConverter::initClass();
  SoBuiltinFieldConverter::initClass();
  SoConvToTrigger::initClass();

  // The concrete engines, in their fixed order. A class not built yet
  // keeps its place as a placeholder (initClass NULL).
  static const struct {
    const char *name;
    void (*initClass)();
  } concrete[] = {{"ComposeMatrix", SoComposeMatrix::initClass},
                  {"ComposeRotation", SoComposeRotation::initClass},
                  {"ComposeRotationFromTo", SoComposeRotationFromTo::initClass},
                  {"ComposeVec2f", SoComposeVec2f::initClass},
                  {"ComposeVec3f", SoComposeVec3f::initClass},
                  {"ComposeVec4f", SoComposeVec4f::initClass},
                  {"DecomposeMatrix", SoDecomposeMatrix::initClass},
                  {"DecomposeRotation", SoDecomposeRotation::initClass},
                  {"DecomposeVec2f", SoDecomposeVec2f::initClass},
                  {"DecomposeVec3f", SoDecomposeVec3f::initClass},
                  {"DecomposeVec4f", SoDecomposeVec4f::initClass},
                  {"BoolOperation", SoBoolOperation::initClass},
                  {"Calculator", SoCalculator::initClass},
                  {"ComputeBoundingBox", SoComputeBoundingBox::initClass},
                  {"Concatenate", SoConcatenate::initClass},
                  {"Counter", SoCounter::initClass},
                  {"ElapsedTime", SoElapsedTime::initClass},
                  {"Gate", SoGate::initClass},
                  {"OnOff", SoOnOff::initClass},
                  {"OneShot", SoOneShot::initClass},
                  {"SelectOne", SoSelectOne::initClass},
                  {"TimeCounter", SoTimeCounter::initClass},
                  {"TransformVec3f", SoTransformVec3f::initClass},
                  {"TriggerAny", SoTriggerAny::initClass}};
  for (const auto &c : concrete) {
    if (c.initClass != nullptr)
      c.initClass();
    else
      placeholder(engine, c.name);
  }

  SoUnknownEngine::initClass();
}
