/*
 * Turns the calls that define surfaces, trims and curves into pool records and hands them to do_
 * methods, either directly or when a display list is played. The do_ methods link the records
 * through tail pointers into the current surface, trim or curve. Drawing waits for the end of a
 * surface, or of a curve outside a trim; the assembled object then goes to the subdivider, and its
 * records are freed. If isDataValid is 0 by then, the object is freed undrawn. Records with save
 * set belong to a display list and survive for the next playback.
 */
#include "NurbsTessellator.h"

#include <cstring>

#include "Quilt.h"

namespace krvnurbs {

O_pwlcurve::O_pwlcurve(long type, long count, const REAL *array, long byteStride, TrimVertex *points)
    : pts(points), npts(static_cast<int>(count))
{
    // The stride counts bytes, so the walk uses a char pointer, and memcpy reads the coordinates
    // without requiring alignment. The values are copied, so the record does not depend on the
    // caller's array afterwards; a stride of 0 repeats the first point.
    const char *p = reinterpret_cast<const char *>(array);
    for (long i = 0; i < count; i++, p += byteStride) {
        REAL v[3];
        if (type == TRIM_MAP_2D) {
            std::memcpy(v, p, 2 * sizeof(REAL));
            points[i].param[0] = v[0];
            points[i].param[1] = v[1];
        } else if (type == TRIM_MAP_2D_RATIONAL) {
            std::memcpy(v, p, 3 * sizeof(REAL));
            // Homogeneous points are stored already divided by their weight: (1, 2, 4) becomes
            // (0.25, 0.5). The quotient is formed in double and narrowed once.
            points[i].param[0] = static_cast<REAL>(static_cast<double>(v[0]) / v[2]);
            points[i].param[1] = static_cast<REAL>(static_cast<double>(v[1]) / v[2]);
        }
        points[i].curveId = 0;
    }
}

NurbsTessellator::NurbsTessellator(BasicCurveEvaluator &c, BasicSurfaceEvaluator &s)
    : backend(c, s), maplist(backend), subdivider(renderhints, backend),
      o_pwlcurvePool(sizeof(O_pwlcurve), 32, "o_pwlcurvePool"),
      o_nurbscurvePool(sizeof(O_nurbscurve), 32, "o_nurbscurvePool"), o_curvePool(sizeof(O_curve), 32, "o_curvePool"),
      o_trimPool(sizeof(O_trim), 32, "o_trimPool"), o_surfacePool(sizeof(O_surface), 1, "o_surfacePool"),
      o_nurbssurfacePool(sizeof(O_nurbssurface), 4, "o_nurbssurfacePool"),
      propertyPool(sizeof(Property), 32, "propertyPool"), quiltPool(sizeof(Quilt), 32, "quiltPool")
{
}

// Closes an open trim first, then terminates the list of patches, which do_freeall walks up to a
// null link. NurbsAbandon is stopped here because an exception leaving a destructor would end the
// program.
NurbsTessellator::~NurbsTessellator()
{
    try {
        if (inTrim) {
            do_nurbserror(12);
            endtrim();
        }
        if (inSurface) {
            *nextNurbssurface = nullptr;
            do_freeall();
        } else if (inCurve && currentCurve) {
            do_freecurveall(currentCurve);
        }
    } catch (const NurbsAbandon &) {
    }
}

// save is written before the work runs, because the do_ methods read it to decide whether they may
// free the record. While recording, the cleanup is stored along with the work, so the list has the
// means to release the record.
void NurbsTessellator::record(PFVS work, void *arg, PFVS cleanup, int *save)
{
    if (save) *save = dl ? 1 : 0;
    if (dl) {
        dl->append(work, arg, cleanup);
    } else {
        (this->*work)(arg);
    }
}

// A pool that cannot grow abandons the object being defined.
#define GUARDED(...)                                                                                                   \
    try {                                                                                                              \
        __VA_ARGS__                                                                                                    \
    } catch (const NurbsAbandon &) {                                                                                   \
        isDataValid = 0;                                                                                               \
    }

// The record is made at call time even while recording; only the linking in do_bgnsurface is
// deferred. The id travels in nuid and reaches drawSurfaces at the end.
void NurbsTessellator::bgnsurface(long id)
{
    GUARDED({
        O_surface *o = poolNew<O_surface>(o_surfacePool);
        o->nuid = id;
        record(&NurbsTessellator::do_bgnsurface, o, &NurbsTessellator::do_freebgnsurface, &o->save);
    })
}

void NurbsTessellator::endsurface()
{
    record(&NurbsTessellator::do_endsurface, nullptr, nullptr);
}

void NurbsTessellator::bgntrim()
{
    GUARDED({
        O_trim *o = poolNew<O_trim>(o_trimPool);
        record(&NurbsTessellator::do_bgntrim, o, &NurbsTessellator::do_freebgntrim, &o->save);
    })
}

void NurbsTessellator::endtrim()
{
    record(&NurbsTessellator::do_endtrim, nullptr, nullptr);
}

void NurbsTessellator::bgncurve(long id)
{
    GUARDED({
        O_curve *o = poolNew<O_curve>(o_curvePool);
        o->nuid = id;
        record(&NurbsTessellator::do_bgncurve, o, &NurbsTessellator::do_freebgncurve, &o->save);
    })
}

void NurbsTessellator::endcurve()
{
    record(&NurbsTessellator::do_endcurve, nullptr, nullptr);
}

// Arguments are checked at call time, so a bad one is reported while recording and not on
// playback. Clearing isDataValid makes the end call drop the object being defined.
void NurbsTessellator::pwlcurve(long count, const REAL *array, long byteStride, long type)
{
    Mapdesc *mapdesc = maplist.locate(type);
    if (mapdesc == nullptr) {
        do_nurbserror(35);
        isDataValid = 0;
        return;
    }
    if (type != TRIM_MAP_2D && type != TRIM_MAP_2D_RATIONAL) {
        do_nurbserror(22);
        isDataValid = 0;
        return;
    }
    if (count < 0) {
        do_nurbserror(33);
        isDataValid = 0;
        return;
    }
    if (byteStride < 0) {
        do_nurbserror(34);
        isDataValid = 0;
        return;
    }
    // A count of 0 passes even with a null array and gives a record with npts 0.
    if (count > 0 && array == nullptr) {
        do_nurbserror(36);
        isDataValid = 0;
        return;
    }
    GUARDED({
        O_pwlcurve *o = poolNew<O_pwlcurve>(o_pwlcurvePool, type, count, array, byteStride,
                                            extTrimVertexPool.get(static_cast<int>(count)));
        record(&NurbsTessellator::do_pwlcurve, o, &NurbsTessellator::do_freepwlcurve, &o->save);
    })
}

// validate gives 0 for usable knots and otherwise an error number, which is reported here and
// returned so that the caller can stop.
int NurbsTessellator::do_check_knots(Knotvector &kv, const char *)
{
    int status = kv.validate(knotEndRuns);
    if (status) do_nurbserror(status);
    return status;
}

void NurbsTessellator::nurbscurve(long knotCount, const REAL *knots, long byteStride, const REAL *ctlarray, long order,
                                  long type)
{
    Mapdesc *mapdesc = maplist.locate(type);
    if (mapdesc == nullptr) {
        do_nurbserror(35);
        isDataValid = 0;
        return;
    }
    if (ctlarray == nullptr) {
        do_nurbserror(36);
        isDataValid = 0;
        return;
    }
    if (byteStride < 0) {
        do_nurbserror(34);
        isDataValid = 0;
        return;
    }
    // The macro is a plain try block, so the return after a failed knot check leaves nurbscurve
    // itself, before any pool record exists. A null knots pointer goes in as zero knots for
    // validation to judge. Conversion to Bezier form happens now, so a display list holds
    // converted quilts.
    GUARDED({
        Knotvector kv;
        kv.init(knots ? knotCount : 0, byteStride, order, knots);
        if (do_check_knots(kv, "curve")) return;
        O_nurbscurve *o = poolNew<O_nurbscurve>(o_nurbscurvePool, type);
        o->bezier_curves = poolNew<Quilt>(quiltPool, mapdesc);
        o->bezier_curves->toBezier(kv, ctlarray, mapdesc->getNcoords());
        record(&NurbsTessellator::do_nurbscurve, o, &NurbsTessellator::do_freenurbscurve, &o->save);
    })
}

void NurbsTessellator::nurbssurface(long sknotCount, const REAL *sknots, long tknotCount, const REAL *tknots,
                                    long sByteStride, long tByteStride, const REAL *ctlarray, long sorder, long torder,
                                    long type)
{
    Mapdesc *mapdesc = maplist.locate(type);
    if (mapdesc == nullptr) {
        do_nurbserror(35);
        isDataValid = 0;
        return;
    }
    if (ctlarray == nullptr) {
        do_nurbserror(36);
        isDataValid = 0;
        return;
    }
    if (sByteStride < 0 || tByteStride < 0) {
        do_nurbserror(34);
        isDataValid = 0;
        return;
    }
    // Both knot vectors are checked before the first poolNew, so a bad t vector leaves no record
    // or quilt to release.
    GUARDED({
        Knotvector sknotvector, tknotvector;
        sknotvector.init(sknots ? sknotCount : 0, sByteStride, sorder, sknots);
        if (do_check_knots(sknotvector, "surface")) return;
        tknotvector.init(tknots ? tknotCount : 0, tByteStride, torder, tknots);
        if (do_check_knots(tknotvector, "surface")) return;
        O_nurbssurface *o = poolNew<O_nurbssurface>(o_nurbssurfacePool, type);
        o->bezier_patches = poolNew<Quilt>(quiltPool, mapdesc);
        o->bezier_patches->toBezier(sknotvector, tknotvector, ctlarray, mapdesc->getNcoords());
        record(&NurbsTessellator::do_nurbssurface, o, &NurbsTessellator::do_freenurbssurface, &o->save);
    })
}

void NurbsTessellator::setnurbsproperty(long tag, REAL value)
{
    if (!renderhints.isProperty(tag)) {
        do_nurbserror(26);
        return;
    }
    // The type 0 is a filler, as do_setnurbsproperty does not read it. Going through record keeps
    // a property change in its place among the recorded calls.
    GUARDED({
        Property *prop = poolNew<Property>(propertyPool, 0L, tag, value);
        record(&NurbsTessellator::do_setnurbsproperty, prop, &NurbsTessellator::do_freenurbsproperty, &prop->save);
    })
}

void NurbsTessellator::setnurbsproperty(long type, long tag, REAL value)
{
    Mapdesc *mapdesc = maplist.locate(type);
    if (mapdesc == nullptr) {
        do_nurbserror(35);
        return;
    }
    if (!mapdesc->isProperty(tag)) {
        do_nurbserror(26);
        return;
    }
    // Clip codes exist for at most three inhomogeneous coordinates.
    if (tag == PROP_CULLING && value != 0.0f && mapdesc->getInhomCount() > 3) {
        do_nurbserror(26);
        return;
    }
    GUARDED({
        Property *prop = poolNew<Property>(propertyPool, type, tag, value);
        record(&NurbsTessellator::do_setnurbsproperty2, prop, &NurbsTessellator::do_freenurbsproperty, &prop->save);
    })
}

void NurbsTessellator::setnurbsproperty(long type, long tag, const REAL *matrix, long rstride, long cstride)
{
    Mapdesc *mapdesc = maplist.locate(type);
    if (mapdesc == nullptr) {
        do_nurbserror(35);
        isDataValid = 0;
        return;
    }
    // Matrices are copied straight into the map and bypass record, so they take effect immediately
    // even while recording and are not replayed. A tag other than these three changes nothing.
    if (tag == MATRIX_CULLING) {
        Mapdesc::copy(mapdesc->cullingMatrix, mapdesc->getHomCount(), matrix, rstride, cstride);
    } else if (tag == MATRIX_SAMPLING) {
        Mapdesc::copy(mapdesc->samplingMatrix, mapdesc->getHomCount(), matrix, rstride, cstride);
    } else if (tag == MATRIX_BOUNDING) {
        Mapdesc::copy(mapdesc->boundingMatrix, mapdesc->getHomCount(), matrix, rstride, cstride);
    }
}

void NurbsTessellator::setnurbsproperty(long type, long tag, const REAL *values)
{
    Mapdesc *mapdesc = maplist.locate(type);
    if (mapdesc == nullptr) {
        do_nurbserror(35);
        isDataValid = 0;
        return;
    }
    if (tag == BBOX_SIZES) mapdesc->setBboxsize(values);
}

void NurbsTessellator::getnurbsproperty(long tag, REAL *value)
{
    // Reads the live value, which a change still waiting in a display list has not touched. On an
    // unknown tag *value stays as it was.
    if (renderhints.isProperty(tag)) {
        *value = renderhints.getProperty(tag);
    } else {
        do_nurbserror(26);
    }
}

void NurbsTessellator::getnurbsproperty(long type, long tag, REAL *value)
{
    Mapdesc *mapdesc = maplist.locate(type);
    if (mapdesc == nullptr) {
        do_nurbserror(35);
        return;
    }
    if (mapdesc->isProperty(tag)) {
        *value = mapdesc->getProperty(tag);
    } else {
        do_nurbserror(26);
    }
}

// The caller gets the list and gives it back to discardRecording, which deletes it. Until
// endRecording, record appends to this list instead of running the work.
DisplayList *NurbsTessellator::beginRecording()
{
    dl = new DisplayList(this);
    recordings++;
    return dl;
}

void NurbsTessellator::endRecording()
{
    if (dl) dl->endList();
    dl = nullptr;
}

void NurbsTessellator::playRecording(DisplayList *list)
{
    // With playBack set, the do_ methods skip their own bgnrender and endrender, so one pair
    // brackets the entire list.
    playBack = 1;
    bgnrender();
    list->play();
    endrender();
    playBack = 0;
}

void NurbsTessellator::discardRecording(DisplayList *list)
{
    // Forgetting a list that is still being recorded keeps record from appending to deleted
    // memory. Once recordings is back at 0, resetObjects clears the polyline vertices again.
    if (list == dl) dl = nullptr;
    delete list;
    if (recordings > 0) recordings--;
}

void NurbsTessellator::resetObjects()
{
    subdivider.clear();
    // The vertices of user polylines are kept only while a recording may
    // still refer to them.
    if (recordings == 0) extTrimVertexPool.clear();
}

void NurbsTessellator::do_bgnsurface(void *arg)
{
    O_surface *o_surface = static_cast<O_surface *>(arg);
    // The open surface is finished, and drawn if valid, before its state is taken over by the new
    // one.
    if (inSurface) {
        do_nurbserror(27);
        endsurface();
    }
    inSurface = 1;
    if (!playBack) bgnrender();
    isDataValid = 1;
    numTrims = 0;
    currentSurface = o_surface;
    // Each tail pointer holds the address of the link to fill next, so the first item and later
    // ones are appended alike, without walking the list.
    nextTrim = &currentSurface->o_trim;
    nextNurbssurface = &currentSurface->o_nurbssurface;
}

void NurbsTessellator::do_bgntrim(void *arg)
{
    O_trim *o_trim = static_cast<O_trim *>(arg);
    if (!inSurface) {
        do_nurbserror(15);
        bgnsurface(0);
        // 2 marks a surface opened implicitly. It is written after bgnsurface because
        // do_bgnsurface stores 1, and it makes the next do_nurbssurface close the surface by
        // itself.
        inSurface = 2;
    }
    if (inTrim) {
        do_nurbserror(16);
        endtrim();
    }
    inTrim = 1;
    *nextTrim = o_trim;
    currentTrim = o_trim;
    nextTrim = &o_trim->next;
    nextCurve = &o_trim->o_curve;
}

void NurbsTessellator::do_endtrim(void *)
{
    if (!inTrim) {
        do_nurbserror(17);
        return;
    }
    inTrim = 0;
    // An empty trim invalidates the entire surface, which do_endsurface then frees without
    // drawing.
    if (currentTrim->o_curve == nullptr) {
        do_nurbserror(18);
        isDataValid = 0;
    }
    numTrims++;
    *nextCurve = nullptr;
}

void NurbsTessellator::do_bgncurve(void *arg)
{
    O_curve *o_curve = static_cast<O_curve *>(arg);
    if (inCurve) {
        do_nurbserror(6);
        endcurve();
    }
    inCurve = 1;
    currentCurve = o_curve;
    // A recorded curve passes here on each playback and may still carry the type and pieces of the
    // last one, so both are reset.
    currentCurve->curvetype = ct_none;
    currentCurve->curve.o_pwlcurve = nullptr;
    // Inside a trim the curve joins that trim and waits for do_endsurface. Outside, it is an
    // object of its own and starts rendering, unless a playback already has.
    if (inTrim) {
        *nextCurve = o_curve;
    } else {
        if (!playBack) bgnrender();
        isDataValid = 1;
    }
    // Set outside a trim as well, since do_endcurve writes a null through nextCurve in both cases.
    nextCurve = &o_curve->next;
    nextPwlcurve = &o_curve->curve.o_pwlcurve;
    nextNurbscurve = &o_curve->curve.o_nurbscurve;
}

int NurbsTessellator::takePiece(int &used, int kind, int usedError, int mixedError)
{
    // Returns 0 when the piece may be linked, otherwise the error passed in, which tells the
    // caller who holds the record. After usedError a curve has already taken it; after mixedError
    // it is in no list, and the caller frees it unless saved. The first piece fixes the type of
    // the curve.
    if (!inCurve) {
        bgncurve(0);
        inCurve = 2;
    }
    if (used) {
        do_nurbserror(usedError);
        isDataValid = 0;
        return usedError;
    }
    used = 1;
    if (currentCurve->curvetype == ct_none) {
        currentCurve->curvetype = static_cast<Curvetype>(kind);
    } else if (currentCurve->curvetype != kind) {
        do_nurbserror(mixedError);
        isDataValid = 0;
        return mixedError;
    }
    return 0;
}

void NurbsTessellator::do_pwlcurve(void *arg)
{
    O_pwlcurve *o_pwlcurve = static_cast<O_pwlcurve *>(arg);
    if (!inTrim) {
        do_nurbserror(19);
        // The record was linked nowhere, so nothing else would free it; a saved one belongs to the
        // display list.
        if (!o_pwlcurve->save) poolDelete(o_pwlcurvePool, o_pwlcurve);
        return;
    }
    if (int e = takePiece(o_pwlcurve->used, ct_pwlcurve, 20, 21)) {
        if (e == 21 && !o_pwlcurve->save) poolDelete(o_pwlcurvePool, o_pwlcurve);
        return;
    }
    *nextPwlcurve = o_pwlcurve;
    nextPwlcurve = &o_pwlcurve->next;
    o_pwlcurve->owner = currentCurve;
    if (inCurve == 2) endcurve();
}

void NurbsTessellator::do_nurbscurve(void *arg)
{
    O_nurbscurve *o_nurbscurve = static_cast<O_nurbscurve *>(arg);
    if (!inTrim && (o_nurbscurve->type == TRIM_MAP_2D || o_nurbscurve->type == TRIM_MAP_2D_RATIONAL)) {
        // A trimming curve outside a trim is no curve to draw.
        do_nurbserror(14);
        if (!o_nurbscurve->save) freeNurbscurve(o_nurbscurve);
        return;
    }
    if (int e = takePiece(o_nurbscurve->used, ct_nurbscurve, 23, 24)) {
        if (e == 24 && !o_nurbscurve->save) freeNurbscurve(o_nurbscurve);
        return;
    }
    *nextNurbscurve = o_nurbscurve;
    nextNurbscurve = &o_nurbscurve->next;
    o_nurbscurve->owner = currentCurve;
    if (inCurve == 2) endcurve();
}

void NurbsTessellator::do_nurbssurface(void *arg)
{
    O_nurbssurface *o_nurbssurface = static_cast<O_nurbssurface *>(arg);
    // A patch outside a surface gets one of its own, which the last line ends and so draws without
    // a further call.
    if (!inSurface) {
        bgnsurface(0);
        inSurface = 2;
    }
    if (o_nurbssurface->used) {
        do_nurbserror(25);
        isDataValid = 0;
        return;
    }
    o_nurbssurface->used = 1;
    *nextNurbssurface = o_nurbssurface;
    o_nurbssurface->owner = currentSurface;
    nextNurbssurface = &o_nurbssurface->next;
    if (inSurface == 2) endsurface();
}

void NurbsTessellator::do_setnurbsproperty(void *arg)
{
    Property *prop = static_cast<Property *>(arg);
    renderhints.setProperty(prop->tag, prop->value);
    if (!prop->save) poolDelete(propertyPool, prop);
}

void NurbsTessellator::do_setnurbsproperty2(void *arg)
{
    Property *prop = static_cast<Property *>(arg);
    // Looked up by type again because a recorded change may run long after the check, when the map
    // could have been removed; then nothing is set.
    Mapdesc *mapdesc = maplist.find(prop->type);
    if (mapdesc) mapdesc->setProperty(prop->tag, prop->value);
    if (!prop->save) poolDelete(propertyPool, prop);
}

void NurbsTessellator::do_endcurve(void *)
{
    if (!inCurve) {
        do_nurbserror(7);
        return;
    }
    inCurve = 0;
    *nextCurve = nullptr;
    // curvetype picks the tail to terminate. A curve without pieces takes the else branch and ends
    // as an empty list.
    if (currentCurve->curvetype == ct_nurbscurve) {
        *nextNurbscurve = nullptr;
    } else {
        *nextPwlcurve = nullptr;
    }
    if (inTrim) return;
    if (!isDataValid) {
        do_freecurveall(currentCurve);
        return;
    }
    try {
        if (currentCurve->curvetype == ct_nurbscurve) {
            subdivider.beginQuilts();
            for (O_nurbscurve *n = currentCurve->curve.o_nurbscurve; n; n = n->next) {
                subdivider.addQuilt(n->bezier_curves);
            }
            subdivider.drawCurves();
            if (!playBack) endrender();
        } else {
            // Outside a trim only NURBS curves are drawn; a polyline or an empty curve closes
            // rendering and reports an error.
            if (!playBack) endrender();
            do_nurbserror(9);
        }
    } catch (const NurbsAbandon &e) {
        // Abandoned work still ends rendering and goes on to the cleanup below; a code of 0 means
        // nothing is reported.
        if (!playBack) endrender();
        if (e.code) do_nurbserror(e.code);
    }
    do_freecurveall(currentCurve);
    resetObjects();
}

void NurbsTessellator::do_endsurface(void *)
{
    // Closing the trim also terminates its curve list, which is walked further down.
    if (inTrim) {
        do_nurbserror(12);
        endtrim();
    }
    if (!inSurface) {
        do_nurbserror(13);
        return;
    }
    inSurface = 0;
    *nextNurbssurface = nullptr;
    if (!isDataValid) {
        do_freeall();
        return;
    }
    *nextTrim = nullptr;
    try {
        // Trim loops go to the subdivider before the quilts, one loop per trim, with its curves as
        // arcs in order of definition.
        if (numTrims > 0) {
            for (O_trim *trim = currentSurface->o_trim; trim; trim = trim->next) {
                subdivider.newLoop();
                for (O_curve *curve = trim->o_curve; curve; curve = curve->next) {
                    curve->used = 0;
                    if (curve->curvetype == ct_pwlcurve) {
                        O_pwlcurve *c = curve->curve.o_pwlcurve;
                        if (c) subdivider.addArc(c->npts, c->pts, curve->nuid);
                    } else if (curve->curvetype == ct_nurbscurve && curve->curve.o_nurbscurve) {
                        Quilt *quilt = curve->curve.o_nurbscurve->bezier_curves;
                        QuiltAxis *qspec = quilt->qspec;
                        REAL *cpts = quilt->cpts + qspec->offset;
                        // A NURBS trim curve becomes one arc per Bezier segment. Segments lie
                        // order * stride REALs apart: with order 4 and stride 3, segment 2 starts
                        // at 24.
                        for (int k = 0; k < qspec->width; k++) {
                            subdivider.addArc(cpts + k * qspec->order * qspec->stride, quilt, curve->nuid);
                        }
                    }
                }
            }
        }
        subdivider.beginQuilts();
        for (O_nurbssurface *n = currentSurface->o_nurbssurface; n; n = n->next) {
            subdivider.addQuilt(n->bezier_patches);
        }
        subdivider.drawSurfaces(currentSurface->nuid);
        if (!playBack) endrender();
    } catch (const NurbsAbandon &e) {
        if (!playBack) endrender();
        if (e.code) do_nurbserror(e.code);
    }
    // Records go first, then resetObjects clears the vertex storage they point into. An abandoned
    // draw passes here too.
    do_freeall();
    resetObjects();
}

void NurbsTessellator::freeNurbscurve(O_nurbscurve *c)
{
    // The quilt comes from a pool of its own and has to go while the record still gives its
    // address.
    if (c->bezier_curves) c->bezier_curves->deleteMe(quiltPool);
    poolDelete(o_nurbscurvePool, c);
}

void NurbsTessellator::freeNurbssurface(O_nurbssurface *s)
{
    if (s->bezier_patches) s->bezier_patches->deleteMe(quiltPool);
    poolDelete(o_nurbssurfacePool, s);
}

void NurbsTessellator::do_freeall()
{
    // The next link is read beforehand because the record may be gone after the free. Saved
    // patches only get used reset, without which the next playback would refuse them as a second
    // use.
    for (O_trim *o_trim = currentSurface->o_trim; o_trim;) {
        O_trim *next_o_trim = o_trim->next;
        for (O_curve *curve = o_trim->o_curve; curve;) {
            O_curve *next_o_curve = curve->next;
            do_freecurveall(curve);
            curve = next_o_curve;
        }
        if (!o_trim->save) poolDelete(o_trimPool, o_trim);
        o_trim = next_o_trim;
    }
    for (O_nurbssurface *n = currentSurface->o_nurbssurface; n;) {
        O_nurbssurface *next = n->next;
        if (n->save) {
            n->used = 0;
        } else {
            freeNurbssurface(n);
        }
        n = next;
    }
    if (!currentSurface->save) poolDelete(o_surfacePool, currentSurface);
    currentSurface = nullptr;
}

void NurbsTessellator::do_freecurveall(O_curve *curve)
{
    // curvetype decides how the union is read; a curve without pieces goes to the else branch and
    // finds a null list.
    if (curve->curvetype == ct_nurbscurve) {
        for (O_nurbscurve *c = curve->curve.o_nurbscurve; c;) {
            O_nurbscurve *next = c->next;
            if (c->save) {
                c->used = 0;
            } else {
                freeNurbscurve(c);
            }
            c = next;
        }
    } else {
        for (O_pwlcurve *c = curve->curve.o_pwlcurve; c;) {
            O_pwlcurve *next = c->next;
            if (c->save) {
                c->used = 0;
            } else {
                poolDelete(o_pwlcurvePool, c);
            }
            c = next;
        }
    }
    if (!curve->save) poolDelete(o_curvePool, curve);
    // The destructor frees whatever currentCurve still points to, so a stale pointer would lead to
    // a second free.
    if (curve == currentCurve) currentCurve = nullptr;
}

// The do_free methods are the cleanups handed to a display list. Each frees one record and not the
// records linked to it, since those were recorded with a cleanup of their own.
void NurbsTessellator::do_freebgnsurface(void *arg)
{
    poolDelete(o_surfacePool, static_cast<O_surface *>(arg));
}

void NurbsTessellator::do_freebgntrim(void *arg)
{
    poolDelete(o_trimPool, static_cast<O_trim *>(arg));
}

void NurbsTessellator::do_freebgncurve(void *arg)
{
    poolDelete(o_curvePool, static_cast<O_curve *>(arg));
}

void NurbsTessellator::do_freepwlcurve(void *arg)
{
    poolDelete(o_pwlcurvePool, static_cast<O_pwlcurve *>(arg));
}

void NurbsTessellator::do_freenurbscurve(void *arg)
{
    freeNurbscurve(static_cast<O_nurbscurve *>(arg));
}

void NurbsTessellator::do_freenurbssurface(void *arg)
{
    freeNurbssurface(static_cast<O_nurbssurface *>(arg));
}

void NurbsTessellator::do_freenurbsproperty(void *arg)
{
    poolDelete(propertyPool, static_cast<Property *>(arg));
}

} // namespace krvnurbs
