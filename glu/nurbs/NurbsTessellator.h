// Front end of the NURBS engine: checks the definition calls of a surface
// (with its trims) or of a standalone curve, converts every NURBS piece to
// Bezier form at once, keeps the pieces in pooled records and hands them to
// the subdivider when the object ends.
#ifndef KRVGL_NURBS_NURBSTESSELLATOR_H
#define KRVGL_NURBS_NURBSTESSELLATOR_H

#include "Backend.h"
#include "DisplayList.h"
#include "Knotvector.h"
#include "Maplist.h"
#include "NurbsRecords.h"
#include "Pool.h"
#include "Renderhints.h"
#include "Subdivider.h"
#include "TrimVertexPool.h"

namespace krvnurbs {

class NurbsTessellator {
public:
    NurbsTessellator(BasicCurveEvaluator &c, BasicSurfaceEvaluator &s);
    virtual ~NurbsTessellator();
    NurbsTessellator(const NurbsTessellator &) = delete;
    NurbsTessellator &operator=(const NurbsTessellator &) = delete;

    void bgnsurface(long id);
    void endsurface();
    void bgntrim();
    void endtrim();
    void bgncurve(long id);
    void endcurve();
    void pwlcurve(long count, const REAL *array, long byteStride, long type);
    void nurbscurve(long knotCount, const REAL *knots, long byteStride, const REAL *ctlarray, long order, long type);
    void nurbssurface(long sknotCount, const REAL *sknots, long tknotCount, const REAL *tknots, long sByteStride,
                      long tByteStride, const REAL *ctlarray, long sorder, long torder, long type);

    void setnurbsproperty(long tag, REAL value);
    void setnurbsproperty(long type, long tag, REAL value);
    void setnurbsproperty(long type, long tag, const REAL *matrix, long rstride, long cstride);
    void setnurbsproperty(long type, long tag, const REAL *values);
    void getnurbsproperty(long tag, REAL *value);
    void getnurbsproperty(long type, long tag, REAL *value);

    void redefineMaps() { maplist.initialize(); }
    void defineMap(long type, long rational, long ncoords)
    {
        maplist.define(type, static_cast<int>(rational), static_cast<int>(ncoords));
    }

    DisplayList *beginRecording();
    void endRecording();
    void playRecording(DisplayList *list);
    void discardRecording(DisplayList *list);

    void resetObjects();
    // Whether a trimming loop is open (a derived renderer reports error 12
    // itself before the base destructor closes the loop).
    bool trimOpen() const { return inTrim != 0; }
    void do_nurbserror(int code) { errorHandler(code); }

    virtual void bgnrender() {}
    virtual void endrender() {}
    virtual void makeobj(int) {}
    virtual void closeobj() {}
    virtual void errorHandler(int) {}

    // Recorded work and clean-up handlers (typed arguments behind void*).
    void do_bgnsurface(void *);
    void do_endsurface(void *);
    void do_bgntrim(void *);
    void do_endtrim(void *);
    void do_bgncurve(void *);
    void do_endcurve(void *);
    void do_pwlcurve(void *);
    void do_nurbscurve(void *);
    void do_nurbssurface(void *);
    void do_setnurbsproperty(void *);
    void do_setnurbsproperty2(void *);
    void do_freebgnsurface(void *);
    void do_freebgntrim(void *);
    void do_freebgncurve(void *);
    void do_freepwlcurve(void *);
    void do_freenurbscurve(void *);
    void do_freenurbssurface(void *);
    void do_freenurbsproperty(void *);

    Renderhints &hints() { return renderhints; }
    Maplist &maps() { return maplist; }
    Subdivider &subdividerPart() { return subdivider; }

protected:
    // Validates a knot vector and reports its error; returns the error.
    virtual int do_check_knots(Knotvector &kv, const char *name);
    // How the knot check counts runs at the ends of a knot vector.
    Knotvector::EndRuns knotEndRuns = Knotvector::countEndRuns;

    Renderhints renderhints;
    Backend backend;
    Maplist maplist;

private:
    // Runs a definition at once, or appends it to the open recording (and
    // marks its record saved).
    void record(PFVS work, void *arg, PFVS cleanup, int *save = nullptr);
    // Opens an implicit curve when none is open and checks a piece of the
    // given kind; 0 when it may be attached, else the error reported.
    int takePiece(int &used, int kind, int usedError, int mixedError);
    void do_freeall();
    void do_freecurveall(O_curve *curve);
    void freeNurbscurve(O_nurbscurve *c);
    void freeNurbssurface(O_nurbssurface *s);

    Subdivider subdivider;
    Pool o_pwlcurvePool;
    Pool o_nurbscurvePool;
    Pool o_curvePool;
    Pool o_trimPool;
    Pool o_surfacePool;
    Pool o_nurbssurfacePool;
    Pool propertyPool;
    Pool quiltPool;
    TrimVertexPool extTrimVertexPool;

    int inSurface = 0;
    int inCurve = 0;
    int inTrim = 0;
    int isDataValid = 0;
    int numTrims = 0;
    int playBack = 0;
    int recordings = 0;

    O_trim **nextTrim = nullptr;
    O_curve **nextCurve = nullptr;
    O_nurbscurve **nextNurbscurve = nullptr;
    O_pwlcurve **nextPwlcurve = nullptr;
    O_nurbssurface **nextNurbssurface = nullptr;
    O_surface *currentSurface = nullptr;
    O_trim *currentTrim = nullptr;
    O_curve *currentCurve = nullptr;
    DisplayList *dl = nullptr;
};

} // namespace krvnurbs

#endif
