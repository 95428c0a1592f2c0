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

#endif
