// The viewers' dashboard (BrowserViewer.h): built from the viewer's scene
// (or a file), drawn in front of the world and again after a highlight,
// picked for its parts, and hidden while the world is measured.
#include "BrowserViewer.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SoCallback.h"
#include "SoCamera.h"
#include "SoDB.h"
#include "SoGLRenderAction.h"
#include "SoInput.h"
#include "SoLocateHighlightSeparator.h"
#include "SoPath.h"
#include "SoPickedPoint.h"
#include "SoRayPickAction.h"
#include "SoSFVec3f.h"
#include "SoSearchAction.h"
#include "SoSeparator.h"
#include "SoSwitch.h"
#include "SoXtConstrainedViewer.h"
#include "SoXt.h"
#include "SoXtFullViewer.h"
#include "VrmlSeparator.h"

// The switch stays in the graph and only its whichChild changes, so hiding the dashboard keeps its
// nodes and the part pointers into them valid. The field is written only when the value differs,
// because setting a field notifies the graph even with an equal value.
template <class Base>
void BrowserViewer<Base>::showDashboard(SbBool on) {
  if (dashboardSwitch == nullptr) return;
  const int which = on ? SoSwitch::SO_SWITCH_ALL : SoSwitch::SO_SWITCH_NONE;
  if (dashboardSwitch->whichChild.getValue() != which) dashboardSwitch->whichChild = which;
}

// Both values are brought to TRUE or FALSE first, so a call with 2 while the dashboard is on
// counts as no change and returns early.
template <class Base>
void BrowserViewer<Base>::setDashboardEnabled(int on) {
  on = on ? TRUE : FALSE;
  if (on == (isDashboardEnabled() ? TRUE : FALSE)) return;
  dashboardEnabled = on;
  // The old switch has to leave the graph before buildDashboard, which drops the viewer's
  // reference and sets the pointer to NULL; after that it could no longer be found here.
  if (!on && dashboardSwitch != nullptr && this->viewerRoot->findChild(dashboardSwitch) >= 0)
    this->viewerRoot->removeChild(dashboardSwitch);
  buildDashboard();
  // addChild appends, so the dashboard is traversed after what the root already holds and its
  // always-passing depth test paints over the world.
  if (on && dashboardSwitch != nullptr) {
    dashboardSwitch->whichChild = SoSwitch::SO_SWITCH_ALL;
    if (this->viewerRoot != nullptr) this->viewerRoot->addChild(dashboardSwitch);
  }
}

// Tears down the present dashboard, then builds a new one only if it is enabled; when disabled,
// the call is just the teardown. The new switch is not put under viewerRoot here:
// setDashboardEnabled does that.
template <class Base>
void BrowserViewer<Base>::buildDashboard() {
  if (dashboardSwitch != nullptr) {
    dashboardSwitch->unref();
    SoLocateHighlightSeparator::removePostOverdrawCB(redrawDashboardCB, this);
    dashboardSwitch = nullptr;
    // These point at nodes the released switch held, so they are cleared along with it.
    for (SoNode *&n : partNodes) n = nullptr;
    forgetDashboardNodes();
  }
  if (!isDashboardEnabled()) return;
  // The three children are the depth callback, the scene and the restoring callback. Their order
  // matters: the scene must be traversed between the two.
  dashboardSwitch = new SoSwitch(3);
  dashboardSwitch->ref();
  dashboardSwitch->whichChild = SoSwitch::SO_SWITCH_ALL;
  SoCallback *before = new SoCallback;
  before->setCallback(drawAlwaysDepthFunctionCB, nullptr);
  dashboardSwitch->addChild(before);

  const DashboardNames &names = dashboardNames();
  SoSeparator *scene = nullptr;
  if (getenv("DASHBOARD_FILE") != nullptr) {
    // The trial open lets a missing file fall through to the built-in scene without asking SoInput
    // for it.
    FILE *f = fopen(names.fileName, "r");
    if (f != nullptr) {
      fclose(f);
      SoInput in;
      if (in.openFile(names.fileName, FALSE)) scene = SoDB::readAll(&in);
    }
  }
  // A file that yields no scene gives way to the built-in one.
  if (scene != nullptr && scene->getNumChildren() == 0) {
    // The unwanted scene has no owner yet; taking and dropping one reference frees it.
    scene->ref();
    scene->unref();
    scene = nullptr;
  }
  if (scene == nullptr) {
    SoInput in;
    const char *builtIn = names.builtIn();
    in.setBuffer(builtIn, strlen(builtIn));
    scene = SoDB::readAll(&in);
  }
  if (scene == nullptr) scene = new SoSeparator;
  scene->setName("dashRoot");
  dashboardSwitch->addChild(scene);
  SoCallback *after = new SoCallback;
  after->setCallback(restoreDepthFunctionCB, nullptr);
  dashboardSwitch->addChild(after);

  makeSubgraphSepsPickable(dashboardSwitch, TRUE);
  // Same order as partOf in getDashboardPartUnderMouse, which matches the two arrays by index. The
  // lookup searches the switch, so it must follow the adding of the scene.
  const char *parts[4] = {names.knob, names.stick, names.pan, names.seek};
  for (int i = 0; i < 4; i++) partNodes[i] = dashboardNode(parts[i]);
  findDashboardNodes();
  SoLocateHighlightSeparator::addPostOverdrawCB(redrawDashboardCB, this);
}

template <class Base>
SoNode *BrowserViewer<Base>::dashboardNode(const char *name) {
  if (dashboardSwitch == nullptr || name == nullptr) return nullptr;
  SoSearchAction sa;
  sa.setName(SbName(name));
  sa.setFind(SoSearchAction::NAME);
  sa.setInterest(SoSearchAction::INTEREST_FIRST);
  // Also searches children that a switch has turned off, so a part is found while hidden.
  sa.setSearchingAll(TRUE);
  sa.apply(dashboardSwitch);
  SoPath *p = sa.getPath();
  return p != nullptr ? p->getTail() : nullptr;
}

template <class Base>
void BrowserViewer<Base>::makeSubgraphSepsPickable(SoNode *node, int on) {
  SoSearchAction sa;
  sa.setType(VrmlSeparator::getClassTypeId(), TRUE);
  sa.setInterest(SoSearchAction::INTEREST_ALL);
  sa.setSearchingAll(TRUE);
  sa.apply(node);
  const SoPathList &paths = sa.getPaths();
  for (int i = 0; i < paths.getLength(); i++) static_cast<VrmlSeparator *>(paths[i]->getTail())->pickable = on;
}

template <class Base>
int BrowserViewer<Base>::getDashboardPartUnderMouse(const SbVec2s &p) {
  if (dashboardSwitch == nullptr || !isDashboardEnabled()) return NO_PART;
  const SbVec2s size = windowSize();
  SoRayPickAction pick(this->getGLRenderAction()->getViewportRegion());
  // Window y grows downwards, pick y upwards: in a window 300 high, y 20 becomes 280.
  pick.setPoint(SbVec2s(p[0], static_cast<short>(size[1] - p[1])));
  pick.setPickAll(FALSE);
  pick.apply(dashboardSwitch);
  SoPickedPoint *pp = pick.getPickedPoint();
  if (pp == nullptr || pp->getPath() == nullptr) return NO_PART;
  const SoPath *path = pp->getPath();
  // The tilt knob lies inside the joystick: it is tested first.
  const int partOf[4] = {KNOB_PART, STICK_PART, PAN_PART, SEEK_PART};
  for (int i = 0; i < 4; i++)
    if (partNodes[i] != nullptr && path->containsNode(partNodes[i])) return partOf[i];
  return OTHER_PART;
}

// In a window taller than wide the volume is enlarged so its width still fits: 300 by 600 gives
// aspect 0.5 and a scale of 2. A height of zero gives aspect 0, which avoids the division and
// skips the scaling.
template <class Base>
SbViewVolume BrowserViewer<Base>::windowViewVolume(const SoCamera *cam) {
  const SbVec2s size = windowSize();
  const float aspect = size[1] == 0 ? 0.0f : static_cast<float>(size[0]) / size[1];
  SbViewVolume vv = cam->getViewVolume(aspect);
  if (aspect > 0.0f && aspect < 1.0f) vv.scale(1.0f / aspect);
  return vv;
}

// Projects the field's value as it stands, without transforms above the node. On FALSE, screen is
// left unchanged.
template <class Base>
SbBool BrowserViewer<Base>::projectDashboardTranslation(const char *nodeName, SbVec2f &screen) {
  SoNode *node = dashboardNode(nodeName);
  SoNode *camNode = dashboardNode(dashboardNames().camera);
  if (node == nullptr || camNode == nullptr || !camNode->isOfType(SoCamera::getClassTypeId())) return FALSE;
  SoField *f = node->getField("translation");
  if (f == nullptr || !f->isOfType(SoSFVec3f::getClassTypeId())) return FALSE;
  SbViewVolume vv = windowViewVolume(static_cast<SoCamera *>(camNode));
  SbVec3f s;
  vv.projectToScreen(static_cast<SoSFVec3f *>(f)->getValue(), s);
  screen = SbVec2f(s[0], s[1]);
  return TRUE;
}

template <class Base>
void BrowserViewer<Base>::drawAlwaysDepthFunctionCB(void *, SoAction *action) {
  if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;
  // A render that ended inside the dashboard left its state pushed.
  if (jy_temp) glPopAttrib();
  // Saves the depth function and polygon mode changed below; jy_temp stays 1 until the matching
  // pop, keeping the attribute stack balanced.
  glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
  glDepthFunc(GL_ALWAYS);
  jy_temp = 1;
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

template <class Base>
void BrowserViewer<Base>::restoreDepthFunctionCB(void *, SoAction *action) {
  if (!action->isOfType(SoGLRenderAction::getClassTypeId())) return;
  if (!jy_temp) return;
  glPopAttrib();
  jy_temp = 0;
}

template <class Base>
void BrowserViewer<Base>::redrawDashboardCB(void *viewer, SoLocateHighlightSeparator *) {
  BrowserViewer<Base> *v = static_cast<BrowserViewer<Base> *>(viewer);
  if (!v->isVisible() || v->dashboardSwitch == nullptr) return;
  // The highlight drew into the window under the cursor; the dashboard
  // goes into this viewer's own window, whose context is restored after.
  GLXContext ctx = glXGetCurrentContext();
  GLXDrawable drawable = glXGetCurrentDrawable();
  if (!v->makeNormalCurrent()) return;
  const SbViewportRegion &region = v->getGLRenderAction()->getViewportRegion();
  // One action serves all viewers of this Base, so its viewport is set anew for each later use.
  if (overdrawAction == nullptr)
    overdrawAction = new SoGLRenderAction(region, TRUE);
  else
    overdrawAction->setViewportRegion(region);
  GLint buffer = GL_BACK;
  glGetIntegerv(GL_DRAW_BUFFER, &buffer);
  // Drawing to the front buffer shows the dashboard at once, without a swap. The former draw
  // buffer is put back while this context is still current.
  if (buffer != GL_FRONT) glDrawBuffer(GL_FRONT);
  overdrawAction->apply(v->dashboardSwitch);
  glFlush();
  glDrawBuffer(static_cast<GLenum>(buffer));
  if (ctx != nullptr && ctx != glXGetCurrentContext()) glXMakeCurrent(SoXt::getDisplay(), drawable, ctx);
}

// The member templates are defined in this .cpp, so they are instantiated here for both toolkit
// viewers.
template class BrowserViewer<SoXtFullViewer>;
template class BrowserViewer<SoXtConstrainedViewer>;
