#include "SoComplexityElement.h"

SO_ELEMENT_SOURCE(SoComplexityElement);

void SoComplexityElement::initClass() { SO_ELEMENT_INIT_CLASS(SoComplexityElement, SoFloatElement); }

SoComplexityElement::SoComplexityElement() {}

SoComplexityElement::~SoComplexityElement() {}

void SoComplexityElement::init(SoState *) { data = getDefault(); }
