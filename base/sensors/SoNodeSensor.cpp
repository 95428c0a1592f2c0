/*
 * Registers with one node as an auditor, and withdraws on detach.
 */
#include "SoNodeSensor.h"

#include "SoNode.h"

SoNodeSensor::SoNodeSensor() : node(nullptr) {}

SoNodeSensor::SoNodeSensor(SoSensorCallback *f, void *d) : SoDataSensor(f, d), node(nullptr) {}

SoNodeSensor::~SoNodeSensor() {
  detach();
  // detach returns early when nothing is attached, yet the sensor may have been scheduled by hand;
  // this takes it off the queue.
  SoDataSensor::unschedule();
}

void SoNodeSensor::attach(SoNode *n) {
  if (node != nullptr) detach();
  node = n;
  if (node != nullptr) node->addAuditor(this, SoNotRec::SENSOR);
}

void SoNodeSensor::detach() {
  if (node == nullptr) return;
  node->removeAuditor(this, SoNotRec::SENSOR);
  node = nullptr;
  unschedule();
}

void SoNodeSensor::dyingReference() {
  SoNode *dying = node;
  invokeDeleteCallback();
  if (node == dying) detach();
}
