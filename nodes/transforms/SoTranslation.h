/*
 * Declares a transformation node holding one vector, with doAction serving the traversals routed
 * by its base class and getMatrix serving matrix collection.
 */
#ifndef GLIMMORA_SOTRANSLATION_H
#define GLIMMORA_SOTRANSLATION_H

#include "SoSFVec3f.h"
#include "SoTransformation.h"

// Moves what follows by a vector.
class SoTranslation : public SoTransformation {
  SO_NODE_HEADER(SoTranslation);

 public:
  SoTranslation();

  SoSFVec3f translation;

  void doAction(SoAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;

 protected:
  ~SoTranslation() override;
};

#endif
