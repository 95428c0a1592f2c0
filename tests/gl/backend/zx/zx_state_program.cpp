// Draws through a direct context and prints every pixel the window shows
// (XGetImage after a swap and glFinish), a row a line, so that a run on the
// board and a run on the XImage back end can be compared; the environment
// (GLIMMORA_ZX_BOARD, GLIMMORA_ZX_TRACE, KRV_OGL_HINT) is the caller's.
// Modes:
//   logic rgb | logic ci [depth]   a band per logic operation (COPY,
//              XOR, INVERT, AND, OR, CLEAR, SET, EQUIV, NAND, AND_REVERSE)
//              over a two-colour background: one-pixel points, a size-3
//              point, lines (one wide), a triangle and a glRecti drawn with
//              the operation enabled, and a scissored clear with XOR
//              enabled; "rgb" in a 24-bit window on screen 0, "ci" in a
//              colour-index window on screen 1; "depth" draws with the
//              depth test (GL_LEQUAL) on.
//   spot       spot-lit points and triangles: a cell per cut-off (15, 45,
//              90 degrees) and exponent (0, 1, 10), points on the axis,
//              inside the cone, near its edge and outside it.
//   overlay main | overlay overlay   a colour-index window on screen 1
//              drawn by a main-plane context and an overlay context (the
//              one named made current first): what each reads and what the
//              window shows after each step.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ZxProgramWindow.h"

namespace {

void printWindow(Display *dpy, Window win, int w, int h)
{
    XImage *image = XGetImage(dpy, win, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image) {
        std::printf("no image\n");
        return;
    }
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            std::printf("%06lx%c", XGetPixel(image, x, y), x + 1 < w ? ' ' : '\n');
        }
    }
    XDestroyImage(image);
}

void pixelOrtho(int w, int h)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The colour of a primitive or background: an index in colour-index mode,
// else an RGB colour made from its bits.
void colour(bool ci, int index)
{
    if (ci) {
        glIndexi(index);
    } else {
        glColor3ub(GLubyte(index * 37), GLubyte(255 - index * 11), GLubyte(index * 5 + 40));
    }
}

const int kLogicWidth = 160, kBand = 20;
const GLenum kOps[] = {GL_COPY, GL_XOR, GL_INVERT, GL_AND, GL_OR, GL_CLEAR, GL_SET, GL_EQUIV, GL_NAND, GL_AND_REVERSE};
const int kOpCount = int(sizeof kOps / sizeof kOps[0]);

void logicBands(bool ci, bool depth)
{
    pixelOrtho(kLogicWidth, kBand * kOpCount);
    if (ci) {
        glClearIndex(0);
    } else {
        glClearColor(0, 0, 0, 0);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DITHER);
    if (depth) {
        // The primitives in front of the background pass, and those at
        // the same depth pass against each other.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    }
    for (int k = 0; k < kOpCount; k++) {
        const int y0 = k * kBand;
        // The background: index 9 with a stripe of 0x5A, drawn by copy
        // behind the primitives.
        glDisable(GL_LOGIC_OP);
        glPushMatrix();
        glTranslatef(0, 0, -0.5f);
        colour(ci, 9);
        glRecti(0, y0, kLogicWidth, y0 + kBand);
        colour(ci, 0x5A);
        glRecti(80, y0, 100, y0 + kBand);
        glPopMatrix();
        glLogicOp(kOps[k]);
        glEnable(GL_LOGIC_OP);
        colour(ci, 5);
        // One-pixel points, outside and inside the stripe.
        glBegin(GL_POINTS);
        glVertex2f(5.5f, float(y0) + 5.5f);
        glVertex2f(90.5f, float(y0) + 5.5f);
        glVertex2f(7.5f, float(y0) + 15.5f);
        glEnd();
        // A size-3 point.
        glPointSize(3);
        glBegin(GL_POINTS);
        glVertex2f(15.5f, float(y0) + 10.5f);
        glEnd();
        glPointSize(1);
        colour(ci, 0x33);
        // Lines: one beside the stripe, one across it.
        glBegin(GL_LINES);
        glVertex2f(22.5f, float(y0) + 2.5f);
        glVertex2f(58.5f, float(y0) + 16.5f);
        glVertex2f(70.5f, float(y0) + 1.5f);
        glVertex2f(110.5f, float(y0) + 17.5f);
        glEnd();
        // A wide line.
        glLineWidth(3);
        glBegin(GL_LINES);
        glVertex2f(40.5f, float(y0) + 3.5f);
        glVertex2f(60.5f, float(y0) + 6.5f);
        glEnd();
        glLineWidth(1);
        colour(ci, 0x66);
        glBegin(GL_TRIANGLES);
        // Off pixel corners: no pixel centre lies on an edge.
        glVertex2f(115.3f, float(y0) + 2.2f);
        glVertex2f(152.1f, float(y0) + 4.6f);
        glVertex2f(131.7f, float(y0) + 18.4f);
        glEnd();
        colour(ci, 0x0F);
        glRecti(62, y0 + 11, 96, y0 + 18);
    }
    // A clear ignores the operation: a scissored clear with XOR enabled
    // stores the clear colour.
    glLogicOp(GL_XOR);
    glEnable(GL_LOGIC_OP);
    glEnable(GL_SCISSOR_TEST);
    glScissor(150, 0, 10, kBand * kOpCount);
    if (ci) {
        glClearIndex(0x21);
    } else {
        glClearColor(0.5f, 0.25f, 1.0f, 0);
    }
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_LOGIC_OP);
    glDisable(GL_DEPTH_TEST);
}

int logic(Display *dpy, bool ci, bool depth)
{
    int rgbAttributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 1, None};
    int ciAttributes[] = {GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 1, None};
    zxprogram::GlWindow w;
    const int h = kBand * kOpCount;
    if (!w.open(dpy, ci ? 1 : 0, ci ? ciAttributes : rgbAttributes, 20, 20, kLogicWidth, h)) {
        return 1;
    }
    logicBands(ci, depth);
    glXSwapBuffers(dpy, w.win);
    glFinish();
    printWindow(dpy, w.win, kLogicWidth, h);
    return w.close();
}

// The index the window shows at GL pixel (x, y) of a window h rows high.
unsigned long shownIndex(Display *dpy, Window win, int h, int x, int y)
{
    XImage *image = XGetImage(dpy, win, x, h - 1 - y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long v = image ? XGetPixel(image, 0, 0) : 999ul;
    if (image) {
        XDestroyImage(image);
    }
    return v;
}

int readIndex(int x, int y)
{
    GLubyte index = 0xEE;
    glReadPixels(x, y, 1, 1, GL_COLOR_INDEX, GL_UNSIGNED_BYTE, &index);
    return index;
}

const int kOverlayWidth = 40, kOverlayHeight = 24;

// The main planes' picture: index 3 with a rectangle of 7 at (4, 4)-(12, 12).
void mainPicture()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kOverlayWidth, 0, kOverlayHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glDrawBuffer(GL_FRONT);
    glReadBuffer(GL_FRONT);
    glDisable(GL_DITHER);
    glClearIndex(3);
    glClear(GL_COLOR_BUFFER_BIT);
    glIndexi(7);
    glRecti(4, 4, 12, 12);
    glFinish();
}

// Prints what the current context reads and what the window shows at the
// rectangle (6, 6), beside it (30, 5) and at the overlay point (20, 15).
void overlayReport(Display *dpy, Window win, const char *what)
{
    glFinish();
    std::printf("%s read %d %d %d shown %lu %lu %lu\n", what, readIndex(6, 6), readIndex(30, 5), readIndex(20, 15),
                shownIndex(dpy, win, kOverlayHeight, 6, 6), shownIndex(dpy, win, kOverlayHeight, 30, 5),
                shownIndex(dpy, win, kOverlayHeight, 20, 15));
}

// The overlay context's part: a clear to 0, a clear to 5, a point of 9 at
// (20, 15) and a point of 0 at (30, 5).
void overlayDrawing(Display *dpy, Window win)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kOverlayWidth, 0, kOverlayHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_DITHER);
    glClearIndex(0);
    glClear(GL_COLOR_BUFFER_BIT);
    overlayReport(dpy, win, "overlay clear 0");
    glClearIndex(5);
    glClear(GL_COLOR_BUFFER_BIT);
    overlayReport(dpy, win, "overlay clear 5");
    glBegin(GL_POINTS);
    glIndexi(9);
    glVertex2f(20.5f, 15.5f);
    glEnd();
    glBegin(GL_POINTS);
    glIndexi(0);
    glVertex2f(30.5f, 5.5f);
    glEnd();
    overlayReport(dpy, win, "overlay points");
}

// A colour-index window on screen 1 drawn by a main-plane context and by an
// overlay context, the main one made current first ("main") or the overlay
// one ("overlay"); each context is made current again afterwards.
int sharedOverlay(Display *dpy, bool mainFirst)
{
    int attributes[] = {GLX_DOUBLEBUFFER, None};
    zxprogram::GlWindow w;
    if (!w.open(dpy, 1, attributes, 20, 30, kOverlayWidth, kOverlayHeight, mainFirst)) {
        return 1;
    }
    GLXContext over = glXCreateOverlayKRV(dpy, w.vi, nullptr, True);
    if (!over) {
        std::fprintf(stderr, "no overlay context\n");
        return 1;
    }
    if (mainFirst) {
        mainPicture();
        overlayReport(dpy, w.win, "main");
    }
    if (!glXMakeCurrent(dpy, w.win, over)) {
        std::fprintf(stderr, "overlay not made current\n");
        return 1;
    }
    std::printf("overlay %d\n", glXIsOverlayKRV() ? 1 : 0);
    overlayDrawing(dpy, w.win);
    glXMakeCurrent(dpy, w.win, w.ctx);
    if (!mainFirst) {
        mainPicture();
    }
    overlayReport(dpy, w.win, "main again");
    // The main context draws on: a rectangle of 11 at (28, 2)-(34, 8).
    glIndexi(11);
    glRecti(28, 2, 34, 8);
    overlayReport(dpy, w.win, "main drawn");
    glXMakeCurrent(dpy, w.win, over);
    overlayReport(dpy, w.win, "overlay again");
    glXMakeCurrent(dpy, None, nullptr);
    glXDestroyContext(dpy, over);
    return w.close();
}

const int kSpotCell = 60;
const float kSpotCutoffs[] = {15.0f, 45.0f, 90.0f};
const float kSpotExponents[] = {0.0f, 1.0f, 10.0f};

// A vertex at `distance` from the light at `light` whose direction from
// the light makes `angle` degrees with the light's axis (0, 0, -1), turned
// by `turn` degrees about it; its normal points at the light.
void spotVertex(const float *light, float distance, float angle, float turn)
{
    const double a = double(angle) * 3.14159265358979323846 / 180.0, t = double(turn) * 3.14159265358979323846 / 180.0;
    const double d[3] = {std::sin(a) * std::cos(t), std::sin(a) * std::sin(t), -std::cos(a)};
    glNormal3d(-d[0], -d[1], -d[2]);
    glVertex3d(light[0] + distance * d[0], light[1] + distance * d[1], light[2] + distance * d[2]);
}

// A cell per cut-off (columns) and exponent (rows): a white spot light
// above the cell's centre looking down; points on axis, at 25 degrees, at
// half the cut-off, just inside its edge and just outside it, and a
// smooth-shaded triangle from the axis to inside the cone.
void spotCells()
{
    const int size = kSpotCell * 3;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, size, 0, size, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const float none[] = {0, 0, 0, 1}, white[] = {1, 1, 1, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    const float down[] = {0, 0, -1};
    glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, down);
    for (int row = 0; row < 3; row++) {
        for (int column = 0; column < 3; column++) {
            const float cutoff = kSpotCutoffs[column];
            const float light[4] = {float(column * kSpotCell) + 30.3f, float(row * kSpotCell) + 30.3f, 100.0f, 1.0f};
            glLightfv(GL_LIGHT0, GL_POSITION, light);
            glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, cutoff);
            glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, kSpotExponents[row]);
            glBegin(GL_POINTS);
            const float angles[] = {0.0f, 25.0f, cutoff * 0.5f, cutoff - 1.5f, cutoff + 2.0f, cutoff + 10.0f};
            for (int i = 0; i < 6; i++) {
                spotVertex(light, 25.0f, angles[i], float(i) * 60.0f + 5.0f);
            }
            glEnd();
            glBegin(GL_TRIANGLES);
            spotVertex(light, 20.0f, 0.0f, 0.0f);
            spotVertex(light, 20.0f, cutoff * 0.8f, 200.0f);
            spotVertex(light, 20.0f, cutoff * 0.8f, 250.0f);
            glEnd();
        }
    }
    glDisable(GL_LIGHTING);
}

int spot(Display *dpy)
{
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 1, None};
    zxprogram::GlWindow w;
    const int size = kSpotCell * 3;
    if (!w.open(dpy, 0, attributes, 20, 20, size, size)) {
        return 1;
    }
    spotCells();
    glXSwapBuffers(dpy, w.win);
    glFinish();
    printWindow(dpy, w.win, size, size);
    return w.close();
}

} // namespace

int main(int argc, char **argv)
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "cannot open display\n");
        return 1;
    }
    if (argc > 2 && std::strcmp(argv[1], "logic") == 0) {
        return logic(dpy, std::strcmp(argv[2], "ci") == 0, argc > 3 && std::strcmp(argv[3], "depth") == 0);
    }
    if (argc > 1 && std::strcmp(argv[1], "spot") == 0) {
        return spot(dpy);
    }
    if (argc > 2 && std::strcmp(argv[1], "overlay") == 0) {
        return sharedOverlay(dpy, std::strcmp(argv[2], "main") == 0);
    }
    std::fprintf(stderr, "unknown mode\n");
    return 2;
}
