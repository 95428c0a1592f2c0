#ifndef GLIMMORA_SOUNITS_H
#define GLIMMORA_SOUNITS_H

#include "SoSFEnum.h"
#include "SoTransformation.h"

// Changes the unit of length of what follows: the scale from the current
// unit to the new one.
class SoUnits : public SoTransformation {
  SO_NODE_HEADER(SoUnits);

 public:
  enum Units {
    METERS,
    CENTIMETERS,
    MILLIMETERS,
    MICROMETERS,
    MICRONS,
    NANOMETERS,
    ANGSTROMS,
    KILOMETERS,
    FEET,
    INCHES,
    POINTS,
    YARDS,
    MILES,
    NAUTICAL_MILES
  };

  SoUnits();

  SoSFEnum units;

  void doAction(SoAction *action) override;
  void getMatrix(SoGetMatrixAction *action) override;

  // How many of each unit make one metre.
  static const float factor[14];

 protected:
  ~SoUnits() override;

 private:
  // The scale from the state's current unit to units (FALSE when either
  // is outside the table).
  SbBool getScale(SoAction *action, float &s) const;
};

#endif
