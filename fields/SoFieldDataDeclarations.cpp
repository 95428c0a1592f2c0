// Field declaration lists of placeholder classes read from files.
#include "SoFieldData.h"

#include "SoField.h"
#include "SoFieldContainer.h"
#include "SoFieldList.h"
#include "SoInput.h"
#include "SoOutput.h"
#include "SoReadBudget.h"

SbBool SoFieldData::readDeclarations(SoInput *in, SoDeclarationCB *entry, void *data) {
  const SbBool binary = in->isBinary();
  int count = 0;
  char c;
  if (binary) {
    if (!in->read(count) || count < 0) return FALSE;
  } else {
    if (!in->read(c) || c != '[') return FALSE;
    if (!in->read(c)) return FALSE;
    if (c == ']') return TRUE;
    in->putBack(c);
  }

  for (int i = 0; !binary || i < count; i++) {
    // Type and member names are identifiers: text from a file never reaches
    // anything but a name lookup.
    SbName typeName, memberName;
    if (!in->read(typeName, TRUE) || typeName.getLength() == 0) return FALSE;
    if (!in->read(memberName, TRUE) || memberName.getLength() == 0) return FALSE;
    // Each declaration keeps its two names and makes a field.
    if (!SoReadBudget::charge(static_cast<size_t>(typeName.getLength() + memberName.getLength()) +
                              2 * SoReadBudget::NAME_OVERHEAD + SoReadBudget::OBJECT_OVERHEAD))
      return FALSE;
    if (!entry(data, typeName, memberName)) return FALSE;

    if (binary) continue;
    if (!in->read(c)) return FALSE;
    if (c == ']') return TRUE;
    if (c != ',') return FALSE;
    if (in->read(c)) {
      if (c == ']') return TRUE;
      in->putBack(c);
    }
  }
  return TRUE;
}

namespace {

struct FieldDeclarations {
  SoFieldData *data;
  SoFieldContainer *object;
  SbBool makeFields;
};

SbBool addDeclaredField(void *closure, const SbName &typeName, const SbName &fieldName) {
  FieldDeclarations *d = static_cast<FieldDeclarations *>(closure);
  if (!d->makeFields) return TRUE;
  SoType type = SoType::fromName(typeName);
  if (type.isBad() || !type.isDerivedFrom(SoField::getClassTypeId()) || !type.canCreateInstance()) return FALSE;
  SoField *field = static_cast<SoField *>(type.createInstance());
  if (field == nullptr) return FALSE;
  field->setContainer(d->object);
  d->data->addField(d->object, fieldName.getString(), field);
  return TRUE;
}

}  // namespace

SbBool SoFieldData::readFieldTypes(SoInput *in, SoFieldContainer *object) {
  // Only unknown nodes and engines, which describe their own fields, get
  // fields from a declaration; any other class reads past it.
  const SoType unknownNode = SoType::fromName("UnknownNode");
  const SoType unknownEngine = SoType::fromName("UnknownEngine");
  const SoType objectType = object->getTypeId();
  FieldDeclarations d = {
      this, object,
      (!unknownNode.isBad() && objectType == unknownNode) || (!unknownEngine.isBad() && objectType == unknownEngine)};
  return readDeclarations(in, addDeclaredField, &d);
}

void SoFieldData::write(SoOutput *out, const SoFieldContainer *object, const char *keyword) const {
  const SbBool binary = out->isBinary();
  int declaredCount = 0;
  if (out->getStage() == SoOutput::WRITE) {
    // Which fields are declared.
    const int n = getNumFields();
    SbPList declared;
    for (int i = 0; i < n; i++) {
      SoField *f = getField(object, i);
      SoFieldList forward;
      if (!f->isDefault() || f->isConnected() || f->getForwardConnections(forward) > 0) declared.append(f);
    }

    declaredCount = declared.getLength();
    if (!binary) out->indent();
    out->write(keyword);
    if (binary) {
      out->write(declared.getLength());
      for (int i = 0; i < n; i++) {
        SoField *f = getField(object, i);
        if (declared.find(f) < 0) continue;
        out->write(f->getTypeId().getName().getString());
        out->write(getFieldName(i).getString());
      }
    } else {
      out->write(" [ ");
      out->incrementIndent(2);
      for (int i = 0; i < n; i++) {
        SoField *f = getField(object, i);
        if (declared.find(f) < 0) continue;
        out->write(f->getTypeId().getName().getString());
        out->write(' ');
        out->write(getFieldName(i).getString());
        if (i != n - 1) {
          out->write(',');
          out->write('\n');
          out->indent();
        }
      }
      out->write(" ]\n");
      out->decrementIndent(2);
    }
  }
  // A binary body is read with the declared fields only: with none declared
  // (the object's fields are all at their defaults) the reader takes no value
  // count, so none is written.
  if (binary && out->getStage() == SoOutput::WRITE && declaredCount == 0) return;
  write(out, object);
}
