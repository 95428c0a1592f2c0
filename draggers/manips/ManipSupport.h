// What the transform and light manipulators share: the place of the node
// they stand in for, and how their hidden dragger child is traversed.
// Internal to the toolkit; not installed.
#ifndef GLIMMORA_MANIPSUPPORT_H
#define GLIMMORA_MANIPSUPPORT_H

#include "SbString.h"
#include "SoType.h"
#include "SbVec3f.h"

class SbColor;
class SbRotation;
class SoLight;
class SoAction;
class SoField;
class SoFieldSensor;
class SoDragger;
class SoSensor;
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

// The hidden child 0 when it is a dragger.
SoDragger *draggerOf(const SoChildList *children);

// Gives the hidden children a new dragger (NULL: none): the old one loses
// the manipulator's value-changed callback, the new one is synchronised
// with the fields (sync with no sensor) before it gets that callback. The
// dragger held now may be passed again: it stays alive.
void swapDragger(void *manip, SoChildList *children, SoDragger *newDragger, void (*sync)(void *, SoSensor *),
                 void (*changed)(void *, SoDragger *));

// Puts replacement (a new node of plainType when NULL, made only once the
// checks pass) in the place of manip at the path's tail, after transfer
// has given it manip's values; FALSE, changing nothing, when the path does
// not end at manip as a named kit part or a group's child.
SbBool putBackPlainNode(const SoNode *manip, SoPath *path, SoNode *replacement, SoType plainType,
                        void (*transfer)(const SoNode *from, SoNode *to));

// What a light manipulator does in the place of the light at the path's
// tail: transfer the light's values into it, then take the light's place
// (as a kit part or a group's child). FALSE, changing nothing, when the
// tail is not of lightType or has no such place.
SbBool replaceLight(SoNode *manip, SoPath *path, SoType lightType, void (*transfer)(const SoNode *from, SoNode *to));

// A light manipulator's matrix traversal: the dragger only, a light
// adds no matrix.
void lightGetMatrix(SoGetMatrixAction *action, SoChildList *children);
// A light manipulator's bounds: the dragger's, centred on the average of
// the centres it sets.
void lightGetBoundingBox(SoGetBoundingBoxAction *action, SoChildList *children);

// The dragger's "material" part (made if needed) shows a light's colour
// at half strength, as diffuse and emissive colour.
void showLightColor(SoDragger *dragger, const SbColor &color);
// The direction a light dragger's rotation gives the light: (0, 0, -1)
// turned by it.
SbVec3f lightDirection(const SbRotation &rotation);
// Copies on, intensity and colour where they differ.
void copyLightFields(const SoLight *from, SoLight *to);
// A new sensor of priority 0 calling f with manip, attached to field.
SoFieldSensor *newFieldSensor(void (*f)(void *, SoSensor *), void *manip, SoField *field);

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
