#ifndef GLIMMORA_PREFERENCESDIALOG_H
#define GLIMMORA_PREFERENCESDIALOG_H

#include <X11/Intrinsic.h>

#include "SoXtComponent.h"

class Preferences;

// The "Glimmora Preferences" dialog: edits the home scene, the temporary
// directory, the HTTP proxy and the SOCKS host of a Preferences object
// (the on/off options are switched by the Options menu). OK stores the
// settings in the preferences file, Cancel drops the edits, Defaults
// fills the fields with the environment's values without storing them.
class PreferencesDialog : public SoXtComponent {
 public:
  PreferencesDialog(Preferences *prefs, Widget parent, const char *name);
  ~PreferencesDialog() override;

  // Refills the fields from the edited preferences and shows the dialog.
  void show() override;
  void hide() override;

  void updateTextFields(const Preferences &prefs);
  // Reads the fields into prefs and stores them (the file keeps its
  // options).
  void updatePreferences(Preferences &prefs);

  // A port as typed: a number in 0..65535, anything else 0.
  static int portFromText(const char *text);

  Widget getDialog() const { return dialog; }

  static void okButtonCB(Widget w, XtPointer dialog, XtPointer callData);
  static void cancelButtonCB(Widget w, XtPointer dialog, XtPointer callData);
  static void defaultsButtonCB(Widget w, XtPointer dialog, XtPointer callData);

 private:
  Widget buildWidget();

  Preferences *preferences;
  Widget dialog = nullptr;
  Widget homeDocText = nullptr;
  Widget tmpDirText = nullptr;
  Widget proxyHostText = nullptr;
  Widget proxyPortText = nullptr;
  Widget socksHostText = nullptr;
  Widget socksPortText = nullptr;
};

#endif
