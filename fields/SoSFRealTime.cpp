/*
 * Switches the database's real-time sensor according to whether an enabled field connection audits
 * this field.
 */
#include "SoSFRealTime.h"

#include "SoDB.h"
#include "SoNotRec.h"

void SoSFRealTime::connectionStatusChanged() {
  const SoAuditorList &list = getAuditors();
  // The container, when there is one, is the first auditor.
  int first = (list.getLength() > 0 && list.getType(0) == SoNotRec::CONTAINER) ? 1 : 0;
  // One enabled reader is enough: with a container, a disabled field and an enabled field as
  // auditors, the loop starts at 1, passes the disabled one and turns the sensor on at 2.
  for (int i = first; i < list.getLength(); i++) {
    if (list.getType(i) != SoNotRec::FIELD) continue;
    if (static_cast<const SoField *>(list.getObject(i))->isConnectionEnabled()) {
      SoDB::enableRealTimeSensor(TRUE);
      return;
    }
  }
  SoDB::enableRealTimeSensor(FALSE);
}
