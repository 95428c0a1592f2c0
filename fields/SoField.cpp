#include "SoField.h"

#include "SoDB.h"
#include "SoDataSensor.h"
#include "SoDebugError.h"
#include "SoFieldContainer.h"
#include "SoFieldList.h"
#include "SoMField.h"
#include "SoNotList.h"
#include "SoSField.h"
#include "SoSensorManager.h"

SoType SoField::classTypeId;

void SoField::initClass() {
  if (!classTypeId.isBad()) return;
  classTypeId = SoType::createType(SoType::badType(), "Field");
}

void SoField::initClasses() {
  SoField::initClass();
  SoSField::initClass();
  SoMField::initClass();
}

SoField::SoField() : flags(HAS_DEFAULT | CONNECTION_ENABLED) { connection.field = nullptr; }

SoField::~SoField() {
  if (testFlag(CONNECTED)) reallyDisconnect();

  // Everything but the container, which is not told.
  for (int i = auditors.getLength() - 1; i >= firstNonContainer(); i--) {
    switch (auditors.getType(i)) {
      case SoNotRec::SENSOR: {
        static_cast<SoDataSensor *>(auditors.getObject(i))->dyingReference();
        int len = auditors.getLength();
        if (i > len) i = len;
        break;
      }
      case SoNotRec::FIELD:
        // The value of this field is already gone: the connection is cut
        // without a pull (see detachForwardConnections).
        static_cast<SoField *>(auditors.getObject(i))->reallyDisconnect();
        break;
      default:
        SoDebugError::post("(internal) SoField::~SoField", "Got an auditor of type %d",
                           static_cast<int>(auditors.getType(i)));
        break;
    }
  }
}

void SoField::detachForwardConnections() {
  for (int i = auditors.getLength() - 1; i >= firstNonContainer(); i--) {
    if (i >= auditors.getLength()) continue;
    if (auditors.getType(i) == SoNotRec::FIELD)
      static_cast<SoField *>(auditors.getObject(i))->disconnect();
  }
}

// ---------------------------------------------------------------------------
// Container and auditors
// ---------------------------------------------------------------------------

int SoField::firstNonContainer() const {
  return (auditors.getLength() > 0 && auditors.getType(0) == SoNotRec::CONTAINER) ? 1 : 0;
}

void SoField::setContainer(SoFieldContainer *cont) {
  // Sensors may have been attached before the field got its container: the
  // container always goes in front of them.
  if (auditors.getLength() > 0 && auditors.getType(0) != SoNotRec::CONTAINER)
    auditors.insert(0, static_cast<SoBase *>(cont), SoNotRec::CONTAINER);
  else
    auditors.set(0, static_cast<SoBase *>(cont), SoNotRec::CONTAINER);
  flags |= HAS_DEFAULT | NOTIFY_ENABLED;
}

SoFieldContainer *SoField::getContainer() const {
  // Pair 0 is the container only once one was set; a field without a
  // container may still have sensors and connected fields.
  if (firstNonContainer() == 0) return nullptr;
  return static_cast<SoFieldContainer *>(static_cast<SoBase *>(auditors.getObject(0)));
}

void SoField::addAuditor(void *auditor, SoNotRec::Type type) { auditors.append(auditor, type); }

void SoField::removeAuditor(void *auditor, SoNotRec::Type type) {
  int index = auditors.find(auditor, type);
  if (index >= 0) auditors.remove(index);
}

// ---------------------------------------------------------------------------
// Values and notification
// ---------------------------------------------------------------------------

void SoField::setIgnored(SbBool ignore) {
  setFlag(IGNORED, ignore);
  valueChanged(FALSE);
}

void SoField::valueChanged(SbBool resetDefault) {
  if (resetDefault) flags &= ~HAS_DEFAULT;
  // A value set directly replaces a pending pull.
  flags &= ~NEEDS_EVALUATION;
  startNotify();
}

void SoField::startNotify() {
  if (!testFlag(NOTIFY_ENABLED) || testFlag(IS_ENGINE_MODIFYING | IS_NOTIFYING)) return;

  SoDB::notifyCount++;
  flags |= IS_NOTIFYING;
  SoFieldContainer *cont = getContainer();
  if (cont != nullptr) {
    SoNotRec rec(cont);
    SoNotList list;
    list.append(&rec, this);
    auditors.notify(&list);
  }
  flags &= ~IS_NOTIFYING;
  if (--SoDB::notifyCount == 0) {
    SoSensorManager *mgr = SoDB::getSensorManager();
    if (mgr != nullptr) mgr->processImmediateQueue();
  }
}

void SoField::notify(SoNotList *list) {
  if (!testFlag(NOTIFY_ENABLED) || testFlag(IS_NOTIFYING) || !testFlag(CONNECTION_ENABLED)) return;

  flags |= IS_NOTIFYING;
  if (testFlag(CONNECTED)) flags |= NEEDS_EVALUATION;
  SoFieldContainer *cont = getContainer();
  if (cont != nullptr) {
    SoNotRec rec(cont);
    list->append(&rec, this);
    auditors.notify(list);
  }
  flags &= ~IS_NOTIFYING;
}

void SoField::noteConnectionMade() { startNotify(); }

// ---------------------------------------------------------------------------
// Connections
// ---------------------------------------------------------------------------

SbBool SoField::connectFrom(SoField *fromField) {
  if (fromField == nullptr || fromField == this) return FALSE;

  // The source's container stays alive while an old connection is dropped.
  SoFieldContainer *srcCont = fromField->getContainer();
  if (srcCont != nullptr) srcCont->ref();

  disconnect();

  SbBool ok = FALSE;
  if (fromField->getTypeId() == getTypeId()) {
    flags |= CONNECTED;
    flags &= ~(CONVERTED | FROM_ENGINE);
    setFlag(NEEDS_EVALUATION, testFlag(CONNECTION_ENABLED));
    connection.field = fromField;
    fromField->addAuditor(this, SoNotRec::FIELD);
    fromField->connectionStatusChanged();
    flags &= ~HAS_DEFAULT;
    noteConnectionMade();
    ok = TRUE;
  } else {
    // Fields of different types connect through a converter engine; the
    // converter registry comes with the engine classes, so for now there is
    // none and the field stays unconnected (its old connection is gone).
    ok = FALSE;
  }

  if (srcCont != nullptr) srcCont->unrefNoDelete();
  return ok;
}

SbBool SoField::connectFrom(SoEngineOutput *) {
  // Engine outputs (and with them converters) are not there yet.
  return FALSE;
}

void SoField::disconnect() {
  if (!testFlag(CONNECTED)) return;
  // Keep the last value of the source.
  if (testFlag(NEEDS_EVALUATION)) evaluateConnection();
  reallyDisconnect();
}

void SoField::reallyDisconnect() {
  flags &= ~(CONNECTED | NEEDS_EVALUATION);
  if (testFlag(FROM_ENGINE) || testFlag(CONVERTED)) {
    // Engine outputs come with the engine classes; no such connection can
    // be made yet.
    return;
  }
  SoField *src = connection.field;
  connection.field = nullptr;
  if (src != nullptr) {
    src->removeAuditor(this, SoNotRec::FIELD);
    src->connectionStatusChanged();
  }
}

SbBool SoField::getConnectedEngine(SoEngineOutput *&engineOutput) const {
  if (!testFlag(CONNECTED) || !testFlag(FROM_ENGINE)) return FALSE;
  engineOutput = connection.engineOutput;
  return TRUE;
}

SbBool SoField::getConnectedField(SoField *&field) const {
  if (!testFlag(CONNECTED) || testFlag(FROM_ENGINE)) return FALSE;
  if (testFlag(CONVERTED)) return FALSE;  // converters come with the engine classes
  field = connection.field;
  return TRUE;
}

void SoField::enableConnection(SbBool flag) {
  flag = flag ? TRUE : FALSE;
  if (isConnectionEnabled() == flag) return;
  if (!flag && testFlag(NEEDS_EVALUATION)) evaluateConnection();
  setFlag(CONNECTION_ENABLED, flag);
  setFlag(NEEDS_EVALUATION, testFlag(CONNECTED) && testFlag(CONNECTION_ENABLED));
  if (testFlag(CONNECTED) && !testFlag(FROM_ENGINE) && !testFlag(CONVERTED) &&
      connection.field != nullptr)
    connection.field->connectionStatusChanged();
}

int SoField::getForwardConnections(SoFieldList &list) const {
  int count = 0;
  for (int i = firstNonContainer(); i < auditors.getLength(); i++) {
    if (auditors.getType(i) != SoNotRec::FIELD) continue;
    // Converter engines, once they exist, are looked through here.
    list.append(static_cast<SoField *>(auditors.getObject(i)));
    count++;
  }
  return count;
}

SbBool SoField::getConnectionInfo(SoFieldContainer *&container, SbName &name) const {
  if (!testFlag(CONNECTED) || testFlag(FROM_ENGINE) || testFlag(CONVERTED)) return FALSE;
  SoField *src = connection.field;
  container = src->getContainer();
  if (container == nullptr) return FALSE;
  return container->getFieldName(src, name);
}

void SoField::copyConnection(const SoField *fromField) {
  if (fromField == nullptr || !fromField->isConnected()) return;
  if (fromField->isConnectedFromField()) {
    SoField *src;
    if (fromField->getConnectedField(src)) connectFrom(src);
  } else {
    SoEngineOutput *out;
    if (fromField->getConnectedEngine(out)) connectFrom(out);
  }
  if (!fromField->isConnectionEnabled()) enableConnection(FALSE);
}

void SoField::evaluateConnection() const {
  if (!testFlag(CONNECTION_ENABLED)) return;
  flags &= ~NEEDS_EVALUATION;
  if (!testFlag(CONNECTED)) return;

  if (testFlag(FROM_ENGINE) || testFlag(CONVERTED)) {
    // Engine evaluation comes with the engine classes.
    return;
  }

  SoField *self = const_cast<SoField *>(this);
  const SoField *src = connection.field;
  SbBool wasEnabled = self->enableNotify(FALSE);
  // The copy brings the source up to date first and notifies nothing.
  *self = *src;
  if (isOfType(SoMField::getClassTypeId())) {
    SoMField *to = static_cast<SoMField *>(self);
    int srcNum = static_cast<const SoMField *>(src)->getNum();
    if (to->getNum() > srcNum) to->deleteValues(srcNum, -1);
  }
  self->enableNotify(wasEnabled);
}

SoFieldConverter *SoField::createConverter(const SoType &) const {
  // The converter registry comes with the engine classes.
  return nullptr;
}

SoFieldConverter *SoField::getConverter() const { return nullptr; }
