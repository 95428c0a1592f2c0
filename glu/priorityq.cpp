// The priority queue that hands a polygon's vertices to the sweep in
// increasing (s, t), and its natural merge sort.  Contours arrive in
// boundary order, largely monotone in s, so the sort finds long runs and
// needs few passes; its work arrays stay allocated between polygons.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tess.h"

// Collects vertex pointers in a growing array, gives them sort keys from two chosen coordinates,
// sorts them and hands them out from the front. The calls must come in that order: init, add, set
// priorities, sort, then test and remove until the queue is empty, and free before the next init.
// Entries from phead up to ptail are the ones still waiting. The sort borrows work arrays that
// belong to the tessellator object and outlive the queue. The code after a reported error relies
// on the error call not returning.
void __gl_init_priorityq(GLUtriangulatorObj *tobj, int n)
{
    // A queue that was not freed would lose its array here, so a second init is an error.
    if (tobj->parray != nullptr) {
        __gl_in_error(tobj, __GL_TESS_MISORIENTED);
    }
    tobj->phead = tobj->ptail = 0;
    // At least one slot is needed because the array grows by doubling, and zero doubled stays
    // zero.
    tobj->psize = n > 1 ? n : 1;
    tobj->parray = static_cast<__gl_vert **>(std::malloc(size_t(tobj->psize) * sizeof(__gl_vert *)));
    if (tobj->parray == nullptr) {
        __gl_out_of_memory();
    }
}

void __gl_add_priorityq(GLUtriangulatorObj *tobj, __gl_vert *v)
{
    if (tobj->parray == nullptr) {
        __gl_in_error(tobj, __GL_TESS_MISORIENTED);
    }
    if (tobj->ptail == tobj->psize) {
        // Doubling 2^30 would overflow an int, so a size above 2^29 is treated as out of memory.
        if (tobj->psize > (1 << 29)) {
            __gl_out_of_memory();
        }
        int size = tobj->psize * 2;
        // The result goes to a separate pointer first: when realloc fails the old block is still
        // valid, and parray must keep owning it.
        auto *grown = static_cast<__gl_vert **>(std::realloc(tobj->parray, size_t(size) * sizeof(__gl_vert *)));
        if (grown == nullptr) {
            __gl_out_of_memory();
        }
        tobj->parray = grown;
        tobj->psize = size;
    }
    tobj->parray[tobj->ptail++] = v;
}

// Copies the two sweep coordinates into s and t, which the comparison reads, so this has to run
// before the sort.
void __gl_setpriority_priorityq(GLUtriangulatorObj *tobj, int sAxis, int tAxis)
{
    for (int i = tobj->phead; i < tobj->ptail; i++) {
        __gl_vert *v = tobj->parray[i];
        v->s = v->coords[sAxis];
        v->t = v->coords[tAxis];
    }
}

// Orders by s and then by t: (1, 5) comes before (2, 0), and (1, 2) before (1, 5).
int __gl_compare_verts(const __gl_vert *a, const __gl_vert *b)
{
    float ds = a->s - b->s;
    if (ds < 0) {
        return -1;
    }
    if (ds > 0) {
        return 1;
    }
    float dt = a->t - b->t;
    if (dt < 0) {
        return -1;
    }
    if (dt > 0) {
        return 1;
    }
    return 0; // equal, or not comparable (NaN)
}

void __gl_sort_priorityq(GLUtriangulatorObj *tobj)
{
    if (tobj->parray == nullptr || tobj->phead > tobj->ptail) {
        __gl_in_error(tobj, __GL_TESS_MISORIENTED);
    }
    __gl_msort(tobj, tobj->parray + tobj->phead, tobj->ptail - tobj->phead);
}

int __gl_more_priorityq(const GLUtriangulatorObj *tobj)
{
    return tobj->phead != tobj->ptail;
}

// Does not test for an empty queue, so the caller must check __gl_more_priorityq() first. The slot
// is merely passed over; its memory stays until the queue is freed.
__gl_vert *__gl_remove_priorityq(GLUtriangulatorObj *tobj)
{
    return tobj->parray[tobj->phead++];
}

void __gl_free_priorityq(GLUtriangulatorObj *tobj)
{
    std::free(tobj->parray);
    // The null pointer is what lets the next __gl_init_priorityq() succeed.
    tobj->parray = nullptr;
    tobj->phead = tobj->ptail = tobj->psize = 0;
}

// ---------------------------------------------------------------------------
// Sort.

void __gl_clear_sort(GLUtriangulatorObj *tobj)
{
    // Freeing null is harmless, so this also cleans up when just some of the three allocations
    // succeeded.
    std::free(tobj->sortWork);
    std::free(tobj->runStart);
    std::free(tobj->runDir);
    tobj->sortWork = nullptr;
    tobj->runStart = nullptr;
    tobj->runDir = nullptr;
    tobj->sortCapacity = 0;
    tobj->sortAllocated = 0;
}

void __gl_init_sort(GLUtriangulatorObj *tobj, int n)
{
    if (tobj->sortAllocated && n <= tobj->sortCapacity) {
        return;
    }
    int capacity = n;
    if (tobj->sortAllocated) {
        __gl_clear_sort(tobj);
        // The first allocation is exact and later ones double: room for 10 followed by a request
        // for 12 gives 24, which then also serves 20. Very large requests are not doubled, to keep
        // within an int.
        capacity = n > (1 << 29) ? n : 2 * n;
    }
    tobj->sortWork = static_cast<__gl_vert **>(std::malloc(size_t(capacity) * sizeof(__gl_vert *)));
    // One extra entry holds the closing bound, since there can be as many runs as elements.
    tobj->runStart = static_cast<int *>(std::malloc((size_t(capacity) + 1) * sizeof(int)));
    tobj->runDir = static_cast<int *>(std::malloc((size_t(capacity) + 1) * sizeof(int)));
    tobj->sortAllocated = 1;
    tobj->sortCapacity = capacity;
    if (tobj->sortWork == nullptr || tobj->runStart == nullptr || tobj->runDir == nullptr) {
        __gl_clear_sort(tobj);
        __gl_out_of_memory();
    }
}

namespace {

enum { ASCENDING = 1, DESCENDING = 2 };

int compare(GLUtriangulatorObj *tobj, const __gl_vert *a, const __gl_vert *b)
{
    int c = __gl_compare_verts(a, b);
    // Two vertices that compare equal have no defined sweep order, so they end the sort with an
    // error. A NaN coordinate can lead here too.
    if (c == 0) {
        __gl_in_error(tobj, __GL_TESS_COINCIDENT);
    }
    return c;
}

// Reads run r of src in ascending order: a descending run from its end.
struct RunReader {
    __gl_vert **src;
    int pos, end, step;
    RunReader(__gl_vert **s, int start, int stop, int dir) : src(s)
    {
        if (dir == DESCENDING) {
            // For a descending run over indices 3 to 5 (stop is 6), pos is 5 and end is 2, so it
            // yields 5, 4, 3.
            pos = stop - 1, end = start - 1, step = -1;
        } else {
            pos = start, end = stop, step = 1;
        }
    }
    bool more() const { return pos != end; }
    __gl_vert *peek() const { return src[pos]; }
    __gl_vert *take()
    {
        __gl_vert *v = src[pos];
        pos += step;
        return v;
    }
};

} // namespace

// Natural merge sort: cuts the array into runs that are already ordered, then merges neighbours
// until one is left. Up to two elements are handled without touching the work arrays.
void __gl_msort(GLUtriangulatorObj *tobj, __gl_vert **array, int n)
{
    if (n <= 1) {
        return;
    }
    if (n == 2) {
        if (compare(tobj, array[0], array[1]) > 0) {
            __gl_vert *v = array[0];
            array[0] = array[1];
            array[1] = v;
        }
        return;
    }
    __gl_init_sort(tobj, n);
    int *start = tobj->runStart;
    int *dir = tobj->runDir;

    // Maximal runs, alternately strictly descending and strictly ascending.
    int runs = 0;
    // Keys 5 3 4 6 2 split into 5 3 (descending), 4 6 (ascending) and 2, with starts 0, 2, 4.
    // Ascending input begins with a descending run of one element.
    int want = DESCENDING;
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n) {
            int c = compare(tobj, array[j - 1], array[j]);
            if ((want == DESCENDING) != (c > 0)) {
                break;
            }
            j++;
        }
        start[runs] = i;
        dir[runs] = want;
        runs++;
        i = j;
        want = want == DESCENDING ? ASCENDING : DESCENDING;
    }
    // The closing bound lets run r always end at start[r + 1].
    start[runs] = n;
    tobj->runCount = runs;
    if (runs == 1) {
        // One descending run: the whole array in reverse.
        std::reverse(array, array + n);
        return;
    }

    // Merge neighbouring runs pairwise, alternating between the caller's
    // array and the work array, until one run is left.
    __gl_vert **src = array, **dst = tobj->sortWork;
    // Continuing the example, the first pass writes 3 4 5 6 and 2 to the work array, and the
    // second writes 2 3 4 5 6 back to the caller's array.
    while (tobj->runCount > 1) {
        int out = 0;
        int r = 0;
        for (; r + 1 < tobj->runCount; r += 2) {
            RunReader a(src, start[r], start[r + 1], dir[r]);
            RunReader b(src, start[r + 1], start[r + 2], dir[r + 1]);
            int k = start[r];
            while (a.more() && b.more()) {
                dst[k++] = compare(tobj, a.peek(), b.peek()) < 0 ? a.take() : b.take();
            }
            while (a.more()) {
                dst[k++] = a.take();
            }
            while (b.more()) {
                dst[k++] = b.take();
            }
            // The run tables are rewritten in place. That works because out never passes r and
            // both readers already hold their own bounds.
            start[out] = start[r];
            dir[out] = ASCENDING;
            out++;
        }
        // An odd run without a partner is still copied, because dst must hold every element for
        // the next pass; reading it through RunReader also makes it ascending.
        if (r < tobj->runCount) {
            RunReader a(src, start[r], start[r + 1], dir[r]);
            int k = start[r];
            while (a.more()) {
                dst[k++] = a.take();
            }
            start[out] = start[r];
            dir[out] = ASCENDING;
            out++;
        }
        start[out] = n;
        tobj->newRunCount = out;
        tobj->runCount = out;
        __gl_vert **t = src;
        src = dst;
        dst = t;
    }
    // After an odd number of passes the result lies in the work array and has to be copied back.
    if (src != array) {
        std::memcpy(array, src, size_t(n) * sizeof(__gl_vert *));
    }
}
