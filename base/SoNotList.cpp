/*
 * Links notification records from newest to oldest and prints that chain. The list stores pointers
 * only, so the records must outlive its use.
 */
#include "SoNotList.h"

#include "SoBase.h"
#include "SoNode.h"

void SoNotList::append(SoNotRec *rec) {
  rec->setPrevious(lastRec);
  lastRec = rec;
  if (firstRec == nullptr) firstRec = rec;
  // Once set, this stays: later node records do not replace the first one.
  if (firstRecAtNode == nullptr && rec->getBase() != nullptr && rec->getBase()->isOfType(SoNode::getClassTypeId()))
    firstRecAtNode = rec;
}

void SoNotList::print(FILE *fp) const {
  if (lastRec == nullptr) {
    fprintf(fp, "SoNotList: NULL list\n");
    return;
  }
  fprintf(fp, "SoNotList:\n");
  for (const SoNotRec *rec = lastRec; rec != nullptr; rec = rec->getPrevious()) {
    rec->print(fp);
    // The oldest record has no source to announce.
    if (rec != firstRec) fprintf(fp, "    ... Was notified from:\n");
  }
  fprintf(fp, "\tfirstAtNode = %p, lastField = %p\n", static_cast<const void *>(firstRecAtNode),
          static_cast<const void *>(lastField));
}
