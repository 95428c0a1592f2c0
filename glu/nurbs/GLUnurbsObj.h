// The GLU NURBS renderer object: the engine's front end over the GL
// evaluator pair, with the GL map types, matrices taken from the GL state
// and an error callback that receives GLU codes.
#ifndef KRVGL_NURBS_GLUNURBSOBJ_H
#define KRVGL_NURBS_GLUNURBSOBJ_H

#include "NurbsTessellator.h"
#include "OpenGLCurveEvaluator.h"
#include "OpenGLSurfaceEvaluator.h"

struct GLUnurbsObj : public krvnurbs::NurbsTessellator {
    GLUnurbsObj();
    ~GLUnurbsObj() override;

    void bgnrender() override;
    void endrender() override {}
    void errorHandler(int n) override;

    // Takes the modelview and projection matrices and the viewport from GL.
    void loadGLMatrices();
    // Uses the given matrices and viewport instead of the GL state.
    void useGLMatrices(const float model[16], const float proj[16], const int viewport[4]);
    // m = model x projection in GL storage order (sums in double).
    static void multiply(const float model[16], const float proj[16], float m[16]);
    void loadCullingMatrix(const float m[16]);
    void loadSamplingMatrix(const float m[16], const int viewport[4]);

    void (*errorCallback)(int) = nullptr;
    unsigned char autoLoadMatrices = 1;
    krvnurbs::OpenGLSurfaceEvaluator surfaceEvaluator;
    krvnurbs::OpenGLCurveEvaluator curveEvaluator;
};

#endif
