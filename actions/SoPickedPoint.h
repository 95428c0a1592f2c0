#ifndef GLIMMORA_SOPICKEDPOINT_H
#define GLIMMORA_SOPICKEDPOINT_H

#include "SbBasic.h"
#include "SoDetailList.h"

class SoDetail;
class SoNode;
class SoPath;

// A pick result: the path to the picked shape and a detail for each node
// of the path (NULL where a node gave none). It owns its details and
// references its path.
class SoPickedPoint {
 public:
  // Keeps a copy of the path.
  explicit SoPickedPoint(const SoPath *path);
  // Copies the path reference and every detail.
  SoPickedPoint(const SoPickedPoint &pp);
  ~SoPickedPoint();
  SoPickedPoint &operator=(const SoPickedPoint &) = delete;

  SoPickedPoint *copy() const { return new SoPickedPoint(*this); }

  SoPath *getPath() const { return path; }
  // The detail of the node (the path's tail for NULL), or NULL.
  const SoDetail *getDetail(const SoNode *node = nullptr) const;
  // Takes over the detail for the node on the path; FALSE (and the detail
  // deleted) when the node is not on it.
  SbBool setDetail(SoDetail *detail, SoNode *node);

 private:
  int getNodeIndex(const SoNode *node) const;

  SoPath *path;
  SoDetailList details;
};

#endif
