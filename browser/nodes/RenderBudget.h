#ifndef GLIMMORA_RENDERBUDGET_H
#define GLIMMORA_RENDERBUDGET_H

#include "SbBasic.h"

class SoGLRenderAction;

// The time budget of a render of the world (WorldBudgets::kRenderSeconds
// of processor time) and the detail the world is drawn at. One render is
// timed at a time: the program has one thread, and the governor starts the
// budget when a render of the world begins.
class RenderBudget {
 public:
  // Detail levels, fullest first. Below full detail the world is drawn at
  // the lowest complexity without textures, then as lines, then as points
  // (these overrides win over the world's own nodes).
  enum Detail { FULL_DETAIL, LOW_COMPLEXITY, LINES, POINTS };
  static constexpr int LOWEST_DETAIL = POINTS;

  // The budget runs from now.
  static void start();
  // Whether the processor time since start() has passed the budget. The
  // processor clock is read only when a coarse wall clock has moved on
  // (every few milliseconds), so this is cheap enough to ask at every node
  // and every few vertices.
  static SbBool isSpent();
  // A render action's abort callback: ABORT once the budget is spent.
  static int abortCB(void *data);

  // The detail of the renders to come (set by the viewer that draws).
  static void setDetail(int level);
  static int getDetail() { return detail; }
  // Gives the render the overrides of the current detail (nothing at full
  // detail); called at the start of the world's render.
  static void applyDetail(SoGLRenderAction *action);

  // Who says that a world could not be drawn even at the lowest detail.
  typedef void NotDrawnCB(void *data);
  static void setNotDrawnCallback(NotDrawnCB *cb, void *data);
  static void notDrawn();

 private:
  static int detail;
};

#endif
