// Triangulation of a band without grid columns: the upper and lower chains
// are merged by s into triangle meshes with a stack.
#include "Backend.h"
#include "Slicer.h"

namespace krvnurbs {

const REAL Mesher::ZERO = 0.0f;

Mesher::Mesher(Backend &b) : backend(b), p(sizeof(GridTrimVertex), 100, "GridTrimVertexPool") {}

Mesher::~Mesher() = default;

// Releases the vertices of the previous mesh, so pointers left in vdata are dead until mesh()
// restarts the stack. Storage grows only when too small, and then to twice the need: npts 10 on an
// empty vdata gives 20 slots.
void Mesher::init(unsigned int npts)
{
    p.clear();
    if (vdata.size() < npts) {
        vdata.assign(static_cast<size_t>(npts) * 2, nullptr);
    }
}

void Mesher::push(GridTrimVertex *gt)
{
    itop++;
    // The size from init is a start, not a limit: 20 slots grow to 48, and an empty vector gets 8.
    if (static_cast<size_t>(itop) >= vdata.size()) {
        vdata.resize(vdata.size() * 2 + 8, nullptr);
    }
    vdata[static_cast<size_t>(itop)] = gt;
}

void Mesher::openMesh()
{
    backend.bgntmesh("addedge");
}

void Mesher::closeMesh()
{
    backend.endtmesh();
}

void Mesher::swapMesh()
{
    backend.swaptmesh();
}

void Mesher::output(int x)
{
    backend.tmeshvert(vdata[static_cast<size_t>(x)]);
}

// Twice the signed area of the triangle in the parameter plane, positive when a, b, c run
// counterclockwise. For (2,0), (1,1), (0,0) it is 2*1 + 1*0 + 0 = 2.
static double det3(GridTrimVertex *a, GridTrimVertex *b, GridTrimVertex *c)
{
    double as = a->t->param[0], at = a->t->param[1];
    double bs = b->t->param[0], bt = b->t->param[1];
    double cs = c->t->param[0], ct = c->t->param[1];
    return as * (bt - ct) + bs * (ct - at) + cs * (at - bt);
}

// Tests the new vertex with the two just below itop. Zero area gives 1 here and in isCw, since 0 <
// 0 and 0 > -0 are both false, so collinear vertices come off the stack on either chain.
int Mesher::isCcw(int ilast)
{
    double area = det3(vdata[static_cast<size_t>(ilast)], vdata[static_cast<size_t>(itop - 1)],
                       vdata[static_cast<size_t>(itop - 2)]);
    return static_cast<REAL>(area) < ZERO ? 0 : 1;
}

int Mesher::isCw(int ilast)
{
    double area = det3(vdata[static_cast<size_t>(ilast)], vdata[static_cast<size_t>(itop - 1)],
                       vdata[static_cast<size_t>(itop - 2)]);
    return static_cast<REAL>(area) > -ZERO ? 0 : 1;
}

void Mesher::mesh()
{
    GridTrimVertex *gtlower, *gtupper;
    Hull::init();
    nextupper(gtupper = newVertex());
    nextlower(gtlower = newVertex());
    itop = -1;
    last[0] = nullptr;
    openMesh();
    push(gtupper);
    nextupper(gtupper = newVertex());
    // Passes the same record again, so the first lower vertex never reaches the stack and the
    // merge starts from the first upper vertex alone.
    nextlower(gtlower);

    // The first step places a vertex without emitting anything.
    bool takeUpper;
    // Without a further vertex on both chains there is no triangle, but the mesh opened above is
    // still closed to keep the calls paired.
    if (!gtupper->t || !gtlower->t) {
        closeMesh();
        return;
    }
    if (gtupper->t->param[0] < gtlower->t->param[0]) {
        takeUpper = true;
    } else if (gtupper->t->param[0] > gtlower->t->param[0]) {
        takeUpper = false;
    } else {
        takeUpper = lastedge == 0;
    }
    if (takeUpper) {
        push(gtupper);
        lastedge = 1;
        if (nextupper(gtupper = newVertex()) == nullptr) {
            finishLower(gtlower);
            return;
        }
    } else {
        push(gtlower);
        lastedge = 0;
        if (nextlower(gtlower = newVertex()) == nullptr) {
            finishUpper(gtupper);
            return;
        }
    }

    // The vertex with the smaller s goes next: upper 0.2 against lower 0.5 takes the upper one. On
    // a tie the chain not used last gets its turn. When one chain runs out, a finish method drains
    // the other.
    for (;;) {
        if (gtupper->t->param[0] < gtlower->t->param[0]) {
            takeUpper = true;
        } else if (gtupper->t->param[0] > gtlower->t->param[0]) {
            takeUpper = false;
        } else {
            takeUpper = lastedge == 0;
        }
        if (takeUpper) {
            push(gtupper);
            addUpper();
            if (nextupper(gtupper = newVertex()) == nullptr) {
                finishLower(gtlower);
                return;
            }
        } else {
            push(gtlower);
            addLower();
            if (nextlower(gtlower = newVertex()) == nullptr) {
                finishUpper(gtupper);
                return;
            }
        }
    }
}

// One vertex is held back: addLower runs only after a further vertex has been fetched, so the
// final one is left for addLast.
void Mesher::finishLower(GridTrimVertex *gtlower)
{
    for (push(gtlower); nextlower(gtlower = newVertex()); push(gtlower)) addLower();
    addLast();
}

void Mesher::finishUpper(GridTrimVertex *gtupper)
{
    for (push(gtupper); nextupper(gtupper = newVertex()); push(gtupper)) addUpper();
    addLast();
}

// The upper chain's newest vertex after a lower one: fan over the stack.
void Mesher::changeToUpper(int ilast)
{
    // The first two cases extend the open mesh and do not send the two vertices named in the test,
    // hence loops starting at 2 or ilast - 3. The last case starts a new mesh; with ilast 3 it
    // sends 3, 0, 1, 2 for the triangles 3-0-1 and 3-1-2.
    if (equal(0, 1)) {
        output(ilast);
        swapMesh();
        for (int i = 2; i < ilast; i++) {
            swapMesh();
            output(i);
        }
        copy(ilast, ilast - 1);
    } else if (equal(ilast - 2, ilast - 1)) {
        swapMesh();
        output(ilast);
        for (int i = ilast - 3; i >= 0; i--) {
            output(i);
            swapMesh();
        }
        copy(0, ilast);
    } else {
        closeMesh();
        openMesh();
        output(ilast);
        output(0);
        for (int i = 1; i < ilast; i++) {
            swapMesh();
            output(i);
        }
        copy(ilast, ilast - 1);
    }
}

// The lower chain's newest vertex after an upper one.
void Mesher::changeToLower(int ilast)
{
    // Mirror image of changeToUpper, with the test pairs reversed and the swaps moved; a change to
    // one needs its counterpart in the other.
    if (equal(1, 0)) {
        swapMesh();
        output(ilast);
        for (int i = 2; i < ilast; i++) {
            output(i);
            swapMesh();
        }
        copy(ilast - 1, ilast);
    } else if (equal(ilast - 1, ilast - 2)) {
        output(ilast);
        swapMesh();
        for (int i = ilast - 3; i >= 0; i--) {
            swapMesh();
            output(i);
        }
        copy(ilast, 0);
    } else {
        closeMesh();
        openMesh();
        output(0);
        output(ilast);
        for (int i = 1; i < ilast; i++) {
            output(i);
            swapMesh();
        }
        copy(ilast - 1, ilast);
    }
}

// The final vertex is treated as lying on the chain opposite to lastedge, because those paths fan
// over the entire stack and leave no vertex waiting.
void Mesher::addLast()
{
    int ilast = itop;
    if (lastedge == 0) {
        changeToUpper(ilast);
    } else {
        changeToLower(ilast);
    }
    closeMesh();
}

void Mesher::addUpper()
{
    int ilast = itop;
    if (lastedge == 0) {
        changeToUpper(ilast);
        lastedge = 1;
        // Only the newest two vertices stay. Slot 0 is filled first: with ilast 2 its source is
        // slot 1, which the other order would already have overwritten.
        move(0, ilast - 1);
        move(1, ilast);
        itop = 1;
    } else {
        if (!isCcw(ilast)) return;
        // itop > 1 is tested first because isCcw reads slot itop - 2. If ilast is 4 and the test
        // holds at itop 4 and 3 but fails at 2, itop ends at 2, the triangles 4-3-2 and 4-2-1 are
        // covered, and the new vertex moves to slot 2.
        do {
            itop--;
        } while (itop > 1 && isCcw(ilast));

        if (equal(ilast - 1, ilast - 2)) {
            output(ilast);
            swapMesh();
            for (int i = ilast - 3; i >= itop - 1; i--) {
                swapMesh();
                output(i);
            }
            copy(ilast, itop - 1);
        } else if (equal(itop, itop - 1)) {
            swapMesh();
            output(ilast);
            for (int i = itop + 1; i < ilast; i++) {
                output(i);
                swapMesh();
            }
            copy(ilast - 1, ilast);
        } else {
            closeMesh();
            openMesh();
            output(ilast);
            output(ilast - 1);
            for (int i = ilast - 2; i >= itop - 1; i--) {
                swapMesh();
                output(i);
            }
            copy(ilast, itop - 1);
        }
        move(itop, ilast);
    }
}

void Mesher::addLower()
{
    int ilast = itop;
    if (lastedge == 1) {
        changeToLower(ilast);
        lastedge = 0;
        move(0, ilast - 1);
        move(1, ilast);
        itop = 1;
    } else {
        // A corner that turns the other way emits nothing and stays on the stack for a later
        // vertex to close.
        if (!isCw(ilast)) return;
        do {
            itop--;
        } while (itop > 1 && isCw(ilast));

        if (equal(ilast - 2, ilast - 1)) {
            swapMesh();
            output(ilast);
            for (int i = ilast - 3; i >= itop - 1; i--) {
                output(i);
                swapMesh();
            }
            copy(itop - 1, ilast);
        } else if (equal(itop - 1, itop)) {
            output(ilast);
            swapMesh();
            for (int i = itop + 1; i < ilast; i++) {
                swapMesh();
                output(i);
            }
            copy(ilast, ilast - 1);
        } else {
            closeMesh();
            openMesh();
            output(ilast - 1);
            output(ilast);
            for (int i = ilast - 2; i >= itop - 1; i--) {
                output(i);
                swapMesh();
            }
            copy(itop - 1, ilast);
        }
        move(itop, ilast);
    }
}

} // namespace krvnurbs
