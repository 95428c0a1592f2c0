// A NURBS surface node in a 256 x 256 window: a 7 x 7 uniform bicubic net
// (16 patches) at object-space complexity 1, drawn through the toolkit's
// tessellator, against drawing the same triangles (captured by a callback
// action) with glBegin(GL_TRIANGLES) in the same run; and one ray pick.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <string>
#include <vector>

#include "GLTestWindow.h"
#include "BenchSupport.h"
#include "SoCallback.h"
#include "SoCallbackAction.h"
#include "SoDB.h"
#include "SoGLRenderAction.h"
#include "SoInput.h"
#include "SoPrimitiveVertex.h"
#include "SoRayPickAction.h"
#include "SceneText.h"
#include "SoSeparator.h"
#include "SoShape.h"

namespace {

// Measures what tessellating a NURBS surface costs per frame compared with drawing its finished
// triangles. The scene is built as text and read twice; a callback action collects the triangles
// of the first copy, and in the second copy a callback node that draws them replaces the surface.
// Both are then timed by the same frame function, followed by a ray pick on the surface.
std::string netScene()
{
    std::string text = "#Tessarin V2.0 ascii\nSeparator { OrthographicCamera { position 0 0 5 height 2.2 }\n"
                       "Complexity { type OBJECT_SPACE value 1 }\nCoordinate3 { point [\n";
    for (int j = 0; j < 7; j++) {
        for (int i = 0; i < 7; i++) {
            // z takes the values -0.3, 0 and 0.3: for i = 2 and j = 4, 8 % 3 = 2 gives 0.6 - 0.3 =
            // 0.3.
            const float x = -1.0f + i / 3.0f, y = -1.0f + j / 3.0f, z = 0.3f * float((i * j) % 3) - 0.3f;
            text += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + ",\n";
        }
    }
    // 7 points and order 4 need 11 knots. The values 0 to 4 bound four spans each way, hence 16
    // patches. The surface must stay the last child, since the benchmark replaces it by position.
    text += "] }\nNurbsSurface { numUControlPoints 7 numVControlPoints 7"
            " uKnotVector [ 0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4 ] vKnotVector [ 0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4 ] }\n}\n";
    return text;
}

struct Triangles {
    std::vector<float> data; // normal, point per vertex
};

void capture(void *d, SoCallbackAction *, const SoPrimitiveVertex *a, const SoPrimitiveVertex *b,
             const SoPrimitiveVertex *c)
{
    auto *t = static_cast<Triangles *>(d);
    for (const SoPrimitiveVertex *v : {a, b, c}) {
        const SbVec3f &n = v->getNormal(), &p = v->getPoint();
        // Six floats per vertex, normal first; drawCaptured steps through the data in this layout.
        t->data.insert(t->data.end(), {n[0], n[1], n[2], p[0], p[1], p[2]});
    }
}

void drawCaptured(void *d, SoAction *action)
{
    // The node is called for other actions too, and GL calls belong in a render.
    if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;
    const auto *t = static_cast<const Triangles *>(d);
    glBegin(GL_TRIANGLES);
    for (size_t i = 0; i < t->data.size(); i += 6) {
        glNormal3fv(&t->data[i]);
        glVertex3fv(&t->data[i + 3]);
    }
    glEnd();
}

void BM_NurbsSurfaceFrameVsTriangles(benchmark::State &st)
{
    if (!glimmora_test::startBenchServer()) {
        st.SkipWithError("no X server");
        return;
    }
    GLTestWindow w(256, 256);
    if (!w.ok()) {
        st.SkipWithError("no GL window");
        return;
    }
    SoDB::init();
    SoNode *root = readNode(netScene());
    if (!root) {
        st.SkipWithError("scene does not read");
        return;
    }
    Triangles tri;
    SoCallbackAction ca;
    ca.addTriangleCallback(SoShape::getClassTypeId(), capture, &tri);
    ca.apply(root);
    // The same scene with the surface replaced by its captured triangles.
    SoSeparator *plain = static_cast<SoSeparator *>(readNode(netScene()));
    auto *cb = new SoCallback;
    cb->setCallback(drawCaptured, &tri);
    // Camera and complexity stay in place, so both scenes are viewed alike. The callback keeps a
    // pointer to tri, which has to outlive the drawing.
    plain->replaceChild(plain->getNumChildren() - 1, cb);

    SoGLRenderAction ra(SbViewportRegion(256, 256));
    auto frame = [&](SoNode *scene) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ra.apply(scene);
        // Waits until GL has finished, so that the time covers the drawing and not just the
        // issuing of commands.
        glFinish();
    };
    // One frame ahead of the timing keeps first-time work out of the loop.
    frame(root);
    for (auto _ : st) frame(root);
    const double nurbsRate = glimmora_test::ratePerSecond([&] { frame(root); }, 5);
    const double plainRate = glimmora_test::ratePerSecond([&] { frame(plain); }, 5);

    SoRayPickAction pick(SbViewportRegion(256, 256));
    // With a view height of 2.2 this pixel lies near x = -0.24, y = 0.10, well inside the net.
    pick.setPoint(SbVec2s(100, 140));
    const double pickRate = glimmora_test::ratePerSecond([&] { pick.apply(root); }, 5);

    // Three vertices of six floats make 18 per triangle.
    st.counters["triangles"] = double(tri.data.size() / 18);
    st.counters["frame_ms"] = 1e3 / nurbsRate;
    st.counters["triangles_frame_ms"] = 1e3 / plainRate;
    // Rates are inverse to times: 200 plain frames against 50 NURBS frames per second give 4, so
    // the surface takes four times as long.
    st.counters["frame_vs_triangles"] = plainRate / nurbsRate;
    st.counters["pick_ms"] = 1e3 / pickRate;
    root->unref();
    plain->unref();
}
BENCHMARK(BM_NurbsSurfaceFrameVsTriangles)->Unit(benchmark::kMillisecond);

} // namespace
