#include "SoNodeKit.h"

#include "SoBaseKit.h"
#include "SoDB.h"
#include "SoNodeKitDetail.h"
#include "SoNode.h"
#include "SoNodeKitListPart.h"
#include "SoNodekitCatalog.h"
#include "SoType.h"

SbBool SoNodeKit::initialized = FALSE;

namespace {
struct KitClass {
  const char *name;
  const char *parent;
};

// The standard kits, in registration order.
// Classes still to be built stand in under their name and parent.
const KitClass kitClasses[] = {
    {"AppearanceKit", "BaseKit"},
    {"SeparatorKit", "BaseKit"}, {"WrapperKit", "SeparatorKit"}, {"ShapeKit", "SeparatorKit"},
    {"LightKit", "BaseKit"},     {"CameraKit", "BaseKit"},    {"SceneKit", "BaseKit"},
};
}  // namespace

void SoNodeKit::init() {
  if (initialized) return;
  SoDB::init();
  SoNodekitCatalog::initClass();
  SoNodeKitListPart::initClass();
  SoBaseKit::initClass();
  for (const KitClass &c : kitClasses) {
    if (SoType::fromName(c.name).isBad()) SoNode::registerPlaceholder(c.name, c.parent, TRUE);
  }
  SoNodeKitDetail::initClass();
  initialized = TRUE;
}
