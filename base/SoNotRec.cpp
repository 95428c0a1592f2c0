/*
 * Prints one notification record on a line, with its object's type and name when it has an object.
 */
#include "SoNotRec.h"

#include "SoBase.h"

void SoNotRec::print(FILE *fp) const {
  static const char *const typeNames[] = {"CONTAINER", "PARENT", "SENSOR", "FIELD", "ENGINE"};
  int t = static_cast<int>(type);
  // The range test guards the array index, so typeNames must stay in the order of the enum.
  const char *typeName = (t >= 0 && t <= 4) ? typeNames[t] : "UNSET";
  fprintf(fp, "\tSoNotRec @%p: type %s, base %p", static_cast<const void *>(this), typeName,
          static_cast<const void *>(base));
  if (base != nullptr) {
    fprintf(fp, " (type %s, \"%s\")", base->getTypeId().getName().getString(), base->getName().getString());
  }
  fprintf(fp, "\n");
}
