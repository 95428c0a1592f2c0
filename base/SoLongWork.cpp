#include "SoLongWork.h"

SoLongWork::Hook *SoLongWork::hook = nullptr;
