#pragma once
// SbBool, TRUE and FALSE.
#include "SbBasic.h"
