#ifndef GLIMMORA_SOV1CUSTOMNODE_H
#define GLIMMORA_SOV1CUSTOMNODE_H

#include "SoMFName.h"
#include "SoMFString.h"
#include "SoUpgrader.h"

// A node written as a custom node: its class names pick the upgrader that
// does the work, its field texts and custom data set that upgrader up.
class SoV1CustomNode : public SoUpgrader {
  SO_NODE_HEADER(SoV1CustomNode);

 public:
  SoV1CustomNode();

  SoMFName className;
  SoMFString fields;
  SoMFString customData;

  SoNode *createNewNode() override;
  SbBool upgrade(SoInput *in, const SbName &refName, SoBase *&result) override;

  // Interprets the index-th custom data for the upgrader doing the work.
  virtual void interpretCustomData(SoV1CustomNode *upgrader, int index) const;
  // Finishes the new node made by the working upgrader.
  virtual void setUpNewNode(SoNode *newNode);

 protected:
  ~SoV1CustomNode() override;
};

#endif
