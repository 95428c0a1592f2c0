// What the composite draggers share for keeping their fields and motion
// in step and for taking their child draggers in and out. Internal to the
// toolkit; not installed.
#ifndef GLIMMORA_DRAGGERSYNC_H
#define GLIMMORA_DRAGGERSYNC_H

#include <initializer_list>

#include "SoDragger.h"

class SoField;
class SoFieldSensor;
class SoSFVec3f;

namespace dragger_sync {

// A field sensor and the field it watches.
struct Watch {
  SoFieldSensor *sensor;
  SoField *field;
};

// Attaches each sensor to its field unless it already is.
void attach(std::initializer_list<Watch> watches);
// Detaches each sensor that is attached.
void detach(std::initializer_list<Watch> watches);

// Sets a field to value only when it differs, so that an unchanged value
// sends no notification.
template <class Field, class Value>
void setIfChanged(Field &field, const Value &value) {
  if (field.getValue() != value) field.setValue(value);
}

// The translation and scale of the dragger's motion matrix (taken apart
// about the origin, the fast way when fast is set) written into the two
// fields where they differ, their sensors detached meanwhile.
void motionIntoTranslationAndScale(SoDragger *dragger, SbBool fast, SoSFVec3f &translation,
                                   SoFieldSensor *translationSensor, SoSFVec3f &scaleFactor,
                                   SoFieldSensor *scaleFactorSensor);

// A child dragger taken in: its parts given the parent's resources (only
// while they hold their defaults), cb with the parent as data added to its
// start and finish callbacks, and its motion made the parent's.
void adoptChild(SoDragger *parent, SoDragger *child, SoDraggerCB *cb, const char *const parts[],
                const char *const resources[], int count);
// And let go again.
void releaseChild(SoDragger *parent, SoDragger *child, SoDraggerCB *cb);

// Invalidates the kit's "surroundScale" part when it has one (the part is
// not made).
void invalidateSurroundScale(SoBaseKit *kit);

}  // namespace dragger_sync

#endif
