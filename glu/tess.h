// The polygon tessellator's records and internal operations.
//
// A polygon is given contour by contour; gluEndPolygon projects it onto the
// coordinate plane of its largest contour, sweeps it in increasing s into
// pieces monotone in s (monotonize), and walks every piece's two chains with
// a stack to emit fans (triangulate).  Vertex and ray records come from
// pools (tribufpool); the vertices reach the sweep in order through the
// priority queue and its merge sort (priorityq).
#ifndef GLIMMORA_GLU_TESS_H
#define GLIMMORA_GLU_TESS_H

#include <GL/glu.h>

#include <cstddef>

struct __gl_ray;

// One vertex of a contour; loops are circular and doubly linked.
struct __gl_vert {
    __gl_vert *next;
    __gl_vert *prev;
    __gl_ray *ray;       // ray of the edge arriving here from the left
    int vclass;          // sweep class, 0 = not classified yet
    __gl_vert *orig;     // the caller's vertex this record stands for
    __gl_vert *orignext; // orig of the follower in the caller's contour
    float s, t;          // projected coordinates
    float coords[3];
    void *data; // the caller's vertex data
};

// Vertex classes.
enum {
    __GL_VERT_LOWER = 18,
    __GL_VERT_UPPER = 34,
    __GL_VERT_START = 10,
    __GL_VERT_SPLIT = 5,
    __GL_VERT_END = 6,
    __GL_VERT_MERGE = 9,
    __GL_VERT_SINGLE = 65,
    __GL_VERT_DEGENERATE = 129,
};

// One edge crossing the sweep line.  The list runs downwards through next.
struct __gl_ray {
    __gl_ray *next;  // the ray below
    __gl_ray *prev;  // the ray above
    __gl_vert *vert; // pending vertex of the region above a lower boundary
    int orient;      // 0 upper boundary, 1 lower boundary, -1 given back
    int mustconnect;
    float a, b, c; // above when a*s + b*t + c > 0
};

// A pool of fixed-size buffers cut from blocks that double in size.
enum { __GL_POOL_BLOCKS = 32, __GL_POOL_ALIVE = 0xF3A1, __GL_POOL_FREED = 0xF1A2 };

struct __gl_pool {
    void *freelist;
    char *blocks[__GL_POOL_BLOCKS];
    int nblocks;
    char *curblock;
    size_t buffersize;
    size_t nextsize;
    size_t left;
    const char *name;
    int magic;
};

// Tessellator error numbers (the callback gets 100150 + n).
enum {
    __GL_TESS_MISSING_END = 1,
    __GL_TESS_MISSING_BEGIN = 2,
    __GL_TESS_BAD_ORIENTATION = 3,
    __GL_TESS_VERTEX_EDGE = 4,
    __GL_TESS_MISORIENTED = 5,
    __GL_TESS_COINCIDENT = 6,
    __GL_TESS_ILLEGAL_DATA = 7,
    __GL_TESS_INTERSECTING = 8,
};

typedef void (*__glTessBeginProc)(GLenum);
typedef void (*__glTessVertexProc)(void *);
typedef void (*__glTessEndProc)(void);
typedef void (*__glTessErrorProc)(GLenum);
typedef void (*__glTessEdgeFlagProc)(GLboolean);

struct GLUtriangulatorObj {
    short sortAllocated;
    unsigned short nesting;
    int batchOpen;
    __gl_pool *vertpool;
    int sAxis, tAxis;
    float maxArea;
    int *runDir;
    __gl_vert **sortWork;
    short stackAllocated;
    int sortCapacity;
    int *runStart;
    int runCount, newRunCount;
    int phead, ptail, psize;
    int vcount;
    int lastSide;
    int mark;
    int vdatatop;
    __gl_vert *contour;
    __gl_vert **parray;
    __gl_ray *raylist;
    __gl_pool *raypool;
    __gl_vert **vdata;
    __gl_vert *vtop, *vbottom;
    __gl_vert *vlast;
    __gl_vert *primBuf[2];
    short primCount;
    int primMode;
    unsigned char edgeFlag;
    __glTessBeginProc beginCallback;
    __glTessVertexProc vertexCallback;
    __glTessEndProc endCallback;
    __glTessErrorProc errorCallback;
    __glTessEdgeFlagProc edgeFlagCallback;
    unsigned char begun;
};

// The error exit.  Raising an error unwinds to the API call in progress,
// which abandons the polygon (see __gl_tess_abandon) and returns.
struct __gl_tess_error {
    GLenum code; // the full GLU code handed to the error callback
};

[[noreturn]] void __gl_in_error(GLUtriangulatorObj *tobj, int number);
[[noreturn]] void __gl_out_of_memory();
void __gl_tess_abandon(GLUtriangulatorObj *tobj, GLenum code);
void __gl_cleanup(GLUtriangulatorObj *tobj);
const GLubyte *__glTessErrorString(int number);

// Pools (tribufpool).
__gl_pool *__gl_new_pool(size_t buffersize, int count, const char *name);
void *__gl_new_buffer(__gl_pool *p);
void __gl_free_buffer(__gl_pool *p, void *b);
void __gl_clear_pool(__gl_pool *p);
void __gl_free_pool(__gl_pool *p);

// Vertices (vertlist).
void __gl_init_verts(GLUtriangulatorObj *tobj);
__gl_vert *__gl_new_vert(GLUtriangulatorObj *tobj);
void __gl_free_verts(GLUtriangulatorObj *tobj);
__gl_vert *__gl_first_vert(__gl_vert *v);
__gl_vert *__gl_last_vert(__gl_vert *v);
__gl_vert *__gl_reverse_vert(__gl_vert *v);
int __gl_ccw_vert(const __gl_vert *v);
int __gl_classify_vert(const __gl_vert *v);
int __gl_classify_all(__gl_vert *v);
void __gl_unclassify_all(__gl_vert *v);
void __gl_checkray_vert(GLUtriangulatorObj *tobj, const __gl_vert *v, const __gl_ray *above, const __gl_ray *below);

// Priority queue and sort (priorityq).
void __gl_init_priorityq(GLUtriangulatorObj *tobj, int n);
void __gl_add_priorityq(GLUtriangulatorObj *tobj, __gl_vert *v);
void __gl_setpriority_priorityq(GLUtriangulatorObj *tobj, int sAxis, int tAxis);
void __gl_sort_priorityq(GLUtriangulatorObj *tobj);
int __gl_more_priorityq(const GLUtriangulatorObj *tobj);
__gl_vert *__gl_remove_priorityq(GLUtriangulatorObj *tobj);
void __gl_free_priorityq(GLUtriangulatorObj *tobj);
int __gl_compare_verts(const __gl_vert *a, const __gl_vert *b);
void __gl_msort(GLUtriangulatorObj *tobj, __gl_vert **array, int n);
void __gl_init_sort(GLUtriangulatorObj *tobj, int n);
void __gl_clear_sort(GLUtriangulatorObj *tobj);

// Rays (raylist).
void __gl_init_raylist(GLUtriangulatorObj *tobj);
__gl_ray *__gl_new_ray(GLUtriangulatorObj *tobj, int orient);
void __gl_delete_ray(GLUtriangulatorObj *tobj, __gl_ray *r);
void __gl_recalc_ray(__gl_ray *r, const __gl_vert *v, const __gl_vert *w);
int __gl_above_ray(const __gl_ray *r, const __gl_vert *v);
__gl_ray *__gl_findray_raylist(GLUtriangulatorObj *tobj, const __gl_vert *v);
void __gl_add2_raylist(__gl_ray *r, __gl_ray *x, __gl_ray *y);
void __gl_remove2_raylist(GLUtriangulatorObj *tobj, __gl_ray *r);
void __gl_free_raylist(GLUtriangulatorObj *tobj);

// The sweep (monotonize).
void __gl_close_contour(GLUtriangulatorObj *tobj);
void __gl_monotonize(GLUtriangulatorObj *tobj);
__gl_vert *__gl_split_loop(GLUtriangulatorObj *tobj, __gl_vert *x, __gl_vert *y);

// Triangulation of monotone loops and emission (triangulate).
void __gl_triangulateloop(GLUtriangulatorObj *tobj, __gl_vert *v);
void __gl_triangulate(GLUtriangulatorObj *tobj, __gl_vert *v, int n);
void __gl_init_triangulate(GLUtriangulatorObj *tobj, int n);
void __gl_clear_triangulate(GLUtriangulatorObj *tobj);
void __gl_end_batch(GLUtriangulatorObj *tobj);

#endif
