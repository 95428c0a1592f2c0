#ifndef GLIMMORA_VRMLSEPARATOR_H
#define GLIMMORA_VRMLSEPARATOR_H

#include "SoSeparator.h"

// The browser's separator. It takes over the type "Separator", so every
// separator read from a world is one. It culls slab by slab (telling its
// descendants which clip-space slabs they need not test again), suspends
// render caching while a highlight forces the emissive colour, and lets ray
// picks into its children only where the browser asked for it.
class VrmlSeparator : public SoSeparator {
 public:
  VrmlSeparator();
  explicit VrmlSeparator(int nChildren);

  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  static void *createInstance() { return new VrmlSeparator; }
  static const SoFieldData **getFieldDataPtr() { return SoSeparator::getFieldDataPtr(); }

  void GLRender(SoGLRenderAction *action) override;
  // A world being prepared inside a read that runs in slices pauses with
  // the read between separators: a bounding box or a callback pass over a
  // large world takes many turns, none long (SoReadBudget::mayPause; any
  // other traversal does not pause).
  void getBoundingBox(SoGetBoundingBoxAction *action) override;
  void callback(SoCallbackAction *action) override;
  void rayPick(SoRayPickAction *action) override;
  SbBool cullTest(SoGLRenderAction *action) override;

  // Replaces the render-cache list by a new empty one.
  void deleteCacheList();

  // 1 lets ray picks enter the children.
  int pickable = 0;

  // Bits 0..2: the x, y and z clip slabs still to be tested by the node
  // being rendered.
  static int cullBits;
  // When not 0, every separator lets ray picks through.
  static int forcePickTraversal;

 protected:
  ~VrmlSeparator() override;

 private:
  static SoType classTypeId;
};

#endif
