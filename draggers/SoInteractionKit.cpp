/*
 * Extends the base kit with default part geometry, surrogate paths and caching flags relayed to
 * the top separator. Default parts are read once into named nodes, fetched by name, set as parts
 * and then flagged as default in the field of the kit that owns them. Surrogates live in two
 * parallel lists, names and paths, which must change together. The overridden part methods drop a
 * part's surrogate whenever they reach or set that part, so code here that must keep one calls the
 * SoBaseKit versions instead. A field sensor moves the flag relay when the top separator is
 * replaced.
 */
#include "SoInteractionKit.h"

#include <cstdlib>
#include <cstring>

#include "SoDB.h"
#include "SoFieldSensor.h"
#include "SoInput.h"
#include "SoNodeKitPath.h"
#include "SoPath.h"
#include "SoSearchAction.h"
#include "SoSeparator.h"
#include "SoSeparatorKit.h"
#include "SoSwitch.h"
#include "quickSensor.h"

SO_KIT_SOURCE(SoInteractionKit);

void SoInteractionKit::initClass() { SO_KIT_INIT_CLASS(SoInteractionKit, SoBaseKit, "InteractionKit"); }

SoInteractionKit::SoInteractionKit() {
  SO_KIT_CONSTRUCTOR(SoInteractionKit);
  SO_KIT_ADD_CATALOG_ENTRY(topSeparator, "SoSeparator", "SoSeparator", TRUE, "this", "", FALSE);
  SO_KIT_ADD_CATALOG_ENTRY(geomSeparator, "SoSeparator", "SoSeparator", TRUE, "topSeparator", "", FALSE);
  SO_KIT_ADD_FIELD(renderCaching, (AUTO));
  SO_KIT_ADD_FIELD(boundingBoxCaching, (AUTO));
  SO_KIT_ADD_FIELD(renderCulling, (AUTO));
  SO_KIT_ADD_FIELD(pickCulling, (AUTO));
  SO_NODE_DEFINE_ENUM_VALUE("CacheEnabled", "OFF", OFF);
  SO_NODE_DEFINE_ENUM_VALUE("CacheEnabled", "ON", ON);
  SO_NODE_DEFINE_ENUM_VALUE("CacheEnabled", "AUTO", AUTO);
  SO_NODE_SET_ENUM_TYPE(renderCaching, "CacheEnabled");
  SO_NODE_SET_ENUM_TYPE(boundingBoxCaching, "CacheEnabled");
  SO_NODE_SET_ENUM_TYPE(renderCulling, "CacheEnabled");
  SO_NODE_SET_ENUM_TYPE(pickCulling, "CacheEnabled");
  SO_KIT_INIT_INSTANCE();
  // The sensor has to exist before the connections are set up, because watchTopSeparator() returns
  // at once without it. The second TRUE forces the set-up whatever connectionsSetUp holds.
  topSeparatorSensor = newQuickSensor(fieldSensorCB, this);
  setUpConnections(TRUE, TRUE);
}

SoInteractionKit::~SoInteractionKit() {
  // Gives back the one reference that each list entry holds, taken in setMySurrogatePath() or
  // copy().
  for (SoPath *p : surrogatePathList) p->unref();
  surrogatePathList.clear();
  surrogateNameList.clear();
  if (connectedSeparator != nullptr) connectedSeparator->unref();
  connectedSeparator = nullptr;
  delete topSeparatorSensor;
  topSeparatorSensor = nullptr;
}

// ---------------------------------------------------------------------------
// Default geometry

SoNode *SoInteractionKit::readFromBuffer(const char *buffer, int size) {
  if (buffer == nullptr || size <= 0) return nullptr;
  SoInput in;
  in.setBuffer(buffer, static_cast<size_t>(size));
  SoSeparator *root = SoDB::readAll(&in);
  if (root != nullptr) root->ref();  // kept, with its names, for good
  return root;
}

SoNode *SoInteractionKit::readFromFile(const char *fileName) {
  const char *dirs = getenv("SO_DRAGGER_DIR");
  // Without SO_DRAGGER_DIR no file is tried at all, not even one in the current directory.
  if (dirs == nullptr || fileName == nullptr) return nullptr;
  // The directories go to the end of the reader's list once per process;
  // doing it per class would only grow the list with repeats.
  static SbBool dirsAdded = FALSE;
  if (!dirsAdded) {
    SoInput::addEnvDirectoriesLast("SO_DRAGGER_DIR");
    dirsAdded = TRUE;
  }
  SoInput in;
  // TRUE makes a file that is not found acceptable, so the compiled-in geometry simply stays in
  // use.
  if (!in.openFile(fileName, TRUE)) return nullptr;
  SoSeparator *root = SoDB::readAll(&in);
  in.closeFile();
  if (root != nullptr) root->ref();
  return root;
}

void SoInteractionKit::readDefaultParts(const char *fileName, const char *defaultBuffer, int bufferSize) {
  // The results can be dropped: the reference each reader keeps on its root holds the named nodes
  // alive, and setAnyPartAsDefault() finds them later by name. The file comes second because a
  // lookup by name gives the node named last.
  readFromBuffer(defaultBuffer, bufferSize);
  readFromFile(fileName);
}

SbBool SoInteractionKit::setPartAsDefault(const SbName &partName, SoNode *newPart, SbBool onlyIfAlreadyDefault) {
  return setAnyPartAsDefault(partName, newPart, FALSE, onlyIfAlreadyDefault);
}

SbBool SoInteractionKit::setPartAsDefault(const SbName &partName, const SbName &resourceName,
                                          SbBool onlyIfAlreadyDefault) {
  return setAnyPartAsDefault(partName, resourceName, FALSE, onlyIfAlreadyDefault);
}

SbBool SoInteractionKit::setAnyPartAsDefault(const SbName &partName, const SbName &resourceName, SbBool anyPart,
                                             SbBool onlyIfAlreadyDefault) {
  // A name that no node carries gives NULL here, which is passed on like any other newPart.
  return setAnyPartAsDefault(partName, SoNode::getByName(resourceName), anyPart, onlyIfAlreadyDefault);
}

namespace {
// The last component of a compound part name ("a.b[2].c" -> "c").
SbName lastPartComponent(const SbName &partName) {
  const char *s = partName.getString();
  const char *dot = strrchr(s, '.');
  return SbName(dot != nullptr ? dot + 1 : s);
}

// The nearest kit above the path's last node.
SoBaseKit *kitAboveTail(const SoPath *path) {
  // Starts one above the tail, so a part that is itself a kit is not mistaken for its own owner.
  for (int i = path->getFullLength() - 2; i >= 0; i--) {
    SoNode *n = path->getNode(i);
    if (n->isOfType(SoBaseKit::getClassTypeId())) return static_cast<SoBaseKit *>(n);
  }
  return nullptr;
}
}  // namespace

SbBool SoInteractionKit::setAnyPartAsDefault(const SbName &partName, SoNode *newPart, SbBool anyPart,
                                             SbBool onlyIfAlreadyDefault) {
  // Paths made below reference and release this kit. Holding a reference keeps a kit whose count
  // is still zero from being deleted on the way, and unrefNoDelete() at the end restores the
  // count.
  ref();
  SoBaseKit *owner = nullptr;
  // A name found in this kit's own catalog is owned here. Otherwise, as with a compound name such
  // as "a.b", owner stays null until a path shows which kit holds the part.
  if (getNodekitCatalog()->getPartNumber(partName) >= 0) owner = this;
  const SbName fieldName = lastPartComponent(partName);
  SbBool result = FALSE;
  if (newPart != nullptr) newPart->ref();
  // The loop body runs once; it exists so that break can leave early and still reach the releases
  // below with result FALSE.
  do {
    if (onlyIfAlreadyDefault) {
      if (owner == this) {
        SoField *f = getField(partName);
        if (f == nullptr || !f->isDefault()) break;
      } else {
        // Looks without creating. No path means the part has not been made yet, so nobody has
        // replaced it and the new default may go in.
        SoNodeKitPath *p = createPathToAnyPart(partName, FALSE, FALSE, FALSE, nullptr);
        if (p != nullptr) {
          p->ref();
          owner = kitAboveTail(p);
          p->unref();
          if (owner == nullptr) break;
          SoField *f = owner->getField(fieldName);
          if (f == nullptr || !f->isDefault()) break;
          // The part already is this node and still default, so nothing is changed and the call
          // returns FALSE.
          if (f->isOfType(SoSFNode::getClassTypeId()) && static_cast<SoSFNode *>(f)->getValue() == newPart) break;
        }
      }
    }
    if (!setAnyPart(partName, newPart, anyPart)) break;
    if (owner == nullptr) {
      SoNodeKitPath *p = createPathToAnyPart(partName, TRUE, !anyPart, !anyPart, nullptr);
      if (p == nullptr) break;
      p->ref();
      SoNode *tail = p->getNode(p->getFullLength() - 1);
      if (tail == newPart && p->getFullLength() > 1) tail = p->getNode(p->getFullLength() - 2);
      owner = tail->isOfType(SoBaseKit::getClassTypeId()) ? static_cast<SoBaseKit *>(tail) : nullptr;
      p->unref();
      if (owner == nullptr) break;
    }
    SoField *f = owner->getField(fieldName);
    if (f == nullptr) break;
    // Setting the part cleared the field's default flag. It is put back so that later calls with
    // onlyIfAlreadyDefault still see a part that may be replaced.
    f->setDefault(TRUE);
    result = TRUE;
  } while (false);
  if (newPart != nullptr) newPart->unrefNoDelete();
  unrefNoDelete();
  return result;
}

// ---------------------------------------------------------------------------
// Surrogate paths

SbBool SoInteractionKit::setPartAsPath(const SbName &partName, SoPath *surrogatePath) {
  return setAnyPartAsPath(partName, surrogatePath, TRUE, TRUE);
}

SbBool SoInteractionKit::setAnyPartAsPath(const SbName &partName, SoPath *surrogatePath, SbBool leafCheck,
                                          SbBool publicCheck) {
  // Records the surrogate first and then takes out the real part it stands in for. The later steps
  // must use the SoBaseKit methods, since this class's own versions would drop the surrogate just
  // recorded.
  if (surrogatePath != nullptr) surrogatePath->ref();
  SbBool ok = setAnySurrogatePath(partName, surrogatePath, leafCheck, publicCheck);
  if (surrogatePath != nullptr) surrogatePath->unrefNoDelete();
  if (!ok) return FALSE;
  SoNodeKitPath *path = SoBaseKit::createPathToAnyPart(partName, FALSE, leafCheck, publicCheck, nullptr);
  // The part does not exist, so there is nothing to take out and the surrogate alone is enough.
  if (path == nullptr) return TRUE;
  path->ref();
  const SbBool anyPart = !(leafCheck || publicCheck);
  const int length = path->getFullLength();
  SoNode *part = path->getNode(length - 1);
  SoNode *parent = length > 1 ? path->getNode(length - 2) : nullptr;
  SbBool result;
  if (parent != nullptr && parent->isOfType(SoSwitch::getClassTypeId())) {
    SoSwitch *sw = static_cast<SoSwitch *>(parent);
    // Under a switch, a part of exactly the group or separator type is replaced by an empty node
    // of the same type, so the switch still has a child in that place.
    if (part->getTypeId() == SoGroup::getClassTypeId()) {
      result = SoBaseKit::setAnyPart(partName, new SoGroup, anyPart);
      path->unref();
      return result;
    }
    if (part->getTypeId() == SoSeparator::getClassTypeId()) {
      result = SoBaseKit::setAnyPart(partName, new SoSeparator, anyPart);
      path->unref();
      return result;
    }
    // Taking out a child moves the later ones down by one, so whichChild is adjusted first to keep
    // showing the same child. With whichChild 2, removing child 0 makes it 1, removing child 2
    // makes it -1 (nothing shown), and removing child 3 leaves it alone.
    const int w = sw->whichChild.getValue();
    const int i = sw->findChild(part);
    if (i < w)
      sw->whichChild.setValue(w - 1);
    else if (i == w)
      sw->whichChild.setValue(-1);
  }
  path->unref();
  return SoBaseKit::setAnyPart(partName, nullptr, anyPart);
}

SbBool SoInteractionKit::setAnySurrogatePath(const SbName &partName, SoPath *path, SbBool leafCheck,
                                             SbBool publicCheck) {
  // Finds the kit that owns the part and changes that kit's list; a null path removes the entry. A
  // name in this kit's own catalog is handled directly and returns FALSE if it fails the requested
  // leaf or public check.
  const SoNodekitCatalog *cat = getNodekitCatalog();
  const int partNum = cat->getPartNumber(partName);
  if (partNum >= 0) {
    if ((!leafCheck || cat->isLeaf(partNum)) && (!publicCheck || cat->isPublic(partNum))) {
      setMySurrogatePath(partName, path);
      return TRUE;
    }
    return FALSE;
  }
  const char *s = partName.getString();
  const char *sep = strpbrk(s, ".[");
  // Removal through a compound name stops early when the first component is unknown or not built,
  // since no kit exists there to hold a surrogate. For "a.b[2].c" sep is at index 1, and the
  // inclusive range 0 to 0 gives the prefix "a".
  if (path == nullptr && sep != nullptr) {
    SbName prefix(SbString(s, 0, static_cast<int>(sep - s) - 1));
    if (cat->getPartNumber(prefix) < 0 || SoBaseKit::getAnyPart(prefix, FALSE, TRUE, publicCheck) == nullptr)
      return TRUE;
  }
  if (path != nullptr) path->ref();
  ref();
  SbBool created = FALSE;
  SoNodeKitPath *kitPath = SoBaseKit::createPathToAnyPart(partName, FALSE, leafCheck, publicCheck, nullptr);
  // The owning kit may not exist yet. Making the part builds the kits leading to it, and created
  // records that the part itself has to go again.
  if (kitPath == nullptr) {
    kitPath = SoBaseKit::createPathToAnyPart(partName, TRUE, leafCheck, publicCheck, nullptr);
    created = kitPath != nullptr;
  }
  SbBool result = FALSE;
  if (kitPath != nullptr) {
    kitPath->ref();
    SoInteractionKit *owner = nullptr;
    // Walks up from just above the part to the nearest interaction kit, because only that type
    // keeps surrogate lists.
    for (int i = kitPath->getFullLength() - 2; i >= 0 && owner == nullptr; i--)
      if (kitPath->getNode(i)->isOfType(SoInteractionKit::getClassTypeId()))
        owner = static_cast<SoInteractionKit *>(kitPath->getNode(i));
    if (owner != nullptr) {
      // The entry is stored under the name as the owner knows it: a part "a.b" whose owner is the
      // kit at "a" is stored as "b".
      SbString nameInOwner = owner->getPartString(kitPath);
      owner->setMySurrogatePath(SbName(nameInOwner), path);
      // A part made only to reach its owner is removed again, through the base class so that the
      // new surrogate survives.
      result = created ? SoBaseKit::setAnyPart(partName, nullptr, !(leafCheck || publicCheck)) : TRUE;
    }
    kitPath->unref();
  }
  unrefNoDelete();
  if (path != nullptr) path->unrefNoDelete();
  return result;
}

void SoInteractionKit::setMySurrogatePath(const SbName &name, SoPath *path) {
  const char *key = name.getString();
  for (size_t i = 0; i < surrogateNameList.size(); i++) {
    // This compares pointers, not characters. It works because SbName keeps a single copy of each
    // distinct string, so equal names share one address.
    if (surrogateNameList[i] != key) continue;
    SoPath *old = surrogatePathList[i];
    surrogateNameList.erase(surrogateNameList.begin() + static_cast<long>(i));
    surrogatePathList.erase(surrogatePathList.begin() + static_cast<long>(i));
    // The old path is released before the new one is referenced, so a caller passing the same path
    // again must hold its own reference, as setAnyPartAsPath() does.
    old->unref();
    break;
  }
  if (path == nullptr) return;
  path->ref();
  surrogateNameList.push_back(key);
  surrogatePathList.push_back(path);
}

int SoInteractionKit::indexOfSurrogateInMyList(const SoPath *pickPath) const {
  if (pickPath == nullptr) return -1;
  // The first match in list order wins. Setting a surrogate again moves it to the end of the list.
  for (size_t i = 0; i < surrogatePathList.size(); i++)
    if (pickPath->containsPath(surrogatePathList[i])) return static_cast<int>(i);
  return -1;
}

SbBool SoInteractionKit::isPathSurrogateInMySubgraph(const SoPath *pickPath) {
  SoPath *owner = nullptr;
  SoPath *surrogate = nullptr;
  SbName name;
  return isPathSurrogateInMySubgraph(pickPath, owner, name, surrogate, FALSE);
}

SbBool SoInteractionKit::isPathSurrogateInMySubgraph(const SoPath *pickPath, SoPath *&pathToOwner,
                                                     SbName &surrogateNameInOwner, SoPath *&surrogatePathInOwner,
                                                     SbBool fillArgs) {
  // One search action is shared by all calls, so it is reset before use to clear earlier settings
  // and again at the end to let go of the paths it found.
  static SoSearchAction *search = nullptr;
  if (search == nullptr) search = new SoSearchAction;
  search->reset();
  search->setType(SoInteractionKit::getClassTypeId(), TRUE);
  search->setInterest(SoSearchAction::INTEREST_ALL);
  const SbBool oldSearching = SoBaseKit::isSearchingChildren();
  // A search normally stays out of a kit's inner nodes. The flag is switched on so that nested
  // interaction kits are found, and the old value is restored straight after the search.
  SoBaseKit::setSearchingChildren(TRUE);
  ref();
  search->apply(this);
  SoBaseKit::setSearchingChildren(oldSearching);
  SbBool found = FALSE;
  SoPathList &paths = search->getPaths();
  // The search lists a kit before the kits inside it, so going backwards gives an inner kit
  // precedence over the one that contains it.
  for (int i = paths.getLength() - 1; i >= 0 && !found; i--) {
    SoPath *p = paths[i];
    SoInteractionKit *kit = static_cast<SoInteractionKit *>(p->getNode(p->getFullLength() - 1));
    const int index = kit->indexOfSurrogateInMyList(pickPath);
    if (index < 0) continue;
    found = TRUE;
    if (fillArgs) {
      // The copy outlives the search results and comes back without a reference. The surrogate
      // path is the kit's own stored pointer, so a caller that keeps it must reference it. When
      // nothing matches, the arguments stay as they were.
      pathToOwner = p->copy();
      surrogateNameInOwner = SbName(kit->surrogateNameList[static_cast<size_t>(index)]);
      surrogatePathInOwner = kit->surrogatePathList[static_cast<size_t>(index)];
    }
  }
  search->reset();
  unrefNoDelete();
  return found;
}

// ---------------------------------------------------------------------------
// Parts: a part that is looked at or set is no longer stood in for.

SoNode *SoInteractionKit::getAnyPart(const SbName &partName, SbBool makeIfNeeded, SbBool leafCheck,
                                     SbBool publicCheck) {
  SoNode *part = SoBaseKit::getAnyPart(partName, makeIfNeeded, leafCheck, publicCheck);
  // A lookup that finds nothing returns before the surrogate is touched, so asking for a stood-in
  // part with makeIfNeeded FALSE does not lose its path.
  if (part == nullptr) return nullptr;
  part->ref();
  setAnySurrogatePath(partName, nullptr, leafCheck, publicCheck);
  part->unrefNoDelete();
  return part;
}

SoNodeKitPath *SoInteractionKit::createPathToAnyPart(const SbName &partName, SbBool makeIfNeeded, SbBool leafCheck,
                                                     SbBool publicCheck, const SoPath *pathToExtend) {
  SoNodeKitPath *path = SoBaseKit::createPathToAnyPart(partName, makeIfNeeded, leafCheck, publicCheck, pathToExtend);
  if (path == nullptr) return nullptr;
  // The path is held while the surrogate is removed, because that step makes and releases paths of
  // its own, and is then handed back with its count as before.
  path->ref();
  setAnySurrogatePath(partName, nullptr, leafCheck, publicCheck);
  path->unrefNoDelete();
  return path;
}

SbBool SoInteractionKit::setAnyPart(const SbName &partName, SoNode *from, SbBool anyPart) {
  if (from != nullptr) from->ref();
  SbBool ok = SoBaseKit::setAnyPart(partName, from, anyPart);
  // The surrogate goes only once the base class has accepted the part, so a refused call leaves it
  // in place. Setting a part to null drops it too.
  if (ok) ok = setAnySurrogatePath(partName, nullptr, !anyPart, !anyPart);
  if (from != nullptr) from->unrefNoDelete();
  return ok;
}

void SoInteractionKit::setSwitchValue(SoNode *node, int which) {
  if (node == nullptr || node->getTypeId() != SoSwitch::getClassTypeId()) return;
  SoSwitch *sw = static_cast<SoSwitch *>(node);
  // An equal value is skipped to avoid a needless notification. With three children 2 is accepted
  // and 3 is ignored, while -1 passes and turns all children off.
  if (sw->whichChild.getValue() == which || which >= sw->getNumChildren()) return;
  sw->whichChild.setValue(which);
}

// ---------------------------------------------------------------------------
// Caching and culling follow the kit's fields on the top separator.

void SoInteractionKit::watchTopSeparator() {
  if (topSeparatorSensor == nullptr || !connectionsSetUp) return;
  topSeparator.enableNotify(TRUE);
  if (topSeparatorSensor->getAttachedField() != &topSeparator) topSeparatorSensor->attach(&topSeparator);
  // Attaching does not trigger the sensor, so the callback is called directly to pick up the
  // separator already in the field.
  fieldSensorCB(this, nullptr);
}

SbBool SoInteractionKit::setUpConnections(SbBool onOff, SbBool doItAlways) {
  // Returns onOff when nothing had to change and its opposite otherwise, so a caller can pass the
  // result back later to restore the earlier state.
  if (!doItAlways && connectionsSetUp == onOff) return onOff;
  if (onOff) {
    SoBaseKit::setUpConnections(TRUE, FALSE);
    // Set ahead of the final assignment because watchTopSeparator() does nothing while this is
    // FALSE.
    connectionsSetUp = TRUE;
    // Reconnects the separator already known, since fieldSensorCB() returns early when the
    // separator has not changed.
    connectSeparatorFields(connectedSeparator, TRUE);
    watchTopSeparator();
  } else {
    // The sensor is detached first, so changes to the part while connections are off do not reach
    // fieldSensorCB().
    if (topSeparatorSensor != nullptr && topSeparatorSensor->getAttachedField() != nullptr)
      topSeparatorSensor->detach();
    connectSeparatorFields(connectedSeparator, FALSE);
    SoBaseKit::setUpConnections(FALSE, FALSE);
  }
  connectionsSetUp = onOff;
  return !onOff;
}

void SoInteractionKit::connectSeparatorFields(SoSeparator *sep, SbBool onOff) {
  SoSFEnum *const mine[] = {&renderCaching, &boundingBoxCaching, &renderCulling, &pickCulling};
  SoSeparatorKit::relayCachingFields(mine, sep, onOff);
}

void SoInteractionKit::fieldSensorCB(void *data, SoSensor *) {
  SoInteractionKit *kit = static_cast<SoInteractionKit *>(data);
  SoNode *node = kit->topSeparator.getValue();
  SoSeparator *sep =
      (node != nullptr && node->isOfType(SoSeparator::getClassTypeId())) ? static_cast<SoSeparator *>(node) : nullptr;
  if (sep == kit->connectedSeparator) return;
  // The old separator is disconnected while its reference is still held, because the unref() below
  // may delete it.
  kit->connectSeparatorFields(kit->connectedSeparator, FALSE);
  if (sep != nullptr) sep->ref();
  if (kit->connectedSeparator != nullptr) kit->connectedSeparator->unref();
  kit->connectedSeparator = sep;
  kit->connectSeparatorFields(sep, TRUE);
}

// ---------------------------------------------------------------------------
// Writing, copying, reading

void SoInteractionKit::setDefaultOnNonWritingFields() {
  SoSFEnum *flags[] = {&renderCaching, &boundingBoxCaching, &renderCulling, &pickCulling};
  for (SoSFEnum *f : flags)
    if (!(f->isConnected() && f->isConnectionEnabled()) && f->getValue() == AUTO) f->setDefault(TRUE);
  topSeparator.setDefault(TRUE);
  geomSeparator.setDefault(TRUE);
  const SoNodekitCatalog *cat = getNodekitCatalog();
  // Entry 0 is the kit itself, so the parts start at 1. Leaf parts are passed over; an inner part
  // is marked default when it is empty or exactly a switch.
  for (int i = 1; i < cat->getNumEntries(); i++) {
    if (cat->isLeaf(i)) continue;
    SoField *f = getField(cat->getName(i));
    if (f == nullptr || !f->isOfType(SoSFNode::getClassTypeId())) continue;
    SoNode *n = static_cast<SoSFNode *>(f)->getValue();
    if (n == nullptr || n->getTypeId() == SoSwitch::getClassTypeId()) f->setDefault(TRUE);
  }
  SoBaseKit::setDefaultOnNonWritingFields();
}

SoNode *SoInteractionKit::copy(SbBool copyConnections) const {
  SoInteractionKit *kit = static_cast<SoInteractionKit *>(SoBaseKit::copy(copyConnections));
  kit->ref();
  const SoNodekitCatalog *cat = getNodekitCatalog();
  for (int i = 1; i < cat->getNumEntries(); i++) {
    if (!cat->isLeaf(i)) continue;
    SoField *f = getField(cat->getName(i));
    if (f == nullptr || !f->isOfType(SoSFNode::getClassTypeId()) || !f->isDefault()) continue;
    SoNode *n = static_cast<SoSFNode *>(f)->getValue();
    // Leaf parts that are still default share the original's node in the copy and get their
    // default flag back. FALSE sets them regardless of the flag's state in the copy.
    if (n != nullptr) kit->setAnyPartAsDefault(cat->getName(i), n, TRUE, FALSE);
  }
  // This has to follow the loop above, since setting parts drops surrogates from the copy.
  // Assigning the lists copies bare pointers, so the copy takes its own reference on each path.
  for (SoPath *p : kit->surrogatePathList) p->unref();
  kit->surrogatePathList = surrogatePathList;
  kit->surrogateNameList = surrogateNameList;
  for (SoPath *p : kit->surrogatePathList) p->ref();
  kit->unrefNoDelete();
  return kit;
}

SbBool SoInteractionKit::readInstance(SoInput *in, unsigned short flags) {
  const SbBool ok = SoBaseKit::readInstance(in, flags);
  // A part that is present after reading takes over from its surrogate. The index moves on only
  // when an entry is kept: if entry 0 is erased, the former entry 1 is checked next at 0. The base
  // class lookup is used because the override would change the lists during the loop.
  for (size_t i = 0; i < surrogateNameList.size();) {
    if (SoBaseKit::getAnyPart(SbName(surrogateNameList[i]), FALSE, FALSE, FALSE) != nullptr) {
      SoPath *p = surrogatePathList[i];
      surrogateNameList.erase(surrogateNameList.begin() + static_cast<long>(i));
      surrogatePathList.erase(surrogatePathList.begin() + static_cast<long>(i));
      p->unref();
    } else {
      i++;
    }
  }
  return ok;
}
