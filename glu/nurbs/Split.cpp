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

// Along a line of constant s, by increasing t.
class ArcSdirSorter : public ArcSorter {
public:
    using ArcSorter::ArcSorter;

protected:
    int qscmp(char *i, char *j) override
    {
        Arc *jarc1 = at(i), *jarc2 = at(j);
        int v1 = jarc1->istail() ? 0 : (jarc1->pwlArc->npts - 1);
        int v2 = jarc2->istail() ? 0 : (jarc2->pwlArc->npts - 1);
        REAL diff = jarc1->pwlArc->pts[v1].param[1] - jarc2->pwlArc->pts[v2].param[1];
        if (diff < 0.0f) return -1;
        if (diff > 0.0f) return 1;
        if (v1 == 0) {
            if (jarc2->tail()[0] < jarc1->tail()[0]) {
                return subdivider.ccwTurn_sl(jarc2, jarc1) ? 1 : -1;
            }
            return subdivider.ccwTurn_sr(jarc2, jarc1) ? -1 : 1;
        }
        if (jarc2->head()[0] < jarc1->head()[0]) {
            return subdivider.ccwTurn_sl(jarc1, jarc2) ? -1 : 1;
        }
        return subdivider.ccwTurn_sr(jarc1, jarc2) ? 1 : -1;
    }
};

// Along a line of constant t, by decreasing s.
class ArcTdirSorter : public ArcSorter {
public:
    using ArcSorter::ArcSorter;

protected:
    int qscmp(char *i, char *j) override
    {
        Arc *jarc1 = at(i), *jarc2 = at(j);
        int v1 = jarc1->istail() ? 0 : (jarc1->pwlArc->npts - 1);
        int v2 = jarc2->istail() ? 0 : (jarc2->pwlArc->npts - 1);
        REAL diff = jarc1->pwlArc->pts[v1].param[0] - jarc2->pwlArc->pts[v2].param[0];
        if (diff < 0.0f) return 1;
        if (diff > 0.0f) return -1;
        if (v1 == 0) {
            if (jarc2->tail()[1] < jarc1->tail()[1]) {
                return subdivider.ccwTurn_tl(jarc2, jarc1) ? 1 : -1;
            }
            return subdivider.ccwTurn_tr(jarc2, jarc1) ? -1 : 1;
        }
        if (jarc2->head()[1] < jarc1->head()[1]) {
            return subdivider.ccwTurn_tl(jarc1, jarc2) ? -1 : 1;
        }
        return subdivider.ccwTurn_tr(jarc1, jarc2) ? 1 : -1;
    }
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

    if (param == 0) {
        ArcSdirSorter sorter(*this);
        sorter.qsort(list.data(), count);
        for (int i = 0; i < count; i += 2) check_s(list[i], list[i + 1]);
        for (int i = 0; i < count; i += 2) join_s(left, right, list[i], list[i + 1]);
    } else {
        ArcTdirSorter sorter(*this);
        sorter.qsort(list.data(), count);
        for (int i = 0; i < count; i += 2) check_t(list[i], list[i + 1]);
        for (int i = 0; i < count; i += 2) join_t(left, right, list[i], list[i + 1]);
    }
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

void Subdivider::join_s(Bin &left, Bin &right, Arc *jarc1, Arc *jarc2)
{
    if (!jarc1->istail()) jarc1 = jarc1->next;
    if (!jarc2->istail()) jarc2 = jarc2->next;
    REAL s = jarc1->tail()[0];
    REAL t1 = jarc1->tail()[1];
    REAL t2 = jarc2->tail()[1];
    if (t1 == t2) {
        simple_link(jarc1, jarc2);
        return;
    }
    Arc *newright = poolNew<Arc>(arcpool, side_right, 0L);
    Arc *newleft = poolNew<Arc>(arcpool, side_left, 0L);
    if (isArcTypeBezier) {
        arctessellator.bezier(newright, s, s, t1, t2);
        arctessellator.bezier(newleft, s, s, t2, t1);
    } else {
        arctessellator.pwl_right(newright, s, t1, t2, stepsizes[0]);
        arctessellator.pwl_left(newleft, s, t2, t1, stepsizes[2]);
    }
    // up sits between jarc1's old prev and jarc2; down between jarc2's old
    // prev and jarc1.
    Arc *p1 = jarc1->prev, *p2 = jarc2->prev;
    newright->prev = p1;
    p1->next = newright;
    newright->next = jarc2;
    jarc2->prev = newright;
    newleft->prev = p2;
    p2->next = newleft;
    newleft->next = jarc1;
    jarc1->prev = newleft;
    left.addarc(newright);
    right.addarc(newleft);
}

void Subdivider::join_t(Bin &bottom, Bin &top, Arc *jarc1, Arc *jarc2)
{
    if (!jarc1->istail()) jarc1 = jarc1->next;
    if (!jarc2->istail()) jarc2 = jarc2->next;
    REAL s1 = jarc1->tail()[0];
    REAL s2 = jarc2->tail()[0];
    REAL t = jarc1->tail()[1];
    if (s1 == s2) {
        simple_link(jarc1, jarc2);
        return;
    }
    Arc *newtop = poolNew<Arc>(arcpool, side_top, 0L);
    Arc *newbot = poolNew<Arc>(arcpool, side_bottom, 0L);
    if (isArcTypeBezier) {
        arctessellator.bezier(newtop, s1, s2, t, t);
        arctessellator.bezier(newbot, s2, s1, t, t);
    } else {
        arctessellator.pwl_top(newtop, t, s1, s2, stepsizes[1]);
        arctessellator.pwl_bottom(newbot, t, s2, s1, stepsizes[3]);
    }
    Arc *p1 = jarc1->prev, *p2 = jarc2->prev;
    newtop->prev = p1;
    p1->next = newtop;
    newtop->next = jarc2;
    jarc2->prev = newtop;
    newbot->prev = p2;
    p2->next = newbot;
    newbot->next = jarc1;
    jarc1->prev = newbot;
    bottom.addarc(newtop);
    top.addarc(newbot);
}

void Subdivider::partition(Bin &bin, Bin &left, Bin &intersections, Bin &right, Bin &unknown, int param,
                           REAL value)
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
                switch (arc_split(jarc, param, value, 0)) {
                case 2:
                    tailonright.addarc(jarc);
                    headonleft.addarc(jarc->next);
                    break;
                case 31:
                    right.addarc(jarc);
                    tailonright.addarc(jarc->next);
                    headonleft.addarc(jarc->next->next);
                    break;
                case 32:
                    tailonright.addarc(jarc);
                    headonleft.addarc(jarc->next);
                    left.addarc(jarc->next->next);
                    break;
                case 4:
                    right.addarc(jarc);
                    tailonright.addarc(jarc->next);
                    headonleft.addarc(jarc->next->next);
                    left.addarc(jarc->next->next->next);
                    break;
                }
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
                switch (arc_split(jarc, param, value, 1)) {
                case 2:
                    tailonleft.addarc(jarc);
                    headonright.addarc(jarc->next);
                    break;
                case 31:
                    left.addarc(jarc);
                    tailonleft.addarc(jarc->next);
                    headonright.addarc(jarc->next->next);
                    break;
                case 32:
                    tailonleft.addarc(jarc);
                    headonright.addarc(jarc->next);
                    right.addarc(jarc->next->next);
                    break;
                case 4:
                    left.addarc(jarc);
                    tailonleft.addarc(jarc->next);
                    headonright.addarc(jarc->next->next);
                    right.addarc(jarc->next->next->next);
                    break;
                }
            } else if (hdiff == 0.0f) {
                tailonleft.addarc(jarc);
            } else {
                left.addarc(jarc);
            }
        }
    }
    if (param == 0) {
        classify_headonleft_s(headonleft, intersections, left, value);
        classify_tailonleft_s(tailonleft, intersections, left, value);
        classify_headonright_s(headonright, intersections, right, value);
        classify_tailonright_s(tailonright, intersections, right, value);
    } else {
        classify_headonleft_t(headonleft, intersections, left, value);
        classify_tailonleft_t(tailonleft, intersections, left, value);
        classify_headonright_t(headonright, intersections, right, value);
        classify_tailonright_t(tailonright, intersections, right, value);
    }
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
            if (P[m].param[param] > value) hi = m; else lo = m;
        } else {
            if (P[m].param[param] > value) lo = m; else hi = m;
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
        N[1].param[other] = static_cast<REAL>(L->param[other] +
                                              static_cast<double>(r) * (static_cast<double>(H->param[other]) -
                                                                        L->param[other]));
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

void Subdivider::classify_tailonleft_s(Bin &bin, Bin &in, Bin &out, REAL val)
{
    Arc *j;
    while ((j = bin.removearc()) != nullptr) {
        j->cleartail();
        REAL diff = j->next->head()[0] - val;
        if (diff > 0.0f) {
            in.addarc(j);
        } else if (diff < 0.0f) {
            if (ccwTurn_sl(j, j->next)) out.addarc(j); else in.addarc(j);
        } else {
            if (j->next->tail()[1] > j->next->head()[1]) in.addarc(j); else out.addarc(j);
        }
    }
}

void Subdivider::classify_tailonleft_t(Bin &bin, Bin &in, Bin &out, REAL val)
{
    Arc *j;
    while ((j = bin.removearc()) != nullptr) {
        j->cleartail();
        REAL diff = j->next->head()[1] - val;
        if (diff > 0.0f) {
            in.addarc(j);
        } else if (diff < 0.0f) {
            if (ccwTurn_tl(j, j->next)) out.addarc(j); else in.addarc(j);
        } else {
            if (j->next->tail()[0] > j->next->head()[0]) out.addarc(j); else in.addarc(j);
        }
    }
}

void Subdivider::classify_headonleft_s(Bin &bin, Bin &in, Bin &out, REAL val)
{
    Arc *j;
    while ((j = bin.removearc()) != nullptr) {
        j->settail();
        REAL diff = j->prev->tail()[0] - val;
        if (diff > 0.0f) {
            out.addarc(j);
        } else if (diff < 0.0f) {
            if (ccwTurn_sl(j->prev, j)) out.addarc(j); else in.addarc(j);
        } else {
            if (j->prev->tail()[1] > j->tail()[1]) in.addarc(j); else out.addarc(j);
        }
    }
}

void Subdivider::classify_headonleft_t(Bin &bin, Bin &in, Bin &out, REAL val)
{
    Arc *j;
    while ((j = bin.removearc()) != nullptr) {
        j->settail();
        REAL diff = j->prev->tail()[1] - val;
        if (diff > 0.0f) {
            out.addarc(j);
        } else if (diff < 0.0f) {
            if (ccwTurn_tl(j->prev, j)) out.addarc(j); else in.addarc(j);
        } else {
            if (j->prev->tail()[0] > j->tail()[0]) out.addarc(j); else in.addarc(j);
        }
    }
}

void Subdivider::classify_tailonright_s(Bin &bin, Bin &in, Bin &out, REAL val)
{
    Arc *j;
    while ((j = bin.removearc()) != nullptr) {
        j->cleartail();
        REAL diff = j->next->head()[0] - val;
        if (diff > 0.0f) {
            if (ccwTurn_sr(j, j->next)) out.addarc(j); else in.addarc(j);
        } else if (diff < 0.0f) {
            in.addarc(j);
        } else {
            if (j->next->tail()[1] > j->next->head()[1]) out.addarc(j); else in.addarc(j);
        }
    }
}

void Subdivider::classify_tailonright_t(Bin &bin, Bin &in, Bin &out, REAL val)
{
    Arc *j;
    while ((j = bin.removearc()) != nullptr) {
        j->cleartail();
        REAL diff = j->next->head()[1] - val;
        if (diff > 0.0f) {
            if (ccwTurn_tr(j, j->next)) out.addarc(j); else in.addarc(j);
        } else if (diff < 0.0f) {
            in.addarc(j);
        } else {
            if (j->next->tail()[0] > j->next->head()[0]) in.addarc(j); else out.addarc(j);
        }
    }
}

void Subdivider::classify_headonright_s(Bin &bin, Bin &in, Bin &out, REAL val)
{
    Arc *j;
    while ((j = bin.removearc()) != nullptr) {
        j->settail();
        REAL diff = j->prev->tail()[0] - val;
        if (diff > 0.0f) {
            if (ccwTurn_sr(j->prev, j)) out.addarc(j); else in.addarc(j);
        } else if (diff < 0.0f) {
            out.addarc(j);
        } else {
            if (j->prev->tail()[1] > j->tail()[1]) out.addarc(j); else in.addarc(j);
        }
    }
}

void Subdivider::classify_headonright_t(Bin &bin, Bin &in, Bin &out, REAL val)
{
    Arc *j;
    while ((j = bin.removearc()) != nullptr) {
        j->settail();
        REAL diff = j->prev->tail()[1] - val;
        if (diff > 0.0f) {
            if (ccwTurn_tr(j->prev, j)) out.addarc(j); else in.addarc(j);
        } else if (diff < 0.0f) {
            out.addarc(j);
        } else {
            if (j->prev->tail()[0] > j->tail()[0]) in.addarc(j); else out.addarc(j);
        }
    }
}

} // namespace krvnurbs
