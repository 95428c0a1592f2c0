// The Options menu's way into the preferences dialog.
#include "PreferencesDialog.h"
#include "RequestQueue.h"
#include "SoXt.h"
#include "VrmlViewer.h"
#include "VrmlViewerChrome.h"
#include "WorldSession.h"

void VrmlViewer::showPreferencesDialog() {
  session->getQueue()->purge();
  session->setFetchingState(FETCH_IDLE);
  PreferencesDialog *&dialog = chrome->preferencesDialog;
  if (dialog == nullptr) dialog = new PreferencesDialog(&preferences, SoXt::getTopLevelWidget(), "Prefs");
  dialog->show();
}
