// Quadrics: cylinders and cones, full and partial disks and spheres, drawn
// at once as immediate-mode GL primitives from tables of sines and cosines.
//
// Around the z axis an angle is measured from +y towards +x: a point at
// radius r and angle a lies at (r sin a, r cos a).  On a sphere the polar
// angle runs from 0 at the +z pole to pi at the -z pole.
#include <GL/glu.h>

#include <cmath>
#include <cstdlib>

// Keeps a small settings object per quadric and turns each draw call straight into GL primitives;
// no geometry is stored. A draw function checks its arguments, fills sine and cosine tables on the
// stack, and then walks rings and columns in the pattern the draw style asks for. Normals and
// texture coordinates pass through a helper that drops what the settings switch off. They are sent
// before the vertex they belong to, because GL attaches its current values to a vertex when it
// arrives. Bad arguments go to the object's callback and nothing is drawn.
typedef void (*__gluQuadricErrorProc)(GLenum);

// Created with malloc and released with free, so it must stay a plain struct; a new field needs
// its default set in gluNewQuadric().
struct GLUquadricObj {
    GLenum normals;
    unsigned char textureCoords;
    GLenum orientation;
    GLenum drawStyle;
    __gluQuadricErrorProc errorCallback;
};

namespace {

// Tables hold slices + 1 entries at most.
constexpr int TABLE = 240;
// With 239 stacks, fillArc() writes up to index 240, the last element of a table's TABLE + 1
// entries.
constexpr int MAX_SLICES = TABLE - 1;

void report(GLUquadricObj *q, GLenum code)
{
    if (q->errorCallback != nullptr) {
        q->errorCallback(code);
    }
}

// sin and cos of angles given in single precision, computed in double.
struct Table {
    float sin[TABLE + 1];
    float cos[TABLE + 1];
    void set(int i, float angle)
    {
        sin[i] = float(std::sin(double(angle)));
        cos[i] = float(std::cos(double(angle)));
    }
};

// Angle steps over the full circle (slices) or half of it (stacks): entry i
// lies at i steps, or at i - 1/2 steps for the flat-normal tables.
void fillCircle(Table &t, int n, double full, double offset)
{
    for (int i = 0; i < n; i++) {
        t.set(i, float(full * (double(i) + offset) / double(n)));
    }
    // The last entry is copied from the first instead of computed, since the sine of a rounded 2
    // pi is not exactly zero. The seam then closes without a gap.
    t.sin[n] = t.sin[0];
    t.cos[n] = t.cos[0];
}

// Unlike fillCircle() this does not wrap, because an arc's ends differ. It writes n + 2 entries.
// For n = 4 over pi, offset 0 starts 0, 45, 90 degrees, and offset -0.5 starts -22.5, 22.5, 67.5.
void fillArc(Table &t, int n, double full, double offset)
{
    for (int i = 0; i <= n + 1; i++) {
        t.set(i, float(full * (double(i) + offset) / double(n)));
    }
}

// Emits what the settings ask for.
struct Emit {
    const GLUquadricObj *q;
    void normal(float x, float y, float z) const
    {
        if (q->normals != GLU_NONE) {
            glNormal3f(x, y, z);
        }
    }
    void tex(float s, float t) const
    {
        if (q->textureCoords) {
            glTexCoord2f(s, t);
        }
    }
    bool flat() const { return q->normals == GLU_FLAT; }
    bool outside() const { return q->orientation == GLU_OUTSIDE; }
};

} // namespace

extern "C" {

GLAPI GLUquadricObj *gluNewQuadric(void)
{
    auto *q = static_cast<GLUquadricObj *>(std::malloc(sizeof(GLUquadricObj)));
    if (q != nullptr) {
        q->normals = GLU_SMOOTH;
        q->textureCoords = 0;
        q->orientation = GLU_OUTSIDE;
        q->drawStyle = GLU_FILL;
        q->errorCallback = nullptr;
    }
    return q;
}

GLAPI void gluDeleteQuadric(GLUquadricObj *state)
{
    // Freeing null does nothing, so a null quadric is accepted.
    std::free(state);
}

GLAPI void gluQuadricCallback(GLUquadricObj *qobj, GLenum which, void (*fn)(void))
{
    if (qobj == nullptr) {
        return;
    }
    // A refused callback type leaves the present error callback in place, and it is that callback
    // which receives the report.
    if (which != GLU_ERROR) {
        report(qobj, GLU_INVALID_ENUM);
        return;
    }
    qobj->errorCallback = reinterpret_cast<__gluQuadricErrorProc>(fn);
}

GLAPI void gluQuadricNormals(GLUquadricObj *quadObject, GLenum normals)
{
    if (quadObject == nullptr) {
        return;
    }
    // A value outside the accepted set is reported and the old setting stays, so the draw
    // functions can rely on finding a known one. The orientation and draw style setters work the
    // same way.
    if (normals != GLU_SMOOTH && normals != GLU_FLAT && normals != GLU_NONE) {
        report(quadObject, GLU_INVALID_ENUM);
        return;
    }
    quadObject->normals = normals;
}

GLAPI void gluQuadricTexture(GLUquadricObj *quadObject, GLboolean textureCoords)
{
    if (quadObject == nullptr) {
        return;
    }
    quadObject->textureCoords = textureCoords != 0;
}

GLAPI void gluQuadricOrientation(GLUquadricObj *quadObject, GLenum orientation)
{
    if (quadObject == nullptr) {
        return;
    }
    if (orientation != GLU_OUTSIDE && orientation != GLU_INSIDE) {
        report(quadObject, GLU_INVALID_ENUM);
        return;
    }
    quadObject->orientation = orientation;
}

GLAPI void gluQuadricDrawStyle(GLUquadricObj *quadObject, GLenum drawStyle)
{
    if (quadObject == nullptr) {
        return;
    }
    if (drawStyle != GLU_POINT && drawStyle != GLU_LINE && drawStyle != GLU_FILL && drawStyle != GLU_SILHOUETTE) {
        report(quadObject, GLU_INVALID_ENUM);
        return;
    }
    quadObject->drawStyle = drawStyle;
}

// ---------------------------------------------------------------------------
// Cylinder.

GLAPI void gluCylinder(GLUquadricObj *qobj, GLdouble baseRadius, GLdouble topRadius, GLdouble height, GLint slices,
                       GLint stacks)
{
    if (qobj == nullptr) {
        return;
    }
    // Too many slices are reduced silently rather than reported, because the tables have a fixed
    // size.
    if (slices > MAX_SLICES) {
        slices = MAX_SLICES;
    }
    if (slices < 2 || stacks < 1 || baseRadius < 0 || topRadius < 0 || height < 0) {
        report(qobj, GLU_INVALID_VALUE);
        return;
    }
    float d = float(baseRadius - topRadius);
    // Length of the slanted side, which the normal is divided by. It is zero when the radii are
    // equal and the height is zero, and that case is refused before the division.
    float length = float(std::sqrt(double(d) * d + height * height));
    if (length == 0) {
        report(qobj, GLU_INVALID_VALUE);
        return;
    }
    const Emit e{qobj};
    // For base 3, top 0 and height 4, d is 3 and length is 5, giving 0.8 and 0.6. The outward
    // normal then has unit length and is perpendicular to the side, which goes 3 inwards for 4 up:
    // 0.8 * -3 + 0.6 * 4 = 0.
    float xyRatio = float(height / length);
    float zNormal = float(double(d) / length);
    float k = e.outside() ? xyRatio : -xyRatio;

    Table vt, ft;
    fillCircle(vt, slices, 2 * M_PI, 0);
    // Flat normals point from the middle of a facet. With 4 slices, column 1 lies at 90 degrees
    // and ft entry 1 at 45, halfway between columns 0 and 1.
    fillCircle(ft, slices, 2 * M_PI, -0.5);

    auto ringZ = [&](int j) { return float(double(j) * height / stacks); };
    auto ringR = [&](int j) { return float(baseRadius - double(d) * (double(j) / stacks)); };
    auto vertex = [&](int i, int j) {
        float r = ringR(j);
        // Columns 0 and slices share a position but have s = 1 and s = 0, which is why the strips
        // run to i <= slices instead of reusing column 0.
        e.tex(float(1 - double(i) / slices), float(double(j) / stacks));
        glVertex3f(r * vt.sin[i], r * vt.cos[i], ringZ(j));
    };
    // Side normal of column i: at its own angle, or half a step back.
    auto sideNormal = [&](int i, bool flat) {
        const Table &t = flat ? ft : vt;
        e.normal(k * t.sin[i], k * t.cos[i], zNormal);
    };
    auto ring = [&](int j) {
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i <= slices; i++) {
            sideNormal(i, e.flat());
            vertex(i, j);
        }
        glEnd();
    };

    switch (qobj->drawStyle) {
    case GLU_FILL:
        for (int j = 0; j < stacks; j++) {
            glBegin(GL_QUAD_STRIP);
            for (int i = 0; i <= slices; i++) {
                // In flat shading GL colours a quad of a strip by its last vertex, so the normal
                // set at column i serves the quad between columns i - 1 and i.
                sideNormal(i, e.flat());
                // Sending the lower ring first makes the quads counter-clockwise seen from
                // outside. Swapping the two rings turns the front faces inwards.
                vertex(i, e.outside() ? j : j + 1);
                vertex(i, e.outside() ? j + 1 : j);
            }
            glEnd();
        }
        return;
    case GLU_POINT:
        glBegin(GL_POINTS);
        // Column slices would repeat the points of column 0, so it is left out.
        for (int i = 0; i < slices; i++) {
            sideNormal(i, false);
            for (int j = 0; j <= stacks; j++) {
                vertex(i, j);
            }
        }
        glEnd();
        return;
    case GLU_LINE:
        // Line style adds the inner rings here and then shares the end rings and side lines with
        // the silhouette. With one stack there are no inner rings.
        for (int j = 1; j < stacks; j++) {
            ring(j);
        }
        [[fallthrough]];
    default: // GLU_SILHOUETTE
        ring(0);
        ring(stacks);
        for (int i = 0; i < slices; i++) {
            glBegin(GL_LINE_STRIP);
            e.normal(k * vt.sin[i], k * vt.cos[i], 0);
            for (int j = 0; j <= stacks; j++) {
                vertex(i, j);
            }
            glEnd();
        }
        return;
    }
}

// ---------------------------------------------------------------------------
// Disks.

GLAPI void gluPartialDisk(GLUquadricObj *qobj, GLdouble innerRadius, GLdouble outerRadius, GLint slices, GLint loops,
                          GLdouble startAngle, GLdouble sweepAngle)
{
    if (qobj == nullptr) {
        return;
    }
    if (slices > MAX_SLICES) {
        slices = MAX_SLICES;
    }
    // Written as !(outerRadius > 0) so that a NaN radius is refused as well.
    if (slices < 2 || loops < 1 || !(outerRadius > 0) || innerRadius < 0 || innerRadius > outerRadius) {
        report(qobj, GLU_INVALID_VALUE);
        return;
    }
    if (sweepAngle < -360 || sweepAngle > 360) {
        sweepAngle = 360;
    }
    // A negative sweep becomes the same sector measured from its other edge: start 90 with sweep
    // -30 turns into start 60 with sweep 30.
    if (sweepAngle < 0) {
        startAngle += sweepAngle;
        sweepAngle = -sweepAngle;
    }
    const bool closed = sweepAngle == 360;
    // A closed disk's last column coincides with its first, while an open sector needs its final
    // edge as a column of its own.
    const int columns = closed ? slices : slices + 1;
    const Emit e{qobj};

    Table vt;
    float start = float(startAngle * M_PI / 180);
    double sweep = sweepAngle * M_PI / 180;
    for (int i = 0; i <= slices; i++) {
        vt.set(i, float(double(start) + sweep * (double(i) / slices)));
    }
    // Makes the two ends of a full circle identical despite rounding.
    if (closed) {
        vt.sin[slices] = vt.sin[0];
        vt.cos[slices] = vt.cos[0];
    }

    // Loops are counted from the rim inwards: with outer radius 4, inner radius 0 and 4 loops, the
    // radii are 4, 3, 2, 1, 0.
    auto loopR = [&](int j) { return float(outerRadius - (outerRadius - innerRadius) * (double(j) / loops)); };
    auto vertex = [&](int i, float r) {
        // Maps the disk onto a circle of radius 0.5 around (0.5, 0.5) in texture space. With outer
        // radius 4, a point at radius 2 gets f = 0.25, halfway to the edge.
        float f = float(double(r) / outerRadius / 2);
        e.tex(0.5f + f * vt.sin[i], 0.5f + f * vt.cos[i]);
        glVertex3f(r * vt.sin[i], r * vt.cos[i], 0);
    };
    auto circle = [&](float r) {
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i <= slices; i++) {
            vertex(i, r);
        }
        glEnd();
    };
    auto radial = [&](int i) {
        glBegin(GL_LINE_STRIP);
        for (int j = 0; j <= loops; j++) {
            vertex(i, loopR(j));
        }
        glEnd();
    };

    // The disk is planar, so one normal set before the first primitive serves all its vertices, in
    // flat and smooth mode alike.
    e.normal(0, 0, e.outside() ? 1 : -1);
    switch (qobj->drawStyle) {
    case GLU_FILL: {
        int rings = loops;
        // With no hole, the innermost ring would be quads with one side shrunk to a point, so a
        // fan around the centre replaces it and one ring fewer remains. With a single loop the fan
        // covers the whole disk.
        if (innerRadius == 0) {
            rings = loops - 1;
            float r = loopR(loops - 1);
            glBegin(GL_TRIANGLE_FAN);
            e.tex(0.5f, 0.5f);
            glVertex3f(0, 0, 0);
            for (int n = 0; n <= slices; n++) {
                // Angles grow clockwise seen from +z, so the fan runs backwards to be
                // counter-clockwise from that side.
                vertex(e.outside() ? slices - n : n, r);
            }
            glEnd();
        }
        for (int j = 0; j < rings; j++) {
            float r0 = loopR(j), r1 = loopR(j + 1);
            glBegin(GL_QUAD_STRIP);
            for (int i = 0; i <= slices; i++) {
                vertex(i, e.outside() ? r0 : r1);
                vertex(i, e.outside() ? r1 : r0);
            }
            glEnd();
        }
        return;
    }
    case GLU_POINT:
        glBegin(GL_POINTS);
        for (int i = 0; i < columns; i++) {
            for (int j = 0; j <= loops; j++) {
                vertex(i, loopR(j));
            }
        }
        glEnd();
        return;
    case GLU_LINE:
        // With equal radii all loops are the same circle and the radial lines have no length, so
        // the circle is drawn once.
        if (innerRadius == outerRadius) {
            glBegin(GL_LINE_STRIP);
            for (int i = 0; i <= slices; i++) {
                e.tex(0.5f + vt.sin[i] / 2, 0.5f + vt.cos[i] / 2);
                glVertex3f(float(innerRadius) * vt.sin[i], float(innerRadius) * vt.cos[i], 0);
            }
            glEnd();
            return;
        }
        for (int j = 0; j <= loops; j++) {
            circle(loopR(j));
        }
        for (int i = 0; i < columns; i++) {
            radial(i);
        }
        return;
    default: // GLU_SILHOUETTE
        // Just an open sector has straight edges to outline.
        if (!closed) {
            radial(0);
            radial(slices);
        }
        circle(float(outerRadius));
        if (innerRadius != outerRadius) {
            circle(float(innerRadius));
        }
        return;
    }
}

GLAPI void gluDisk(GLUquadricObj *qobj, GLdouble innerRadius, GLdouble outerRadius, GLint slices, GLint loops)
{
    // A sweep of exactly 360 selects the closed form, whose seam joins exactly.
    gluPartialDisk(qobj, innerRadius, outerRadius, slices, loops, 0.0, 360.0);
}

// ---------------------------------------------------------------------------
// Sphere.

GLAPI void gluSphere(GLUquadricObj *qobj, GLdouble radius, GLint slices, GLint stacks)
{
    if (qobj == nullptr) {
        return;
    }
    if (slices > MAX_SLICES) {
        slices = MAX_SLICES;
    }
    // Stacks index tables of the same fixed size as slices, so they are limited too.
    if (stacks > MAX_SLICES) {
        stacks = MAX_SLICES;
    }
    if (slices < 2 || stacks < 1 || radius < 0) {
        report(qobj, GLU_INVALID_VALUE);
        return;
    }
    const Emit e{qobj};
    const float s = e.outside() ? 1.0f : -1.0f;

    // Around z (theta) and from the +z pole (phi); the flat tables half a
    // step back.
    Table th, fth, ph, fph;
    fillCircle(th, slices, 2 * M_PI, 0);
    fillCircle(fth, slices, 2 * M_PI, -0.5);
    fillArc(ph, stacks, M_PI, 0);
    fillArc(fph, stacks, M_PI, -0.5);

    // The pole radius is forced to zero because the sine of a rounded pi is not; otherwise the -z
    // pole would be a tiny ring.
    auto ringR = [&](int j) { return (j == 0 || j == stacks) ? 0.0f : float(radius * ph.sin[j]); };
    auto ringZ = [&](int j) { return float(radius * ph.cos[j]); };
    auto normalAt = [&](const Table &t, int i, const Table &p, int j) {
        e.normal(s * p.sin[j] * t.sin[i], s * p.sin[j] * t.cos[i], s * p.cos[j]);
    };
    auto point = [&](int i, int j) {
        e.tex(float(1 - double(i) / slices), float(1 - double(j) / stacks));
        float r = ringR(j);
        glVertex3f(r * th.sin[i], r * th.cos[i], ringZ(j));
    };
    // A vertex with its smooth normal.
    auto smooth = [&](int i, int j) {
        // In flat mode no normal is sent here; the fill loop places the facet normal itself.
        if (!e.flat()) {
            normalAt(th, i, ph, j);
        }
        point(i, j);
    };

    switch (qobj->drawStyle) {
    case GLU_FILL: {
        int first = 0, last = stacks;
        // A fan has one centre vertex and so a single texture coordinate, but each slice needs its
        // own s at the pole. Caps are therefore used without texturing, and with it the strips run
        // all the way to both poles.
        if (!qobj->textureCoords) {
            first = 1, last = stacks - 1;
            // Caps: fans around the poles.  A flat normal goes with the ring
            // vertex that completes its triangle.
            auto cap = [&](int ring, bool descending, int facetRing, float pole) {
                glBegin(GL_TRIANGLE_FAN);
                if (!e.flat()) {
                    e.normal(0, 0, s * pole);
                }
                glVertex3f(0, 0, float(pole * radius));
                for (int n = 0; n <= slices; n++) {
                    int i = descending ? slices - n : n;
                    if (e.flat()) {
                        // A descending fan completes the triangle between columns i and i + 1,
                        // whose middle is entry i + 1 of the half-step table. With 8 slices, n = 1
                        // gives i = 7 and facet 8, at 7.5 steps. At n = 0 the facet would be
                        // slices + 1; no triangle is complete yet, so it is skipped.
                        int facet = descending ? i + 1 : i;
                        if (facet <= slices) {
                            normalAt(fth, facet, fph, facetRing);
                        }
                    } else {
                        normalAt(th, i, ph, ring);
                    }
                    point(i, ring);
                }
                glEnd();
            };
            // The two caps run in opposite directions because their outer sides face opposite ways
            // along z. Facet rings 1 and stacks lie half a step from their poles.
            cap(1, e.outside(), 1, 1.0f);
            cap(stacks - 1, !e.outside(), stacks, -1.0f);
        }
        for (int j = first; j < last; j++) {
            glBegin(GL_QUAD_STRIP);
            for (int i = 0; i <= slices; i++) {
                int a = e.outside() ? j + 1 : j, b = e.outside() ? j : j + 1;
                smooth(i, a);
                // The second vertex of a column completes the quad and decides its flat colour, so
                // the facet normal goes just before it. Entries i and j + 1 of the half-step
                // tables meet at the middle of that quad.
                if (e.flat()) {
                    normalAt(fth, i, fph, j + 1);
                }
                smooth(i, b);
            }
            glEnd();
        }
        return;
    }
    case GLU_POINT:
        glBegin(GL_POINTS);
        for (int j = 0; j <= stacks; j++) {
            for (int i = 0; i < slices; i++) {
                normalAt(th, i, ph, j);
                point(i, j);
            }
        }
        glEnd();
        return;
    default: // GLU_LINE and GLU_SILHOUETTE
        for (int j = 1; j < stacks; j++) {
            glBegin(GL_LINE_STRIP);
            for (int i = 0; i <= slices; i++) {
                // GL shades a flat line segment by its end point, so along a ring the normal is
                // taken half a step back around z, at the middle of the segment just finished. The
                // lines from pole to pole do the same with the polar angle.
                normalAt(e.flat() ? fth : th, i, ph, j);
                point(i, j);
            }
            glEnd();
        }
        for (int i = 0; i < slices; i++) {
            glBegin(GL_LINE_STRIP);
            for (int j = 0; j <= stacks; j++) {
                normalAt(th, i, e.flat() ? fph : ph, j);
                point(i, j);
            }
            glEnd();
        }
        return;
    }
}

} // extern "C"
