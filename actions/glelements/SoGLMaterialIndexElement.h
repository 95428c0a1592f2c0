/*
 * Declares the material index element in two layers: a base that stores one count and three
 * borrowed arrays, and a GL class that adds sending by index. The list-send template sits between
 * them and wraps the base.
 */
#ifndef GLIMMORA_SOGLMATERIALINDEXELEMENT_H
#define GLIMMORA_SOGLMATERIALINDEXELEMENT_H

#include "SoGLListSendElement.h"
#include "SoReplacedElement.h"

// Colour-map indices of the lit material in colour-index windows:
// ambient, diffuse and specular, one count.
class SoGLMaterialIndexBase : public SoReplacedElement {
 public:
  int32_t getNum() const { return numIndices; }
  // The index is not checked here: i must lie in 0..getNum() - 1.
  int32_t getAmbient(int i) const { return ambient[i]; }
  int32_t getDiffuse(int i) const { return diffuse[i]; }
  int32_t getSpecular(int i) const { return specular[i]; }
  void init(SoState *state) override;
  void push(SoState *state) override;

 protected:
  SoGLMaterialIndexBase();
  int32_t numIndices;
  // Not owned: these point at the caller's arrays or at the static defaults.
  const int32_t *ambient, *diffuse, *specular;
};

class SoGLMaterialIndexElement : public SoGLListSendElement<SoGLMaterialIndexBase> {
  SO_ELEMENT_HEADER(SoGLMaterialIndexElement)

  static void set(SoState *state, SoNode *node, int32_t count, const int32_t *ambient, const int32_t *diffuse,
                  const int32_t *specular);
  static const SoGLMaterialIndexElement *getInstance(SoState *state) {
    return static_cast<const SoGLMaterialIndexElement *>(getConstElement(state, classStackIndex));
  }
  void send(int index);

 protected:
  // Empty, so indices reach GL only through an explicit send.
  void sendDefault() override {}
};

#endif
