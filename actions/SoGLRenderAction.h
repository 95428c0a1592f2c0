#ifndef GLIMMORA_SOGLRENDERACTION_H
#define GLIMMORA_SOGLRENDERACTION_H

#include "SbViewportRegion.h"
#include "SoSubAction.h"

// Renders a scene into the current GL context.
class SoGLRenderAction : public SoAction {
  SO_ACTION_HEADER(SoGLRenderAction)

 public:
  explicit SoGLRenderAction(const SbViewportRegion &viewportRegion);
  ~SoGLRenderAction() override;

  static void initClass();

  void setViewportRegion(const SbViewportRegion &newRegion) { vpRegion = newRegion; }
  const SbViewportRegion &getViewportRegion() const { return vpRegion; }

 protected:
  SbViewportRegion vpRegion;
};

#endif
