#ifndef GLIMMORA_RENDERBUDGET_H
#define GLIMMORA_RENDERBUDGET_H

#include <vector>

#include "SbBasic.h"

class SoGLRenderAction;
class SoPath;

// The time budget of a render of the world (WorldBudgets::kRenderSeconds
// of processor time) and the detail the world is drawn at. One render is
// timed at a time: the program has one thread, and the governor starts the
// budget when a render of the world begins.
class RenderBudget {
 public:
  // Detail levels, fullest first. Below full detail every face of the
  // world is still drawn: first with the solids at their coarsest and
  // without textures, then as lines, then as points, both without
  // shading (these overrides win over the world's own nodes).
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

  // The processor clock the budget reads, in seconds; NULL (the default)
  // is the thread's own. Tests give one that runs fast.
  typedef double Clock();
  static void setClock(Clock *clock);
  // The clock's reading now (seconds).
  static double clockSeconds();

  // How far the renders at full detail that the budget ended got: whoever
  // ends one notes the path it was ended at; the viewer takes the last as
  // the mark, and asks of each later one whether it got further into the
  // world than the mark (which it then becomes). A render that keeps what
  // it finished (caches, generated normals) gets further each time, until
  // one finishes.
  static void noteEnded(const SoPath *path);
  static void markLastEnded();
  // Whether the render ended last (since start()) got past the mark.
  static SbBool lastEndedFurther() { return endedFurther; }

  // Whether the renders to come give way to the user (tries at full detail
  // from the loop, which nobody waits for): whoever ends renders ends such
  // a one as soon as an event waits, and notes where, as for the budget.
  static void setGivingWay(SbBool on) { givingWay = on; }
  static SbBool isGivingWay() { return givingWay; }

  // Whether the render under way is a picture at rest being finished over
  // turns: it runs on a stack of its own (SideStack), and instead of
  // ending at the budget it pauses once a slice (WorldBudgets::turnMs) has
  // run, to go on where it stopped at the next turn. Stopping: the paused
  // render is resumed only to end (its abort callback answers ABORT).
  static void setFinishing(SbBool on) { finishing = on; }
  static SbBool isFinishing() { return finishing; }
  static void setStopping(SbBool on) { stopping = on; }
  static SbBool isStopping() { return stopping; }
  // The slice runs from now.
  static void startSlice();
  // Whether the slice has run its time (a coarse wall clock: cheap).
  static SbBool isSliceOver();
  // The share of the world a render has got through at path (the node it
  // is at), counted from the level of the world's own children (depth:
  // the length of a path to the world's root); 0..1.
  static double shareAt(const SoPath *path, int depth);
  // The share the picture being finished had got through at its last
  // pause.
  static void noteFinishedShare(double share) { finishedShare = share; }
  static double getFinishedShare() { return finishedShare; }

  // The detail of the renders to come (set by the viewer that draws), and
  // the value of the render caches made at a detail (SoGLRenderCache: the
  // fuller the detail, the more).
  static void setDetail(int level);
  static int cacheValue(int level) { return LOWEST_DETAIL - level; }
  static int getDetail() { return detail; }
  // Gives the render the overrides of the current detail (nothing at full
  // detail); called at the start of the world's render.
  static void applyDetail(SoGLRenderAction *action);

  // Who is told what a shown picture holds: the world at a detail, or not
  // the world at all (drawn is FALSE: it could not be drawn even at the
  // lowest detail, and the window shows its background, or during a
  // motion the last picture); moved: the user has moved since the world
  // was last shown whole (or came), so the lack may be said to be the
  // motion's.
  typedef void ShownCB(void *data, int detail, SbBool drawn, SbBool moved);
  static void setShownCallback(ShownCB *cb, void *data);
  static void shown(int detail, SbBool drawn, SbBool moved);
  // Who is told how far the picture being finished at rest has got: share
  // 0..1, or below 0 when none is being finished (DRAWING_CAPPED: it was
  // given up, past WorldBudgets::kRestingPictureSeconds).
  static constexpr double DRAWING_CAPPED = -2.0;
  typedef void DrawingCB(void *data, double share);
  static void setDrawingCallback(DrawingCB *cb, void *data);
  static void drawing(double share);
  // Who is told that memory ran out while the world was drawn (the render
  // was ended there, and is drawn again at lower detail); NULL: nobody.
  typedef void OutOfMemoryCB(void *data);
  static void setOutOfMemoryCallback(OutOfMemoryCB *cb, void *data);
  // The callback set now, and its data.
  static OutOfMemoryCB *getOutOfMemoryCallback(void *&data);
  static void memoryRanOut();

 private:
  static int detail;
  static SbBool endedFurther;
  static std::vector<int> lastEnd, furthestEnd;
  static SbBool givingWay;
  static SbBool finishing, stopping;
  static double finishedShare;
};

#endif
