// Dirty state: every accepted state change marks what it changed in the
// context's 27 dirty-state words (gc->dirty, __glDirtyState), whether or
// not the command trace is on; the ZX back end reads and clears them to
// learn what to send to the board.  The numbers are fixed: the words and
// bits below are the only names for them, and __GL_MARK_DIRTY the only way
// to set them.  Bit names follow the flag texts of the trace (FLGSET_...)
// or the command that sets the bit; a bit two commands share carries both
// names.  The masks glPopAttrib marks per restored group are the union of
// that group's flags, kept with the group (glattrib.cpp).
#ifndef KRVGL_GLDIRTY_H
#define KRVGL_GLDIRTY_H

#include <GL/gl.h>

// Marks bits `b` of dirty-state word `w` (a context without a record, as
// the null context, keeps nothing).
#define __GL_MARK_DIRTY(gc, w, b)                                                                                      \
    do {                                                                                                               \
        if ((gc)->dirty) {                                                                                             \
            (gc)->dirty->word[(w)] |= GLushort(b);                                                                     \
        }                                                                                                              \
    } while (0)

// The words.
enum : GLint {
    __GL_DIRTY_PRIMITIVE = 0, // glBegin (one bit per mode), glEnd, glRect
    __GL_DIRTY_LIST = 1,      // display-list commands
    __GL_DIRTY_MODELVIEW = 2, // the three matrix stacks (the same bits in each)
    __GL_DIRTY_PROJECTION = 3,
    __GL_DIRTY_TEXTURE_MATRIX = 4,
    __GL_DIRTY_CLIP = 5,            // user clip planes: equations and enables
    __GL_DIRTY_VIEW = 6,            // viewport, depth range, matrix mode, depth buffer
    __GL_DIRTY_CURRENT = 7,         // current values, normalisation
    __GL_DIRTY_LIGHT01 = 8,         // lights 2k (low byte) and 2k+1 (high byte) in word 8 + k
    __GL_DIRTY_LIGHT_MODEL = 12,    // light model, lighting and light enables
    __GL_DIRTY_MATERIAL = 13,       // front (bits 0-4) and back (bits 5-9) material, shade model
    __GL_DIRTY_COLOR_MATERIAL = 14, // colour material: front (low byte), back (high byte)
    __GL_DIRTY_POLYGON = 15,        // culling, facing, polygon modes, stipples
    __GL_DIRTY_PIXEL_DRAW = 16,     // raster position and the pixel-rectangle commands
    __GL_DIRTY_PIXEL_STORE = 17,    // unpack modes (bits 8-13), pack modes (bits 0-5)
    __GL_DIRTY_PIXEL_TRANSFER = 18,
    __GL_DIRTY_TEXTURE = 19,
    __GL_DIRTY_SMOOTH = 20,       // point and line size, smoothing and its hints
    __GL_DIRTY_FOG_STENCIL = 21,  // fog (low byte), stencil (high byte)
    __GL_DIRTY_COLOR_BUFFER = 22, // clear values, masks, draw buffer, blending, clears
    __GL_DIRTY_RASTER_OPS = 23,   // fragment operations, scissor, modes, flush, finish
    __GL_DIRTY_FEEDBACK_SELECT = 24,
    __GL_DIRTY_MAP1 = 25, // one-dimensional evaluators
    __GL_DIRTY_MAP2 = 26, // two-dimensional evaluators, automatic normals
};

// The bits, by word.
enum : GLushort {
    // __GL_DIRTY_PRIMITIVE: glBegin's bit of each mode, in mode order.
    __GL_DIRTY_BEGIN_POINTS = 0x0001,
    __GL_DIRTY_BEGIN_LINES = 0x0002,
    __GL_DIRTY_BEGIN_LINE_LOOP = 0x0008,
    __GL_DIRTY_BEGIN_LINE_STRIP = 0x0004,
    __GL_DIRTY_BEGIN_TRIANGLES = 0x0010,
    __GL_DIRTY_BEGIN_TRIANGLE_STRIP = 0x0020,
    __GL_DIRTY_BEGIN_TRIANGLE_FAN = 0x0040,
    __GL_DIRTY_BEGIN_QUADS = 0x0080,
    __GL_DIRTY_BEGIN_QUAD_STRIP = 0x0100,
    __GL_DIRTY_BEGIN_POLYGON = 0x0200,
    __GL_DIRTY_RECT = 0x0400,
    __GL_DIRTY_END = 0x8000,

    // __GL_DIRTY_LIST
    __GL_DIRTY_NEW_LIST = 0x0001,
    __GL_DIRTY_END_LIST = 0x0002,
    __GL_DIRTY_DELETE_LISTS = 0x0010,
    __GL_DIRTY_GEN_LISTS = 0x0020,
    __GL_DIRTY_CALL_LIST = 0x0100,
    __GL_DIRTY_LIST_BASE = 0x1000,

    // __GL_DIRTY_MODELVIEW, __GL_DIRTY_PROJECTION, __GL_DIRTY_TEXTURE_MATRIX
    __GL_DIRTY_LOAD_IDENTITY = 0x0001,
    __GL_DIRTY_PUSH_POP_MATRIX = 0x0002,
    __GL_DIRTY_ROTATE = 0x0010,
    __GL_DIRTY_TRANSLATE = 0x0020,
    __GL_DIRTY_SCALE = 0x0040,
    __GL_DIRTY_MULT_MATRIX = 0x0100,
    __GL_DIRTY_LOAD_MATRIX = 0x0200,
    __GL_DIRTY_FRUSTUM = 0x1000,
    __GL_DIRTY_ORTHO = 0x2000,

    // __GL_DIRTY_CLIP: plane i's equation is bit i, its enable bit 8 + i.
    __GL_DIRTY_CLIP_PLANE0 = 0x0001,
    __GL_DIRTY_CLIP_PLANE0_ENABLE = 0x0100,

    // __GL_DIRTY_VIEW
    __GL_DIRTY_DEPTH_RANGE_MATRIX_MODE = 0x0001,
    __GL_DIRTY_DEPTH_FUNC = 0x0002,
    __GL_DIRTY_DEPTH_CLEAR_VALUE = 0x0004,
    __GL_DIRTY_CLEAR_DEPTH = 0x0008,
    __GL_DIRTY_VIEWPORT_DEPTH_TEST = 0x0010,
    __GL_DIRTY_DEPTH_MASK = 0x0020,

    // __GL_DIRTY_CURRENT
    __GL_DIRTY_VERTEX = 0x0001,
    __GL_DIRTY_EDGE_FLAG = 0x0010,
    __GL_DIRTY_COLOR = 0x0100,
    __GL_DIRTY_INDEX = 0x0200,
    __GL_DIRTY_NORMAL = 0x1000,
    __GL_DIRTY_NORMALIZE = 0x2000,

    // __GL_DIRTY_LIGHT01 + k: light 2k's bits; light 2k+1's are these << 8.
    __GL_DIRTY_LIGHT_AMBIENT = 0x0001,
    __GL_DIRTY_LIGHT_DIFFUSE = 0x0002,
    __GL_DIRTY_LIGHT_SPECULAR = 0x0004,
    __GL_DIRTY_LIGHT_POSITION = 0x0008,
    __GL_DIRTY_SPOT_DIRECTION = 0x0010,
    __GL_DIRTY_SPOT_EXPONENT = 0x0020,
    __GL_DIRTY_SPOT_CUTOFF = 0x0040,
    __GL_DIRTY_ATTENUATION = 0x0080,

    // __GL_DIRTY_LIGHT_MODEL: light i's enable is bit 8 + i.
    __GL_DIRTY_MODEL_AMBIENT = 0x0001,
    __GL_DIRTY_LOCAL_VIEWER = 0x0002,
    __GL_DIRTY_TWO_SIDE = 0x0004,
    __GL_DIRTY_LIGHTING = 0x0010,
    __GL_DIRTY_LIGHT0_ENABLE = 0x0100,

    // __GL_DIRTY_MATERIAL: the front face's bits; the back face's are << 5.
    __GL_DIRTY_EMISSION = 0x0001,
    __GL_DIRTY_AMBIENT = 0x0002,
    __GL_DIRTY_DIFFUSE = 0x0004,
    __GL_DIRTY_SHININESS = 0x0008,
    __GL_DIRTY_SPECULAR = 0x0010,
    __GL_DIRTY_SHADE_MODEL = 0x2000,

    // __GL_DIRTY_COLOR_MATERIAL: the enable, and glColorMaterial's front
    // face bits (the back face's are << 8).
    __GL_DIRTY_COLOR_MATERIAL_ENABLE = 0x0001,
    __GL_DIRTY_COLOR_MATERIAL_EMISSION = 0x0004,
    __GL_DIRTY_COLOR_MATERIAL_AMBIENT = 0x0008,
    __GL_DIRTY_COLOR_MATERIAL_DIFFUSE = 0x0010,
    __GL_DIRTY_COLOR_MATERIAL_SPECULAR = 0x0020,

    // __GL_DIRTY_POLYGON
    __GL_DIRTY_CULL_FACE_ENABLE = 0x0001,
    __GL_DIRTY_CULL_FACE = 0x0002,
    __GL_DIRTY_LINE_STIPPLE_ENABLE = 0x0004,
    __GL_DIRTY_LINE_STIPPLE = 0x0008,
    __GL_DIRTY_POLYGON_STIPPLE_ENABLE = 0x0020,
    __GL_DIRTY_FRONT_FACE = 0x0040,
    __GL_DIRTY_POLYGON_MODE_FRONT = 0x0100,
    __GL_DIRTY_POLYGON_MODE_BACK = 0x0200,
    __GL_DIRTY_POLYGON_STIPPLE = 0x1000,

    // __GL_DIRTY_PIXEL_DRAW
    __GL_DIRTY_BITMAP = 0x0001,
    __GL_DIRTY_COPY_PIXELS = 0x0010,
    __GL_DIRTY_DRAW_PIXELS = 0x0020,
    __GL_DIRTY_RASTER_POS = 0x1000,
    __GL_DIRTY_READ_BUFF = 0x2000,
    __GL_DIRTY_PIXEL_ZOOM = 0x4000,
    __GL_DIRTY_READ_PIXELS = 0x8000,

    // __GL_DIRTY_PIXEL_STORE: mode m (swap bytes, LSB first, row length,
    // skip rows, skip pixels, alignment) is bit m of pack, 8 + m of unpack.
    __GL_DIRTY_PACK_SWAP_BYTES = 0x0001,
    __GL_DIRTY_UNPACK_SWAP_BYTES = 0x0100,

    // __GL_DIRTY_PIXEL_TRANSFER
    __GL_DIRTY_PIXEL_ALPHA_BIAS = 0x0001,
    __GL_DIRTY_PIXEL_ALPHA_SCALE = 0x0002,
    __GL_DIRTY_PIXEL_BLUE_BIAS = 0x0004,
    __GL_DIRTY_PIXEL_BLUE_SCALE = 0x0008,
    __GL_DIRTY_PIXEL_GREEN_BIAS = 0x0010,
    __GL_DIRTY_PIXEL_GREEN_SCALE = 0x0020,
    __GL_DIRTY_PIXEL_RED_BIAS = 0x0040,
    __GL_DIRTY_PIXEL_RED_SCALE = 0x0080,
    __GL_DIRTY_PIXEL_INDEX_OFFSET = 0x0100,
    __GL_DIRTY_PIXEL_INDEX_SHIFT = 0x0200,
    __GL_DIRTY_PIXEL_MAP_STENCIL = 0x0800,
    __GL_DIRTY_PIXEL_MAP_COLOR = 0x1000,
    __GL_DIRTY_PIXEL_DEPTH_BIAS = 0x2000,
    __GL_DIRTY_PIXEL_DEPTH_SCALE = 0x4000,
    __GL_DIRTY_PIXEL_MAP = 0x8000,

    // __GL_DIRTY_TEXTURE
    __GL_DIRTY_TEX_MIN_FILTER = 0x0001,
    __GL_DIRTY_TEX_MAG_FILTER = 0x0002,
    __GL_DIRTY_TEX_WRAP_S = 0x0004,
    __GL_DIRTY_TEX_WRAP_T = 0x0008,
    __GL_DIRTY_TEX_BORDER_COLOR = 0x0010,
    __GL_DIRTY_TEXENV_MODE = 0x0020,
    __GL_DIRTY_TEXENV_COLOR = 0x0040,
    __GL_DIRTY_TEX_CRD = 0x0080,
    __GL_DIRTY_TEXGEN_MODE = 0x0100,
    __GL_DIRTY_TEXGEN_OBJ_PLANE = 0x0200,
    __GL_DIRTY_TEXGEN_EYE_PLANE = 0x0400,
    __GL_DIRTY_TEX_IMAGE = 0x1000,
    __GL_DIRTY_TEXGEN_ENABLE = 0x4000,
    __GL_DIRTY_TEXTURE_ENABLE = 0x8000,

    // __GL_DIRTY_SMOOTH
    __GL_DIRTY_POINT_SMOOTH = 0x0001,
    __GL_DIRTY_POINT_SMOOTH_HINT = 0x0002,
    __GL_DIRTY_LINE_SMOOTH = 0x0010,
    __GL_DIRTY_LINE_WIDTH_SMOOTH_HINT = 0x0020,
    __GL_DIRTY_POLYGON_SMOOTH = 0x0100,
    __GL_DIRTY_POLY_SMOOTH_HINT = 0x0200,
    __GL_DIRTY_POINT_SIZE = 0x0800,

    // __GL_DIRTY_FOG_STENCIL
    __GL_DIRTY_FOG_MODE = 0x0001,
    __GL_DIRTY_FOG_DENSITY = 0x0002,
    __GL_DIRTY_FOG_START = 0x0004,
    __GL_DIRTY_FOG_END = 0x0008,
    __GL_DIRTY_FOG_INDEX = 0x0010,
    __GL_DIRTY_FOG_COLOR = 0x0020,
    __GL_DIRTY_FOG_HINT = 0x0040,
    __GL_DIRTY_FOG_ENABLE = 0x0080,
    __GL_DIRTY_STENCIL_FUNC = 0x0100,
    __GL_DIRTY_STENCIL_OP = 0x0200,
    __GL_DIRTY_STENCIL_CLEAR_VALUE = 0x0400,
    __GL_DIRTY_CLEAR_STENCIL = 0x0800,
    __GL_DIRTY_STENCIL_MASK = 0x1000,
    __GL_DIRTY_STENCIL_TEST = 0x8000,

    // __GL_DIRTY_COLOR_BUFFER
    __GL_DIRTY_COLOR_MASK = 0x0010,
    __GL_DIRTY_INDEX_MASK = 0x0020,
    __GL_DIRTY_ACCUM = 0x0080,
    __GL_DIRTY_ACCUM_CLEAR_VALUE = 0x0100,
    __GL_DIRTY_CLEAR_COLOR = 0x0200,
    __GL_DIRTY_INDEX_CLEAR_VALUE = 0x0400,
    __GL_DIRTY_DRAW_BUFF = 0x0800,
    __GL_DIRTY_CLEAR_ACCUM = 0x1000,
    __GL_DIRTY_CLEAR_COLOR_BUFFER = 0x2000,
    __GL_DIRTY_BLEND_FUNC = 0x4000,

    // __GL_DIRTY_RASTER_OPS
    __GL_DIRTY_PERSPECTIVE_HINT = 0x0001,
    __GL_DIRTY_LOGIC_OP = 0x0002,
    __GL_DIRTY_ALPHA_TEST = 0x0004,
    __GL_DIRTY_BLEND = 0x0008,
    __GL_DIRTY_DITHER = 0x0010,
    __GL_DIRTY_LOGIC_OP_ENABLE = 0x0020,
    __GL_DIRTY_PUSH_ATTRIB = 0x0040,
    __GL_DIRTY_RENDER_MODE = 0x0080,
    __GL_DIRTY_SCISSOR_TEST = 0x0100,
    __GL_DIRTY_SCISSOR = 0x0200,
    __GL_DIRTY_FLUSH = 0x1000,
    __GL_DIRTY_FINISH = 0x2000,
    __GL_DIRTY_ALPHA_FUNC = 0x8000,

    // __GL_DIRTY_FEEDBACK_SELECT
    __GL_DIRTY_SELECT_BUFF = 0x0001,
    __GL_DIRTY_INIT_NAMES = 0x0002,
    __GL_DIRTY_PUSH_POP_NAME = 0x0004,
    __GL_DIRTY_LOAD_NAME = 0x0008,
    __GL_DIRTY_FEEDBACK_BUFF = 0x0100,
    __GL_DIRTY_PASS_THRU = 0x0200,

    // __GL_DIRTY_MAP1 and __GL_DIRTY_MAP2 (the same bits in each)
    __GL_DIRTY_MAP_DEF = 0x0001,
    __GL_DIRTY_MAP_GRID = 0x0002,
    __GL_DIRTY_EVAL_POINT = 0x0010,
    __GL_DIRTY_EVAL_MESH = 0x0020,
    __GL_DIRTY_EVAL_CRD = 0x0040,
    __GL_DIRTY_AUTO_NORMAL = 0x0080,       // word MAP2 only
    __GL_DIRTY_MAP_VERTEX_ENABLE = 0x8000, // the map enables: vertex 3 and 4 share
    __GL_DIRTY_MAP_COLOR_ENABLE = 0x4000,
    __GL_DIRTY_MAP_INDEX_ENABLE = 0x2000,
    __GL_DIRTY_MAP_NORMAL_ENABLE = 0x1000,
    __GL_DIRTY_MAP_TEXTURE1_ENABLE = 0x0800, // texture coordinates 1 to 4: 0x0800 >> (n - 1)
};

#endif
