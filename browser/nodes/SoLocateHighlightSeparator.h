#ifndef GLIMMORA_SOLOCATEHIGHLIGHTSEPARATOR_H
#define GLIMMORA_SOLOCATEHIGHLIGHTSEPARATOR_H

#include <utility>
#include <vector>

#include "SbColor.h"
#include "VrmlSeparator.h"

class SoHandleEventAction;
class SoPath;
class SoLocateHighlightSeparator;

typedef void SoLocateHighlightCB(void *data, SoLocateHighlightSeparator *node);

// A separator that lights its children up while the cursor is over them.
// One node at a time is highlighted, process-wide. A change is drawn at
// once: the node's path is rendered again into the front buffer of the
// window the cursor entered last (among the GL widgets that have drawn
// such a node), with the emissive colour forced.
class SoLocateHighlightSeparator : public VrmlSeparator {
 public:
  SoLocateHighlightSeparator();

  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  static void *createInstance() { return new SoLocateHighlightSeparator; }
  static const SoFieldData **getFieldDataPtr() { return VrmlSeparator::getFieldDataPtr(); }

  void GLRender(SoGLRenderAction *action) override;
  void handleEvent(SoHandleEventAction *action) override;
  // The cursor left the window: the highlight goes off. The action may be
  // NULL (a leave seen by the window's parent widget).
  virtual void windowLeave(SoHandleEventAction *action);

  // TRUE when this node, reached along the action's current path, is the
  // highlighted one.
  SbBool isHighlighted(SoAction *action) const;

  static void turnOffCurrentHighlight();
  // The cursor left the parent of a window: windowLeave on the highlighted
  // node, if any. (A grab of the pointer, whose leave event says so, is no
  // leave: the highlight stays.)
  static void leaveCurrentHighlight();
  static void redrawCurrentHighlight();
  static void addPostOverdrawCB(SoLocateHighlightCB *cb, void *data);
  static void removePostOverdrawCB(SoLocateHighlightCB *cb, void *data);

  static int forceHighlight;
  static int disableHighlight;
  static SbColor emissiveColor;

 protected:
  ~SoLocateHighlightSeparator() override;
  // Renders the path again at once with the highlight on or off.
  void overdraw(SoHandleEventAction *action, SbBool on);

 private:
  static void overdrawPath(SoLocateHighlightSeparator *node, SoPath *path);
  // Notes the GL window being drawn in (its widget, the widget's parent
  // and the GLX context) for later overdraws.
  static void registerCurrentWindow();

  static SoType classTypeId;
  static SoPath *currentHighlightPath;
  static std::vector<std::pair<SoLocateHighlightCB *, void *>> *cbList;

  int overdrawing = 0;
  SoGLRenderAction *overdrawAction = nullptr;
};

#endif
