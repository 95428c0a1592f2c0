#ifndef GLIMMORA_SOGLRENDERACTION_H
#define GLIMMORA_SOGLRENDERACTION_H

#include <atomic>
#include <cstdint>

#include "SbBox3f.h"
#include "SbVec2f.h"
#include "SbViewportRegion.h"
#include "SoPathList.h"
#include "SoSubAction.h"

class SoGetBoundingBoxAction;

// Renders a scene into the current GL context: in one or more passes
// averaged in the accumulation buffer, with the viewport, update area and
// cache context set for the traversal, optional point and line smoothing,
// one of seven ways of drawing transparent shapes, paths drawn after the
// main traversal, and an abort callback.
class SoGLRenderAction : public SoAction {
  SO_ACTION_HEADER(SoGLRenderAction)

 public:
  enum TransparencyType {
    SCREEN_STIPPLE,
    ADDITIVE,
    DELAYED_ADDITIVE,
    SORTED_ADDITIVE,
    BLENDED,
    DELAYED_BLENDED,
    SORTED_BLENDED
  };
  enum AbortCode { CONTINUE, ABORT, PRUNE, DELAY };
  typedef int AbortCB(void *userData);
  typedef void PassCB(void *userData);

  // With suppressInitialSends, the GL elements do not send their defaults
  // when the state is built (GL keeps what the last render left).
  explicit SoGLRenderAction(const SbViewportRegion &viewportRegion, SbBool suppressInitialSends = FALSE);
  ~SoGLRenderAction() override;

  static void initClass();

  void setViewportRegion(const SbViewportRegion &newRegion) { vpRegion = newRegion; }
  const SbViewportRegion &getViewportRegion() const { return vpRegion; }
  // The part of the window to update, as fractions of the window.
  void setUpdateArea(const SbVec2f &origin, const SbVec2f &size);
  void getUpdateArea(SbVec2f &origin, SbVec2f &size) const;
  void setAbortCallback(AbortCB *func, void *userData) {
    abortCB = func;
    abortData = userData;
  }
  void setTransparencyType(TransparencyType type);
  TransparencyType getTransparencyType() const { return transpType; }
  void setSmoothing(SbBool smooth);
  SbBool isSmoothing() const { return doSmooth; }
  // Below 1, one pass.
  void setNumPasses(int num) { numPasses = num; }
  int getNumPasses() const { return numPasses; }
  void setPassUpdate(SbBool flag) { passUpdate = flag; }
  SbBool isPassUpdate() const { return passUpdate; }
  void setPassCallback(PassCB *func, void *userData) {
    passCB = func;
    passData = userData;
  }
  void setCacheContext(unsigned long context) { cacheCtx = context; }
  unsigned long getCacheContext() const { return cacheCtx; }
  SbBool getSuppressInitialSends() const { return suppressInitialSends; }

  void invalidateState() override;

  int getCurPass() const { return curPass; }
  SbBool isRenderingDelayedPaths() const { return renderingDelPaths; }
  // Called by a shape before it draws: TRUE when it must not draw now
  // (its path was queued to be drawn after the opaque shapes).
  SbBool handleTransparency();
  // Draws the path after the main traversal (the action references it).
  void addDelayedPath(SoPath *path);
  SbBool abortNow() { return hasTerminated() || (abortCB != nullptr && checkAbort()); }
  // Switches GL blending, only when it changes.
  void enableBlending(SbBool enable);
  // The renders begun by any render action so far (a render's passes are
  // one render): what was last used some renders ago is not in use now.
  static uint64_t getRendersBegun() { return rendersBegun.load(std::memory_order_relaxed); }

 protected:
  void beginTraversal(SoNode *node) override;
  // The cache being recorded is dropped (its list ended), and what the
  // render queued goes.
  void traversalAbandoned() override;
  void renderAllPasses(SoNode *node);
  void renderPass(SoNode *node, int pass);
  void renderTransparentObjs();
  // The paths of renderTransparentObjs, drawn (in order of depth, sorted).
  void renderTransparentPaths();
  SbBool checkAbort();

 private:
  // Whether the shape about to draw is transparent, by the state.
  SbBool isShapeTransparent() const;
  // Sends the base material and stipple again at the start of a render.
  void restoreBaseGLState();

  static std::atomic<uint64_t> rendersBegun;
  SbViewportRegion vpRegion;
  SbVec2f updateOrigin, updateSize;
  SbBool suppressInitialSends;
  AbortCB *abortCB;
  void *abortData;
  TransparencyType transpType;
  SbBool doSmooth;
  int numPasses;
  int curPass;
  SbBool passUpdate;
  PassCB *passCB;
  void *passData;
  SbBool renderingTranspObjs;
  SbBool delayObjs;
  SbBool sortObjs;
  SoPathList transpObjPaths;
  SoGetBoundingBoxAction *ba;
  SbBox3f *bboxes;
  int numBBoxes;
  unsigned long cacheCtx;
  SoPathList delayedPaths;
  SbBool renderingDelPaths;
  int whatChanged;
  // The state the last render ran on (compared only, never followed).
  const SoState *renderedState;
};

#endif
