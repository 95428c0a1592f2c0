#ifndef GLIMMORA_WWWINLINE_H
#define GLIMMORA_WWWINLINE_H

#include "SbString.h"
#include "SoBaseList.h"
#include "SoSFString.h"
#include "SoSFVec3f.h"
#include "SoSubNode.h"

#include <vector>

class SoChildList;
class WWWInline;

// Hands the fetched world's root to its inline (called by whoever fetched).
typedef void WWWInlineDataReadyCB(WWWInline *node, SoNode *data);
// Asks for the world at url; dataReady is to be called later with the
// node and the fetched root (never on a failed fetch).
typedef void WWWInlineFetchURLCB(const SbString &url, void *userData, WWWInline *node, WWWInlineDataReadyCB *dataReady);

// A node whose children are another world, named by URL and asked for only
// when a render (or a bounding box with no size to go on) first reaches
// it. Until the data arrives it draws nothing, or a grey wire box when the
// world gave bboxSize. Only its fields are written, never the children.
class WWWInline : public SoNode {
  SO_NODE_HEADER(WWWInline);

 public:
  WWWInline();

  SoSFString name;
  SoSFVec3f bboxCenter;
  SoSFVec3f bboxSize;

  // The absolute URL that is fetched (set by whoever read the world).
  SbString expandedURL;
  // Set when the world that names this inline came from a server: then its
  // world is never read from a local file.
  SbBool namedByServer = FALSE;

  static void setFetchURLCallBack(WWWInlineFetchURLCB *cb, void *data);
  static WWWInlineDataReadyCB dataReadyCB;
  // While flag is set, arriving data is held back; clearing it attaches
  // what was held, in arrival order.
  static void deferAddingDataToScene(int flag);
  // Drops held data without attaching it.
  static void clearDeferredDataList();
  // How many inlines hold data back.
  static int getNumDeferred() { return deferredList.getLength(); }

  void requestChildrenFromURL();
  void setChildData(SoNode *data);
  // A copy of the loaded children in a group, or NULL.
  SoNode *copyChildren() const;

  SbBool isRequested() const { return childrenRequested != 0; }
  SbBool isLoaded() const { return childrenLoaded != 0; }
  // How many fetched worlds lie between this inline and the world on
  // display (0: in the world itself).
  int getNestingDepth() const { return nestingDepth; }
  // Inlines deeper than this in fetched data are never requested.
  static constexpr int MAX_NESTING_DEPTH = 16;
  // The URLs of the inlines whose fetched data holds this one, outermost
  // first (empty in the world itself). An inline naming one of them would
  // fetch a world already on its way down and is never requested.
  const std::vector<SbString> &getEnclosingURLs() const { return enclosingURLs; }

  SoChildList *getChildren() const override { return children; }

  void doAction(SoAction *action) override;
  void callback(SoCallbackAction *action) override;
  void GLRender(SoGLRenderAction *action) override;
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;
  void handleEvent(SoHandleEventAction *action) override;
  void pick(SoPickAction *action) override;
  void search(SoSearchAction *action) override;
  virtual void doActionOnKidsOrBox(SoAction *action);
  virtual void searchNoChildren(SoSearchAction *action);

  static int deferAddition;
  // While set, no inline asks for its world (a world being prepared off
  // the screen: its inlines ask once it is shown).
  static int holdRequests;

 protected:
  ~WWWInline() override;

 private:
  void buildPlaceholder();

  static WWWInlineFetchURLCB *fetchURLcb;
  static void *fetchURLdata;
  static SoBaseList deferredList;

  SoChildList *children = nullptr;
  int childrenRequested = 0;
  int childrenLoaded = 0;
  int nestingDepth = 0;
  std::vector<SbString> enclosingURLs;
  SoNode *deferredData = nullptr;
};

#endif
