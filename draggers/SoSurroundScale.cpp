/*
 * Measures the bounding box of a container above this node in the current path and turns it into a
 * scale and a translation that fit a cube from -1 to 1 around that box. Traversals measure when no
 * valid result is cached, then apply the result to the model matrix or to the matrix pair of
 * SoGetMatrixAction. The measurement runs a bounding-box action of its own, which may pass through
 * this same node, so a flag keeps the node out of its own result.
 */
#include "SoSurroundScale.h"

#include "SbBox3f.h"
#include "SbViewportRegion.h"
#include "SoAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoModelMatrixElement.h"
#include "SoPath.h"
#include "SoState.h"
#include "SoViewportRegionElement.h"

SO_NODE_SOURCE(SoSurroundScale);

int SoSurroundScale::doTranslations = TRUE;

void SoSurroundScale::initClass() { SO_NODE_INIT_CLASS(SoSurroundScale, SoTransformation, "SurroundScale"); }

SoSurroundScale::SoSurroundScale()
    : cachedScale(1, 1, 1), cachedInvScale(1, 1, 1), cachedTranslation(0, 0, 0), cacheOK(FALSE), ignoreInBbox(FALSE) {
  SO_NODE_CONSTRUCTOR(SoSurroundScale);
  SO_NODE_ADD_FIELD(numNodesUpToContainer, (0));
  SO_NODE_ADD_FIELD(numNodesUpToReset, (0));
}

SoSurroundScale::~SoSurroundScale() {}

// Either way the node becomes an identity transform. TRUE keeps that as a valid result (an empty
// box), FALSE makes the next traversal try again (no usable container).
void SoSurroundScale::clearCache(SbBool ok) {
  cachedScale.setValue(1, 1, 1);
  cachedInvScale.setValue(1, 1, 1);
  cachedTranslation.setValue(0, 0, 0);
  cacheOK = ok;
}

void SoSurroundScale::invalidate() {
  cacheOK = FALSE;
  startNotify();
}

void SoSurroundScale::updateMySurroundParams(SoAction *action, const SbMatrix &inverse) {
  const SoPath *cur = action->getCurPath();
  const int n = cur->getFullLength();  // hidden children (a manipulator's dragger) count
  const int c = numNodesUpToContainer.getValue();
  // The container path must keep at least the root, so a path of 6 nodes accepts 1 to 5. The
  // field's default of 0 means that nothing is measured.
  if (c < 1 || c > n - 1) {
    clearCache(FALSE);
    return;
  }
  if (cacheOK) return;

  SoPath *containerPath = cur->copy(0, n - c);
  containerPath->ref();
  SoPath *resetPath = nullptr;
  const int k = numNodesUpToReset.getValue();
  // The reset node has to lie below the container. With n = 6, c = 3 and k = 1 the container path
  // has 3 nodes and the reset path 5; the box gathered up to the end of the reset path is dropped.
  if (k >= 0 && k < c) {
    resetPath = cur->copy(0, n - k);
    resetPath->ref();
  }

  // One action per measurement: a surround-scale inside the container that
  // measures its own container meanwhile cannot disturb this measurement.
  SoState *state = action->getState();
  SbViewportRegion vp;
  if (state != nullptr && state->isElementEnabled(SoViewportRegionElement::getClassStackIndex()))
    vp = SoViewportRegionElement::get(state);
  SoGetBoundingBoxAction bba(vp);
  if (resetPath != nullptr) bba.setResetPath(resetPath, FALSE, SoGetBoundingBoxAction::BBOX);

  // The cache is not valid yet, so without this flag a traversal that reaches this node would
  // start the same measurement again, without end.
  ignoreInBbox = TRUE;
  bba.apply(containerPath);
  ignoreInBbox = FALSE;

  SbXfBox3f xf = bba.getXfBoundingBox();
  // Brings the box into this node's local space before it is made axis-aligned there.
  xf.transform(inverse);
  SbBox3f box = xf.project();

  if (box.isEmpty()) {
    clearCache(TRUE);
  } else {
    const SbVec3f &mn = box.getMin();
    const SbVec3f &mx = box.getMax();
    cachedScale = (mx - mn) * 0.5f;
    // Keeps flat boxes from giving a zero scale. Half sizes 2, 1 and 0 have length 2.236, so the
    // third becomes 0.0224 and its reciprocal about 44.7.
    const float m = 0.01f * cachedScale.length();
    for (int i = 0; i < 3; i++) {
      float &v = cachedScale[i];
      if (v >= 0.0f && v < m)
        v = m;
      else if (v < 0.0f && v > -m)
        v = -m;
      // A box of a single point has no size to undo: its reciprocal is 0
      // (pseudo-inverse), never an infinity.
      cachedInvScale[i] = v == 0.0f ? 0.0f : static_cast<float>(1.0 / static_cast<double>(v));
    }
    if (doTranslations)
      cachedTranslation = (mn + mx) * 0.5f;
    else
      cachedTranslation.setValue(0, 0, 0);
    cacheOK = TRUE;
  }

  containerPath->unref();
  if (resetPath != nullptr) resetPath->unref();
}

void SoSurroundScale::doAction(SoAction *action) {
  SoState *state = action->getState();
  if (!cacheOK) updateMySurroundParams(action, SoModelMatrixElement::get(state).inverse());
  if (doTranslations)
    SoModelMatrixElement::translateBy(state, this, cachedTranslation);
  else
    cachedTranslation.setValue(0, 0, 0);
  SoModelMatrixElement::scaleBy(state, this, cachedScale);
}

void SoSurroundScale::getBoundingBox(SoGetBoundingBoxAction *action) {
  if (ignoreInBbox) return;
  doAction(action);
}

void SoSurroundScale::getMatrix(SoGetMatrixAction *action) {
  if (!cacheOK) updateMySurroundParams(action, action->getInverse());
  SbMatrix &m = action->getMatrix();
  SbMatrix &inv = action->getInverse();
  SbMatrix t;
  // A point is scaled first and translated second; the inverse takes the opposite steps on its
  // other side.
  if (doTranslations) {
    t.setTranslate(cachedTranslation);
    m.multLeft(t);
    t.setTranslate(-cachedTranslation);
    inv.multRight(t);
  } else {
    cachedTranslation.setValue(0, 0, 0);
  }
  SbMatrix s;
  s.setScale(cachedScale);
  m.multLeft(s);
  s.setScale(cachedInvScale);
  inv.multRight(s);
}
