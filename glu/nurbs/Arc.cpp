/*
 * Keeps trim arcs in circular loops: it joins arcs, counts and tags their points, finds the
 * extreme arcs and tests whether neighbouring ends meet. The bin routines work on singly linked
 * lists that run through link and so leave the loop order alone. Loop walks start at this and stop
 * on coming back to it, so they need a closed ring.
 */
#include "Arc.h"

namespace krvnurbs {

// With null the arc becomes a ring of one, so that loop walks over it end after a single step.
Arc *Arc::append(Arc *after)
{
    if (after) {
        next = after->next;
        prev = after;
        after->next = this;
        next->prev = this;
    } else {
        next = this;
        prev = this;
    }
    return this;
}

int Arc::numpts()
{
    int n = 0;
    Arc *a = this;
    do {
        n += a->pwlArc->npts;
        a = a->next;
    } while (a != this);
    return n;
}

void Arc::markverts()
{
    Arc *a = this;
    do {
        TrimVertex *p = a->pwlArc->pts;
        for (int i = 0; i < a->pwlArc->npts; i++) {
            p[i].curveId = a->nuid;
        }
        a = a->next;
    } while (a != this);
}

// Compares only the tails of the arcs; the slots hold top, left, bottom and right in that order.
// On a tie the arc met last wins, because of <= and >=.
void Arc::getextrema(Arc *extrema[4])
{
    REAL leftpt, botpt, rightpt, toppt;
    extrema[0] = extrema[1] = extrema[2] = extrema[3] = this;
    leftpt = rightpt = tail()[0];
    botpt = toppt = tail()[1];
    for (Arc *jarc = next; jarc != this; jarc = jarc->next) {
        REAL *t = jarc->tail();
        if (t[0] <= leftpt) {
            leftpt = t[0];
            extrema[1] = jarc;
        }
        if (t[0] >= rightpt) {
            rightpt = t[0];
            extrema[3] = jarc;
        }
        if (t[1] <= botpt) {
            botpt = t[1];
            extrema[2] = jarc;
        }
        if (t[1] >= toppt) {
            toppt = t[1];
            extrema[0] = jarc;
        }
    }
}

int Arc::isDisconnected()
{
    if (pwlArc == nullptr || prev->pwlArc == nullptr || pwlArc->npts < 1 || prev->pwlArc->npts < 1) {
        return 0;
    }
    REAL *p0 = tail();
    REAL *p1 = prev->rhead();
    double ds = static_cast<double>(p0[0]) - p1[0];
    double dt = static_cast<double>(p0[1]) - p1[1];
    if (ds > 0.000001 || -ds > 0.000001 || dt > 0.000001 || -dt > 0.000001) {
        return 1;
    }
    // A gap within the tolerance is closed by moving both ends to their midpoint, because check()
    // compares them for exact equality.
    p0[0] = p1[0] = static_cast<REAL>((static_cast<double>(p1[0]) + p0[0]) * 0.5);
    p0[1] = p1[1] = static_cast<REAL>((static_cast<double>(p1[1]) + p0[1]) * 0.5);
    return 0;
}

int Arc::check()
{
    Arc *jarc = this;
    do {
        if (!jarc->prev || !jarc->next || jarc->next->prev != jarc) return 0;
        if (jarc->pwlArc && jarc->prev->pwlArc) {
            REAL *a = jarc->tail();
            REAL *b = jarc->prev->rhead();
            if (a[0] != b[0] || a[1] != b[1]) return 0;
        }
        if (jarc->pwlArc && jarc->next->pwlArc) {
            REAL *a = jarc->rhead();
            REAL *b = jarc->next->tail();
            if (a[0] != b[0] || a[1] != b[1]) return 0;
        }
        jarc = jarc->next;
    } while (jarc != this);
    return 1;
}

void Bin::remove_this_arc(Arc *arc)
{
    Arc **j;
    for (j = &head; *j != nullptr && *j != arc; j = &(*j)->link) {
    }
    if (*j != nullptr) {
        // An iteration under way must not resume at the unlinked arc, so the cursor moves on to
        // its successor.
        if (*j == current) current = (*j)->link;
        *j = (*j)->link;
    }
}

int Bin::numarcs()
{
    int count = 0;
    for (Arc *a = firstarc(); a; a = nextarc()) count++;
    return count;
}

void Bin::markall()
{
    for (Arc *a = firstarc(); a; a = nextarc()) a->setmark();
}

// Marks tell the arcs of the bin from the others. Each arc taken out is linked behind the first
// unmarked arc of its loop and loses its mark, so it can be a parent for later ones; if it finds
// none, it leaves the bin still marked.
void Bin::adopt()
{
    markall();
    Arc *orphan;
    while ((orphan = removearc()) != nullptr) {
        for (Arc *parent = orphan->next; parent != orphan; parent = parent->next) {
            if (!parent->ismarked()) {
                orphan->link = parent->link;
                parent->link = orphan;
                orphan->clearmark();
                break;
            }
        }
    }
}

} // namespace krvnurbs
