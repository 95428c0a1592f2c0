#ifndef GLIMMORA_SOCLIPPLANEELEMENT_H
#define GLIMMORA_SOCLIPPLANEELEMENT_H

#include "SbMatrix.h"
#include "SbPlane.h"
#include "SoAccumulatedElement.h"

// The clipping planes active at a depth: those inherited from the level
// below (shared), then those added at this level (owned).
class SoClipPlaneElement : public SoAccumulatedElement {
  SO_ELEMENT_HEADER(SoClipPlaneElement)

  void init(SoState *state) override;
  void push(SoState *state) override;
  void pop(SoState *state, const SoElement *prevTopElement) override;

  // Adds a plane given in the node's object space.
  static void add(SoState *state, SoNode *node, const SbPlane &plane);
  static const SoClipPlaneElement *getInstance(SoState *state);
  int getNum() const { return planes.getLength(); }
  // The plane in object space, or taken into world space by the model
  // matrix current when it was added.
  const SbPlane &get(int index, SbBool inWorldSpace = TRUE) const;

 protected:
  struct PlaneRecord {
    SbPlane objPlane;
    mutable SbPlane worldPlane;
    SbMatrix objToWorld;
  };
  virtual void addToElt(const SbPlane &plane, const SbMatrix &modelMatrix);
  const PlaneRecord *record(int i) const { return static_cast<const PlaneRecord *>(planes.get(i)); }

  SbPList planes;
  int startIndex;

 private:
  void deleteOwnPlanes();
};

#endif
