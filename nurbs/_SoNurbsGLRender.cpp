#include "_SoNurbsGLRender.h"

void _SoNurbsSamplingMatrix(const SbMatrix &total, int width, int height, bool keepZ, float out[4][4])
{
    const float sx = static_cast<float>(width * 0.5);
    const float sy = static_cast<float>(height * 0.5);
    for (int i = 0; i < 4; i++) {
        out[i][0] = total[i][0] * sx;
        out[i][1] = total[i][1] * sy;
        out[i][2] = keepZ ? total[i][2] : 0.0f;
        out[i][3] = total[i][3];
    }
}

_SoNurbsGLRender::_SoNurbsGLRender()
    : _SoNurbsTessellator(curveEvaluator, surfaceEvaluator), surfaceEvaluator(_SoNurbsSurfaceEvaluator::invalidMarker())
{
    redefineMaps();
    defineMap(N_C4D, 0, 4);
    defineMap(N_C4DR, 1, 5);
    defineMap(N_T2D, 0, 2);
    defineMap(N_T2DR, 1, 3);
    defineMap(N_V3D, 0, 3);
    defineMap(N_V3DR, 1, 4);

    v3SurfaceMap = new _SoNurbsVertex3SurfaceMap(strip);
    v4SurfaceMap = new _SoNurbsVertex4SurfaceMap(strip);
    c4SurfaceMap = new _SoNurbsColor4SurfaceMap;
    t2SurfaceMap = new _SoNurbsTexture2SurfaceMap(strip);
    surfaceEvaluator.addMap(v3SurfaceMap);
    surfaceEvaluator.addMap(v4SurfaceMap);
    surfaceEvaluator.addMap(c4SurfaceMap);
    surfaceEvaluator.addMap(t2SurfaceMap);

    v3CurveMap = new _SoNurbsVertex3CurveMap;
    v4CurveMap = new _SoNurbsVertex4CurveMap;
    c4CurveMap = new _SoNurbsColor4CurveMap;
    curveEvaluator.addMap(v3CurveMap);
    curveEvaluator.addMap(v4CurveMap);
    curveEvaluator.addMap(c4CurveMap);
}

_SoNurbsGLRender::~_SoNurbsGLRender() = default;

void _SoNurbsGLRender::loadMatrices(const SbMatrix &total, const SbVec2s &viewportPixels)
{
    loadCullingMatrix(total);
    if (!fixedRateSampling()) {
        loadSamplingMatrix(total, viewportPixels);
    }
}

void _SoNurbsGLRender::loadCullingMatrix(const SbMatrix &total)
{
    setVertexMatrix(MATRIX_CULLING, &total[0][0]);
}

void _SoNurbsGLRender::loadSamplingMatrix(const SbMatrix &total, const SbVec2s &viewportPixels)
{
    float s[4][4];
    _SoNurbsSamplingMatrix(total, viewportPixels[0], viewportPixels[1], false, s);
    setVertexMatrix(MATRIX_SAMPLING, &s[0][0]);
}
