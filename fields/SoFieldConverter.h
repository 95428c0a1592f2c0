#ifndef GLIMMORA_SOFIELDCONVERTER_H
#define GLIMMORA_SOFIELDCONVERTER_H

#include "SoSubEngine.h"

// The abstract base of the engines that connect fields of different types:
// the connection code makes one converter per connection, connects its
// input from the source and the target from its output.
class SoFieldConverter : public SoEngine {
  SO_ENGINE_ABSTRACT_HEADER(SoFieldConverter);

 public:
  // An input for values of the given field type, and an output for the
  // given field type; called once each, input first. NULL when the
  // converter cannot offer one.
  virtual SoField *getInput(SoType type) = 0;
  virtual SoEngineOutput *getOutput(SoType type) = 0;

  // The first input, in description order, that is connected; or NULL.
  virtual SoField *getConnectedInput();
  // Appends the fields the converter's outputs feed (looking through
  // further converters); returns how many were appended.
  int getForwardConnections(SoFieldList &list) const;

 protected:
  SoFieldConverter();
  ~SoFieldConverter() override;
};

#endif
