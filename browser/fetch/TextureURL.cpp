#include "TextureURL.h"

#include <GL/gl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "ImageReaders.h"
#include "Mailcap.h"
#include "VrmlTexture2.h"

TextureURL::TextureURL(const SbString &url, VrmlTexture2 *tex)
    : URL(url),
      texture(tex),
      imageBytes(nullptr),
      imageSize(0, 0),
      numComponents(0),
      decodedBytes(0),
      allowedBytes(IMAGE_MAX_BYTES),
      overBudget(FALSE),
      allowanceCB(nullptr),
      allowanceData(nullptr),
      tempFd(-1) {
  urlKind = TEXTURE_URL;
  if (texture != nullptr) texture->ref();
}

URL *TextureURL::copy() const {
  TextureURL *u = new TextureURL(urlString, texture);
  copyInto(u);
  u->allowanceCB = allowanceCB;
  u->allowanceData = allowanceData;
  return u;
}

TextureURL::~TextureURL() {
  if (texture != nullptr) texture->unref();
  delete[] imageBytes;
  endData();
}

void TextureURL::endData() {
  if (tempFd >= 0) close(tempFd);
  tempFd = -1;
}

SbBool TextureURL::startData() {
  endData();  // what an earlier fetch of this object left
  tempFd = makeTempFile("GMTEX");
  if (tempFd < 0) {
    errorCode = noDescriptor(errno) ? URL_NO_DESCRIPTORS : URL_NO_TEMP_FILE;
    return FALSE;
  }
  return TRUE;
}

SbBool TextureURL::processData(const char *bytes, unsigned int count) { return writeChunk(tempFd, bytes, count); }

SbBool TextureURL::finishData() {
  if (errorCode != URL_OK) {
    endData();
    return FALSE;
  }
  if (tempFd < 0) {
    errorCode = URL_NO_TEMP_FILE;
    return FALSE;
  }
  // A decoder that fails, like data no reader accepts, is an error: the
  // request queue must not take the fetch for a success.
  UrlFetchErrorCode fileError = URL_OK;
  if (encoding.getLength() > 0 && !decodeData(tempFd, "GMTEX", fileError)) {
    errorCode = fileError != URL_OK ? fileError : URL_UNKNOWN_ERROR;
    return FALSE;
  }
  delete[] imageBytes;
  imageBytes = nullptr;
  int w = 0, h = 0;
  if (allowanceCB != nullptr) allowedBytes = allowanceCB(this, allowanceData);
  ImageAllowance allowance{allowedBytes};
  // The readers open files by name: the file without one is reached
  // through the process's own descriptor table.
  const std::string name = "/proc/self/fd/" + std::to_string(tempFd);
  const SbBool read = readRGBImageFromFile(name.c_str(), w, h, numComponents, imageBytes, &allowance);
  endData();
  if (!read || imageBytes == nullptr) {
    delete[] imageBytes;
    imageBytes = nullptr;
    numComponents = 0;
    overBudget = allowance.refused ? TRUE : FALSE;
    errorCode = URL_UNKNOWN_ERROR;
    return FALSE;
  }
  decodedBytes = size_t(w) * size_t(h) * size_t(numComponents);
  imageSize.setValue(static_cast<short>(w), static_cast<short>(h));
  return TRUE;
}

void TextureURL::fitImageToGL() {
  // The GL draws textures no larger than its largest texture: more pixels
  // would only take memory.
  GLint maxSide = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
  int w = imageSize[0], h = imageSize[1];
  fitImageToSide(w, h, numComponents, imageBytes, maxSide);
  imageSize.setValue(static_cast<short>(w), static_cast<short>(h));
}
