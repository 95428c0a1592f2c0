/*
 * Loads the nodes of a named file as hidden children and passes actions on to them. A change of
 * name, or the end of reading this node, leads to nameChangedCB(), which finds the file, opens it
 * and appends what it reads. A File node inside that file comes back to the same function through
 * its own readInstance(), so a shared stack of open files guards against endless inclusion. readOK
 * carries the outcome back to the reader.
 */
#include "SoFile.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "SoCallbackAction.h"
#include "SoDB.h"
#include "SoFieldSensor.h"
#include "SoGLRenderAction.h"
#include "SoGetBoundingBoxAction.h"
#include "SoGetMatrixAction.h"
#include "SoGroup.h"
#include "SoHandleEventAction.h"
#include "SoInput.h"
#include "SoPickAction.h"
#include "SoReadError.h"

SO_NODE_SOURCE(SoFile);

void SoFile::initClass() { SO_NODE_INIT_CLASS(SoFile, SoNode, "File"); }

SoFile::SoFile() : children(new SoChildList(this)) {
  SO_NODE_CONSTRUCTOR(SoFile);
  SO_NODE_ADD_FIELD(name, ("<Undefined file>"));
  isBuiltIn = TRUE;
  nameSensor = new SoFieldSensor(nameChangedCB, this);
  // Priority 0 makes the sensor fire at once, so the file is read before the call that set the
  // name returns.
  nameSensor->setPriority(0);
  nameSensor->attach(&name);
}

SoFile::~SoFile() {
  // The sensor goes first because its callback uses the children.
  delete nameSensor;
  delete children;
}

SbBool SoFile::readInstance(SoInput *in, unsigned short flags) {
  // With the sensor attached, reading the name field would already load the file; detached, the
  // load happens once, by the direct call below, after the field has been read and checked.
  nameSensor->detach();
  // Kept in the node because a later change of name has no outer input to ask.
  trusted = in->isTrusted();
  readOK = SoNode::readInstance(in, flags);
  if (readOK) {
    if (name.isDefault()) {
      SoReadError::post(in, "\"name\" field of SoFile node was never set");
      readOK = FALSE;
    } else {
      nameChangedCB(this, nullptr);
    }
  }
  nameSensor->attach(&name);
  return readOK;
}

namespace {

// The real paths of the files being included right now, outermost first.
std::vector<std::string> &filesBeingRead() {
  // Static, so that nested File nodes, each with an SoInput of its own, share one stack.
  static std::vector<std::string> files;
  return files;
}

// Where the reader would find a file of this name: the first existing
// entry along its directories (or the name itself when absolute). Empty
// when there is none, or when what is there is no regular file (a FIFO
// or device could block or never end).
std::string locate(const char *fileName) {
  auto check = [](const std::string &candidate, bool &found) {
    struct stat st;
    if (stat(candidate.c_str(), &st) != 0) return std::string();
    // Set for anything that exists, regular or not, and this ends the search. If the first
    // directory holds a subdirectory of the wanted name, the result is empty even when the second
    // holds a proper file.
    found = true;
    return S_ISREG(st.st_mode) ? candidate : std::string();
  };
  bool found = false;
  if (fileName[0] == '\0') return std::string();
  if (fileName[0] == '/') return check(fileName, found);
  const SbPList &dirs = SoInput::getDirectories();
  for (int i = 0; i < dirs.getLength(); i++) {
    std::string candidate(static_cast<const SbString *>(dirs.get(i))->getString());
    candidate += '/';
    candidate += fileName;
    std::string path = check(candidate, found);
    if (found) return path;
  }
  return std::string();
}

}  // namespace

void SoFile::nameChangedCB(void *data, SoSensor *) {
  SoFile *file = static_cast<SoFile *>(data);
  file->name.evaluate();
  const SbString fileName = file->name.getValue();
  file->readOK = TRUE;

  SoInput in;
  // Hands the flag down, so that File nodes inside the included file take it over in
  // readInstance().
  in.setTrusted(file->trusted);
  std::vector<std::string> &nesting = filesBeingRead();
  const std::string path = locate(fileName.getString());
  char real[PATH_MAX];
  // Resolving links and relative parts lets two spellings of one file compare equal in the nesting
  // check.
  const std::string realPath = (!path.empty() && realpath(path.c_str(), real) != nullptr) ? real : "";
  bool refused = realPath.empty() || nesting.size() >= MAX_NESTING;
  for (const std::string &open : nesting)
    if (open == realPath) refused = true;  // it includes itself
  if (refused || !in.openFile(path.c_str(), TRUE)) {
    file->readOK = FALSE;
    SoReadError::post(&in, "Can't open included file \"%s\" in File node", fileName.getString());
    return;
  }

  // The loop below leaves only by break, so this entry is matched by the pop after it.
  nesting.push_back(realPath);
  for (;;) {
    const size_t before = in.getNumBytesRead();
    SoNode *node = nullptr;
    if (SoDB::read(&in, node)) {
      // A successful read without a node marks the end of the file.
      if (node == nullptr) break;
      file->children->append(node);
    } else {
      // What a failed read made is released with the input.
      in.dropReadObject(node);
      // The loop may still go on, so nodes after a bad one are loaded although the file counts as
      // failed.
      file->readOK = FALSE;
      // A failed read that took nothing would fail again forever.
      if (in.getNumBytesRead() == before || in.eof()) break;
    }
  }
  nesting.pop_back();
  in.closeFile();
}

SoGroup *SoFile::copyChildren() const {
  SoGroup *holder = new SoGroup;
  // The reference keeps the temporary group alive during the copy; unref() then releases it.
  // Copying through one group treats all children in a single operation. The result carries no
  // reference taken here, so the caller has to take one.
  holder->ref();
  for (int i = 0; i < children->getLength(); i++) holder->addChild((*children)[i]);
  SoGroup *copy = static_cast<SoGroup *>(holder->copy(TRUE));
  holder->unref();
  return copy;
}

void SoFile::doAction(SoAction *action) { SoGroup::doAction(action, this); }
void SoFile::callback(SoCallbackAction *action) { SoGroup::doAction(action, this); }
void SoFile::GLRender(SoGLRenderAction *action) { SoGroup::doAction(action, this); }
void SoFile::handleEvent(SoHandleEventAction *action) { SoGroup::doAction(action, this); }
void SoFile::pick(SoPickAction *action) { SoGroup::doAction(action, this); }

void SoFile::getBoundingBox(SoGetBoundingBoxAction *action) {
  int numIndices;
  const int *indices;
  int last = children->getLength() - 1;
  // Only a path through this node stops early; otherwise all children are bounded.
  if (action->getPathCode(numIndices, indices) == SoAction::PATH_IN) last = indices[numIndices - 1];
  SoGroup::boundChildren(action, children, last);
}

void SoFile::getMatrix(SoGetMatrixAction *action) { SoGroup::getMatrix(action, children); }
