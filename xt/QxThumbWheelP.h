/*
 * Lays out the class and instance records through which Xt reaches a thumb wheel. Both nest the
 * core part, then the Motif primitive part, then the wheel's own part, so a pointer to either
 * record also serves as a pointer to its superclass record.
 */
#ifndef GLIMMORA_QXTHUMBWHEELP_H
#define GLIMMORA_QXTHUMBWHEELP_H

// Class and instance records of the thumb wheel, for subclasses and tests.

#include <Xm/PrimitiveP.h>

#include "QxThumbWheel.h"

typedef struct {
  XtPointer extension;
} QxThumbWheelClassPart;

// The first two parts must stay first and in this order, because Xt and Motif code read them at
// the offsets of their own class records.
typedef struct _QxThumbWheelClassRec {
  CoreClassPart core_class;
  XmPrimitiveClassPart primitive_class;
  QxThumbWheelClassPart thumbWheel_class;
} QxThumbWheelClassRec;

extern QxThumbWheelClassRec qxThumbWheelClassRec;

// Wheel and home-button sizes along and across the wheel.
#define QX_WHEEL_LENGTH 122
#define QX_WHEEL_WIDTH 16
#define QX_HOME_SIZE 16

typedef struct {
  // Resources.
  int minimum;
  int maximum;
  int homePosition;
  int angleRange;
  int unitsPerRotation;
  int value;
  unsigned char orientation;
  Boolean animate;
  XtCallbackList valueChangedCallback;
  XtCallbackList dragCallback;
  Boolean showHomeButton;

  // Private state.
  Boolean unbounded;
  Boolean dragging;
  int valueAtPress;
  int lastPosition;
  Boolean pegged;
  int pegPosition;
  int wheelLength;
  int accumulator;
  Pixmap wheelImages[4];
  Pixmap wheelHighlightImages[4];
  int phase;
  Boolean wheelHighlighted;
  Pixmap homeImage;
  Pixmap homeHighlightImage;
  Boolean homeHighlighted;
  GC copyGC;
  int wheelX, wheelY;
  int homeX, homeY;
  Boolean homePressed;
} QxThumbWheelPart;

typedef struct _QxThumbWheelRec {
  CorePart core;
  XmPrimitivePart primitive;
  QxThumbWheelPart thumbWheel;
} QxThumbWheelRec;

#endif
