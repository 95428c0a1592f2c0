// Trim arcs: polylines, Bezier trim segments, the loop records that join
// them, and the bins in which the subdivider collects arcs.
#ifndef KRVGL_NURBS_ARC_H
#define KRVGL_NURBS_ARC_H

#include "TrimVertex.h"

namespace krvnurbs {

class Mapdesc;

// A count of -1 means that the points have not been filled in yet. The points are not freed here;
// they belong to whoever allocated them.
struct PwlArc {
    TrimVertex *pts = nullptr;
    int npts = -1;
    long type = TRIM_MAP_2D;
    PwlArc() = default;
    PwlArc(int count, TrimVertex *p) : pts(p), npts(count) {}
};

struct BezierArc {
    REAL *cpts = nullptr;
    int order = 0;
    int stride = 0;
    Mapdesc *mapdesc = nullptr;
};

// An arc sits in two structures at once: prev and next form the trim loop, link chains it in a
// bin. Its type word packs the flags and the side.
class Arc {
public:
    static constexpr long arc_tag = 0x8;
    static constexpr long tail_tag = 0x40;
    // Three bits from bit 8 up hold the side, so a side of value 3 is stored as 0x300.
    static constexpr long side_mask = 0x700;
    static constexpr long bezier_tag = 0x2000;

    Arc(arc_side side, long id) : type(static_cast<long>(side) << 8), nuid(id) {}
    // Takes over the flags and side of the model along with its id, but neither its loop links nor
    // its bezierArc.
    Arc(Arc *model, PwlArc *p) : pwlArc(p), type(model->type), nuid(model->nuid) {}

    Arc *append(Arc *after);
    void makeSide(PwlArc *p, arc_side side)
    {
        pwlArc = p;
        clearbezier();
        setside(side);
    }
    int numpts();
    void markverts();
    void getextrema(Arc *extrema[4]);
    int isDisconnected();
    int check();

    int ismarked() const { return (type & arc_tag) != 0; }
    void setmark() { type |= arc_tag; }
    void clearmark() { type &= ~arc_tag; }
    int isbezier() const { return (type & bezier_tag) != 0; }
    void setbezier() { type |= bezier_tag; }
    void clearbezier() { type &= ~bezier_tag; }
    int istail() const { return (type & tail_tag) != 0; }
    void settail() { type |= tail_tag; }
    void cleartail() { type &= ~tail_tag; }
    arc_side getside() const { return static_cast<arc_side>((type & side_mask) >> 8); }
    void setside(arc_side s)
    {
        // The old side has to be cleared first, or its bits would mix with those of the new one.
        type &= ~side_mask;
        type |= static_cast<long>(s) << 8;
    }
    REAL *tail() { return pwlArc->pts[0].param; }
    REAL *rhead() { return pwlArc->pts[pwlArc->npts - 1].param; }
    // Reads the first point of the next arc, whereas rhead() reads the last point of this one; the
    // two agree only once the loop is joined.
    REAL *head() { return next->pwlArc->pts[0].param; }

    Arc *prev = nullptr;
    Arc *next = nullptr;
    Arc *link = nullptr;
    BezierArc *bezierArc = nullptr;
    PwlArc *pwlArc = nullptr;
    long type;
    long nuid;
};

typedef Arc *Arc_ptr;

// A last-in, first-out list threaded through Arc::link, so an arc can be in only one bin at a
// time.
class Bin {
public:
    void addarc(Arc *a)
    {
        a->link = head;
        head = a;
    }
    Arc *removearc()
    {
        Arc *a = head;
        if (a) head = a->link;
        return a;
    }
    Arc *firstarc()
    {
        current = head;
        return nextarc();
    }
    Arc *nextarc()
    {
        // The cursor moves on before the arc is returned, so the caller may relink that arc. There
        // is one cursor per bin: numarcs() or markall() inside such a loop would run it to the
        // end.
        Arc *a = current;
        if (a) current = a->link;
        return a;
    }
    int isnonempty() const { return head != nullptr; }
    void remove_this_arc(Arc *a);
    int numarcs();
    void markall();
    void adopt();
    void clear() { head = current = nullptr; }

private:
    Arc *head = nullptr;
    Arc *current = nullptr;
};

} // namespace krvnurbs

#endif
