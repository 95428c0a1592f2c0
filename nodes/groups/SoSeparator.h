#ifndef GLIMMORA_SOSEPARATOR_H
#define GLIMMORA_SOSEPARATOR_H

#include "SoGroup.h"
#include "SoSFEnum.h"
#include "SoSubNode.h"

class SoBoundingBoxCache;
class SoGLCacheList;

// The group that keeps what its children put into the traversal state
// from reaching the nodes after it. It keeps display-list render caches
// and a bounding-box cache of its subgraph, and may skip the subgraph when
// it lies outside the view volume or off the pick ray. A lone separator
// read from a file is what the database hands back as the scene.
class SoSeparator : public SoGroup {
  SO_NODE_HEADER(SoSeparator);

 public:
  enum CacheEnabled { OFF = 0, ON = 1, AUTO = 2 };

  SoSeparator();
  // Room for nChildren children.
  explicit SoSeparator(int nChildren);

  SoSFEnum renderCaching;
  SoSFEnum boundingBoxCaching;
  SoSFEnum renderCulling;
  SoSFEnum pickCulling;

  // How many render caches separators built from now on keep (a negative
  // count means none).
  static void setNumRenderCaches(int howMany);
  static int getNumRenderCaches() { return numRenderCaches; }

  // The state after a separator is the state before it.
  SbBool affectsState() const override { return FALSE; }

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;
  void handleEvent(SoHandleEventAction *action) override;
  void rayPick(SoRayPickAction *action) override;
  void search(SoSearchAction *action) override;

  // Drops the bounding-box cache and invalidates the render caches.
  void notify(SoNotList *list) override;

  // TRUE when the subgraph's box lies outside the state's cull volume.
  virtual SbBool cullTest(SoGLRenderAction *action);

 protected:
  ~SoSeparator() override;
  SbBool readInstance(SoInput *in, unsigned short flags) override;

  // How an action passes the separator: not at all (off its path), to the
  // children up to lastChild (on its path), or to all children.
  enum TraversalCode { NONE, PATH_CHILDREN, ALL_CHILDREN };
  static TraversalCode getTraversalCode(SoAction *action, int &lastChild);
  // Push, children (all, or up to lastChild), pop.
  void traverseInside(SoAction *action, TraversalCode code, int lastChild);

  SoBoundingBoxCache *bboxCache = nullptr;
  // Made by the first render, with room for the number of render caches
  // there was when the separator was built: renders take it through
  // getCacheList.
  SoGLCacheList *cacheList = nullptr;
  SoGLCacheList *getCacheList();

 private:
  void init();

  int cachesWhenBuilt = 0;

  static int numRenderCaches;
};

#endif
