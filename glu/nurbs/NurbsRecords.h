// The front end's definition records, one pool each.
#ifndef KRVGL_NURBS_NURBSRECORDS_H
#define KRVGL_NURBS_NURBSRECORDS_H

#include "TrimVertex.h"

namespace krvnurbs {

class Quilt;
struct O_curve;
struct O_surface;

enum Curvetype { ct_nurbscurve = 0, ct_pwlcurve = 1, ct_none = 2 };

struct O_pwlcurve {
    O_pwlcurve(long type, long count, const REAL *array, long byteStride, TrimVertex *points);
    // Borrowed from the tessellator's vertex pool: freeing the record leaves these vertices alone.
    TrimVertex *pts;
    int npts;
    O_pwlcurve *next = nullptr;
    // Set when a curve takes the record, to refuse a second use. save marks a record held by a
    // display list; freeing the curve then only resets used.
    int used = 0;
    int save = 0;
    O_curve *owner = nullptr;
};

struct O_nurbscurve {
    explicit O_nurbscurve(long t) : type(t) {}
    Quilt *bezier_curves = nullptr;
    long type;
    O_nurbscurve *next = nullptr;
    int used = 0;
    int save = 0;
    O_curve *owner = nullptr;
};

struct O_curve {
    // curvetype tells which pointer is valid. The two share storage, so do_bgncurve clears both by
    // clearing one.
    union {
        O_nurbscurve *o_nurbscurve;
        O_pwlcurve *o_pwlcurve;
    } curve{};
    Curvetype curvetype = ct_none;
    O_curve *next = nullptr;
    int used = 0;
    int save = 0;
    long nuid = 0;
};

struct O_trim {
    O_curve *o_curve = nullptr;
    O_trim *next = nullptr;
    int save = 0;
};

struct O_nurbssurface {
    explicit O_nurbssurface(long t) : type(t) {}
    Quilt *bezier_patches = nullptr;
    long type;
    O_surface *owner = nullptr;
    O_nurbssurface *next = nullptr;
    int save = 0;
    int used = 0;
};

struct O_surface {
    O_nurbssurface *o_nurbssurface = nullptr;
    O_trim *o_trim = nullptr;
    int save = 0;
    long nuid = 0;
};

struct Property {
    Property(long t, long tg, float v) : type(t), tag(tg), value(v) {}
    // 0 for a property of the render hints, which belongs to no map.
    long type;
    long tag;
    float value;
    int save = 0;
};

} // namespace krvnurbs

#endif
