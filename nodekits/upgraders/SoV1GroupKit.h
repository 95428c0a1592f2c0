#ifndef GLIMMORA_SOV1GROUPKIT_H
#define GLIMMORA_SOV1GROUPKIT_H

#include "SoV1BaseKit.h"

// Upgrader of the old "GroupKit" (and, through its subclasses, of the
// old wrapper and shape kits).
class SoV1GroupKit : public SoV1BaseKit {
  SO_V1_KIT_HEADER(SoV1GroupKit);

 public:
  // Moves the parts by name, then gives the new kit's "texture2Transform"
  // the texture transform its old appearance kit's texture carried.
  void setUpNewNode(SoNode *newNode) override;
};

#endif
