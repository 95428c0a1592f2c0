// Info and label nodes: text carried in a scene.
#include "SoInfo.h"
#include "SoLabel.h"

// Neither node in this file overrides a traversal method, so its one field is all it brings; until
// that is set, it reads as the placeholder text given in the constructor.
SO_NODE_SOURCE(SoInfo);

void SoInfo::initClass() { SO_NODE_INIT_CLASS(SoInfo, SoNode, "Info"); }

SoInfo::SoInfo() {
  SO_NODE_CONSTRUCTOR(SoInfo);
  SO_NODE_ADD_FIELD(string, ("<Undefined info>"));
  isBuiltIn = TRUE;
}

SoInfo::~SoInfo() {}

SO_NODE_SOURCE(SoLabel);

void SoLabel::initClass() { SO_NODE_INIT_CLASS(SoLabel, SoNode, "Label"); }

SoLabel::SoLabel() {
  SO_NODE_CONSTRUCTOR(SoLabel);
  SO_NODE_ADD_FIELD(label, ("<Undefined label>"));
  isBuiltIn = TRUE;
}

SoLabel::~SoLabel() {}
