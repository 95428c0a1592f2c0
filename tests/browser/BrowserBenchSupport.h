// What the browser's benchmarks share: the toolkit with the browser's node
// classes, started once per program on the benchmarks' private X server.
#pragma once

#include <X11/Intrinsic.h>

#include "BenchSupport.h"
#include "SoXt.h"
#include "VRML.h"

namespace glimmora_test {

// The top-level widget, or NULL when no X server could be started.
inline Widget startBrowserToolkit() {
  static Widget top = [] {
    if (!startBenchServer()) return static_cast<Widget>(nullptr);
    Widget w = SoXt::init("bench", "Bench");
    VRML::initClasses();
    return w;
  }();
  return top;
}

}  // namespace glimmora_test
