/*
 * Expands the shared object-field macro into the members of SoSFEngine for SoEngine.
 */
#include "SoSFEngine.h"

#include "SoFieldObjects.h"
#include "SoEngine.h"

SO_SFIELD_OBJECT_SOURCE(SoSFEngine, SoEngine)
