/*
 * Adds a local transform and a contents separator at the end of topSeparator, in that order, so
 * the transform applies to contents but not to childList.
 */
#include "SoWrapperKit.h"

SO_KIT_SOURCE(SoWrapperKit);

void SoWrapperKit::initClass() { SO_KIT_INIT_CLASS(SoWrapperKit, SoSeparatorKit, "WrapperKit"); }

SoWrapperKit::SoWrapperKit() {
  SO_KIT_CONSTRUCTOR(SoWrapperKit);
  SO_KIT_ADD_CATALOG_ENTRY(localTransform, "SoTransform", "SoTransform", TRUE, "topSeparator", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(contents, "SoSeparator", "SoSeparator", TRUE, "topSeparator", "", TRUE);
  SO_KIT_INIT_INSTANCE();
  // The rebuilt parts table quietened the top separator field again.
  watchTopSeparator();
}

SoWrapperKit::~SoWrapperKit() {}
