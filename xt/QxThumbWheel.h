#ifndef GLIMMORA_QXTHUMBWHEEL_H
#define GLIMMORA_QXTHUMBWHEEL_H

// The thumb wheel: a Motif primitive showing a ribbed wheel seen edge-on,
// optionally followed by a home button. Dragging the wheel with the first
// button turns pointer travel into an integer value; the home button sets
// the home position.

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

extern WidgetClass qxThumbWheelWidgetClass;

typedef struct _QxThumbWheelClassRec *QxThumbWheelWidgetClass;
typedef struct _QxThumbWheelRec *QxThumbWheelWidget;

// Resources of their own; minimum, maximum, value, orientation, animate and the
// two callbacks use the Motif names (XmNminimum, ..., XmNdragCallback).
#define XmNhomePosition ((char *)"homePosition")
#define XmCHomePosition ((char *)"HomePosition")
#define XmNangleRange ((char *)"angleRange")
#define XmCAngleRange ((char *)"AngleRange")
#define XmNunitsPerRotation ((char *)"unitsPerRotation")
#define XmCUnitsPerRotation ((char *)"UnitsPerRotation")
#define XmNshowHomeButton ((char *)"showHomeButton")
#define XmCShowHomeButton ((char *)"ShowHomeButton")

// Given to dragCallback (reason XmCR_DRAG) and valueChangedCallback
// (XmCR_VALUE_CHANGED).
typedef struct {
  int reason;
  XEvent *event;
  int value;
} QxThumbWheelCallbackStruct;

Widget QxCreateThumbWheel(Widget parent, char *name, ArgList args, Cardinal numArgs);

// The value law shared with the widget's drag: pixels of pointer travel
// to value units and back, rounded half away from zero and held inside the
// int range. A wheel without units per degree converts everything to 0.
int QxThumbWheelPixelsToValue(double unitsPerDegree, long long pixels);
int QxThumbWheelValueToPixels(double unitsPerDegree, long long value);

#endif
