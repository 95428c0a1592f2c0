/*
 * Starts the complexity type at OBJECT_SPACE in init; storing and reading it are left to
 * SoLongElement.
 */
#include "SoComplexityTypeElement.h"

SO_ELEMENT_SOURCE(SoComplexityTypeElement);

void SoComplexityTypeElement::initClass() { SO_ELEMENT_INIT_CLASS(SoComplexityTypeElement, SoLongElement); }

SoComplexityTypeElement::SoComplexityTypeElement() {}

SoComplexityTypeElement::~SoComplexityTypeElement() {}

void SoComplexityTypeElement::init(SoState *) { data = getDefault(); }
