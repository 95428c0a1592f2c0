// Tessellator-wide rendering hints and the values derived from them.
#ifndef KRVGL_NURBS_RENDERHINTS_H
#define KRVGL_NURBS_RENDERHINTS_H

#include "nurbsconsts.h"

namespace krvnurbs {

class Renderhints {
public:
    Renderhints();
    void init();
    int isProperty(long tag) const;
    REAL getProperty(long tag) const;
    void setProperty(long tag, REAL value);

    REAL displayMode;
    REAL errorChecking;
    REAL subdivisions;
    REAL spareHint;
    int maxSubdivisions = 0;
    int wireTriangles = 0;
    int wireQuads = 0;
};

} // namespace krvnurbs

#endif
