// Lists the GL configuration of every visual that has one, through the
// library's own GLX: one line per visual.
#include <GL/glx.h>

#include <cstdio>

// For each screen of the default display, it fetches the matching visuals, drops those where
// glXGetConfig fails or reports no GL support, and reads the remaining attributes into an array
// that feeds one printed line. Nothing carries over between visuals. The exit status is 1 only
// when no display opens.
int main()
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "cannot open display\n");
        return 1;
    }
    static const char *const classes[] = {"StaticGray",  "GrayScale", "StaticColor",
                                          "PseudoColor", "TrueColor", "DirectColor"};
    for (int s = 0; s < ScreenCount(dpy); s++) {
        XVisualInfo templ{};
        templ.screen = s;
        int n = 0;
        XVisualInfo *list = XGetVisualInfo(dpy, VisualScreenMask, &templ, &n);
        for (int i = 0; i < n; i++) {
            XVisualInfo *v = &list[i];
            int use = 0;
            if (glXGetConfig(dpy, v, GLX_USE_GL, &use) != 0 || !use) {
                continue;
            }
            int a[18] = {};
            // The GLX attribute names from GLX_BUFFER_SIZE (2) to GLX_ACCUM_ALPHA_SIZE (17) are
            // consecutive, so each serves as its own array index; 18 elements just cover them.
            for (int k = GLX_BUFFER_SIZE; k <= GLX_ACCUM_ALPHA_SIZE; k++) {
                glXGetConfig(dpy, v, k, &a[k]);
            }
            std::printf("screen %d visual 0x%lx %s depth %d: rgba %d buffer %d rgba-sizes %d/%d/%d/%d depth %d "
                        "stencil %d accum %d/%d/%d/%d double %d level %d\n",
                        s, v->visualid, v->c_class >= 0 && v->c_class < 6 ? classes[v->c_class] : "?", v->depth,
                        a[GLX_RGBA], a[GLX_BUFFER_SIZE], a[GLX_RED_SIZE], a[GLX_GREEN_SIZE], a[GLX_BLUE_SIZE],
                        a[GLX_ALPHA_SIZE], a[GLX_DEPTH_SIZE], a[GLX_STENCIL_SIZE], a[GLX_ACCUM_RED_SIZE],
                        a[GLX_ACCUM_GREEN_SIZE], a[GLX_ACCUM_BLUE_SIZE], a[GLX_ACCUM_ALPHA_SIZE], a[GLX_DOUBLEBUFFER],
                        a[GLX_LEVEL]);
        }
        // The list belongs to the caller, once per screen.
        XFree(list);
    }
    XCloseDisplay(dpy);
    return 0;
}
