#ifndef GLIMMORA_SONORMALBUNDLE_H
#define GLIMMORA_SONORMALBUNDLE_H

#include <cstdint>

#include "SbBasic.h"
#include "SbVec3f.h"
#include "SoNormalGenerator.h"

class SoAction;
class SoGLNormalElement;
class SoNode;
class SoNormalElement;
class SoState;

// What a shape uses for one render or primitive-generation call to
// decide whether normals must be generated, to generate them and to put
// them into the state (until the bundle goes).
class SoNormalBundle {
 public:
  SoNormalBundle(SoAction *action, SbBool forRendering);
  ~SoNormalBundle();
  SoNormalBundle(const SoNormalBundle &) = delete;
  SoNormalBundle &operator=(const SoNormalBundle &) = delete;

  // TRUE when the binding is DEFAULT and the state holds fewer normals.
  SbBool shouldGenerate(int numNeeded);
  void initGenerator(int initialNum = 100);
  // Generates with the state's crease angle and installs the normals for
  // vertices numbered from startIndex; with kept, the normals a shape kept
  // from its last generation are taken when made from the same (see
  // SoNormalGenerator::Kept).
  void generate(int startIndex = 0, SoNormalGenerator::Kept *kept = nullptr);
  // Installs normals for vertices numbered from startIndex; the entries
  // below it are (0, 0, 1).
  void set(int32_t numNormals, const SbVec3f *normals, int startIndex = 0);

  SoNormalGenerator *getGenerator() const { return generator; }
  const SoNormalElement *getNormalElement() const { return normalElt; }
  const SoGLNormalElement *getGLNormalElement() const { return glNormalElt; }

 private:
  SoState *state;
  SoNormalGenerator *generator;
  const SoNormalElement *normalElt;
  const SoGLNormalElement *glNormalElt;
  SbBool forRendering;
  SbBool pushed;
  SoNode *node;
  SbVec3f *allocated;
};

#endif
