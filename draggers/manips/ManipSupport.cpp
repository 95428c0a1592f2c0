/*
 * Shared helpers that let a light manipulator take the place of a plain light in a scene and hand
 * the place back, while a dragger hidden in its child list does the interaction. Both replacements
 * first find how the path's tail is held, as a kit part or a group child, then copy field values
 * before swapping the nodes. The traversal helpers run actions over the hidden children, stopping
 * at the child on the action's path when there is one. The rest tie dragger and light together:
 * callbacks, sensors, colour and direction.
 */
#include "ManipSupport.h"

#include "SbMatrix.h"
#include "SbRotation.h"
#include "SoAction.h"
#include "SoBaseKit.h"
#include "SoChildList.h"
#include "SoDragger.h"
#include "SoFieldSensor.h"
#include "SoMaterial.h"
#include "SoGetMatrixAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGroup.h"
#include "SoLight.h"
#include "SoPath.h"
#include "quickSensor.h"

namespace manip_support {

// Fills site with either a kit and part name or a parent group, never both. On FALSE the caller
// must not use it, since tail may already be set.
SbBool findSite(const SoPath *path, SbBool (*nodeOk)(const SoNode *, const void *), const void *data, Site &site) {
  site = Site();
  if (path == nullptr || path->getFullLength() == 0) return FALSE;
  const int full = path->getFullLength();
  SoNode *tail = path->getNode(full - 1);
  if (!nodeOk(tail, data)) return FALSE;
  site.tail = tail;

  // The public length stops before hidden children, so a kit as public tail means the real tail
  // may be one of its inner parts.
  const int publicLength = path->getLength();
  SoNode *publicTail = publicLength > 0 ? path->getNode(publicLength - 1) : nullptr;
  if (publicTail != nullptr && publicTail->isOfType(SoBaseKit::getClassTypeId())) {
    // The last kit on the path before its tail owns the tail as a part.
    for (int i = full - 2; i >= 0; i--) {
      SoNode *n = path->getNode(i);
      if (!n->isOfType(SoBaseKit::getClassTypeId())) continue;
      SoBaseKit *kit = static_cast<SoBaseKit *>(n);
      SbString name = kit->getPartString(tail);
      if (name.getLength() > 0) {
        site.kit = kit;
        site.partName = name;
        return TRUE;
      }
      // Only the nearest kit is asked. If it doesn't name the tail as a part, the direct parent
      // must be a group.
      break;
    }
  }
  if (full < 2) return FALSE;
  SoNode *parent = path->getNode(full - 2);
  if (!parent->isOfType(SoGroup::getClassTypeId())) return FALSE;
  site.group = static_cast<SoGroup *>(parent);
  return TRUE;
}

void replaceInGroup(const Site &site, SoNode *node) {
  site.group->replaceChild(site.group->findChild(site.tail), node);
}

SoDragger *draggerOf(const SoChildList *children) {
  if (children->getLength() == 0) return nullptr;
  SoNode *child = (*children)[0];
  return child != nullptr && child->isOfType(SoDragger::getClassTypeId()) ? static_cast<SoDragger *>(child) : nullptr;
}

void swapDragger(void *manip, SoChildList *children, SoDragger *newDragger, void (*sync)(void *, SoSensor *),
                 void (*changed)(void *, SoDragger *)) {
  // Held first, so that passing in the dragger already installed doesn't destroy it when it is
  // removed from the list below.
  if (newDragger != nullptr) newDragger->ref();
  SoDragger *old = draggerOf(children);
  if (old != nullptr) {
    old->removeValueChangedCallback(changed, manip);
    children->remove(0);
  }
  if (newDragger == nullptr) return;
  if (children->getLength() > 0)
    children->set(0, newDragger);
  else
    children->append(newDragger);
  // Synchronised before the callback is added, so changes made to the dragger here are not
  // reported back through it.
  sync(manip, nullptr);
  newDragger->addValueChangedCallback(changed, manip);
  newDragger->unrefNoDelete();
}

namespace {
SbBool isNode(const SoNode *node, const void *wanted) { return node == wanted; }
// Derived types match too, so the data pointer must refer to a live SoType for the length of the
// search.
SbBool isOfType(const SoNode *node, const void *type) { return node->isOfType(*static_cast<const SoType *>(type)); }
}  // namespace

SbBool putBackPlainNode(const SoNode *manip, SoPath *path, SoNode *replacement, SoType plainType,
                        void (*transfer)(const SoNode *from, SoNode *to)) {
  Site site;
  if (!findSite(path, &isNode, manip, site)) return FALSE;
  // A caller that passes no replacement gets a fresh node of the plain type.
  if (replacement == nullptr) replacement = static_cast<SoNode *>(plainType.createInstance());
  if (replacement == nullptr) return FALSE;
  replacement->ref();
  transfer(manip, replacement);
  if (site.kit != nullptr)
    site.kit->setPart(SbName(site.partName.getString()), replacement);
  else
    replaceInGroup(site, replacement);
  // Gives up the temporary reference without deleting the node, which now belongs to its new
  // parent.
  replacement->unrefNoDelete();
  return TRUE;
}

SbBool replaceLight(SoNode *manip, SoPath *path, SoType lightType, void (*transfer)(const SoNode *from, SoNode *to)) {
  Site site;
  if (!findSite(path, &isOfType, &lightType, site)) return FALSE;
  if (site.kit != nullptr) {
    const SbName part(site.partName.getString());
    // TRUE makes the part if it is missing, so there is a light to copy values from before the
    // manipulator takes its place.
    SoNode *old = site.kit->getPart(part, TRUE);
    if (old == nullptr || !old->isOfType(lightType)) return FALSE;
    transfer(old, manip);
    site.kit->setPart(part, manip);
    return TRUE;
  }
  manip->ref();
  transfer(site.tail, manip);
  replaceInGroup(site, manip);
  manip->unrefNoDelete();
  return TRUE;
}

// With a path through this node, children 0 up to the one on the path are visited, since earlier
// siblings may affect the matrix: a last index of 2 visits 0, 1 and 2. Off the path all are
// visited; otherwise none.
void lightGetMatrix(SoGetMatrixAction *action, SoChildList *children) {
  int numIndices = 0;
  const int *indices = nullptr;
  switch (action->getPathCode(numIndices, indices)) {
    case SoAction::PATH_IN:
      if (numIndices > 0) children->traverse(action, 0, indices[numIndices - 1]);
      break;
    case SoAction::PATH_OFF:
      children->traverse(action);
      break;
    default:
      break;
  }
}

void lightGetBoundingBox(SoGetBoundingBoxAction *action, SoChildList *children) {
  SbVec3f sum(0, 0, 0);
  int count = 0;
  collectChildCentres(action, children, sum, count);
  setAverageCentre(action, sum, count);
}

void showLightColor(SoDragger *dragger, const SbColor &color) {
  SoNode *node = dragger->getPart("material", TRUE);
  if (node == nullptr || !node->isOfType(SoMaterial::getClassTypeId())) return;
  SoMaterial *material = static_cast<SoMaterial *>(node);
  // Half goes to diffuse and half to emissive, so a white light gives 0.5 grey in both.
  const SbColor half = color * 0.5f;
  material->diffuseColor.setValue(half);
  material->emissiveColor.setValue(half);
}

// Turns the default direction, down negative z. No rotation gives (0, 0, -1), and a quarter turn
// about +y gives (-1, 0, 0).
SbVec3f lightDirection(const SbRotation &rotation) {
  SbMatrix turn;
  turn.setRotate(rotation);
  SbVec3f dir;
  turn.multDirMatrix(SbVec3f(0, 0, -1), dir);
  return dir;
}

// Writes only values that differ, so equal fields send no notification. Fields particular to one
// kind of light are left to the caller.
void copyLightFields(const SoLight *from, SoLight *to) {
  if (to->on.getValue() != from->on.getValue()) to->on = from->on.getValue();
  if (to->intensity.getValue() != from->intensity.getValue()) to->intensity = from->intensity.getValue();
  if (to->color.getValue() != from->color.getValue()) to->color = from->color.getValue();
}

SoFieldSensor *newFieldSensor(void (*f)(void *, SoSensor *), void *manip, SoField *field) {
  SoFieldSensor *sensor = newQuickSensor(f, manip);
  sensor->attach(field);
  return sensor;
}

// Returns -1 when there is nothing to visit, which an empty list also yields.
int lastChildToVisit(SoAction *action, const SoChildList *children) {
  int numIndices = 0;
  const int *indices = nullptr;
  if (action->getPathCode(numIndices, indices) == SoAction::PATH_IN)
    return numIndices > 0 ? indices[numIndices - 1] : -1;
  return children->getLength() - 1;
}

void traverseHidden(SoAction *action, SoChildList *children) {
  const int last = lastChildToVisit(action, children);
  if (last >= 0) children->traverse(action, 0, last);
}

void collectCentre(SoGetBoundingBoxAction *action, SbVec3f &sum, int &count) {
  if (!action->isCenterSet()) return;
  sum += action->getCenter();
  count++;
  // Cleared so that the next child's centre isn't mistaken for this one, or counted twice.
  action->resetCenter();
}

void collectChildCentres(SoGetBoundingBoxAction *action, SoChildList *children, SbVec3f &sum, int &count) {
  const int last = lastChildToVisit(action, children);
  for (int i = 0; i <= last; i++) {
    children->traverse(action, i);
    collectCentre(action, sum, count);
  }
}

// Centres (0, 0, 0) and (2, 0, 0) average to (1, 0, 0). With none collected, the action's centre
// stays unset.
void setAverageCentre(SoGetBoundingBoxAction *action, const SbVec3f &sum, int count) {
  if (count <= 0) return;
  const float scale = static_cast<float>(1.0 / static_cast<double>(count));
  // FALSE because the collected centres have already been transformed by the action.
  action->setCenter(sum * scale, FALSE);
}

}  // namespace manip_support
