#include "SoGLRenderAction.h"

SO_ACTION_SOURCE(SoGLRenderAction);

void SoGLRenderAction::initClass() {
  SO_ACTION_INIT_CLASS(SoGLRenderAction, SoAction);
  enabledElements->enable("SoGLPolygonStippleElement");
  enabledElements->enable("SoGLRenderPassElement");
  enabledElements->enable("SoViewportRegionElement");
}

SoGLRenderAction::SoGLRenderAction(const SbViewportRegion &viewportRegion) : vpRegion(viewportRegion) {
  SO_ACTION_CONSTRUCTOR(SoGLRenderAction);
}

SoGLRenderAction::~SoGLRenderAction() {}
