#ifndef GLIMMORA_SONOTLIST_H
#define GLIMMORA_SONOTLIST_H

#include <cstdio>

#include "SbBasic.h"
#include "SoNotRec.h"

class SoField;

// The way a change took from its source to the receiver: records linked
// from the newest back to the first. Copies share the records.
class SoNotList {
 public:
  SoNotList() : firstRec(nullptr), lastRec(nullptr), firstRecAtNode(nullptr), lastField(nullptr) {}
  SoNotList(const SoNotList &l) = default;
  SoNotList &operator=(const SoNotList &l) = default;

  void append(SoNotRec *rec);
  // Appends a record for a field's container; the field becomes the last
  // field. As append(rec), whose test for a node this record is made first
  // anyway (every field change starts here: inline).
  void append(SoNotRec *rec, SoField *field) {
    rec->setPrevious(lastRec);
    lastRec = rec;
    if (firstRec == nullptr) firstRec = rec;
    lastField = field;
    firstRecAtNode = rec;
  }

  // Sets the type of the last record.
  void setLastType(SoNotRec::Type t) { lastRec->setType(t); }

  SoNotRec *getFirstRec() const { return firstRec; }
  SoNotRec *getLastRec() const { return lastRec; }
  SoNotRec *getFirstRecAtNode() const { return firstRecAtNode; }
  SoField *getLastField() const { return lastField; }

  // Cleared for deliveries to fields.
  void setFirstRecAtNode(SoNotRec *rec) { firstRecAtNode = rec; }
  void setLastField(SoField *f) { lastField = f; }

  void print(FILE *fp = stdout) const;

 private:
  SoNotRec *firstRec;
  SoNotRec *lastRec;
  SoNotRec *firstRecAtNode;
  SoField *lastField;
};

#endif
