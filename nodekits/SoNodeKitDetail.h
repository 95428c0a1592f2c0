#ifndef GLIMMORA_SONODEKITDETAIL_H
#define GLIMMORA_SONODEKITDETAIL_H

#include "SbName.h"
#include "SoDetail.h"

class SoBaseKit;
class SoNode;

// Which kit a pick went through, which of its leaf parts was hit and the
// part's name ("shape", "callbackList[2]"). Kit and part are referenced
// while held.
class SoNodeKitDetail : public SoDetail {
 public:
  SoNodeKitDetail();
  SoNodeKitDetail(const SoNodeKitDetail &other);
  SoNodeKitDetail &operator=(const SoNodeKitDetail &) = delete;
  ~SoNodeKitDetail() override;

  static void initClass();
  static SoType getClassTypeId() { return classTypeId; }
  SoType getTypeId() const override { return classTypeId; }
  SoDetail *copy() const override;

  void setNodeKit(SoBaseKit *kit);
  SoBaseKit *getNodeKit() const { return myNodeKit; }
  void setPart(SoNode *part);
  SoNode *getPart() const { return myPart; }
  void setPartName(const SbName &name) { myPartName = name; }
  const SbName &getPartName() const { return myPartName; }

 private:
  static SoType classTypeId;

  SoBaseKit *myNodeKit = nullptr;
  SoNode *myPart = nullptr;
  SbName myPartName;
};

#endif
