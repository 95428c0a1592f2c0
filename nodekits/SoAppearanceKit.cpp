/*
 * Declares the catalog of a kit whose seven appearance parts all hang directly from the kit
 * itself, and leaves all other behaviour to SoBaseKit.
 */
#include "SoAppearanceKit.h"

SO_KIT_SOURCE(SoAppearanceKit);

void SoAppearanceKit::initClass() { SO_KIT_INIT_CLASS(SoAppearanceKit, SoBaseKit, "AppearanceKit"); }

SoAppearanceKit::SoAppearanceKit() {
  SO_KIT_CONSTRUCTOR(SoAppearanceKit);
  // Each entry is null by default, has "this" as parent, names no right sibling and is public. All
  // entries must precede SO_KIT_INIT_INSTANCE.
  SO_KIT_ADD_CATALOG_ENTRY(lightModel, "SoLightModel", "SoLightModel", TRUE, "this", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(environment, "SoEnvironment", "SoEnvironment", TRUE, "this", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(drawStyle, "SoDrawStyle", "SoDrawStyle", TRUE, "this", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(material, "SoMaterial", "SoMaterial", TRUE, "this", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(complexity, "SoComplexity", "SoComplexity", TRUE, "this", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(texture2, "SoTexture2", "SoTexture2", TRUE, "this", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(font, "SoFont", "SoFont", TRUE, "this", "", TRUE);
  SO_KIT_INIT_INSTANCE();
}

SoAppearanceKit::~SoAppearanceKit() {}
