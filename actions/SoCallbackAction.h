/*
 * Keeps one list of registered functions for each kind of event, and pairs the add methods that
 * fill the lists with invoke methods that serve them as nodes and primitives come up. Before and
 * after a node, a type-filtered list and a tail list both apply, and a small table remembers which
 * records suit a node type. Triangles, segments and points have lists but no such table. Callbacks
 * receive the action itself, so they can query the traversal state from it.
 */
#ifndef GLIMMORA_SOCALLBACKACTION_H
#define GLIMMORA_SOCALLBACKACTION_H

#include <cstdint>

#include "SbBasic.h"
#include "SbColor.h"
#include "SbMatrix.h"
#include "SbName.h"
#include "SbPList.h"
#include "SbVec2f.h"
#include "SbVec2s.h"
#include "SbVec3f.h"
#include "SbVec4f.h"
#include "SbViewVolume.h"
#include "SoSubAction.h"

class SoNodeList;
class SoPrimitiveVertex;
class SoShape;

// Traverses a scene for the application: callbacks before and after nodes
// of chosen types and at the applied path's tail, and for every triangle,
// segment and point a shape generates; the state is readable through the
// accessors.
class SoCallbackAction : public SoAction {
  SO_ACTION_HEADER(SoCallbackAction)

 public:
  // A node callback replies with one of these. The primitive callbacks return void, so they have
  // no say in how the traversal goes on.
  enum Response { CONTINUE, ABORT, PRUNE };
  // Second names for the same values, so either spelling compares equal.
  static constexpr Response RESPONSE_CONTINUE = CONTINUE;
  static constexpr Response RESPONSE_ABORT = ABORT;
  static constexpr Response RESPONSE_PRUNE = PRUNE;

  typedef Response SoCallbackActionCB(void *userData, SoCallbackAction *action, const SoNode *node);
  typedef void SoTriangleCB(void *userData, SoCallbackAction *action, const SoPrimitiveVertex *v1,
                            const SoPrimitiveVertex *v2, const SoPrimitiveVertex *v3);
  typedef void SoLineSegmentCB(void *userData, SoCallbackAction *action, const SoPrimitiveVertex *v1,
                               const SoPrimitiveVertex *v2);
  typedef void SoPointCB(void *userData, SoCallbackAction *action, const SoPrimitiveVertex *v);

  SoCallbackAction();
  ~SoCallbackAction() override;

  static void initClass();

  void addPreCallback(SoType type, SoCallbackActionCB *cb, void *userData);
  void addPostCallback(SoType type, SoCallbackActionCB *cb, void *userData);
  // Tail callbacks take no type, because they depend on a node's place in the applied path and not
  // on its class.
  void addPreTailCallback(SoCallbackActionCB *cb, void *userData);
  void addPostTailCallback(SoCallbackActionCB *cb, void *userData);
  void addTriangleCallback(SoType type, SoTriangleCB *cb, void *userData);
  void addLineSegmentCallback(SoType type, SoLineSegmentCB *cb, void *userData);
  void addPointCallback(SoType type, SoPointCB *cb, void *userData);

  Response getCurrentResponse() const { return response; }
  void invokePreCallbacks(const SoNode *node);
  void invokePostCallbacks(const SoNode *node);
  // Whether any primitive callback wants the shape's primitives.
  SbBool shouldGeneratePrimitives(const SoNode *shape) const;
  // The shape is passed beside the vertices because records are chosen by the shape's type, while
  // the callback signatures carry no node.
  void invokeTriangleCallbacks(const SoNode *shape, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2,
                               const SoPrimitiveVertex *v3);
  void invokeLineSegmentCallbacks(const SoNode *shape, const SoPrimitiveVertex *v1, const SoPrimitiveVertex *v2);
  void invokePointCallbacks(const SoNode *shape, const SoPrimitiveVertex *v);

  // The traversal state.
  float getComplexity() const;
  int getComplexityType() const;
  int32_t getNumCoordinates() const;
  const SbVec3f &getCoordinate3(int index) const;
  const SbVec4f &getCoordinate4(int index) const;
  int getDrawStyle() const;
  unsigned short getLinePattern() const;
  float getLineWidth() const;
  float getPointSize() const;
  const SbName &getFontName() const;
  float getFontSize() const;
  int getLightModel() const;
  const SbVec3f &getLightAttenuation() const;
  // Material m, wrapped past the largest count; each value at the last
  // index of its element when m lies past its count.
  void getMaterial(SbColor &ambient, SbColor &diffuse, SbColor &specular, SbColor &emission, float &shininess,
                   float &transparency, int materialIndex = 0) const;
  int getMaterialBinding() const;
  int32_t getNumNormals() const;
  const SbVec3f &getNormal(int index) const;
  int getNormalBinding() const;
  int32_t getNumProfileCoordinates() const;
  const SbVec2f &getProfileCoordinate2(int index) const;
  const SbVec3f &getProfileCoordinate3(int index) const;
  const SoNodeList &getProfile() const;
  int getVertexOrdering() const;
  int getShapeType() const;
  int getFaceType() const;
  float getCreaseAngle() const;
  int32_t getNumTextureCoordinates() const;
  const SbVec2f &getTextureCoordinate2(int index) const;
  const SbVec4f &getTextureCoordinate4(int index) const;
  int getTextureCoordinateBinding() const;
  const SbColor &getTextureBlendColor() const;
  const unsigned char *getTextureImage(SbVec2s &size, int &numComponents) const;
  const SbMatrix &getTextureMatrix() const;
  int getTextureModel() const;
  int getTextureWrapS() const;
  int getTextureWrapT() const;
  const SbMatrix &getModelMatrix() const;
  int getUnits() const;
  float getFocalDistance() const;
  const SbMatrix &getProjectionMatrix() const;
  const SbMatrix &getViewingMatrix() const;
  const SbViewVolume &getViewVolume() const;
  int getPickStyle() const;
  int32_t getSwitch() const;

 protected:
  void beginTraversal(SoNode *node) override;

 private:
  struct Record {
    SoType type;
    // Functions of four signatures are stored as void pointers, so only the list a record sits in
    // tells which typedef to cast back to. A record filed in the wrong list would be called with
    // the wrong arguments.
    void *function;
    void *userData;
  };
  // Which of a list's first 32 records apply to a node type, kept for the
  // types met last (a traversal meets few types, each many times).
  struct TypeMatch {
    uint32_t key;
    // One bit for each of 32 records; a record beyond the 32nd has no bit here and has to be
    // matched by its type.
    uint32_t mask;
  };
  enum { kTypeMatches = 64 };
  static void addRecord(SbPList &list, SoType type, void *function, void *userData);
  static uint32_t matchingRecords(const SbPList &list, TypeMatch *matches, SoType type);
  // Shared by the before and after events. The list and the table must belong together: masks
  // worked out for preCallbacks mean nothing for postCallbacks.
  void invokeNodeCallbacks(const SbPList &list, const SbPList &tailList, const SoNode *node, TypeMatch *matches);

  SbPList preCallbacks, postCallbacks, preTailCallbacks, postTailCallbacks;
  SbPList triangleCallbacks, lineSegmentCallbacks, pointCallbacks;
  // One table for each typed node list. An entry takes 8 bytes, so 64 entries take 512 and both
  // tables add 1024 bytes to every action.
  TypeMatch preMatches[kTypeMatches], postMatches[kTypeMatches];
  Response response;
};

#endif
