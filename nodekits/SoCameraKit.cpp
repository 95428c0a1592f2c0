/*
 * Declares a kit whose catalog nests a transform and a camera under one group.
 */
#include "SoCameraKit.h"

SO_KIT_SOURCE(SoCameraKit);

void SoCameraKit::initClass() { SO_KIT_INIT_CLASS(SoCameraKit, SoBaseKit, "CameraKit"); }

SoCameraKit::SoCameraKit() {
  SO_KIT_CONSTRUCTOR(SoCameraKit);
  SO_KIT_ADD_CATALOG_ENTRY(transformGroup, "SoTransformSeparator", "SoTransformSeparator", TRUE, "this", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(transform, "SoTransform", "SoTransform", TRUE, "transformGroup", "", TRUE);
  // SoCamera is abstract, so a concrete class is named for the camera built by default.
  SO_KIT_ADD_CATALOG_ENTRY(camera, "SoCamera", "SoPerspectiveCamera", FALSE, "transformGroup", "", TRUE);
  SO_KIT_INIT_INSTANCE();
}

SoCameraKit::~SoCameraKit() {}
