// Draws a fixed scene (smooth and flat triangles, depth GL_LESS and
// GL_GREATER, a scissored triangle, a colour mask) into a 64x48 window on
// screen 0 through a direct context, and prints every pixel the window
// shows (XGetImage) after a swap and glFinish ("double"; without it, after
// glFinish alone).  Run with and without the board, the two
// reports must be the same.
#include <cstdio>
#include <cstring>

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

int main(int argc, char **argv)
{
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
    XImage *image = XGetImage(dpy, win, 0, 0, w, h, AllPlanes, ZPixmap);
    if (!image) {
        return 1;
    }
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            std::printf("%06lx%c", XGetPixel(image, x, y), x + 1 < w ? ' ' : '\n');
        }
    }
    XDestroyImage(image);
    return window.close();
}
