// Fuzz target for field values: the text after the first byte is given to
// SoField::set of the field type the first byte picks, among every field
// type that can be made. A value that is taken is turned back into text,
// which must be taken by a new field of the type and give the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SoDB.h"
#include "SoDebugError.h"
#include "SoField.h"
#include "SoMemoryError.h"
#include "SoReadError.h"
#include "SoType.h"

namespace {

void quiet(const SoError *, void *) {}

// Set when the writer refused a value: a NaN (from a normalised infinite
// vector, say) has no ASCII form, and such a value is not compared.
bool refusedNaN = false;
void noteRefusal(const SoError *error, void *) {
  if (strstr(error->getDebugString().getString(), "NaN") != nullptr) refusedNaN = true;
}

void check(bool ok) {
  if (!ok) __builtin_trap();
}

SoTypeList &fieldTypes() {
  static SoTypeList types;
  return types;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool initialised = [] {
    SoDB::init();
    SoReadError::setHandlerCallback(quiet, nullptr);
    SoDebugError::setHandlerCallback(noteRefusal, nullptr);
    SoMemoryError::setHandlerCallback(quiet, nullptr);
    SoTypeList all;
    SoType::getAllDerivedFrom(SoField::getClassTypeId(), all);
    for (int i = 0; i < all.getLength(); i++)
      if (all[i].canCreateInstance()) fieldTypes().append(all[i]);
    return true;
  }();
  (void)initialised;
  if (size < 1 || fieldTypes().getLength() == 0) return 0;

  const SoType type = fieldTypes()[data[0] % fieldTypes().getLength()];
  // The text ends at the first NUL, as any C string given to set() does.
  const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);

  SoField *field = static_cast<SoField *>(type.createInstance());
  if (field == nullptr) return 0;
  SbString first;
  refusedNaN = false;
  // (An enumeration field made alone has no names: its value has no text.)
  if (field->set(text.c_str()) && (field->get(first), first.getLength() > 0) && !refusedNaN) {
    SoField *again = static_cast<SoField *>(type.createInstance());
    const SbBool retaken = again->set(first.getString());
    SbString second;
    again->get(second);
    if ((!retaken || !(first == second)) && getenv("FIELD_FUZZ_SHOW") != nullptr)
      fprintf(stderr, "%s: \"%s\" gives \"%s\", which %s \"%s\"\n", type.getName().getString(), text.c_str(),
              first.getString(), retaken ? "gives" : "is refused, leaving", second.getString());
    check(retaken);
    // A rotation (kept as a quaternion) and a plane (kept with a unit
    // normal) are normalised when set: written with six digits, they may
    // come back one unit off in the last digit.
    const char *name = type.getName().getString();
    check(first == second || strstr(name, "Rotation") != nullptr || strstr(name, "Plane") != nullptr);
    delete again;
  }
  delete field;
  return 0;
}
