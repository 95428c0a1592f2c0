#ifndef GLIMMORA_SOCALLBACKACTION_H
#define GLIMMORA_SOCALLBACKACTION_H

#include "SoSubAction.h"

// Traverses a scene for the application: callbacks before and after nodes
// of chosen types, and for every triangle, segment and point a shape
// generates.
class SoCallbackAction : public SoAction {
  SO_ACTION_HEADER(SoCallbackAction)

 public:
  SoCallbackAction();
  ~SoCallbackAction() override;

  static void initClass();
};

#endif
