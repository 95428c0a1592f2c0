#ifndef GLIMMORA_SOOUTLINEFONTCACHE_H
#define GLIMMORA_SOOUTLINEFONTCACHE_H

#include <GL/glu.h>

#include <cstdint>

#include "SbBox2f.h"
#include "SbName.h"
#include "SbPList.h"
#include "SbVec2f.h"
#include "SbVec3f.h"
#include "SoGLRenderCache.h"

struct FLcontext;
class SbString;
class SoFontOutline;

// Everything solid text needs of one font state (font name and size,
// complexity, first current profile, crease angle): glyph outlines scaled
// to the font size, front faces tessellated by a GLU tessellator, side
// walls swept along the profile, and one GL display list per character
// for the front and one for the sides. Shared by every 3D text that sees
// the same state; held by counted references (getFont gives one,
// unref(state) drops it). Character codes are taken as unsigned bytes:
// every byte value has a slot.
class SoOutlineFontCache : public SoGLRenderCache {
 public:
  // Draws or generates one band of side wall between two rings of n
  // points (one ring per end of a contour segment). normals1/normals2 hold
  // 2 (n - 1) normals each (start and end normal of each profile segment);
  // profileTexCoords holds n values; t1, t2 are the contour texture
  // coordinates of the two ends.
  typedef void SideFunc(int n, const SbVec3f *ring1, const SbVec3f *normals1, const SbVec3f *ring2,
                        const SbVec3f *normals2, const float *profileTexCoords, float t1, float t2);

  // A referenced cache valid for the state, or null (no font context or no
  // font). Makes the caches' context and the cache's font current.
  static SoOutlineFontCache *getFont(SoState *state);

  SbBool isValid(const SoState *state) const override;
  SbBool isRenderValid(SoState *state) const;

  // Glyph geometry and metrics in object units.
  SoFontOutline *getOutline(unsigned char c);
  SbVec2f getCharOffset(unsigned char c);
  void getCharBBox(unsigned char c, SbBox2f &box);
  float getWidth(const SbString &string);
  float getFontSize() const { return fontSize; }
  // The font library font number (0 when none is open).
  int32_t getFontId() const { return fontId; }

  // Depths of the front and back faces (0 and -1 without a profile).
  void getProfileBounds(float &frontDepth, float &backDepth) const;
  // Extends the box by every profile vertex.
  void getProfileBBox(SbBox2f &box) const;
  int getNumProfileVerts() const { return nProfileVerts; }
  const SbVec2f *getProfileVerts() const { return profileVerts; }

  // Display lists.
  void setupToRenderFront(SoState *state);
  void setupToRenderSide(SoState *state);
  SbBool hasFrontDisplayList(unsigned char c, GLUtriangulatorObj *tobj);
  SbBool hasSideDisplayList(unsigned char c, SideFunc *sideFunc);
  void callFrontLists(const SbString &string);
  void callSideLists(const SbString &string);
  // Per character: its list when built, else the geometry; each followed
  // by the advance translation.
  void renderFront(const SbString &string, GLUtriangulatorObj *tobj);
  void renderSide(const SbString &string, SideFunc *sideFunc);

  // The glyph's face through the tessellator (its bounding rectangle when
  // the tessellator rejects it); vertex data are the outline's SbVec2f.
  void generateFrontChar(unsigned char c, GLUtriangulatorObj *tobj);
  // The glyph's side walls, one side function call per contour segment.
  void generateSideChar(unsigned char c, SideFunc *sideFunc);

  SbBool isFrontListBuilt(unsigned char c) const { return frontListBuilt[c]; }
  SbBool isSideListBuilt(unsigned char c) const { return sideListBuilt[c]; }

  // Shared helpers, also used by the browser's text cache.

  // Outline tolerance for the font library (hint 8) from the state's
  // complexity, limited to 1..250.
  static float computeTolerance(SoState *state, float fontSize);
  // flCreateFont of the name ("defaultFont" meaning "Utopia-Regular") with
  // the matrix, falling back to "Utopia-Regular"; 0 when neither opens.
  static int32_t openFont(const SbName &name, const float matrix[2][2]);
  // The first current profile's vertices (a new array the caller frees
  // with delete[]), or the default (0,0), (1,0).
  static void getProfile(SoState *state, int32_t &n, SbVec2f *&verts);
  // Tessellates the outline as one polygon; on a tessellator error, its
  // bounding rectangle instead. The tessellator's error callback must be
  // errorCB.
  static void tessellateOutline(const SoFontOutline *outline, GLUtriangulatorObj *tobj);
  // Normals of a polyline's segments, two per segment (start and end),
  // averaged at joints turning less than the crease angle.
  static void figureSegmentNorms(SbVec2f *result, int num, const SbVec2f *coords, float cosCreaseAngle,
                                 SbBool isClosed);
  // Arc length from vertex 0 (open; num values) or to the closing point
  // (closed; num + 1 values), divided by fontSize.
  static void figureSegmentTexCoords(float *result, int num, const SbVec2f *coords, float fontSize, SbBool isClosed);
  // The profile placed at a contour point, pushed out along the averaged
  // normal of n1 and n2.
  static void fillBevel(SbVec3f *result, int n, const SbVec2f *profile, const SbVec2f &point, const SbVec2f &n1,
                        const SbVec2f &n2);
  static void fillBevelN(SbVec3f *result, int m, const SbVec2f *sideNormals, const SbVec2f &nc);

  // The tessellator error callback: sets the error flag.
  static void errorCB(GLenum error);
  static SbBool getTesselationError() { return tesselationError; }
  static void clearTesselationError() { tesselationError = FALSE; }

 protected:
  void destroy(SoState *state) override;
  ~SoOutlineFontCache() override;

 private:
  explicit SoOutlineFontCache(SoState *state);
  // Render set-up for one of the two list ranges.
  void setupToRender(SoState *state, unsigned long &listBase);

  static constexpr int kNumChars = 256;
  static SbPList *fonts;
  static FLcontext *context;
  static SbBool contextFailed;
  static SbBool tesselationError;

  int glContext;
  int numChars;
  unsigned long frontListBase, sideListBase;
  float cosCreaseAngle;
  int32_t nProfileVerts;
  SbVec2f *profileVerts;
  float *sideTexCoords;
  SbVec2f *sideNormals;
  SbBool otherOpen;
  SbBool frontListBuilt[kNumChars];
  SbBool sideListBuilt[kNumChars];
  SoFontOutline *outlines[kNumChars];
  float fontSize;
  int32_t fontId;
};

#endif
