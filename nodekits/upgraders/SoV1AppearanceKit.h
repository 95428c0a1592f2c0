#ifndef GLIMMORA_SOV1APPEARANCEKIT_H
#define GLIMMORA_SOV1APPEARANCEKIT_H

#include "SoV1BaseKit.h"

class SoBaseList;

// Upgrader of the old "AppearanceKit". The old kit held a list of
// textures; the new one has a single "texture2" part. A texture transform
// that an old texture carried has no place in the new appearance kit: it
// is recorded here (the new kit in one list, the transform at the same
// position in the other) so that the enclosing old group kit can move it
// into its own "texture2Transform" part. Both lists live for the whole
// process and keep what they hold referenced.
class SoV1AppearanceKit : public SoV1BaseKit {
  SO_V1_KIT_HEADER(SoV1AppearanceKit);

 public:
  int dealWithUpgradedPart(SoBaseKit *newKit, SoNode *node, const SbName &name) override;

  static SoBaseList *getKitsWithUnusedTextureXfs() { return kitsWithUnusedTextureXfs; }
  static SoBaseList *getUnusedTextureXfs() { return unusedTextureXfs; }

 private:
  static SoBaseList *kitsWithUnusedTextureXfs;
  static SoBaseList *unusedTextureXfs;
};

#endif
