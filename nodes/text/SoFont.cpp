/*
 * Writes the font name and size into the state elements that the text caches read; the four
 * traversal methods at the end all run doAction.
 */
#include "SoFont.h"

#include "SoCallbackAction.h"
#include "SoFontNameElement.h"
#include "SoFontSizeElement.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoPickAction.h"
#include "propertyrules.h"

SO_NODE_SOURCE(SoFont);

void SoFont::initClass() { SO_NODE_INIT_CLASS(SoFont, SoNode, "Font"); }

SoFont::SoFont() {
  SO_NODE_CONSTRUCTOR(SoFont);
  SO_NODE_ADD_FIELD(name, ("defaultFont"));
  SO_NODE_ADD_FIELD(size, (10.0f));
  isBuiltIn = TRUE;
}

SoFont::~SoFont() {}

void SoFont::doAction(SoAction *action) {
  SoState *state = action->getState();
  // An ignored field sets nothing, so the value set by an earlier node stays in force for that
  // element.
  if (!name.isIgnored()) SoFontNameElement::set(state, this, name.getValue());
  if (!size.isIgnored()) SoFontSizeElement::set(state, this, size.getValue());
}

SO_NODE_RUN_METHOD(SoFont, callback, SoCallbackAction, doAction)
SO_NODE_RUN_METHOD(SoFont, GLRender, SoGLRenderAction, doAction)
SO_NODE_RUN_METHOD(SoFont, getBoundingBox, SoGetBoundingBoxAction, doAction)
SO_NODE_RUN_METHOD(SoFont, pick, SoPickAction, doAction)
