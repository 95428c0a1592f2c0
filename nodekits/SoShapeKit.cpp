/*
 * Extends the separator kit with the property nodes a shape needs and the shape itself. Parts
 * naming childList as right sibling go before that list, and those with an empty one go at the end
 * of their parent. After its own parts table is built, the constructor calls watchTopSeparator so
 * that the caching fields keep reaching the top separator.
 */
#include "SoShapeKit.h"

SO_KIT_SOURCE(SoShapeKit);

void SoShapeKit::initClass() { SO_KIT_INIT_CLASS(SoShapeKit, SoSeparatorKit, "ShapeKit"); }

SoShapeKit::SoShapeKit() {
  SO_KIT_CONSTRUCTOR(SoShapeKit);
  SO_KIT_ADD_CATALOG_ENTRY(materialBinding, "SoMaterialBinding", "SoMaterialBinding", TRUE, "topSeparator", "childList",
                           TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(normalBinding, "SoNormalBinding", "SoNormalBinding", TRUE, "topSeparator", "childList",
                           TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(textureCoordinateBinding, "SoTextureCoordinateBinding", "SoTextureCoordinateBinding", TRUE,
                           "topSeparator", "childList", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(shapeHints, "SoShapeHints", "SoShapeHints", TRUE, "topSeparator", "childList", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(coordinate3, "SoCoordinate3", "SoCoordinate3", TRUE, "topSeparator", "childList", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(coordinate4, "SoCoordinate4", "SoCoordinate4", TRUE, "topSeparator", "childList", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(normal, "SoNormal", "SoNormal", TRUE, "topSeparator", "childList", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(textureCoordinate2, "SoTextureCoordinate2", "SoTextureCoordinate2", TRUE, "topSeparator",
                           "childList", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(textureCoordinateFunction, "SoTextureCoordinateFunction", "SoTextureCoordinateDefault", TRUE,
                           "topSeparator", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(profileCoordinate2, "SoProfileCoordinate2", "SoProfileCoordinate2", TRUE, "topSeparator",
                           "childList", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(profileCoordinate3, "SoProfileCoordinate3", "SoProfileCoordinate3", TRUE, "topSeparator",
                           "childList", TRUE);
  SO_KIT_ADD_CATALOG_LIST_ENTRY(profileList, "SoGroup", TRUE, "topSeparator", "childList", "SoProfile", TRUE);
  // Placed after childList, so it moves only this kit's shape and not the child kits.
  SO_KIT_ADD_CATALOG_ENTRY(localTransform, "SoTransform", "SoTransform", TRUE, "topSeparator", "", TRUE);
  SO_KIT_ADD_CATALOG_ENTRY(shapeSeparator, "SoSeparator", "SoSeparator", TRUE, "topSeparator", "", TRUE);
  // The one part added here that is not null by default: a new kit gets a SoCube, and with it the
  // shapeSeparator and topSeparator above it. SoShape is abstract, so the default type must be a
  // concrete class.
  SO_KIT_ADD_CATALOG_ENTRY(shape, "SoShape", "SoCube", FALSE, "shapeSeparator", "", TRUE);
  SO_KIT_INIT_INSTANCE();
  // The rebuilt parts table quietened the top separator field again.
  watchTopSeparator();
}

SoShapeKit::~SoShapeKit() {}

void SoShapeKit::setDefaultOnNonWritingFields() {
  // A field flagged as default is not written; the parent's version does the same for
  // topSeparator.
  shapeSeparator.setDefault(TRUE);
  SoSeparatorKit::setDefaultOnNonWritingFields();
}
