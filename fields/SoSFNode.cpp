/*
 * Consists of the object-field macro applied to SoNode, which needs the full SoNode class for its
 * type id and casts.
 */
#include "SoSFNode.h"

#include "SoFieldObjects.h"
#include "SoNode.h"

SO_SFIELD_OBJECT_SOURCE(SoSFNode, SoNode)
