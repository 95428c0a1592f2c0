// Evaluators that record what the NURBS engine draws, in parameter space:
// grid meshes are expanded into their cells, triangle meshes into their
// triangles (two kept vertices, the replaced one toggling, swaps changing
// it), outlines into line strips.
#ifndef GLIMMORA_TESTS_PARAMSPACEEVALUATOR_H
#define GLIMMORA_TESTS_PARAMSPACEEVALUATOR_H

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "_SoNurbsTessellator.h"

// Each p[k] is one corner as (u, v). The area is signed: (0,0), (1,0), (0,1) gives 0.5, and
// exchanging two corners gives -0.5. Differences are taken in double to limit rounding.
struct ParamTriangle {
    float p[3][2];
    double area() const
    {
        return 0.5 * ((static_cast<double>(p[1][0]) - p[0][0]) * (static_cast<double>(p[2][1]) - p[0][1]) -
                      (static_cast<double>(p[2][0]) - p[0][0]) * (static_cast<double>(p[1][1]) - p[0][1]));
    }
    float cx() const { return (p[0][0] + p[1][0] + p[2][0]) / 3; }
    float cy() const { return (p[0][1] + p[1][1] + p[2][1]) / 3; }
};

// Grid calls depend on the last mapgrid2f, so that must come before mapmesh2f and evalpoint2i.
// Single vertices go through vertex(), where the open bracket decides their use: a line collects
// them in a strip, a mesh forms triangles, and outside both they are dropped.
struct ParamSpaceSurface : _SoNurbsBasicSurfaceEvaluator {
    std::vector<std::string> calls;
    std::vector<ParamTriangle> triangles;
    std::vector<std::vector<std::array<float, 2>>> strips;
    long gridN[2] = {1, 1};
    float gridLo[2] = {0, 0}, gridHi[2] = {1, 1};
    bool inMesh = false, inLine = false;
    // kept counts the vertices held, up to 2, and slot is the cache entry that the next vertex
    // overwrites.
    int kept = 0, slot = 0;
    float cache[2][2];
    int quads = 0;

    void note(const std::string &s) { calls.push_back(s); }
    // Interpolates linearly between the grid's ends: from 0 to 2 in 4 steps, i = 3 gives 1.5.
    // gridN must not be 0.
    void grid(long i, long j, float out[2]) const
    {
        out[0] = static_cast<float>(gridLo[0] + (static_cast<double>(gridHi[0]) - gridLo[0]) * i / gridN[0]);
        out[1] = static_cast<float>(gridLo[1] + (static_cast<double>(gridHi[1]) - gridLo[1]) * j / gridN[1]);
    }
    void vertex(float u, float v)
    {
        if (inLine) {
            strips.back().push_back({u, v});
            return;
        }
        if (!inMesh) return;
        // From the third vertex on, each one closes a triangle with the two held. For A, B, C, D
        // the first is (A, B, C); C then replaces A, and the next is (C, B, D), which keeps the
        // winding of the strip.
        if (kept == 2) {
            ParamTriangle t{{{cache[0][0], cache[0][1]}, {cache[1][0], cache[1][1]}, {u, v}}};
            triangles.push_back(t);
        } else {
            kept++;
        }
        cache[slot][0] = u;
        cache[slot][1] = v;
        slot = 1 - slot;
    }

    void domain2f(float a, float b, float c, float d) override
    {
        char buf[96];
        std::snprintf(buf, sizeof buf, "domain2f(%g,%g,%g,%g)", a, b, c, d);
        note(buf);
    }
    void bgnmap2f(long) override { note("bgnmap2f"); }
    void endmap2f() override { note("endmap2f"); }
    void map2f(long, float, float, long, long, float, float, long, long, float *) override { note("map2f"); }
    void enable(long) override {}
    void mapgrid2f(long nu, float u0, float u1, long nv, float v0, float v1) override
    {
        gridN[0] = nu;
        gridN[1] = nv;
        gridLo[0] = u0;
        gridHi[0] = u1;
        gridLo[1] = v0;
        gridHi[1] = v1;
    }
    void mapmesh2f(long, long umin, long umax, long vmin, long vmax) override
    {
        // As a quad strip per row: (i, j), (i, j + 1), (i + 1, j + 1), (i + 1, j).
        for (long j = vmin; j < vmax; j++) {
            // The bounds are grid lines, so 0 to 2 by 0 to 3 gives 6 cells and 12 triangles, and
            // equal bounds give none. On a grid rising in both directions this corner order has
            // negative area, -1 in total for the whole unit square.
            for (long i = umin; i < umax; i++) {
                float a[2], b[2], c[2], d[2];
                grid(i, j, a);
                grid(i, j + 1, b);
                grid(i + 1, j + 1, c);
                grid(i + 1, j, d);
                triangles.push_back(ParamTriangle{{{a[0], a[1]}, {b[0], b[1]}, {c[0], c[1]}}});
                triangles.push_back(ParamTriangle{{{a[0], a[1]}, {c[0], c[1]}, {d[0], d[1]}}});
                quads++;
            }
        }
    }
    void evalcoord2f(long, float u, float v) override { vertex(u, v); }
    void evalpoint2i(long i, long j) override
    {
        float p[2];
        grid(i, j, p);
        vertex(p[0], p[1]);
    }
    void bgntmesh(long) override
    {
        inMesh = true;
        // Clearing the count keeps a new mesh from forming triangles with vertices left from the
        // one before.
        kept = 0;
        slot = 0;
    }
    // After A, B, C the next vertex would replace B; with a swap it replaces C, so B stays for the
    // triangles that follow.
    void swaptmesh() override { slot = 1 - slot; }
    void endtmesh() override { inMesh = false; }
    void bgnline() override
    {
        inLine = true;
        // Each line gets its own strip, which also ensures that vertex() has a last strip to add
        // to.
        strips.emplace_back();
        note("line");
    }
    void endline() override { inLine = false; }
    void bgnclosedline() override { note("closedline"); }

    // Triangles of opposite winding cancel here but add up in absArea(), so the two agree in size
    // only when no triangle is turned against the rest.
    double signedArea() const
    {
        double s = 0;
        for (const ParamTriangle &t : triangles) s += t.area();
        return s;
    }
    double absArea() const
    {
        double s = 0;
        for (const ParamTriangle &t : triangles) s += std::fabs(t.area());
        return s;
    }
    // Matches whole entries, so a call logged with its arguments must be given with them, as in
    // "domain2f(0,1,0,1)".
    int count(const std::string &what) const
    {
        int n = 0;
        for (const std::string &c : calls) n += c == what;
        return n;
    }
};

// Keeps only a log of the calls in order, without working out any points. Numbers are printed with
// %g, so a range from 0 to 1 reads "map1f(0,1)".
struct ParamSpaceCurve : _SoNurbsBasicCurveEvaluator {
    std::vector<std::string> calls;
    void bgnmap1f(long) override { calls.push_back("bgnmap1f"); }
    void endmap1f() override { calls.push_back("endmap1f"); }
    void map1f(long, float a, float b, long, long, float *) override
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "map1f(%g,%g)", a, b);
        calls.push_back(buf);
    }
    void enable(long) override {}
    void mapgrid1f(long n, float a, float b) override
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "mapgrid1f(%ld,%g,%g)", n, a, b);
        calls.push_back(buf);
    }
    void mapmesh1f(long style, long from, long to) override
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "mapmesh1f(%ld,%ld,%ld)", style, from, to);
        calls.push_back(buf);
    }
};

#endif
