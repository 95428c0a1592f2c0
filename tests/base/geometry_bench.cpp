// Hot paths of transform accumulation and picking. Targets on one core:
// multRight <= 8 ns, multVecMatrix <= 3 ns, affine inverse <= 50 ns.
#include <benchmark/benchmark.h>

#include "SbBox3f.h"
#include "SbLine.h"
#include "SbMatrix.h"
#include "SbRotation.h"

namespace {

// Every argument is non-trivial: a non-uniform scale with its own orientation, plus rotation and
// translation. That fills the upper 3x3 part with general values, while the last column stays (0,
// 0, 0, 1).
SbMatrix affineA() {
  SbMatrix m;
  m.setTransform(SbVec3f(1, -2, 3), SbRotation(SbVec3f(1, 2, 3), 0.7f), SbVec3f(1.5f, 0.5f, 2),
                 SbRotation(SbVec3f(0, 1, 1), 0.3f));
  return m;
}

SbMatrix affineB() {
  SbMatrix m;
  m.setTransform(SbVec3f(-4, 0.5f, 1), SbRotation(SbVec3f(-1, 0, 2), 1.1f), SbVec3f(0.8f, 1.2f, 1));
  return m;
}

void BM_MultRight(benchmark::State &state) {
  const SbMatrix a = affineA(), b = affineB();
  for (auto _ : state) {
    // multRight works in place, so each pass starts from a fresh copy. Without it the product
    // would accumulate over the passes and its values would run away.
    SbMatrix m = a;
    // Hides the operand's value from the optimizer, so the product cannot be folded or moved out
    // of the loop.
    benchmark::DoNotOptimize(m);
    m.multRight(b);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_MultRight);

void BM_MultRightIdentity(benchmark::State &state) {
  const SbMatrix a = affineA(), id = SbMatrix::identity();
  for (auto _ : state) {
    SbMatrix m = a;
    benchmark::DoNotOptimize(m);
    m.multRight(id);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_MultRightIdentity);

void BM_MultVecMatrix(benchmark::State &state) {
  const SbMatrix m = affineA();
  SbVec3f src(0.3f, -0.7f, 2.5f), dst;
  for (auto _ : state) {
    benchmark::DoNotOptimize(src);
    m.multVecMatrix(src, dst);
    benchmark::DoNotOptimize(dst);
  }
}
BENCHMARK(BM_MultVecMatrix);

void BM_InverseAffine(benchmark::State &state) {
  const SbMatrix m = affineA();
  for (auto _ : state) {
    SbMatrix in = m;
    benchmark::DoNotOptimize(in);
    SbMatrix inv = in.inverse();
    benchmark::DoNotOptimize(inv);
  }
}
BENCHMARK(BM_InverseAffine);

void BM_InverseProjective(benchmark::State &state) {
  SbMatrix m = affineA();
  // Turns the last column into (0, 0, -1, 0), as in a perspective matrix, so the inverse cannot
  // rely on the affine form.
  m[2][3] = -1;
  m[3][3] = 0;
  for (auto _ : state) {
    SbMatrix in = m;
    benchmark::DoNotOptimize(in);
    SbMatrix inv = in.inverse();
    benchmark::DoNotOptimize(inv);
  }
}
BENCHMARK(BM_InverseProjective);

void BM_LineBoxIntersect(benchmark::State &state) {
  const SbBox3f box(-1, -1, -1, 1, 1, 1);
  // The line really crosses the box: it enters at (0.1, -0.2, 1) and leaves at (0, -0.4, -1). No
  // direction component is zero.
  const SbLine line(SbVec3f(0.3f, 0.2f, 5), SbVec3f(0.25f, 0.1f, 4));
  SbVec3f enter, exit;
  for (auto _ : state) {
    benchmark::DoNotOptimize(line.intersect(box, enter, exit));
    benchmark::DoNotOptimize(enter);
  }
}
BENCHMARK(BM_LineBoxIntersect);

}  // namespace
