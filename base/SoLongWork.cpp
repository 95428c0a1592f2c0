/*
 * Storage for the one hook shared by all loops; null means steps only count.
 */
#include "SoLongWork.h"

SoLongWork::Hook *SoLongWork::hook = nullptr;
void *SoLongWork::hookData = nullptr;
