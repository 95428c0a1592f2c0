/*
 * Sorts raw elements with a quicksort that moves data only through virtual compare and exchange
 * hooks, and builds sorted float lists on top of it. An Flist is sized with grow, filled with add,
 * then put in order by filter, after which taper can narrow its window.
 */
#include "Flist.h"

#include <cstdlib>
#include <cstring>

namespace krvnurbs {

void Sorter::qsort(void *a, int n)
{
    qs1(static_cast<char *>(a), static_cast<char *>(a) + n * es);
}

void Sorter::qs1(char *a, char *l)
{
    char *i, *j, *lp, *hp;
    int c;
    unsigned int n;

start:
    if ((n = static_cast<unsigned int>(l - a)) <= static_cast<unsigned int>(es)) return;
    // Byte offset of the middle element: five elements of 4 bytes give 4 * (20 / 8) = 8, the third
    // one.
    n = static_cast<unsigned int>(es) * (n / (2u * static_cast<unsigned int>(es)));
    hp = lp = a + n;
    i = a;
    j = l - es;
    for (;;) {
        if (i < lp) {
            if ((c = qscmp(i, lp)) == 0) {
                qsexc(i, lp -= es);
                continue;
            }
            if (c < 0) {
                i += es;
                continue;
            }
        }
    loop:
        if (j > hp) {
            if ((c = qscmp(hp, j)) == 0) {
                qsexc(hp += es, j);
                goto loop;
            }
            if (c > 0) {
                if (i == lp) {
                    // The left side is full, so the pivot block moves one place right. The small
                    // element from j lands at i, the pivot at the new hp, and the element that was
                    // there goes to j.
                    qstexc(i, hp += es, j);
                    i = lp += es;
                    goto loop;
                }
                qsexc(i, j);
                j -= es;
                i += es;
                continue;
            }
            j -= es;
            goto loop;
        }
        if (i == lp) {
            // Recurses into the smaller side and loops on the larger, which keeps the recursion
            // depth logarithmic.
            if (lp - a >= l - hp) {
                qs1(hp + es, l);
                l = lp;
            } else {
                qs1(a, lp);
                a = hp + es;
            }
            goto start;
        }
        qstexc(j, lp -= es, i);
        j = hp -= es;
    }
}

// Equal values report 1, never 0, so duplicates are ordered like larger values and are not
// gathered around the pivot.
int FlistSorter::qscmp(char *i, char *j)
{
    REAL a, b;
    std::memcpy(&a, i, sizeof a);
    std::memcpy(&b, j, sizeof b);
    return a < b ? -1 : 1;
}

void FlistSorter::qsexc(char *i, char *j)
{
    REAL t;
    std::memcpy(&t, i, sizeof t);
    std::memcpy(i, j, sizeof t);
    std::memcpy(j, &t, sizeof t);
}

void FlistSorter::qstexc(char *i, char *j, char *k)
{
    REAL a, b, c;
    std::memcpy(&a, i, sizeof a);
    std::memcpy(&b, j, sizeof b);
    std::memcpy(&c, k, sizeof c);
    std::memcpy(i, &c, sizeof c);
    std::memcpy(k, &b, sizeof b);
    std::memcpy(j, &a, sizeof a);
}

Flist::~Flist()
{
    if (capacity) std::free(pts);
}

// Empties the list even when the capacity suffices; old contents are not carried over. A new block
// has room for 2 * n values.
void Flist::grow(int n)
{
    if (capacity < n) {
        if (capacity) std::free(pts);
        size_t cap = static_cast<size_t>(n) * 2;
        pts = static_cast<REAL *>(std::malloc(sizeof(REAL) * (cap ? cap : 1)));
        if (!pts) {
            // The old block is already freed, so the capacity must read 0 before the throw or the
            // destructor would treat pts as owned.
            capacity = 0;
            throw NurbsAbandon{0};
        }
        capacity = n * 2;
    }
    start = end = 0;
}

void Flist::filter()
{
    sorter.qsort(pts, end);
    start = 0;
    if (end == 0) return;
    int j = 0;
    // Compacts in place using exact equality: 1, 1, 2, 3 becomes 1, 2, 3 with end 3.
    for (int i = 1; i < end; i++) {
        if (pts[i] == pts[i - 1]) continue;
        pts[++j] = pts[i];
    }
    end = j + 1;
}

// Matches both bounds exactly; if from does not occur, the window ends up empty.
void Flist::taper(REAL from, REAL to)
{
    while (start < end && pts[start] != from) start++;
    while (end > start && pts[end - 1] != to) end--;
}

} // namespace krvnurbs
