#ifndef GLIMMORA_SOSFPATH_H
#define GLIMMORA_SOSFPATH_H

#include "SoSubField.h"

class SoNode;
class SoPath;

// A field holding one path (or NULL). The field keeps the path alive with
// a reference and audits it and its head node; of the changes below the
// head only those that concern the path reach the field's container.
class SoSFPath : public SoSField {
  SO_SFIELD_OBJECT_HEADER(SoSFPath, SoPath);

 public:
  // Passes on only the notifications that concern the path, and keeps
  // the audited head right when the path gets a new head.
  void notify(SoNotList *list) override;

 private:
  SoNode *head = nullptr;  // the head node audited for value
};

#endif
