/*
 * Generates a list field of nodes from the shared object-field macro.
 */
#include "SoMFNode.h"

#include "SoFieldObjects.h"
#include "SoNode.h"

SO_MFIELD_OBJECT_SOURCE(SoMFNode, SoNode)
