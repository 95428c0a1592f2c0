// What the transform and light manipulators share: the place of the node
// they stand in for, and how their hidden dragger child is traversed.
// Internal to the toolkit; not installed.
#ifndef GLIMMORA_MANIPSUPPORT_H
#define GLIMMORA_MANIPSUPPORT_H

#include "SbString.h"
#include "SbVec3f.h"

class SoAction;
class SoBaseKit;
class SoChildList;
class SoGetBoundingBoxAction;
class SoGetMatrixAction;
class SoGroup;
class SoNode;
class SoPath;

namespace manip_support {

// Where the node at a path's (full) tail lives: as a named part of the
// last node kit on the path, or as a child of the group before it.
struct Site {
  SoNode *tail = nullptr;
  SoBaseKit *kit = nullptr;  // set for the kit case
  SbString partName;
  SoGroup *group = nullptr;  // set for the group case
};

// Fills site for a path whose full tail passes nodeOk; FALSE (site
// unusable) when the path is empty, the tail fails the test, or the tail
// is neither a named kit part nor a child of a group.
SbBool findSite(const SoPath *path, SbBool (*nodeOk)(const SoNode *, const void *), const void *data, Site &site);

// Replaces site.group's child site.tail by node (which the group then
// references) at the child's index.
void replaceInGroup(const Site &site, SoNode *node);

// The last hidden child an action visits: for a path that goes on below
// the manipulator the last child it goes on through, else the last child;
// -1 when there is none to visit.
int lastChildToVisit(SoAction *action, const SoChildList *children);

// Visits the hidden children up to lastChildToVisit.
void traverseHidden(SoAction *action, SoChildList *children);

// Collects the centre that each of the hidden children up to
// lastChildToVisit sets (each visited alone, the centre reset after each).
void collectChildCentres(SoGetBoundingBoxAction *action, SoChildList *children, SbVec3f &sum, int &count);
// Adds the action's centre, when set, to sum and resets it.
void collectCentre(SoGetBoundingBoxAction *action, SbVec3f &sum, int &count);
// Sets the average of the collected centres, already in result space.
void setAverageCentre(SoGetBoundingBoxAction *action, const SbVec3f &sum, int count);

}  // namespace manip_support

#endif
