#ifndef GLIMMORA_SOMATERIALBUNDLE_H
#define GLIMMORA_SOMATERIALBUNDLE_H

#include "SbBasic.h"

class SoAction;
class SoGLAmbientColorElement;
class SoGLColorIndexElement;
class SoGLDiffuseColorElement;
class SoGLEmissiveColorElement;
class SoGLMaterialIndexElement;
class SoGLShininessElement;
class SoGLSpecularColorElement;
class SoState;
class SoTransparencyElement;

// What a shape uses for one render call to send material i to GL: only
// what GL does not hold already, with GL's colour material carrying
// varying diffuse colours where that pays, and the screen-door pattern
// for transparency when stippling.
class SoMaterialBundle {
 public:
  explicit SoMaterialBundle(SoAction *action);
  ~SoMaterialBundle();
  SoMaterialBundle(const SoMaterialBundle &) = delete;
  SoMaterialBundle &operator=(const SoMaterialBundle &) = delete;

  // Makes material index current (indices past the count wrap; below 0
  // they count as 0).
  void send(int index, SbBool betweenBeginEnd);
  void reallySend(int index, SbBool betweenBeginEnd, SbBool force = FALSE);
  // Fetches the elements and decides on colour material (call outside a
  // begin/end pair).
  void accessElements(SbBool betweenBeginEnd, SbBool force);
  SbBool isColorOnly() const { return colorOnly; }
  SbBool isUsingColorMaterial() const { return colorMaterial; }

 private:
  SoState *state;
  SbBool firstSend;
  SbBool colorOnly;
  SbBool screenDoor;
  SbBool rgb;
  SbBool colorMaterial;
  int numMaterials;
  int lastIndex;
  SbBool accessed;
  SoGLAmbientColorElement *ambient;
  SoGLDiffuseColorElement *diffuse;
  SoGLSpecularColorElement *specular;
  SoGLEmissiveColorElement *emissive;
  SoGLShininessElement *shininess;
  const SoTransparencyElement *transparency;
  SoGLColorIndexElement *colorIndex;
  SoGLMaterialIndexElement *materialIndex;
};

#endif
