// Draws points on screen 0 through a direct context and prints what the
// window shows (XGetImage after glFinish), one line per pixel that is not
// the clear colour; the environment (GLIMMORA_ZX_BOARD, GLIMMORA_ZX_TRACE,
// KRV_OGL_HINT, KRV_OGL_CACHE_SIZE) is the caller's.  Modes:
//   colours [n]  n points (200), each with its own glColor
//   lit        lit points (one directional light, a diffuse material),
//              then the same under glScalef(2, 2, 2)
//   clip       a user clip plane: one point by the software path
//   matrices   a translation, a projection change between two point
//              primitives, and a point with w = 2 inside a primitive
//   large      points of size 3, then smooth points
//   two        points left in the cache when a second window's context
//              becomes current; that window is cleared and reported too
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ZxProgramWindow.h"

namespace {

const int kWidth = 200, kHeight = 100;

void mark(const char *what)
{
    std::printf("MARK %s\n", what);
    std::fflush(stdout);
}

void report(Display *dpy, Window win)
{
    glFinish();
    XImage *image = XGetImage(dpy, win, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!image) {
        std::printf("no image\n");
        return;
    }
    for (int y = 0; y < kHeight; y++) {
        for (int x = 0; x < kWidth; x++) {
            const unsigned long p = XGetPixel(image, x, y);
            if (p != 0) {
                std::printf("%d %d %06lx\n", x, kHeight - 1 - y, p);
            }
        }
    }
    XDestroyImage(image);
    std::fflush(stdout);
}

void pixelOrtho()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void colours(int n)
{
    pixelOrtho();
    glBegin(GL_POINTS);
    for (int i = 0; i < n; i++) {
        glColor3f(float(i) / 200.0f, float(200 - i) / 250.0f, float(i % 7) / 7.0f);
        glVertex2f(float(i % 200) + 0.5f, float((i * 37) % 100) + 0.5f);
    }
    glEnd();
}

// Unit normals: the core's fast lit points normalise theirs.
void normal(int i)
{
    const float a = float(i) / 50.0f;
    const float n[3] = {a - 0.5f, 0.5f - a * a, 1.0f - a * 0.5f};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    glNormal3f(n[0] / len, n[1] / len, n[2] / len);
}

void lit()
{
    pixelOrtho();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const float direction[] = {0.3f, 0.4f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    const float diffuse[] = {0.8f, 0.6f, 0.4f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    const float none[] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    glBegin(GL_POINTS);
    for (int i = 0; i < 50; i++) {
        normal(i);
        glVertex2f(float(i * 2) + 0.5f, 20.5f);
    }
    glEnd();
    glScalef(2, 2, 2);
    glBegin(GL_POINTS);
    for (int i = 0; i < 50; i++) {
        normal(i);
        glVertex2f(float(i) + 0.25f, 30.25f);
    }
    glEnd();
}

void clip()
{
    const double plane[] = {0, 0, 0, 1};
    glClipPlane(GL_CLIP_PLANE0, plane);
    glEnable(GL_CLIP_PLANE0);
    glColor3f(1, 0, 1);
    glBegin(GL_POINTS);
    glVertex2f(0.5f, -0.25f);
    glEnd();
}

void matrices()
{
    pixelOrtho();
    glColor3f(1, 1, 0);
    glTranslatef(5, 0, 0);
    glBegin(GL_POINTS);
    glVertex2f(10.5f, 10.5f);
    glEnd();
    mark("projection");
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glBegin(GL_POINTS);
    mark("begun");
    glVertex2f(20.5f, 10.5f);
    glVertex4f(1, 2, 3, 2.0f); // (0.5, 1, 1.5) + the translation
    glVertex2f(30.5f, 10.5f);
    glEnd();
    std::printf("error %x\n", unsigned(glGetError()));
}

void large()
{
    pixelOrtho();
    glColor3f(0, 1, 1);
    glPointSize(3);
    glBegin(GL_POINTS);
    glVertex2f(10.5f, 10.5f);
    glEnd();
    glPointSize(2.5f);
    glEnable(GL_POINT_SMOOTH);
    glBegin(GL_POINTS);
    glVertex2f(30.5f, 10.5f);
    glEnd();
}

} // namespace

int main(int argc, char **argv)
{
    const char *mode = argc > 1 ? argv[1] : "colours";
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        return 1;
    }
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 1, None};
    zxprogram::GlWindow w;
    if (!w.open(dpy, 0, attributes, 40, 30, kWidth, kHeight)) {
        return 1;
    }
    glDrawBuffer(GL_FRONT);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    mark("draw");
    if (std::strcmp(mode, "lit") == 0) {
        lit();
    } else if (std::strcmp(mode, "clip") == 0) {
        clip();
    } else if (std::strcmp(mode, "two") == 0) {
        pixelOrtho();
        glColor3f(1, 0, 0);
        glBegin(GL_POINTS);
        glVertex2f(3.5f, 4.5f);
        glEnd();
        zxprogram::GlWindow other;
        if (!other.open(XOpenDisplay(nullptr), 0, attributes, 300, 30, kWidth, kHeight)) {
            return 1;
        }
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        mark("other");
        report(other.dpy, other.win);
        other.close();
        glXMakeCurrent(dpy, w.win, w.ctx);
    } else if (std::strcmp(mode, "large") == 0) {
        large();
    } else if (std::strcmp(mode, "matrices") == 0) {
        matrices();
    } else {
        colours(argc > 2 ? std::atoi(argv[2]) : 200);
    }
    mark("finish");
    report(dpy, w.win);
    return w.close();
}
