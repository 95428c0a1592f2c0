// Compose, decompose, interpolation, boolean and vector-transform engines:
// values written into connected fields, the index rule, disabled outputs.

#include <cmath>

#include "EngineFixtures.h"
#include "SbMatrix.h"
#include "SbRotation.h"
#include "SoBoolOperation.h"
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
#include "SoInterpolateFloat.h"
#include "SoInterpolateRotation.h"
#include "SoInterpolateVec2f.h"
#include "SoInterpolateVec3f.h"
#include "SoInterpolateVec4f.h"
#include "SoTransformVec3f.h"

namespace {

using ComposeTest = EngineTest;

// Compares with a tolerance of a few units in the last place, relative to the value, so an
// expected 0 leaves practically no room for rounding error.
void expectVec(const SbVec3f &v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v[0], x);
  EXPECT_FLOAT_EQ(v[1], y);
  EXPECT_FLOAT_EQ(v[2], z);
}

// Compares two rotations and not four raw numbers: the sign of the dot product picks the matching
// representative. For q = (0, -1, 0, 0) against (0, 1, 0, 0) the dot product is -1, q is negated
// and the two agree. The tolerance is absolute and applies to each component.
void expectQuat(const SbRotation &r, float x, float y, float z, float w, float tol = 1e-6f) {
  const float *q = r.getValue();
  // q and -q are the same rotation.
  const float sign = (q[0] * x + q[1] * y + q[2] * z + q[3] * w) < 0 ? -1.0f : 1.0f;
  EXPECT_NEAR(sign * q[0], x, tol);
  EXPECT_NEAR(sign * q[1], y, tol);
  EXPECT_NEAR(sign * q[2], z, tol);
  EXPECT_NEAR(sign * q[3], w, tol);
}

TEST_F(ComposeTest, ComposeVec3fRepeatsTheLastValueOfShorterInputs) {
  SoComposeVec3f *e = new SoComposeVec3f;
  const float xs[] = {1, 2, 3};
  e->x.setValues(0, 3, xs);
  e->y.setValue(5);
  e->z.setValue(0);
  holder->mv3.connectFrom(&e->vector);
  ASSERT_EQ(holder->mv3.getNum(), 3);
  expectVec(holder->mv3[0], 1, 5, 0);
  expectVec(holder->mv3[1], 2, 5, 0);
  expectVec(holder->mv3[2], 3, 5, 0);

  // An input with no values gives its construction default (0), never a
  // value from outside its storage.
  e->y.setNum(0);
  ASSERT_EQ(holder->mv3.getNum(), 3);
  expectVec(holder->mv3[2], 3, 0, 0);

  // All inputs empty: the written field is emptied.
  e->x.setNum(0);
  e->z.setNum(0);
  EXPECT_EQ(holder->mv3.getNum(), 0);
}

TEST_F(ComposeTest, ComposeAndDecomposeVectorsOfEverySize) {
  SoComposeVec2f *c2 = new SoComposeVec2f;
  SoComposeVec4f *c4 = new SoComposeVec4f;
  c2->x.setValue(1);
  c2->y.setValue(2);
  const float ws[] = {7, 8};
  c4->x.setValue(1);
  c4->y.setValue(2);
  c4->z.setValue(3);
  // w is the longest input, so two vectors come out; the second repeats x, y and z and takes 8 for
  // w.
  c4->w.setValues(0, 2, ws);
  holder->mv2.connectFrom(&c2->vector);
  holder->mv4.connectFrom(&c4->vector);
  EXPECT_EQ(holder->mv2[0], SbVec2f(1, 2));
  ASSERT_EQ(holder->mv4.getNum(), 2);
  EXPECT_EQ(holder->mv4[1], SbVec4f(1, 2, 3, 8));

  SoDecomposeVec2f *d2 = new SoDecomposeVec2f;
  SoDecomposeVec4f *d4 = new SoDecomposeVec4f;
  d2->vector.setValue(SbVec2f(4, 5));
  d4->vector.setValue(SbVec4f(6, 7, 8, 9));
  holder->mf.connectFrom(&d2->y);
  holder->mf2.connectFrom(&d4->w);
  EXPECT_EQ(holder->mf[0], 5.0f);
  EXPECT_EQ(holder->mf2[0], 9.0f);
}

TEST_F(ComposeTest, DecomposeOfAnEmptyVectorEmptiesEveryOutput) {
  SoDecomposeVec3f *e = new SoDecomposeVec3f;
  SoMFFloat *outs[] = {&holder->mf, &holder->mf2};
  holder->mf.connectFrom(&e->x);
  holder->mf2.connectFrom(&e->z);
  const SbVec3f vs[] = {SbVec3f(1, 2, 3), SbVec3f(4, 5, 6)};
  e->vector.setValues(0, 2, vs);
  EXPECT_EQ(holder->mf[1], 4.0f);
  EXPECT_EQ(holder->mf2[1], 6.0f);
  // Both outputs held two values before this, so a length of 0 shows that old values are removed
  // and not just left alone.
  e->vector.setNum(0);
  for (SoMFFloat *f : outs) EXPECT_EQ(f->getNum(), 0);
}

TEST_F(ComposeTest, RotationsFromAxisAngleAndFromTo) {
  SoComposeRotationFromTo *ft = new SoComposeRotationFromTo;
  ft->from.setValue(SbVec3f(0, 0, 1));
  // Opposite directions have a zero cross product and so define no axis. The engine has to choose
  // one, and the expected result is a half turn about y, (0, 1, 0, 0) in x, y, z, w order.
  ft->to.setValue(SbVec3f(0, 0, -1));
  holder->mr.connectFrom(&ft->rotation);
  expectQuat(holder->mr[0], 0, 1, 0, 0);
  ft->to.setValue(SbVec3f(0, 0, 1));
  expectQuat(holder->mr[0], 0, 0, 0, 1);

  SoComposeRotation *cr = new SoComposeRotation;
  const float angles[] = {0.0f, static_cast<float>(M_PI)};
  cr->angle.setValues(0, 2, angles);
  // Connecting mr again replaces its link to the from-to engine, so from here on it shows only
  // this engine's two rotations.
  holder->mr.connectFrom(&cr->rotation);
  ASSERT_EQ(holder->mr.getNum(), 2);
  expectQuat(holder->mr[0], 0, 0, 0, 1);
  // Half the angle goes into the quaternion: (0, 0, sin(pi/2), cos(pi/2)) = (0, 0, 1, 0).
  expectQuat(holder->mr[1], 0, 0, 1, 0);  // about the default axis (0, 0, 1)

  SoDecomposeRotation *dr = new SoDecomposeRotation;
  holder->mv3.connectFrom(&dr->axis);
  holder->mf.connectFrom(&dr->angle);
  // An identity rotation has no axis of its own, so a fixed one, z, is expected together with the
  // angle 0.
  expectVec(holder->mv3[0], 0, 0, 1);  // the identity
  EXPECT_EQ(holder->mf[0], 0.0f);
  dr->rotation.setValue(SbRotation(SbVec3f(1, 0, 0), 1.5f));
  expectVec(holder->mv3[0], 1, 0, 0);
  EXPECT_NEAR(holder->mf[0], 1.5f, 1e-6f);
}

TEST_F(ComposeTest, MatricesComposeAndFactor) {
  SoComposeMatrix *cm = new SoComposeMatrix;
  holder->mm.connectFrom(&cm->matrix);
  EXPECT_TRUE(holder->mm[0] == SbMatrix::identity());  // default
  // A center is moved to the origin first and moved back last; with no rotation or scaling in
  // between, the two steps cancel.
  cm->center.setValue(SbVec3f(5, 6, 7));
  EXPECT_TRUE(holder->mm[0] == SbMatrix::identity());  // a center alone moves nothing

  cm->translation.setValue(SbVec3f(1, 2, 3));
  cm->scaleFactor.setValue(SbVec3f(2, 2, 2));
  // Put back to zero because it matters once there is a scale: about (5, 6, 7) the factor 2 would
  // shift every point by a further (-5, -6, -7). Without it (1, 1, 1) doubles to (2, 2, 2) and the
  // translation makes (3, 4, 5).
  cm->center.setValue(SbVec3f(0, 0, 0));
  SbVec3f p;
  holder->mm[0].multVecMatrix(SbVec3f(1, 1, 1), p);
  expectVec(p, 3, 4, 5);

  // Decomposing the composed matrix gives the parts back.
  SoDecomposeMatrix *dm = new SoDecomposeMatrix;
  // One engine feeds the other directly, so reading the holder's fields below pulls the value
  // through both.
  dm->matrix.connectFrom(&cm->matrix);
  holder->mv3.connectFrom(&dm->translation);
  holder->mv3b.connectFrom(&dm->scaleFactor);
  holder->mr.connectFrom(&dm->rotation);
  expectVec(holder->mv3[0], 1, 2, 3);
  expectVec(holder->mv3b[0], 2, 2, 2);
  expectQuat(holder->mr[0], 0, 0, 0, 1);

  // A singular matrix still gives its translation and no crash.
  SbMatrix flat = SbMatrix::identity();
  // A zero on the diagonal flattens x and makes the determinant 0. The translation sits in the
  // last row, so flat[3][0] is its x part.
  flat[0][0] = 0.0f;
  flat[3][0] = 9.0f;
  // The link to the composing engine is cut first, so that the matrix set by hand is the one that
  // gets factored.
  dm->matrix.disconnect();
  dm->matrix.setValue(flat);
  expectVec(holder->mv3[0], 9, 0, 0);
  expectVec(holder->mv3b[0], 0, 1, 1);
}

TEST_F(ComposeTest, DisabledOutputAndDisabledConnectionKeepTheirValues) {
  SoComposeVec3f *e = new SoComposeVec3f;
  holder->mv3.connectFrom(&e->vector);
  holder->mv3b.connectFrom(&e->vector);
  e->x.setValue(1);
  expectVec(holder->mv3[0], 1, 0, 0);
  expectVec(holder->mv3b[0], 1, 0, 0);

  e->vector.enable(FALSE);
  // The change is held back from mv3 while the output is off but is not lost: the 2 turns up in
  // mv3b once the output is enabled again.
  e->x.setValue(2);
  expectVec(holder->mv3[0], 1, 0, 0);

  // Enabling marks the fields; disabling a connection first pulls the
  // pending value (2), then the field keeps it.
  e->vector.enable(TRUE);
  holder->mv3b.enableConnection(FALSE);
  e->x.setValue(3);
  expectVec(holder->mv3[0], 3, 0, 0);
  expectVec(holder->mv3b[0], 2, 0, 0);
}

TEST_F(ComposeTest, BoolOperationTableAndOutOfRangeOperation) {
  SoBoolOperation *e = new SoBoolOperation;
  holder->mb.connectFrom(&e->output);
  // Each holder has one mb field, so the inverse output needs a second holder.
  EngineHolder *other = new EngineHolder;
  other->ref();
  other->mb.connectFrom(&e->inverse);

  // Defaults: operation A of FALSE.
  ASSERT_EQ(holder->mb.getNum(), 1);
  EXPECT_EQ(holder->mb[0], 0);
  EXPECT_EQ(other->mb[0], 1);

  e->a.setValue(TRUE);
  e->b.setValue(FALSE);
  const int ops[] = {SoBoolOperation::A_OR_B, SoBoolOperation::A_AND_B, SoBoolOperation::A_EQUALS_B};
  // Here operation is the longest input, so a and b repeat their single values and the three
  // operations are all applied to TRUE and FALSE.
  e->operation.setValues(0, 3, ops);
  ASSERT_EQ(holder->mb.getNum(), 3);
  EXPECT_EQ(holder->mb[0], 1);
  EXPECT_EQ(holder->mb[1], 0);
  EXPECT_EQ(holder->mb[2], 0);
  EXPECT_EQ(other->mb[0], 0);
  EXPECT_EQ(other->mb[1], 1);
  EXPECT_EQ(other->mb[2], 1);

  // Every one of the sixteen operations on the four input pairs.
  const int expected[16][4] = {// (a,b) = (0,0) (0,1) (1,0) (1,1)
                               {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 1, 1}, {1, 1, 0, 0}, {0, 1, 0, 1}, {1, 0, 1, 0},
                               {0, 1, 1, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}, {1, 1, 1, 0}, {0, 0, 0, 1}, {0, 1, 0, 0},
                               {0, 0, 1, 0}, {1, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 1, 0}};
  // The pair number holds both operands: its high bit is a and its low bit is b, so i = 2 stands
  // for (1, 0), the third column.
  for (int op = 0; op < 16; op++)
    for (int i = 0; i < 4; i++)
      EXPECT_EQ(SoBoolOperation::compute(op, i >> 1, i & 1), expected[op][i]) << "op " << op << " pair " << i;

  // A stored number outside the sixteen gives output 0, inverse 1.
  e->operation.setValue(99);
  EXPECT_EQ(holder->mb[0], 0);
  EXPECT_EQ(other->mb[0], 1);
  other->unref();
}

TEST_F(ComposeTest, BoolOperationReadsAndWritesOperationNames) {
  SoNode *n = readNode(
      "#VRML V1.0 ascii\n"
      "EngineHolder { mb = BoolOperation { a [ TRUE, FALSE ] b TRUE operation NOT_A_AND_B } . output }");
  ASSERT_NE(n, nullptr);
  EngineHolder *h = static_cast<EngineHolder *>(n);
  ASSERT_EQ(h->mb.getNum(), 2);
  // b is TRUE and repeated for both values of a: a TRUE gives 0 and a FALSE gives 1.
  EXPECT_EQ(h->mb[0], 0);
  EXPECT_EQ(h->mb[1], 1);
  // The operation has to be written by name, not as its stored number, so that the text can be
  // read back.
  EXPECT_NE(writeScene(n).find("operation\tNOT_A_AND_B"), std::string::npos);
  n->unref();
}

TEST_F(ComposeTest, TransformVec3fPointDirectionAndNormal) {
  SoTransformVec3f *e = new SoTransformVec3f;
  EngineHolder *other = new EngineHolder;
  other->ref();
  e->vector.setValue(SbVec3f(1, 2, 3));
  SbMatrix m;
  // A pure translation separates the outputs: the point moves by 10 in x while the direction stays
  // as it is.
  m.setTranslate(SbVec3f(10, 0, 0));
  e->matrix.setValue(m);
  holder->mv3.connectFrom(&e->point);
  holder->mv3b.connectFrom(&e->direction);
  other->mv3.connectFrom(&e->normalDirection);
  expectVec(holder->mv3[0], 11, 2, 3);
  expectVec(holder->mv3b[0], 1, 2, 3);
  // normalDirection comes out at unit length, and 1 + 4 + 9 = 14 is the squared length of the
  // input.
  const float len = std::sqrt(14.0f);
  EXPECT_NEAR(other->mv3[0][0], 1 / len, 1e-6f);
  EXPECT_NEAR(other->mv3[0][2], 3 / len, 1e-6f);

  // A zero vector has no length to divide by; the result has to stay zero and not turn into NaN.
  e->vector.setValue(SbVec3f(0, 0, 0));
  expectVec(other->mv3[0], 0, 0, 0);
  other->unref();
}

TEST_F(ComposeTest, InterpolateFloatKeepsValuesPastTheInputs) {
  SoInterpolateFloat *e = new SoInterpolateFloat;
  const float five[] = {9, 9, 9, 7, 8};
  // Filled before connecting, with more values than the inputs have, so the last two can show
  // whether the engine shortens the field. It writes three: halfway from 0, 10 and 20 to the
  // repeated 100 gives 50, 55 and 60.
  holder->mf.setValues(0, 5, five);
  e->alpha.setValue(0.5f);
  const float in0[] = {0, 10, 20};
  e->input0.setValues(0, 3, in0);
  e->input1.setValue(100);
  holder->mf.connectFrom(&e->output);
  ASSERT_EQ(holder->mf.getNum(), 5);
  EXPECT_EQ(holder->mf[0], 50.0f);
  EXPECT_EQ(holder->mf[1], 55.0f);
  EXPECT_EQ(holder->mf[2], 60.0f);
  EXPECT_EQ(holder->mf[3], 7.0f);
  EXPECT_EQ(holder->mf[4], 8.0f);

  // Extrapolation, and a default engine.
  SoInterpolateFloat *d = new SoInterpolateFloat;
  holder->mf2.connectFrom(&d->output);
  d->alpha.setValue(0.25f);
  EXPECT_EQ(holder->mf2.getNum(), 1);
  // The untouched inputs act as 0 and 1, so the output equals alpha; at 2 it runs past the second
  // input, as alpha is not clamped.
  EXPECT_EQ(holder->mf2[0], 0.25f);
  d->alpha.setValue(2.0f);
  EXPECT_EQ(holder->mf2[0], 2.0f);

  // Both inputs empty: nothing is written.
  d->input0.setNum(0);
  d->input1.setNum(0);
  // This differs from the compose engines, whose empty inputs empty the connected field.
  EXPECT_EQ(holder->mf2.getNum(), 1);
  EXPECT_EQ(holder->mf2[0], 2.0f);
}

TEST_F(ComposeTest, InterpolateRotationTakesTheShorterArc) {
  SoInterpolateRotation *e = new SoInterpolateRotation;
  e->input1.setValue(SbRotation(0, 0, 1, 0));  // the half turn about z
  e->alpha.setValue(0.5f);
  holder->mr.connectFrom(&e->output);
  // input0 is left at the identity, so halfway to the half turn is a quarter turn about z: sin and
  // cos of 45 degrees, both the square root of 0.5.
  const float h = std::sqrt(0.5f);
  expectQuat(holder->mr[0], 0, 0, h, h, 1e-5f);

  const SbRotation q(SbVec3f(1, 0, 0), 0.5f);
  const float *qv = q.getValue();
  e->input0.setValue(q);
  // The negated quaternion is the same rotation as input0. Blending the raw numbers at 0.5 would
  // cancel to zero, so one sign has to be flipped first, and the result is then q itself.
  e->input1.setValue(SbRotation(-qv[0], -qv[1], -qv[2], -qv[3]));
  expectQuat(holder->mr[0], qv[0], qv[1], qv[2], qv[3], 1e-5f);
}

TEST_F(ComposeTest, InterpolateVectorsBlendComponentwise) {
  SoInterpolateVec2f *v2 = new SoInterpolateVec2f;
  SoInterpolateVec3f *v3 = new SoInterpolateVec3f;
  SoInterpolateVec4f *v4 = new SoInterpolateVec4f;
  v2->input1.setValue(SbVec2f(4, 8));
  v3->input1.setValue(SbVec3f(4, 8, 12));
  v4->input1.setValue(SbVec4f(4, 8, 12, 16));
  v2->alpha.setValue(0.25f);
  v3->alpha.setValue(0.25f);
  v4->alpha.setValue(0.25f);
  holder->mv2.connectFrom(&v2->output);
  holder->mv3.connectFrom(&v3->output);
  holder->mv4.connectFrom(&v4->output);
  // input0 is zero by default, so each component is a quarter of input1. These values are exact in
  // binary, which allows a comparison without tolerance.
  EXPECT_EQ(holder->mv2[0], SbVec2f(1, 2));
  expectVec(holder->mv3[0], 1, 2, 3);
  EXPECT_EQ(holder->mv4[0], SbVec4f(1, 2, 3, 4));
}

TEST_F(ComposeTest, ComposeEnginesReadFromAFileAndWriteBack) {
  const char *text =
      "#VRML V1.0 ascii\n"
      "EngineHolder { mv3 = ComposeVec3f { x [ 1, 2 ] y 3 } . vector }";
  SoNode *n = readNode(text);
  ASSERT_NE(n, nullptr);
  EngineHolder *h = static_cast<EngineHolder *>(n);
  ASSERT_EQ(h->mv3.getNum(), 2);
  // The second vector takes 2 from x, repeats the single y and gets the default 0 for z, which the
  // text does not mention.
  expectVec(h->mv3[1], 2, 3, 0);
  const std::string written = writeScene(n);
  EXPECT_NE(written.find("ComposeVec3f {"), std::string::npos) << written;
  EXPECT_EQ(written.find("inputs"), std::string::npos) << written;  // a built-in engine
  SoNode *again = readNode(written);
  ASSERT_NE(again, nullptr);
  // Reading the written text and writing it again must reproduce it exactly, so nothing is lost or
  // added in a round trip.
  EXPECT_EQ(writeScene(again), written);
  again->unref();
  n->unref();
}

}  // namespace
