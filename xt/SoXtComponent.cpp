/*
 * Ties a widget tree to the shell it sits in and follows both through Xt callbacks. The
 * constructor finds or makes the shell, and setBaseWidget must then be given the built widget,
 * since it installs the handlers that the rest depends on. Map and unmap events set two flags,
 * from which checkForVisibilityChange works out visibility and calls the registered functions on a
 * change. The first map also sends the titles to the shell. A static dictionary leads from widgets
 * back to components, and help cards are shown by a separate viewer process.
 */
#include "SoXtComponent.h"

#include <GL/gl.h>
#include <X11/Shell.h>
#include <Xm/Protocols.h>
#include <Xm/Xm.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SbDict.h"
#include "SoXt.h"

extern char **environ;

// Filled by registerWidget and read by getComponent; it does not own the components.
SbDict *SoXtComponent::widgetDictionary = nullptr;

namespace {

// Allocated for each added callback and owned by the list. The function and its data together
// identify a callback when it is removed.
struct VisibilityRecord {
  SoXtComponentVisibilityCB *func;
  void *userData;
};

// The copy is released with free. Null stays null, which for a title means that none was set.
char *copyString(const char *s) { return s != nullptr ? strdup(s) : nullptr; }

Atom deleteWindowAtom(Widget shell) {
  return XmInternAtom(XtDisplay(shell), const_cast<char *>("WM_DELETE_WINDOW"), False);
}

}  // namespace

SoXtComponent::SoXtComponent(Widget parent, const char *n, SbBool buildInsideParent)
    : firstRealize(TRUE),
      topLevelShell(FALSE),
      createdShell(FALSE),
      parentWidget(nullptr),
      baseWidget(nullptr),
      name(copyString(n)),
      title(nullptr),
      iconTitle(nullptr),
      size(0, 0),
      className("SoXtComponent"),
      visible(FALSE),
      shellMapped(FALSE),
      widgetMapped(FALSE),
      visibilityCallbacks(nullptr),
      handledShell(nullptr),
      hiddenGeometry() {
  if (widgetDictionary == nullptr) widgetDictionary = new SbDict(251);

  // Without a parent a shell is made even if buildInsideParent is TRUE. With a parent, only FALSE
  // makes one.
  createdShell = !(parent != nullptr && buildInsideParent);
  // A caller's shell counts as top level too, but createdShell stays FALSE for it, so the
  // destructor leaves that shell standing.
  topLevelShell = createdShell || (parent != nullptr && XtIsShell(parent));

  if (createdShell) {
    Widget under = parent != nullptr ? parent : SoXt::getTopLevelWidget();
    // With no parent and no main widget there is nothing to hang a shell on. parentWidget then
    // stays null, which the other methods check for.
    if (under != nullptr) {
      parentWidget =
          XtCreatePopupShell(name != nullptr ? name : "SoXtComponent", topLevelShellWidgetClass, under, nullptr, 0);
    }
  } else {
    parentWidget = parent;
  }

  if (topLevelShell && parentWidget != nullptr) {
    // Motif must not act on the window manager's close request itself, because windowCloseAction
    // decides between hiding and ending the program.
    XtVaSetValues(parentWidget, XmNdeleteResponse, XmDO_NOTHING, nullptr);
    XmAddWMProtocolCallback(parentWidget, deleteWindowAtom(parentWidget), windowCloseActionCB, this);
  }

  // A shell that is already realized may have sent its MapNotify before any handler was there to
  // see it, so the flag starts from its present state.
  Widget shell = SoXt::getShellWidget(parentWidget);
  shellMapped = shell != nullptr && XtIsRealized(shell);
}

SoXtComponent::~SoXtComponent() {
  if (baseWidget != nullptr) {
    // Must come before the widget is destroyed below, or widgetDestroyedCB would be called with a
    // component that is going away.
    XtRemoveCallback(baseWidget, XmNdestroyCallback, widgetDestroyedCB, this);
    if (handledShell != nullptr && handledShell != baseWidget)
      XtRemoveEventHandler(handledShell, StructureNotifyMask, False, shellStructureNotifyCB, this);
    if (topLevelShell && parentWidget != nullptr)
      XmRemoveWMProtocolCallback(parentWidget, deleteWindowAtom(parentWidget), windowCloseActionCB, this);
    // A shell the component did not make outlives the position text.
    if (topLevelShell && !createdShell && parentWidget != nullptr && hiddenGeometry[0] != '\0')
      XtVaSetValues(parentWidget, XmNgeometry, nullptr, nullptr);
  }
  // Destroying a shell made here takes the widgets inside it along. In a caller's parent only the
  // base widget is destroyed.
  if (topLevelShell && createdShell) {
    if (parentWidget != nullptr) XtDestroyWidget(parentWidget);
  } else if (baseWidget != nullptr) {
    XtDestroyWidget(baseWidget);
  }
  free(name);
  free(title);
  free(iconTitle);
  if (visibilityCallbacks != nullptr) {
    for (int i = 0; i < visibilityCallbacks->getLength(); i++)
      delete static_cast<VisibilityRecord *>((*visibilityCallbacks)[i]);
    delete visibilityCallbacks;
  }
}

// Call this once the widget is built. Without it the component sees no map events, so it never
// becomes visible and its titles are not sent on the first map.
void SoXtComponent::setBaseWidget(Widget w) {
  baseWidget = w;
  if (w == nullptr) return;
  XtAddCallback(w, XmNdestroyCallback, widgetDestroyedCB, this);
  XtAddEventHandler(w, StructureNotifyMask, False, widgetStructureNotifyCB, this);
  Widget shell = SoXt::getShellWidget(w);
  // A base widget that is itself a shell gets no second handler. The shell is remembered so that
  // the destructor removes the handler from the same one.
  if (shell != nullptr && shell != w) {
    XtAddEventHandler(shell, StructureNotifyMask, False, shellStructureNotifyCB, this);
    handledShell = shell;
  }
}

Widget SoXtComponent::getShellWidget() const { return SoXt::getShellWidget(baseWidget); }

// The base widget is managed before the shell is realized, so the window comes up with its
// contents. A shell the component did not make is left for its owner to show.
void SoXtComponent::show() {
  SoXt::show(baseWidget);
  if (topLevelShell && createdShell) SoXt::show(parentWidget);
}

void SoXtComponent::hide() {
  if (topLevelShell) {
    if (parentWidget != nullptr) {
      // The window comes back where it was when shown again.
      Position x = 0, y = 0;
      XtVaGetValues(parentWidget, XmNx, &x, XmNy, &y, nullptr);
      // Position is a short, hence the format: a window at x 40 and y -3 gives "+40+-3". The text
      // is kept in a member because the shell's resource goes on pointing at it.
      snprintf(hiddenGeometry, sizeof(hiddenGeometry), "+%hd+%hd", x, y);
      XtVaSetValues(parentWidget, XmNgeometry, hiddenGeometry, nullptr);
      SoXt::hide(parentWidget);
    }
    // The flags are cleared by hand instead of waiting for unmap events, so the visibility
    // callbacks have run by the time hide returns.
    widgetMapped = FALSE;
    shellMapped = FALSE;
    checkForVisibilityChange();
  } else {
    // Here the flag changes only when the widget's UnmapNotify is dispatched, so the callbacks run
    // later.
    SoXt::hide(baseWidget);
  }
}

// Works the state out afresh, and so may itself call the visibility callbacks.
SbBool SoXtComponent::isVisible() {
  checkForVisibilityChange();
  return visible;
}

void SoXtComponent::checkForVisibilityChange() {
  // Both flags are needed: a mapped widget in an unmapped shell is not on the screen.
  SbBool now = shellMapped && widgetMapped && baseWidget != nullptr && XtWindow(baseWidget) != 0;
  if (now == visible) return;
  // Stored before the callbacks run, so one that calls isVisible gets the new state and does not
  // set off a second round.
  visible = now;
  if (visibilityCallbacks == nullptr) return;
  // A callback may add or remove callbacks: call the ones present now.
  std::vector<VisibilityRecord> calls;
  // The records are copied by value because removing a callback deletes its record.
  for (int i = 0; i < visibilityCallbacks->getLength(); i++)
    calls.push_back(*static_cast<VisibilityRecord *>((*visibilityCallbacks)[i]));
  for (const VisibilityRecord &r : calls) r.func(r.userData, now);
}

void SoXtComponent::addVisibilityChangeCallback(SoXtComponentVisibilityCB *func, void *userData) {
  if (func == nullptr) return;
  if (visibilityCallbacks == nullptr) visibilityCallbacks = new SbPList;
  visibilityCallbacks->append(new VisibilityRecord{func, userData});
}

// Takes out the first match only; a pair added twice needs two removals.
void SoXtComponent::removeVisibilityChangeCallback(SoXtComponentVisibilityCB *func, void *userData) {
  if (visibilityCallbacks == nullptr) return;
  for (int i = 0; i < visibilityCallbacks->getLength(); i++) {
    VisibilityRecord *r = static_cast<VisibilityRecord *>((*visibilityCallbacks)[i]);
    if (r->func == func && r->userData == userData) {
      visibilityCallbacks->remove(i);
      delete r;
      return;
    }
  }
}

// With a top-level shell the size is the window's, otherwise the base widget's.
Widget SoXtComponent::sizeTarget() const { return topLevelShell ? parentWidget : baseWidget; }

void SoXtComponent::setSize(const SbVec2s &newSize) {
  Widget target = sizeTarget();
  if (target != nullptr) SoXt::setWidgetSize(target, newSize);
  // Kept even when there is no widget yet, so getSize can still answer with it.
  size = newSize;
}

SbVec2s SoXtComponent::getSize() {
  Widget target = sizeTarget();
  if (target != nullptr) size = SoXt::getWidgetSize(target);
  return size;
}

// Looks at the direct parent only, unlike getShellWidget, which climbs to the nearest shell
// however far up.
Widget SoXtComponent::ownShell() const {
  Widget parent = baseWidget != nullptr ? XtParent(baseWidget) : nullptr;
  return parent != nullptr && XtIsShell(parent) ? parent : nullptr;
}

// Does nothing until the base widget exists directly in a shell. A title set earlier stays stored
// and is sent by afterRealizeHook.
void SoXtComponent::setShellString(const char *resource, const char *text) {
  Widget shell = ownShell();
  if (text != nullptr && shell != nullptr) XtVaSetValues(shell, resource, text, nullptr);
}

void SoXtComponent::setTitle(const char *newTitle) {
  free(title);
  title = copyString(newTitle);
  setShellString(XmNtitle, title);
}

void SoXtComponent::setIconTitle(const char *newTitle) {
  free(iconTitle);
  iconTitle = copyString(newTitle);
  setShellString(XmNiconName, iconTitle);
}

// Called on the base widget's first MapNotify. Defaults fill in only the titles that were not set
// before.
void SoXtComponent::afterRealizeHook() {
  if (!topLevelShell || parentWidget == nullptr) return;
  if (title == nullptr) title = copyString(getDefaultTitle());
  if (iconTitle == nullptr) iconTitle = copyString(getDefaultIconTitle());
  // The titles go to the shell the widget sits in. A component given
  // another window's shell that builds its widget in a dialog shell of its
  // own below it leaves that window's titles alone (the dialog has its own).
  if (baseWidget != nullptr && ownShell() != parentWidget) return;
  XtVaSetValues(parentWidget, XmNtitle, title, XmNiconName, iconTitle, nullptr);
}

const char *SoXtComponent::getDefaultWidgetName() const { return "SoXtComponent"; }
const char *SoXtComponent::getDefaultTitle() const { return "Xt Component"; }
const char *SoXtComponent::getDefaultIconTitle() const { return "Xt Comp"; }

// Closing the program's main window ends the program; any other window is only hidden and can be
// shown again.
void SoXtComponent::windowCloseAction() {
  if (parentWidget != nullptr && parentWidget == SoXt::getTopLevelWidget()) exit(0);
  hide();
}

// Clearing the pointer keeps later calls, and the destructor, from using a widget that Xt is
// destroying.
void SoXtComponent::widgetDestroyed() { baseWidget = nullptr; }

void SoXtComponent::widgetDestroyedCB(Widget, XtPointer clientData, XtPointer) {
  static_cast<SoXtComponent *>(clientData)->widgetDestroyed();
}

void SoXtComponent::windowCloseActionCB(Widget, XtPointer clientData, XtPointer) {
  static_cast<SoXtComponent *>(clientData)->windowCloseAction();
}

void SoXtComponent::widgetStructureNotifyCB(Widget, XtPointer clientData, XEvent *event, Boolean *) {
  SoXtComponent *c = static_cast<SoXtComponent *>(clientData);
  if (event->type == MapNotify) {
    // The hook runs before the visibility callbacks, so they find the titles already set.
    if (c->firstRealize) {
      c->afterRealizeHook();
      c->firstRealize = FALSE;
    }
    c->widgetMapped = TRUE;
  } else if (event->type == UnmapNotify) {
    c->widgetMapped = FALSE;
  } else {
    // The same event mask also brings moves and resizes, which do not change visibility.
    return;
  }
  c->checkForVisibilityChange();
}

void SoXtComponent::shellStructureNotifyCB(Widget, XtPointer clientData, XEvent *event, Boolean *) {
  SoXtComponent *c = static_cast<SoXtComponent *>(clientData);
  if (event->type == MapNotify)
    c->shellMapped = TRUE;
  else if (event->type == UnmapNotify)
    c->shellMapped = FALSE;
  else
    return;
  c->checkForVisibilityChange();
}

SoXtComponent *SoXtComponent::getComponent(Widget w) {
  if (w == nullptr || widgetDictionary == nullptr) return nullptr;
  void *value = nullptr;
  if (!widgetDictionary->find(reinterpret_cast<SbDictKey>(w), value)) return nullptr;
  return static_cast<SoXtComponent *>(value);
}

// Relies on the dictionary made by the constructor.
void SoXtComponent::registerWidget(Widget w) {
  if (w == nullptr) return;
  void *value;
  // The first registration of a widget stays.
  if (!widgetDictionary->find(reinterpret_cast<SbDictKey>(w), value))
    widgetDictionary->enter(reinterpret_cast<SbDictKey>(w), this);
}

void SoXtComponent::unregisterWidget(Widget w) {
  if (w == nullptr) return;
  widgetDictionary->remove(reinterpret_cast<SbDictKey>(w));
}

namespace {

// A readable directory passes this test too, which is why openHelpCard turns away an empty card
// name before using it.
bool readable(const std::string &path) { return access(path.c_str(), R_OK) == 0; }

// Runs the viewer without a shell and waits for it; TRUE when it started
// and exited with status 0.
bool runViewer(const std::vector<std::string> &args) {
  // The pointers lead into the strings of args, which must stay unchanged until the process is
  // started. The list ends with a null pointer, as posix_spawnp requires.
  std::vector<char *> argv;
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  // A signal can interrupt the wait without the viewer having ended, so only other errors give up.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // A viewer killed by a signal counts as failed, and so does exit status 127, with which a child
  // may report that the program could not be run.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Looks for the card under the name as given, then in SO_HELP_DIR, then in the system's help
// directory; the first readable one is used. The call returns only after the viewer has ended or
// an error box is up.
void SoXtComponent::openHelpCard(const char *cardName) {
  if (cardName == nullptr) cardName = "";
  std::vector<std::string> args = {"pelliver", "-v"};
  // Without a current context nothing is read back, so the counts stay 0.
  GLint red = 0, green = 0, blue = 0;
  glGetIntegerv(GL_RED_BITS, &red);
  glGetIntegerv(GL_GREEN_BITS, &green);
  glGetIntegerv(GL_BLUE_BITS, &blue);
  // Colour depths of 4, 4 and 4 make 12 and add nothing; 3, 3 and 2 make 8 and add the option, as
  // do the zeros left without a context.
  if (red + green + blue < 12) args.push_back("-b");

  std::string path;
  const char *helpDir = getenv("SO_HELP_DIR");
  if (cardName[0] == '\0') {
    // No card: the help directories themselves are no card file.
  } else if (readable(cardName)) {
    path = cardName;
  } else if (helpDir != nullptr && readable(std::string(helpDir) + "/" + cardName)) {
    path = std::string(helpDir) + "/" + cardName;
  } else if (readable(std::string("/usr/share/help/Tessarin/") + cardName)) {
    path = std::string("/usr/share/help/Tessarin/") + cardName;
  }
  if (path.empty()) {
    SoXt::createSimpleErrorDialog(baseWidget, "Help Card Error Dialog", "Tessarin Help Cards not installed.");
    return;
  }
  args.push_back(path);
  // Any failure of the viewer ends here, including a nonzero exit status after it did start.
  if (!runViewer(args))
    SoXt::createSimpleErrorDialog(baseWidget, "Help Card Error Dialog", "pelliver not installed on this system.");
}
