// Bezier form of one NURBS curve or surface map (a quilt of Bezier
// segments or patches) and the knot-insertion machinery that makes it.
#ifndef KRVGL_NURBS_QUILT_H
#define KRVGL_NURBS_QUILT_H

#include "Flist.h"
#include "Knotvector.h"
#include "Pool.h"

namespace krvnurbs {

class Backend;
class Mapdesc;

struct QuiltAxis {
    int stride = 0;
    int width = 0;
    int offset = 0;
    int order = 0;
    int index = 0;
    int bdry[2] = {1, 1};
    REAL step_size = 0.0f;
    REAL *breakpoints = nullptr;
};

class Quilt {
public:
    explicit Quilt(Mapdesc *m) : mapdesc(m) {}
    ~Quilt();
    Quilt(const Quilt &) = delete;
    Quilt &operator=(const Quilt &) = delete;

    void toBezier(Knotvector &kv, const REAL *cpts, long ncoords);
    void toBezier(Knotvector &skv, Knotvector &tkv, const REAL *cpts, long ncoords);
    void deleteMe(Pool &pool);

    void select(REAL *pta, REAL *ptb);
    void download(Backend &backend);
    void downloadAll(REAL *pta, REAL *ptb, Backend &backend);
    int isCulled();
    void getRange(REAL *from, REAL *to, Flist &slist, Flist &tlist);
    void getRange(REAL *from, REAL *to, int axis, Flist &list);
    void getRange(REAL *from, REAL *to, Flist &list) { getRange(from, to, 0, list); }
    void findRates(Flist &slist, Flist &tlist, REAL rate[2]);
    void findSampleRates(Flist &slist, Flist &tlist);

    int dimensions() const { return static_cast<int>(qspecEnd - qspec); }
    // Start of the selected piece's control points.
    REAL *pieceStart() const;

    Mapdesc *mapdesc;
    REAL *cpts = nullptr;
    QuiltAxis qspec[2];
    QuiltAxis *qspecEnd = qspec;
    Quilt *next = nullptr;
};

} // namespace krvnurbs

#endif
