#ifndef GLIMMORA_SOGLTEXTURECOORDINATEELEMENT_H
#define GLIMMORA_SOGLTEXTURECOORDINATEELEMENT_H

#include "SoTextureCoordinateElement.h"

// The texture coordinates of GL rendering: explicit ones are sent by
// index; a function level may have GL generate them (texture generation
// is on exactly while the current level holds a generation function).
class SoGLTextureCoordinateElement : public SoTextureCoordinateElement {
  SO_ELEMENT_HEADER(SoGLTextureCoordinateElement)

  typedef void TexGenCB(void *userData);

  void init(SoState *state) override;
  void push(SoState *state) override;
  void pop(SoState *state, const SoElement *prevTopElement) override;
  CoordType getType() const override;
  static const SoGLTextureCoordinateElement *getInstance(SoState *state) {
    return static_cast<const SoGLTextureCoordinateElement *>(getConstElement(state, classStackIndex));
  }
  // With all NULL, switches generation off.
  static void setTexGen(SoState *state, SoNode *node, TexGenCB *texGenFunc, void *texGenData,
                        FunctionCB *func = nullptr, void *funcData = nullptr);
  void send(int index) const;

 private:
  void setElt(TexGenCB *func, void *data);

  TexGenCB *texGenFunction;
  void *texGenData;
  // The state of the push while this level still relies on the level
  // below for GL's generation switch.
  SoState *inheritedFrom;
};

#endif
