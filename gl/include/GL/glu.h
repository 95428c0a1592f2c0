/* The GL utility library: matrices, mipmaps, quadrics, the polygon
   tessellator and NURBS. */
#ifndef KRVGL_GLU_H
#define KRVGL_GLU_H 1

#include <GL/gl.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Declares the C interface of the GLU library, with C linkage under C++ so that both languages
   link to the same symbols. The constants are plain enum values passed as GLenum arguments or
   handed back as error codes. Quadrics, tessellators and NURBS renderers each follow one pattern:
   a gluNew function returns a handle, later calls take that handle as their first argument, and
   the matching gluDelete function ends its life. The image and mipmap functions need no handle and
   return an int status. */
#define GLU_VERSION_1_0 1

/* Errors */
#define GLU_INVALID_ENUM 100900
#define GLU_INVALID_VALUE 100901
#define GLU_OUT_OF_MEMORY 100902

/* Quadrics */
#define GLU_SMOOTH 100000
#define GLU_FLAT 100001
#define GLU_NONE 100002
#define GLU_POINT 100010
#define GLU_LINE 100011
#define GLU_FILL 100012
#define GLU_SILHOUETTE 100013
#define GLU_OUTSIDE 100020
#define GLU_INSIDE 100021

/* Tessellator callbacks and contour types */
#define GLU_BEGIN 100100
#define GLU_VERTEX 100101
#define GLU_END 100102
#define GLU_ERROR 100103
/* Registering a callback for this value also makes the tessellator emit separate triangles only,
   since edge flags have no meaning inside fans and strips. */
#define GLU_EDGE_FLAG 100104
#define GLU_CW 100120
#define GLU_CCW 100121
#define GLU_INTERIOR 100122
#define GLU_EXTERIOR 100123
#define GLU_UNKNOWN 100124

/* Tessellator errors: 100150 + n */
#define GLU_TESS_ERROR1 100151
#define GLU_TESS_ERROR2 100152
#define GLU_TESS_ERROR3 100153
#define GLU_TESS_ERROR4 100154
#define GLU_TESS_ERROR5 100155
#define GLU_TESS_ERROR6 100156
#define GLU_TESS_ERROR7 100157
#define GLU_TESS_ERROR8 100158
#define GLU_TESS_ERROR9 100159

/* NURBS properties and display modes */
#define GLU_AUTO_LOAD_MATRIX 100200
/* Property values travel as GLfloat, so booleans and enums are passed as floats too. With this one
   off, the caller must supply matrices through gluLoadSamplingMatrices. */
#define GLU_CULLING 100201
#define GLU_PARAMETRIC_TOLERANCE 100202
#define GLU_SAMPLING_TOLERANCE 100203
#define GLU_DISPLAY_MODE 100204
/* Trim curve points have two floats (u, v) here and three (u, v, w) with GLU_MAP1_TRIM_3, so the
   type decides how far each point is read. */
#define GLU_MAP1_TRIM_2 100210
#define GLU_MAP1_TRIM_3 100211
#define GLU_OUTLINE_POLYGON 100240
#define GLU_OUTLINE_PATCH 100241

/* NURBS errors: 100250 + n */
#define GLU_NURBS_ERROR1 100251
#define GLU_NURBS_ERROR2 100252
#define GLU_NURBS_ERROR3 100253
#define GLU_NURBS_ERROR4 100254
#define GLU_NURBS_ERROR5 100255
#define GLU_NURBS_ERROR6 100256
#define GLU_NURBS_ERROR7 100257
#define GLU_NURBS_ERROR8 100258
#define GLU_NURBS_ERROR9 100259
#define GLU_NURBS_ERROR10 100260
#define GLU_NURBS_ERROR11 100261
#define GLU_NURBS_ERROR12 100262
#define GLU_NURBS_ERROR13 100263
#define GLU_NURBS_ERROR14 100264
#define GLU_NURBS_ERROR15 100265
#define GLU_NURBS_ERROR16 100266
#define GLU_NURBS_ERROR17 100267
#define GLU_NURBS_ERROR18 100268
#define GLU_NURBS_ERROR19 100269
#define GLU_NURBS_ERROR20 100270
#define GLU_NURBS_ERROR21 100271
#define GLU_NURBS_ERROR22 100272
#define GLU_NURBS_ERROR23 100273
#define GLU_NURBS_ERROR24 100274
#define GLU_NURBS_ERROR25 100275
#define GLU_NURBS_ERROR26 100276
#define GLU_NURBS_ERROR27 100277
#define GLU_NURBS_ERROR28 100278
#define GLU_NURBS_ERROR29 100279
#define GLU_NURBS_ERROR30 100280
#define GLU_NURBS_ERROR31 100281
#define GLU_NURBS_ERROR32 100282
#define GLU_NURBS_ERROR33 100283
#define GLU_NURBS_ERROR34 100284
#define GLU_NURBS_ERROR35 100285
#define GLU_NURBS_ERROR36 100286
#define GLU_NURBS_ERROR37 100287

/* The three handle structs stay incomplete here, so callers can hold pointers but cannot allocate,
   copy or look inside the objects. */
typedef struct GLUquadricObj GLUquadricObj;
typedef struct GLUtriangulatorObj GLUtriangulatorObj;
typedef struct GLUnurbsObj GLUnurbsObj;

GLAPI const GLubyte *gluErrorString(GLenum errorCode);

/* Returns 0 on success and an error code otherwise, which gluErrorString can turn into text. */
GLAPI int gluScaleImage(GLenum format, GLint widthin, GLint heightin, GLenum typein, const void *datain,
                        GLint widthout, GLint heightout, GLenum typeout, void *dataout);
GLAPI int gluBuild1DMipmaps(GLenum target, GLint components, GLint width, GLenum format, GLenum type,
                            const void *data);
GLAPI int gluBuild2DMipmaps(GLenum target, GLint components, GLint width, GLint height, GLenum format,
                            GLenum type, const void *data);

GLAPI GLUquadricObj *gluNewQuadric(void);
GLAPI void gluDeleteQuadric(GLUquadricObj *state);
GLAPI void gluQuadricNormals(GLUquadricObj *quadObject, GLenum normals);
GLAPI void gluQuadricTexture(GLUquadricObj *quadObject, GLboolean textureCoords);
GLAPI void gluQuadricOrientation(GLUquadricObj *quadObject, GLenum orientation);
GLAPI void gluQuadricDrawStyle(GLUquadricObj *quadObject, GLenum drawStyle);
GLAPI void gluCylinder(GLUquadricObj *qobj, GLdouble baseRadius, GLdouble topRadius, GLdouble height,
                       GLint slices, GLint stacks);
GLAPI void gluDisk(GLUquadricObj *qobj, GLdouble innerRadius, GLdouble outerRadius, GLint slices, GLint loops);
/* Angles are in degrees, measured from the +y axis towards +x: a start of 0 with a sweep of 90
   covers the quarter between those axes. */
GLAPI void gluPartialDisk(GLUquadricObj *qobj, GLdouble innerRadius, GLdouble outerRadius, GLint slices,
                          GLint loops, GLdouble startAngle, GLdouble sweepAngle);
GLAPI void gluSphere(GLUquadricObj *qobj, GLdouble radius, GLint slices, GLint stacks);
GLAPI void gluQuadricCallback(GLUquadricObj *qobj, GLenum which, void (*fn)(void));

GLAPI GLUtriangulatorObj *gluNewTess(void);
/* The real callback signature depends on which, so callers cast to void (*)(void); a function of
   the wrong type is not caught by the compiler. */
GLAPI void gluTessCallback(GLUtriangulatorObj *tobj, GLenum which, void (*fn)(void));
GLAPI void gluDeleteTess(GLUtriangulatorObj *tobj);
GLAPI void gluBeginPolygon(GLUtriangulatorObj *tobj);
GLAPI void gluEndPolygon(GLUtriangulatorObj *tobj);
GLAPI void gluNextContour(GLUtriangulatorObj *tobj, GLenum type);
/* The data pointer comes back through the vertex callback, possibly as late as gluEndPolygon, so
   what it points to must stay valid until then. */
GLAPI void gluTessVertex(GLUtriangulatorObj *tobj, GLdouble v[3], void *data);

GLAPI GLUnurbsObj *gluNewNurbsRenderer(void);
GLAPI void gluDeleteNurbsRenderer(GLUnurbsObj *nobj);
GLAPI void gluBeginSurface(GLUnurbsObj *nobj);
GLAPI void gluBeginCurve(GLUnurbsObj *nobj);
GLAPI void gluEndCurve(GLUnurbsObj *nobj);
GLAPI void gluEndSurface(GLUnurbsObj *nobj);
GLAPI void gluBeginTrim(GLUnurbsObj *nobj);
GLAPI void gluEndTrim(GLUnurbsObj *nobj);
GLAPI void gluPwlCurve(GLUnurbsObj *nobj, GLint count, GLfloat *array, GLint stride, GLenum type);
/* The knot count is the number of control points plus the order: a cubic curve (order 4) with 4
   control points needs 8 knots. Strides count floats, not bytes. */
GLAPI void gluNurbsCurve(GLUnurbsObj *nobj, GLint nknots, GLfloat *knot, GLint stride, GLfloat *ctlarray,
                         GLint order, GLenum type);
/* The same rule holds per direction, so the control net has (sknot_count - sorder) by (tknot_count
   - torder) points. */
GLAPI void gluNurbsSurface(GLUnurbsObj *nobj, GLint sknot_count, GLfloat *sknot, GLint tknot_count,
                           GLfloat *tknot, GLint s_stride, GLint t_stride, GLfloat *ctlarray, GLint sorder,
                           GLint torder, GLenum type);
GLAPI void gluLoadSamplingMatrices(GLUnurbsObj *nobj, const GLfloat modelMatrix[16],
                                   const GLfloat projMatrix[16], const GLint viewport[4]);
GLAPI void gluNurbsProperty(GLUnurbsObj *nobj, GLenum property, GLfloat value);
GLAPI void gluGetNurbsProperty(GLUnurbsObj *nobj, GLenum property, GLfloat *value);
GLAPI void gluNurbsCallback(GLUnurbsObj *nobj, GLenum which, void (*fn)(void));

#ifdef __cplusplus
}
#endif

#endif /* KRVGL_GLU_H */
