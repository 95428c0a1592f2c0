/*
 * Holds the diffuse colours either as SbColor values in the inherited list or as packed integers,
 * with packed choosing between them. The two set paths keep that flag in step with the list they
 * store, push hands both forms on, and get hides the difference from the reader.
 */
#include "SoDiffuseColorElement.h"

SO_ELEMENT_SOURCE(SoDiffuseColorElement);

void SoDiffuseColorElement::initClass() {
  // Registration comes first because setReusedAtPush finds its slot by the type's class number.
  SO_ELEMENT_INIT_CLASS(SoDiffuseColorElement, SoReplacedElement);
  // Its push sets every member.
  setReusedAtPush(classTypeId);
}

const SbColor &SoDiffuseColorElement::getDefault() {
  static const SbColor color(0.8f, 0.8f, 0.8f);
  return color;
}

SoDiffuseColorElement::SoDiffuseColorElement()
    : SoReplacedListElement<SbColor>(&getDefault()), packedValues(nullptr), packed(FALSE), scratch(0, 0, 0) {}

SoDiffuseColorElement::~SoDiffuseColorElement() {}

void SoDiffuseColorElement::init(SoState *state) {
  SoReplacedListElement<SbColor>::init(state);
  packedValues = nullptr;
  packed = FALSE;
}

void SoDiffuseColorElement::push(SoState *state) {
  SoReplacedListElement<SbColor>::push(state);
  const SoDiffuseColorElement *below = static_cast<const SoDiffuseColorElement *>(getNextInStack());
  // A reused instance arrives with old contents, so a new member must be copied here too. scratch
  // needs no copy, as get fills it before returning it.
  packedValues = below->packedValues;
  packed = below->packed;
}

void SoDiffuseColorElement::setPacked(SoState *state, SoNode *node, int32_t count, const uint32_t *values) {
  SoDiffuseColorElement *elt = static_cast<SoDiffuseColorElement *>(getElement(state, classStackIndex, node));
  if (elt != nullptr) elt->setPackedElt(count, values);
}

void SoDiffuseColorElement::setElt(int32_t count, const SbColor *colors) {
  SoReplacedListElement<SbColor>::setElt(count, colors);
  // packedValues keeps its old pointer, so isPacked must be asked before that pointer is used.
  packed = FALSE;
}

void SoDiffuseColorElement::setPackedElt(int32_t count, const uint32_t *values) {
  // No values: the default colour, unpacked.
  if (count <= 0 || values == nullptr) {
    SoReplacedListElement<SbColor>::setElt(0, nullptr);
    packed = FALSE;
    return;
  }
  numValues = count;
  packedValues = values;
  packed = TRUE;
}

const SbColor &SoDiffuseColorElement::get(int index) const {
  if (!packed) return values[index];
  // 0xFF0080FF gives red 255/255 = 1, green 128/255 = about 0.502 and blue 0; the top byte is
  // dropped. The next packed read overwrites scratch.
  uint32_t v = packedValues[index];
  scratch.setValue(static_cast<float>((v & 0xFF) / 255.0), static_cast<float>(((v >> 8) & 0xFF) / 255.0),
                   static_cast<float>(((v >> 16) & 0xFF) / 255.0));
  return scratch;
}
