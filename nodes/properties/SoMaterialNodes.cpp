// Material and colour nodes: material, base colour, packed colour,
// material index and colour index.
#include "SoAmbientColorElement.h"
#include "SoBaseColor.h"
#include "SoCallbackAction.h"
#include "SoColorIndex.h"
#include "SoDiffuseColorElement.h"
#include "SoEmissiveColorElement.h"
#include "SoGLColorIndexElement.h"
#include "SoGLMaterialIndexElement.h"
#include "SoGLRenderAction.h"
#include "SoMaterial.h"
#include "SoMaterialBundle.h"
#include "SoMaterialIndex.h"
#include "SoPackedColor.h"
#include "propertyrules.h"
#include "SoShininessElement.h"
#include "SoSpecularColorElement.h"
#include "SoTransparencyElement.h"

#include <algorithm>

namespace {
// Makes material 0 of the state current in GL at once, so that it is in
// place before the next shape.
void sendFirstMaterial(SoGLRenderAction *action) {
  // The bundle works from the state as it stands, so callers run doAction first.
  SoMaterialBundle bundle(action);
  bundle.reallySend(0, FALSE);
}
}  // namespace

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoMaterial);

void SoMaterial::initClass() { SO_NODE_INIT_CLASS(SoMaterial, SoNode, "Material"); }

SoMaterial::SoMaterial() {
  SO_NODE_CONSTRUCTOR(SoMaterial);
  // Each list starts with one value, and a default counts as a value: an untouched node still sets
  // all six elements. To let an earlier material show through, a field must be marked ignored or
  // emptied.
  SO_NODE_ADD_FIELD(ambientColor, (0.2f, 0.2f, 0.2f));
  SO_NODE_ADD_FIELD(diffuseColor, (0.8f, 0.8f, 0.8f));
  SO_NODE_ADD_FIELD(specularColor, (0.0f, 0.0f, 0.0f));
  SO_NODE_ADD_FIELD(emissiveColor, (0.0f, 0.0f, 0.0f));
  SO_NODE_ADD_FIELD(shininess, (0.2f));
  SO_NODE_ADD_FIELD(transparency, (0.0f));
  isBuiltIn = TRUE;
}

SoMaterial::~SoMaterial() {}

void SoMaterial::doAction(SoAction *action) {
  SoState *state = action->getState();
  // Each list is handed on by itself and the lengths need not agree: 3 diffuse colours and 1
  // transparency give one call with n = 3 and another with n = 1. The pointers lead into this
  // node's fields, so those values must stay in place while the state refers to them.
  soSetListField(ambientColor, [&](int n, const SbColor *v) { SoAmbientColorElement::set(state, this, n, v); });
  soSetListField(diffuseColor, [&](int n, const SbColor *v) { SoDiffuseColorElement::set(state, this, n, v); });
  soSetListField(specularColor, [&](int n, const SbColor *v) { SoSpecularColorElement::set(state, this, n, v); });
  soSetListField(emissiveColor, [&](int n, const SbColor *v) { SoEmissiveColorElement::set(state, this, n, v); });
  soSetListField(shininess, [&](int n, const float *v) { SoShininessElement::set(state, this, n, v); });
  soSetListField(transparency, [&](int n, const float *v) { SoTransparencyElement::set(state, this, n, v); });
}

void SoMaterial::callback(SoCallbackAction *action) { doAction(action); }

void SoMaterial::GLRender(SoGLRenderAction *action) {
  // The elements come first; sent the other way round, GL would get material 0 as it was before
  // this node.
  doAction(action);
  sendFirstMaterial(action);
}

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoBaseColor);

void SoBaseColor::initClass() { SO_NODE_INIT_CLASS(SoBaseColor, SoNode, "BaseColor"); }

SoBaseColor::SoBaseColor() {
  SO_NODE_CONSTRUCTOR(SoBaseColor);
  SO_NODE_ADD_FIELD(rgb, (0.8f, 0.8f, 0.8f));
  isBuiltIn = TRUE;
}

SoBaseColor::~SoBaseColor() {}

// Writes the same element as the diffuseColor of SoMaterial, so the later of the two nodes in a
// traversal wins, while ambient, specular and emissive colour, shininess and transparency stay as
// they were.
void SoBaseColor::doAction(SoAction *action) {
  soSetListField(rgb, [&](int n, const SbColor *v) { SoDiffuseColorElement::set(action->getState(), this, n, v); });
}

void SoBaseColor::callback(SoCallbackAction *action) { doAction(action); }

void SoBaseColor::GLRender(SoGLRenderAction *action) {
  doAction(action);
  sendFirstMaterial(action);
}

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoPackedColor);

void SoPackedColor::initClass() { SO_NODE_INIT_CLASS(SoPackedColor, SoNode, "PackedColor"); }

SoPackedColor::SoPackedColor() {
  SO_NODE_CONSTRUCTOR(SoPackedColor);
  // The same grey as the default of SoBaseColor: each colour byte is 0xCC = 204, and 204 / 255 =
  // 0.8. The top byte 0xFF makes it opaque.
  SO_NODE_ADD_FIELD(rgba, (0xFFCCCCCCu));
  isBuiltIn = TRUE;
}

SoPackedColor::~SoPackedColor() {}

// The packed words go whole to the diffuse element, alpha included; SoTransparencyElement is not
// set here.
void SoPackedColor::doAction(SoAction *action) {
  soSetListField(rgba,
                 [&](int n, const uint32_t *v) { SoDiffuseColorElement::setPacked(action->getState(), this, n, v); });
}

void SoPackedColor::callback(SoCallbackAction *action) { doAction(action); }

void SoPackedColor::GLRender(SoGLRenderAction *action) {
  doAction(action);
  sendFirstMaterial(action);
}

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoMaterialIndex);

void SoMaterialIndex::initClass() { SO_NODE_INIT_CLASS(SoMaterialIndex, SoNode, "MaterialIndex"); }

SoMaterialIndex::SoMaterialIndex() {
  SO_NODE_CONSTRUCTOR(SoMaterialIndex);
  // One entry in each list, so an untouched node gives a count of 1 below.
  SO_NODE_ADD_FIELD(ambientIndex, (1));
  SO_NODE_ADD_FIELD(diffuseIndex, (2));
  SO_NODE_ADD_FIELD(specularIndex, (3));
  SO_NODE_ADD_FIELD(shininess, (0.2f));
  SO_NODE_ADD_FIELD(transparency, (0.0f));
  isBuiltIn = TRUE;
}

SoMaterialIndex::~SoMaterialIndex() {}

void SoMaterialIndex::GLRender(SoGLRenderAction *action) {
  SoState *state = action->getState();
  // The three index lists are set by one call, so they are skipped together, and only when all
  // three are ignored.
  SbBool allIgnored = ambientIndex.isIgnored() && diffuseIndex.isIgnored() && specularIndex.isIgnored();
  // The element reads as many entries from each list as the count says:
  // the shortest of the three lists.
  int count = std::min({ambientIndex.getNum(), diffuseIndex.getNum(), specularIndex.getNum()});
  // Lists of 4, 2 and 3 entries give a count of 2, and the surplus entries go unused. One empty
  // list makes the count 0, and the element then keeps its earlier indices.
  if (!allIgnored && count > 0)
    SoGLMaterialIndexElement::set(state, this, count, ambientIndex.getValues(0), diffuseIndex.getValues(0),
                                  specularIndex.getValues(0));
  // Shininess and transparency do not depend on the index lists: they are applied even when the
  // call above was skipped.
  soSetListField(shininess, [&](int n, const float *v) { SoShininessElement::set(state, this, n, v); });
  soSetListField(transparency, [&](int n, const float *v) { SoTransparencyElement::set(state, this, n, v); });
}

// ---------------------------------------------------------------------------

SO_NODE_SOURCE(SoColorIndex);

void SoColorIndex::initClass() { SO_NODE_INIT_CLASS(SoColorIndex, SoNode, "ColorIndex"); }

SoColorIndex::SoColorIndex() {
  SO_NODE_CONSTRUCTOR(SoColorIndex);
  SO_NODE_ADD_FIELD(index, (1));
  isBuiltIn = TRUE;
}

SoColorIndex::~SoColorIndex() {}

void SoColorIndex::GLRender(SoGLRenderAction *action) {
  // Leaves before the element is touched, so indices set earlier in the traversal stay in force.
  if (index.isIgnored()) return;
  SoGLColorIndexElement::set(action->getState(), this, index.getNum(), index.getValues(0));
}
