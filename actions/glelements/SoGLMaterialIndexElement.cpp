/*
 * Keeps the ambient, diffuse and specular colour-map indices of the material and sends one triple
 * to GL by index. set stores the caller's array pointers in the element, push passes them up from
 * the level below, and send reads them when asked. No array is copied, so the caller's arrays must
 * outlive each level that points at them.
 */
#include "SoGLMaterialIndexElement.h"

#include <GL/gl.h>

SO_ELEMENT_SOURCE(SoGLMaterialIndexElement);

namespace {
const int32_t defaultAmbient = 1, defaultDiffuse = 2, defaultSpecular = 3;
}  // namespace

SoGLMaterialIndexBase::SoGLMaterialIndexBase()
    : numIndices(1), ambient(&defaultAmbient), diffuse(&defaultDiffuse), specular(&defaultSpecular) {}

void SoGLMaterialIndexBase::init(SoState *state) {
  SoReplacedElement::init(state);
  // The defaults are single values, so only index 0 is valid with them; send(0) then sends {1, 2,
  // 3}.
  numIndices = 1;
  ambient = &defaultAmbient;
  diffuse = &defaultDiffuse;
  specular = &defaultSpecular;
}

void SoGLMaterialIndexBase::push(SoState *) {
  const SoGLMaterialIndexBase *below = static_cast<const SoGLMaterialIndexBase *>(getNextInStack());
  numIndices = below->numIndices;
  ambient = below->ambient;
  diffuse = below->diffuse;
  specular = below->specular;
}

void SoGLMaterialIndexElement::initClass() { SO_ELEMENT_INIT_CLASS(SoGLMaterialIndexElement, SoReplacedElement); }

SoGLMaterialIndexElement::SoGLMaterialIndexElement() {}

SoGLMaterialIndexElement::~SoGLMaterialIndexElement() {}

void SoGLMaterialIndexElement::set(SoState *state, SoNode *node, int32_t count, const int32_t *a, const int32_t *d,
                                   const int32_t *s) {
  SoGLMaterialIndexElement *elt = static_cast<SoGLMaterialIndexElement *>(getElement(state, classStackIndex, node));
  if (elt == nullptr) return;
  // One missing array or a count of 0 drops all three, so the pointers and the count stay
  // consistent.
  if (count <= 0 || a == nullptr || d == nullptr || s == nullptr) {
    elt->numIndices = 1;
    elt->ambient = &defaultAmbient;
    elt->diffuse = &defaultDiffuse;
    elt->specular = &defaultSpecular;
  } else {
    elt->numIndices = count;
    elt->ambient = a;
    elt->diffuse = d;
    elt->specular = s;
  }
  // The same index now names other values, so send must not skip it.
  elt->indexSent = -1;
}

void SoGLMaterialIndexElement::send(int index) {
  if (index == indexSent) return;
  const GLfloat indices[3] = {static_cast<float>(ambient[index]), static_cast<float>(diffuse[index]),
                              static_cast<float>(specular[index])};
  glMaterialfv(GL_FRONT_AND_BACK, GL_COLOR_INDEXES, indices);
  indexSent = index;
}
