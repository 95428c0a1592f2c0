// One knot sequence of a NURBS curve or surface direction, with its checks.
#ifndef KRVGL_NURBS_KNOTVECTOR_H
#define KRVGL_NURBS_KNOTVECTOR_H

#include "nurbsconsts.h"

namespace krvnurbs {

// Two knots are equal when the later exceeds the earlier by less than this.
constexpr REAL TOLERANCE = 1.0e-4f;

inline int identical(REAL x, REAL y)
{
    return (static_cast<double>(x) - y) < TOLERANCE && (static_cast<double>(y) - x) < TOLERANCE;
}

class Knotvector {
public:
    // How runs at the ends of the sequence are checked: GLU counts the
    // first and last runs like any other; the toolkit leaves the outermost
    // pair at each end unexamined.
    enum EndRuns { countEndRuns, skipEndPairs };

    Knotvector() = default;
    ~Knotvector();
    Knotvector(const Knotvector &) = delete;
    Knotvector &operator=(const Knotvector &) = delete;

    void init(long knotCount, long stride, long order, const REAL *knots);
    int validate(EndRuns mode = countEndRuns) const;

    long order = 0;
    long knotcount = 0;
    long stride = 0;
    REAL *knotlist = nullptr;
};

} // namespace krvnurbs

#endif
