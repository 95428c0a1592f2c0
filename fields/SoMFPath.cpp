/*
 * Holds a list of paths and, beside each, the head node audited for it, filtering notifications by
 * path.
 */
#include "SoMFPath.h"

#include "SoFieldObjects.h"
#include "SoNotList.h"
#include "SoPath.h"

SO_FIELD_TYPE_SOURCE(SoMFPath, SoMField)
SO_MFIELD_OBJECT_VALUE_SOURCE(SoMFPath, SoPath)

void SoMFPath::setVal(int index, SoPath *newValue) {
  SoFieldObjects::holdPath(this, values[index], heads[index], newValue);
}

void SoMFPath::allocValues(int newNum) {
  SoFieldObjects::resizePaths(this, values, heads, num, newNum);
  // A negative size counts as zero.
  num = maxNum = newNum > 0 ? newNum : 0;
}

void SoMFPath::notify(SoNotList *list) {
  const SoBase *changed = list->getFirstRec()->getBase();
  for (int i = 0; i < num; i++) {
    SoPath *path = values[i];
    if (path == nullptr) continue;
    if (path != changed && heads[i] != changed) continue;
    // A change to the path itself always counts; for one arriving through its head node, the path
    // decides.
    SbBool relevant = changed == path || path->isRelevantNotification(list);
    SoFieldObjects::followHead(this, path, heads[i]);
    if (relevant) SoField::notify(list);
    return;
  }
}
