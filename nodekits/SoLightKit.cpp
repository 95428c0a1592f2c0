/*
 * Declares a kit whose transform places a light and an optional icon, with the light still
 * reaching later nodes.
 */
#include "SoLightKit.h"

SO_KIT_SOURCE(SoLightKit);

void SoLightKit::initClass() { SO_KIT_INIT_CLASS(SoLightKit, SoBaseKit, "LightKit"); }

SoLightKit::SoLightKit() {
  SO_KIT_CONSTRUCTOR(SoLightKit);
  SO_KIT_ADD_CATALOG_ENTRY(transformGroup, "SoTransformSeparator", "SoTransformSeparator", TRUE, "this", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(transform, "SoTransform", "SoTransform", TRUE, "transformGroup", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(light, "SoLight", "SoDirectionalLight", FALSE, "transformGroup", "", TRUE);
  // A full separator confines the icon's state, such as materials, which the transform separator
  // would let through.
  SO_KIT_ADD_CATALOG_ENTRY(iconSeparator, "SoSeparator", "SoSeparator", TRUE, "transformGroup", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(icon, "SoNode", "SoCube", TRUE, "iconSeparator", "", TRUE);
  SO_KIT_INIT_INSTANCE();
}

SoLightKit::~SoLightKit() {}
