#ifndef GLIMMORA_SOSFIMAGE_H
#define GLIMMORA_SOSFIMAGE_H

#include <cstddef>

#include "SbVec2s.h"
#include "SoSubField.h"

// A whole image: width and height, the number of components (bytes) per
// pixel and the pixel bytes, pixel after pixel. In files it is the three
// header numbers and then one number per pixel whose low bytes are the
// pixel's components, most significant first.
class SoSFImage : public SoSField {
  SO_FIELD_TYPE_HEADER(SoSFImage);

 public:
  // The largest pixel block a file may ask for (in bytes); larger images
  // are refused with a read error before anything is allocated.
  static const size_t MAX_READ_BYTES = static_cast<size_t>(256) << 20;

  SoSFImage();
  ~SoSFImage() override;

  // The pixels stay the field's; NULL for an empty image.
  const unsigned char *getValue(SbVec2s &size, int &nc) const;
  // Copies width x height x nc bytes from pixels (which may be this
  // field's own block). A negative or zero size or count gives no bytes.
  void setValue(const SbVec2s &size, int nc, const unsigned char *pixels);

  // The pixels for changing in place, without pulling a connection;
  // finishEditing notifies.
  unsigned char *startEditing(SbVec2s &size, int &nc);
  void finishEditing() { valueChanged(TRUE); }

  int operator==(const SoSFImage &f) const;
  int operator!=(const SoSFImage &f) const { return !(*this == f); }
  const SoSFImage &operator=(const SoSFImage &f);

  SbBool isSame(const SoField &f) const override;
  const SoField &operator=(const SoField &f) override;

  SbBool readValue(SoInput *in) override;
  void writeValue(SoOutput *out) const override;

 private:
  // width x height x nc, 0 when any of them is 0 or less.
  static size_t byteCount(const SbVec2s &size, int nc);

  SbVec2s size;
  int numComponents;
  unsigned char *bytes;
};

#endif
