#ifndef GLIMMORA_SOXTCOMPONENT_H
#define GLIMMORA_SOXTCOMPONENT_H

#include <X11/Intrinsic.h>

#include "SbBasic.h"
#include "SbPList.h"
#include "SbString.h"
#include "SbVec2s.h"

class SbDict;

// Called with the user data and the component's new visibility.
typedef void SoXtComponentVisibilityCB(void *userData, SbBool visible);

// Base of every window component: owns one widget tree (its base widget)
// and, unless built inside its parent, a top-level shell of its own. It
// keeps a name and a resource class name, titles, the size, tracks
// whether it is visible on the screen, answers the window manager's close
// request and opens help cards.
class SoXtComponent {
 public:
  virtual void show();
  virtual void hide();
  virtual ~SoXtComponent();

  // Visible: shell and base widget mapped, base widget has a window.
  SbBool isVisible();
  void addVisibilityChangeCallback(SoXtComponentVisibilityCB *func, void *userData = nullptr);
  void removeVisibilityChangeCallback(SoXtComponentVisibilityCB *func, void *userData = nullptr);

  Widget getWidget() const { return baseWidget; }
  Widget getBaseWidget() const { return baseWidget; }
  Widget getShellWidget() const;
  Widget getParentWidget() const { return parentWidget; }
  SbBool isTopLevelShell() const { return topLevelShell; }

  // Of the shell when the component has one, else of the base widget.
  void setSize(const SbVec2s &size);
  SbVec2s getSize();

  // Set on the shell at once when it exists, else when first mapped.
  void setTitle(const char *title);
  const char *getTitle() const { return title; }
  void setIconTitle(const char *title);
  const char *getIconTitle() const { return iconTitle; }

  const char *getWidgetName() const { return name; }
  const char *getClassName() const { return className.getString(); }

  // Runs the help viewer "pelliver" on the card (found as given, under
  // SO_HELP_DIR, or in the installed help directory), or shows an error
  // box.
  void openHelpCard(const char *cardName);

  // The component owning a widget registered with registerWidget.
  static SoXtComponent *getComponent(Widget w);

 protected:
  SoXtComponent(Widget parent = nullptr, const char *name = nullptr, SbBool buildInsideParent = TRUE);

  void setBaseWidget(Widget w);
  void setClassName(const char *n) { className = n; }
  void registerWidget(Widget w);
  void unregisterWidget(Widget w);

  // The window manager asked to close the window: exits for the
  // application's top-level window, hides any other.
  virtual void windowCloseAction();
  // Runs once, the first time the base widget is mapped.
  virtual void afterRealizeHook();
  virtual const char *getDefaultWidgetName() const;
  virtual const char *getDefaultTitle() const;
  virtual const char *getDefaultIconTitle() const;
  // The base widget was destroyed by Xt.
  virtual void widgetDestroyed();

  static void widgetDestroyedCB(Widget w, XtPointer clientData, XtPointer callData);
  static void windowCloseActionCB(Widget w, XtPointer clientData, XtPointer callData);
  static void widgetStructureNotifyCB(Widget w, XtPointer clientData, XEvent *event, Boolean *cont);
  static void shellStructureNotifyCB(Widget w, XtPointer clientData, XEvent *event, Boolean *cont);

  SbBool firstRealize;

 private:
  SbBool topLevelShell;
  SbBool createdShell;
  Widget parentWidget;
  Widget baseWidget;
  char *name;
  char *title;
  char *iconTitle;
  SbVec2s size;
  SbString className;
  SbBool visible;
  SbBool shellMapped;
  SbBool widgetMapped;
  // Records of {function, user data}; created on the first addition.
  SbPList *visibilityCallbacks;
  // The shell that got the structure handler, so that it can be removed.
  Widget handledShell;
  // The position given to the shell at hide; Xt keeps the pointer, so the
  // text lives as long as the component.
  char hiddenGeometry[32];

  static SbDict *widgetDictionary;

  void checkForVisibilityChange();
  // The shell the base widget sits in directly, or NULL: the shell whose
  // titles are the component's.
  Widget ownShell() const;
  void setShellString(const char *resource, const char *text);
  Widget sizeTarget() const;
};

#endif
