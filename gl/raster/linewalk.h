// The end-point rules of aliased lines, shared by the software rasteriser
// and the back ends that set lines up for their own hardware: end points
// in 16.16 fixed point, the first and end pixel along the major axis by
// the diamond rule.
#ifndef GL_LINEWALK_H
#define GL_LINEWALK_H

#include <cstdint>
#include <cstdlib>

// 16.16 fixed point, rounded (the callers keep |v| below 2^24).
inline int64_t __glLineFixed(double v)
{
    const double f = v * 65536.0 + 0.5;
    const int64_t t = int64_t(f);
    return t > f ? t - 1 : t;
}

// The point (16.16) lies inside its pixel's diamond.
inline bool __glLineInsideDiamond(int64_t X, int64_t Y)
{
    const int64_t fx = X & 0xFFFF, fy = Y & 0xFFFF;
    return std::llabs(fx - 32768) + std::llabs(fy - 32768) < 32768;
}

// The first (or end) pixel along the major axis of an end point.
inline int64_t __glLineMajorPixel(int64_t M, bool inside, bool increasing)
{
    if (inside) {
        return M >> 16;
    }
    return increasing ? (M + 32768) >> 16 : (M - 32768) >> 16;
}

// An aliased line of `width` from (x0, y0) to (x1, y1) (window
// coordinates) as the walk along its major axis sees it.
struct __glLineWalk {
    bool yMajor, increasing;
    int64_t dM;        // major extent, 16.16
    int64_t first;     // the first pixel along the major axis
    int64_t count;     // pixels along the major axis (0: none)
    int64_t minor0;    // 16.16 minor coordinate at the first pixel, less (width - 1) / 2
    int64_t minorStep; // its step from pixel to pixel
};

inline __glLineWalk __glLineSetUp(double x0, double y0, double x1, double y1, int64_t width)
{
    const int64_t X0 = __glLineFixed(x0), Y0 = __glLineFixed(y0);
    const int64_t X1 = __glLineFixed(x1), Y1 = __glLineFixed(y1);
    const int64_t dx = X1 - X0, dy = Y1 - Y0;
    __glLineWalk w;
    w.yMajor = std::llabs(dx) < std::llabs(dy);
    // Major and minor coordinates (x-major as written).
    const int64_t M0 = w.yMajor ? Y0 : X0, M1 = w.yMajor ? Y1 : X1;
    const int64_t N0 = w.yMajor ? X0 : Y0;
    const int64_t dN = w.yMajor ? dx : dy;
    w.dM = M1 - M0;
    w.increasing = w.dM > 0;
    w.first = __glLineMajorPixel(M0, __glLineInsideDiamond(X0, Y0), w.increasing);
    const int64_t end = __glLineMajorPixel(M1, __glLineInsideDiamond(X1, Y1), w.increasing);
    w.count = std::llabs(end - w.first);
    w.minor0 = w.minorStep = 0;
    if (w.count == 0) {
        return w;
    }
    const double slope = double(float(double(dN) / double(w.dM)));
    const double centre = double((w.first << 16) + 32768 - M0);
    w.minor0 = int64_t(double(N0) + slope * centre - double(((width - 1) << 16) / 2));
    w.minorStep = int64_t(double(w.increasing ? 65536 : -65536) * slope);
    return w;
}

#endif
