#ifndef GLIMMORA_SOSELECTION_H
#define GLIMMORA_SOSELECTION_H

#include <vector>

#include "SoPathList.h"
#include "SoSeparator.h"
#include "SoSubNode.h"

class SoCallbackList;
class SoPath;
class SoPickedPoint;
class SoSearchAction;
class SoSelection;

typedef void SoSelectionPathCB(void *userData, SoPath *path);
typedef void SoSelectionClassCB(void *userData, SoSelection *sel);
// May replace the picked path by another (or NULL for none).
typedef SoPath *SoSelectionPickCB(void *userData, const SoPickedPoint *pick);

// A separator that keeps a list of selected paths below it (each starting
// at this node) and changes it when the user clicks with the first mouse
// button on geometry under it: SINGLE replaces the selection by the
// clicked object, TOGGLE adds or removes it, SHIFT toggles with the Shift
// key held and replaces without it. Applications select and deselect by
// path or node and hear of every change through callbacks.
class SoSelection : public SoSeparator {
  SO_NODE_HEADER(SoSelection);

 public:
  enum Policy { SINGLE = 0, TOGGLE = 1, SHIFT = 2 };

  SoSelection();
  explicit SoSelection(int nChildren);

  SoSFEnum policy;

  // A path that does not run through this node to something below it
  // changes nothing; the selection keeps the part from this node on.
  void select(const SoPath *path);
  // The first occurrence of the node below this one.
  void select(SoNode *node);
  // Out-of-range indices do nothing.
  void deselect(int which);
  void deselect(const SoPath *path);
  void deselect(SoNode *node);
  void toggle(const SoPath *path);
  void toggle(SoNode *node);
  void deselectAll();
  SbBool isSelected(const SoPath *path) const;
  SbBool isSelected(SoNode *node) const;
  int getNumSelected() const { return selectionList.getLength(); }
  const SoPathList *getList() const { return &selectionList; }
  // NULL for an index outside the list.
  SoPath *getPath(int index) const;
  SoPath *operator[](int i) const { return getPath(i); }

  // Called with each path added to / removed from the list.
  void addSelectionCallback(SoSelectionPathCB *f, void *userData = nullptr);
  void removeSelectionCallback(SoSelectionPathCB *f, void *userData = nullptr);
  void addDeselectionCallback(SoSelectionPathCB *f, void *userData = nullptr);
  void removeDeselectionCallback(SoSelectionPathCB *f, void *userData = nullptr);
  // Called around the change a click makes.
  void addStartCallback(SoSelectionClassCB *f, void *userData = nullptr);
  void removeStartCallback(SoSelectionClassCB *f, void *userData = nullptr);
  void addFinishCallback(SoSelectionClassCB *f, void *userData = nullptr);
  void removeFinishCallback(SoSelectionClassCB *f, void *userData = nullptr);
  // Called after every single change of the list.
  void addChangeCallback(SoSelectionClassCB *f, void *userData = nullptr);
  void removeChangeCallback(SoSelectionClassCB *f, void *userData = nullptr);

  // f may replace the path a click picked; with callOnlyIfSelectable it is
  // asked only about picks that run through this node.
  void setPickFilterCallback(SoSelectionPickCB *f, void *userData = nullptr, SbBool callOnlyIfSelectable = TRUE);

  // The children see the event first; a click of button 1 then changes the
  // selection by the policy.
  void handleEvent(SoHandleEventAction *action) override;

 protected:
  ~SoSelection() override;

  void invokeSelectionPolicy(SoPath *path, SbBool shiftDown);
  void performSingleSelection(SoPath *path);
  void performToggleSelection(SoPath *path);
  // A new, unreferenced copy of the path from this node on; NULL when the
  // path does not run through this node.
  SoPath *copyFromThis(const SoPath *path) const;
  void addPath(SoPath *path);
  void removePath(int which);
  // The index of a selected path equal to the part of path from this
  // node on, or -1.
  int findPath(const SoPath *path) const;

  SoPathList selectionList;
  SoCallbackList *selCBList = nullptr;
  SoCallbackList *deselCBList = nullptr;
  SoCallbackList *startCBList = nullptr;
  SoCallbackList *finishCBList = nullptr;
  SoCallbackList *changeCBList = nullptr;
  SoSelectionPickCB *pickCBFunc = nullptr;
  void *pickCBData = nullptr;
  SbBool callPickCBOnlyIfSelectable = TRUE;
  SoPath *mouseDownPickPath = nullptr;

  static SoSearchAction *searchAction;

 private:
  void init();
  // The path to the first occurrence of node below this one (at least two
  // nodes long), referenced; NULL when there is none.
  SoPath *searchNode(SoNode *node) const;

  // An application function as a callback list holds it.
  struct Record {
    SoCallbackList *list;
    SoSelectionPathCB *pathFunc;
    SoSelectionClassCB *classFunc;
    void *data;
  };
  std::vector<Record *> records;
  void addRecord(SoCallbackList *&list, SoSelectionPathCB *pf, SoSelectionClassCB *cf, void *data);
  void removeRecord(SoCallbackList *list, SoSelectionPathCB *pf, SoSelectionClassCB *cf, void *data);
  static void invokeRecord(void *record, void *callData);
};

#endif
