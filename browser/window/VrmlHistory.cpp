/*
 * Records the visited worlds as URLData objects that the history owns, with an index marking the
 * one on display. Moving back or forward shifts the index, while addURL cuts off what lies after
 * it and appends. Entries are stored oldest first but listed newest first, so positions in the
 * list widget are counted from the end.
 */
#include "VrmlHistory.h"

#include <Xm/List.h>

#include <cstdio>
#include <cstring>

#include "ShownText.h"
#include "SoCamera.h"

URLData::~URLData() {
  if (camera != nullptr) camera->unref();
}

void URLData::setTitleAndLocation(const SbString &newTitle, const SbString &newLocation) {
  title = newTitle;
  location = newLocation;
}

void URLData::setCameraInfo(SoCamera *newCamera, int index) {
  if (camera != nullptr) camera->unref();
  // A copy, so that later moves of the viewer's camera leave the remembered view alone.
  camera = newCamera != nullptr ? static_cast<SoCamera *>(newCamera->copy(FALSE)) : nullptr;
  if (camera != nullptr) camera->ref();
  cameraIndex = index;
}

VrmlHistory::~VrmlHistory() {
  for (int i = 0; i < entries.getLength(); i++) delete getEntry(i);
}

void VrmlHistory::selectCurrent(Widget list) const {
  // Motif counts list positions from 1: of 5 entries, current 4 is position 1 and current 0 is
  // position 5. False keeps the selection from calling the list's callbacks.
  if (list != nullptr && current >= 0) XmListSelectPos(list, entries.getLength() - current, False);
}

void VrmlHistory::back(Widget list) { goTo(current > 0 ? current - 1 : current, list); }

void VrmlHistory::forward(Widget list) { goTo(current < entries.getLength() - 1 ? current + 1 : current, list); }

void VrmlHistory::goTo(int i, Widget list) {
  if (i >= 0 && i < entries.getLength()) current = i;
  selectCurrent(list);
}

void VrmlHistory::addURL(const SbString &location, const SbString &title, Widget list) {
  if (location.getLength() == 0) return;
  // The list holds bare pointers, so the entries are deleted before truncate forgets them. With 5
  // entries and current 2, entries 4 and 3 go.
  for (int i = entries.getLength() - 1; i > current; i--) delete getEntry(i);
  entries.truncate(current + 1);
  URLData *entry = new URLData;
  entry->setTitleAndLocation(title, location);
  entries.append(entry);
  // Only the newest MAX_ENTRIES are kept (each holds a camera once left).
  const int excess = entries.getLength() - MAX_ENTRIES;
  for (int i = 0; i < excess; i++) {
    delete getEntry(0);
    entries.remove(0);
  }
  current = entries.getLength() - 1;
  if (list != nullptr) fillListWidget(list);
}

void VrmlHistory::setCurrentCamera(SoCamera *camera, int index) {
  if (URLData *entry = getCurrentData()) entry->setCameraInfo(camera, index);
}

SbString VrmlHistory::listText(const URLData *entry) {
  char buffer[LIST_BUFFER];
  snprintf(buffer, sizeof buffer, "%s     %s", entry->title.getString(), entry->location.getString());
  removeShownControls(buffer, strlen(buffer), ONE_LINE);  // the title is the world's text
  return SbString(buffer);
}

void VrmlHistory::fillListWidget(Widget list) {
  XmListDeleteAllItems(list);
  const int count = entries.getLength();
  for (int p = 1; p <= count; p++) {
    SbString text = listText(getEntry(count - p));
    XmString item = XmStringCreateLocalized(const_cast<char *>(text.getString()));
    // The list widget keeps its own copy of the item, so the string is freed at once.
    XmListAddItemUnselected(list, item, p);
    XmStringFree(item);
  }
  selectCurrent(list);
}

URLData *VrmlHistory::getURLData(int i) {
  if (i < 0 || i >= entries.getLength()) return nullptr;
  current = i;
  return getEntry(i);
}

URLData *VrmlHistory::getCurrentData() const { return current >= 0 ? getEntry(current) : nullptr; }
