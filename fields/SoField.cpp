#include "SoField.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "SoDB.h"
#include "SoDataSensor.h"
#include "SoDebugError.h"
#include "SoFieldContainer.h"
#include "SoFieldData.h"
#include "SoMFPath.h"
#include "SoMFNode.h"
#include "SoMFEngine.h"
#include "SoSFPath.h"
#include "SoSFNode.h"
#include "SoSFEngine.h"
#include "SoFieldConverter.h"
#include "SoEngineOutput.h"
#include "SoEngine.h"
#include "SoFieldList.h"
#include "SoGlobalField.h"
#include "SoInput.h"
#include "SoMFBitMask.h"
#include "SoMFBool.h"
#include "SoMFColor.h"
#include "SoMFEnum.h"
#include "SoMFFloat.h"
#include "SoMFLong.h"
#include "SoMFMatrix.h"
#include "SoMFName.h"
#include "SoMFPlane.h"
#include "SoMFRotation.h"
#include "SoMFShort.h"
#include "SoMFString.h"
#include "SoMFTime.h"
#include "SoMFULong.h"
#include "SoMFUShort.h"
#include "SoMFVec2f.h"
#include "SoMFVec3f.h"
#include "SoMFVec4f.h"
#include "SoMField.h"
#include "SoNode.h"
#include "SoNotList.h"
#include "SoOutput.h"
#include "SoReadError.h"
#include "SoSFBitMask.h"
#include "SoSFBool.h"
#include "SoSFColor.h"
#include "SoSFEnum.h"
#include "SoSFFloat.h"
#include "SoSFImage.h"
#include "SoSFLong.h"
#include "SoSFMatrix.h"
#include "SoSFName.h"
#include "SoSFPlane.h"
#include "SoSFRotation.h"
#include "SoSFShort.h"
#include "SoSFString.h"
#include "SoSFTime.h"
#include "SoSFTrigger.h"
#include "SoSFULong.h"
#include "SoSFUShort.h"
#include "SoSFVec2f.h"
#include "SoSFVec3f.h"
#include "SoSFVec4f.h"
#include "SoSField.h"
#include "SoSensorManager.h"

SoType SoField::classTypeId;
char *SoField::fieldBuf = nullptr;
size_t SoField::fieldBufSize = 0;

void SoField::initClass() {
  if (!classTypeId.isBad()) return;
  classTypeId = SoType::createType(SoType::badType(), "Field");
}

void SoField::initClasses() {
  // The order is fixed: type indexes of field classes never shift.
  SoField::initClass();
  SoSField::initClass();
  SoMField::initClass();
  // Once only.
  if (!SoSFBool::getClassTypeId().isBad()) return;

  // Single-value classes.
  SoSFBool::initClass();
  SoSFColor::initClass();
  SoSFEngine::initClass();
  SoSFEnum::initClass();
  SoSFBitMask::initClass();
  SoSFFloat::initClass();
  SoSFImage::initClass();
  SoSFLong::initClass();
  SoSFMatrix::initClass();
  SoSFName::initClass();
  SoSFNode::initClass();
  SoSFPath::initClass();
  SoSFPlane::initClass();
  SoSFRotation::initClass();
  SoSFShort::initClass();
  SoSFString::initClass();
  SoSFTime::initClass();
  SoSFTrigger::initClass();
  SoSFULong::initClass();
  SoSFUShort::initClass();
  SoSFVec2f::initClass();
  SoSFVec3f::initClass();
  SoSFVec4f::initClass();

  // Multiple-value classes.
  SoMFBool::initClass();
  SoMFColor::initClass();
  SoMFEngine::initClass();
  SoMFEnum::initClass();
  SoMFBitMask::initClass();
  SoMFFloat::initClass();
  SoMFLong::initClass();
  SoMFMatrix::initClass();
  SoMFName::initClass();
  SoMFNode::initClass();
  SoMFPath::initClass();
  SoMFPlane::initClass();
  SoMFRotation::initClass();
  SoMFShort::initClass();
  SoMFString::initClass();
  SoMFTime::initClass();
  SoMFULong::initClass();
  SoMFUShort::initClass();
  SoMFVec2f::initClass();
  SoMFVec3f::initClass();
  SoMFVec4f::initClass();
}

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
    if (auditors.getType(i) == SoNotRec::FIELD) static_cast<SoField *>(auditors.getObject(i))->disconnect();
  }
}

// ---------------------------------------------------------------------------
// Container and auditors
// ---------------------------------------------------------------------------

void SoField::setContainer(SoFieldContainer *cont) { setContainerObject(static_cast<SoBase *>(cont)); }

void SoField::setContainerAmongAuditors(SoBase *cont) {
  // Sensors may have been attached before the field got its container: the
  // container always goes in front of them.
  if (auditors.getType(0) != SoNotRec::CONTAINER)
    auditors.insert(0, cont, SoNotRec::CONTAINER);
  else
    auditors.set(0, cont, SoNotRec::CONTAINER);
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

void SoField::notifyFromHere() {
  SoDB::notifyCount++;
  flags |= IS_NOTIFYING;
  // The container is pair 0 once one was set.
  SoFieldContainer *cont = firstNonContainer() == 0
                               ? nullptr
                               : static_cast<SoFieldContainer *>(static_cast<SoBase *>(auditors.getObject(0)));
  if (cont != nullptr) {
    SoNotRec rec(cont);
    SoNotList list;
    list.append(&rec, this);
    if (auditors.getLength() == 1) {
      // The container alone (a field of a node being read or made): told
      // as the auditor list tells it, the record's type already CONTAINER.
      static_cast<SoBase *>(cont)->notify(&list);
    } else {
      auditors.notify(&list);
    }
  }
  flags &= ~IS_NOTIFYING;
  if (--SoDB::notifyCount == 0) {
    SoSensorManager *mgr = SoDB::getSensorManager();
    if (mgr != nullptr) mgr->processImmediateQueue();
  }
}

// A change goes along connections by recursion only so deep: a field
// reached past that many nested field notifications is told later, when the
// outermost one is done, with a list of two records standing for the way it
// came (the first record and the last). So a chain of connections as long
// as a world makes never takes the stack as deep as the chain. A field left
// for later twice in one delivery is told once (connections may form
// rings, which the notifying mark no longer breaks once the stack is left).
namespace {
constexpr int kMostNestedFieldNotifications = 64;

struct LaterField {
  SoField *field;
  SoBase *firstBase, *lastBase;
  SoNotRec::Type firstType, lastType;
  bool oneRecord;
};

struct FieldNotifications {
  int depth = 0;
  bool passingOnLater = false;
  std::vector<LaterField> later;
  std::unordered_set<SoField *> leftForLater;
};

FieldNotifications &fieldNotifications() {
  static thread_local FieldNotifications state;
  return state;
}
}  // namespace

void SoField::notify(SoNotList *list) {
  if (!testFlag(NOTIFY_ENABLED) || testFlag(IS_NOTIFYING) || !testFlag(CONNECTION_ENABLED)) return;

  FieldNotifications &state = fieldNotifications();
  if (state.depth >= kMostNestedFieldNotifications) {
    if (!state.leftForLater.insert(this).second) return;
    const SoNotRec *first = list->getFirstRec(), *last = list->getLastRec();
    state.later.push_back(
        LaterField{this, first->getBase(), last->getBase(), first->getType(), last->getType(), first == last});
    return;
  }

  state.depth++;
  flags |= IS_NOTIFYING;
  if (testFlag(CONNECTED)) flags |= NEEDS_EVALUATION;
  SoFieldContainer *cont = getContainer();
  if (cont != nullptr) {
    SoNotRec rec(cont);
    list->append(&rec, this);
    auditors.notify(list);
  }
  flags &= ~IS_NOTIFYING;
  state.depth--;

  if (state.depth == 0 && !state.later.empty() && !state.passingOnLater) {
    // Each field left for later, the last first, passes its change on
    // here (leaving more for later once it is as deep again).
    state.passingOnLater = true;
    while (!state.later.empty()) {
      const LaterField f = state.later.back();
      state.later.pop_back();
      SoNotRec first(f.firstBase), last(f.lastBase);
      first.setType(f.firstType);
      last.setType(f.lastType);
      SoNotList way;
      way.append(&first);
      if (!f.oneRecord) way.append(&last);
      // The class's own test of the notification was made when it came.
      f.field->SoField::notify(&way);
    }
    state.leftForLater.clear();
    state.passingOnLater = false;
  }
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
    // Fields of different types connect through a converter engine, kept
    // alive by this field's connection to its output.
    SoFieldConverter *conv = createConverter(fromField->getTypeId());
    if (conv != nullptr) {
      conv->ref();
      SoField *convInput = conv->getInput(fromField->getTypeId());
      if (convInput != nullptr && convInput->connectFrom(fromField)) {
        SoEngineOutput *convOutput = conv->getOutput(getTypeId());
        ok = convOutput != nullptr && connectFrom(convOutput);
        if (ok) {
          flags &= ~FROM_ENGINE;
          flags |= CONVERTED;
        }
      }
      conv->unref();
    }
  }

  if (srcCont != nullptr) srcCont->unrefNoDelete();
  return ok;
}

SbBool SoField::connectFrom(SoEngineOutput *fromEngine) {
  if (fromEngine == nullptr) return FALSE;
  SoEngine *engine = fromEngine->getContainer();
  if (engine == nullptr) return FALSE;

  // Dropping an old connection to the same engine must not destroy it.
  engine->ref();
  disconnect();

  SbBool ok = FALSE;
  const SoType outType = fromEngine->getConnectionType();
  if (outType == getTypeId()) {
    flags |= CONNECTED | FROM_ENGINE;
    flags &= ~CONVERTED;
    setFlag(NEEDS_EVALUATION, testFlag(CONNECTION_ENABLED) && fromEngine->isEnabled());
    connection.engineOutput = fromEngine;
    fromEngine->addConnection(this);
    flags &= ~HAS_DEFAULT;
    noteConnectionMade();
    ok = TRUE;
  } else if (!outType.isBad()) {
    SoFieldConverter *conv = createConverter(outType);
    if (conv != nullptr) {
      conv->ref();
      SoField *convInput = conv->getInput(outType);
      if (convInput != nullptr && convInput->connectFrom(fromEngine)) {
        SoEngineOutput *convOutput = conv->getOutput(getTypeId());
        ok = convOutput != nullptr && connectFrom(convOutput);
        if (ok) flags |= CONVERTED;
      }
      conv->unref();
    }
  }

  engine->unrefNoDelete();
  return ok;
}

void SoField::disconnect() {
  if (!testFlag(CONNECTED)) return;
  // Keep the last value of the source.
  if (testFlag(NEEDS_EVALUATION)) evaluateConnection();
  reallyDisconnect();
}

void SoField::reallyDisconnect() {
  flags &= ~(CONNECTED | NEEDS_EVALUATION | TO_BE_TOLD);
  if (testFlag(FROM_ENGINE) || testFlag(CONVERTED)) {
    // The engine (or converter) loses this connection's reference, which
    // may destroy it.
    SoEngineOutput *out = connection.engineOutput;
    connection.engineOutput = nullptr;
    if (out != nullptr) out->removeConnection(this);
    return;
  }
  SoField *src = connection.field;
  connection.field = nullptr;
  if (src != nullptr) {
    src->removeAuditor(this, SoNotRec::FIELD);
    src->connectionStatusChanged();
  }
}

// The field a converted connection really comes from: the converter's
// connected input.
const SoField *SoField::throughConverters(const SoField *field) {
  while (field != nullptr && field->isConnected() && field->getConverter() != nullptr) {
    SoField *input = field->getConverter()->getConnectedInput();
    if (input == nullptr) return nullptr;
    field = input;
  }
  return field;
}

SbBool SoField::getConnectedEngine(SoEngineOutput *&engineOutput) const {
  if (!testFlag(CONNECTED) || !testFlag(FROM_ENGINE)) return FALSE;
  if (!testFlag(CONVERTED)) {
    engineOutput = connection.engineOutput;
    return TRUE;
  }
  const SoField *input = throughConverters(this);
  if (input == nullptr || !input->isConnected()) return FALSE;
  engineOutput = input->connection.engineOutput;
  return TRUE;
}

SbBool SoField::getConnectedField(SoField *&field) const {
  if (!testFlag(CONNECTED) || testFlag(FROM_ENGINE)) return FALSE;
  if (!testFlag(CONVERTED)) {
    field = connection.field;
    return TRUE;
  }
  const SoField *input = throughConverters(this);
  if (input == nullptr || !input->isConnected()) return FALSE;
  field = input->connection.field;
  return TRUE;
}

void SoField::enableConnection(SbBool flag) {
  flag = flag ? TRUE : FALSE;
  if (isConnectionEnabled() == flag) return;
  if (!flag && testFlag(NEEDS_EVALUATION)) evaluateConnection();
  setFlag(CONNECTION_ENABLED, flag);
  setFlag(NEEDS_EVALUATION, testFlag(CONNECTED) && testFlag(CONNECTION_ENABLED));
  // Marked stale without being told: the engine tells it of its next change.
  if (flag && testFlag(CONNECTED) && (testFlag(FROM_ENGINE) || testFlag(CONVERTED)) &&
      connection.engineOutput != nullptr && connection.engineOutput->getContainer() != nullptr)
    connection.engineOutput->getContainer()->outputsTold = FALSE;
  if (testFlag(CONNECTED) && !testFlag(FROM_ENGINE) && !testFlag(CONVERTED) && connection.field != nullptr)
    connection.field->connectionStatusChanged();
}

int SoField::getForwardConnections(SoFieldList &list) const {
  int count = 0;
  for (int i = firstNonContainer(); i < auditors.getLength(); i++) {
    if (auditors.getType(i) != SoNotRec::FIELD) continue;
    SoField *field = static_cast<SoField *>(auditors.getObject(i));
    SoFieldContainer *cont = field->getContainer();
    // Converters are looked through, also in chains.
    if (cont != nullptr && cont->isOfType(SoFieldConverter::getClassTypeId())) {
      count += static_cast<SoFieldConverter *>(cont)->getForwardConnections(list);
    } else {
      list.append(field);
      count++;
    }
  }
  return count;
}

SbBool SoField::getConnectionInfo(SoFieldContainer *&container, SbName &name) const {
  if (!testFlag(CONNECTED)) return FALSE;
  const SoField *current = this;
  while (current->testFlag(CONVERTED)) {
    SoFieldConverter *conv = current->getConverter();
    SoField *input = conv != nullptr ? conv->getConnectedInput() : nullptr;
    if (input == nullptr) return FALSE;
    current = input;
  }
  if (!current->testFlag(CONNECTED)) return FALSE;
  if (current->testFlag(FROM_ENGINE)) {
    SoEngineOutput *out = current->connection.engineOutput;
    SoEngine *engine = out->getContainer();
    container = engine;
    if (engine == nullptr) return FALSE;
    return engine->getOutputName(out, name);
  }
  SoField *src = current->connection.field;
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

// Pulls nest only so deep: a field pulled past that depth first brings the
// stale fields it depends on up to date from the far end, each after those
// it depends on in turn, so that none of those pulls nests further. Chains
// of connections and engines as long as a world makes never take the stack
// as deep as the chain.
namespace {
constexpr int kMostNestedPulls = 64;
thread_local int pullDepth = 0;
}  // namespace

void SoField::evaluateConnection() const {
  if (!testFlag(CONNECTION_ENABLED)) return;
  flags &= ~NEEDS_EVALUATION;
  if (!testFlag(CONNECTED)) return;

  if (pullDepth >= kMostNestedPulls) pullSourcesFromFarEnd();
  struct Nesting {
    Nesting() { pullDepth++; }
    ~Nesting() { pullDepth--; }
  } nesting;

  if (testFlag(FROM_ENGINE) || testFlag(CONVERTED)) {
    // The engine writes the new value into this field without notifying.
    SoEngine *engine = connection.engineOutput->getContainer();
    flags |= IS_ENGINE_EVALUATING;
    engine->evaluateWrapper();
    flags &= ~IS_ENGINE_EVALUATING;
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

void SoField::appendStaleSources(std::vector<const SoField *> &sources) const {
  if (!testFlag(CONNECTED) || !testFlag(CONNECTION_ENABLED)) return;
  if (!testFlag(FROM_ENGINE) && !testFlag(CONVERTED)) {
    const SoField *src = connection.field;
    if (src != nullptr && src->testFlag(NEEDS_EVALUATION)) sources.push_back(src);
    return;
  }
  // An engine that will compute reads its inputs.
  SoEngine *engine = connection.engineOutput != nullptr ? connection.engineOutput->getContainer() : nullptr;
  if (engine == nullptr || !engine->mustEvaluate) return;
  const SoFieldData *fd = engine->getFieldData();
  if (fd == nullptr) return;
  for (int i = 0; i < fd->getNumFields(); i++) {
    const SoField *input = fd->getField(engine, i);
    if (input->testFlag(NEEDS_EVALUATION)) sources.push_back(input);
  }
}

void SoField::pullSourcesFromFarEnd() const {
  // Depth first, each field brought up to date after all it depends on: a
  // field is opened once (rings of connections end where they began) and
  // may stand on the stack more than once, the topmost standing opened.
  struct Entry {
    const SoField *field;
    bool opened;
  };
  std::vector<Entry> stack;
  std::vector<const SoField *> sources;
  std::unordered_set<const SoField *> opened;
  opened.insert(this);
  appendStaleSources(sources);
  for (const SoField *f : sources) stack.push_back(Entry{f, false});
  while (!stack.empty()) {
    const Entry top = stack.back();
    if (top.opened) {
      stack.pop_back();
      top.field->evaluate();
      continue;
    }
    if (!opened.insert(top.field).second) {
      stack.pop_back();
      continue;
    }
    stack.back().opened = true;
    sources.clear();
    top.field->appendStaleSources(sources);
    for (const SoField *f : sources)
      if (opened.count(f) == 0) stack.push_back(Entry{f, false});
  }
}

SoFieldConverter *SoField::createConverter(const SoType &fromFieldType) const {
  SoType convType = SoDB::getConverter(fromFieldType, getTypeId());
  if (convType.isBad()) return nullptr;
  return static_cast<SoFieldConverter *>(convType.createInstance());
}

SoFieldConverter *SoField::getConverter() const {
  if (!testFlag(CONNECTED) || !testFlag(CONVERTED) || connection.engineOutput == nullptr) return nullptr;
  return static_cast<SoFieldConverter *>(connection.engineOutput->getContainer());
}

// ---------------------------------------------------------------------------
// Objects named by connections
//
// A connection names its source object the way the object syntax does:
// these four functions are the whole link between the field forms and the
// object reader and writer. Reading an object (a reference, a definition or
// "NULL"), whether an object is part of the current write, writing it (a
// definition the first time, a reference afterwards) and counting it.
// ---------------------------------------------------------------------------

namespace {

SbBool readConnectionObject(SoInput *in, SoBase *&base) {
  return SoBase::read(in, base, SoFieldContainer::getClassTypeId());
}

SbBool isWrittenInThisPass(SoFieldContainer *container) { return container->shouldWrite(); }

void writeConnectionObject(SoOutput *out, SoFieldContainer *container) { container->writeInstance(out); }

void countConnectionObject(SoOutput *out, SoFieldContainer *container, SbBool fromField) {
  container->addWriteReference(out, fromField);
}

}  // namespace

// ---------------------------------------------------------------------------
// File forms
// ---------------------------------------------------------------------------

SbBool SoField::read(SoInput *in, const SbName &name) {
  SbBool wasEnabled = enableNotify(FALSE);
  SbBool readAValue = FALSE;
  SbBool connectionFollows = FALSE;

  if (in->isBinary()) {
    if (!readValue(in)) {
      SoReadError::post(in, "Couldn't read binary value for field \"%s\"", name.getString());
      enableNotify(wasEnabled);
      return FALSE;
    }
    readAValue = TRUE;
    short fieldFlags;
    if (!in->read(fieldFlags)) {
      SoReadError::post(in, "Couldn't read binary flags for field \"%s\"", name.getString());
      enableNotify(wasEnabled);
      return FALSE;
    }
    setFlag(IGNORED, (fieldFlags & 1) != 0);
    connectionFollows = (fieldFlags & 2) != 0;
  } else {
    // '~' and '=' are taken where they stand; any other character is left
    // for the value (or whatever follows the field).
    char c;
    SbBool gotChar = in->readIfOneOf(c, '~', '=');
    if (gotChar && c == '~') {
      setFlag(HAS_DEFAULT | IGNORED, TRUE);
      if (in->read(c)) {
        if (c == '=')
          connectionFollows = TRUE;
        else
          in->putBack(c);
      }
    } else {
      setFlag(IGNORED, FALSE);
      if (gotChar && c == '=') {
        connectionFollows = TRUE;
      } else {
        if (!readValue(in)) {
          SoReadError::post(in, "Couldn't read value for field \"%s\"", name.getString());
          enableNotify(wasEnabled);
          return FALSE;
        }
        readAValue = TRUE;
        if (in->readIfOneOf(c, '~', '=')) {
          if (c == '~') {
            setFlag(IGNORED, TRUE);
            gotChar = in->read(c);
          } else {
            gotChar = c == '=';
          }
          if (gotChar) {
            if (c == '=')
              connectionFollows = TRUE;
            else
              in->putBack(c);
          }
        }
      }
    }
  }

  if (connectionFollows && !readConnection(in)) {
    enableNotify(wasEnabled);
    return FALSE;
  }

  enableNotify(wasEnabled);
  if (readAValue)
    valueChanged(TRUE);
  else
    noteConnectionMade();
  return TRUE;
}

SbBool SoField::readConnection(SoInput *in) {
  SoBase *base = nullptr;
  if (readConnectionObject(in, base) && connectFromRead(in, base)) return TRUE;
  // The object read for a connection that was not made is not kept.
  in->dropReadObject(base);
  return FALSE;
}

SbBool SoField::connectFromRead(SoInput *in, SoBase *base) {
  if (base == nullptr) {
    SoReadError::post(in, "Missing node or engine name in connection specification");
    return FALSE;
  }

  if (!in->isBinary()) {
    char c;
    if (!in->read(c)) {
      SoReadError::post(in, "Expected '%c'; got EOF", '.');
      return FALSE;
    }
    if (c != '.') {
      SoReadError::post(in, "Expected '%c'; got '%c'", '.', c);
      return FALSE;
    }
  }

  SbName name;
  if (!in->read(name, TRUE) || !name) {
    SoReadError::post(in, "Premature end of file before connection was read");
    return FALSE;
  }

  const char *typeName = base->getTypeId().getName().getString();
  if (base->isOfType(SoNode::getClassTypeId())) {
    SoField *source = static_cast<SoNode *>(base)->getField(name);
    if (source == nullptr) {
      SoReadError::post(in, "No such field \"%s\" in node %s", name.getString(), typeName);
      return FALSE;
    }
    if (!connectFrom(source)) {
      SoReadError::post(in, "Can't connect to field \"%s.%s\"", typeName, name.getString());
      return FALSE;
    }
    return TRUE;
  }
  if (base->isOfType(SoGlobalField::getClassTypeId())) {
    SoGlobalField *global = static_cast<SoGlobalField *>(base);
    if (name != global->getName()) {
      SoReadError::post(in, "Wrong field name (\"%s\") for global field \"%s\"", name.getString(),
                        global->getName().getString());
      return FALSE;
    }
    if (!connectFrom(global->getMyField())) {
      SoReadError::post(in, "Can't connect to global field \"%s\"", global->getName().getString());
      return FALSE;
    }
    return TRUE;
  }
  if (base->isOfType(SoEngine::getClassTypeId())) {
    // Inputs are searched first, then outputs.
    SoEngine *engine = static_cast<SoEngine *>(base);
    SoField *input = engine->getField(name);
    if (input != nullptr) {
      if (!connectFrom(input)) {
        SoReadError::post(in, "Can't connect to field \"%s.%s\"", typeName, name.getString());
        return FALSE;
      }
      return TRUE;
    }
    SoEngineOutput *output = engine->getOutput(name);
    if (output != nullptr) {
      if (!connectFrom(output)) {
        SoReadError::post(in, "Can't connect to engine output \"%s.%s\"", typeName, name.getString());
        return FALSE;
      }
      return TRUE;
    }
    SoReadError::post(in, "No such field or output \"%s\" in engine %s", name.getString(), typeName);
    return FALSE;
  }
  SoReadError::post(in, "Trying to connect to a %s", typeName);
  return FALSE;
}

void SoField::write(SoOutput *out, const SbName &name) const {
  if (out->getStage() == SoOutput::COUNT_REFS) {
    countWriteRefs(out);
    return;
  }
  evaluate();

  SbBool writeConn = FALSE;
  if (testFlag(CONNECTED) && testFlag(CONNECTION_ENABLED)) {
    if (testFlag(FROM_ENGINE)) {
      writeConn = TRUE;
    } else {
      SoField *source;
      if (getConnectedField(source) && source->getContainer() != nullptr)
        writeConn = isWrittenInThisPass(source->getContainer());
    }
  }

  if (out->isBinary()) {
    out->write(name.getString());
    writeValue(out);
    short fieldFlags = static_cast<short>((testFlag(IGNORED) ? 1 : 0) | (writeConn ? 2 : 0));
    out->write(fieldFlags);
    if (writeConn) writeConnection(out);
    return;
  }

  SbBool compact = out->isCompact();
  out->indent();
  out->write(name.getString());
  out->write(compact ? ' ' : '\t');
  SbBool wroteValue = !testFlag(HAS_DEFAULT);
  if (wroteValue) writeValue(out);
  if (testFlag(IGNORED)) out->write(wroteValue ? " ~" : "~");
  if (writeConn) writeConnection(out);
  // Addresses of objects are never written: files must not depend on them.
  out->write(compact ? ' ' : '\n');
}

void SoField::writeConnection(SoOutput *out) const {
  SoFieldContainer *container;
  SbName name;
  if (!getConnectionInfo(container, name)) return;

  SbBool binary = out->isBinary();
  if (!binary) {
    out->write(" =");
    out->write('\n');
  }
  out->incrementIndent();
  writeConnectionObject(out, container);
  if (!binary) {
    out->indent();
    out->write(". ");
  }
  out->write(name.getString());
  if (!binary) out->write('\n');
  out->decrementIndent();
}

void SoField::countWriteRefs(SoOutput *out) const {
  if (!testFlag(CONNECTED)) return;
  if (testFlag(FROM_ENGINE) || testFlag(CONVERTED)) {
    // The engine that owns the output (for a converted connection the
    // converter, whose input counts the real source in turn).
    SoEngine *engine = connection.engineOutput->getContainer();
    if (engine != nullptr) countConnectionObject(out, engine, FALSE);
    return;
  }
  SoFieldContainer *container = connection.field->getContainer();
  if (container != nullptr) countConnectionObject(out, container, TRUE);
}

// ---------------------------------------------------------------------------
// Text forms
// ---------------------------------------------------------------------------

void *SoField::reallocFieldBuf(void *ptr, size_t newSize) {
  void *p = realloc(ptr, newSize);
  if (p != nullptr) {
    fieldBuf = static_cast<char *>(p);
    fieldBufSize = newSize;
  }
  return p;
}

SbBool SoField::set(const char *valueString) {
  if (valueString == nullptr) return FALSE;
  SoInput in;
  in.setBuffer(valueString, strlen(valueString));
  return read(&in, SbName("<field passed to SoField::set>"));
}

void SoField::get(SbString &valueString) {
  if (fieldBuf == nullptr) {
    fieldBuf = static_cast<char *>(malloc(1028));
    fieldBufSize = fieldBuf != nullptr ? 1028 : 0;
  }
  SoOutput out;
  out.setBuffer(fieldBuf, fieldBufSize, reallocFieldBuf);
  out.setCompact(TRUE);

  SbBool wasDefault = isDefault();
  setDefault(FALSE);
  evaluate();

  SoBase::currentWriteCounter++;
  out.setStage(SoOutput::COUNT_REFS);
  countWriteRefs(&out);
  out.setStage(SoOutput::WRITE);
  writeValue(&out);
  SoBase::currentWriteCounter--;
  out.setStage(SoOutput::COUNT_REFS);
  countWriteRefs(&out);

  out.reset();
  void *buf;
  size_t nBytes;
  out.getBuffer(buf, nBytes);
  valueString = SbString(std::string(static_cast<const char *>(buf), nBytes).c_str());
  if (wasDefault) setDefault(TRUE);
}
