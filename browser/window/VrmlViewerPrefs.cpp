// The Options menu's way into the preferences dialog.
#include "PreferencesDialog.h"
#include "SoXt.h"
#include "VrmlViewer.h"

void VrmlViewer::showPreferencesDialog() {
  purgeOutstandingURLRequests();
  setFetchingState(FETCH_IDLE);
  if (preferencesDialog == nullptr)
    preferencesDialog = new PreferencesDialog(&preferences, SoXt::getTopLevelWidget(), "Prefs");
  preferencesDialog->show();
}
