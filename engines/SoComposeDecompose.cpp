// The engines that build vectors, rotations and matrices from their parts
// and take them apart again.

#include <cmath>

#include "SbMatrix.h"
#include "SbRotation.h"
#include "SbVec2f.h"
#include "SbVec3f.h"
#include "SbVec4f.h"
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
#include "SoMFFloat.h"
#include "SoMFMatrix.h"
#include "SoMFRotation.h"
#include "SoMFVec2f.h"
#include "SoMFVec3f.h"
#include "SoMFVec4f.h"

namespace {

// These constants serve twice, as the default an input starts with and as the value read from an
// input that holds nothing, so emptying one field acts like leaving it at its default.
const SbVec3f kZero3(0.0f, 0.0f, 0.0f);
const SbVec3f kOne3(1.0f, 1.0f, 1.0f);
const SbVec3f kZAxis(0.0f, 0.0f, 1.0f);
// The components are x, y, z, w; with the vector part zero and w at 1 this is no rotation.
const SbRotation kIdentity(0.0f, 0.0f, 0.0f, 1.0f);

}  // namespace

// Every compose and decompose engine: its type, its construction and the
// sizing of the fields its outputs write.
#define SO_COMPOSE_ENGINE(className, typeName)                                         \
  SO_ENGINE_SOURCE(className);                                                         \
  void className::initClass() { SO_ENGINE_INIT_CLASS(className, SoEngine, typeName); } \
  className::~className() {}

// ---------------------------------------------------------------------------
// Vectors from components
// ---------------------------------------------------------------------------

SO_COMPOSE_ENGINE(SoComposeVec2f, "ComposeVec2f")

SoComposeVec2f::SoComposeVec2f() {
  // SO_ENGINE_CONSTRUCTOR prepares the field data that the later macros add to, so it has to come
  // before the inputs and outputs.
  SO_ENGINE_CONSTRUCTOR(SoComposeVec2f);
  isBuiltIn = FALSE;
  SO_ENGINE_ADD_INPUT(x, (0.0f));
  SO_ENGINE_ADD_INPUT(y, (0.0f));
  SO_ENGINE_ADD_OUTPUT(vector, SoMFVec2f);
  isBuiltIn = TRUE;
}

void SoComposeVec2f::evaluate() {
  // Each wrapper pairs an input with the value used when that input is empty. x = {1, 2} and y =
  // {5, 6} give (1, 5) and (2, 6); with y emptied, the second component reads 0.
  const SoEngineInputValues<float> vx(x, 0.0f), vy(y, 0.0f);
  const int count = soEngineCount({vx.getNum(), vy.getNum()});
  // Sizing comes before the writes, so a field that held more values from an earlier evaluation
  // loses its tail and each set1Value lands inside the array.
  SO_ENGINE_OUTPUT(vector, SoMFVec2f, setNum(count));
  for (int i = 0; i < count; i++) SO_ENGINE_OUTPUT(vector, SoMFVec2f, set1Value(i, SbVec2f(vx[i], vy[i])));
}

SO_COMPOSE_ENGINE(SoComposeVec3f, "ComposeVec3f")

SoComposeVec3f::SoComposeVec3f() {
  SO_ENGINE_CONSTRUCTOR(SoComposeVec3f);
  isBuiltIn = FALSE;
  SO_ENGINE_ADD_INPUT(x, (0.0f));
  SO_ENGINE_ADD_INPUT(y, (0.0f));
  SO_ENGINE_ADD_INPUT(z, (0.0f));
  SO_ENGINE_ADD_OUTPUT(vector, SoMFVec3f);
  isBuiltIn = TRUE;
}

void SoComposeVec3f::evaluate() {
  const SoEngineInputValues<float> vx(x, 0.0f), vy(y, 0.0f), vz(z, 0.0f);
  // All three inputs take part in the count, since any of them may be the one holding several
  // values.
  const int count = soEngineCount({vx.getNum(), vy.getNum(), vz.getNum()});
  SO_ENGINE_OUTPUT(vector, SoMFVec3f, setNum(count));
  for (int i = 0; i < count; i++) SO_ENGINE_OUTPUT(vector, SoMFVec3f, set1Value(i, SbVec3f(vx[i], vy[i], vz[i])));
}

SO_COMPOSE_ENGINE(SoComposeVec4f, "ComposeVec4f")

SoComposeVec4f::SoComposeVec4f() {
  SO_ENGINE_CONSTRUCTOR(SoComposeVec4f);
  isBuiltIn = FALSE;
  SO_ENGINE_ADD_INPUT(x, (0.0f));
  SO_ENGINE_ADD_INPUT(y, (0.0f));
  SO_ENGINE_ADD_INPUT(z, (0.0f));
  // w starts at 0, not 1, so an engine with untouched inputs gives (0, 0, 0, 0), and a homogeneous
  // point needs w set explicitly.
  SO_ENGINE_ADD_INPUT(w, (0.0f));
  SO_ENGINE_ADD_OUTPUT(vector, SoMFVec4f);
  isBuiltIn = TRUE;
}

void SoComposeVec4f::evaluate() {
  const SoEngineInputValues<float> vx(x, 0.0f), vy(y, 0.0f), vz(z, 0.0f), vw(w, 0.0f);
  const int count = soEngineCount({vx.getNum(), vy.getNum(), vz.getNum(), vw.getNum()});
  SO_ENGINE_OUTPUT(vector, SoMFVec4f, setNum(count));
  for (int i = 0; i < count; i++)
    SO_ENGINE_OUTPUT(vector, SoMFVec4f, set1Value(i, SbVec4f(vx[i], vy[i], vz[i], vw[i])));
}

// ---------------------------------------------------------------------------
// Components of vectors
// ---------------------------------------------------------------------------

// Sizes every written field of the listed outputs to n values.
#define SO_DECOMPOSE_SETNUM(n, ...)                                              \
  do {                                                                           \
    SoEngineOutput *outs[] = {__VA_ARGS__};                                      \
    for (SoEngineOutput * o : outs) SO_ENGINE_OUTPUT((*o), SoMField, setNum(n)); \
  } while (0)

SO_COMPOSE_ENGINE(SoDecomposeVec2f, "DecomposeVec2f")

SoDecomposeVec2f::SoDecomposeVec2f() {
  SO_ENGINE_CONSTRUCTOR(SoDecomposeVec2f);
  isBuiltIn = FALSE;
  SO_ENGINE_ADD_INPUT(vector, (SbVec2f(0.0f, 0.0f)));
  SO_ENGINE_ADD_OUTPUT(x, SoMFFloat);
  SO_ENGINE_ADD_OUTPUT(y, SoMFFloat);
  isBuiltIn = TRUE;
}

void SoDecomposeVec2f::evaluate() {
  // With a single input there is nothing to line up, so its size is the count directly, and an
  // empty vector field leaves both outputs with no values.
  const int count = vector.getNum();
  SO_DECOMPOSE_SETNUM(count, &x, &y);
  for (int i = 0; i < count; i++) {
    const SbVec2f v = vector[i];
    SO_ENGINE_OUTPUT(x, SoMFFloat, set1Value(i, v[0]));
    SO_ENGINE_OUTPUT(y, SoMFFloat, set1Value(i, v[1]));
  }
}

SO_COMPOSE_ENGINE(SoDecomposeVec3f, "DecomposeVec3f")

SoDecomposeVec3f::SoDecomposeVec3f() {
  SO_ENGINE_CONSTRUCTOR(SoDecomposeVec3f);
  isBuiltIn = FALSE;
  SO_ENGINE_ADD_INPUT(vector, (kZero3));
  SO_ENGINE_ADD_OUTPUT(x, SoMFFloat);
  SO_ENGINE_ADD_OUTPUT(y, SoMFFloat);
  SO_ENGINE_ADD_OUTPUT(z, SoMFFloat);
  isBuiltIn = TRUE;
}

void SoDecomposeVec3f::evaluate() {
  const int count = vector.getNum();
  // Each output written below has to be in this list: one left out would keep its old tail when
  // the input shrinks.
  SO_DECOMPOSE_SETNUM(count, &x, &y, &z);
  for (int i = 0; i < count; i++) {
    const SbVec3f v = vector[i];
    SO_ENGINE_OUTPUT(x, SoMFFloat, set1Value(i, v[0]));
    SO_ENGINE_OUTPUT(y, SoMFFloat, set1Value(i, v[1]));
    SO_ENGINE_OUTPUT(z, SoMFFloat, set1Value(i, v[2]));
  }
}

SO_COMPOSE_ENGINE(SoDecomposeVec4f, "DecomposeVec4f")

SoDecomposeVec4f::SoDecomposeVec4f() {
  SO_ENGINE_CONSTRUCTOR(SoDecomposeVec4f);
  isBuiltIn = FALSE;
  SO_ENGINE_ADD_INPUT(vector, (SbVec4f(0.0f, 0.0f, 0.0f, 0.0f)));
  SO_ENGINE_ADD_OUTPUT(x, SoMFFloat);
  SO_ENGINE_ADD_OUTPUT(y, SoMFFloat);
  SO_ENGINE_ADD_OUTPUT(z, SoMFFloat);
  SO_ENGINE_ADD_OUTPUT(w, SoMFFloat);
  isBuiltIn = TRUE;
}

void SoDecomposeVec4f::evaluate() {
  const int count = vector.getNum();
  SO_DECOMPOSE_SETNUM(count, &x, &y, &z, &w);
  for (int i = 0; i < count; i++) {
    const SbVec4f v = vector[i];
    // The first three components are passed on as stored, without division by w: (2, 4, 6, 2)
    // gives x = 2, y = 4, z = 6 and w = 2.
    SO_ENGINE_OUTPUT(x, SoMFFloat, set1Value(i, v[0]));
    SO_ENGINE_OUTPUT(y, SoMFFloat, set1Value(i, v[1]));
    SO_ENGINE_OUTPUT(z, SoMFFloat, set1Value(i, v[2]));
    SO_ENGINE_OUTPUT(w, SoMFFloat, set1Value(i, v[3]));
  }
}

// ---------------------------------------------------------------------------
// Rotations
// ---------------------------------------------------------------------------

SO_COMPOSE_ENGINE(SoComposeRotation, "ComposeRotation")

SoComposeRotation::SoComposeRotation() {
  SO_ENGINE_CONSTRUCTOR(SoComposeRotation);
  isBuiltIn = FALSE;
  // A turn by 0 is no rotation whatever the axis, so the choice of z shows only once angle is set.
  SO_ENGINE_ADD_INPUT(axis, (kZAxis));
  SO_ENGINE_ADD_INPUT(angle, (0.0f));
  SO_ENGINE_ADD_OUTPUT(rotation, SoMFRotation);
  isBuiltIn = TRUE;
}

void SoComposeRotation::evaluate() {
  // The fallback axis is the unit z vector, not zero, because a zero vector names no direction to
  // turn about.
  const SoEngineInputValues<SbVec3f> vaxis(axis, kZAxis);
  const SoEngineInputValues<float> vangle(angle, 0.0f);
  const int count = soEngineCount({vaxis.getNum(), vangle.getNum()});
  SO_ENGINE_OUTPUT(rotation, SoMFRotation, setNum(count));
  // A vector and a float select the axis and angle constructor. Axis (0, 0, 1) with angle 1.5708
  // gives about (0, 0, 0.707, 0.707), which turns +x to +y.
  for (int i = 0; i < count; i++)
    SO_ENGINE_OUTPUT(rotation, SoMFRotation, set1Value(i, SbRotation(vaxis[i], vangle[i])));
}

SO_COMPOSE_ENGINE(SoComposeRotationFromTo, "ComposeRotationFromTo")

SoComposeRotationFromTo::SoComposeRotationFromTo() {
  SO_ENGINE_CONSTRUCTOR(SoComposeRotationFromTo);
  isBuiltIn = FALSE;
  // Both directions start out equal, which makes the initial result the identity.
  SO_ENGINE_ADD_INPUT(from, (kZAxis));
  SO_ENGINE_ADD_INPUT(to, (kZAxis));
  SO_ENGINE_ADD_OUTPUT(rotation, SoMFRotation);
  isBuiltIn = TRUE;
}

void SoComposeRotationFromTo::evaluate() {
  const SoEngineInputValues<SbVec3f> vfrom(from, kZAxis), vto(to, kZAxis);
  const int count = soEngineCount({vfrom.getNum(), vto.getNum()});
  SO_ENGINE_OUTPUT(rotation, SoMFRotation, setNum(count));
  // Two vectors select the constructor that turns the first onto the second, so swapping them
  // gives the opposite turn: (1, 0, 0) to (0, 1, 0) is a quarter turn about +z.
  for (int i = 0; i < count; i++) SO_ENGINE_OUTPUT(rotation, SoMFRotation, set1Value(i, SbRotation(vfrom[i], vto[i])));
}

SO_COMPOSE_ENGINE(SoDecomposeRotation, "DecomposeRotation")

SoDecomposeRotation::SoDecomposeRotation() {
  SO_ENGINE_CONSTRUCTOR(SoDecomposeRotation);
  isBuiltIn = FALSE;
  SO_ENGINE_ADD_INPUT(rotation, (kIdentity));
  SO_ENGINE_ADD_OUTPUT(axis, SoMFVec3f);
  SO_ENGINE_ADD_OUTPUT(angle, SoMFFloat);
  isBuiltIn = TRUE;
}

void SoDecomposeRotation::evaluate() {
  const int count = rotation.getNum();
  // The macro sizes through the common base SoMField, which lets one list hold outputs of
  // different field types, here vectors and floats.
  SO_DECOMPOSE_SETNUM(count, &axis, &angle);
  for (int i = 0; i < count; i++) {
    SbVec3f ax;
    float radians;
    // getValue fills both variables by reference, so neither needs a starting value. The angle is
    // in radians, the unit SoComposeRotation takes, so these outputs can feed that engine.
    rotation[i].getValue(ax, radians);
    SO_ENGINE_OUTPUT(axis, SoMFVec3f, set1Value(i, ax));
    SO_ENGINE_OUTPUT(angle, SoMFFloat, set1Value(i, radians));
  }
}

// ---------------------------------------------------------------------------
// Matrices
// ---------------------------------------------------------------------------

SO_COMPOSE_ENGINE(SoComposeMatrix, "ComposeMatrix")

SoComposeMatrix::SoComposeMatrix() {
  SO_ENGINE_CONSTRUCTOR(SoComposeMatrix);
  isBuiltIn = FALSE;
  SO_ENGINE_ADD_INPUT(translation, (kZero3));
  SO_ENGINE_ADD_INPUT(rotation, (kIdentity));
  // The neutral scale is 1 in each direction; a default of 0 would collapse all points into one.
  SO_ENGINE_ADD_INPUT(scaleFactor, (kOne3));
  SO_ENGINE_ADD_INPUT(scaleOrientation, (kIdentity));
  SO_ENGINE_ADD_INPUT(center, (kZero3));
  SO_ENGINE_ADD_OUTPUT(matrix, SoMFMatrix);
  isBuiltIn = TRUE;
}

void SoComposeMatrix::evaluate() {
  // Every fallback is neutral, so an input left empty simply drops its step from the transform.
  const SoEngineInputValues<SbVec3f> vt(translation, kZero3), vs(scaleFactor, kOne3), vc(center, kZero3);
  const SoEngineInputValues<SbRotation> vr(rotation, kIdentity), vso(scaleOrientation, kIdentity);
  const int count = soEngineCount({vt.getNum(), vr.getNum(), vs.getNum(), vso.getNum(), vc.getNum()});
  SO_ENGINE_OUTPUT(matrix, SoMFMatrix, setNum(count));
  for (int i = 0; i < count; i++) {
    SbMatrix m;
    // setTransform sets the whole matrix, so m needs no preparation. With scaleFactor (2, 2, 2),
    // center (1, 0, 0) and translation (0, 5, 0), the point (2, 0, 0) goes to (1, 0, 0), (2, 0,
    // 0), (3, 0, 0) and finally (3, 5, 0).
    m.setTransform(vt[i], vr[i], vs[i], vso[i], vc[i]);
    SO_ENGINE_OUTPUT(matrix, SoMFMatrix, set1Value(i, m));
  }
}

SO_COMPOSE_ENGINE(SoDecomposeMatrix, "DecomposeMatrix")

SoDecomposeMatrix::SoDecomposeMatrix() {
  SO_ENGINE_CONSTRUCTOR(SoDecomposeMatrix);
  isBuiltIn = FALSE;
  SO_ENGINE_ADD_INPUT(matrix, (SbMatrix::identity()));
  SO_ENGINE_ADD_INPUT(center, (kZero3));
  SO_ENGINE_ADD_OUTPUT(translation, SoMFVec3f);
  SO_ENGINE_ADD_OUTPUT(rotation, SoMFRotation);
  SO_ENGINE_ADD_OUTPUT(scaleFactor, SoMFVec3f);
  SO_ENGINE_ADD_OUTPUT(scaleOrientation, SoMFRotation);
  isBuiltIn = TRUE;
}

// Counterpart of SoComposeMatrix: for an invertible affine matrix the four outputs, joined there
// with the same center, give the matrix back up to rounding.
void SoDecomposeMatrix::evaluate() {
  const SbMatrix identity = SbMatrix::identity();
  const SoEngineInputValues<SbMatrix> vm(matrix, identity);
  const SoEngineInputValues<SbVec3f> vc(center, kZero3);
  const int count = soEngineCount({vm.getNum(), vc.getNum()});
  SO_DECOMPOSE_SETNUM(count, &translation, &rotation, &scaleFactor, &scaleOrientation);
  for (int i = 0; i < count; i++) {
    const SbMatrix &m = vm[i];
    // A singular upper 3x3 part has no factoring: its rows' lengths are
    // the scale (exact for matrices without scale orientation), and both
    // rotations stay the identity.
    SbVec3f s(std::sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1] + m[0][2] * m[0][2]),
              std::sqrt(m[1][0] * m[1][0] + m[1][1] * m[1][1] + m[1][2] * m[1][2]),
              std::sqrt(m[2][0] * m[2][0] + m[2][1] * m[2][1] + m[2][2] * m[2][2]));
    SbVec3f t;
    SbRotation r, so;
    // s goes in already holding the row lengths, so it has to be filled before this call. For an
    // invertible matrix center affects only the translation: if m scales by 2 and maps x to 2x -
    // 1, center (1, 0, 0) gives translation (0, 0, 0), while center (0, 0, 0) gives (-1, 0, 0).
    m.getTransform(t, r, s, so, vc[i]);
    SO_ENGINE_OUTPUT(translation, SoMFVec3f, set1Value(i, t));
    SO_ENGINE_OUTPUT(rotation, SoMFRotation, set1Value(i, r));
    SO_ENGINE_OUTPUT(scaleFactor, SoMFVec3f, set1Value(i, s));
    SO_ENGINE_OUTPUT(scaleOrientation, SoMFRotation, set1Value(i, so));
  }
}
