#include "SoNodeKit.h"

#include "SoAppearanceKit.h"
#include "SoBaseKit.h"
#include "SoCameraKit.h"
#include "SoDB.h"
#include "SoLightKit.h"
#include "SoNode.h"
#include "SoNodeKitDetail.h"
#include "SoNodeKitListPart.h"
#include "SoNodekitCatalog.h"
#include "SoSceneKit.h"
#include "SoShapeKit.h"
#include "SoType.h"
#include "SoWrapperKit.h"

SbBool SoNodeKit::initialized = FALSE;

void SoNodeKit::init() {
  if (initialized) return;
  SoDB::init();
  SoNodekitCatalog::initClass();
  SoNodeKitListPart::initClass();
  SoBaseKit::initClass();
  SoAppearanceKit::initClass();
  SoSeparatorKit::initClass();
  SoWrapperKit::initClass();
  SoShapeKit::initClass();
  SoLightKit::initClass();
  SoCameraKit::initClass();
  SoSceneKit::initClass();
  SoNodeKitDetail::initClass();
  initialized = TRUE;
}
