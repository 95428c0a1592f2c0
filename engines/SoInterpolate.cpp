/*
 * Builds the five concrete interpolation engines from one macro and holds the loop they share. A
 * macro use supplies an engine's type name, field and value types, input defaults and blend
 * function, and from these come its registration, constructor and evaluate. On evaluation an
 * engine hands its inputs, alpha and defaults to interpolate, which blends them and writes the
 * results through output. The engines differ only in those macro arguments, so a change to the
 * macro or to interpolate reaches all five.
 */
#include "SoInterpolate.h"

#include "SbRotation.h"
#include "SbVec2f.h"
#include "SbVec3f.h"
#include "SbVec4f.h"
#include "SoInterpolateFloat.h"
#include "SoInterpolateRotation.h"
#include "SoInterpolateVec2f.h"
#include "SoInterpolateVec3f.h"
#include "SoInterpolateVec4f.h"

SO_ENGINE_ABSTRACT_SOURCE(SoInterpolate);

void SoInterpolate::initClass() { SO_ENGINE_INIT_ABSTRACT_CLASS(SoInterpolate, SoEngine, "Interpolate"); }

// The base goes first because the concrete classes name it as their parent type when they
// register.
void SoInterpolate::initClasses() {
  SoInterpolate::initClass();
  SoInterpolateFloat::initClass();
  SoInterpolateRotation::initClass();
  SoInterpolateVec2f::initClass();
  SoInterpolateVec3f::initClass();
  SoInterpolateVec4f::initClass();
}

// The base's own tables stay empty: each concrete class enters alpha and
// output into its tables.
SoInterpolate::SoInterpolate() { SO_ENGINE_CONSTRUCTOR(SoInterpolate); }

SoInterpolate::~SoInterpolate() {}

namespace {

// Writes the blend of the two inputs at every index, the highest first so
// that a shorter written field grows once. An input with no values (while
// the other has some) contributes its construction default.
template <class Field, class Value, class Blend>
void interpolate(SoEngineOutput &output, const Field &input0, const Field &input1, const SoSFFloat &alpha,
                 const Value &default0, const Value &default1, Blend blend) {
  // The default passed here must be the one the constructor gives the same input; the macro uses a
  // single argument for both places, so they cannot drift apart.
  const SoEngineInputValues<Value> v0(input0, default0);
  const SoEngineInputValues<Value> v1(input1, default1);
  const float a = alpha.getValue();
  for (int i = soEngineCount({v0.getNum(), v1.getNum()}) - 1; i >= 0; i--) {
    // Blend takes the value of input0, the value of input1 and then alpha, an order that
    // SbRotation::slerp shares with the linear functions.
    const Value value = blend(v0[i], v1[i], a);
    SO_ENGINE_OUTPUT(output, Field, set1Value(i, value));
  }
}

// (1 - a) * v0 + a * v1, component by component.
template <class Vec>
Vec linear(const Vec &v0, const Vec &v1, float a) {
  // Alpha is not clamped: between 0 and 4, an alpha of 0.25 gives 1 and an alpha of 1.5 gives 6.
  return v0 * (1.0f - a) + v1 * a;
}

// The quaternion (0, 0, 0, 1) is no rotation at all, the default of both rotation inputs.
const SbRotation kIdentity(0.0f, 0.0f, 0.0f, 1.0f);

}  // namespace

// Every concrete class: its type under Interpolate, its construction with
// the defaults of its inputs, and its evaluation.
#define SO_INTERPOLATE_SOURCE(className, typeName, fieldType, valueType, default0, default1, blend) \
  SO_ENGINE_SOURCE(className);                                                                      \
  void className::initClass() { SO_ENGINE_INIT_CLASS(className, SoInterpolate, typeName); }         \
  className::className() {                                                                          \
    SO_ENGINE_CONSTRUCTOR(className);                                                               \
    isBuiltIn = FALSE;                                                                              \
    SO_ENGINE_ADD_INPUT(alpha, (0.0f));                                                             \
    SO_ENGINE_ADD_INPUT(input0, (default0));                                                        \
    SO_ENGINE_ADD_INPUT(input1, (default1));                                                        \
    SO_ENGINE_ADD_OUTPUT(output, fieldType);                                                        \
    isBuiltIn = TRUE;                                                                               \
  }                                                                                                 \
  className::~className() {}                                                                        \
  void className::evaluate() {                                                                      \
    interpolate<fieldType, valueType>(output, input0, input1, alpha, default0, default1, blend);    \
  }

// The defaults 0 and 1 make output equal alpha while both inputs are untouched: 0.75 * 0 + 0.25 *
// 1 = 0.25. The blend is a macro argument, so a comma outside parentheses in the lambda would
// split it in two.
SO_INTERPOLATE_SOURCE(SoInterpolateFloat, "InterpolateFloat", SoMFFloat, float, 0.0f, 1.0f,
                      [](float v0, float v1, float a) { return (1.0f - a) * v0 + a * v1; })
SO_INTERPOLATE_SOURCE(SoInterpolateRotation, "InterpolateRotation", SoMFRotation, SbRotation, kIdentity, kIdentity,
                      SbRotation::slerp)
SO_INTERPOLATE_SOURCE(SoInterpolateVec2f, "InterpolateVec2f", SoMFVec2f, SbVec2f, SbVec2f(0.0f, 0.0f),
                      SbVec2f(0.0f, 0.0f), linear<SbVec2f>)
SO_INTERPOLATE_SOURCE(SoInterpolateVec3f, "InterpolateVec3f", SoMFVec3f, SbVec3f, SbVec3f(0.0f, 0.0f, 0.0f),
                      SbVec3f(0.0f, 0.0f, 0.0f), linear<SbVec3f>)
SO_INTERPOLATE_SOURCE(SoInterpolateVec4f, "InterpolateVec4f", SoMFVec4f, SbVec4f, SbVec4f(0.0f, 0.0f, 0.0f, 0.0f),
                      SbVec4f(0.0f, 0.0f, 0.0f, 0.0f), linear<SbVec4f>)
