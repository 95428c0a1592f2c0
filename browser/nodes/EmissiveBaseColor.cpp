/*
 * Computes a colour into the node's own combinedColor field during callback and render traversals,
 * then sets the diffuse colour element from that field, whose storage has to stay valid while the
 * state uses it.
 */
#include "EmissiveBaseColor.h"

#include "SoCallbackAction.h"
#include "SoDiffuseColorElement.h"
#include "SoEmissiveColorElement.h"
#include "SoGLRenderAction.h"
#include "SoMaterialBundle.h"

SO_NODE_SOURCE(EmissiveBaseColor);

void EmissiveBaseColor::initClass() { SO_NODE_INIT_CLASS(EmissiveBaseColor, SoNode, "EmissiveBaseColor"); }

EmissiveBaseColor::EmissiveBaseColor() {
  SO_NODE_CONSTRUCTOR(EmissiveBaseColor);
  SO_NODE_ADD_FIELD(diffuseColor, (0.8f, 0.8f, 0.8f));
  SO_NODE_ADD_FIELD(combinedColor, (0.8f, 0.8f, 0.8f));
}

EmissiveBaseColor::~EmissiveBaseColor() = default;

void EmissiveBaseColor::doAction(SoAction *action) {
  // An ignored diffuseColor leaves the inherited diffuse colour in force and combinedColor as it
  // was.
  if (diffuseColor.isIgnored()) return;
  SoState *state = action->getState();
  // Writing combinedColor would otherwise report a change of the node during the traversal itself.
  SbBool notifyWas = enableNotify(FALSE);
  const SoEmissiveColorElement *emissive = SoEmissiveColorElement::getInstance(state);
  SbColor base = diffuseColor.getValue();
  if (emissive != nullptr && emissive->isOverridden() && emissive->getNum() > 0) {
    const SbColor &e = emissive->get(0);
    SbColor c;
    // A base of 0.8 under an emissive 0.5 gives 0.8 x 1.5 = 1.2: nothing clamps it here, and a
    // zero component stays zero.
    for (int i = 0; i < 3; i++)
      c[i] = static_cast<float>(static_cast<double>(base[i]) * (1.0 + static_cast<double>(e[i])));
    combinedColor.setValue(c);
  } else {
    combinedColor.setValue(base);
  }
  enableNotify(notifyWas);
  // The element keeps a pointer to the colour: hand it the field's value.
  SoDiffuseColorElement::set(state, this, 1, &combinedColor.getValue());
}

void EmissiveBaseColor::callback(SoCallbackAction *action) { doAction(action); }

void EmissiveBaseColor::GLRender(SoGLRenderAction *action) {
  doAction(action);
  // The combined colour reaches GL now, not at the next shape's send.
  SoMaterialBundle bundle(action);
  bundle.reallySend(0, FALSE);
}
