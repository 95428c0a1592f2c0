#ifndef GLIMMORA_SOSUBKIT_H
#define GLIMMORA_SOSUBKIT_H

// The pattern every node-kit class follows, as macros (on top of the node
// class pattern of SoSubNode.h).
//
//   class SoMyKit : public SoBaseKit {
//     SO_KIT_HEADER(SoMyKit);
//     SO_KIT_CATALOG_ENTRY_HEADER(shape);
//    public:
//     SoMyKit();
//    protected:
//     ~SoMyKit() override;
//   };
//
//   SO_KIT_SOURCE(SoMyKit);
//   void SoMyKit::initClass() { SO_KIT_INIT_CLASS(SoMyKit, SoBaseKit, "MyKit"); }
//   SoMyKit::SoMyKit() {
//     SO_KIT_CONSTRUCTOR(SoMyKit);
//     SO_KIT_ADD_CATALOG_ENTRY(shape, "SoShape", "SoCube", FALSE, "this", "", TRUE);
//     SO_KIT_INIT_INSTANCE();
//   }
//
// The first construction builds the class catalog as a clone of the
// parent class's (part numbers of inherited parts are kept) and enters the
// class's own parts; later constructions only set up the part fields.

#include "SoNodekitCatalog.h"
#include "SoSubNode.h"

// The catalog statics of a kit class and the accessors answering them.
#define SO_KIT_CATALOG_STATICS                                                          \
 public:                                                                                \
  static const SoNodekitCatalog *getClassNodekitCatalog() { return nodekitCatalog; }    \
  const SoNodekitCatalog *getNodekitCatalog() const override { return nodekitCatalog; } \
  static const SoNodekitCatalog **getClassNodekitCatalogPtr() {                         \
    return const_cast<const SoNodekitCatalog **>(&nodekitCatalog);                      \
  }                                                                                     \
                                                                                        \
 private:                                                                               \
  static SoNodekitCatalog *nodekitCatalog;                                              \
  static const SoNodekitCatalog **parentNodekitCatalogPtr

#define SO_KIT_HEADER(className) \
  SO_NODE_HEADER(className);     \
  SO_KIT_CATALOG_STATICS

#define SO_KIT_ABSTRACT_HEADER(className) \
  SO_NODE_ABSTRACT_HEADER(className);     \
  SO_KIT_CATALOG_STATICS

// The field of one part (public, named like the part).
#define SO_KIT_CATALOG_ENTRY_HEADER(partName) \
 public:                                      \
  SoSFNode partName;                          \
                                              \
 private:                                     \
  static_assert(true, "")

#define SO_KIT_SOURCE(className)                         \
  SO_NODE_SOURCE(className);                             \
  SoNodekitCatalog *className::nodekitCatalog = nullptr; \
  const SoNodekitCatalog **className::parentNodekitCatalogPtr = nullptr

#define SO_KIT_ABSTRACT_SOURCE(className)                \
  SO_NODE_ABSTRACT_SOURCE(className);                    \
  SoNodekitCatalog *className::nodekitCatalog = nullptr; \
  const SoNodekitCatalog **className::parentNodekitCatalogPtr = nullptr

#define SO_KIT_INIT_CLASS(className, parentClass, typeName)             \
  do {                                                                  \
    SO_NODE_INIT_CLASS(className, parentClass, typeName);               \
    parentNodekitCatalogPtr = parentClass::getClassNodekitCatalogPtr(); \
  } while (0)

#define SO_KIT_INIT_ABSTRACT_CLASS(className, parentClass, typeName)    \
  do {                                                                  \
    SO_NODE_INIT_ABSTRACT_CLASS(className, parentClass, typeName);      \
    parentNodekitCatalogPtr = parentClass::getClassNodekitCatalogPtr(); \
  } while (0)

// First line of every kit constructor: the field table as for any node,
// and on the first construction the catalog cloned from the parent's for
// this class's type.
#define SO_KIT_CONSTRUCTOR(className)                                                                           \
  do {                                                                                                          \
    SO_NODE_CONSTRUCTOR(className);                                                                             \
    isBuiltIn = TRUE;                                                                                           \
    if (nodekitCatalog == nullptr && parentNodekitCatalogPtr != nullptr && *parentNodekitCatalogPtr != nullptr) \
      nodekitCatalog = (*parentNodekitCatalogPtr)->clone(className::getClassTypeId());                          \
  } while (0)

// A part: its field (NULL, the kit as container) and, on the first
// construction, its catalog entry. Types are given by class name
// ("SoCube"); parent and right sibling by part name ("this", "").
#define SO_KIT_ADD_CATALOG_ENTRY(partName, partClassName, defaultClassName, nullByDefault, parentName, rightName,     \
                                 isPublic)                                                                            \
  do {                                                                                                                \
    SO_NODE_ADD_FIELD(partName, (nullptr));                                                                           \
    if (firstInstance && !nodekitCatalog->addEntry(SO__QUOTE(partName), SoType::fromName(partClassName),              \
                                                   SoType::fromName(defaultClassName), nullByDefault, parentName,     \
                                                   rightName, FALSE, SoType::badType(), SoType::badType(), isPublic)) \
      catalogError();                                                                                                 \
  } while (0)

#define SO_KIT_ADD_CATALOG_LIST_ENTRY(partName, containerClassName, nullByDefault, parentName, rightName,           \
                                      itemClassName, isPublic)                                                      \
  do {                                                                                                              \
    SO_NODE_ADD_FIELD(partName, (nullptr));                                                                         \
    if (firstInstance &&                                                                                            \
        !nodekitCatalog->addEntry(SO__QUOTE(partName), SoNodeKitListPart::getClassTypeId(),                         \
                                  SoNodeKitListPart::getClassTypeId(), nullByDefault, parentName, rightName, TRUE,  \
                                  SoType::fromName(containerClassName), SoType::fromName(itemClassName), isPublic)) \
      catalogError();                                                                                               \
  } while (0)

#define SO_KIT_ADD_LIST_ITEM_TYPE(partName, itemClassName)                                                    \
  do {                                                                                                        \
    if (firstInstance) nodekitCatalog->addListItemType(SO__QUOTE(partName), SoType::fromName(itemClassName)); \
  } while (0)

// A derived class narrowing an inherited part's types.
#define SO_KIT_CHANGE_ENTRY_TYPE(partName, newClassName, newDefaultClassName)          \
  do {                                                                                 \
    if (firstInstance)                                                                 \
      nodekitCatalog->narrowTypes(SO__QUOTE(partName), SoType::fromName(newClassName), \
                                  SoType::fromName(newDefaultClassName));              \
  } while (0)

#define SO_KIT_CHANGE_NULL_BY_DEFAULT(partName, nullByDefault)                               \
  do {                                                                                       \
    if (firstInstance) nodekitCatalog->setNullByDefault(SO__QUOTE(partName), nullByDefault); \
  } while (0)

#define SO_KIT_ADD_FIELD(fieldName, defaultValue) SO_NODE_ADD_FIELD(fieldName, defaultValue)

// Last lines of every kit constructor: the parts table for the finished
// catalog and the parts that exist by default.
#define SO_KIT_INIT_INSTANCE() \
  do {                         \
    createNodekitPartsList();  \
    createDefaultParts();      \
  } while (0)

#endif
