/*
 * Holds a path together with its audited head node, and filters notifications so that only those
 * about the path go on to SoField::notify.
 */
#include "SoSFPath.h"

#include "SoFieldObjects.h"
#include "SoNotList.h"
#include "SoPath.h"

SO_FIELD_TYPE_SOURCE(SoSFPath, SoSField)
SO_SFIELD_OBJECT_VALUE_SOURCE(SoSFPath, SoPath)

void SoSFPath::setVal(SoPath *newValue) { SoFieldObjects::holdPath(this, value, head, newValue); }

void SoSFPath::notify(SoNotList *list) {
  if (value == nullptr) return;
  const SoBase *changed = list->getFirstRec()->getBase();
  // Relevance is settled before followHead updates the audited head, and followHead runs even when
  // the notification is then dropped.
  SbBool relevant = changed == value || value->isRelevantNotification(list);
  SoFieldObjects::followHead(this, value, head);
  if (relevant) SoField::notify(list);
}
