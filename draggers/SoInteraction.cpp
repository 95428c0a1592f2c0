#include "SoInteraction.h"

#include "SoAntiSquish.h"
#include "SoBoxHighlightRenderAction.h"
#include "SoCenterballManip.h"
#include "SoDB.h"
#include "SoDirectionalLightManip.h"
#include "SoDragger.h"
#include "SoGLRenderAction.h"
#include "SoHandleBoxManip.h"
#include "SoJackManip.h"
#include "SoLineHighlightRenderAction.h"
#include "SoNode.h"
#include "SoNodeKit.h"
#include "SoPointLightManip.h"
#include "SoSelection.h"
#include "SoSpotLightManip.h"
#include "SoSurroundScale.h"
#include "SoTabBoxManip.h"
#include "SoTrackballManip.h"
#include "SoTransformBoxManip.h"
#include "SoTransformManip.h"

SbBool SoInteraction::initialized = FALSE;

namespace {
// The interaction node classes in their fixed order. Those whose code is
// not part of the program register under their names as stand-ins, as
// the toolkit's own node classes do.
struct InteractionClass {
  const char *name;
  const char *parent;
  SbBool concrete;
  void (*initClass)() = nullptr;  // NULL: not built, registered as a stand-in
};

const InteractionClass beforeKits[] = {
    {"AntiSquish", "Transformation", TRUE, SoAntiSquish::initClass},
    {"SurroundScale", "Transformation", TRUE, SoSurroundScale::initClass},
};

// Registered only once the node kits are: their parents are kits.
const InteractionClass kitClasses[] = {
    {"InteractionKit", "BaseKit", TRUE, SoInteractionKit::initClass},
    // The dragger base and, in their fixed order, the concrete draggers.
    {"Dragger", "InteractionKit", TRUE, SoDragger::initClasses},
};

const InteractionClass afterKits[] = {
    {"TransformManip", "Transform", TRUE, SoTransformManip::initClass},
    {"CenterballManip", "TransformManip", TRUE, SoCenterballManip::initClass},
    {"HandleBoxManip", "TransformManip", TRUE, SoHandleBoxManip::initClass},
    {"JackManip", "TransformManip", TRUE, SoJackManip::initClass},
    {"TabBoxManip", "TransformManip", TRUE, SoTabBoxManip::initClass},
    {"TrackballManip", "TransformManip", TRUE, SoTrackballManip::initClass},
    {"TransformBoxManip", "TransformManip", TRUE, SoTransformBoxManip::initClass},
    {"PointLightManip", "PointLight", TRUE, SoPointLightManip::initClass},
    {"DirectionalLightManip", "DirectionalLight", TRUE, SoDirectionalLightManip::initClass},
    {"SpotLightManip", "SpotLight", TRUE, SoSpotLightManip::initClass},
    {"Selection", "Separator", TRUE, SoSelection::initClass},
};

template <size_t N>
void registerAll(const InteractionClass (&classes)[N]) {
  for (const InteractionClass &c : classes) {
    if (!SoType::fromRegisteredName(c.name).isBad()) continue;
    if (c.initClass != nullptr)
      c.initClass();
    else
      SoNode::registerPlaceholder(c.name, c.parent, c.concrete);
  }
}
}  // namespace

void SoInteraction::init() {
  if (initialized) return;
  SoDB::init();
  SoNodeKit::init();
  registerAll(beforeKits);
  if (!SoType::fromRegisteredName("BaseKit").isBad()) registerAll(kitClasses);
  registerAll(afterKits);
  if (SoBoxHighlightRenderAction::getClassTypeId().isBad()) SoBoxHighlightRenderAction::initClass();
  if (SoLineHighlightRenderAction::getClassTypeId().isBad()) SoLineHighlightRenderAction::initClass();
  initialized = TRUE;
}
