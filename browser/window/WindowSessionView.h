#ifndef GLIMMORA_WINDOWSESSIONVIEW_H
#define GLIMMORA_WINDOWSESSIONVIEW_H

#include <vector>

#include "WorldSession.h"

class VrmlViewer;

// The main window as its world session sees it: the message line, the
// error and warning boxes, and the common root a world is put under.
class WindowSessionView : public SessionView {
 public:
  explicit WindowSessionView(VrmlViewer *w) : window(w) {}
  SoNode *shownWorld() const override;
  SbViewportRegion viewport() const override;
  void fetchState(int state) override;
  void busy(bool on) override;
  void status(URL *request) override;
  bool fetchError(UrlFetchErrorCode code, const char *url, const char *kind) override;
  void warning(const char *text) override;
  void showWorld(VrmlURL *request, bool withHistory) override;
  void worldShown(VrmlURL *request, bool withHistory, UrlFetchErrorCode code, bool empty) override;
  void inlineFilled(WWWInline *node) override;
  void inlinesHandedOut(const std::vector<WWWInline *> &nodes) override;
  void textureFilled() override;

 private:
  VrmlViewer *window;
};

#endif
