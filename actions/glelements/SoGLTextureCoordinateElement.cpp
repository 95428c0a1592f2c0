/*
 * Supplies texture coordinates either by index from stored lists or through GL's own generation,
 * set up by a callback. setTexGen stores an ordinary function in the base class and the GL
 * callback here; the callback runs at once to send its parameters. Levels inherit the callback,
 * and pop brings GL's generation state back to that of the uncovered level.
 */
#include "SoGLTextureCoordinateElement.h"

#include <GL/gl.h>

#include "SoState.h"

SO_ELEMENT_SOURCE(SoGLTextureCoordinateElement);

void SoGLTextureCoordinateElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoGLTextureCoordinateElement, SoTextureCoordinateElement);
}

SoGLTextureCoordinateElement::SoGLTextureCoordinateElement()
    : texGenFunction(nullptr), texGenData(nullptr), inheritedFrom(nullptr) {}

SoGLTextureCoordinateElement::~SoGLTextureCoordinateElement() {}

void SoGLTextureCoordinateElement::init(SoState *state) {
  SoTextureCoordinateElement::init(state);
  texGenFunction = nullptr;
  texGenData = nullptr;
  inheritedFrom = nullptr;
}

void SoGLTextureCoordinateElement::push(SoState *state) {
  SoTextureCoordinateElement::push(state);
  const SoGLTextureCoordinateElement *below = static_cast<const SoGLTextureCoordinateElement *>(getNextInStack());
  texGenFunction = below->texGenFunction;
  texGenData = below->texGenData;
  // Non-null while this level still relies on GL state set up by the level below.
  inheritedFrom = state;
}

void SoGLTextureCoordinateElement::pop(SoState *state, const SoElement *prevTopElement) {
  capture(state);
  inheritedFrom = nullptr;
  const SoGLTextureCoordinateElement *popped = static_cast<const SoGLTextureCoordinateElement *>(prevTopElement);
  // Whether the popped level left generation enabled decides which switches are needed below.
  SbBool poppedHad = popped != nullptr && popped->texGenFunction != nullptr;
  if (texGenFunction != nullptr) {
    // The enables can be skipped if generation is already on, but the callback must still run, as
    // the popped level may have sent other parameters.
    if (!poppedHad) {
      glEnable(GL_TEXTURE_GEN_S);
      glEnable(GL_TEXTURE_GEN_T);
    }
    (*texGenFunction)(texGenData);
  } else if (poppedHad || popped == nullptr) {
    // Also reached with no popped level, when GL's generation state is not known.
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
  }
}

SoTextureCoordinateElement::CoordType SoGLTextureCoordinateElement::getType() const {
  // The base class knows only the ordinary function, so a callback in force is reported as
  // generation by GL.
  if (coordType == COORDS_FUNCTION && texGenFunction != nullptr) return COORDS_TEXGEN;
  return coordType;
}

void SoGLTextureCoordinateElement::setTexGen(SoState *state, SoNode *node, TexGenCB *texGenFunc, void *texData,
                                             FunctionCB *func, void *funcData) {
  // Comes first: setElt then changes the coordinate type to COORDS_TEXGEN if there is a GL
  // callback.
  SoTextureCoordinateElement::setFunction(state, node, func, funcData);
  SoGLTextureCoordinateElement *elt =
      static_cast<SoGLTextureCoordinateElement *>(getElement(state, classStackIndex, node));
  if (elt != nullptr) elt->setElt(texGenFunc, texData);
}

void SoGLTextureCoordinateElement::setElt(TexGenCB *func, void *data) {
  if (func != nullptr) {
    // Generation is switched on only when no callback was in force. Otherwise the enables are left
    // out because of the level below, and an open cache has to record that dependence.
    if (texGenFunction == nullptr) {
      glEnable(GL_TEXTURE_GEN_S);
      glEnable(GL_TEXTURE_GEN_T);
      inheritedFrom = nullptr;
    } else if (inheritedFrom != nullptr && inheritedFrom->isCacheOpen()) {
      getNextInStack()->captureThis(inheritedFrom);
    }
    (*func)(data);
    coordType = COORDS_TEXGEN;
    texGenFunction = func;
    texGenData = data;
    return;
  }
  // A null callback turns generation off, but only if one was in force; if none was, the result
  // again depends on the level below.
  if (texGenFunction != nullptr) {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    texGenFunction = nullptr;
    texGenData = nullptr;
    inheritedFrom = nullptr;
  } else if (inheritedFrom != nullptr && inheritedFrom->isCacheOpen()) {
    getNextInStack()->captureThis(inheritedFrom);
  }
}

void SoGLTextureCoordinateElement::send(int index) const {
  // The flag tells which of the two lists is in use; the index is not checked against its length.
  if (coordsAre2D)
    glTexCoord2fv(coords2[index].getValue());
  else
    glTexCoord4fv(coords4[index].getValue());
}
