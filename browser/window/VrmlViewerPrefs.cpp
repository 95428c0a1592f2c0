// The Options menu's way into the preferences dialog.
#include "PreferencesDialog.h"
#include "SoXt.h"
#include "VrmlViewer.h"
#include "VrmlViewerChrome.h"

void VrmlViewer::showPreferencesDialog() {
  stopLoading();
  PreferencesDialog *&dialog = chrome->preferencesDialog;
  if (dialog == nullptr) dialog = new PreferencesDialog(&preferences, SoXt::getTopLevelWidget(), "Prefs");
  dialog->show();
}
