// One point of a trim polyline in the (s, t) parameter plane.
#ifndef KRVGL_NURBS_TRIMVERTEX_H
#define KRVGL_NURBS_TRIMVERTEX_H

#include "nurbsconsts.h"

namespace krvnurbs {

struct TrimVertex {
    REAL param[2];
    long curveId;
};

} // namespace krvnurbs

#endif
