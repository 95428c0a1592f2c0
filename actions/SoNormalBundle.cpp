#include "SoNormalBundle.h"

#include "SoAction.h"
#include "SoCreaseAngleElement.h"
#include "SoGLNormalElement.h"
#include "SoNormalBindingElement.h"
#include "SoNormalElement.h"
#include "SoNormalGenerator.h"
#include "SoState.h"

SoNormalBundle::SoNormalBundle(SoAction *action, SbBool rendering)
    : state(action->getState()),
      generator(nullptr),
      normalElt(SoNormalElement::getInstance(state)),
      glNormalElt(nullptr),
      forRendering(rendering),
      pushed(FALSE),
      node(action->getCurPathTail()),
      allocated(nullptr) {
  if (forRendering && normalElt != nullptr && normalElt->getTypeId().isDerivedFrom(SoGLNormalElement::getClassTypeId()))
    glNormalElt = static_cast<const SoGLNormalElement *>(normalElt);
}

SoNormalBundle::~SoNormalBundle() {
  if (pushed) state->pop();
  delete generator;
  delete[] allocated;
}

SbBool SoNormalBundle::shouldGenerate(int numNeeded) {
  if (SoNormalBindingElement::get(state) != SoNormalBindingElement::DEFAULT) return FALSE;
  if (normalElt != nullptr && normalElt->getNum() >= numNeeded) return FALSE;
  delete generator;
  generator = new SoNormalGenerator(numNeeded);
  return TRUE;
}

void SoNormalBundle::initGenerator(int initialNum) {
  delete generator;
  generator = new SoNormalGenerator(initialNum);
}

void SoNormalBundle::generate(int startIndex) {
  if (generator == nullptr) return;
  generator->generate(SoCreaseAngleElement::get(state));
  set(generator->getNumNormals(), generator->getNormals(), startIndex);
}

void SoNormalBundle::set(int32_t numNormals, const SbVec3f *normals, int startIndex) {
  state->push();
  pushed = TRUE;
  const SbVec3f *installed = normals;
  int32_t count = numNormals;
  if (startIndex > 0) {
    delete[] allocated;
    allocated = new SbVec3f[numNormals + startIndex];
    for (int i = 0; i < startIndex; i++) allocated[i].setValue(0, 0, 1);
    for (int i = 0; i < numNormals; i++) allocated[startIndex + i] = normals[i];
    installed = allocated;
    count = numNormals + startIndex;
  }
  SoNormalElement::set(state, node, count, installed);
  normalElt = SoNormalElement::getInstance(state);
  if (forRendering && normalElt != nullptr && normalElt->getTypeId().isDerivedFrom(SoGLNormalElement::getClassTypeId()))
    glNormalElt = static_cast<const SoGLNormalElement *>(normalElt);
}
