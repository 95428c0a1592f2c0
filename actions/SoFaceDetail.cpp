/*
 * Keeps a face's vertices in an array that each detail owns alone, so copying duplicates the
 * points.
 */
#include "SoFaceDetail.h"

void SoFaceDetail::initClass() { classTypeId = SoType::createType(SoDetail::getClassTypeId(), "SoFaceDetail"); }

SoFaceDetail::SoFaceDetail() : points(nullptr), numPoints(0), faceIndex(0), partIndex(0) {}

SoFaceDetail::SoFaceDetail(const SoFaceDetail &other)
    : SoDetail(), points(nullptr), numPoints(0), faceIndex(other.faceIndex), partIndex(other.partIndex) {
  setNumPoints(other.numPoints);
  for (long i = 0; i < other.numPoints; i++) points[i] = other.points[i];
}

SoFaceDetail::~SoFaceDetail() { delete[] points; }

void SoFaceDetail::setNumPoints(long num) {
  // Going from 4 points to 3 keeps the array, but returning to 4 reallocates it, since only the
  // current number is remembered.
  if (points != nullptr && numPoints < num) {
    delete[] points;
    points = nullptr;
  }
  if (points == nullptr && num > 0) points = new SoPointDetail[num];
  numPoints = num;
}

void SoFaceDetail::setPoint(int i, const SoPointDetail *point) {
  if (i < 0 || i >= numPoints) return;
  points[i] = *point;
}
