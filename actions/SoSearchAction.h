#ifndef GLIMMORA_SOSEARCHACTION_H
#define GLIMMORA_SOSEARCHACTION_H

#include "SoSubAction.h"

// Finds nodes in a scene by node, name or type.
class SoSearchAction : public SoAction {
  SO_ACTION_HEADER(SoSearchAction)

 public:
  SoSearchAction();
  ~SoSearchAction() override;

  static void initClass();
};

#endif
