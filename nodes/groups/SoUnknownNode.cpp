#include "SoUnknownNode.h"

#include "SoField.h"
#include "SoFieldData.h"
#include "SoInput.h"
#include "SoOutput.h"
#include "SoReadError.h"
#include "SoSFNode.h"
#include "SoSearchAction.h"
#include "SoWriteAction.h"

#include <cctype>
#include <string>

SoType SoUnknownNode::classTypeId;
std::atomic<long> SoUnknownNode::instances{0};

void SoUnknownNode::initClass() {
  classTypeId = SoType::createType(SoNode::getClassTypeId(), "UnknownNode", createInstance,
                                   static_cast<short>(nextActionMethodIndex++));
}

SoUnknownNode::SoUnknownNode()
    : instanceFieldData(new SoFieldData(nullptr)), hiddenChildren(new SoChildList(this)), standIn(FALSE) {
  isBuiltIn = FALSE;
  // Relaxed order is enough for a plain count that guards no other data.
  instances.fetch_add(1, std::memory_order_relaxed);
}

SoUnknownNode *SoUnknownNode::createStandIn(const char *name) {
  SoUnknownNode *node = new SoUnknownNode;
  node->setClassName(name);
  node->standIn = TRUE;
  return node;
}

SoUnknownNode::~SoUnknownNode() {
  instances.fetch_sub(1, std::memory_order_relaxed);
  // The fields are found through the description, so they go before it. Fields fed by one of them
  // are disconnected first, so that none is left pointing at it.
  for (int i = 0; i < instanceFieldData->getNumFields(); i++) {
    SoField *f = instanceFieldData->getField(this, i);
    f->detachForwardConnections();
    delete f;
  }
  delete instanceFieldData;
  for (int i = 0; i < keptNames.getLength(); i++) {
    delete static_cast<SbString *>(keptNames.get(i));
    delete static_cast<SbString *>(keptValues.get(i));
  }
  delete hiddenChildren;
}

void SoUnknownNode::setClassName(const char *name) { className = (name != nullptr) ? name : ""; }

// Both lists grow together, so one index gives a name and its value; writing, copying and the
// destructor rely on this. The node owns the strings.
void SoUnknownNode::keepField(const char *name, const char *value) {
  keptNames.append(new SbString(name));
  keptValues.append(new SbString(value));
}

SbBool SoUnknownNode::readInstance(SoInput *in, unsigned short flags) {
  SbBool ok;
  if (standIn) {
    SbBool notifyWas = enableNotify(FALSE);
    // The children are read only if the fields were, and from the place where readKeptFields
    // stopped: it puts back what it read of the first child.
    ok = readKeptFields(in) && readChildren(in);
    enableNotify(notifyWas);
  } else {
    ok = SoGroup::readInstance(in, flags);
  }

  // The hidden list takes hold of the children before removeAllChildren lets them go. This is done
  // after a failed read as well.
  for (int i = 0; i < getNumChildren(); i++) hiddenChildren->append(getChild(i));
  removeAllChildren();

  for (int i = 0; i < instanceFieldData->getNumFields(); i++) {
    if (instanceFieldData->getFieldName(i) != "alternateRep") continue;
    SoField *f = instanceFieldData->getField(this, i);
    if (f->isOfType(SoSFNode::getClassTypeId())) {
      SoNode *rep = static_cast<SoSFNode *>(f)->getValue();
      if (rep != nullptr) addChild(rep);
    }
    break;
  }
  return ok;
}

namespace {
SbBool isDelimiter(char c) {
  return c == '{' || c == '}' || c == '[' || c == ']' || c == '(' || c == ')' || c == ',' || c == '"' || c == '#' ||
         c == '~' || c == '=';
}
SbBool startsNumber(char c) { return isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.'; }

// One raw token of the ASCII form after white space and comments: a
// delimiter alone, a quoted string with its quotes (escaped as the writer
// escapes strings, so that it is written back as it was read), or a word.
// A NUL byte is no part of any token: the value is refused, since text
// that cannot hold it would be written back in its place.
SbBool rawToken(SoInput *in, std::string &token) {
  token.clear();
  char c;
  if (!in->read(c) || c == '\0') return FALSE;
  if (c == '"') {
    // The quote goes back so that the string reader sees the whole string and resolves its
    // escapes, which quote then puts in again.
    in->putBack(c);
    SbString s;
    if (!in->read(s)) return FALSE;
    token = SoOutput::quote(s).getString();
    return TRUE;
  }
  token.push_back(c);
  if (isDelimiter(c)) return TRUE;
  // Unlike the first read, get does not skip white space, so a word ends there. From "1.5," the
  // token is 1.5 and the comma is left for the next call.
  while (in->get(c)) {
    if (c == '\0') return FALSE;
    if (isspace(static_cast<unsigned char>(c)) || isDelimiter(c)) {
      in->putBack(c);
      break;
    }
    token.push_back(c);
  }
  return TRUE;
}

// Reads tokens up to the bracket that closes the one just read (close),
// appending them. Nested brackets are followed with a list of the closing
// brackets still expected, not by recursion, so that no depth of nesting
// in a file can exhaust the stack.
SbBool rawBracketed(SoInput *in, char close, std::string &value) {
  std::string expected(1, close);
  std::string token;
  while (!expected.empty()) {
    if (!rawToken(in, token)) return FALSE;
    const char c = token[0];
    const bool single = token.size() == 1;
    // A brace would begin or end a node, which has no place inside a bracketed value.
    if (single && (c == '{' || c == '}')) return FALSE;
    if (single && (c == '[' || c == '(')) {
      value += ' ';
      value += c;
      expected.push_back(c == '[' ? ']' : ')');
      continue;
    }
    if (single && c == expected.back()) expected.pop_back();
    // A comma joins the token before it and the rest are set apart by one space: "[1 ,2]" is kept
    // as "[ 1, 2 ]".
    if (!(single && c == ',')) value += ' ';
    value += token;
  }
  return TRUE;
}
}  // namespace

SbBool SoUnknownNode::readKeptFields(SoInput *in) {
  // The binary form is a count followed by that many pairs of strings, just as writeKeptFields
  // puts them out. A negative count is refused.
  if (in->isBinary()) {
    int n;
    if (!in->read(n) || n < 0) return FALSE;
    for (int i = 0; i < n; i++) {
      SbString name, value;
      if (!in->read(name) || !in->read(value)) return FALSE;
      keepField(name.getString(), value.getString());
    }
    return TRUE;
  }

  for (;;) {
    SbName name;
    // No name to read, as at the closing brace, is the normal end of the fields.
    if (!in->read(name, TRUE) || name.getLength() == 0) return TRUE;
    char c;
    // These words begin a child and not a field, so the word goes back for readChildren. A name
    // with no input after it is put back too.
    if (name == "DEF" || name == "USE" || name == "NULL" || !in->read(c)) {
      in->putBack(name.getString());
      return TRUE;
    }
    if (c == '{') {
      // A child's class name.
      SbString back(name.getString());
      back += " {";
      in->putBack(back.getString());
      return TRUE;
    }

    std::string value;
    SbBool ok = TRUE;
    if (c == '[' || c == '(') {
      value = c;
      ok = rawBracketed(in, c == '[' ? ']' : ')', value);
    } else if (startsNumber(c)) {
      // How many numbers the field takes is not known, so the run goes on while the next token
      // starts like a number. "1 0 0 radius" gives "1 0 0" and leaves radius as the next name.
      in->putBack(c);
      std::string token;
      for (;;) {
        if (!rawToken(in, token)) {
          ok = FALSE;
          break;
        }
        if (!value.empty()) value += ' ';
        value += token;
        char next;
        if (!in->read(next)) break;
        in->putBack(next);
        if (!startsNumber(next)) break;
      }
    } else if (isDelimiter(c) && c != '"') {
      // Something like a comma or a closing brace right after the name means there is no value.
      ok = FALSE;
    } else {
      in->putBack(c);
      ok = rawToken(in, value);
    }
    if (!ok) {
      SoReadError::post(in, "Bad value for field \"%s\"", name.getString());
      return FALSE;
    }
    keepField(name.getString(), value.c_str());
  }
}

void SoUnknownNode::writeKeptFields(SoOutput *out) const {
  if (out->isBinary()) {
    // The count comes first because readKeptFields needs it to know where the pairs end.
    out->write(keptNames.getLength());
    for (int i = 0; i < keptNames.getLength(); i++) {
      out->write(*static_cast<SbString *>(keptNames.get(i)));
      out->write(*static_cast<SbString *>(keptValues.get(i)));
    }
    return;
  }
  for (int i = 0; i < keptNames.getLength(); i++) {
    out->indent();
    out->write(getKeptFieldName(i));
    out->write('\t');
    out->write(getKeptFieldValue(i));
    out->write('\n');
  }
}

void SoUnknownNode::write(SoWriteAction *action) {
  // The exchange of children is only for the time of writing, so nobody is notified of it.
  SbBool notifyWas = enableNotify(FALSE);
  SoNode *alternate = getNumChildren() > 0 ? getChild(0) : nullptr;
  // Keeps the visible child alive while it is out of the child list.
  if (alternate != nullptr) alternate->ref();
  removeAllChildren();
  // The exchange is made on the counting pass and on the writing pass alike, so both see the same
  // children.
  for (int i = 0; i < hiddenChildren->getLength(); i++) addChild((*hiddenChildren)[i]);

  if (!standIn) {
    doWrite(action, className.getString());
  } else {
    // As doWrite, with the kept field texts in place of the fields.
    SoOutput *out = action->getOutput();
    if (out->getStage() == SoOutput::COUNT_REFS) {
      addWriteReference(out, FALSE);
      // A node met again on the counting pass only raises its own count; its children were counted
      // the first time.
      if (!(writeState & WRITE_MULTI_REF_BIT)) doAction(action, this);
    } else if (!writeHeader(out, className.getString())) {
      // Reached only when writeHeader asks for a body. For a node already written it puts out a
      // reference, and nothing may follow.
      writeKeptFields(out);
      writeChildren(action);
      writeFooter(out);
    }
  }

  removeAllChildren();
  if (alternate != nullptr) {
    addChild(alternate);
    alternate->unref();
  }
  enableNotify(notifyWas);
}

SoNode *SoUnknownNode::copy(SbBool copyConnections) const {
  SoUnknownNode *node = static_cast<SoUnknownNode *>(getTypeId().createInstance());
  if (node == nullptr) return nullptr;
  node->setClassName(getClassName());
  node->standIn = standIn;
  // Each instance has its own description (its fields live apart from
  // it), so every new field takes its value from the original's own field.
  for (int i = 0; i < instanceFieldData->getNumFields(); i++) {
    const SoField *f = instanceFieldData->getField(this, i);
    SoField *nf = static_cast<SoField *>(f->getTypeId().createInstance());
    // A field whose type can't make an instance is left out of the copy.
    if (nf == nullptr) continue;
    nf->enableNotify(FALSE);
    nf->setContainer(node);
    nf->setDefault(TRUE);
    nf->enableNotify(TRUE);
    node->instanceFieldData->addField(node, instanceFieldData->getFieldName(i).getString(), nf);
    // Brings over the value and, when copyConnections is set, the connections too.
    SoFieldData::overlayField(nf, f, copyConnections);
  }
  for (int i = 0; i < keptNames.getLength(); i++) node->keepField(getKeptFieldName(i), getKeptFieldValue(i));
  // The hidden children are copied themselves, so the two nodes do not share them.
  for (int i = 0; i < hiddenChildren->getLength(); i++)
    node->hiddenChildren->append((*hiddenChildren)[i]->copy(copyConnections));
  return node;
}

// Tests this node alone: neither the visible alternate nor the hidden children are searched.
void SoUnknownNode::search(SoSearchAction *action) { SoNode::search(action); }
