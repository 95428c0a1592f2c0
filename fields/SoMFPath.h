#ifndef GLIMMORA_SOMFPATH_H
#define GLIMMORA_SOMFPATH_H

#include "SoSubField.h"

class SoNode;
class SoPath;

// A field holding any number of paths (NULL entries allowed); each entry
// holds its own reference to its path and its own auditor entry on it.
class SoMFPath : public SoMField {
  SO_MFIELD_OBJECT_HEADER(SoMFPath, SoPath);

 public:
  // Passes on only the notifications that concern one of the paths.
  void notify(SoNotList *list) override;

 private:
  SoNode **heads = nullptr;  // per entry, the head node audited for it
};

#endif
