/*
 * Generates a list field of engines from the shared object-field macro.
 */
#include "SoMFEngine.h"

#include "SoFieldObjects.h"
#include "SoEngine.h"

SO_MFIELD_OBJECT_SOURCE(SoMFEngine, SoEngine)
