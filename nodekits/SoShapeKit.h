#ifndef GLIMMORA_SOSHAPEKIT_H
#define GLIMMORA_SOSHAPEKIT_H

#include "SoSeparatorKit.h"

// A separator kit that also holds bindings, shape hints, coordinates,
// normals, texture coordinates, profiles, a local transform and one shape
// (a cube unless changed).
class SoShapeKit : public SoSeparatorKit {
  SO_KIT_HEADER(SoShapeKit);
  SO_KIT_CATALOG_ENTRY_HEADER(materialBinding);
  SO_KIT_CATALOG_ENTRY_HEADER(normalBinding);
  SO_KIT_CATALOG_ENTRY_HEADER(textureCoordinateBinding);
  SO_KIT_CATALOG_ENTRY_HEADER(shapeHints);
  SO_KIT_CATALOG_ENTRY_HEADER(coordinate3);
  SO_KIT_CATALOG_ENTRY_HEADER(coordinate4);
  SO_KIT_CATALOG_ENTRY_HEADER(normal);
  SO_KIT_CATALOG_ENTRY_HEADER(textureCoordinate2);
  SO_KIT_CATALOG_ENTRY_HEADER(textureCoordinateFunction);
  SO_KIT_CATALOG_ENTRY_HEADER(profileCoordinate2);
  SO_KIT_CATALOG_ENTRY_HEADER(profileCoordinate3);
  SO_KIT_CATALOG_ENTRY_HEADER(profileList);
  SO_KIT_CATALOG_ENTRY_HEADER(localTransform);
  SO_KIT_CATALOG_ENTRY_HEADER(shapeSeparator);
  SO_KIT_CATALOG_ENTRY_HEADER(shape);

 public:
  SoShapeKit();

 protected:
  ~SoShapeKit() override;
  void setDefaultOnNonWritingFields() override;
};

#endif
