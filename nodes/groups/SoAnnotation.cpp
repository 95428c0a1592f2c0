/*
 * Splits rendering in two: the main traversal only queues a path to this node, and the later pass
 * over delayed paths draws it.
 */
#include "SoAnnotation.h"

#include <GL/gl.h>

#include "SoCacheElement.h"
#include "SoGLRenderAction.h"
#include "SoPath.h"

SO_NODE_SOURCE(SoAnnotation);

void SoAnnotation::initClass() { SO_NODE_INIT_CLASS(SoAnnotation, SoSeparator, "Annotation"); }

SoAnnotation::SoAnnotation() {
  SO_NODE_CONSTRUCTOR(SoAnnotation);
  isBuiltIn = TRUE;
}

SoAnnotation::~SoAnnotation() {}

void SoAnnotation::GLRender(SoGLRenderAction *action) {
  if (action->isRenderingDelayedPaths()) {
    const GLboolean depthWasOn = glIsEnabled(GL_DEPTH_TEST);
    if (depthWasOn) glDisable(GL_DEPTH_TEST);
    SoSeparator::GLRender(action);
    if (depthWasOn) glEnable(GL_DEPTH_TEST);
  } else {
    // A cache around this node would hold nothing of it: it draws later.
    SoCacheElement::invalidate(action->getState());
    // The current path changes as traversal goes on, so the queue needs its own copy.
    action->addDelayedPath(action->getCurPath()->copy());
  }
}
