// The frames-per-second overlay shown with GLIMMORA_STATS: a small text in
// the lower left corner of the shown viewer's overlay planes, written by
// the frame-rate governor while the user moves.
#include <GL/gl.h>

#include "SoCallback.h"
#include "SoFont.h"
#include "SoGLRenderAction.h"
#include "SoOrthographicCamera.h"
#include "SoText2.h"
#include "SoXtViewer.h"
#include "FrameGovernor.h"
#include "VrmlSeparator.h"
#include "VrmlViewer.h"

int FrameGovernor::displayStats = 0;
VrmlSeparator *FrameGovernor::overlaySceneSep = nullptr;
SoText2 *FrameGovernor::overlayText = nullptr;

namespace {
// The overlay's text is drawn in the corner.
void overlayViewportCB(void *, SoAction *action) {
  if (action->isOfType(SoGLRenderAction::getClassTypeId())) glViewport(0, 0, 40, 40);
}
}  // namespace

void FrameGovernor::addOverlayScene() {
  if (!displayStats) return;
  if (overlaySceneSep == nullptr) {
    overlaySceneSep = new VrmlSeparator;
    overlaySceneSep->setName("overlaySceneSep");
    overlaySceneSep->ref();
    SoCallback *viewport = new SoCallback;
    viewport->setCallback(overlayViewportCB, nullptr);
    overlaySceneSep->addChild(viewport);
    overlaySceneSep->addChild(new SoOrthographicCamera);
    SoFont *font = new SoFont;
    font->size = 18.0f;
    font->name = "Helvetica";
    overlaySceneSep->addChild(font);
    overlayText = new SoText2;
    overlayText->justification = SoText2::LEFT;
    overlayText->string.setValue("");
    overlaySceneSep->addChild(overlayText);
  }
  SoXtViewer *shown = window.getCurrentViewer();
  if (shown == nullptr) return;
  const SbColor white(1.0f, 1.0f, 1.0f);
  shown->setOverlayColorMap(1, 1, &white);
  shown->setOverlaySceneGraph(overlaySceneSep);
}
