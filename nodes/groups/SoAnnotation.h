#ifndef GLIMMORA_SOANNOTATION_H
#define GLIMMORA_SOANNOTATION_H

#include "SoSeparator.h"
#include "SoSubNode.h"

// A separator whose subgraph is drawn after the rest of the scene with
// depth testing off, so that it lies over everything else. Every other
// action treats it as a separator.
class SoAnnotation : public SoSeparator {
  SO_NODE_HEADER(SoAnnotation);

 public:
  SoAnnotation();

  // In the main traversal: only hands its path to the render action to be
  // drawn later (and invalidates the open caches); when the delayed paths
  // are drawn: the separator's rendering without depth test.
  void GLRender(SoGLRenderAction *action) override;

 protected:
  ~SoAnnotation() override;
};

#endif
