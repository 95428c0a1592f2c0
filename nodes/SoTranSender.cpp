/*
 * Writes each scene edit straight to the output as a command code and its operands. The order of
 * the operands is the protocol: the receiver reads them back in the same sequence, so a change in
 * one of these methods needs the same change there. prepareToSend closes a batch and lets the
 * receiver's loop return.
 */
#include "SoTranSender.h"

#include <cinttypes>
#include <cstdio>

#include "SoGroup.h"
#include "SoOutput.h"
#include "SoWriteAction.h"

namespace {
// Part of the stream format; the receiver has the same list and both must agree.
enum Command { INSERT = 0, INSERT_AT = 1, REMOVE = 2, REPLACE = 3, MODIFY = 4, END_BATCH = 5 };
}  // namespace

SoTranSender::SoTranSender(SoOutput *output) : out(output) {}

SbString SoTranSender::getIdentifier(const SoNode *node) {
  // The whole address: a truncated one could name two nodes alike.
  char text[2 + 2 * sizeof(uintptr_t) + 1];
  // The # flag adds 0x only to nonzero values, so a null node gives plain "0". With 8-byte
  // pointers the buffer holds 2 + 16 + 1 = 19 characters.
  snprintf(text, sizeof(text), "%#" PRIxPTR, reinterpret_cast<uintptr_t>(node));
  return SbString(text);
}

void SoTranSender::insert(SoNode *node) {
  // Holds the node while the write action runs over it.
  node->ref();
  addCommand(INSERT);
  addNode(node);
  node->unref();
}

void SoTranSender::insert(SoNode *node, SoNode *parent, int index) {
  node->ref();
  parent->ref();
  addCommand(INSERT_AT);
  addNode(node);
  addNodeRef(parent);
  addInt(index);
  node->unref();
  parent->unref();
}

void SoTranSender::remove(SoNode *parent, int index) {
  parent->ref();
  addCommand(REMOVE);
  addNodeRef(parent);
  addInt(index);
  parent->unref();
}

void SoTranSender::replace(SoNode *parent, int index, SoNode *newNode) {
  parent->ref();
  newNode->ref();
  addCommand(REPLACE);
  addNodeRef(parent);
  addInt(index);
  addNode(newNode);
  parent->unref();
  newNode->unref();
}

void SoTranSender::modify(SoNode *node) {
  node->ref();
  addCommand(MODIFY);
  addNodeRef(node);
  // Without identifiers, since the receiver only copies values from this node and never enters it.
  addNode(node, FALSE);
  node->unref();
}

void SoTranSender::prepareToSend() { addCommand(END_BATCH); }

void SoTranSender::addCommand(int command) { addInt(command); }

void SoTranSender::addInt(int n) {
  out->write(n);
  if (!out->isBinary()) out->write('\n');
}

void SoTranSender::addNode(SoNode *node, SbBool addNames) {
  SoWriteAction wa(out);
  wa.apply(node);
  if (addNames) addNodeNames(node);
}

// Parent first, then children in order: a group with two plain children writes three identifiers.
void SoTranSender::addNodeNames(const SoNode *node) {
  addNodeRef(node);
  if (node != nullptr && node->isOfType(SoGroup::getClassTypeId())) {
    const SoGroup *group = static_cast<const SoGroup *>(node);
    for (int i = 0; i < group->getNumChildren(); i++) addNodeNames(group->getChild(i));
  }
}

void SoTranSender::addNodeRef(const SoNode *node) {
  out->write(getIdentifier(node).getString());
  if (!out->isBinary()) out->write('\n');
}
