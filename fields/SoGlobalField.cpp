/*
 * Keeps process-wide named fields, each wrapped in its own container object, and reads and writes
 * them. A static dictionary leads from a name to its object: create looks there first and builds a
 * new one only when the name is free, and the constructor enters it and takes a self-reference.
 * read goes through create, so a scene file and the program share one field per name. initClass
 * has to run before the first constructor, which uses the dictionary without a null test.
 */
#include "SoGlobalField.h"

#include "SbDict.h"
#include "SoDebugError.h"
#include "SoField.h"
#include "SoFieldData.h"
#include "SoInput.h"
#include "SoOutput.h"
#include "SoReadError.h"

SoType SoGlobalField::classTypeId;
SbDict *SoGlobalField::nameDict = nullptr;

namespace {

// The key is the address of the name's string, not its text; this works because equal SbNames
// share one string.
SbDictKey nameKey(const SbName &name) { return reinterpret_cast<SbDictKey>(name.getString()); }

}  // namespace

void SoGlobalField::initClass() {
  if (!classTypeId.isBad()) return;
  classTypeId = SoType::createType(SoFieldContainer::getClassTypeId(), "GlobalField");
  nameDict = new SbDict(20);
}

SoGlobalField *SoGlobalField::find(const SbName &name) {
  void *entry;
  if (nameDict == nullptr || !nameDict->find(nameKey(name), entry)) return nullptr;
  return static_cast<SoGlobalField *>(entry);
}

SoGlobalField *SoGlobalField::create(const SbName &name, SoType type, SbBool &alreadyExists) {
  SoGlobalField *existing = find(name);
  if (existing != nullptr) {
    // The existing type may be more derived than the one asked for: a SoMFBitMask field satisfies
    // a request for SoMFEnum, while the reverse posts an error and gives null.
    if (existing->getType().isDerivedFrom(type)) {
      alreadyExists = TRUE;
      return existing;
    }
    SoDebugError::post("SoGlobalField::create", "Global field %s has two types (%s, %s)", name.getString(),
                       existing->getType().getName().getString(), type.getName().getString());
    return nullptr;
  }
  alreadyExists = FALSE;
  if (!type.isDerivedFrom(SoField::getClassTypeId())) {
    SoDebugError::post("SoGlobalField::create", "(field %s) Type %s is not a field type", name.getString(),
                       type.getName().getString());
    return nullptr;
  }
  SoField *field = static_cast<SoField *>(type.createInstance());
  if (field == nullptr) {
    SoDebugError::post("SoGlobalField::create", "Cannot create field %s of type %s", name.getString(),
                       type.getName().getString());
    return nullptr;
  }
  return new SoGlobalField(name, field);
}

SoGlobalField::SoGlobalField(const SbName &name, SoField *field) : value(field), fieldData(nullptr) {
  typeField.setValue(field->getTypeId().getName());
  value->setContainer(this);
  // The value of a global field is always written.
  value->setDefault(FALSE);
  nameDict->enter(nameKey(name), this);
  // The single entry, at index 0, also stores the global field's name; getName reads it back from
  // there.
  fieldData = new SoFieldData;
  fieldData->addField(this, name.getString(), value);
  // Listed in the dictionary, the global field keeps itself alive.
  ref();
}

SoGlobalField::~SoGlobalField() {
  if (fieldData != nullptr) {
    // Only this global field's own entry: another one may have taken the name.
    if (find(getName()) == this) nameDict->remove(nameKey(getName()));
    delete value;
    delete fieldData;
  }
}

SbBool SoGlobalField::readInstance(SoInput *, unsigned short) { return FALSE; }

SbName SoGlobalField::getName() const { return fieldData != nullptr ? fieldData->getFieldName(0) : SbName(); }

SoType SoGlobalField::getType() const { return SoType::fromName(typeField.getValue()); }

void SoGlobalField::changeName(const SbName &newName) {
  if (find(getName()) == this) nameDict->remove(nameKey(getName()));

  // getName reads fieldData, so the old dictionary entry has to go before this delete.
  delete fieldData;
  fieldData = new SoFieldData;
  fieldData->addField(this, newName.getString(), value);

  SoGlobalField *other = find(newName);
  if (other != nullptr && other != this) {
    // Unlisted before the unref, so that a destructor run by it finds no entry to remove. If
    // others still hold the object, it lives on without a listing.
    nameDict->remove(nameKey(newName));
    other->unref();
  }
  nameDict->enter(nameKey(newName), this);
}

SoGlobalField *SoGlobalField::read(SoInput *in) {
  SbName word;
  if (!in->read(word, TRUE) || word != "type") return nullptr;

  SoSFName typeValue;
  if (!typeValue.read(in, "type")) return nullptr;
  const SbName fieldTypeName = typeValue.getValue();
  SoType type = SoType::fromName(fieldTypeName);
  if (!type.isDerivedFrom(SoField::getClassTypeId())) {
    SoReadError::post(in, "\"%s\" is not a type of field", fieldTypeName.getString());
    return nullptr;
  }

  SbName name;
  if (!in->read(name, FALSE) || !name) return nullptr;

  SbBool alreadyExists;
  SoGlobalField *global = create(name, type, alreadyExists);
  // Tested before alreadyExists, which create leaves unset on a type clash.
  if (global == nullptr) return nullptr;

  if (!alreadyExists) {
    if (!global->value->read(in, name)) {
      // Drops the constructor's self-reference; if that was the last one, the destructor also
      // takes the name out of the dictionary.
      global->unref();
      return nullptr;
    }
    return global;
  }

  // The existing global field keeps its value: the file's is read into a
  // scratch field and dropped.
  SoField *scratch = static_cast<SoField *>(type.createInstance());
  if (scratch == nullptr) return nullptr;
  scratch->setContainer(global);
  // The global field is the scratch field's container, so reading could otherwise notify it of a
  // change that never reaches its value.
  scratch->enableNotify(FALSE);
  SbBool ok = scratch->read(in, name);
  if (ok) scratch->disconnect();
  delete scratch;
  return ok ? global : nullptr;
}

void SoGlobalField::writeContents(SoOutput *out) const {
  typeField.write(out, "type");
  value->write(out, getName());
}

void SoGlobalField::writeInstance(SoOutput *out) {
  if (out->getStage() == SoOutput::COUNT_REFS) {
    addWriteReference(out, FALSE);
    return;
  }
  if (writeHeader(out, nullptr)) return;
  writeContents(out);
  writeFooter(out);
}

// The flag is ignored: FALSE goes to the base class whatever the caller passed.
void SoGlobalField::addWriteReference(SoOutput *out, SbBool) { SoFieldContainer::addWriteReference(out, FALSE); }
