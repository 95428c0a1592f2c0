// A toolkit NURBS tessellator that logs its error codes and its render
// brackets, over evaluators that can be given by the test.
#ifndef GLIMMORA_TESTS_NURBSTESTTESSELLATOR_H
#define GLIMMORA_TESTS_NURBSTESTTESSELLATOR_H

#include <vector>

#include "_SoNurbsTessellator.h"

struct LoggingTessellator : _SoNurbsTessellator {
    std::vector<int> errors;
    int renders = 0;
    int endRenders = 0;

    LoggingTessellator(_SoNurbsBasicCurveEvaluator &c, _SoNurbsBasicSurfaceEvaluator &s) : _SoNurbsTessellator(c, s)
    {
        redefineMaps();
        defineMap(N_V3D, 0, 3);
        defineMap(N_V3DR, 1, 4);
        defineMap(N_T2D, 0, 2);
    }
    void errorHandler(int code) override { errors.push_back(code); }
    void bgnrender() override { renders++; }
    void endrender() override { endRenders++; }
};

// Knots and control points of one bicubic patch over [0,1]^2 (x = s, y = t,
// a little relief in z), for the N_V3D map.
struct BicubicPatch {
    float knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    float points[4][4][3];
    BicubicPatch()
    {
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 4; j++) {
                points[i][j][0] = i / 3.0f;
                points[i][j][1] = j / 3.0f;
                points[i][j][2] = 0.3f * static_cast<float>((i * j) % 3);
            }
        }
    }
    void define(_SoNurbsTessellator &t)
    {
        t.nurbssurface(8, knots, 8, knots, 48, 12, &points[0][0][0], 4, 4, _SoNurbsTessellator::N_V3D);
    }
};

#endif
