#ifndef GLIMMORA_SOV1LAYERGROUP_H
#define GLIMMORA_SOV1LAYERGROUP_H

#include "SoUpgrader.h"

// Old LayerGroup: becomes a separator with the same children.
class SoV1LayerGroup : public SoUpgrader {
  SO_NODE_HEADER(SoV1LayerGroup);

 public:
  SoV1LayerGroup();

  SoNode *createNewNode() override;

 protected:
  ~SoV1LayerGroup() override;
};

#endif
