#ifndef GLIMMORA_SOACCUMULATEDELEMENT_H
#define GLIMMORA_SOACCUMULATEDELEMENT_H

#include "SbPList.h"
#include "SoSubElement.h"

// Base of the elements whose value builds up along the traversal (matrices,
// clip planes, profiles): it records the ids of every node that
// contributed, sorted, so that caches can compare values by their sources.
class SoAccumulatedElement : public SoElement {
  SO_ELEMENT_ABSTRACT_HEADER(SoAccumulatedElement)

  // Same contributing nodes in the same order.
  SbBool matches(const SoElement *elt) const override;
  SoElement *copyMatchInfo() const override;
  // Records this instance and, while it only adds to the value below,
  // the instance below too.
  void captureThis(SoState *state) const override;
  // Starts with the contributors of the instance below.
  void push(SoState *state) override;

  int getNumNodeIds() const { return nodeIds.getLength(); }
  uint32_t getNodeId(int i) const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(nodeIds.get(i))); }

 protected:
  SoAccumulatedElement();
  ~SoAccumulatedElement() override;

  void clearNodeIds();
  // Adds the node's id at its sorted place unless present.
  void addNodeId(const SoNode *node);
  // The value now comes from this node alone.
  void setNodeId(const SoNode *node);

  SbPList nodeIds;
  SbBool accumulatesWithParentFlag;
};

#endif
