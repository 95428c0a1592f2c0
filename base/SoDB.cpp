#include "SoDB.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "SbDict.h"
#include "SbString.h"
#include "SoAction.h"
#include "SoBase.h"
#include "SoDetail.h"
#include "SoElement.h"
#include "SoEngine.h"
#include "SoError.h"
#include "SoEvent.h"
#include "SoField.h"
#include "SoFieldContainer.h"
#include "SoGlobalField.h"
#include "SoInput.h"
#include "SoNode.h"
#include "SoOutput.h"
#include "SoPath.h"
#include "SoMemoryError.h"
#include "SoReadBudget.h"
#include "SoReadError.h"
#include "SoSFRealTime.h"
#include "SoSensorManager.h"
#include "SoSeparator.h"
#include "SoTimerSensor.h"
#include "SoType.h"
#include "SoUpgrader.h"

SoSensorManager *SoDB::globalDB = nullptr;
int SoDB::notifyCount = 0;
const char *SoDB::versionString = "Tessarin 2.0 Beta";
SbDict *SoDB::conversionDict = nullptr;
SoSFRealTime *SoDB::realTime = nullptr;
SoTimerSensor *SoDB::realTimeSensor = nullptr;

void SoDB::init() {
  if (globalDB != nullptr) return;
  globalDB = new SoSensorManager;
  SoType::init();
  SoInput::init();
  conversionDict = new SbDict(251);

  SoBase::initClass();
  SoFieldContainer::initClass();
  SoPath::initClass();
  SoGlobalField::initClass();

  SoError::initClasses();
  SoElement::initElements();
  SoAction::initClasses();
  SoNode::initClasses();
  SoField::initClasses();
  SoEngine::initClasses();
  SoEvent::initClasses();
  SoDetail::initClasses();
  SoUpgrader::initClasses();

  // The realTime global field, which lives as long as the process.
  realTime = new SoSFRealTime;
  SoGlobalField *realTimeGlobal = new SoGlobalField("realTime", realTime);
  realTime->setValue(SbTime::getTimeOfDay());
  realTimeGlobal->ref();

  // Its updates run only while something reads it.
  realTimeSensor = new SoTimerSensor(realTimeSensorCallback, nullptr);
  realTimeSensor->setInterval(SbTime(0, 33333));

  // Delay sensors run at least this often when the application is busy.
  setDelaySensorTimeout(SbTime(0, 33333));
}

namespace {
// Memory ran out while an object was read: the read fails (errors are
// reported, never thrown). What it made is the input's, released when the
// input goes; the read under way, if it has a budget, stops.
SbBool outOfMemory(SoInput *, SoBase *&base) {
  base = nullptr;
  SoReadBudget::noteOutOfMemory();
  try {
    SoMemoryError::post("the objects of a scene being read");
  } catch (...) {
    // Not even the message could be made.
  }
  return FALSE;
}
}  // namespace

SbBool SoDB::read(SoInput *in, SoBase *&base) {
  // Files named by the scene are looked for next to it first.
  SbString dir;
  const char *fileName = in->getCurFileName();
  SbBool addedDir = FALSE;
  if (fileName != nullptr) {
    const char *slash = strrchr(fileName, '/');
    if (slash != nullptr) {
      dir = SbString(fileName, 0, static_cast<int>(slash - fileName) - 1);
      if (dir.getLength() == 0) dir = "/";
      SoInput::addDirectoryFirst(dir.getString());
      addedDir = TRUE;
    }
  }

  SbBool ok;
  try {
    ok = SoBase::read(in, base, SoBase::getClassTypeId());
  } catch (const std::bad_alloc &) {
    ok = outOfMemory(in, base);
  } catch (const std::length_error &) {
    ok = outOfMemory(in, base);
  }
  if (ok && base == nullptr && !in->eof()) {
    char c;
    if (in->read(c)) {
      SoReadError::post(in, "Extra characters ('%c') found in input", c);
      ok = FALSE;
    }
  }

  if (addedDir) SoInput::removeDirectory(dir.getString());
  return ok;
}

SbBool SoDB::read(SoInput *in, SoNode *&rootNode) {
  SoBase *base = nullptr;
  SbBool ok = read(in, base);
  if (base == nullptr) {
    rootNode = nullptr;
    return ok;
  }
  if (!base->isOfType(SoNode::getClassTypeId())) {
    SoReadError::post(in, "looking for a node but got %s", base->getTypeId().getName().getString());
    in->dropReadObject(base);
    return FALSE;
  }
  rootNode = static_cast<SoNode *>(base);
  return ok;
}

SbBool SoDB::read(SoInput *in, SoPath *&path) {
  SoBase *base = nullptr;
  SbBool ok = read(in, base);
  if (base == nullptr) {
    path = nullptr;
    return ok;
  }
  if (!base->isOfType(SoPath::getClassTypeId())) {
    SoReadError::post(in, "looking for a path but got %s", base->getTypeId().getName().getString());
    in->dropReadObject(base);
    return FALSE;
  }
  path = static_cast<SoPath *>(base);
  return ok;
}

SoSeparator *SoDB::readAll(SoInput *in) {
  SoSeparator *root = new SoSeparator;
  root->ref();
  for (;;) {
    SoNode *node = nullptr;
    if (!read(in, node)) {
      if (node != nullptr) {
        // Read as a node but failed: freed with the rest.
        node->ref();
        node->unref();
      }
      root->unref();
      return nullptr;
    }
    if (node == nullptr) break;
    root->addChild(node);
  }

  SoSeparator *result = root;
  if (root->getNumChildren() == 1 && root->getChild(0)->isOfType(SoSeparator::getClassTypeId())) {
    result = static_cast<SoSeparator *>(root->getChild(0));
    result->ref();
    root->unref();
  }
  result->unrefNoDelete();
  return result;
}

SbBool SoDB::isValidHeader(const char *testString) {
  if (testString == nullptr) return FALSE;
  char buf[81];
  strncpy(buf, testString, 80);
  buf[80] = '\0';
  char *nl = strchr(buf, '\n');
  if (nl != nullptr) *nl = '\0';
  return SoOutput::isASCIIHeader(buf) != 0.0f || SoOutput::isBinaryHeader(buf) != 0.0f;
}

namespace {
SbDictKey converterKey(SoType from, SoType to) {
  // The type indices, 15 bits each.
  const uint32_t f = (from.getKey() >> 1) & 0x7fff;
  const uint32_t t = (to.getKey() >> 1) & 0x7fff;
  return static_cast<SbDictKey>((f << 16) | t);
}

// The converter types entered, in order; the table holds index + 1.
SoTypeList &converterTypes() {
  static SoTypeList list;
  return list;
}
}  // namespace

void SoDB::addConverter(SoType fromField, SoType toField, SoType converterEngine) {
  if (conversionDict == nullptr) return;
  converterTypes().append(converterEngine);
  conversionDict->enter(converterKey(fromField, toField),
                        reinterpret_cast<void *>(static_cast<intptr_t>(converterTypes().getLength())));
}

SoType SoDB::getConverter(SoType fromField, SoType toField) {
  void *value;
  if (conversionDict == nullptr || !conversionDict->find(converterKey(fromField, toField), value))
    return SoType::badType();
  return converterTypes()[static_cast<int>(reinterpret_cast<intptr_t>(value)) - 1];
}

// ---------------------------------------------------------------------------
// Global fields

SoField *SoDB::createGlobalField(const SbName &name, SoType type) {
  SbBool alreadyExists;
  SoGlobalField *global = SoGlobalField::create(name, type, alreadyExists);
  return global != nullptr ? global->getMyField() : nullptr;
}

SoField *SoDB::getGlobalField(const SbName &name) {
  SoGlobalField *global = SoGlobalField::find(name);
  return global != nullptr ? global->getMyField() : nullptr;
}

void SoDB::renameGlobalField(const SbName &oldName, const SbName &newName) {
  if (oldName == newName) return;
  SoGlobalField *global = SoGlobalField::find(oldName);
  if (global == nullptr) return;
  if (newName.getLength() == 0) {
    global->unref();
    return;
  }
  // A global field already listed under the new name loses its listing
  // (and the reference that goes with it) in changeName: it is released
  // exactly once.
  global->changeName(newName);
}

// ---------------------------------------------------------------------------
// The real-time field

void SoDB::setRealTimeInterval(const SbTime &deltaT) {
  realTimeSensor->setInterval(deltaT);
  if (deltaT == SbTime::zero())
    realTimeSensor->unschedule();
  else
    realTimeSensor->schedule();
}

const SbTime &SoDB::getRealTimeInterval() { return realTimeSensor->getInterval(); }

void SoDB::enableRealTimeSensor(SbBool enable) {
  if (enable && realTimeSensor->getInterval() != SbTime::zero()) {
    // The readers see the current time as soon as they connect, without a
    // notification for this one change.
    SbBool wasEnabled = realTime->enableNotify(FALSE);
    realTime->setValue(SbTime::getTimeOfDay());
    realTime->enableNotify(wasEnabled);
    realTimeSensor->schedule();
  } else {
    realTimeSensor->unschedule();
  }
}

void SoDB::realTimeSensorCallback(void *, SoSensor *) { realTime->setValue(SbTime::getTimeOfDay()); }

// ---------------------------------------------------------------------------
// Sensor manager

void SoDB::setDelaySensorTimeout(const SbTime &t) { globalDB->setDelaySensorTimeout(t); }

const SbTime &SoDB::getDelaySensorTimeout() { return globalDB->getDelaySensorTimeout(); }

int SoDB::doSelect(int nfds, fd_set *readfds, fd_set *writefds, fd_set *exceptfds, struct timeval *userTimeOut) {
  return globalDB->doSelect(nfds, readfds, writefds, exceptfds, userTimeOut);
}
