#ifndef GLIMMORA_SOV1SEPARATOR_H
#define GLIMMORA_SOV1SEPARATOR_H

#include "SoUpgrader.h"

// Old Separator (with its old render-culling fields gone): becomes a
// separator with the same children.
class SoV1Separator : public SoUpgrader {
  SO_NODE_HEADER(SoV1Separator);

 public:
  SoV1Separator();

  SoNode *createNewNode() override;

 protected:
  ~SoV1Separator() override;
};

#endif
