/*
 * Declares the common base of the upgraders that turn an old node kit into a current one. Each
 * upgrader instance keeps its own parts list, while the catalog describing the old parts is shared
 * per class. Derived classes use SO_V1_KIT_HEADER to bring in their own catalog and createNewNode,
 * and override dealWithUpgradedPart where a part needs special handling.
 */
#ifndef GLIMMORA_SOV1BASEKIT_H
#define GLIMMORA_SOV1BASEKIT_H

#include "SoV1CustomNode.h"

class SoBaseKit;
class SoV1NodekitCatalog;
class SoV1NodekitParts;

// Declarations shared by every old-kit upgrader class.
#define SO_V1_KIT_HEADER(className)                                                       \
  SO_NODE_HEADER(className);                                                              \
                                                                                          \
 public:                                                                                  \
  className();                                                                            \
  static const SoV1NodekitCatalog *getClassNodekitCatalog() { return nodekitCatalog; }    \
  const SoV1NodekitCatalog *getNodekitCatalog() const override { return nodekitCatalog; } \
  SoNode *createNewNode() override;                                                       \
                                                                                          \
 protected:                                                                               \
  ~className() override;                                                                  \
                                                                                          \
 private:                                                                                 \
  static SoV1NodekitCatalog *nodekitCatalog

// The upgrader of an old node kit: reads the old kit's parts (its part
// list in the custom data) and moves them by name into a current kit.
class SoV1BaseKit : public SoV1CustomNode {
  SO_NODE_HEADER(SoV1BaseKit);

 public:
  SoV1BaseKit();

  static const SoV1NodekitCatalog *getClassNodekitCatalog() { return nodekitCatalog; }
  // Virtual, so a call through this base reaches the catalog of the actual kit class; the static
  // version answers only for the class it is named on.
  virtual const SoV1NodekitCatalog *getNodekitCatalog() const { return nodekitCatalog; }

  SoNode *getAnyPart(const SbName &name, SoType type, SbBool makeIfNeeded, SbBool leafCheck, SbBool publicCheck);
  SoNode *getPart(const SbName &name, SoType type, SbBool makeIfNeeded);
  int setAnyPart(const SbName &name, SoNode *node, SbBool anyPart);

  SoNode *createNewNode() override;
  void interpretCustomData(SoV1CustomNode *upgrader, int index) const override;
  void setUpNewNode(SoNode *newNode) override;

  int tryToSetPartInNewNode(SoBaseKit *newKit, SoNode *node, const SbName &name);
  // SoV1AppearanceKit overrides this because the old texture list has to become a single texture2
  // part.
  virtual int dealWithUpgradedPart(SoBaseKit *newKit, SoNode *node, const SbName &name);

  SoV1NodekitParts *getPartsList() const { return nodekitPartsList; }

 protected:
  ~SoV1BaseKit() override;
  void createNodekitPartsList();

 private:
  // Private to this class: the macro gives each derived kit its own static of the same name, which
  // hides this one.
  static SoV1NodekitCatalog *nodekitCatalog;
  // Null until a list is made, so getPartsList can return null.
  SoV1NodekitParts *nodekitPartsList = nullptr;
};

#endif
