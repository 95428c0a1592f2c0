// Texts of the NURBS renderer's error numbers 0 to 37 (GLU code 100250 + n).
#ifndef GLIMMORA_GLU_NURBS_NURBSERRORS_H
#define GLIMMORA_GLU_NURBS_NURBSERRORS_H

#include <GL/gl.h>

extern const char *const __glNurbsErrors[38];

// The text of error number n (0 to 37); null for any other number.
const GLubyte *__glNURBSErrorString(int n);

#endif
