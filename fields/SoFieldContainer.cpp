/*
 * Carries out whole-container work on fields, such as lookup, comparison, copying, text
 * conversion, reading and writing, by walking the description that getFieldData() returns. A
 * container without a description is treated as having no fields. Descriptions are compared by
 * pointer: containers sharing one are handled in a single call, others are paired field by field.
 * Writing takes a counting pass before the writing pass, and both go through the same description.
 * Text output shares one static buffer, which grows as needed and is kept between calls.
 */
#include "SoFieldContainer.h"

#include "SoEngine.h"
#include "SoField.h"
#include "SoFieldData.h"
#include "SoFieldList.h"
#include "SoInput.h"
#include "SoNotList.h"
#include "SoOutput.h"
#include "SoReadError.h"

#include <cstdlib>
#include <cstring>

SoType SoFieldContainer::classTypeId;
char *SoFieldContainer::fieldBuf = nullptr;
size_t SoFieldContainer::fieldBufSize = 0;

void SoFieldContainer::initClass() { classTypeId = SoType::createType(SoBase::getClassTypeId(), "FieldContainer"); }

// isBuiltIn starts TRUE, which makes readInstance skip the search for field declarations in binary
// input.
SoFieldContainer::SoFieldContainer() : isBuiltIn(TRUE), notifyEnabled(TRUE) {}

SoFieldContainer::~SoFieldContainer() {}

void SoFieldContainer::startNotify() {
  if (notifyEnabled) SoBase::startNotify();
}

void SoFieldContainer::notify(SoNotList *list) {
  if (!notifyEnabled) return;
  // A change in one of the container's own fields travels on with its list as it is, while one
  // arriving with a PARENT record first gets a record for this container. Other record types stop
  // here. The added record is a local variable, so SoBase::notify has to run inside its block.
  switch (list->getLastRec()->getType()) {
    case SoNotRec::CONTAINER:
      SoBase::notify(list);
      break;
    case SoNotRec::PARENT: {
      SoNotRec rec(this);
      list->append(&rec);
      SoBase::notify(list);
      break;
    }
    default:
      break;
  }
}

int SoFieldContainer::getFields(SoFieldList &list) const {
  const SoFieldData *fd = getFieldData();
  if (fd == nullptr) return 0;
  // Fields are appended after whatever the list already holds; the return value counts this
  // container's fields, not the list's length.
  for (int i = 0; i < fd->getNumFields(); i++) list.append(fd->getField(this, i));
  return fd->getNumFields();
}

SoField *SoFieldContainer::getField(const SbName &fieldName) const {
  const SoFieldData *fd = getFieldData();
  if (fd == nullptr) return nullptr;
  for (int i = 0; i < fd->getNumFields(); i++) {
    if (fd->getFieldName(i) == fieldName) return fd->getField(this, i);
  }
  return nullptr;
}

SbBool SoFieldContainer::getFieldName(const SoField *field, SbName &fieldName) const {
  const SoFieldData *fd = getFieldData();
  if (fd == nullptr) return FALSE;
  int index = fd->getIndex(this, field);
  // A negative index means the field is not one of this container's, and fieldName is then left
  // unchanged.
  if (index < 0) return FALSE;
  fieldName = fd->getFieldName(index);
  return TRUE;
}

void SoFieldContainer::destroy() {
  const SoFieldData *fd = getFieldData();
  if (fd != nullptr) {
    // This has to precede SoBase::destroy(): fields connected from these ones pull their pending
    // values here, while the sources still exist.
    for (int i = 0; i < fd->getNumFields(); i++) fd->getField(this, i)->detachForwardConnections();
  }
  SoBase::destroy();
}

void SoFieldContainer::setToDefaults() {
  const SoFieldData *fd = getFieldData();
  // A type that cannot be instantiated has no fresh instance to copy defaults from, so its fields
  // keep their values.
  if (fd == nullptr || !getTypeId().canCreateInstance()) return;
  SoFieldContainer *fresh = static_cast<SoFieldContainer *>(getTypeId().createInstance());
  if (fresh == nullptr) return;
  // The temporary instance is held by this one reference while its values are copied, and the
  // matching unref releases it.
  fresh->ref();
  copyFieldValues(fresh, FALSE);
  fresh->unref();
}

SbBool SoFieldContainer::hasDefaultValues() const {
  const SoFieldData *fd = getFieldData();
  if (fd == nullptr) return TRUE;
  // Without an instance to compare with, the answer is FALSE, so the values count as changed.
  if (!getTypeId().canCreateInstance()) return FALSE;
  SoFieldContainer *fresh = static_cast<SoFieldContainer *>(getTypeId().createInstance());
  if (fresh == nullptr) return FALSE;
  fresh->ref();
  SbBool same = fieldsAreEqual(fresh);
  fresh->unref();
  return same;
}

SbBool SoFieldContainer::fieldsAreEqual(const SoFieldContainer *fc) const {
  const SoFieldData *fd = getFieldData();
  // A null container, one without a description and one with zero fields all compare as equal to
  // each other.
  if (fd == nullptr) return fc == nullptr || fc->getFieldData() == nullptr || fc->getFieldData()->getNumFields() == 0;
  if (fc == nullptr || fc->getFieldData() == nullptr) return fd->getNumFields() == 0;
  const SoFieldData *other = fc->getFieldData();
  if (other->getNumFields() != fd->getNumFields()) return FALSE;
  if (other == fd) return fd->isSame(this, fc);
  // Descriptions made per instance (unknown nodes and engines): each side's
  // fields are found through its own description.
  for (int i = 0; i < fd->getNumFields(); i++) {
    if (fd->getFieldName(i) != other->getFieldName(i)) return FALSE;
    if (!fd->getField(this, i)->isSame(*other->getField(fc, i))) return FALSE;
  }
  return TRUE;
}

void SoFieldContainer::copyFieldValues(const SoFieldContainer *fc, SbBool copyConnections) {
  const SoFieldData *fd = getFieldData();
  if (fd == nullptr || fc == nullptr || fc->getFieldData() == nullptr) return;
  const SoFieldData *other = fc->getFieldData();
  if (other->getNumFields() != fd->getNumFields()) return;
  if (other == fd) {
    fd->overlay(this, fc, copyConnections);
    return;
  }
  // Descriptions made per instance: only fields of the same name and type
  // are paired, each found through its own container's description.
  for (int i = 0; i < fd->getNumFields(); i++) {
    if (fd->getFieldName(i) != other->getFieldName(i)) return;
    if (fd->getField(this, i)->getTypeId() != other->getField(fc, i)->getTypeId()) return;
  }
  // Copying starts only after every pair has passed the checks above. If the third of five fields
  // differs in type, the first two are not overwritten either.
  for (int i = 0; i < fd->getNumFields(); i++)
    SoFieldData::overlayField(fd->getField(this, i), other->getField(fc, i), copyConnections);
}

SbBool SoFieldContainer::set(const char *fieldDataString, SoInput *refIn) {
  const SoFieldData *fd = getFieldData();
  if (fd == nullptr || fieldDataString == nullptr) return FALSE;
  SoInput in(refIn);
  in.setBuffer(fieldDataString, strlen(fieldDataString));
  return fd->read(&in, this, TRUE);
}

void *SoFieldContainer::reallocFieldBuf(void *ptr, size_t newSize) {
  void *grown = realloc(ptr, newSize);
  // When realloc fails the old block is still valid, so the static pointer and size must keep
  // describing it.
  if (grown != nullptr) {
    fieldBuf = static_cast<char *>(grown);
    fieldBufSize = newSize;
  }
  return grown;
}

void SoFieldContainer::get(SbString &fieldDataString, SoOutput *refOut) {
  const SoFieldData *fd = getFieldData();
  if (fd == nullptr) {
    fieldDataString = "";
    return;
  }
  if (fieldBuf == nullptr) {
    fieldBuf = static_cast<char *>(malloc(1028));
    if (fieldBuf == nullptr) {
      fieldDataString = "";
      return;
    }
    fieldBufSize = 1028;
  }
  SoOutput out(refOut);
  out.setCompact(TRUE);
  out.setBuffer(fieldBuf, fieldBufSize, reallocFieldBuf);
  // The counter is advanced once for both passes, so the references counted in the first belong to
  // the same write as the second.
  SoBase::currentWriteCounter++;
  out.setStage(SoOutput::COUNT_REFS);
  fd->write(&out, this);
  out.setStage(SoOutput::WRITE);
  fd->write(&out, this);
  out.reset();
  void *buf = nullptr;
  size_t n = 0;
  // The last argument is the index of the final character: 5 bytes give the range 0 to 4. The n >
  // 0 test keeps an empty result from producing an end index of -1.
  if (out.getBuffer(buf, n) && n > 0)
    fieldDataString = SbString(static_cast<const char *>(buf), 0, static_cast<int>(n) - 1);
  else
    fieldDataString = "";
}

void SoFieldContainer::addWriteReference(SoOutput *out, SbBool isFromField) {
  // The base call comes first because the test below depends on the write state after this
  // reference is recorded. Stopping at repeated references also keeps containers that refer to
  // each other from recursing endlessly.
  SoBase::addWriteReference(out, isFromField);
  // Only the first reference in a pass counts what the fields refer to.
  if (isFromField || (writeState & WRITE_MULTI_REF_BIT)) return;
  const SoFieldData *fd = getFieldData();
  if (fd != nullptr) fd->write(out, this);
}

void SoFieldContainer::writeInstance(SoOutput *out) {
  // A TRUE result means that nothing more is to be written for this instance, neither fields nor
  // footer.
  if (writeHeader(out, nullptr)) return;
  const SoFieldData *fd = getFieldData();
  if (fd != nullptr) fd->write(out, this);
  writeFooter(out);
}

SbBool SoFieldContainer::readInstance(SoInput *in, unsigned short) {
  // The const is cast away because readFieldTypes may have to add the declared fields to the
  // description.
  SoFieldData *fd = const_cast<SoFieldData *>(getFieldData());
  SbBool declaredInputs = FALSE;
  if (!in->isBinary() || !isBuiltIn) {
    SbName word;
    if (in->read(word, TRUE)) {
      static const SbName fieldsWord("fields"), inputsWord("inputs");
      // In ASCII the word is most often the first field's name: it is
      // handed on rather than read again.
      if (fd != nullptr && word != fieldsWord && word != inputsWord && !in->isBinary())
        return fd->read(in, this, TRUE, word);
      if (word == fieldsWord || word == inputsWord) {
        declaredInputs = word == inputsWord;
        // Without a description of its own, the container still has to consume the declarations,
        // so they are read into a temporary one.
        SoFieldData ignored;
        SoFieldData *target = (fd != nullptr) ? fd : &ignored;
        if (!target->readFieldTypes(in, this)) {
          SoReadError::post(in, "Bad field specifications for %s node", getTypeId().getName().getString());
          return FALSE;
        }
      } else if (!!word) {
        // The word was no declaration keyword, so it is returned to the input for whatever reads
        // next.
        in->putBack(word.getString());
      }
    }
  }
  if (!declaredInputs) {
    if (fd == nullptr) return TRUE;
    return fd->read(in, this, TRUE);
  }

  // An engine that declared its inputs: the values end at "outputs".
  if (fd != nullptr && !fd->read(in, this, FALSE)) return FALSE;
  SbName word;
  if (in->read(word, TRUE)) {
    // The type test also guards the cast to SoEngine two lines further down.
    if (word == "outputs" && isOfType(SoEngine::getClassTypeId())) {
      SoEngineOutputData ignored;
      SoEngineOutputData *od = const_cast<SoEngineOutputData *>(static_cast<SoEngine *>(this)->getOutputData());
      // An engine without output data still has its output declarations parsed, into a temporary
      // that is then dropped.
      if (od == nullptr) od = &ignored;
      if (!od->readOutputTypes(in, this)) {
        SoReadError::post(in, "Bad output specifications for %s engine", getTypeId().getName().getString());
        return FALSE;
      }
    } else if (word.getLength() > 0) {
      // Anything other than an engine's "outputs" is handed back, and the read still succeeds.
      in->putBack(word.getString());
    }
  }
  return TRUE;
}
