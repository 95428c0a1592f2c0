// ZX lighting: the enabled lights as the board's light slots, the scene
// ambient, and per face the material block and face record, sent in float
// packets when the context's lighting or material state changed.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "glcontext.h"
#include "glcore.h"
#include "glxcontext.h"
#include "leo.h"

namespace {

// Spot exponents and shininess as the board's index: each entry about 1.19
// times the one before.
const GLfloat kExponents[32] = {1.095f,   1.30305f, 1.55063f, 1.84525f, 2.19585f, 2.61306f, 3.10954f, 3.70035f,
                                4.40342f, 5.24007f, 6.23568f, 7.42046f, 8.83035f, 10.5081f, 12.5047f, 14.8805f,
                                17.7078f, 21.0723f, 25.0761f, 29.8405f, 35.5102f, 42.2572f, 50.286f,  59.8404f,
                                71.21f,   84.74f,   100.841f, 120.0f,   142.8f,   169.932f, 202.219f, 240.641f};

// Returns the first entry that is not below v, so values round up: 2.0 gives index 4 (2.19585).
// Anything up to 1.095, zero and negatives included, gives 0, and anything above 202.219 gives 31.
GLint exponentIndex(GLfloat v)
{
    for (GLint i = 0; i < 31; i++) {
        if (v <= kExponents[i]) {
            return i;
        }
    }
    return 31;
}

GLuint word(GLfloat f)
{
    GLuint w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// Falls back to the context's own front buffer, so the result is never null.
const __glColorBuffer *scales(__glRenderContext *gc)
{
    return gc->frontBuffer ? gc->frontBuffer : &gc->front;
}

GLfloat inverse(const __glColorBuffer *cfb, int c)
{
    return c == 0 ? cfb->oneOverRedScale : c == 1 ? cfb->oneOverGreenScale : cfb->oneOverBlueScale;
}

GLfloat component(const __glColor &col, int c)
{
    return c == 0 ? col.r : c == 1 ? col.g : col.b;
}

const __glMaterial &material(__glRenderContext *gc, GLint face)
{
    return face == 0 ? gc->state.light.front : gc->state.light.back;
}

// The values double as pass numbers and as indices into light_counts, and they fix the order of
// the slots; renumbering them changes all three.
enum SlotKind { Directional, Positional, Spot };

SlotKind kindOf(__glRenderContext *gc, int light)
{
    const __glLightSourceCache &lc = gc->light.source[light];
    // The spot test comes first, so a spot light whose w is 0 still counts as Spot.
    if (!lc.isNotSpot) {
        return Spot;
    }
    return lc.positionEye.w == 0.0f ? Directional : Positional;
}

// The words of a slot that a pass sends, after the diffuse term.
void appendSlot(const GLfloat *slot, SlotKind kind, bool withDiffuse, GLuint *out, GLint *n)
{
    // Indices into a slot: 6 to 8 hold the direction or position. For a positional light 10 and 11
    // are the attenuation; for a spot 10 to 12 are the negated direction, 14 the exponent index,
    // 15 and 16 the attenuation and 17 a cosine. Words 9 and 13 are in no list and are not sent.
    static const int directional[] = {6, 7, 8};
    static const int positional[] = {6, 7, 8, 10, 11};
    static const int spot[] = {6, 7, 8, 10, 11, 12, 14, 15, 16, 17};
    // The diffuse term adds three words, so a spot light takes 13 words with it and 10 without.
    if (withDiffuse) {
        for (int i = 0; i < 3; i++) {
            out[(*n)++] = word(slot[i]);
        }
    }
    const int *words = kind == Directional ? directional : kind == Positional ? positional : spot;
    const int count = kind == Directional ? 3 : kind == Positional ? 5 : 10;
    for (int i = 0; i < count; i++) {
        out[(*n)++] = word(slot[words[i]]);
    }
}

// The slots in order with their kinds.
GLint slotKinds(const __glLeoBoard *b, SlotKind *kinds)
{
    // Expands the counts: 2, 0 and 1 give Directional, Directional, Spot. This matches the slots
    // because __glLeoComputeLightState fills them kind by kind; kinds must have room for the sum
    // of the counts.
    GLint n = 0;
    for (int k = 0; k < 3; k++) {
        for (GLint i = 0; i < b->light_counts[k]; i++) {
            kinds[n++] = SlotKind(k);
        }
    }
    return n;
}

} // namespace

extern "C" {

// Tells whether an enabled spot light has an exponent that the board's table cannot express
// exactly. An exponent of 10.0 rounds up to entry 13 (10.5081), which differs, so the answer is
// GL_TRUE; 120.0 is itself an entry and passes.
GLboolean __glLeoLightsOffBoard(__glRenderContext *gc)
{
    if (!gc->state.enables.lighting) {
        return GL_FALSE;
    }
    for (int i = 0; i < __GL_MAX_LIGHTS; i++) {
        const __glLightSource &src = gc->state.light.source[i];
        if (!gc->state.enables.light[i] || src.spotCutoff == 180.0f || src.spotExponent == 0.0f) {
            continue;
        }
        const GLint index = exponentIndex(src.spotExponent);
        // Index 0 is turned down even on an exact match.
        if (index == 0 || src.spotExponent != kExponents[index]) {
            return GL_TRUE;
        }
    }
    return GL_FALSE;
}

// Rebuilds scene_ambient, light_slots and light_counts from the enabled lights. The transmit and
// material routines read these fields, so this has to run before them whenever a light has
// changed.
void __glLeoComputeLightState(__glRenderContext *gc)
{
    __glLeoBoard *b = __glLeoCurrentBoard();
    if (!b) {
        return;
    }
    const __glColorBuffer *cfb = scales(gc);
    b->light_counts[0] = b->light_counts[1] = b->light_counts[2] = 0;
    for (int c = 0; c < 3; c++) {
        // The sum starts with the light model's ambient term and gains the ambient term of each
        // enabled light; a black one is skipped, as it would add nothing.
        GLfloat a = component(gc->state.light.model.ambient, c) * inverse(cfb, c);
        for (int i = 0; i < __GL_MAX_LIGHTS; i++) {
            const __glLightSourceCache &lc = gc->light.source[i];
            if (gc->state.enables.light[i] &&
                !(lc.ambient[0] == 0.0f && lc.ambient[1] == 0.0f && lc.ambient[2] == 0.0f)) {
                a += lc.ambient[c];
            }
        }
        b->scene_ambient[c] = a;
    }
    GLint next = 0;
    // One pass for each kind keeps the slots grouped, with lights of one kind in their own order.
    // If light 0 is a spot, light 1 directional and light 2 positional, the slots hold lights 1, 2
    // and 0, and each count is 1.
    for (int pass = 0; pass < 3; pass++) {
        for (int i = 0; i < __GL_MAX_LIGHTS; i++) {
            if (!gc->state.enables.light[i] || kindOf(gc, i) != SlotKind(pass)) {
                continue;
            }
            const __glLightSourceCache &lc = gc->light.source[i];
            const __glLightSource &src = gc->state.light.source[i];
            GLfloat *slot = b->light_slots[next++];
            std::memcpy(slot, lc.diffuse, 3 * sizeof(GLfloat));
            const GLfloat pos[3] = {lc.positionEye.x, lc.positionEye.y, lc.positionEye.z};
            // A directional light stores a unit vector and a positional or spot light its eye
            // position; word 9 tells them apart with 0 or 1.
            if (pass == Directional) {
                __glNormalize(pos, slot + 6);
                slot[9] = 0.0f;
            } else {
                std::memcpy(slot + 6, pos, sizeof pos);
                slot[9] = 1.0f;
            }
            if (pass == Positional) {
                slot[10] = lc.constantAttenuation;
                slot[11] = lc.linearAttenuation;
            } else if (pass == Spot) {
                for (int k = 0; k < 3; k++) {
                    // The spot direction is stored negated.
                    slot[10 + k] = -lc.unitSpotDirection[k];
                }
                slot[13] = 0.0f;
                slot[14] = GLfloat(exponentIndex(src.spotExponent));
                slot[15] = src.constantAttenuation;
                slot[16] = src.linearAttenuation;
                const double c = std::cos(double(src.spotCutoff) * 0.5 * M_PI / 180.0);
                slot[17] = c < 0.0 ? 0.0f : GLfloat(c);
            }
            b->light_counts[pass]++;
        }
    }
}

// Sends the slots twice: with code 54, led by the ambient and emissive sum of the front material
// and with each diffuse term, then with code 51 without either. One directional light makes 9
// words in the first pass and 3 in the second.
void __glLeoTransmitLights(__glRenderContext *gc, __glLeoBoard *b)
{
    const __glColorBuffer *cfb = scales(gc);
    const __glMaterial &m = gc->state.light.front;
    SlotKind kinds[8];
    const GLint slots = slotKinds(b, kinds);
    GLuint words[3 + 8 * 16];
    for (int pass = 1; pass <= 2; pass++) {
        GLint n = 0;
        if (pass == 1) {
            for (int c = 0; c < 3; c++) {
                words[n++] =
                    word((b->scene_ambient[c] * component(m.ambient, c) + component(m.emissive, c)) * inverse(cfb, c));
            }
        }
        for (GLint k = 0; k < slots; k++) {
            appendSlot(b->light_slots[k], kinds[k], pass == 1, words, &n);
        }
        // Without lights the second pass has nothing to send, while the first still carries its
        // three ambient words.
        if (n > 0) {
            __glLeoSendFloatBlock(b, pass == 1 ? 54 : 51, words, n);
        }
    }
    // The counts tell how many slots of each kind were sent, in the slot order; three data words
    // make the length 0x3000.
    const GLuint counts[4] = {55, GLuint(b->light_counts[0]), GLuint(b->light_counts[1]), GLuint(b->light_counts[2])};
    __glLeoBltLock(b);
    __glLeoFlushCache();
    __glLeoPassThrough(b, 0x3000, 12, GL_FALSE);
    __glLeoWritePacket(b, counts, 4);
    __glLeoBltUnlock(b);
}

// Fills the face record, the scaled specular colour and word 3 of the material block. There must
// be a current board, as b is used without a test.
void __glLeoevalFaceMatProps(__glRenderContext *gc, GLint face)
{
    __glLeoBoard *b = __glLeoCurrentBoard();
    const __glColorBuffer *cfb = scales(gc);
    const __glMaterial &m = material(gc, face);
    for (int c = 0; c < 3; c++) {
        b->face_record[face][c] = 1.0f;
        b->face_specular[face][c] = component(m.specular, c) * inverse(cfb, c);
    }
    const GLfloat index = GLfloat(exponentIndex(m.specularExponent - 32.0f));
    b->face_record[face][3] = index;
    b->material_block[face][3] = index;
    // One positive specular component is enough for mode 3. The mode is written for both faces, so
    // a caller that evaluates the back face has to save the front mode first.
    const bool specular = m.specular.r > 0.0f || m.specular.g > 0.0f || m.specular.b > 0.0f;
    b->face_mode[0] = b->face_mode[1] = specular ? 3 : 2;
}

// Fills words 0 to 2 of the material block from scene_ambient, so the light state must have been
// computed before.
void __glLeoevalFaceCachedAmbient(__glRenderContext *gc, GLint face)
{
    __glLeoBoard *b = __glLeoCurrentBoard();
    const __glColorBuffer *cfb = scales(gc);
    const __glMaterial &m = material(gc, face);
    for (int c = 0; c < 3; c++) {
        b->material_block[face][c] =
            (b->scene_ambient[c] * component(m.ambient, c) + component(m.emissive, c)) * inverse(cfb, c);
    }
}

void __glLeoevalFaceCached(__glRenderContext *gc, GLint face)
{
    __glLeoBoard *b = __glLeoCurrentBoard();
    const __glColorBuffer *cfb = scales(gc);
    const __glMaterial &m = material(gc, face);
    const GLint slots = b->light_counts[0] + b->light_counts[1] + b->light_counts[2];
    for (GLint k = 0; k < slots; k++) {
        // Words 0 to 3 hold the ambient sum and the exponent index, then each slot takes six:
        // diffuse times light, then specular. Slot 1 starts at word 10.
        GLfloat *w = &b->material_block[face][4 + 6 * k];
        for (int c = 0; c < 3; c++) {
            w[c] = b->light_slots[k][c] * (component(m.diffuse, c) * inverse(cfb, c));
            w[3 + c] = component(m.specular, c) * inverse(cfb, c);
        }
    }
}

// Mode 0 is sent before the activation packets, the order the start-up uses too; the back face
// does the same with code 66 and face 2.
void __glLeoDisableFrontLighting(__glLeoBoard *b)
{
    __glLeoSendFloatWord(b, 43, 0);
    __glLeoActivateFace(b, 1);
}

void __glLeoDisableBackLighting(__glLeoBoard *b)
{
    __glLeoSendFloatWord(b, 66, 0);
    __glLeoActivateFace(b, 2);
}

void __glLeoDisableLighting(__glLeoBoard *b)
{
    __glLeoDisableFrontLighting(b);
    __glLeoDisableBackLighting(b);
}

// Clears whole words, including bits the caller's masks do not look at, so the words must be
// tested before this call.
void __glLeoClearAttributeWords(GLushort *W)
{
    static const GLint words[] = {__GL_DIRTY_MATERIAL,    __GL_DIRTY_COLOR_MATERIAL, __GL_DIRTY_POLYGON,
                                  __GL_DIRTY_CURRENT,     __GL_DIRTY_LIGHT_MODEL,    __GL_DIRTY_MODELVIEW,
                                  __GL_DIRTY_PROJECTION,  __GL_DIRTY_CLIP,           __GL_DIRTY_LIGHT01,
                                  __GL_DIRTY_LIGHT01 + 1, __GL_DIRTY_LIGHT01 + 2,    __GL_DIRTY_LIGHT01 + 3,
                                  __GL_DIRTY_RASTER_OPS,  __GL_DIRTY_COLOR_BUFFER};
    for (GLint i : words) {
        W[i] = 0;
    }
}

// Brings the board's light slots and material blocks up to date with the context. It returns early
// without a board or dirty words, and leaves the words as they are when no watched bit is set.
// Otherwise the material records are sent again even if only a light changed, because their
// products contain the light colours.
void __glLeoUpdateAttributes(__glRenderContext *gc)
{
    __glLeoBoard *b = __glLeoCurrentBoard();
    if (!b || !gc->dirty) {
        return;
    }
    GLushort *W = gc->dirty->word;
    // The state the board's light and material records follow, word by
    // word (the board's own choice of bits).
    const bool lights = (W[__GL_DIRTY_LIGHT_MODEL] & 0xFF17) || W[__GL_DIRTY_LIGHT01] || W[__GL_DIRTY_LIGHT01 + 1] ||
                        W[__GL_DIRTY_LIGHT01 + 2] || W[__GL_DIRTY_LIGHT01 + 3];
    // With vertex colours, two material bits alone decide; otherwise changes to polygon, matrix,
    // clip, raster and colour buffer state also count.
    const bool materials = b->vertex_colors
                               ? (W[__GL_DIRTY_MATERIAL] & 0x0108) != 0
                               : (W[__GL_DIRTY_MATERIAL] & 0x33FF) || (W[__GL_DIRTY_POLYGON] & 0x7F07) ||
                                     (W[__GL_DIRTY_MODELVIEW] & 0x3373) || (W[__GL_DIRTY_PROJECTION] & 0x3373) ||
                                     (W[__GL_DIRTY_CLIP] & 0x3F3F) || (W[__GL_DIRTY_RASTER_OPS] & 0xB3FF) ||
                                     (W[__GL_DIRTY_COLOR_BUFFER] & 0x7FB0);
    if (!lights && !materials) {
        return;
    }
    // The cache is flushed before the new state is computed and sent, so that vertices cached so
    // far are not held across the change.
    __glLeoFlushCache();
    __glLeoClearAttributeWords(W);
    if (lights) {
        __glLeoComputeLightState(gc);
        __glLeoTransmitLights(gc, b);
    }
    // If only materials changed, the counts are those of the last light computation. Two lights
    // make a block of 16 words.
    const GLint slots = b->light_counts[0] + b->light_counts[1] + b->light_counts[2];
    const GLint blockWords = 6 * slots + 4;
    __glLeoevalFaceMatProps(gc, 0);
    __glLeoSendFloatWord(b, 43, GLuint(b->face_mode[0]));
    __glLeoSendFloat79(b, 1);
    __glLeoSendFloat45(b, 0);
    __glLeoSendFlipNormals(b, gc->state.enables.boardKeepNormals ? 0 : 1);
    __glLeoSendFloat48(b, 0, 0, 1.0f, 0, 0, 0);
    __glLeoSendFaceRecord(b, 0);
    __glLeoSendFloat3(b, 46, 1.0f, 1.0f, 1.0f);
    __glLeoevalFaceCachedAmbient(gc, 0);
    __glLeoevalFaceCached(gc, 0);
    // The specular colour is sent only in mode 3; mode 2 means that no specular component is
    // positive.
    if (b->face_mode[0] == 3) {
        __glLeoSendFloat3(b, 56, b->face_specular[0][0], b->face_specular[0][1], b->face_specular[0][2]);
    }
    GLuint block[196];
    for (GLint i = 0; i < blockWords; i++) {
        block[i] = word(b->material_block[0][i]);
    }
    // Eight lights make 52 words, which go out as packets of 29 and 23.
    __glLeoSendFloatBlock(b, 49, block, blockWords);
    const bool twoSided = gc->state.light.model.twoSided;
    if (twoSided && !b->vertex_colors) {
        // The back face's record, specular and mode come from the back
        // material (the front face's mode is kept).
        const GLint frontMode = b->face_mode[0];
        // This call overwrites both modes, hence the copy taken before it and put back after it.
        __glLeoevalFaceMatProps(gc, 1);
        const GLint backMode = b->face_mode[1];
        b->face_mode[0] = frontMode;
        __glLeoSendTwoSided(b, 1);
        __glLeoSendFaceRecord(b, 1);
        __glLeoSendFloatWord(b, 66, GLuint(backMode));
        __glLeoSendFloat3(b, 47, 1.0f, 1.0f, 1.0f);
        __glLeoevalFaceCachedAmbient(gc, 1);
        __glLeoevalFaceCached(gc, 1);
        if (backMode == 3) {
            __glLeoSendFloat3(b, 57, b->face_specular[1][0], b->face_specular[1][1], b->face_specular[1][2]);
        }
        for (GLint i = 0; i < blockWords; i++) {
            block[i] = word(b->material_block[1][i]);
        }
        __glLeoSendFloatBlock(b, 50, block, blockWords);
    } else {
        __glLeoSendTwoSided(b, 0);
    }
    // Activation comes after the face's records, mode and block have been sent; keep it last when
    // adding packets.
    __glLeoActivateFace(b, 1);
    if (twoSided) {
        __glLeoActivateFace(b, 2);
    }
}

} // extern "C"
