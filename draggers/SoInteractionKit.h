#ifndef GLIMMORA_SOINTERACTIONKIT_H
#define GLIMMORA_SOINTERACTIONKIT_H

#include <vector>

#include "SoBaseKit.h"
#include "SoSFEnum.h"

class SoFieldSensor;
class SoPath;
class SoSensor;
class SoSeparator;

// The kit every dragger derives from. It adds a top separator whose
// caching and culling fields follow the kit's own, default part geometry
// taken by resource name from compiled-in buffers (and resource files
// under SO_DRAGGER_DIR), and surrogate paths: a part may be stood in for
// by a path to other geometry, and picking that geometry counts as
// picking the part.
class SoInteractionKit : public SoBaseKit {
  SO_KIT_HEADER(SoInteractionKit);
  SO_KIT_CATALOG_ENTRY_HEADER(topSeparator);
  SO_KIT_CATALOG_ENTRY_HEADER(geomSeparator);

 public:
  enum CacheEnabled { OFF = 0, ON = 1, AUTO = 2 };

  SoSFEnum renderCaching;
  SoSFEnum boundingBoxCaching;
  SoSFEnum renderCulling;
  SoSFEnum pickCulling;

  SoInteractionKit();

  virtual SbBool setPartAsPath(const SbName &partName, SoPath *surrogatePath);
  virtual SbBool setPartAsDefault(const SbName &partName, SoNode *newPart, SbBool onlyIfAlreadyDefault = TRUE);
  virtual SbBool setPartAsDefault(const SbName &partName, const SbName &resourceName,
                                  SbBool onlyIfAlreadyDefault = TRUE);
  virtual SbBool setAnyPartAsPath(const SbName &partName, SoPath *surrogatePath, SbBool leafCheck = FALSE,
                                  SbBool publicCheck = FALSE);
  virtual SbBool setAnyPartAsDefault(const SbName &partName, SoNode *newPart, SbBool anyPart = TRUE,
                                     SbBool onlyIfAlreadyDefault = TRUE);
  virtual SbBool setAnyPartAsDefault(const SbName &partName, const SbName &resourceName, SbBool anyPart = TRUE,
                                     SbBool onlyIfAlreadyDefault = TRUE);

  // Whether a surrogate path of this kit, or of an interaction kit below
  // it, is contained in pickPath. With fillArgs the owner's path (new,
  // for the caller), the part name in the owner and the stored path are
  // handed back.
  SbBool isPathSurrogateInMySubgraph(const SoPath *pickPath);
  SbBool isPathSurrogateInMySubgraph(const SoPath *pickPath, SoPath *&pathToOwner, SbName &surrogateNameInOwner,
                                     SoPath *&surrogatePathInOwner, SbBool fillArgs = TRUE);
  int indexOfSurrogateInMyList(const SoPath *pickPath) const;
  int getNumSurrogatePaths() const { return static_cast<int>(surrogatePathList.size()); }

  // whichChild = which, for a node of exactly the switch type with more
  // than which children.
  static void setSwitchValue(SoNode *node, int which);

  // The default geometry of a dragger class: the compiled-in buffer, then
  // the resource file along SO_DRAGGER_DIR (its names win). What is read
  // stays for the life of the process.
  static void readDefaultParts(const char *fileName, const char *defaultBuffer, int bufferSize);

  SoNode *getAnyPart(const SbName &partName, SbBool makeIfNeeded, SbBool leafCheck = FALSE,
                     SbBool publicCheck = FALSE) override;
  SoNodeKitPath *createPathToAnyPart(const SbName &partName, SbBool makeIfNeeded, SbBool leafCheck = FALSE,
                                     SbBool publicCheck = FALSE, const SoPath *pathToExtend = nullptr) override;
  SbBool setAnyPart(const SbName &partName, SoNode *from, SbBool anyPart = TRUE) override;

  SoNode *copy(SbBool copyConnections = FALSE) const override;
  SbBool affectsState() const override { return FALSE; }

 protected:
  ~SoInteractionKit() override;

  static SoNode *readFromBuffer(const char *buffer, int size);
  static SoNode *readFromFile(const char *fileName);

  virtual SbBool setAnySurrogatePath(const SbName &partName, SoPath *path, SbBool leafCheck, SbBool publicCheck);
  void setMySurrogatePath(const SbName &name, SoPath *path);

  SbBool setUpConnections(SbBool onOff, SbBool doItAlways = FALSE) override;
  void setDefaultOnNonWritingFields() override;
  SbBool readInstance(SoInput *in, unsigned short flags) override;
  void connectSeparatorFields(SoSeparator *sep, SbBool onOff);
  static void fieldSensorCB(void *kit, SoSensor *sensor);
  // Follows the top separator part again (after the parts table is rebuilt).
  void watchTopSeparator();

 private:
  SoFieldSensor *topSeparatorSensor = nullptr;
  SoSeparator *connectedSeparator = nullptr;
  std::vector<SoPath *> surrogatePathList;
  std::vector<const char *> surrogateNameList;
};

#endif
