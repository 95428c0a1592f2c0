/*
 * Owns a private copy of a knot sequence and checks it before use. validate returns 0 for a usable
 * sequence or the number of the first failed check, and its later checks rely on the earlier ones.
 */
#include "Knotvector.h"

#include <cstddef>

namespace krvnurbs {

Knotvector::~Knotvector()
{
    delete[] knotlist;
}

void Knotvector::init(long count, long strd, long ord, const REAL *knots)
{
    knotcount = count;
    stride = strd;
    order = ord;
    // The old list is freed before copying, so knots must not point into it.
    delete[] knotlist;
    knotlist = nullptr;
    if (count > 0) {
        knotlist = new REAL[static_cast<std::size_t>(count)];
        for (long i = 0; i < count; i++) {
            knotlist[i] = knots[i];
        }
    }
}

int Knotvector::validate(EndRuns mode) const
{
    long kindex = knotcount - 1;
    if (order < 1 || order > ORDER_LIMIT) {
        return 1;
    }
    // Also keeps the indices of the next check in range.
    if (knotcount < 2 * order) {
        return 2;
    }
    if (static_cast<double>(knotlist[kindex - (order - 1)]) - knotlist[order - 1] < TOLERANCE) {
        return 3;
    }
    for (long i = 0; i < kindex; i++) {
        if (knotlist[i] > knotlist[i + 1]) {
            return 4;
        }
    }
    long multi = 1;
    // With order 4, five zeros followed by five ones fail under countEndRuns; skipEndPairs sees
    // runs of four and accepts them.
    long hi = mode == countEndRuns ? kindex : kindex - 1;
    long lo = mode == countEndRuns ? 1 : 2;
    for (long i = hi; i >= lo; i--) {
        if (static_cast<double>(knotlist[i]) - knotlist[i - 1] < TOLERANCE) {
            multi++;
            continue;
        }
        if (multi > order) {
            return 5;
        }
        multi = 1;
    }
    // The loop tests a run only when a gap ends it, so the lowest run is tested here.
    if (multi > order) {
        return 5;
    }
    return 0;
}

} // namespace krvnurbs
