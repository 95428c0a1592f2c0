#ifndef GLIMMORA_V1UPGRADE_H
#define GLIMMORA_V1UPGRADE_H

// Registers a version-1 upgrader class: an internal type under the
// upgrader base, entered in the registry under its old class name.
#define SO_V1_INIT_CLASS(className, oldName)               \
  do {                                                     \
    SO_NODE_INIT_CLASS(className, SoUpgrader, #className); \
    classTypeId.makeInternal();                            \
    registerUpgrader(classTypeId, oldName, 1.0f);          \
  } while (0)

#endif
