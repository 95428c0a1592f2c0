/*
 * Turns family and style into an index into a table of font names, and puts the chosen name and
 * the size into the traversal state, each on its own. The action methods all go through doAction,
 * so bounding boxes and picks use the same font settings as rendering.
 */
#include "FontStyle.h"

#include "SoCallbackAction.h"
#include "SoFontNameElement.h"
#include "SoFontSizeElement.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoPickAction.h"

SO_NODE_SOURCE(FontStyle);

const char *const FontStyle::fontList[12] = {
    "Utopia-Regular", "Utopia-Bold",    "Utopia-Italic",     "Utopia-BoldItalic",
    "Helvetica",      "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier",        "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
};

void FontStyle::initClass() {
  // The parent type is looked up by name, so SoFont has to be registered before this runs.
  classTypeId = SoType::createType(SoType::fromName("Font"), "FontStyle", createInstance,
                                   static_cast<short>(nextActionMethodIndex++));
  parentFieldData = SoFont::getFieldDataPtr();
}

FontStyle::FontStyle() {
  SO_NODE_CONSTRUCTOR(FontStyle);
  SO_NODE_ADD_FIELD(family, (SERIF));
  SO_NODE_ADD_FIELD(style, (NONE));
  SO_NODE_DEFINE_ENUM_VALUE("Family", "SERIF", SERIF);
  SO_NODE_DEFINE_ENUM_VALUE("Family", "SANS", SANS);
  SO_NODE_DEFINE_ENUM_VALUE("Family", "TYPEWRITER", TYPEWRITER);
  SO_NODE_DEFINE_ENUM_VALUE("Style", "NONE", NONE);
  SO_NODE_DEFINE_ENUM_VALUE("Style", "BOLD", BOLD);
  SO_NODE_DEFINE_ENUM_VALUE("Style", "ITALIC", ITALIC);
  SO_NODE_SET_ENUM_TYPE(family, "Family");
  SO_NODE_SET_ENUM_TYPE(style, "Style");
  isBuiltIn = TRUE;
}

FontStyle::~FontStyle() {}

void FontStyle::doAction(SoAction *action) {
  SoState *state = action->getState();
  if (!family.isIgnored() || !style.isIgnored()) {
    // When just one of the two is ignored it counts as 0 (SERIF or NONE), not as the inherited
    // font's; when both are, the inherited name stays.
    int f = family.isIgnored() ? 0 : family.getValue();
    int s = style.isIgnored() ? 0 : style.getValue();
    // Values out of range fall back to 0, which keeps the index within the twelve entries. BOLD
    // and ITALIC together make 3, so TYPEWRITER with both gives 2 x 4 + 3 = 11, the last entry.
    if (f < 0 || f > 2) f = 0;
    if (s < 0 || s > 3) s = 0;
    SoFontNameElement::set(state, this, SbName(fontList[f * 4 + s]));
  }
  if (!size.isIgnored()) SoFontSizeElement::set(state, this, size.getValue());
}

void FontStyle::callback(SoCallbackAction *action) { doAction(action); }
void FontStyle::GLRender(SoGLRenderAction *action) { doAction(action); }
void FontStyle::getBoundingBox(SoGetBoundingBoxAction *action) { doAction(action); }
void FontStyle::pick(SoPickAction *action) { doAction(action); }
