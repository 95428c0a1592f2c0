#ifndef GLIMMORA_FRAMEGOVERNOR_H
#define GLIMMORA_FRAMEGOVERNOR_H

#include <cstdint>

// What the main window's frame-rate governor keeps for the world on
// display: what it holds (textures, levels of detail), which way motion
// is degraded and the wireframe timing test's result. The governor's
// process-wide frame timing stays with the window (VrmlViewer's statics).
struct FrameGovernor {
  int hasTextures = 0;
  int hasLOD = 0;
  int savedTexturing = 1;
  int degradeLevel = 0;  // 0 none, 1 wireframe, 2 no textures, 3 LOD stress
  int wireframeIsFaster = 0;
  int wireframeTestRequested = 0;
  float wireframeFactor = 0.8f;
  // Frames left before the one drawn into the front buffer (3 after every
  // world load).
  int renderInFrontCountdown = 0;

  // Seconds between two tick values (a tick counts as 1/60 s).
  static float ticksToSeconds(uint32_t from, uint32_t to) { return static_cast<float>((to - from) * 0.016666667); }
};

#endif
