#include "ManipSupport.h"

#include "SoAction.h"
#include "SoBaseKit.h"
#include "SoChildList.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGroup.h"
#include "SoPath.h"

namespace manip_support {

SbBool findSite(const SoPath *path, SbBool (*nodeOk)(const SoNode *, const void *), const void *data, Site &site) {
  site = Site();
  if (path == nullptr || path->getFullLength() == 0) return FALSE;
  const int full = path->getFullLength();
  SoNode *tail = path->getNode(full - 1);
  if (!nodeOk(tail, data)) return FALSE;
  site.tail = tail;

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
  action->resetCenter();
}

void collectChildCentres(SoGetBoundingBoxAction *action, SoChildList *children, SbVec3f &sum, int &count) {
  const int last = lastChildToVisit(action, children);
  for (int i = 0; i <= last; i++) {
    children->traverse(action, i);
    collectCentre(action, sum, count);
  }
}

void setAverageCentre(SoGetBoundingBoxAction *action, const SbVec3f &sum, int count) {
  if (count <= 0) return;
  const float scale = static_cast<float>(1.0 / static_cast<double>(count));
  action->setCenter(sum * scale, FALSE);
}

}  // namespace manip_support
