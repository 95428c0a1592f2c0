// Description of one map type: coordinate counts, per-map properties, the
// culling, sampling and bounding matrices, and the arithmetic the engine
// does on control points of that map.
#ifndef KRVGL_NURBS_MAPDESC_H
#define KRVGL_NURBS_MAPDESC_H

#include "nurbsconsts.h"

namespace krvnurbs {

class Backend;

// The matrix has room for COORD_LIMIT coordinates whatever the map uses; NurbsTessellator passes
// getHomCount() to copy as the size to load.
typedef REAL Maxmatrix[COORD_LIMIT][COORD_LIMIT];

// Maplist finds a description by type, and the tessellator then goes through the methods for
// properties but writes the public matrices directly. The xform wrappers differ only in the matrix
// they hand to xformMat, so a change to the arithmetic belongs there and not in the wrappers.
class Mapdesc {
public:
    Mapdesc(long type, int rational, int ncoords, Backend &backend);

    int isProperty(long tag) const;
    REAL getProperty(long tag) const;
    void setProperty(long tag, REAL value);
    void setBboxsize(const REAL *sizes);

    long getType() const { return mapType; }
    int isRational() const { return isrational; }
    int getNcoords() const { return coordCount; }
    // samplingMethod is a REAL that holds one of the SAMPLING_ codes and is compared for exact
    // equality, so a value slightly off matches none of these tests.
    int isConstantSampling() const { return samplingMethod == SAMPLING_FIXED; }
    int isDomainSampling() const { return samplingMethod == SAMPLING_DOMAIN; }
    // Three codes count as range sampling. Together with the fixed and domain codes they make up
    // isSampling, which gives 0 for any other value.
    int isRangeSampling() const
    {
        return samplingMethod == SAMPLING_PARAMETRIC || samplingMethod == SAMPLING_PATH ||
               samplingMethod == SAMPLING_AREA;
    }
    int isSampling() const { return isRangeSampling() || isConstantSampling() || isDomainSampling(); }
    // A switch stored as a REAL: any nonzero value turns culling on. NurbsTessellator refuses a
    // nonzero PROP_CULLING when getInhomCount() is above 3.
    int isCulling() const { return cullingMethod != 0.0f; }
    int isBboxSubdividing() const { return bboxSubdivision != 0.0f; }
    REAL getClampfactor() const { return clampFactor; }
    REAL getMinsavings() const { return minSavings; }
    REAL getMaxrate() const { return maxRate; }
    REAL getSrate() const { return maxSRate; }
    REAL getTrate() const { return maxTRate; }
    REAL getTolerance() const { return pixelTolerance; }
    REAL getSamplingMethod() const { return samplingMethod; }
    int getHomCount() const { return homCount; }
    int getInhomCount() const { return inhomCount; }
    int getClipMask() const { return clipMask; }

    // Static because the target is an argument: the tessellator passes the culling, sampling or
    // bounding matrix of the map it looked up.
    static void copy(Maxmatrix dest, long n, const REAL *src, long rstride, long cstride);
    void identify(Maxmatrix m);
    void copyPt(REAL *d, const REAL *s) const;
    void sumPt(REAL *d, const REAL *a, const REAL *b, REAL alpha, REAL beta) const;

    void xformRational(Maxmatrix m, REAL *d, const REAL *s) const;
    void xformNonrational(Maxmatrix m, REAL *d, const REAL *s) const;
    // Takes one order and stride for the points of a curve; the overload below takes a pair of
    // each for a patch.
    void xformMat(Maxmatrix m, const REAL *pts, int order, int stride, REAL *cp, int outstride) const;
    void xformMat(Maxmatrix m, const REAL *pts, int uorder, int ustride, int vorder, int vstride, REAL *cp,
                  int outustride, int outvstride) const;
    void xformSampling(const REAL *pts, int order, int stride, REAL *sp, int outstride)
    {
        xformMat(samplingMatrix, pts, order, stride, sp, outstride);
    }
    void xformCulling(const REAL *pts, int order, int stride, REAL *cp, int outstride)
    {
        xformMat(cullingMatrix, pts, order, stride, cp, outstride);
    }
    void xformSampling(const REAL *pts, int uo, int us, int vo, int vs, REAL *sp, int ous, int ovs)
    {
        xformMat(samplingMatrix, pts, uo, us, vo, vs, sp, ous, ovs);
    }
    void xformCulling(const REAL *pts, int uo, int us, int vo, int vs, REAL *cp, int ous, int ovs)
    {
        xformMat(cullingMatrix, pts, uo, us, vo, vs, cp, ous, ovs);
    }
    // Bounding has this patch form only, while sampling and culling also have a curve form.
    void xformBounding(const REAL *pts, int uo, int us, int vo, int vs, REAL *cp, int ous, int ovs)
    {
        xformMat(boundingMatrix, pts, uo, us, vo, vs, cp, ous, ovs);
    }

    unsigned int clipbits(const REAL *p) const;
    int cullCheck(const REAL *pts, int order, int stride) const;
    int cullCheck(const REAL *pts, int uorder, int ustride, int vorder, int vstride) const;
    int xformAndCullCheck(const REAL *pts, int uorder, int ustride, int vorder, int vstride);

    void subdivide(REAL *src, REAL *dst, REAL v, int stride, int order) const;
    void subdivide(REAL *src, REAL *dst, REAL v, int so, int ss, int to, int ts) const;

    int project(const REAL *src, int stride, REAL *dest, int dstride, int ncols) const;
    int project(const REAL *src, int rstride, int cstride, REAL *dest, int trstride, int tcstride, int nrows,
                int ncols) const;
    void bbox(REAL bb[2][COORD_LIMIT], const REAL *p, int rstride, int cstride, int nrows, int ncols) const;
    int bboxTooBig(const REAL *p, int rstride, int cstride, int nrows, int ncols, REAL bb[2][COORD_LIMIT]) const;
    void surfbbox(REAL bb[2][COORD_LIMIT]);

    REAL calcVelocityRational(const REAL *p, int stride, int ncols) const;
    REAL calcVelocityNonrational(const REAL *p, int stride, int ncols) const;
    REAL calcPartialVelocity(const REAL *p, int stride, int ncols, int partial, REAL range) const;
    REAL calcPartialVelocity(REAL *dist, const REAL *p, int rstride, int cstride, int nrows, int ncols, int spartial,
                             int tpartial, REAL srange, REAL trange, int side) const;

    REAL pixelTolerance;
    REAL clampFactor;
    REAL minSavings;
    REAL maxRate;
    REAL maxSRate;
    REAL maxTRate;
    REAL bboxSize[COORD_LIMIT];
    long mapType;
    int isrational;
    int coordCount;
    int homCount;
    int inhomCount;
    int clipMask;
    // Three separate matrices, so that each can be loaded under its own tag without disturbing the
    // others.
    Maxmatrix boundingMatrix;
    Maxmatrix cullingMatrix;
    Maxmatrix samplingMatrix;
    REAL sSteps;
    REAL tSteps;
    REAL samplingMethod;
    REAL cullingMethod;
    REAL bboxSubdivision;
    // Link of the list in Maplist. For the last description Maplist::lastLink holds the address of
    // this very field, so the storage may go only through Maplist, which then resets lastLink.
    Mapdesc *next = nullptr;
    // Held by reference, so the backend must outlive the description.
    Backend &backend;
};

} // namespace krvnurbs

#endif
