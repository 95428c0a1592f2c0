// "prims": a 160x120 window of every triangle-like primitive (triangles,
// strips, fans, quads, quad strips, polygons; flat and smooth; both front
// faces with back-face culling; depth GL_LESS and GL_LEQUAL; vertices off
// pixel centres; a stippled polygon; a 300-vertex strip and polygon),
// printed after a swap;
// "prims strip" draws a five-vertex strip over it before the swap.
// "lines": lines of every kind in the same window (see linesScene);
// "outline": polygons in polygon mode GL_LINE, 160x240 (see
// outlineScene);
// "offlines": wide lines with end points off pixel centres;
// "smoothlines": blended anti-aliased lines (see smoothLinesScene);
// "depthmask": depth write masks changed between primitives (see
// depthMaskScene).
//
// Draws a fixed scene (smooth and flat triangles, depth GL_LESS and
// GL_GREATER, a scissored triangle, a colour mask) into a 64x48 window on
// screen 0 through a direct context, and prints every pixel the window
// shows (XGetImage) after a swap and glFinish ("double"; without it, after
// glFinish alone).  Run with and without the board, the two
// reports must be the same.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "ZxProgramWindow.h"

static void triangle(const float *c0, const float *c1, const float *c2, const float *v)
{
    glBegin(GL_TRIANGLES);
    glColor3fv(c0);
    glVertex3fv(v);
    glColor3fv(c1);
    glVertex3fv(v + 3);
    glColor3fv(c2);
    glVertex3fv(v + 6);
    glEnd();
}

// Prints every pixel the window shows, a row a line.
static bool printWindow(Display *dpy, Window win, int w, int h)
{
    XImage *image = XGetImage(dpy, win, 0, 0, w, h, AllPlanes, ZPixmap);
    if (!image) {
        return false;
    }
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            std::printf("%06lx%c", XGetPixel(image, x, y), x + 1 < w ? ' ' : '\n');
        }
    }
    XDestroyImage(image);
    return true;
}

struct V {
    float x, y, z, r, g, b;
};

static void primitive(GLenum type, const V *v, int n)
{
    glBegin(type);
    for (int i = 0; i < n; i++) {
        glColor3f(v[i].r, v[i].g, v[i].b);
        glVertex3f(v[i].x, v[i].y, v[i].z);
    }
    glEnd();
}

static void primitivesScene()
{
    glClearColor(0.25f, 0.5f, 0.75f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glShadeModel(GL_SMOOTH);
    const V tris[] = {{-0.973f, -0.961f, 0.1f, 1, 0, 0}, {-0.512f, -0.937f, 0.1f, 0, 1, 0},
                      {-0.731f, -0.517f, 0.1f, 0, 0, 1}, {-0.47f, -0.53f, 0.2f, 1, 1, 0},
                      {-0.33f, -0.97f, 0.2f, 0, 1, 1},   {-0.2f, -0.41f, 0.2f, 1, 0, 1},
                      {-0.1f, -0.1f, 0.0f, 1, 1, 1}}; // an incomplete third triangle
    primitive(GL_TRIANGLES, tris, 7);
    const V strip[] = {{-0.9f, -0.3f, 0.0f, 1, 0, 0},   {-0.87f, -0.05f, 0.0f, 0, 1, 0},
                       {-0.71f, -0.33f, 0.0f, 0, 0, 1}, {-0.63f, -0.02f, 0.0f, 1, 1, 0},
                       {-0.52f, -0.29f, 0.0f, 1, 0, 1}, {-0.43f, 0.03f, 0.0f, 0, 1, 1}};
    primitive(GL_TRIANGLE_STRIP, strip, 6);
    glShadeModel(GL_FLAT);
    const V fan[] = {{-0.05f, -0.6f, 0.3f, 1, 0, 0},
                     {0.27f, -0.61f, 0.3f, 0, 1, 0},
                     {0.21f, -0.39f, 0.3f, 0, 0, 1},
                     {0.02f, -0.29f, 0.3f, 1, 1, 0},
                     {-0.19f, -0.41f, 0.3f, 1, 0, 1}};
    primitive(GL_TRIANGLE_FAN, fan, 5);
    const V quads[] = {{0.35f, -0.95f, 0.0f, 1, 0, 0},
                       {0.61f, -0.93f, 0.0f, 0, 1, 0},
                       {0.63f, -0.71f, 0.0f, 0, 0, 1},
                       {0.37f, -0.69f, 0.0f, 1, 1, 0},
                       // clockwise: culled below
                       {0.7f, -0.95f, 0.0f, 1, 0, 1},
                       {0.71f, -0.7f, 0.0f, 0, 1, 1},
                       {0.93f, -0.71f, 0.0f, 1, 1, 1},
                       {0.95f, -0.94f, 0.0f, 1, 0, 0}};
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    primitive(GL_QUADS, quads, 8);
    // Clockwise fronts: now the second quad shows and the first is culled.
    glFrontFace(GL_CW);
    glShadeModel(GL_SMOOTH);
    V moved[8];
    for (int i = 0; i < 8; i++) {
        moved[i] = quads[i];
        moved[i].y += 0.4f;
        // Colours linear in x and y: both diagonals of a quad give them.
        moved[i].r = (moved[i].x - 0.3f) / 0.7f;
        moved[i].g = (moved[i].y + 0.6f) / 0.4f;
        moved[i].b = 0.5f;
    }
    primitive(GL_QUADS, moved, 8);
    glFrontFace(GL_CCW);
    glDisable(GL_CULL_FACE);
    const V qstrip[] = {{0.3f, 0.0f, -0.2f, 1, 0, 0},    {0.31f, 0.23f, -0.2f, 0, 1, 0},
                        {0.52f, 0.03f, -0.2f, 0, 0, 1},  {0.49f, 0.21f, -0.2f, 1, 1, 0},
                        {0.71f, -0.02f, -0.2f, 1, 0, 1}, {0.73f, 0.26f, -0.2f, 0, 1, 1}};
    primitive(GL_QUAD_STRIP, qstrip, 6);
    const V poly[] = {{-0.3f, 0.1f, 0.0f, 1, 0, 0},
                      {-0.07f, 0.13f, 0.0f, 0, 1, 0},
                      {0.03f, 0.37f, 0.0f, 0, 0, 1},
                      {-0.17f, 0.53f, 0.0f, 1, 1, 0},
                      {-0.39f, 0.33f, 0.0f, 1, 0, 1}};
    primitive(GL_POLYGON, poly, 5);
    // GL_LEQUAL: a triangle at the same depth as the polygon wins.
    glDepthFunc(GL_LEQUAL);
    const V same[] = {{-0.25f, 0.2f, 0.0f, 1, 1, 1}, {0.0f, 0.2f, 0.0f, 1, 1, 1}, {-0.1f, 0.45f, 0.0f, 1, 1, 1}};
    primitive(GL_TRIANGLES, same, 3);
    // GL_LESS again: a triangle a little behind is hidden.
    glDepthFunc(GL_LESS);
    const V hidden[] = {{-0.3f, 0.2f, 0.01f, 0, 0, 0}, {-0.2f, 0.18f, 0.01f, 0, 0, 0}, {-0.25f, 0.4f, 0.01f, 0, 0, 0}};
    primitive(GL_TRIANGLES, hidden, 3);
    // A stippled polygon: the board would fill it solid, it stays generic.
    GLubyte pattern[128];
    for (int i = 0; i < 128; i++) {
        pattern[i] = (i / 4) % 2 ? 0x0F : 0xF0;
    }
    glPolygonStipple(pattern);
    glEnable(GL_POLYGON_STIPPLE);
    const V stippled[] = {{0.02f, -0.3f, -0.5f, 1, 1, 1},
                          {0.28f, -0.27f, -0.5f, 1, 1, 1},
                          {0.25f, -0.05f, -0.5f, 1, 1, 1},
                          {0.05f, -0.08f, -0.5f, 1, 1, 1}};
    primitive(GL_POLYGON, stippled, 4);
    glDisable(GL_POLYGON_STIPPLE);
    // A long strip and polygon that cross cache batches.
    static V longStrip[300], circle[300];
    for (int i = 0; i < 300; i++) {
        const float t = float(i) / 299.0f;
        longStrip[i] = {-0.95f + 1.9f * t, 0.62f + ((i & 1) ? 0.117f : 0.0f) + 0.05f * t, 0.5f, t, 1.0f - t,
                        (i % 3) * 0.5f};
        const float a = 6.2831853f * float(i) / 300.0f;
        circle[i] = {0.72f + 0.2213f * std::cos(a), 0.36f + 0.2671f * std::sin(a), 0.4f,
                     0.5f + 0.5f * std::cos(a),     0.5f + 0.5f * std::sin(a),     0.3f};
    }
    primitive(GL_TRIANGLE_STRIP, longStrip, 300);
    primitive(GL_POLYGON, circle, 300);
}

// Clears the 160-pixel wide window; object coordinates are window
// coordinates.
static void clearToPixels(double height = 120.0)
{
    glClearColor(0.25f, 0.5f, 0.75f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 160.0, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Lines from pixel centre to pixel centre in a 160x120 window: separate
// lines (three vertices: one line), strips and loops, width 1 and 3, flat
// and smooth, every direction, slopes with ties.
static void linesScene()
{
    clearToPixels();
    auto c = [](float x, float y, float r, float g, float b) { return V{x + 0.5f, y + 0.5f, 0.0f, r, g, b}; };
    for (int width : {1, 3}) {
        glLineWidth(float(width));
        const float dy = width == 1 ? 0.0f : 60.0f;
        for (GLenum shade : {GL_SMOOTH, GL_FLAT}) {
            glShadeModel(shade);
            const float dx = shade == GL_SMOOTH ? 0.0f : 80.0f;
            const V lines[] = {c(dx + 2, dy + 2, 1, 0, 0),  c(dx + 30, dy + 16, 0, 1, 0), // slope 1/2
                               c(dx + 40, dy + 5, 1, 1, 0), c(dx + 34, dy + 30, 0, 0, 1), // steep, leftwards
                               c(dx + 70, dy + 3, 1, 0, 1), c(dx + 45, dy + 3, 0, 1, 1),  // horizontal, leftwards
                               c(dx + 75, dy + 40, 0, 0, 0)}; // a lone third vertex: no line
            primitive(GL_LINES, lines, 7);
            const V strip[] = {c(dx + 5, dy + 35, 1, 0, 0), c(dx + 20, dy + 50, 0, 1, 0), c(dx + 35, dy + 38, 0, 0, 1),
                               c(dx + 35, dy + 55, 1, 1, 1)};
            primitive(GL_LINE_STRIP, strip, 4);
            const V loop[] = {c(dx + 45, dy + 20, 1, 0, 0), c(dx + 72, dy + 29, 0, 1, 0), c(dx + 60, dy + 52, 0, 0, 1)};
            primitive(GL_LINE_LOOP, loop, 3);
        }
    }
    // A smoothed line into both buffers of the double-buffered window.
    glLineWidth(1.0f);
    glEnable(GL_LINE_SMOOTH);
    glDrawBuffer(GL_FRONT_AND_BACK);
    const V smoothLine[] = {c(85, 117, 1, 1, 1), c(155, 113, 1, 1, 0)};
    primitive(GL_LINES, smoothLine, 2);
    glDrawBuffer(GL_BACK);
    glDisable(GL_LINE_SMOOTH);
}

// Polygon mode GL_LINE for both faces in a 160x240 window.  Below: a quad
// first (its own transfer), then a polygon, triangles, flat quads, a
// 300-vertex polygon that crosses cache batches, and a strip and a fan
// with back faces culled.  Above: triangle strips,
// fans and quad strips, smooth and flat, a three-vertex polygon, and a
// 300-vertex ring strip, quad strip and fan that cross cache batches.
static void outlineScene()
{
    clearToPixels(240.0);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    const V quad[] = {
        {10.3f, 10.7f, 0, 1, 0, 0}, {60.2f, 12.1f, 0, 0, 1, 0}, {58.9f, 40.4f, 0, 0, 0, 1}, {12.6f, 38.2f, 0, 1, 1, 0}};
    primitive(GL_QUADS, quad, 4);
    glFinish();
    const V poly[] = {{70.2f, 5.3f, 0, 1, 0, 0},
                      {100.7f, 8.1f, 0, 0, 1, 0},
                      {110.4f, 30.6f, 0, 0, 0, 1},
                      {90.1f, 44.8f, 0, 1, 1, 0},
                      {68.3f, 30.2f, 0, 1, 0, 1}};
    primitive(GL_POLYGON, poly, 5);
    const V tris[] = {{115.2f, 4.4f, 0, 1, 0, 0},  {155.7f, 6.3f, 0, 0, 1, 0},  {130.1f, 40.9f, 0, 0, 0, 1},
                      {118.3f, 44.6f, 0, 1, 1, 0}, {150.2f, 48.1f, 0, 1, 0, 1}, {121.9f, 70.3f, 0, 0, 1, 1}};
    primitive(GL_TRIANGLES, tris, 6);
    glShadeModel(GL_FLAT);
    V flatQuads[8];
    for (int i = 0; i < 4; i++) {
        flatQuads[i] = quad[i];
        flatQuads[i].y += 75.0f;
        flatQuads[4 + i] = quad[i];
        flatQuads[4 + i].x += 55.0f;
        flatQuads[4 + i].y += 75.0f;
    }
    primitive(GL_QUADS, flatQuads, 8);
    glShadeModel(GL_SMOOTH);
    static V circle[300];
    for (int i = 0; i < 300; i++) {
        const float a = 6.2831853f * float(i) / 300.0f;
        circle[i] = {135.3f + 20.1f * std::cos(a), 92.6f + 24.3f * std::sin(a), 0,
                     0.5f + 0.5f * std::cos(a),    0.5f + 0.5f * std::sin(a),   0.3f};
    }
    primitive(GL_POLYGON, circle, 300);
    // A strip and a fan that fold over themselves, back faces culled: only
    // the strip's fifth triangle and the fan's first two show.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    const V folded[] = {{6.24f, 47.3f, 0, 1, 0, 0},  {8.14f, 76.4f, 0, 0, 1, 0},  {22.64f, 49.1f, 0, 0, 0, 1},
                        {24.34f, 77.2f, 0, 1, 1, 0}, {14.74f, 62.8f, 0, 1, 0, 1}, {38.94f, 74.6f, 0, 0, 1, 1},
                        {30.2f, 48.8f, 0, 1, 1, 1}};
    primitive(GL_TRIANGLE_STRIP, folded, 7);
    const V foldedFan[] = {{50.14f, 62.4f, 0, 1, 1, 1}, {63.8f, 50.2f, 0, 1, 0, 0}, {64.2f, 74.9f, 0, 0, 1, 0},
                           {44.6f, 78.3f, 0, 0, 0, 1},  {58.7f, 60.1f, 0, 1, 1, 0}, {40.3f, 47.9f, 0, 1, 0, 1}};
    primitive(GL_TRIANGLE_FAN, foldedFan, 6);
    glDisable(GL_CULL_FACE);

    // Strips, fans and quad strips: smooth on the left, flat on the right
    // with the depth test GL_LEQUAL (each triangle or quad in its last
    // vertex's colour; the edges two of them share in the later one's).
    const V strip[] = {{5.3f, 122.6f, 0, 1, 0, 0},  {9.1f, 141.2f, 0, 0, 1, 0},  {20.7f, 123.4f, 0, 0, 0, 1},
                       {27.2f, 143.9f, 0, 1, 1, 0}, {38.6f, 121.8f, 0, 1, 0, 1}, {44.1f, 140.3f, 0, 0, 1, 1},
                       {57.9f, 125.1f, 0, 1, 1, 1}};
    const V fan[] = {{25.4f, 166.3f, 0, 1, 1, 1},  {45.8f, 158.1f, 0, 1, 0, 0}, {43.24f, 175.7f, 0, 0, 1, 0},
                     {27.94f, 186.6f, 0, 0, 0, 1}, {8.34f, 178.2f, 0, 1, 1, 0}, {6.14f, 160.4f, 0, 1, 0, 1}};
    const V qstrip[] = {{52.24f, 150.3f, 0, 1, 0, 0}, {53.7f, 185.4f, 0, 0, 1, 0},  {61.9f, 152.8f, 0, 0, 0, 1},
                        {64.1f, 183.2f, 0, 1, 1, 0},  {75.64f, 149.9f, 0, 1, 0, 1}, {73.3f, 186.7f, 0, 0, 1, 1}};
    const V triangle[] = {{62.3f, 122.1f, 0, 1, 0, 0}, {76.94f, 128.4f, 0, 0, 1, 0}, {65.24f, 144.7f, 0, 0, 0, 1}};
    glDepthFunc(GL_LEQUAL);
    for (GLenum shade : {GL_SMOOTH, GL_FLAT}) {
        glShadeModel(shade);
        if (shade == GL_FLAT) {
            glEnable(GL_DEPTH_TEST);
        }
        const float dx = shade == GL_FLAT ? 80.0f : 0.0f;
        auto moved = [dx](const V *v, int n, V *out) {
            for (int i = 0; i < n; i++) {
                out[i] = v[i];
                out[i].x += dx;
            }
        };
        V m[7];
        moved(strip, 7, m);
        primitive(GL_TRIANGLE_STRIP, m, 7);
        moved(fan, 6, m);
        primitive(GL_TRIANGLE_FAN, m, 6);
        moved(qstrip, 6, m);
        primitive(GL_QUAD_STRIP, m, 6);
        if (shade == GL_SMOOTH) {
            primitive(GL_POLYGON, triangle, 3);
        }
    }
    glDisable(GL_DEPTH_TEST);
    // Rings of 300 vertices: a triangle strip and a quad strip (inner and
    // outer vertices by turns), and a fan around a centre.
    glShadeModel(GL_SMOOTH);
    static V ring[300], disc[300];
    for (int i = 0; i < 300; i++) {
        const float a = 6.2831853f * float(i / 2) / 149.0f, r = (i & 1) ? 21.7f : 13.2f;
        ring[i] = {28.4f + r * std::cos(a),   213.1f + r * std::sin(a),  0,
                   0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a), (i & 1) ? 1.0f : 0.2f};
        const float b = 6.2831853f * float(i - 1) / 297.0f;
        disc[i] = i == 0 ? V{132.24f, 212.7f, 0, 1, 1, 1}
                         : V{132.2f + 23.1f * std::cos(b),  212.7f + 24.4f * std::sin(b), 0,
                             0.5f + 0.5f * std::sin(3 * b), 0.5f + 0.5f * std::cos(b),    0.4f};
    }
    primitive(GL_TRIANGLE_STRIP, ring, 300);
    glShadeModel(GL_FLAT);
    for (V &v : ring) {
        v.x += 52.0f;
    }
    primitive(GL_QUAD_STRIP, ring, 300);
    primitive(GL_TRIANGLE_FAN, disc, 300);
}

// Anti-aliased lines in a 160x120 window, blended (source alpha, one
// minus source alpha) over the clear colour and a grey quad: separate
// lines in every direction and octant (end points on and off pixel
// centres), a strip and a loop, smooth and flat, with and without the
// depth test; then smooth lines the board leaves to the generic path
// (stippled; fogged; unblended).
static void smoothLinesScene()
{
    clearToPixels();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const V grey[] = {{80, 0, -0.5f, 0.5f, 0.5f, 0.5f},
                      {160, 0, -0.5f, 0.5f, 0.5f, 0.5f},
                      {160, 60, -0.5f, 0.5f, 0.5f, 0.5f},
                      {80, 60, -0.5f, 0.5f, 0.5f, 0.5f}};
    primitive(GL_QUADS, grey, 4);
    glEnable(GL_LINE_SMOOTH);
    // (No sample lies on a line's end or side exactly: there the board's
    // rounding of the window coordinates, coarser than the software's,
    // would decide it.  The third line once ended at (94.6, 55.3), which
    // put sample (79.8125, 5.8125) on its start's edge.)
    const float ends[][4] = {
        {3.5f, 4.5f, 61.5f, 19.5f},    {70.9f, 3.1f, 12.4f, 30.6f},    {80.2f, 5.7f, 94.65f, 55.25f},
        {110.4f, 52.8f, 99.1f, 6.05f}, {120.5f, 10.5f, 155.5f, 10.5f}, {155.5f, 40.1f, 121.3f, 22.5f},
        {10.5f, 45.5f, 10.5f, 58.5f},  {60.1f, 58.3f, 40.8f, 50.5f},   {70.5f, 40.5f, 150.5f, 50.5f}};
    for (int pass = 0; pass < 2; pass++) {
        glShadeModel(pass == 0 ? GL_SMOOTH : GL_FLAT);
        if (pass == 1) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
        }
        glBegin(GL_LINES);
        for (const float *e : ends) {
            const float dy = pass * 60.0f;
            glColor3f(1, 0.2f, 0);
            glVertex3f(e[0], e[1] + dy, 0.25f);
            glColor3f(0, 0.8f, 1);
            glVertex3f(e[2], e[3] + dy, 0.25f);
        }
        glEnd();
    }
    glDisable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    const V strip[] = {{20.5f, 70.5f, 0, 1, 1, 0}, {45.2f, 95.7f, 0, 1, 0, 1}, {70.5f, 72.5f, 0, 0, 1, 1}};
    primitive(GL_LINE_STRIP, strip, 3);
    const V loop[] = {{85.5f, 75.5f, 0, 1, 0, 0}, {115.3f, 80.1f, 0, 0, 1, 0}, {95.5f, 100.5f, 0, 0, 0, 1}};
    primitive(GL_LINE_LOOP, loop, 3);
    // Left to the generic path.
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(2, 0x33FF);
    const V stippled[] = {{5.5f, 110.5f, 0, 1, 1, 1}, {75.5f, 117.5f, 0, 1, 1, 1}};
    primitive(GL_LINES, stippled, 2);
    glDisable(GL_LINE_STIPPLE);
    glEnable(GL_FOG);
    const V fogged[] = {{85.5f, 110.5f, 0, 1, 0, 0}, {155.5f, 117.5f, 0, 1, 0, 0}};
    primitive(GL_LINES, fogged, 2);
    glDisable(GL_FOG);
    glDisable(GL_BLEND);
    const V unblended[] = {{120.5f, 70.5f, 0, 1, 1, 0}, {150.5f, 105.5f, 0, 1, 1, 0}};
    primitive(GL_LINES, unblended, 2);
    glDisable(GL_LINE_SMOOTH);
}

// Wide lines (line packets) with end points off pixel centres in a
// 160x120 window: every direction and octant, end points inside and
// outside their pixels' diamonds, smooth and flat.
static void offCentreLinesScene()
{
    clearToPixels();
    glLineWidth(3.0f);
    const float ends[][4] = {
        {3.3f, 4.8f, 61.7f, 19.2f},    {70.9f, 3.1f, 12.4f, 30.6f},      {80.2f, 5.7f, 94.6f, 55.3f},
        {110.4f, 52.8f, 99.1f, 6.05f}, {120.25f, 10.75f, 155.9f, 10.2f}, {155.5f, 40.1f, 121.3f, 22.5f},
        {10.6f, 45.2f, 30.4f, 110.9f}, {60.1f, 112.3f, 40.8f, 50.5f},    {70.5f, 70.5f, 150.5f, 110.5f}};
    for (GLenum shade : {GL_SMOOTH, GL_FLAT}) {
        glShadeModel(shade);
        glBegin(GL_LINES);
        for (const float *e : ends) {
            const float dy = shade == GL_FLAT ? 1.37f : 0.0f;
            glColor3f(1, 0.2f, 0);
            glVertex2f(e[0], e[1] + dy);
            glColor3f(0, 0.8f, 1);
            glVertex2f(e[2], e[3] + dy);
        }
        glEnd();
    }
}

// Depth write masks changed between primitives of one class in a 160x120
// window (depth GL_LESS): on the left, near triangles and lines drawn with
// writes on, then the same kinds with writes off on the right, then writes
// on again and a far blue quad over everything. The blue hides only what
// wrote no depth.
static void depthMaskScene()
{
    clearToPixels();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // glOrtho's depth runs against object z: larger z is nearer.
    for (int half = 0; half < 2; half++) {
        glDepthMask(half == 0 ? GL_TRUE : GL_FALSE);
        const float x = half * 80.0f;
        const V tris[] = {
            {x + 5.2f, 5.3f, 0.5f, 1, 0, 0}, {x + 70.7f, 6.1f, 0.5f, 1, 0, 0}, {x + 38.4f, 50.6f, 0.5f, 1, 0, 0}};
        primitive(GL_TRIANGLES, tris, 3);
        const V lines[] = {{x + 10.5f, 70.5f, 0.5f, 0, 1, 0},
                           {x + 70.5f, 80.5f, 0.5f, 0, 1, 0},
                           {x + 10.5f, 90.5f, 0.5f, 0, 1, 0},
                           {x + 70.5f, 110.5f, 0.5f, 0, 1, 0}};
        primitive(GL_LINES, lines, 4);
    }
    glDepthMask(GL_TRUE);
    const V far[] = {
        {0, 0, -0.5f, 0, 0, 1}, {160, 0, -0.5f, 0, 0, 1}, {160, 120, -0.5f, 0, 0, 1}, {0, 120, -0.5f, 0, 0, 1}};
    primitive(GL_QUADS, far, 4);
}

int main(int argc, char **argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "prims") == 0 || std::strcmp(argv[1], "lines") == 0 ||
                     std::strcmp(argv[1], "outline") == 0 || std::strcmp(argv[1], "depthmask") == 0 ||
                     std::strcmp(argv[1], "offlines") == 0 || std::strcmp(argv[1], "smoothlines") == 0)) {
        Display *dpy = XOpenDisplay(nullptr);
        if (!dpy) {
            return 1;
        }
        int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 1, None};
        const int w = 160, h = std::strcmp(argv[1], "outline") == 0 ? 240 : 120;
        zxprogram::GlWindow window;
        if (!window.open(dpy, 0, attributes, 30, 40, w, h)) {
            return 1;
        }
        if (argv[1][0] == 'l') {
            linesScene();
        } else if (argv[1][0] == 's') {
            smoothLinesScene();
        } else if (argv[1][0] == 'o' && argv[1][1] == 'f') {
            offCentreLinesScene();
        } else if (argv[1][0] == 'd') {
            depthMaskScene();
        } else if (argv[1][0] == 'o') {
            outlineScene();
        } else {
            primitivesScene();
        }
        if (argc > 2 && std::strcmp(argv[2], "strip") == 0) {
            // A five-vertex strip of its own (counter-clockwise fronts).
            glFinish();
            const V five[] = {{-0.5f, -0.5f, 0, 1, 0, 0},
                              {-0.5f, 0.5f, 0, 0, 1, 0},
                              {0.0f, -0.5f, 0, 0, 0, 1},
                              {0.0f, 0.5f, 0, 1, 1, 0},
                              {0.5f, -0.5f, 0, 1, 0, 1}};
            primitive(GL_TRIANGLE_STRIP, five, 5);
        }
        glXSwapBuffers(dpy, window.win);
        glFinish();
        return printWindow(dpy, window.win, w, h) ? window.close() : 1;
    }
    const bool swap = argc > 1 && std::strcmp(argv[1], "double") == 0;
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        return 1;
    }
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 1, None};
    const int w = 64, h = 48;
    zxprogram::GlWindow window;
    if (!window.open(dpy, 0, attributes, 30, 40, w, h)) {
        return 1;
    }
    const Window win = window.win;
    const float red[] = {1, 0, 0}, green[] = {0, 1, 0}, blue[] = {0, 0, 1}, grey[] = {0.5f, 0.5f, 0.5f},
                white[] = {1, 1, 1};
    glClearColor(0.25f, 0.5f, 0.75f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glShadeModel(GL_SMOOTH);
    const float smooth[] = {-0.9f, -0.9f, 0.0f, 0.8f, -0.7f, 0.0f, -0.2f, 0.9f, 0.0f};
    triangle(red, green, blue, smooth);
    glShadeModel(GL_FLAT);
    const float behind[] = {-0.5f, -0.95f, 0.5f, 0.95f, 0.0f, 0.5f, 0.2f, 0.95f, 0.5f};
    triangle(grey, grey, grey, behind);
    glDepthFunc(GL_GREATER);
    const float greater[] = {-1.0f, 0.0f, 0.3f, 1.0f, 0.1f, 0.3f, 0.0f, -1.0f, 0.3f};
    triangle(white, white, white, greater);
    glDepthFunc(GL_LESS);
    glEnable(GL_SCISSOR_TEST);
    glScissor(40, 5, 15, 20);
    const float scissored[] = {0.0f, -1.0f, -0.5f, 1.0f, -1.0f, -0.5f, 1.0f, 1.0f, -0.5f};
    triangle(green, green, green, scissored);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    const float masked[] = {-1.0f, 0.5f, -0.9f, 0.0f, 1.0f, -0.9f, -1.0f, 1.0f, -0.9f};
    triangle(white, white, white, masked);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (swap) {
        glXSwapBuffers(dpy, win);
    }
    glFinish();
    return printWindow(dpy, win, w, h) ? window.close() : 1;
}
