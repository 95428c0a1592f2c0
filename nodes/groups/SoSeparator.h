#ifndef GLIMMORA_SOSEPARATOR_H
#define GLIMMORA_SOSEPARATOR_H

#include "SoGroup.h"

// The group that keeps what its children put into the traversal state
// from reaching the nodes after it. A lone separator read from a file is
// what the database hands back as the scene.
class SoSeparator : public SoGroup {
 public:
  SoSeparator();
  // Room for nChildren children.
  explicit SoSeparator(int nChildren);

  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  static void *createInstance() { return new SoSeparator; }

  // The state after a separator is the state before it.
  SbBool affectsState() const override { return FALSE; }

 protected:
  ~SoSeparator() override;

 private:
  static SoType classTypeId;
};

#endif
