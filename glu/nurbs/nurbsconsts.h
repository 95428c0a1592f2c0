// Constants shared by every part of the NURBS engine: map types, property
// codes, sampling methods, cull results, trim sides and the engine's limits.
#ifndef KRVGL_NURBS_NURBSCONSTS_H
#define KRVGL_NURBS_NURBSCONSTS_H

namespace krvnurbs {

typedef float REAL;

// Largest order of a Bezier segment and most homogeneous coordinates.
constexpr int ORDER_LIMIT = 24;
constexpr int COORD_LIMIT = 5;
// Grid counts made from step sizes never exceed this.
constexpr long MAXSTEPS = 65536;

// Trimming map types.
constexpr long TRIM_MAP_2D = 8;
constexpr long TRIM_MAP_2D_RATIONAL = 13;

// Map properties.
constexpr long PROP_TOLERANCE = 1;
constexpr long PROP_CULLING = 2;
constexpr long PROP_S_STEPS = 6;
constexpr long PROP_T_STEPS = 7;
constexpr long PROP_SAMPLING = 10;
constexpr long PROP_CLAMP = 13;
constexpr long PROP_SAVINGS = 14;
constexpr long PROP_BBOX = 17;

// Matrix and size purposes of the array forms of setnurbsproperty.
constexpr long MATRIX_CULLING = 1;
constexpr long MATRIX_SAMPLING = 2;
constexpr long MATRIX_BOUNDING = 3;
constexpr long BBOX_SIZES = 4;

// Tessellator-wide hints.
constexpr long HINT_DISPLAY = 3;
constexpr long HINT_ERRORCHECKING = 4;
constexpr long HINT_SUBDIVISIONS = 5;
constexpr long HINT_SPARE = 9;

// Display modes.
constexpr float DISPLAY_FILL = 1.0f;
constexpr float DISPLAY_OUTLINE_POLY = 2.0f;
constexpr float DISPLAY_OUTLINE_TRI = 3.0f;
constexpr float DISPLAY_OUTLINE_QUAD = 4.0f;
constexpr float DISPLAY_OUTLINE_PATCH = 5.0f;
constexpr float DISPLAY_LOOP_OUTLINE = 6.0f;
constexpr float DISPLAY_SPAN_S_OUTLINE = 7.0f;
constexpr float DISPLAY_SPAN_ST_OUTLINE = 8.0f;
constexpr float DISPLAY_SUBPATCH_OUTLINE = 9.0f;
constexpr float DISPLAY_MONO_S_OUTLINE = 10.0f;
constexpr float DISPLAY_MONO_ST_OUTLINE = 11.0f;
constexpr float DISPLAY_ISOLINES = 12.0f;

// Sampling methods.
constexpr float SAMPLING_OFF = 0.0f;
constexpr float SAMPLING_DOMAIN = 2.0f;
constexpr float SAMPLING_FIXED = 3.0f;
constexpr float SAMPLING_PARAMETRIC = 5.0f;
constexpr float SAMPLING_PATH = 6.0f;
constexpr float SAMPLING_AREA = 7.0f;

// Bounding-box subdivision.
constexpr float BBOX_OFF = 0.0f;
constexpr float BBOX_ROUND = 2.0f;

// Cull results.
constexpr int CULL_OUTSIDE = 0;
constexpr int CULL_INSIDE = 1;
constexpr int CULL_STRADDLES = 2;

// Mesh styles.
constexpr long MESH_FILL = 0;
constexpr long MESH_LINE = 1;
constexpr long MESH_POINT = 2;

// Sides of trim arcs.
enum arc_side { side_none = 0, side_right = 1, side_top = 2, side_left = 3, side_bottom = 4 };

// An object abandoned during rendering: thrown from any depth of the
// subdivider (or by a pool that cannot grow) and caught by the front end
// at the end of the surface or curve. code 0 reports nothing.
struct NurbsAbandon {
    int code;
};

} // namespace krvnurbs

#endif

// Whole-number ceiling and floor of a float in the 32-bit integer range.
float __glmyceilf(float x);
float __glmyfloorf(float x);
