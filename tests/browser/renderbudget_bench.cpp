// What the time budget costs a render that stays within it: a world of many
// small nodes (2048 separators of a translation and a cube, nothing cached)
// and a world of one large shape (a face set of 32768 small triangles),
// each rendered with the budget's abort callback against the same render
// action without one, in the same run (counter
// "ratio_budget_to_no_callback", which should stay near 1).
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "GLTestWindow.h"
#include "RenderBudget.h"
#include "SoDB.h"
#include "SoGLRenderAction.h"
#include "SoInput.h"
#include "SoSeparator.h"
#include "VRML.h"

namespace {

// Returns the root with one reference held, which the caller must unref, or null when the text
// does not parse.
SoSeparator *readWorld(const std::string &text) {
  SoInput in;
  in.setBuffer(text.data(), text.size());
  SoSeparator *root = SoDB::readAll(&in);
  if (root != nullptr) root->ref();
  return root;
}

std::string manyNodes() {
  std::string text =
      "#VRML V1.0 ascii\nSeparator { renderCaching OFF OrthographicCamera { position 0 0 5 height 10 }\n";
  // Cubes go 45 to a row, 0.2 apart. The last, i = 2047, is in column 22 of row 45, at x = -0.1, y
  // = 4.5, still inside the camera's view of -5 to 5.
  for (int i = 0; i < 2048; ++i)
    text += "Separator { renderCaching OFF Translation { translation " + std::to_string(-4.5f + 0.2f * (i % 45)) + " " +
            std::to_string(-4.5f + 0.2f * (i / 45)) + " 0 } Cube { width 0.1 height 0.1 depth 0.1 } }\n";
  return text + "}";
}

std::string oneLargeShape() {
  std::string points, counts;
  for (int i = 0; i < 32768; ++i) {
    // The grid step is 9 / 181, about 0.0497, and a triangle's legs are 0.04, so neighbours do not
    // overlap. 181 full rows hold 32761 triangles; the last 7 start a further row at y = 4.5.
    const float x = -4.5f + 9.0f * static_cast<float>(i % 181) / 181.0f;
    const float y = -4.5f + 9.0f * static_cast<float>(i / 181) / 181.0f;
    points += std::to_string(x) + " " + std::to_string(y) + " 0, " + std::to_string(x + 0.04f) + " " +
              std::to_string(y) + " 0, " + std::to_string(x) + " " + std::to_string(y + 0.04f) + " 0,\n";
    // Each face takes the next three points, so the counts must stay in step with the three points
    // added above.
    counts += "3,";
  }
  return "#VRML V1.0 ascii\nSeparator { renderCaching OFF OrthographicCamera { position 0 0 5 height 10 }\n"
         "Coordinate3 { point [ " +
         points + " ] } FaceSet { numVertices [ " + counts + " ] } }";
}

void renderWithAndWithoutBudget(benchmark::State &st, const std::string &text) {
  if (!glimmora_test::startBenchServer()) {
    st.SkipWithError("no X server");
    return;
  }
  GLTestWindow w(64, 64);
  if (!w.ok()) {
    st.SkipWithError("no GL window");
    return;
  }
  // The node classes have to be registered before readWorld parses the text, and the toolkit's own
  // before those built on them.
  SoDB::init();
  VRML::initClasses();
  SoSeparator *root = readWorld(text);
  if (root == nullptr) {
    st.SkipWithError("scene does not read");
    return;
  }
  SoGLRenderAction render(SbViewportRegion(64, 64));
  // Starts the budget afresh for every render, since time spent adds up until the next start, and
  // takes the callback off again so that plain renders run without it.
  auto budgeted = [&] {
    RenderBudget::start();
    render.setAbortCallback(RenderBudget::abortCB, nullptr);
    render.apply(root);
    render.setAbortCallback(nullptr, nullptr);
  };
  auto plain = [&] { render.apply(root); };
  double budgetRate = 0, plainRate = 0;
  bool ended = false;
  for (auto _ : st) {
    plainRate = glimmora_test::ratePerSecond(plain, 5, 0.3, glimmora_test::threadSeconds);
    budgetRate = glimmora_test::ratePerSecond(budgeted, 5, 0.3, glimmora_test::threadSeconds);
    // hasTerminated tells of the latest apply, so the budgeted renders must be measured after the
    // plain ones.
    ended = ended || render.hasTerminated();
  }
  if (ended) st.SkipWithError("a render outran its budget");
  st.counters["renders_per_s"] = budgetRate;
  // Above 1 means the budget costs time: 100 plain renders a second against 80 budgeted gives
  // 1.25.
  st.counters["ratio_budget_to_no_callback"] = plainRate / budgetRate;
  root->unref();
}

void BM_ManySmallNodesWithBudgetVsWithout(benchmark::State &st) { renderWithAndWithoutBudget(st, manyNodes()); }
BENCHMARK(BM_ManySmallNodesWithBudgetVsWithout)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OneLargeShapeWithBudgetVsWithout(benchmark::State &st) { renderWithAndWithoutBudget(st, oneLargeShape()); }
BENCHMARK(BM_OneLargeShapeWithBudgetVsWithout)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
