/*
 * Evaluates curve segments point by point through a linked list of maps. For each segment,
 * bgnmap1f clears the enable flags, map1f hands over control points and enable switches a map on.
 * mapgrid1f must set the parameter step before mapmesh1f walks it, sending each parameter to the
 * whole list, where only defined and enabled maps respond.
 */
#include "_SoNurbsCurveEvaluator.h"

#include <GL/gl.h>

void _SoNurbsCurveMap::evalcoord1f(float u) {
  if (!defined || !enabled) {
    return;
  }
  float value[5], deriv[5], deriv2[5];
  evaluator.init(static_cast<int>(order), static_cast<int>(stride), u, u1, u2);
  for (int c = 0; c < ncoords; c++) {
    // Coordinates are interleaved: points + c starts at coordinate c, and stride leads to the same
    // coordinate of the next control point.
    evaluator.evaluate(points + c, &value[c], &deriv[c], &deriv2[c]);
  }
  domain(&u);
  // The position goes out last, so a subclass already has both derivatives when point is called.
  uuderiv(deriv2);
  uderiv(deriv);
  point(value);
}

_SoNurbsCurveEvaluator::~_SoNurbsCurveEvaluator() {
  while (maps) {
    _SoNurbsCurveMap *m = maps;
    maps = m->next;
    delete m;
  }
}

void _SoNurbsCurveEvaluator::addMap(_SoNurbsCurveMap *map) {
  map->next = maps;
  maps = map;
}

_SoNurbsCurveMap *_SoNurbsCurveEvaluator::typeToMap(long type) const {
  for (_SoNurbsCurveMap *m = maps; m; m = m->next) {
    if (m->isType(type)) {
      return m;
    }
  }
  return nullptr;
}

void _SoNurbsCurveEvaluator::enable(long type) {
  if (_SoNurbsCurveMap *m = typeToMap(type)) {
    m->enabled = 1;
  }
}

void _SoNurbsCurveEvaluator::disable(long type) {
  if (_SoNurbsCurveMap *m = typeToMap(type)) {
    m->enabled = 0;
  }
}

void _SoNurbsCurveEvaluator::bgnmap1f(long) {
  for (_SoNurbsCurveMap *m = maps; m; m = m->next) {
    // Definitions survive this, but a map yields no points until it is enabled again.
    m->enabled = 0;
  }
}

void _SoNurbsCurveEvaluator::endmap1f() { bgnmap1f(0); }

void _SoNurbsCurveEvaluator::map1f(long type, float u1, float u2, long stride, long order, float *pts) {
  _SoNurbsCurveMap *m = typeToMap(type);
  if (!m) {
    return;
  }
  // Segments beyond the evaluator's order are never evaluated.
  if (order < 1 || order > _SoNurbsIsocurveEvaluator::MAX_ORDER || !pts) {
    m->defined = 0;
    return;
  }
  m->u1 = u1;
  m->u2 = u2;
  m->stride = stride;
  m->order = order;
  // Only the pointer is kept, so the array must stay valid while this segment is evaluated.
  m->points = pts;
  m->defined = 1;
}

void _SoNurbsCurveEvaluator::mapgrid1f(long n, float u1, float u2) {
  u0 = u1;
  // With n = 4 over 0 to 1, du is 0.25, and mapmesh1f from 0 to 4 evaluates five points, the last
  // at 1.
  du = (u2 - u1) / static_cast<float>(n);
}

void _SoNurbsCurveEvaluator::mapmesh1f(long, long from, long to) {
  bgnline();
  for (long i = from; i <= to; i++) {
    evalcoord1f(0, u0 + static_cast<float>(i) * du);
  }
  endline();
}

void _SoNurbsCurveEvaluator::evalcoord1f(long, float u) {
  for (_SoNurbsCurveMap *m = maps; m; m = m->next) {
    m->evalcoord1f(u);
  }
}

void _SoNurbsCurveEvaluator::bgnline() {
  if (drawsGL) {
    glBegin(GL_LINE_STRIP);
  }
  for (_SoNurbsCurveMap *m = maps; m; m = m->next) {
    m->startNewLine();
  }
}

void _SoNurbsCurveEvaluator::endline() {
  if (drawsGL) {
    glEnd();
  }
}
