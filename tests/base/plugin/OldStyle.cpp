// A class whose initialisation entry point carries the older symbol
// mangling ("__0f" + length code + name + "JinitClassvT").
#include "SoType.h"

extern "C" void __0fIOldStyleJinitClassvT() { SoType::createType(SoType::badType(), "OldStyle"); }
