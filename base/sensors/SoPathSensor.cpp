/*
 * Watches a path through two registrations, one with the path and one with its head node, and
 * passes on the notifications that matter to the path. setHead keeps the second in step as the
 * path's head changes.
 */
#include "SoPathSensor.h"

#include "SoNode.h"
#include "SoNotList.h"
#include "SoPath.h"

SoPathSensor::SoPathSensor() : path(nullptr), head(nullptr) {}

SoPathSensor::SoPathSensor(SoSensorCallback *f, void *d) : SoDataSensor(f, d), path(nullptr), head(nullptr) {}

SoPathSensor::~SoPathSensor() {
  detach();
  SoDataSensor::unschedule();
}

void SoPathSensor::setHead(SoNode *newHead) {
  if (head != nullptr) head->removeAuditor(this, SoNotRec::SENSOR);
  head = newHead;
  if (head != nullptr) head->addAuditor(this, SoNotRec::SENSOR);
}

void SoPathSensor::attach(SoPath *p) {
  if (path != nullptr) detach();
  path = p;
  if (path == nullptr) return;
  path->addAuditor(this, SoNotRec::SENSOR);
  setHead(path->getFullLength() > 0 ? path->getHead() : nullptr);
}

void SoPathSensor::detach() {
  if (path == nullptr) return;
  path->removeAuditor(this, SoNotRec::SENSOR);
  setHead(nullptr);
  path = nullptr;
  unschedule();
}

void SoPathSensor::notify(SoNotList *list) {
  if (path == nullptr) return;
  // A first record based on the path itself reports a change of the path; the path judges the
  // others.
  SbBool relevant = list->getFirstRec()->getBase() == path || path->isRelevantNotification(list);
  SoNode *current = path->getFullLength() > 0 ? path->getHead() : nullptr;
  // The head is brought up to date even when the change is not relevant.
  if (current != head) setHead(current);
  if (relevant) SoDataSensor::notify(list);
}

void SoPathSensor::dyingReference() {
  SoPath *dying = path;
  invokeDeleteCallback();
  if (path == dying) detach();
}
