/*
 * Sends materials to GL for one shape, leaving out what GL already holds. send drops a request
 * that repeats the last index or that the record in SoCurrentGLMaterialElement already covers; the
 * rest go to reallySend, which fetches the elements once through accessElements, picks an entry
 * from each and, in RGB mode, updates the record. Colour material is decided at the fetch and
 * switched off by the destructor.
 */
#include "SoMaterialBundle.h"

#include <GL/gl.h>

#include "SoAction.h"
#include "SoCurrentGLMaterialElement.h"
#include "SoGLAmbientColorElement.h"
#include "SoGLColorIndexElement.h"
#include "SoGLDiffuseColorElement.h"
#include "SoGLEmissiveColorElement.h"
#include "SoGLLightModelElement.h"
#include "SoGLMaterialIndexElement.h"
#include "SoGLPolygonStippleElement.h"
#include "SoGLShininessElement.h"
#include "SoGLSpecularColorElement.h"
#include "SoState.h"
#include "SoTransparencyElement.h"

namespace {
template <class E>
E *writable(const SoElement *elt) {
  // The state hands out const elements, while sending needs mutable ones. The static_cast is
  // unchecked, so the caller must name a type the instance really has.
  return const_cast<E *>(static_cast<const E *>(elt));
}
// The index, or the element's last one past its count.
int clampTo(int index, int count) { return index < count ? index : count - 1; }
}  // namespace

// Only the light model is read here; the element pointers stay null until accessElements.
// lastIndex starts at -1, which no request matches, because send raises negative indices to 0.
SoMaterialBundle::SoMaterialBundle(SoAction *action)
    : state(action->getState()),
      firstSend(TRUE),
      colorOnly(SoLightModelElement::get(state) == SoLightModelElement::BASE_COLOR),
      screenDoor(FALSE),
      rgb(!SoGLLightModelElement::isColorIndex(state)),
      colorMaterial(FALSE),
      numMaterials(1),
      lastIndex(-1),
      accessed(FALSE),
      ambient(nullptr),
      diffuse(nullptr),
      specular(nullptr),
      emissive(nullptr),
      shininess(nullptr),
      transparency(nullptr),
      colorIndex(nullptr),
      materialIndex(nullptr) {}

SoMaterialBundle::~SoMaterialBundle() {
  // GL keeps this mode after the bundle is gone, and later glColor calls would go on changing the
  // material.
  if (colorMaterial) glDisable(GL_COLOR_MATERIAL);
}

void SoMaterialBundle::send(int index, SbBool betweenBeginEnd) {
  if (index < 0) index = 0;
  if (index == lastIndex) return;
  // Colour-index mode skips this test, because reallySend updates the record only in RGB mode.
  if (rgb && (colorOnly ? SoCurrentGLMaterialElement::isValidBaseColor(state, index)
                        : SoCurrentGLMaterialElement::isValidMaterial(state, index, index, index, index, index))) {
    lastIndex = index;
    return;
  }
  reallySend(index, betweenBeginEnd, FALSE);
}

void SoMaterialBundle::accessElements(SbBool betweenBeginEnd, SbBool force) {
  accessed = TRUE;
  screenDoor = SoGLPolygonStippleElement::get(state);
  diffuse = writable<SoGLDiffuseColorElement>(SoDiffuseColorElement::getInstance(state));
  diffuse->reset();
  transparency = SoTransparencyElement::getInstance(state);
  // The longest list sets the number of materials; shorter lists repeat their last entry through
  // clampTo.
  numMaterials = diffuse->getNum() > transparency->getNum() ? diffuse->getNum() : transparency->getNum();
  if (!colorOnly) {
    specular = writable<SoGLSpecularColorElement>(SoSpecularColorElement::getInstance(state));
    ambient = writable<SoGLAmbientColorElement>(SoAmbientColorElement::getInstance(state));
    emissive = writable<SoGLEmissiveColorElement>(SoEmissiveColorElement::getInstance(state));
    shininess = writable<SoGLShininessElement>(SoShininessElement::getInstance(state));
    specular->reset();
    ambient->reset();
    emissive->reset();
    const int counts[] = {specular->getNum(), ambient->getNum(), emissive->getNum(), shininess->getNum()};
    for (int c : counts)
      if (c > numMaterials) numMaterials = c;
  }
  if (!rgb) {
    if (colorOnly) {
      colorIndex = writable<SoGLColorIndexElement>(SoGLColorIndexElement::getInstance(state));
      // In colour-index mode the count starts again from the index element, replacing the one
      // taken from the colours.
      numMaterials = colorIndex->getNum();
    } else {
      materialIndex = writable<SoGLMaterialIndexElement>(SoGLMaterialIndexElement::getInstance(state));
      numMaterials = materialIndex->getNum();
      if (shininess->getNum() > numMaterials) numMaterials = shininess->getNum();
      if (transparency->getNum() > numMaterials) numMaterials = transparency->getNum();
    }
  }
  // Pays only when diffuse is the one property that varies, such as 8 diffuse colours with one
  // entry in every other list. It is ruled out inside a begin/end pair, where GL does not allow
  // glEnable.
  colorMaterial = !betweenBeginEnd && !colorOnly && rgb && numMaterials > 1 && diffuse->getNum() == numMaterials &&
                  ambient->getNum() == 1 && specular->getNum() == 1 && emissive->getNum() == 1 &&
                  shininess->getNum() == 1 && transparency->getNum() == 1;
  if (colorMaterial && !force) {
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
  }
}

void SoMaterialBundle::reallySend(int index, SbBool betweenBeginEnd, SbBool force) {
  if (!accessed) accessElements(betweenBeginEnd, force);
  if (index < 0) index = 0;
  // Wraps over the longest list first, then clamps per element. With 3 diffuse colours and 1
  // specular, index 7 becomes 1, which takes diffuse 1 and specular 0.
  if (numMaterials > 0 && index >= numMaterials) index %= numMaterials;
  float t = transparency->get(clampTo(index, transparency->getNum()));
  if (screenDoor) {
    // GL does not allow a stipple change between begin and end, so the pattern stays as it was
    // there. Transparency is zeroed either way, since the pattern stands in for blending.
    if (!betweenBeginEnd) SoGLPolygonStippleElement::setTransparency(state, t);
    t = 0.0f;
  }
  if (rgb) {
    int d = clampTo(index, diffuse->getNum());
    if (colorOnly) {
      diffuse->send(d, t, TRUE, FALSE);
      SoCurrentGLMaterialElement::setBaseColor(state, d);
    } else {
      if (force && colorMaterial) diffuse->send(d, t, FALSE, FALSE);
      diffuse->send(d, t, colorMaterial, colorMaterial);
      // With colour material on, the other properties have one entry each, so the first send
      // settles them and later ones need only the diffuse colour.
      if (firstSend || !colorMaterial) {
        int a = clampTo(index, ambient->getNum()), s = clampTo(index, specular->getNum());
        int e = clampTo(index, emissive->getNum()), sh = clampTo(index, shininess->getNum());
        ambient->send(a);
        specular->send(s);
        emissive->send(e);
        shininess->send(sh);
        SoCurrentGLMaterialElement::setMaterial(state, a, d, s, e, sh);
      } else {
        SoCurrentGLMaterialElement::setMaterial(state, 0, d, 0, 0, 0);
      }
    }
  } else if (colorOnly) {
    colorIndex->send(clampTo(index, colorIndex->getNum()));
  } else {
    materialIndex->send(clampTo(index, materialIndex->getNum()));
    shininess->send(clampTo(index, shininess->getNum()));
  }
  // Holds the wrapped index: with 3 materials, a request for 5 is stored as 2, so a following
  // send(2) returns at once.
  lastIndex = index;
  firstSend = FALSE;
}
