#include "SoBase.h"

#include "SbDict.h"
#include "SoBaseList.h"
#include "SoDB.h"
#include "SoDataSensor.h"
#include "SoDebugError.h"
#include "SoFieldContainer.h"
#include "SoGlobalField.h"
#include "SoNotList.h"
#include "SoInput.h"
#include "SoOutput.h"
#include "SoReadBudget.h"
#include "SoReadError.h"
#include "SoReadPause.h"
#include "SoSensorManager.h"
#include "SoUnknownEngine.h"
#include "SoUnknownNode.h"
#include "SoUpgrader.h"

#include <cstdio>
#include <cstring>
#include <utility>

SoType SoBase::classTypeId;
SbDict *SoBase::nameDict = nullptr;
int SoBase::currentWriteCounter = 0;

namespace {
SbDictKey nameKey(const char *chars) { return reinterpret_cast<SbDictKey>(chars); }
}  // namespace

void SoBase::initClass() {
  classTypeId = SoType::createType(SoType::badType(), "Base");
  nameDict = new SbDict(251);
}

SoBase::SoBase() : writeState(0), refCount(0) {}

SoBase::~SoBase() {
  if (!!name) removeName(this, name.getString());
}

void SoBase::unref() const {
  if (--refCount == 0) const_cast<SoBase *>(this)->destroy();
}

void SoBase::destroy() {
  // Data sensors detach themselves when told, which shortens the list.
  for (int i = auditors.getLength() - 1; i >= 0; i--) {
    if (auditors.getType(i) == SoNotRec::SENSOR) {
      static_cast<SoDataSensor *>(auditors.getObject(i))->dyingReference();
      int len = auditors.getLength();
      if (i > len) i = len;
    } else {
      SoDebugError::post("(internal) SoBase::destroy", "Got an auditor of type %d",
                         static_cast<int>(auditors.getType(i)));
    }
  }
  delete this;
  // What a read under a pausing budget lets go (a refused world's nodes)
  // may take long to release: it pauses between objects as it does
  // between the objects it makes.
  SoReadBudget::mayPause();
}

SbName SoBase::getName() const { return name; }

void SoBase::setName(const SbName &newName) {
  if (!!name) removeName(this, name.getString());
  name = SbName();

  const char *s = newName.getString();
  SbBool bad = FALSE;
  if (s[0] != '\0') {
    if (!SbName::isBaseNameStartChar(s[0])) bad = TRUE;
    for (const char *p = s + 1; !bad && *p != '\0'; p++) {
      if (!SbName::isBaseNameChar(*p)) bad = TRUE;
    }
  }

  if (!bad) {
    name = newName;
  } else {
    SbString good;
    if (!SbName::isBaseNameStartChar(s[0])) good += "_";
    for (const char *p = s; *p != '\0'; p++) {
      char c[2] = {SbName::isBaseNameChar(*p) ? *p : '_', '\0'};
      good += c;
    }
    name = SbName(good);
  }

  if (!!name) addName(this, name.getString());
}

void SoBase::addName(SoBase *base, const char *chars) {
  void *value;
  SbPList *list;
  if (nameDict->find(nameKey(chars), value)) {
    list = static_cast<SbPList *>(value);
  } else {
    list = new SbPList;
    nameDict->enter(nameKey(chars), list);
  }
  list->append(base);
}

void SoBase::removeName(SoBase *base, const char *chars) {
  void *value;
  int index = -1;
  SbPList *list = nullptr;
  if (nameDict != nullptr && nameDict->find(nameKey(chars), value)) {
    list = static_cast<SbPList *>(value);
    // An object is in its name's list once; objects go in the reverse of
    // the order they were named in as often as not, so the list is
    // searched from its end.
    for (index = list->getLength() - 1; index >= 0 && (*list)[index] != base; index--) {
    }
  }
  if (index < 0) {
    SoDebugError::post("SoBase::removeName", "Name \"%s\" (base %p) is not in dictionary", chars,
                       static_cast<void *>(base));
    return;
  }
  list->remove(index);
}

SoBase *SoBase::getNamedBase(const SbName &name, SoType type) {
  void *value;
  if (nameDict == nullptr || !nameDict->find(nameKey(name.getString()), value)) return nullptr;
  SbPList *list = static_cast<SbPList *>(value);
  for (int i = list->getLength() - 1; i >= 0; i--) {
    SoBase *b = static_cast<SoBase *>((*list)[i]);
    if (b->isOfType(type)) return b;
  }
  return nullptr;
}

int SoBase::getNamedBases(const SbName &name, SoBaseList &result, SoType type) {
  void *value;
  if (nameDict == nullptr || !nameDict->find(nameKey(name.getString()), value)) return 0;
  SbPList *list = static_cast<SbPList *>(value);
  int count = 0;
  for (int i = list->getLength() - 1; i >= 0; i--) {
    SoBase *b = static_cast<SoBase *>((*list)[i]);
    if (b->isOfType(type)) {
      result.append(b);
      count++;
    }
  }
  return count;
}

void SoBase::startNotify() {
  SoDB::notifyCount++;
  SoNotRec rec(this);
  SoNotList list;
  list.append(&rec);
  notify(&list);
  if (--SoDB::notifyCount == 0) {
    SoSensorManager *mgr = SoDB::getSensorManager();
    if (mgr != nullptr) mgr->processImmediateQueue();
  }
}

void SoBase::notify(SoNotList *list) { auditors.notify(list); }

void SoBase::addAuditor(void *auditor, SoNotRec::Type type) { auditors.append(auditor, type); }

void SoBase::removeAuditor(void *auditor, SoNotRec::Type type) {
  int index = auditors.find(auditor, type);
  if (index >= 0) auditors.remove(index);
}

void SoBase::removeLastAuditor(void *auditor, SoNotRec::Type type) {
  int index = auditors.findLast(auditor, type);
  if (index >= 0) auditors.remove(index);
}

// ---------------------------------------------------------------------------
// Reading objects

namespace {
// Objects whose bodies are being read, innermost last: a USE of one of
// them would make an object its own descendant.
SbPList outermostBeingRead;
SbPList *currentBeingRead = &outermostBeingRead;
SbPList *&beingRead() { return currentBeingRead; }
SbPList &objectsBeingRead() { return *beingRead(); }
int readDepth = 0;
// One more level of object bodies while it lives (also when a failed
// allocation unwinds the read).
struct DepthGuard {
  DepthGuard() { readDepth++; }
  ~DepthGuard() { readDepth--; }
  DepthGuard(const DepthGuard &) = delete;
  DepthGuard &operator=(const DepthGuard &) = delete;
};
// Whether the reference being read may name an object whose body is still
// being read: only the source of a field connection may (a field connected
// from another field of its own node, or of a group around it); children
// and object fields never, since they would hold their own ancestor.
SbBool referenceMayBeOpen = FALSE;

// Cuts an ASCII reference name at its first '.'; the rest is read again
// as the next token.
void cutAtPeriod(SoInput *in, SbString &text) {
  const char *s = text.getString();
  const char *dot = strchr(s, '.');
  if (dot == nullptr) return;
  in->putBack(dot);
  text = SbString(s, 0, static_cast<int>(dot - s) - 1);
}
}  // namespace

void SoReadPause::exchangeObjects() {
  std::swap(::beingRead(), beingRead);
  std::swap(readDepth, depth);
  std::swap(referenceMayBeOpen, mayBeOpen);
}

SbString SoBase::encodeRefName(const char *name) {
  SbString out;
  char one[2] = {'\0', '\0'};
  for (const char *p = name; *p != '\0'; p++) {
    if (*p == '.') {
      out += "\\d";
    } else {
      one[0] = *p;
      out += one;
    }
  }
  return out;
}

SbName SoBase::decodeRefName(const SbString &text) {
  const char *s = text.getString();
  if (strchr(s, '\\') == nullptr) return SbName(s);
  SbString out;
  char one[2] = {'\0', '\0'};
  for (const char *p = s; *p != '\0'; p++) {
    if (p[0] == '\\' && p[1] == 'd') {
      out += ".";
      p++;
    } else {
      one[0] = *p;
      out += one;
    }
  }
  return SbName(out);
}

SbBool SoBase::read(SoInput *in, SoBase *&base, SoType expectedType) {
  base = nullptr;
  // A read past its memory budget reads nothing more.
  if (SoReadBudget::stopped()) return FALSE;
  // The words of the object syntax, looked up once.
  static const SbName nullWord("NULL"), useWord("USE");
  SbName name;
  if (!in->read(name, TRUE)) return in->isHeaderValid();
  if (!name || name == nullWord) return TRUE;

  SbBool ok;
  if (name == useWord) {
    referenceMayBeOpen = (expectedType == SoFieldContainer::getClassTypeId());
    ok = readReference(in, base);
    referenceMayBeOpen = FALSE;
  } else if (readDepth >= MAX_READ_DEPTH) {
    SoReadError::post(in, "Objects nested more than %d levels deep", MAX_READ_DEPTH);
    if (!in->isBinary()) flushInput(in);
    return FALSE;
  } else {
    DepthGuard deeper;
    ok = readBase(in, name, base);
  }

  if (base != nullptr && !base->isOfType(expectedType)) {
    SoReadError::post(in, "Expected a %s but got a %s", expectedType.getName().getString(),
                      base->getTypeId().getName().getString());
    return FALSE;
  }
  return ok;
}

SbBool SoBase::readReference(SoInput *in, SoBase *&base) {
  SbString text;
  if (!in->read(text)) {
    SoReadError::post(in, "Premature end of file after USE");
    return FALSE;
  }
  if (!in->isBinary()) cutAtPeriod(in, text);
  SbName refName = in->isBinary() ? SbName(text) : decodeRefName(text);
  SoBase *found = in->findReference(refName);
  if (found == nullptr) {
    SoReadError::post(in, "Unknown reference \"%s\"", refName.getString());
    return FALSE;
  }
  if (!referenceMayBeOpen && objectsBeingRead().find(found) >= 0) {
    SoReadError::post(in, "Reference \"%s\" to an object that is still being read", refName.getString());
    return FALSE;
  }
  base = found;
  return TRUE;
}

SbBool SoBase::readBase(SoInput *in, SbName &className, SoBase *&base) {
  base = nullptr;
  SbName refName;
  const SbBool ascii = !in->isBinary();

  static const SbName defWord("DEF");
  if (className == defWord) {
    SbString text;
    if (!in->read(text)) {
      SoReadError::post(in, "Premature end of file after DEF");
      return FALSE;
    }
    if (ascii) cutAtPeriod(in, text);
    refName = ascii ? decodeRefName(text) : SbName(text);
    if (!in->read(className, TRUE)) {
      SoReadError::post(in, "Premature end of file after DEF");
      return FALSE;
    }
    if (refName.getLength() == 0) {
      SoReadError::post(in, "No name given after %s", "DEF");
      return FALSE;
    }
    if (className.getLength() == 0) {
      SoReadError::post(in, "Invalid definition of %s", refName.getString());
      return FALSE;
    }
  }

  char c;
  if (ascii) {
    if (!in->read(c)) {
      SoReadError::post(in, "Expected '%c'; got EOF", '{');
      return FALSE;
    }
    if (c != '{') {
      SoReadError::post(in, "Expected '%c'; got '%c'", '{', c);
      return FALSE;
    }
  }

  if (!readBaseInstance(in, className, refName, base)) {
    if (ascii) flushInput(in);
    return FALSE;
  }

  if (ascii) {
    if (!in->read(c)) {
      SoReadError::post(in, "Expected '%c'; got EOF", '}');
      return FALSE;
    }
    if (c != '}') {
      SoReadError::post(in, "Expected '%c'; got '%c'", '}', c);
      return FALSE;
    }
  }
  return TRUE;
}

SbBool SoBase::readBaseInstance(SoInput *in, const SbName &className, const SbName &refName, SoBase *&base) {
  static const SbName globalFieldWord("GlobalField");
  if (className == globalFieldWord) {
    // The global field reader makes or finds the object itself.
    SoGlobalField *global = SoGlobalField::read(in);
    if (global == nullptr) return FALSE;
    if (refName.getLength() > 0) in->addReference(refName, global);
    base = global;
    return TRUE;
  }

  SoUpgrader *upgrader = SoUpgrader::getUpgrader(className, in->getVersion());
  if (upgrader != nullptr) {
    upgrader->ref();
    SbBool ok = upgrader->upgrade(in, refName, base);
    upgrader->unref();
    // Its parts were counted as they were read; the upgraded object is
    // counted now (past the budget it fails, and its reader drops it).
    if (base != nullptr && !SoReadBudget::chargeObject(base)) ok = FALSE;
    return ok;
  }

  // Counted as it is made (createInstance): past the budget it goes again
  // at once.
  SoBase *instance = createInstance(in, className);
  if (instance == nullptr) return FALSE;
  if (SoReadBudget::stopped() || (!!refName && !SoReadBudget::chargeName(static_cast<size_t>(refName.getLength())))) {
    instance->ref();
    instance->unref();
    SoReadError::post(in, "Scene takes more memory than it may");
    return FALSE;
  }
  if (!!refName) in->addReference(refName, instance);

  // Should an allocation fail while the body is read (the failure unwinds
  // the read), the object is left to the input, which releases it when it
  // goes (its name may still be looked up until then); it is taken off the
  // objects being read in any case.
  struct BodyGuard {
    SoInput *in;
    SoBase *instance;
    bool read = false;
    BodyGuard(SoInput *input, SoBase *i) : in(input), instance(i) {
      instance->ref();
      try {
        objectsBeingRead().append(instance);
      } catch (...) {
        instance->unrefNoDelete();
        in->dropReadObject(instance);
        throw;
      }
    }
    ~BodyGuard() {
      SbPList &open = objectsBeingRead();
      open.truncate(open.getLength() - 1);
      instance->unrefNoDelete();
      if (read) return;
      try {
        in->dropReadObject(instance);
      } catch (...) {
        // No memory to hold it: it stays, unreleased.
      }
    }
    BodyGuard(const BodyGuard &) = delete;
    BodyGuard &operator=(const BodyGuard &) = delete;
  } guard(in, instance);
  SbBool ok = instance->readInstance(in, 0);
  guard.read = true;
  base = instance;
  return ok;
}

SoBase *SoBase::createInstance(SoInput *in, const SbName &className) {
  SoType type = SoType::fromName(className);
  if (type.isBad()) {
    SbString word;
    if (in->read(word)) {
      if (word == "fields") {
        SoUnknownNode *node = new SoUnknownNode;
        SoReadBudget::chargeObject(node);
        node->setClassName(className.getString());
        in->putBack(word.getString());
        return node;
      }
      if (word == "inputs") {
        SoUnknownEngine *engine = new SoUnknownEngine;
        SoReadBudget::chargeObject(engine);
        engine->setClassName(className.getString());
        in->putBack(word.getString());
        return engine;
      }
    }
    SoReadError::post(in, "Unknown class \"%s\"", className.getString());
    return nullptr;
  }
  if (!type.isDerivedFrom(SoBase::getClassTypeId())) {
    SoReadError::post(in, "\"%s\" is not an SoBase", className.getString());
    return nullptr;
  }
  SoBase *instance = static_cast<SoBase *>(type.createInstance());
  if (instance != nullptr) SoReadBudget::chargeObject(instance);
  if (instance == nullptr) {
    SoReadError::post(in, "class \"%s\" is an abstract class", className.getString());
    return nullptr;
  }
  return instance;
}

void SoBase::flushInput(SoInput *in) {
  // A read that stopped at its budget skips nothing: it reads no more.
  if (SoReadBudget::stopped()) return;
  int depth = 1;
  char c;
  while (depth > 0 && in->get(c)) {
    if (c == '{')
      depth++;
    else if (c == '}')
      depth--;
  }
}

// ---------------------------------------------------------------------------
// Writing objects

void SoBase::addWriteReference(SoOutput *, SbBool isFromField) {
  if (isFromField) {
    writeState |= WRITE_FROM_FIELD_BIT;
    return;
  }
  const uint32_t counter = currentCounterBits();
  if (writeCounter() == counter) {
    writeState |= WRITE_MULTI_REF_BIT;
  } else {
    writeState = (counter << WRITE_COUNTER_SHIFT) | (writeState & WRITE_FROM_FIELD_BIT);
    writeState &= ~static_cast<uint32_t>(WRITE_MULTI_REF_BIT);
  }
}

SbBool SoBase::shouldWrite() {
  if (writeCounter() == currentCounterBits()) {
    if (writeState & WRITE_FROM_FIELD_BIT) {
      writeState &= ~static_cast<uint32_t>(WRITE_FROM_FIELD_BIT);
      writeState |= WRITE_MULTI_REF_BIT;
    }
    return TRUE;
  }
  writeState &= ~static_cast<uint32_t>(WRITE_FROM_FIELD_BIT);
  return FALSE;
}

SbBool SoBase::writeHeader(SoOutput *out, const char *className) const {
  SoBase *self = const_cast<SoBase *>(this);
  if (!self->shouldWrite()) return TRUE;
  if (!out->isBinary()) out->indent();

  if (writeState & WRITE_MULTI_REF_BIT) {
    int id = out->findReference(this);
    if (id >= 0) {
      writeRef(out, id);
      return TRUE;
    }
    writeDef(out, out->addReference(this));
  } else if (getName().getLength() > 0) {
    writeDef(out, -1);
  }

  if (className != nullptr)
    out->write(className);
  else
    out->write(getTypeId().getName().getString());

  if (!out->isBinary()) {
    out->write(' ');
    out->write('{');
    writeAnnotation(out);
    out->incrementIndent();
  }
  return FALSE;
}

void SoBase::writeFooter(SoOutput *out) const {
  if (out->isBinary()) return;
  out->decrementIndent();
  out->indent();
  out->write('}');
  out->write('\n');
}

namespace {
SbString refText(const SoBase *base, int referenceId, SbBool binary) {
  SbString text = binary ? SbString(base->getName().getString()) : SoBase::encodeRefName(base->getName().getString());
  if (referenceId >= 0) {
    char number[32];
    snprintf(number, sizeof(number), "+%d", referenceId);
    text += number;
  }
  return text;
}
}  // namespace

void SoBase::writeDef(SoOutput *out, int referenceId) const {
  out->write("DEF");
  if (!out->isBinary()) out->write(' ');
  out->write(refText(this, referenceId, out->isBinary()).getString());
  if (!out->isBinary()) out->write(' ');
}

void SoBase::writeRef(SoOutput *out, int referenceId) const {
  out->write("USE");
  if (!out->isBinary()) out->write(' ');
  out->write(refText(this, referenceId, out->isBinary()).getString());
  writeAnnotation(out);
}

void SoBase::writeAnnotation(SoOutput *out) const {
  // Only the line end: addresses of objects never go into files.
  if (!out->isBinary()) out->write('\n');
}
