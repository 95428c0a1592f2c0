// Frames of the browser's main window while the user drags its examiner
// viewer: a world is loaded from its file as the File menu loads it (read,
// its hints taken, its camera placed, its normals generated where it gives
// none), the examiner shows it, and before each frame the camera turns
// about its focal point a little, back and forth, as a drag turns it; the
// frame is the redraw that follows (the idle pass of the scene's sensors).
// The worlds (LitWorldText.h): the lit sheet of 51 200 triangles and a
// smooth sphere of 51 200 triangles under a point light (crease angle 1),
// each without normals, as world files come, and each with a normal given
// per point, as the toolkit's own benchmarks build their meshes; and a
// held-out sphere of the same shape (heldOutSphereWorldText), so that what
// was tuned on the first sphere is seen on another. The view is 640x480 or
// 1920x1080 pixels.  And proteins (proteinText): space-filling (spheres)
// and sticks (spheres and cylinders), as molecule exporters write them.
// The time column is the wall-clock time of 16 frames of each world (the
// loads do not count). Reported, in the same run: "frames_per_s" (the calling thread's CPU
// time; our GL draws in it) of the world as it comes, "given_frames_per_s"
// of the world with its normals given, "to_given" = the time of a frame of
// the first over one of the second (1 when generated normals cost the
// vertex stage nothing more), and "records_per_position" (and
// "given_records_per_position"): the vertex records the display list's
// replay made per frame, over the points of the mesh (1 when each point is
// transformed and lit once a frame).
// An instruction count of the frames: the frames of the world as it comes
// are drawn by draggedFrame, those with given normals by givenNormalsFrame,
// so that callgrind can count one of them
// (--toggle-collect='*draggedFrame*'). The render budget of the main window
// is CPU time; with GLIMMORA_BENCH_STILL_CPU set, the CPU-time clocks of the
// process stand still, so that a count under callgrind (tens of times
// slower) sees the frames a run at full speed draws, not frames a spent
// budget ended early.
#include <benchmark/benchmark.h>

// Before the X headers, whose macros the test framework does not stand.
#include "../xt/XtTestSupport.h"

#include <dlfcn.h>
#include <time.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "BenchSupport.h"
#include "LitWorldText.h"
#include "MainWindowTestSupport.h"
#include "NodeHeavyWorldText.h"
#include "RequestQueue.h"
#include "TexturedWorldText.h"
#include "SoCamera.h"
#include "SoSensorManager.h"
#include "TestFiles.h"
#include "VRMLExaminerViewer.h"
#include "VrmlViewer.h"
#include "WorldSession.h"
#include "dlist.h"

extern "C" int clock_gettime(clockid_t clock, struct timespec *t) {
  using Clock = int (*)(clockid_t, struct timespec *);
  static const Clock next = reinterpret_cast<Clock>(dlsym(RTLD_NEXT, "clock_gettime"));
  static const bool still = getenv("GLIMMORA_BENCH_STILL_CPU") != nullptr;
  if (still && (clock == CLOCK_THREAD_CPUTIME_ID || clock == CLOCK_PROCESS_CPUTIME_ID)) {
    t->tv_sec = 1;
    t->tv_nsec = 0;
    return 0;
  }
  return next(clock, t);
}

namespace {

// The examiner's view made width x height pixels (the shell grown by what
// the view lacks); whether it came to that.
bool sizeView(VrmlViewer *w, int width, int height) {
  Widget shell = SoXt::getShellWidget(w->getWidget());
  for (int attempt = 0; attempt < 3; attempt++) {
    const SbVec2s now = w->getExaminerViewer()->getGlxSize();
    if (now[0] == width && now[1] == height) return true;
    Dimension sw = 0, sh = 0;
    XtVaGetValues(shell, XmNwidth, &sw, XmNheight, &sh, nullptr);
    XtVaSetValues(shell, XmNwidth, Dimension(sw + width - now[0]), XmNheight, Dimension(sh + height - now[1]), nullptr);
    glimmora_pump::pumpUntil(
        [&] {
          const SbVec2s s = w->getExaminerViewer()->getGlxSize();
          return s[0] == width && s[1] == height;
        },
        10);
    glimmora_pump::pumpUntilIdle();
  }
  const SbVec2s now = w->getExaminerViewer()->getGlxSize();
  return now[0] == width && now[1] == height;
}

// The camera turned by r about its focal point, as the examiner turns it.
void orbit(SoCamera *camera, const SbRotation &r) {
  const float focal = camera->focalDistance.getValue();
  SbVec3f forward;
  camera->orientation.getValue().multVec(SbVec3f(0, 0, -1), forward);
  const SbVec3f centre = camera->position.getValue() + forward * focal;
  camera->orientation = r * camera->orientation.getValue();
  camera->orientation.getValue().multVec(SbVec3f(0, 0, -1), forward);
  camera->position = centre - forward * focal;
}

// The turn before frame k: about the camera's up direction, 0.01 radians
// one way for 16 frames, then back for 16.
SbRotation turn(SoCamera *camera, long k) {
  SbVec3f up;
  camera->orientation.getValue().multVec(SbVec3f(0, 1, 0), up);
  return SbRotation(up, (k / 16) % 2 == 0 ? 0.01f : -0.01f);
}

// One frame: the turn, then the idle pass that redraws.
void frame(SoCamera *camera, long k) {
  orbit(camera, turn(camera, k));
  SoDB::getSensorManager()->processDelayQueue(TRUE);
}
[[gnu::noinline]] void draggedFrame(SoCamera *camera, long k) {
  frame(camera, k);
  asm volatile("" ::: "memory");  // a call, not a jump: the counter sees the frame inside
}
[[gnu::noinline]] void givenNormalsFrame(SoCamera *camera, long k) {
  frame(camera, k);
  asm volatile("" ::: "memory");
}
[[gnu::noinline]] void oneLightFrame(SoCamera *camera, long k) {
  frame(camera, k);
  asm volatile("" ::: "memory");
}

struct Measure {
  double seconds = 0.0;  // the thread's CPU time
  double wall = 0.0;     // the wall clock's (the time column's)
  long frames = 0;
  uint64_t records = 0;
};

// Loads text (written to a file) into the main window, shows it in the
// examiner at the size, and draws `frames` dragged frames of it (at least
// one), through draw; before them (after the first replays), prepare.
template <class Draw>
bool dragged(benchmark::State &state, const std::string &text, int width, int height, long frames, Draw draw,
             Measure &m, const std::function<void()> &prepare = nullptr) {
  VrmlViewer *w = glimmora_test::mainWindow();
  static glimmora_test::TempDir dir;
  const std::string path = dir.file("world.wrl");
  if (!glimmora_test::writeFile(path, text)) {
    state.SkipWithError("cannot write the world");
    return false;
  }
  w->loadURLData(path.c_str(), ("file:" + path).c_str());
  // (Deadlines long enough for a world of 100 000 atoms read under an
  // instruction counter, tens of times slower.)
  glimmora_pump::pumpUntil([w] { return w->getSession().getQueue()->getRequests().getLength() == 0; }, 1200);
  w->setWalkViewer(FALSE);
  if (!sizeView(w, width, height)) {
    state.SkipWithError("the view does not take the size");
    return false;
  }
  glimmora_pump::pumpUntilIdle(1200);
  SoCamera *camera = w->getExaminerViewer()->getCamera();
  if (camera == nullptr) {
    state.SkipWithError("no camera");
    return false;
  }
  // The display list is made by the renders of the load; a few frames
  // more for the first replays (not counted).
  for (long k = 0; k < 4; k++) frame(camera, k);
  if (prepare) prepare();
  const uint64_t records0 = __glListRunRecordsMade();
  const double t0 = glimmora_test::threadSeconds(), w0 = glimmora_test::wallSeconds();
  for (long k = 0; k < frames; k++) draw(camera, k);
  m.seconds += glimmora_test::threadSeconds() - t0;
  m.wall += glimmora_test::wallSeconds() - w0;
  m.frames += frames;
  m.records += __glListRunRecordsMade() - records0;
  return true;
}

void draggedAgainstGiven(benchmark::State &state, const std::string &comes, const std::string &given, double points) {
  if (!glimmora_test::startBenchServer()) {
    state.SkipWithError("no X server");
    return;
  }
  const int width = int(state.range(0)), height = int(state.range(1));
  Measure generated, withNormals;
  for (auto _ : state) {
    const double before = generated.wall + withNormals.wall;
    if (!dragged(state, given, width, height, 16, givenNormalsFrame, withNormals) ||
        !dragged(state, comes, width, height, 16, draggedFrame, generated))
      return;
    state.SetIterationTime(generated.wall + withNormals.wall - before);
  }
  const auto rate = [](const Measure &m) { return double(m.frames) / (m.seconds > 0.0 ? m.seconds : 1e-12); };
  state.counters["frames_per_s"] = rate(generated);
  state.counters["given_frames_per_s"] = rate(withNormals);
  state.counters["to_given"] = rate(withNormals) / rate(generated);
  state.counters["records_per_position"] = double(generated.records) / double(generated.frames) / points;
  state.counters["given_records_per_position"] = double(withNormals.records) / double(withNormals.frames) / points;
}

void BM_DraggedExaminerLitWorld(benchmark::State &state) {
  draggedAgainstGiven(state, glimmora_test::litWorldText(), glimmora_test::litWorldText(160, true), 161.0 * 161.0);
}
BENCHMARK(BM_DraggedExaminerLitWorld)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_DraggedExaminerLitSphere(benchmark::State &state) {
  draggedAgainstGiven(state, glimmora_test::litSphereWorldText(), glimmora_test::litSphereWorldText(160, 160, true),
                      double(glimmora_test::litSpherePoints()));
}
BENCHMARK(BM_DraggedExaminerLitSphere)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A held-out sphere of the same shape as the benchmark's own: 160 rings of
// 160 points between two poles (51 200 triangles), normals generated up to
// a crease angle of 1, solid, under a point light; but of another radius,
// its poles on a tilted axis, its rings turned by half a step, another
// material, light and view. Code tuned on the one is checked on the other.
// (With directionalToo, a directional light shines on it as well.)
std::string heldOutSphereWorldText(bool givenNormals, bool directionalToo = false) {
  const int rings = 160, around = 160;
  const double pi = 3.14159265358979323846, radius = 1.35;
  // The poles' axis: z turned by 0.6 radians about (1, 1, 0)/sqrt(2).
  const double c = std::cos(0.6), s = std::sin(0.6), h = std::sqrt(0.5);
  const double ax = h, ay = h;
  auto turned = [&](double x, double y, double z, double out[3]) {
    // Rodrigues' rotation about (ax, ay, 0).
    const double dot = ax * x + ay * y;
    const double cx = ay * z, cy = -ax * z, cz = ax * y - ay * x;  // axis x p
    out[0] = x * c + cx * s + ax * dot * (1 - c);
    out[1] = y * c + cy * s + ay * dot * (1 - c);
    out[2] = z * c + cz * s;
  };
  std::string text =
      "#VRML V1.0 ascii\n"
      "Separator {\n"
      "  PerspectiveCamera { position 0.4 -0.3 4.6 orientation 1 1 0 0.08 nearDistance 1.5 farDistance 12 }\n"
      "  PointLight { location -2.6 2.2 2.4 color 1 0.95 0.9 }\n";
  if (directionalToo) text += "  DirectionalLight { direction 0.55 -0.35 -0.75 color 0.6 0.65 0.8 intensity 0.7 }\n";
  text +=
      "  Material { diffuseColor 0.7 0.38 0.22 specularColor 0.45 0.45 0.4 shininess 0.55 }\n"
      "  ShapeHints { vertexOrdering COUNTERCLOCKWISE shapeType SOLID creaseAngle 1 }\n"
      "  Coordinate3 { point [\n";
  std::string normals;
  char line[128];
  auto point = [&](double x, double y, double z) {
    double p[3];
    turned(x, y, z, p);
    snprintf(line, sizeof line, "    %.6g %.6g %.6g,\n", radius * p[0], radius * p[1], radius * p[2]);
    text += line;
    if (givenNormals) {
      snprintf(line, sizeof line, "    %.6g %.6g %.6g,\n", p[0], p[1], p[2]);
      normals += line;
    }
  };
  point(0, 0, 1);
  for (int r = 1; r <= rings; r++) {
    const double phi = pi * r / (rings + 1);
    for (int i = 0; i < around; i++) {
      const double theta = 2 * pi * (i + 0.5) / around;
      point(std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi));
    }
  }
  point(0, 0, -1);
  text += "  ] }\n";
  if (givenNormals) text += glimmora_test::normalsText(normals);
  text += glimmora_test::sphereFaceSetText(rings, around);
  text += "}\n";
  return text;
}

void BM_DraggedExaminerHeldOutSphere(benchmark::State &state) {
  draggedAgainstGiven(state, heldOutSphereWorldText(false), heldOutSphereWorldText(true),
                      double(glimmora_test::litSpherePoints()));
}
BENCHMARK(BM_DraggedExaminerHeldOutSphere)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Dragged frames of a protein, each reported against a frame of the lit
// sheet with given normals drawn in the same run ("to_lit_sheet", the
// protein's frame time over the sheet's): the frames of the protein are
// drawn by draggedFrame, for callgrind.
void draggedProtein(benchmark::State &state, const std::string &text) {
  if (!glimmora_test::startBenchServer()) {
    state.SkipWithError("no X server");
    return;
  }
  const int width = int(state.range(0)), height = int(state.range(1));
  Measure protein, sheet;
  const std::string sheetText = glimmora_test::litWorldText(160, true);
  for (auto _ : state) {
    const double before = protein.wall + sheet.wall;
    if (!dragged(state, sheetText, width, height, 16, givenNormalsFrame, sheet) ||
        !dragged(state, text, width, height, 16, draggedFrame, protein))
      return;
    state.SetIterationTime(protein.wall + sheet.wall - before);
  }
  const auto rate = [](const Measure &m) { return double(m.frames) / (m.seconds > 0.0 ? m.seconds : 1e-12); };
  state.counters["frames_per_s"] = rate(protein);
  state.counters["sheet_frames_per_s"] = rate(sheet);
  state.counters["to_lit_sheet"] = rate(sheet) / rate(protein);
}

// A space-filling protein of 4000 atoms (about 290 KB).
void BM_DraggedExaminerSpaceFillingProtein(benchmark::State &state) {
  draggedProtein(state, glimmora_test::foldedProteinText(4000, false));
}
BENCHMARK(BM_DraggedExaminerSpaceFillingProtein)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Dragged frames of the world in the file GLIMMORA_BENCH_WORLD names (a
// molecule exported by a real viewer, say), reported as the proteins' are;
// skipped where it names none or the file cannot be read.
void BM_DraggedExaminerGivenWorld(benchmark::State &state) {
  const char *path = getenv("GLIMMORA_BENCH_WORLD");
  if (path == nullptr) {
    state.SkipWithError("GLIMMORA_BENCH_WORLD names no world");
    return;
  }
  const std::string text = glimmora_test::readFile(path);
  if (text.empty()) {
    state.SkipWithError("the world cannot be read");
    return;
  }
  draggedProtein(state, text);
}
BENCHMARK(BM_DraggedExaminerGivenWorld)->Args({640, 480})->UseManualTime()->Unit(benchmark::kMillisecond);

// The space-filling protein dragged by the pointer, as a user drags the
// examiner: Alt and button 1 pressed in the middle of the view, and before
// each frame the pointer moves 3 pixels (16 frames to the right, then 16
// back); the frame is the loop's idle passes that follow, until the loop
// rests with the button held (the step that turns the camera and draws,
// and the step after it that finds the pointer where it was). Reported
// against the frames of the camera turned directly (draggedFrame), in the
// same run: "to_turned" = the time of a pointer frame over one of those,
// "passes_per_frame" (idle passes until the loop rests) and
// "rests_per_frame" (1 when the loop came to rest after every frame, so
// that one step of the pointer drew one frame) and "turns_per_frame" (1
// when every step of the pointer turned the camera), "detail_shown" (the
// mean of RenderBudget's detail each frame showed: 0 full, 3 points) and
// "drawn_per_frame" (1 when every frame drew the world at that detail).
// The pointer frames are drawn by pointerFrame, for callgrind.
namespace pointer {
Time stamp = 1000;

template <class E>
E event(VRMLExaminerViewer *v, int type, int x, int y, unsigned state) {
  E ev;
  memset(&ev, 0, sizeof ev);
  ev.type = type;
  ev.display = SoXt::getDisplay();
  ev.window = v->getNormalWindow();
  ev.root = DefaultRootWindow(ev.display);
  ev.x = x;
  ev.y = y;
  ev.x_root = x + 300;
  ev.y_root = y + 300;
  ev.state = state;
  ev.time = (stamp += 16);
  ev.same_screen = True;
  return ev;
}

void button(VRMLExaminerViewer *v, int type, int x, int y) {
  XButtonEvent ev = event<XButtonEvent>(v, type, x, y, type == ButtonPress ? Mod1Mask : Mod1Mask | Button1Mask);
  ev.button = Button1;
  XtDispatchEvent(reinterpret_cast<XEvent *>(&ev));
}

struct Drag {
  VRMLExaminerViewer *viewer = nullptr;
  int x = 0, y = 0;
  long passes = 0, rests = 0, turns = 0;
  long detail = 0, drawn = 0;  // sums over the frames of what each showed
};
}  // namespace pointer

[[gnu::noinline]] void pointerFrame(pointer::Drag &d, long k) {
  d.x += (k / 16) % 2 == 0 ? 3 : -3;
  XMotionEvent ev = pointer::event<XMotionEvent>(d.viewer, MotionNotify, d.x, d.y, Mod1Mask | Button1Mask);
  XtDispatchEvent(reinterpret_cast<XEvent *>(&ev));
  const SbRotation was = d.viewer->getCamera()->orientation.getValue();
  SoSensorManager *sensors = SoDB::getSensorManager();
  for (int pass = 0; pass < 8 && sensors->isDelaySensorPending(); pass++) {
    sensors->processDelayQueue(TRUE);
    d.passes++;
  }
  if (!sensors->isDelaySensorPending()) d.rests++;
  if (d.viewer->getCamera()->orientation.getValue() != was) d.turns++;
  const FrameGovernor &shown = glimmora_test::mainWindow()->getGovernor();
  d.detail += shown.getPicture().detail;
  d.drawn += shown.getPicture().drawn;
  asm volatile("" ::: "memory");
}

void pointerDragged(benchmark::State &state, const std::string &text) {
  if (!glimmora_test::startBenchServer()) {
    state.SkipWithError("no X server");
    return;
  }
  const int width = int(state.range(0)), height = int(state.range(1));
  Measure turned, dragged_;
  pointer::Drag d;
  for (auto _ : state) {
    const double before = turned.wall + dragged_.wall;
    if (!dragged(state, text, width, height, 16, draggedFrame, turned)) return;
    const auto press = [&d, width, height] {
      d.viewer = glimmora_test::mainWindow()->getExaminerViewer();
      d.x = width / 2;
      d.y = height / 2;
      pointer::button(d.viewer, ButtonPress, d.x, d.y);
      glimmora_pump::pumpUntilIdle(120);
    };
    const bool ok = dragged(
        state, text, width, height, 16, [&d](SoCamera *, long k) { pointerFrame(d, k); }, dragged_, press);
    pointer::button(d.viewer, ButtonRelease, d.x, d.y);
    glimmora_pump::pumpUntilIdle(120);
    if (!ok) return;
    state.SetIterationTime(turned.wall + dragged_.wall - before);
  }
  const auto rate = [](const Measure &m) { return double(m.frames) / (m.seconds > 0.0 ? m.seconds : 1e-12); };
  state.counters["frames_per_s"] = rate(dragged_);
  state.counters["turned_frames_per_s"] = rate(turned);
  state.counters["to_turned"] = rate(turned) / rate(dragged_);
  state.counters["passes_per_frame"] = double(d.passes) / double(dragged_.frames);
  state.counters["rests_per_frame"] = double(d.rests) / double(dragged_.frames);
  state.counters["turns_per_frame"] = double(d.turns) / double(dragged_.frames);
  state.counters["detail_shown"] = double(d.detail) / double(dragged_.frames);
  state.counters["drawn_per_frame"] = double(d.drawn) / double(dragged_.frames);
}

void BM_PointerDraggedExaminerSpaceFillingProtein(benchmark::State &state) {
  pointerDragged(state, glimmora_test::foldedProteinText(4000, false));
}
BENCHMARK(BM_PointerDraggedExaminerSpaceFillingProtein)
    ->Args({640, 480})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A space-filling protein of 100 000 atoms (about 7 MB), most of them
// hidden behind the others: its frames should cost what is seen, not
// what is hidden.
void BM_DraggedExaminerLargeFoldedProtein(benchmark::State &state) {
  draggedProtein(state, glimmora_test::foldedProteinText(100000, false));
}
BENCHMARK(BM_DraggedExaminerLargeFoldedProtein)->Args({640, 480})->UseManualTime()->Unit(benchmark::kMillisecond);

// 900 spheres side by side, each a separator of its own, all in view:
// drawing them nearest first passes few over, and should cost no more
// than drawing them in their order.
void BM_DraggedExaminerSeparateSpheres(benchmark::State &state) {
  draggedProtein(state, glimmora_test::separateSpheresText(900));
}
BENCHMARK(BM_DraggedExaminerSeparateSpheres)->Args({640, 480})->UseManualTime()->Unit(benchmark::kMillisecond);

// The world in the file GLIMMORA_BENCH_WORLD names dragged by the pointer,
// reported as the space-filling protein is; skipped where it names none or
// the file cannot be read.
void BM_PointerDraggedExaminerGivenWorld(benchmark::State &state) {
  const char *path = getenv("GLIMMORA_BENCH_WORLD");
  const std::string text = path != nullptr ? glimmora_test::readFile(path) : std::string();
  if (text.empty()) {
    state.SkipWithError("GLIMMORA_BENCH_WORLD names no world that can be read");
    return;
  }
  pointerDragged(state, text);
}
BENCHMARK(BM_PointerDraggedExaminerGivenWorld)->Args({640, 480})->UseManualTime()->Unit(benchmark::kMillisecond);

// A stick protein of 4000 atoms: as many spheres and a cylinder per bond.
void BM_DraggedExaminerStickProtein(benchmark::State &state) {
  draggedProtein(state, glimmora_test::foldedProteinText(4000, true));
}
BENCHMARK(BM_DraggedExaminerStickProtein)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A molecule of 3200 atoms as a molecule viewer's default export writes
// its wireframe: thin sticks, most of whose triangles store nothing.
void BM_DraggedExaminerWireframeExport(benchmark::State &state) {
  draggedProtein(state, glimmora_test::wireframeExportText(3200));
}
BENCHMARK(BM_DraggedExaminerWireframeExport)->Args({640, 480})->UseManualTime()->Unit(benchmark::kMillisecond);

// The textured faces, lines and points dragged, reported as the proteins'
// are.
void BM_DraggedExaminerTexturedLinesPoints(benchmark::State &state) {
  draggedProtein(state, glimmora_test::texturedLinesPointsText());
}
BENCHMARK(BM_DraggedExaminerTexturedLinesPoints)->Args({640, 480})->UseManualTime()->Unit(benchmark::kMillisecond);

// A denser textured mix (a grid of 100 x 100 quads under four textures,
// 6 000 lines and 20 000 points of several kinds), reported as the
// proteins' are.
void BM_DraggedExaminerTexturedMix(benchmark::State &state) { draggedProtein(state, glimmora_test::texturedMixText()); }
BENCHMARK(BM_DraggedExaminerTexturedMix)->Args({640, 480})->UseManualTime()->Unit(benchmark::kMillisecond);

// The held-out sphere (normals generated) lit by a directional and a point
// light against the same sphere under its point light alone, in the same
// run: "frames_per_s" of the first, "one_light_frames_per_s" of the second
// and "to_one_light" = the time of a frame of the first over one of the
// second (1 when a second light of another kind costs the frame nothing).
// The two-light frames are drawn by draggedFrame, the one-light frames by
// oneLightFrame: under callgrind (--toggle-collect='*draggedFrame*'
// --toggle-collect='*oneLightFrame*') each function's inclusive count is
// the instructions of its frames.
void BM_DraggedExaminerMixedLightSphere(benchmark::State &state) {
  if (!glimmora_test::startBenchServer()) {
    state.SkipWithError("no X server");
    return;
  }
  const int width = int(state.range(0)), height = int(state.range(1));
  const std::string one = heldOutSphereWorldText(false), two = heldOutSphereWorldText(false, true);
  Measure oneLight, twoLights;
  for (auto _ : state) {
    const double before = oneLight.wall + twoLights.wall;
    if (!dragged(state, one, width, height, 16, oneLightFrame, oneLight) ||
        !dragged(state, two, width, height, 16, draggedFrame, twoLights))
      return;
    state.SetIterationTime(oneLight.wall + twoLights.wall - before);
  }
  const auto rate = [](const Measure &m) { return double(m.frames) / (m.seconds > 0.0 ? m.seconds : 1e-12); };
  state.counters["frames_per_s"] = rate(twoLights);
  state.counters["one_light_frames_per_s"] = rate(oneLight);
  state.counters["to_one_light"] = rate(oneLight) / rate(twoLights);
  state.counters["records_per_position"] =
      double(twoLights.records) / double(twoLights.frames) / double(glimmora_test::litSpherePoints());
}
BENCHMARK(BM_DraggedExaminerMixedLightSphere)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
