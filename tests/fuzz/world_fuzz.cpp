// Fuzz target for whole worlds as the browser takes them from outside:
// the bytes are read as an untrusted source (a downloaded world) with the
// browser's node classes registered, File nodes may open only files of a
// private temporary directory (one holds a small world, another includes
// itself), and every inline fetches the same bytes again as its children
// (a world that inlines itself), up to a few fetches, handed over after
// the pass that asked, as the event loop does. What reads then goes
// through the passes the browser makes before showing a world: bounds,
// which make inlines fetch, the callback pass for title, lights and
// cameras, the inline search, and a write.
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "BrowserTestSupport.h"
#include "SbViewportRegion.h"
#include "SearchInlineAction.h"
#include "SoCallbackAction.h"
#include "SoCamera.h"
#include "SoDB.h"
#include "SoDebugError.h"
#include "SoGetBoundingBoxAction.h"
#include "SoInfo.h"
#include "SoInput.h"
#include "SoLight.h"
#include "SoMemoryError.h"
#include "SoReadError.h"
#include "SoSeparator.h"
#include "VRML.h"
#include "WWWInline.h"

namespace {

void quiet(const SoError *, void *) {}

std::string &directory() {
  static std::string dir;
  return dir;
}

// Only the files directly inside the private directory may be opened.
SbBool confined(const SoInput *, const char *, const char *fullName, void *) {
  char real[PATH_MAX];
  if (realpath(fullName, real) == nullptr) return FALSE;
  const std::string path = real;
  const std::string &dir = directory();
  return path.size() > dir.size() + 1 && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/' &&
         path.find('/', dir.size() + 1) == std::string::npos;
}

const uint8_t *worldData = nullptr;
size_t worldSize = 0;
int fetchesLeft = 0;

SoSeparator *readWorld() {
  SoInput in;
  in.setBuffer(worldData, worldSize);
  in.setTrusted(FALSE);
  return SoDB::readAll(&in);
}

// Inline requests wait, as a fetch does, until the pass that made them has
// ended; their data is then handed over in order.
std::vector<std::pair<WWWInline *, WWWInlineDataReadyCB *>> &pending() {
  static std::vector<std::pair<WWWInline *, WWWInlineDataReadyCB *>> list;
  return list;
}

void fetchInline(const SbString &, void *, WWWInline *node, WWWInlineDataReadyCB *dataReady) {
  if (fetchesLeft <= 0) return;  // a fetch that failed: no data ever comes
  --fetchesLeft;
  node->ref();
  pending().emplace_back(node, dataReady);
}

// Hands every waiting inline its data; FALSE when none was waiting.
bool deliver() {
  std::vector<std::pair<WWWInline *, WWWInlineDataReadyCB *>> now;
  now.swap(pending());
  for (auto &[node, dataReady] : now) {
    SoSeparator *root = readWorld();
    if (root != nullptr) {
      root->ref();
      dataReady(node, root);
      root->unref();
    }
    node->unref();
  }
  return !now.empty();
}

SoCallbackAction::Response count(void *data, SoCallbackAction *, const SoNode *) {
  ++*static_cast<int *>(data);
  return SoCallbackAction::CONTINUE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool initialised = [] {
    char dir[] = "/tmp/gmworldfuzzXXXXXX";
    if (mkdtemp(dir) == nullptr) abort();
    char real[PATH_MAX];
    if (realpath(dir, real) == nullptr) abort();
    directory() = real;
    const std::string files[][2] = {
        {"part.wrl", "#VRML V1.0 ascii\nSeparator { Info { string \"part\" } Cube { } }\n"},
        {"self.wrl", "#VRML V1.0 ascii\nSeparator { File { name \"self.wrl\" } Sphere { } }\n"},
    };
    for (const auto &f : files) {
      FILE *fp = fopen((directory() + "/" + f[0]).c_str(), "w");
      if (fp == nullptr) abort();
      fputs(f[1].c_str(), fp);
      fclose(fp);
    }
    SoDB::init();
    VRML::initClasses();
    SoInput::addDirectoryFirst(directory().c_str());
    SoInput::setFileAccessCallback(confined, nullptr);
    WWWInline::setFetchURLCallBack(fetchInline, nullptr);
    if (getenv("WORLD_FUZZ_SHOW") == nullptr) {
      SoReadError::setHandlerCallback(quiet, nullptr);
      SoDebugError::setHandlerCallback(quiet, nullptr);
      SoMemoryError::setHandlerCallback(quiet, nullptr);
    }
    return true;
  }();
  (void)initialised;

  worldData = data;
  worldSize = size;
  fetchesLeft = 4;
  SoSeparator *root = readWorld();
  if (root == nullptr) return 0;
  root->ref();

  SbViewportRegion region(640, 480);
  SoGetBoundingBoxAction bounds(region);
  do bounds.apply(root);
  while (deliver());

  int infos = 0, lights = 0, cameras = 0;
  SoCallbackAction hints;
  hints.addPreCallback(SoInfo::getClassTypeId(), count, &infos);
  hints.addPreCallback(SoLight::getClassTypeId(), count, &lights);
  hints.addPreCallback(SoCamera::getClassTypeId(), count, &cameras);
  hints.apply(root);

  SearchInlineAction search;
  search.setType(WWWInline::getClassTypeId());
  search.setInterest(SoSearchAction::INTEREST_ALL);
  search.apply(root);

  writeScene(root);

  root->unref();
  return 0;
}
