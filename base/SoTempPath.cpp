/*
 * Switches auditing and node references off before any node can be added.
 */
#include "SoTempPath.h"

SoTempPath::SoTempPath(int approxLength) : SoFullPath(approxLength) {
  auditPath(FALSE);
  nodes.addReferences(FALSE);
}
