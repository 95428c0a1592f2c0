/*
 * Remembers which material indices and blend setting were last given to GL, so that callers can
 * skip sending them again. A caller asks isValidMaterial or isValidBaseColor, sends the material
 * itself if needed, and records it with setMaterial or setBaseColor; blending is different, as
 * setBlending makes the GL call too. Since GL state does not follow the traversal stack, pop
 * restores blending and then marks everything unknown. Caches are told when a setting from outside
 * them was relied on.
 */
#include "SoCurrentGLMaterialElement.h"

#include <GL/gl.h>

#include "SoCacheElement.h"
#include "SoState.h"

SO_ELEMENT_SOURCE(SoCurrentGLMaterialElement);

void SoCurrentGLMaterialElement::initClass() {
  SO_ELEMENT_INIT_CLASS(SoCurrentGLMaterialElement, SoElement);
  // Its push sets every member.
  setReusedAtPush(classTypeId);
}

SoCurrentGLMaterialElement::SoCurrentGLMaterialElement() { invalidate(); }

SoCurrentGLMaterialElement::~SoCurrentGLMaterialElement() {}

// Puts the entry in the unknown state: an index of -1 equals no real index and a blending of -1 is
// neither off nor on, so the next request is sent.
void SoCurrentGLMaterialElement::invalidate() {
  materialFlag = TRUE;
  for (int32_t &i : indices) i = -1;
  blending = -1;
  inherited = FALSE;
}

// An unknown blending of -1 makes no GL call.
void SoCurrentGLMaterialElement::sendBlending() const {
  if (blending == 0)
    glDisable(GL_BLEND);
  else if (blending == 1)
    glEnable(GL_BLEND);
}

void SoCurrentGLMaterialElement::init(SoState *) {
  invalidate();
  sendBlending();
  for (int32_t &i : indices) i = 0;
}

void SoCurrentGLMaterialElement::push(SoState *) {
  const SoCurrentGLMaterialElement *below = static_cast<const SoCurrentGLMaterialElement *>(getNextInStack());
  materialFlag = below->materialFlag;
  for (int i = 0; i < 5; i++) indices[i] = below->indices[i];
  blending = below->blending;
  // The values came from the entry below, which setBlending must know when a cache is open.
  inherited = TRUE;
}

void SoCurrentGLMaterialElement::pop(SoState *state, const SoElement *prevTopElement) {
  SoCacheElement::addViolatorElement(state, this);
  capture(state);
  inherited = FALSE;
  const SoCurrentGLMaterialElement *popped = static_cast<const SoCurrentGLMaterialElement *>(prevTopElement);
  // Here this entry is the top again, while GL still has the popped entry's setting. If this one
  // holds 0 and the popped one 1, GL_BLEND is disabled. It has to come before invalidate, which
  // sets blending to -1.
  if (popped == nullptr || popped->blending != blending) sendBlending();
  invalidate();
}

SbBool SoCurrentGLMaterialElement::matches(const SoElement *elt) const {
  const SoCurrentGLMaterialElement *cur = static_cast<const SoCurrentGLMaterialElement *>(elt);
  if (blending != cur->blending) return FALSE;
  // After a full material all five indices count. After a base colour just indices[1] does,
  // because the other four may be left over from an earlier material.
  if (materialFlag) {
    if (!cur->materialFlag) return FALSE;
    for (int i = 0; i < 5; i++)
      if (indices[i] != cur->indices[i]) return FALSE;
    return TRUE;
  }
  return !cur->materialFlag && indices[1] == cur->indices[1];
}

SoElement *SoCurrentGLMaterialElement::copyMatchInfo() const {
  SoCurrentGLMaterialElement *r = static_cast<SoCurrentGLMaterialElement *>(getTypeId().createInstance());
  if (r != nullptr) {
    // inherited is left out, as matches does not look at it.
    r->materialFlag = materialFlag;
    for (int i = 0; i < 5; i++) r->indices[i] = indices[i];
    r->blending = blending;
  }
  return r;
}

SoCurrentGLMaterialElement *SoCurrentGLMaterialElement::forWriting(SoState *state) {
  return static_cast<SoCurrentGLMaterialElement *>(getElement(state, classStackIndex));
}

const SoCurrentGLMaterialElement *SoCurrentGLMaterialElement::current(SoState *state) {
  return static_cast<const SoCurrentGLMaterialElement *>(getConstElement(state, classStackIndex));
}

void SoCurrentGLMaterialElement::setMaterial(SoState *state, int32_t a, int32_t d, int32_t s, int32_t e, int32_t sh) {
  SoCurrentGLMaterialElement *elt = forWriting(state);
  if (elt == nullptr) return;
  // This records the indices and makes no GL call; sending the material is up to the caller.
  elt->materialFlag = TRUE;
  const int32_t values[5] = {a, d, s, e, sh};
  for (int i = 0; i < 5; i++) elt->indices[i] = values[i];
}

void SoCurrentGLMaterialElement::setBaseColor(SoState *state, int32_t index) {
  SoCurrentGLMaterialElement *elt = forWriting(state);
  if (elt == nullptr) return;
  // Clearing the flag makes isValidMaterial fail from now on, so the four older indices are not
  // taken for a material in force.
  elt->materialFlag = FALSE;
  elt->indices[1] = index;
}

void SoCurrentGLMaterialElement::setBlending(SoState *state, SbBool on) {
  SoCurrentGLMaterialElement *elt = forWriting(state);
  if (elt == nullptr) return;
  int value = on ? 1 : 0;
  if (value != elt->blending) {
    elt->blending = value;
    elt->sendBlending();
    // The value is now this entry's own, so a later equal request need not involve the entry
    // below.
    elt->inherited = FALSE;
  } else if (elt->inherited && state->isCacheOpen()) {
    // No GL call is made because the entry below already had the right value. An open cache
    // therefore relies on that entry, for example blending 1 set before the cache began, and has
    // to capture it.
    elt->getNextInStack()->captureThis(state);
  }
}

SbBool SoCurrentGLMaterialElement::isValidMaterial(SoState *state, int32_t a, int32_t d, int32_t s, int32_t e,
                                                   int32_t sh) {
  const SoCurrentGLMaterialElement *elt = current(state);
  if (elt == nullptr || !elt->materialFlag) return FALSE;
  const int32_t values[5] = {a, d, s, e, sh};
  for (int i = 0; i < 5; i++)
    if (elt->indices[i] != values[i]) return FALSE;
  return TRUE;
}

SbBool SoCurrentGLMaterialElement::isValidBaseColor(SoState *state, int32_t index) {
  const SoCurrentGLMaterialElement *elt = current(state);
  return elt != nullptr && !elt->materialFlag && elt->indices[1] == index;
}

void SoCurrentGLMaterialElement::forget(SoState *state) {
  // Works on the entry that is on top now and changes it in place, hence the cast. Afterwards
  // neither validity test succeeds for an index of 0 or more until a new one is recorded.
  const SoCurrentGLMaterialElement *elt =
      static_cast<const SoCurrentGLMaterialElement *>(state->getConstElement(classStackIndex));
  if (elt != nullptr) const_cast<SoCurrentGLMaterialElement *>(elt)->invalidate();
}

SbBool SoCurrentGLMaterialElement::isBlending(SoState *state) {
  const SoCurrentGLMaterialElement *elt = current(state);
  // Unknown blending, -1, also answers FALSE.
  return elt != nullptr && elt->blending == 1;
}
