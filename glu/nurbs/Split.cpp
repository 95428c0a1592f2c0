// Cutting a trimmed region along a line of constant s or t into the part at
// or below the value and the part above it.
#include <cstring>
#include <vector>

#include "Backend.h"
#include "Subdivider.h"

namespace krvnurbs {

namespace {

class ArcSorter : public Sorter {
public:
    explicit ArcSorter(Subdivider &s) : Sorter(sizeof(Arc *)), subdivider(s) {}
    void qsort(Arc **a, int n) { Sorter::qsort(a, n); }

protected:
    static Arc *at(char *p)
    {
        Arc *a;
        std::memcpy(&a, p, sizeof a);
        return a;
    }
    void qsexc(char *i, char *j) override
    {
        Arc *a = at(i), *b = at(j);
        std::memcpy(i, &b, sizeof b);
        std::memcpy(j, &a, sizeof a);
    }
    void qstexc(char *i, char *j, char *k) override
    {
        Arc *a = at(i), *b = at(j), *c = at(k);
        std::memcpy(i, &c, sizeof c);
        std::memcpy(k, &b, sizeof b);
        std::memcpy(j, &a, sizeof a);
    }
    Subdivider &subdivider;
};

// Along the line: for param 0 (constant s) by increasing t, for param 1
// (constant t) by decreasing s; ties are settled by the turn tests.
class ArcDirSorter : public ArcSorter {
public:
    ArcDirSorter(Subdivider &s, int p) : ArcSorter(s), param(p) {}

protected:
    int qscmp(char *i, char *j) override
    {
        Arc *jarc1 = at(i), *jarc2 = at(j);
        int q = 1 - param;
        int v1 = jarc1->istail() ? 0 : (jarc1->pwlArc->npts - 1);
        int v2 = jarc2->istail() ? 0 : (jarc2->pwlArc->npts - 1);
        REAL diff = jarc1->pwlArc->pts[v1].param[q] - jarc2->pwlArc->pts[v2].param[q];
        if (param == 1) diff = -diff;
        if (diff < 0.0f) return -1;
        if (diff > 0.0f) return 1;
        auto turnLeft = [this](Arc *x, Arc *y) {
            return param == 0 ? subdivider.ccwTurn_sl(x, y) : subdivider.ccwTurn_tl(x, y);
        };
        auto turnRight = [this](Arc *x, Arc *y) {
            return param == 0 ? subdivider.ccwTurn_sr(x, y) : subdivider.ccwTurn_tr(x, y);
        };
        if (v1 == 0) {
            if (jarc2->tail()[param] < jarc1->tail()[param]) return turnLeft(jarc2, jarc1) ? 1 : -1;
            return turnRight(jarc2, jarc1) ? -1 : 1;
        }
        if (jarc2->head()[param] < jarc1->head()[param]) return turnLeft(jarc1, jarc2) ? -1 : 1;
        return turnRight(jarc1, jarc2) ? 1 : -1;
    }

private:
    int param;
};

} // namespace

void Subdivider::split(Bin &bin, Bin &left, Bin &right, int param, REAL value)
{
    Bin intersections, unknown;
    partition(bin, left, intersections, right, unknown, param, value);

    int count = intersections.numarcs();
    if (count % 2) throw NurbsAbandon{29};

    std::vector<Arc *> list(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) list[static_cast<size_t>(i)] = intersections.removearc();

    ArcDirSorter sorter(*this, param);
    sorter.qsort(list.data(), count);
    // Every pair is checked before the first join.
    for (int i = 0; i < count; i += 2) param == 0 ? check_s(list[i], list[i + 1]) : check_t(list[i], list[i + 1]);
    for (int i = 0; i < count; i += 2) join(left, right, list[i], list[i + 1], param);
    for (Arc *a : list) {
        if (!(a->head()[param] <= value) || !(a->tail()[param] <= value)) {
            right.addarc(a);
        } else {
            left.addarc(a);
        }
    }
    unknown.adopt();
}

void Subdivider::check_s(Arc *a, Arc *b)
{
    if (!(a->tail()[0] < a->head()[0])) throw NurbsAbandon{28};
    if (!(b->tail()[0] > b->head()[0])) throw NurbsAbandon{28};
}

void Subdivider::check_t(Arc *a, Arc *b)
{
    if (!(a->tail()[1] < a->head()[1])) throw NurbsAbandon{28};
    if (!(b->tail()[1] > b->head()[1])) throw NurbsAbandon{28};
}

void Subdivider::simple_link(Arc *jarc1, Arc *jarc2)
{
    Arc *tmp = jarc2->prev;
    jarc2->prev = jarc1->prev;
    jarc1->prev = tmp;
    jarc2->prev->next = jarc2;
    jarc1->prev->next = jarc1;
}

// Closes both halves at a pair of intersection arcs with two new arcs
// running along the line in opposite directions (p = 0: s = const, the
// right and left sides of the two halves; p = 1: t = const, the top of the
// part below and the bottom of the part above).
void Subdivider::join(Bin &left, Bin &right, Arc *jarc1, Arc *jarc2, int p)
{
    int q = 1 - p;
    if (!jarc1->istail()) jarc1 = jarc1->next;
    if (!jarc2->istail()) jarc2 = jarc2->next;
    REAL c = jarc1->tail()[p];
    REAL x1 = jarc1->tail()[q];
    REAL x2 = jarc2->tail()[q];
    if (x1 == x2) {
        simple_link(jarc1, jarc2);
        return;
    }
    Arc *toLeft = poolNew<Arc>(arcpool, p == 0 ? side_right : side_top, 0L);
    Arc *toRight = poolNew<Arc>(arcpool, p == 0 ? side_left : side_bottom, 0L);
    if (isArcTypeBezier) {
        REAL a[2], b[2];
        a[p] = b[p] = c;
        a[q] = x1;
        b[q] = x2;
        arctessellator.bezier(toLeft, a[0], b[0], a[1], b[1]);
        arctessellator.bezier(toRight, b[0], a[0], b[1], a[1]);
    } else if (p == 0) {
        arctessellator.pwl_right(toLeft, c, x1, x2, stepsizes[0]);
        arctessellator.pwl_left(toRight, c, x2, x1, stepsizes[2]);
    } else {
        arctessellator.pwl_top(toLeft, c, x1, x2, stepsizes[1]);
        arctessellator.pwl_bottom(toRight, c, x2, x1, stepsizes[3]);
    }
    // toLeft sits between jarc1's old prev and jarc2, toRight between
    // jarc2's old prev and jarc1.
    Arc *p1 = jarc1->prev, *p2 = jarc2->prev;
    toLeft->prev = p1;
    p1->next = toLeft;
    toLeft->next = jarc2;
    jarc2->prev = toLeft;
    toRight->prev = p2;
    p2->next = toRight;
    toRight->next = jarc1;
    jarc1->prev = toRight;
    left.addarc(toLeft);
    right.addarc(toRight);
}

// Sorts the pieces of an arc cut by arc_split, running from side F to side
// T: pieces wholly in F, the one ending on the line, the one starting on it,
// pieces wholly in T.
static void place(Arc *jarc, int result, Bin &from, Bin &tailonFrom, Bin &headonTo, Bin &to)
{
    Arc *a = jarc;
    if (result == 31 || result == 4) {
        from.addarc(a);
        a = a->next;
    }
    tailonFrom.addarc(a);
    headonTo.addarc(a->next);
    if (result == 32 || result == 4) to.addarc(a->next->next);
}

void Subdivider::partition(Bin &bin, Bin &left, Bin &intersections, Bin &right, Bin &unknown, int param, REAL value)
{
    Bin headonleft, headonright, tailonleft, tailonright;
    for (Arc *jarc = bin.removearc(); jarc; jarc = bin.removearc()) {
        REAL tdiff = jarc->tail()[param] - value;
        REAL hdiff = jarc->head()[param] - value;
        if (tdiff > 0.0f) {
            if (hdiff > 0.0f) {
                right.addarc(jarc);
            } else if (hdiff == 0.0f) {
                tailonright.addarc(jarc);
            } else {
                place(jarc, arc_split(jarc, param, value, 0), right, tailonright, headonleft, left);
            }
        } else if (tdiff == 0.0f) {
            if (hdiff > 0.0f) {
                headonright.addarc(jarc);
            } else if (hdiff == 0.0f) {
                unknown.addarc(jarc);
            } else {
                headonleft.addarc(jarc);
            }
        } else {
            if (hdiff > 0.0f) {
                place(jarc, arc_split(jarc, param, value, 1), left, tailonleft, headonright, right);
            } else if (hdiff == 0.0f) {
                tailonleft.addarc(jarc);
            } else {
                left.addarc(jarc);
            }
        }
    }
    classify(headonleft, intersections, left, value, param, false, true);
    classify(tailonleft, intersections, left, value, param, true, true);
    classify(headonright, intersections, right, value, param, false, false);
    classify(tailonright, intersections, right, value, param, true, false);
}

int Subdivider::arc_split(Arc *jarc, int param, REAL value, int dir)
{
    int c = jarc->pwlArc->npts;
    TrimVertex *P = jarc->pwlArc->pts;
    int lo = 0, hi = c - 1;
    while (hi - lo > 1) {
        int m = (lo + hi) / 2;
        if (P[m].param[param] == value) {
            Arc *a1 = poolNew<Arc>(arcpool, jarc, poolNew<PwlArc>(pwlarcpool, c - m, &P[m]));
            jarc->pwlArc->npts = m + 1;
            a1->append(jarc);
            return 2;
        }
        if (dir == 1) {
            if (P[m].param[param] > value)
                hi = m;
            else
                lo = m;
        } else {
            if (P[m].param[param] > value)
                lo = m;
            else
                hi = m;
        }
    }
    int j = lo, i = hi;
    int other = 1 - param;
    P[i].curveId = jarc->nuid;
    P[j].curveId = jarc->nuid;
    TrimVertex *L = P[j].param[param] < value ? &P[j] : &P[i];
    TrimVertex *H = L == &P[j] ? &P[i] : &P[j];
    TrimVertex *N = trimvertexpool.get(3);
    N[0] = P[j];
    N[2] = P[i];
    N[1].curveId = L->curveId;
    N[1].param[param] = value;
    if (L->param[other] == H->param[other]) {
        N[1].param[other] = L->param[other];
    } else {
        REAL r = static_cast<REAL>((static_cast<double>(value) - L->param[param]) /
                                   (static_cast<double>(H->param[param]) - L->param[param]));
        N[1].param[other] = static_cast<REAL>(
            L->param[other] + static_cast<double>(r) * (static_cast<double>(H->param[other]) - L->param[other]));
    }
    if (showDegenerate) backend.triangle(&N[2], &N[1], &N[0]);

    auto piece = [&](Arc *after, int count, TrimVertex *pts) {
        Arc *a = poolNew<Arc>(arcpool, jarc, poolNew<PwlArc>(pwlarcpool, count, pts));
        return a->append(after);
    };
    if (c == 2) {
        piece(jarc, 2, &N[1]);
        jarc->pwlArc->pts = &N[0];
        jarc->pwlArc->npts = 2;
        return 2;
    }
    if (c - j == 2) {
        Arc *a1 = piece(jarc, 2, &N[0]);
        piece(a1, 2, &N[1]);
        jarc->pwlArc->npts = c - 1;
        return 31;
    }
    if (i == 1) {
        Arc *a1 = piece(jarc, 2, &N[1]);
        piece(a1, c - 1, &P[1]);
        jarc->pwlArc->pts = &N[0];
        jarc->pwlArc->npts = 2;
        return 32;
    }
    Arc *a1 = piece(jarc, 2, &N[0]);
    Arc *a2 = piece(a1, 2, &N[1]);
    piece(a2, c - i, &P[i]);
    jarc->pwlArc->npts = j + 1;
    return 4;
}

// Decides for arcs that touch the line whether they take part in the cut
// (in) or stay on their side (out). tailOn: the arc's head is on the line
// and the continuing arc decides; otherwise its tail is on the line and the
// arriving arc decides. left: the arcs lie at or below the value.
void Subdivider::classify(Bin &bin, Bin &in, Bin &out, REAL val, int param, bool tailOn, bool left)
{
    int q = 1 - param;
    Arc *j;
    while ((j = bin.removearc()) != nullptr) {
        Arc *first = tailOn ? j : j->prev;
        Arc *second = tailOn ? j->next : j;
        if (tailOn) {
            j->cleartail();
        } else {
            j->settail();
        }
        REAL diff = (tailOn ? j->next->head()[param] : j->prev->tail()[param]) - val;
        bool isIn;
        if (left ? diff > 0.0f : diff < 0.0f) {
            isIn = tailOn;
        } else if (left ? diff < 0.0f : diff > 0.0f) {
            int turn = left ? (param == 0 ? ccwTurn_sl(first, second) : ccwTurn_tl(first, second))
                            : (param == 0 ? ccwTurn_sr(first, second) : ccwTurn_tr(first, second));
            isIn = !turn;
        } else {
            bool greater = tailOn ? j->next->tail()[q] > j->next->head()[q] : j->prev->tail()[q] > j->tail()[q];
            isIn = (left == (param == 0)) ? greater : !greater;
        }
        if (isIn) {
            in.addarc(j);
        } else {
            out.addarc(j);
        }
    }
}

} // namespace krvnurbs
