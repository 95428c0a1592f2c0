/*
 * Keeps the visited worlds as entries the list owns, with one index marking the current one. A
 * camera is stored in whichever entry is current, so the view of a world being left has to be set
 * before addURL moves the index on.
 */
#include "VrmlHistory.h"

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
  camera = newCamera != nullptr ? static_cast<SoCamera *>(newCamera->copy(FALSE)) : nullptr;
  if (camera != nullptr) camera->ref();
  cameraIndex = index;
}

VrmlHistory::~VrmlHistory() {
  for (int i = 0; i < entries.getLength(); i++) delete getEntry(i);
}

// At the first entry this asks for the same index again; in an empty history that is -1, which
// goTo ignores.
void VrmlHistory::back() { goTo(current > 0 ? current - 1 : current); }

void VrmlHistory::forward() { goTo(current < entries.getLength() - 1 ? current + 1 : current); }

void VrmlHistory::goTo(int i) {
  if (i >= 0 && i < entries.getLength()) current = i;
}

void VrmlHistory::addURL(const SbString &location, const SbString &title) {
  if (location.getLength() == 0) return;
  // The list holds bare pointers, so entries are deleted before truncate forgets them: with 4
  // entries and current 1, entries 3 and 2 go.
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
  // Set after the trimming, since each removal at the front shifts the indices down.
  current = entries.getLength() - 1;
}

void VrmlHistory::setCurrentCamera(SoCamera *camera, int index) {
  if (URLData *entry = getCurrentData()) entry->setCameraInfo(camera, index);
}

URLData *VrmlHistory::getURLData(int i) {
  if (i < 0 || i >= entries.getLength()) return nullptr;
  current = i;
  return getEntry(i);
}

URLData *VrmlHistory::getCurrentData() const { return current >= 0 ? getEntry(current) : nullptr; }
