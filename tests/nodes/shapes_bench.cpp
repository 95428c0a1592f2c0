// A sphere's primitives through a callback action with one triangle
// callback, at complexity 0.75 (depth 17) and 1 (depth 30): triangles per
// second, and the time per triangle at 1 against 0.75 (same run), which
// stays near 1 when generation costs the same per triangle at any size.
#include <benchmark/benchmark.h>

#include <chrono>

#include "SoCallbackAction.h"
#include "SoComplexityElement.h"
#include "SoDB.h"
#include "SoGroup.h"
#include "SoSphere.h"
#include "SoState.h"

namespace {

// Sets the complexity for what follows it.
class ComplexityNode : public SoNode {
 public:
  explicit ComplexityNode(float c) : value(c) {}
  static void initClass() {
    if (!classTypeId.isBad()) return;
    classTypeId = SoType::createType(SoNode::getClassTypeId(), "BenchComplexity", nullptr,
                                     static_cast<short>(nextActionMethodIndex++));
  }
  SoType getTypeId() const override { return classTypeId; }
  void callback(SoCallbackAction *a) override { SoComplexityElement::set(a->getState(), this, value); }

 private:
  float value;
  static inline SoType classTypeId;
};

double secondsPerTriangle(float complexity, int repeats) {
  SoGroup *root = new SoGroup;
  root->ref();
  root->addChild(new ComplexityNode(complexity));
  root->addChild(new SoSphere);
  long count = 0;
  SoCallbackAction ca;
  ca.addTriangleCallback(
      SoSphere::getClassTypeId(),
      [](void *data, SoCallbackAction *, const SoPrimitiveVertex *, const SoPrimitiveVertex *,
         const SoPrimitiveVertex *) { ++*static_cast<long *>(data); },
      &count);
  auto t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < repeats; r++) ca.apply(root);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  root->unref();
  return seconds / double(count);
}

void BM_SphereTriangles(benchmark::State &st) {
  SoDB::init();
  ComplexityNode::initClass();
  double at075 = 0, at1 = 0;
  for (auto _ : st) {
    at075 = secondsPerTriangle(0.75f, 200);
    at1 = secondsPerTriangle(1.0f, 64);
  }
  st.counters["triangles_per_s_075"] = 1.0 / at075;
  st.counters["triangles_per_s_1"] = 1.0 / at1;
  st.counters["ratio_1_to_075"] = at1 / at075;
}
BENCHMARK(BM_SphereTriangles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
