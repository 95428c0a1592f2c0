// The glimmora program: sets up the environment and the toolkit, reads one
// world from a file, shows it in a render area under a common root and runs
// the event loop.
//
//   glimmora [-remote] [-URL url] [file | url]
//
// With "-remote" and a browser already running on this host and display,
// the request goes to that browser and this process exits.
//
// Until the walk and examiner viewers exist the world is shown in a plain
// render area: a world without a camera gets a perspective camera fitted
// around it, and a world without lights gets the browser's headlight.
#include <X11/Intrinsic.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "EmissiveBaseColor.h"
#include "SbColor.h"
#include "SbViewportRegion.h"
#include "SoCallbackAction.h"
#include "SoCamera.h"
#include "SoDB.h"
#include "SoDirectionalLight.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoInfo.h"
#include "SoInput.h"
#include "SoLight.h"
#include "SoLocateHighlightSeparator.h"
#include "SoPath.h"
#include "SoPerspectiveCamera.h"
#include "SoSearchAction.h"
#include "SoSwitch.h"
#include "SoXt.h"
#include "SoXtRenderArea.h"
#include "Preferences.h"
#include "SingleInstance.h"
#include "URL.h"
#include "VRML.h"
#include "VrmlURL.h"
#include "VrmlSeparator.h"
#include "VrmlUnknownNode.h"
#include "WWWAnchor.h"
#include "WWWInline.h"

namespace {

// What one pass over a world found.
struct Hints {
  bool haveBackground = false;
  SbColor background{0.0f, 0.0f, 0.0f};
  bool haveTitle = false;
  std::string title;
  bool hasLights = false;
  SoNode *camera = nullptr;  // the first camera, or a switch named "Cameras"
};

// Three numbers "r g b"; missing ones stay 0. Locale-free.
SbColor parseColor(const char *text) {
  float v[3] = {0.0f, 0.0f, 0.0f};
  const char *p = text;
  for (float &f : v) {
    char *end = nullptr;
    double d = strtod(p, &end);  // the program keeps the "C" numeric locale
    if (end == p) break;
    f = static_cast<float>(d);
    p = end;
  }
  return SbColor(v[0], v[1], v[2]);
}

SoCallbackAction::Response infoCB(void *data, SoCallbackAction *, const SoNode *node) {
  Hints *h = static_cast<Hints *>(data);
  const SoInfo *info = static_cast<const SoInfo *>(node);
  const SbName &name = node->getName();
  if (name == "BackgroundColor") {
    if (!h->haveBackground) {
      h->haveBackground = true;
      h->background = parseColor(info->string.getValue().getString());
    }
  } else if (name == "Title" || name == "TITLE") {
    if (!h->haveTitle) {
      h->haveTitle = true;
      h->title = info->string.getValue().getString();
    }
  }
  return SoCallbackAction::CONTINUE;
}

SoCallbackAction::Response lightCB(void *data, SoCallbackAction *, const SoNode *) {
  static_cast<Hints *>(data)->hasLights = true;
  return SoCallbackAction::CONTINUE;
}

SoCallbackAction::Response cameraCB(void *data, SoCallbackAction *, const SoNode *node) {
  Hints *h = static_cast<Hints *>(data);
  if (h->camera == nullptr) h->camera = const_cast<SoNode *>(node);
  return SoCallbackAction::CONTINUE;
}

SoCallbackAction::Response switchCB(void *data, SoCallbackAction *, const SoNode *node) {
  Hints *h = static_cast<Hints *>(data);
  if (h->camera == nullptr && node->getName() == "Cameras") h->camera = const_cast<SoNode *>(node);
  return SoCallbackAction::CONTINUE;
}

Hints extractHints(SoNode *world) {
  Hints h;
  SoCallbackAction ca;
  ca.addPreCallback(SoInfo::getClassTypeId(), infoCB, &h);
  ca.addPreCallback(SoLight::getClassTypeId(), lightCB, &h);
  ca.addPreCallback(SoCamera::getClassTypeId(), cameraCB, &h);
  ca.addPreCallback(SoSwitch::getClassTypeId(), switchCB, &h);
  ca.apply(world);
  return h;
}

// The last path component of name (the whole name when it has no '/').
std::string fileOf(const std::string &name) {
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

void registerBrowserClasses() { VRML::initClasses(); }

// The world in file, read into a new VrmlSeparator (referenced), or NULL
// with the reason on standard error.
VrmlSeparator *readWorld(const std::string &file) {
  SoInput in;
  if (!in.openFile(file.c_str())) {
    fprintf(stderr, "glimmora: %s: Could not find or open file, cannot transfer data.\n", file.c_str());
    return nullptr;
  }
  VrmlSeparator *world = new VrmlSeparator;
  world->ref();
  bool ok = true;
  for (;;) {
    SoNode *node = nullptr;
    if (!SoDB::read(&in, node)) {
      ok = false;
      break;
    }
    if (node == nullptr) break;
    world->addChild(node);
  }
  if (!ok || !in.isValidFile()) {
    fprintf(stderr, "glimmora: %s: File does not contain valid VRML data.\n", file.c_str());
    world->unref();
    return nullptr;
  }
  return world;
}

// Until the browser's viewers take over (they clip automatically each
// frame), every camera of the world gets near and far planes that bracket
// the whole scene from where it stands, so that a world seen from further
// away than the default far plane still shows.
void bracketCameras(SoNode *root, const SbViewportRegion &region) {
  SoGetBoundingBoxAction boxAction(region);
  boxAction.apply(root);
  SbBox3f box = boxAction.getBoundingBox();
  if (box.isEmpty()) return;
  const SbVec3f center = box.getCenter();
  const float radius = (box.getMax() - box.getMin()).length() / 2.0f;

  SoSearchAction search;
  search.setType(SoCamera::getClassTypeId());
  search.setInterest(SoSearchAction::INTEREST_ALL);
  search.setSearchingAll(TRUE);
  search.apply(root);
  SoPathList &paths = search.getPaths();
  for (int i = 0; i < paths.getLength(); i++) {
    SoPath *path = paths[i];
    SoCamera *camera = static_cast<SoCamera *>(path->getTail());
    SoGetMatrixAction matrixAction(region);
    matrixAction.apply(path);
    SbVec3f eye;
    matrixAction.getMatrix().multVecMatrix(camera->position.getValue(), eye);
    const float distance = (eye - center).length();
    float farDistance = (distance + radius) * 1.05f;
    float nearDistance = (distance - radius) * 0.95f;
    if (!(farDistance > 0.0f)) continue;
    if (nearDistance < farDistance * 0.001f) nearDistance = farDistance * 0.001f;
    camera->nearDistance = nearDistance;
    camera->farDistance = farDistance;
  }
}

// The window's content: a common root holding the world, with a camera and
// a headlight when the world has none.
struct ShownWorld {
  VrmlSeparator *root = nullptr;
  SoXtRenderArea *area = nullptr;
};
ShownWorld window;

// Shows world (which the root takes over) under name in the title.
void showWorld(VrmlSeparator *world, const std::string &name) {
  VrmlSeparator *root = window.root;
  SoXtRenderArea *area = window.area;
  Hints hints = extractHints(world);
  area->setBackgroundColor(hints.background);
  if (hints.camera != nullptr && hints.camera->isOfType(SoSwitch::getClassTypeId())) {
    // A "Cameras" switch that shows none of its cameras: the first one is
    // the entry view.
    SoSwitch *cameras = static_cast<SoSwitch *>(hints.camera);
    if (cameras->whichChild.getValue() < 0 && cameras->getNumChildren() > 0) cameras->whichChild = 0;
  }
  root->removeAllChildren();
  root->addChild(world);
  if (hints.camera == nullptr) {
    SoPerspectiveCamera *camera = new SoPerspectiveCamera;
    camera->viewAll(world, area->getViewportRegion(), 1.0f);
    root->insertChild(camera, 0);
  }
  if (!hints.hasLights) root->insertChild(new SoDirectionalLight, 0);
  bracketCameras(root, area->getViewportRegion());
  std::string title = "Glimmora: ";
  title += hints.haveTitle && !hints.title.empty() ? hints.title : name;
  area->setTitle(title.c_str());
}

void remoteFetchDoneCB(URL *url, void *, UrlFetchErrorCode code) {
  VrmlURL *v = static_cast<VrmlURL *>(url);
  if (code == URL_OK && v->scene != nullptr) {
    VrmlSeparator *world = new VrmlSeparator;
    world->ref();
    for (int i = 0; i < v->scene->getNumChildren(); i++) world->addChild(v->scene->getChild(i));
    std::string name = url->urlString.getString();
    showWorld(world, fileOf(name));
    world->unref();
  } else {
    fprintf(stderr, "glimmora: %s: the world could not be fetched (code %d)\n", url->urlString.getString(),
            static_cast<int>(code));
  }
  url->destroy();
}

// A request handed over by a later "glimmora -remote": a file (with its
// URL), or a URL alone.
void remoteLoadCB(void *, const char *file, const char *url) {
  if (URL::preferences == nullptr) URL::preferences = new Preferences;
  std::string text = url != nullptr ? url : (std::string("file://localhost") + file);
  VrmlURL *v = new VrmlURL(SbString(text.c_str()));
  if (file != nullptr) v->fileName = file;
  v->setFetchDoneCallback(remoteFetchDoneCB, nullptr);
  v->fetch();
}

}  // namespace

int main(int argc, char **argv) {
  setenv("TSR_PSFONT_PATH", "/usr/local/lib/X11/fonts/Type1/outline", 0);
  setenv("KRV_OGL_HINT", "LEO:XW3.3_BUG_1126550", 0);

  Display *probe = XOpenDisplay(nullptr);
  if (probe == nullptr) {
    puts("cannot open display");
    return 1;
  }
  XCloseDisplay(probe);

  Widget top = SoXt::init(argc > 0 ? fileOf(argv[0]).c_str() : "glimmora", "Glimmora");
  if (top == nullptr) {
    puts("cannot open display");
    return 1;
  }
  // Scene files are read with "." as the decimal point whatever the user's locale.
  setlocale(LC_NUMERIC, "C");

  std::string file, urlName;
  int remote = 0;
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    if (strcmp(arg, "-URL") == 0 && i + 1 < argc) {
      file = argv[++i];
    } else if (strcmp(arg, "-remote") == 0) {
      remote = 1;
    } else if (arg[0] == '-') {
      fprintf(stderr, "Warning: Unrecognized command line option '%s' ignored.\n", arg);
    } else if (file.empty()) {
      file = arg;
    }
  }
  if (file.compare(0, 7, "http://") == 0 || file.compare(0, 5, "file:") == 0) {
    urlName = file;
    file.clear();
  } else if (!file.empty()) {
    if (file[0] != '/') {
      char cwd[512];
      file = (getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string()) + "/" + file;
    }
    urlName = "file://localhost" + file;
  }

  registerBrowserClasses();

  SingleInstance::setLoadCallback(remoteLoadCB, nullptr);
  SingleInstance::runOnceProc(top, SbString(file.c_str()), SbString(urlName.c_str()), remote);

  if (file.empty()) {
    fprintf(stderr, "usage: glimmora [-remote] [-URL file] file\n");
    return 2;
  }
  VrmlSeparator *world = readWorld(file);
  if (world == nullptr) return 1;

  VrmlSeparator *root = new VrmlSeparator;
  root->ref();
  root->renderCaching = SoSeparator::OFF;
  root->boundingBoxCaching = SoSeparator::OFF;

  SoXtRenderArea *area = new SoXtRenderArea(top, "RenderArea", TRUE);
  area->setSize(SbVec2s(870, 672));
  window.root = root;
  window.area = area;
  showWorld(world, fileOf(file));
  world->unref();

  area->setSceneGraph(root);
  area->show();
  SoXt::show(top);
  SoXt::mainLoop();
  return 0;
}
