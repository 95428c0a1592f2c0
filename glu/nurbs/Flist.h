// The quicksort base class of the engine and the float list with a window
// used for breakpoint lists.
#ifndef KRVGL_NURBS_FLIST_H
#define KRVGL_NURBS_FLIST_H

#include "nurbsconsts.h"

namespace krvnurbs {

// Provides an in-place quicksort over elements of a fixed byte size, with comparison and exchanges
// left to derived classes. FlistSorter supplies them for REAL, and Flist uses that sorter to order
// its values.
class Sorter {
public:
    explicit Sorter(int elementSize) : es(elementSize) {}
    virtual ~Sorter() = default;
    void qsort(void *a, int n);

protected:
    virtual int qscmp(char *, char *) { return 0; }
    virtual void qsexc(char *, char *) {}
    virtual void qstexc(char *, char *, char *) {}

private:
    void qs1(char *a, char *l);
    int es;
};

class FlistSorter : public Sorter {
public:
    FlistSorter() : Sorter(sizeof(REAL)) {}
    void qsort(REAL *a, int n) { Sorter::qsort(a, n); }

protected:
    int qscmp(char *a, char *b) override;
    void qsexc(char *a, char *b) override;
    void qstexc(char *a, char *b, char *c) override;
};

class Flist {
public:
    Flist() = default;
    ~Flist();
    Flist(const Flist &) = delete;
    Flist &operator=(const Flist &) = delete;

    void add(REAL x)
    {
        // A value that does not fit is dropped silently, so grow must be called first with a large
        // enough count.
        if (end < capacity) pts[end++] = x;
    }
    void grow(int n);
    void filter();
    void taper(REAL from, REAL to);

    REAL *pts = nullptr;
    int capacity = 0;
    // The valid values are pts[start] up to, but not including, pts[end]; taper moves these bounds
    // without moving data.
    int start = 0;
    int end = 0;

private:
    FlistSorter sorter;
};

} // namespace krvnurbs

#endif
