#include "SoNormalBundle.h"

#include <climits>
#include <cstddef>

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

void SoNormalBundle::generate(int startIndex, SoNormalGenerator::Kept *kept) {
  if (generator == nullptr) return;
  generator->generate(SoCreaseAngleElement::get(state), kept);
  set(generator->getNumNormals(), generator->getNormals(), startIndex);
}

void SoNormalBundle::set(int32_t numNormals, const SbVec3f *normals, int startIndex) {
  state->push();
  pushed = TRUE;
  const SbVec3f *installed = normals;
  int32_t count = numNormals > 0 ? numNormals : 0;
  // Normals for vertices numbered from startIndex: the entries below it are
  // filled in. Without any normal (a shape whose start lies at or past its
  // coordinates draws nothing) there is nothing to number, and the start
  // alone never decides how much is allocated; nor does a total that no
  // element could hold.
  const int64_t total = int64_t(count) + int64_t(startIndex);
  if (startIndex > 0 && count > 0 && total <= INT32_MAX) {
    delete[] allocated;
    allocated = new SbVec3f[size_t(total)];
    for (int i = 0; i < startIndex; i++) allocated[i].setValue(0, 0, 1);
    for (int i = 0; i < count; i++) allocated[startIndex + i] = normals[i];
    installed = allocated;
    count = static_cast<int32_t>(total);
  } else if (startIndex > 0) {
    installed = nullptr;
    count = 0;
  }
  SoNormalElement::set(state, node, count, installed);
  normalElt = SoNormalElement::getInstance(state);
  if (forRendering && normalElt != nullptr && normalElt->getTypeId().isDerivedFrom(SoGLNormalElement::getClassTypeId()))
    glNormalElt = static_cast<const SoGLNormalElement *>(normalElt);
}
