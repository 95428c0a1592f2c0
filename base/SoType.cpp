#include "SoType.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "SbDict.h"

SoType::TypeData *SoType::typeData = nullptr;
int SoType::arraySize = 0;
int SoType::nextIndex = 0;
SbDict *SoType::nameDict = nullptr;

namespace {
SbDictKey nameKey(const SbName &name) { return reinterpret_cast<SbDictKey>(name.getString()); }

// The names fromName found last and the table index each gave: a reader
// asks for the same few class names over and over. Names live for the
// whole process, so the address of a name's characters is its key; every
// new type empties the memory (a new name may change what a name with or
// without its "So" finds). Each slot keeps the two names found last that
// fall into it, so that two names a world alternates between (a
// transform and a material before every shape) do not push each other out.
struct FoundName {
  const char *name;
  int index;
};
FoundName foundNames[64][2];
size_t foundSlot(const char *name) { return (reinterpret_cast<uintptr_t>(name) * 0x9e3779b97f4a7c15ull) >> 58; }
void forgetFoundNames() {
  for (FoundName(&slot)[2] : foundNames) slot[0] = slot[1] = FoundName{nullptr, 0};
}
}  // namespace

void SoType::init() {
  nameDict = new SbDict;
  forgetFoundNames();
  expandTypeData();
  typeData[0].type = badType();
  typeData[0].parent = badType();
  typeData[0].factory = nullptr;
  typeData[0].depth = 0;
  nextIndex = 1;
}

void SoType::expandTypeData() {
  int newSize = (arraySize == 0) ? 64 : 2 * arraySize;
  TypeData *newData = new TypeData[newSize];
  for (int i = 0; i < arraySize; i++) newData[i] = typeData[i];
  for (int i = arraySize; i < newSize; i++) {
    newData[i].factory = nullptr;
    newData[i].depth = -1;
  }
  delete[] typeData;
  typeData = newData;
  arraySize = newSize;
}

SoType SoType::createType(SoType parent, SbName name, SoTypeFactory *factory, short data) {
  if (nextIndex >= arraySize) expandTypeData();
  int index = nextIndex++;
  SoType t(static_cast<uint32_t>(static_cast<uint16_t>(data)) << 16 | static_cast<uint32_t>(index) << 1 | 1u);
  TypeData &entry = typeData[index];
  entry.type = t;
  entry.parent = parent;
  entry.name = name;
  entry.factory = factory;
  entry.depth = -1;
  if (parent.getIndex() < index && typeData[parent.getIndex()].depth >= 0) {
    const TypeData &up = typeData[parent.getIndex()];
    entry.depth = up.depth + 1;
    for (int d = 1; d <= TypeData::ANCESTORS && d < entry.depth; d++) entry.ancestor[d] = up.ancestor[d];
    if (entry.depth <= TypeData::ANCESTORS) entry.ancestor[entry.depth] = static_cast<uint16_t>(index);
  }
  nameDict->enter(nameKey(name), reinterpret_cast<void *>(static_cast<uintptr_t>(index)));
  forgetFoundNames();
  return t;
}

SoType SoType::overrideType(SoType t, SoTypeFactory *factory) {
  typeData[t.getIndex()].factory = factory;
  return t;
}

SbName SoType::getName() const {
  if (typeData == nullptr) return SbName();
  return typeData[getIndex()].name;
}

SoType SoType::getParent() const {
  if (typeData == nullptr) return badType();
  return typeData[getIndex()].parent;
}

SbBool SoType::isDerivedFromByParents(SoType t) const {
  SoType cur = *this;
  while (cur.getIndex() != 0) {
    if (cur.getIndex() == t.getIndex()) return TRUE;
    cur = typeData[cur.getIndex()].parent;
  }
  return FALSE;
}

int SoType::getAllDerivedFrom(SoType type, SoTypeList &list) {
  int count = 0;
  for (int i = 1; i < nextIndex; i++) {
    SoType t = typeData[i].type;
    if (t.getIndex() == 0) continue;
    if (t.isDerivedFrom(type) && t.isPublic()) {
      list.append(t);
      count++;
    }
  }
  return count;
}

SbBool SoType::canCreateInstance() const { return typeData != nullptr && typeData[getIndex()].factory != nullptr; }

void *SoType::createInstance() const {
  if (!canCreateInstance()) return nullptr;
  return typeData[getIndex()].factory();
}

void SoType::makeInternal() {
  storage &= ~1u;
  typeData[getIndex()].type.storage &= ~1u;
}

SbBool SoType::lookUp(const SbName &name, int &index) {
  void *value;
  if (!nameDict->find(nameKey(name), value)) return FALSE;
  index = static_cast<int>(reinterpret_cast<uintptr_t>(value));
  return TRUE;
}

SbBool SoType::lookUpWithPrefix(const SbName &name, int &index) {
  const char *s = name.getString();
  if (lookUp(name, index)) return TRUE;
  return strlen(s) > 2 && strncmp(s, "So", 2) == 0 && lookUp(SbName(s + 2), index);
}

SoType SoType::fromName(SbName name) {
  if (nameDict == nullptr) return badType();
  int index;
  FoundName(&slot)[2] = foundNames[foundSlot(name.getString())];
  if (slot[0].name == name.getString()) {
    index = slot[0].index;
  } else if (slot[1].name == name.getString()) {
    index = slot[1].index;
  } else {
    SbBool found = lookUpWithPrefix(name, index);
    if (!found && sharedObjectLoading && loadFromSharedObject(name)) found = lookUpWithPrefix(name, index);
    if (!found) return badType();
    slot[1] = slot[0];
    slot[0] = FoundName{name.getString(), index};
  }
  SoType t = typeData[index].type;
  return t.isPublic() ? t : badType();
}

SoType SoType::fromRegisteredName(SbName name) {
  if (nameDict == nullptr) return badType();
  int index;
  if (!lookUpWithPrefix(name, index)) return badType();
  SoType t = typeData[index].type;
  return t.isPublic() ? t : badType();
}

namespace {

// Class names reach the loader from scene files: only identifiers are
// accepted, so that a name can never become a path.
bool isIdentifier(const char *s) {
  if (!SbName::isIdentStartChar(s[0])) return false;
  for (const char *p = s + 1; *p != '\0'; p++) {
    if (!SbName::isIdentChar(*p)) return false;
  }
  return true;
}

// A process running with other rights than its user's never loads code from
// the current directory or the local library directory.
bool isRestricted() { return geteuid() != getuid() || getegid() != getgid() || getuid() == 0; }

}  // namespace

SbBool SoType::sharedObjectLoading = TRUE;

SbString SoType::lengthCode(int n) {
  SbString code;
  for (int i = 0; i < n / 52; i++) code += "0";
  int rest = n % 52;
  char letter[2] = {static_cast<char>(rest < 26 ? 'A' + rest : 'a' + (rest - 26)), '\0'};
  code += letter;
  return code;
}

SbBool SoType::loadFromSharedObject(const SbName &name) {
  const char *s = name.getString();
  if (!isIdentifier(s)) return FALSE;

  std::string base(s);
  std::string candidates[4];
  int n = 0;
  candidates[n++] = base + ".so";
  if (!isRestricted()) {
    candidates[n++] = "./" + base + ".so";
    candidates[n++] = "/usr/local/lib/Tessarin/" + base + ".so";
  }
  candidates[n++] = "/usr/lib/Tessarin/" + base + ".so";

  void *handle = nullptr;
  for (int i = 0; i < n && handle == nullptr; i++) handle = dlopen(candidates[i].c_str(), RTLD_NOW);
  if (handle == nullptr) return FALSE;

  // The class's static initClass: under the older mangling the toolkit's
  // own files were built with, then under the one this compiler emits.
  std::string oldSymbol =
      "__0f" + std::string(lengthCode(static_cast<int>(base.size())).getString()) + base + "JinitClassvT";
  std::string newSymbol = "_ZN" + std::to_string(base.size()) + base + "9initClassEv";
  void *sym = dlsym(handle, oldSymbol.c_str());
  if (sym == nullptr) sym = dlsym(handle, newSymbol.c_str());
  if (sym == nullptr) return FALSE;  // the object stays open

  void (*initClass)() = reinterpret_cast<void (*)()>(sym);
  initClass();
  return TRUE;
}
