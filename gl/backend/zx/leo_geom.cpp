// ZX float packets and the board's geometry stage: the kind-12 packets that
// carry matrices, light and material terms, the float start-up of a board
// reset, the matrices the geometry stage transforms cached vertices with,
// and the matrix picker that marks them stale.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "glcontext.h"
#include "glcore.h"
#include "glxcontext.h"
#include "leo.h"
#include "zxboard.h"

namespace {

// Packs matrices, lighting terms and mode words into float packets and sends them to the board
// under the BLT lock, after a flush of the vertex cache. The small senders differ in packet code
// and word count and go through sendFloats or sendWords to sendPacket; longer blocks are split by
// __glLeoSendFloatBlock. __glLeoEnableGeometry takes its matrices from the current context's
// transform stacks, and __glLeoDisableGeometry puts identities back. A pick on the top mvp matrix
// is recorded in the board's geom_state.
constexpr GLint kFloatKind = 12;

GLuint floatWord(GLfloat f)
{
    GLuint w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// One float packet: code and data words in order, the last through the
// packet end window.
void sendPacket(__glLeoBoard *b, const uint32_t *words, GLint n, GLint length)
{
    // The lock spans the flush, the length and the words, so no other holder of it can get in
    // between them.
    __glLeoBltLock(b);
    __glLeoFlushCache();
    __glLeoPassThrough(b, length, kFloatKind, GL_FALSE);
    __glLeoWritePacket(b, words, n);
    __glLeoBltUnlock(b);
}

// A packet of `count` float data words after the code; its length register
// is the count of data words (at least 2) x 4096.
void sendFloats(__glLeoBoard *b, GLint code, const GLfloat *data, GLint count)
{
    // Room for the code and a full 4 x 4 matrix; count must not exceed 16.
    uint32_t words[17];
    words[0] = GLuint(code);
    for (GLint i = 0; i < count; i++) {
        words[1 + i] = floatWord(data[i]);
    }
    // The code word is not counted: nine floats give 0x9000, a single float still gives 0x2000.
    sendPacket(b, words, count + 1, (count > 2 ? count : 2) * 0x1000);
}

// A packet of a code and one or two integer words (length 0x2000).
void sendWords(__glLeoBoard *b, std::initializer_list<uint32_t> w)
{
    sendPacket(b, w.begin(), GLint(w.size()), 0x2000);
}

// The upper-left 4 x 3 (four rows of three) of a 4 x 4 matrix.
void rows4x3(const GLfloat *m, GLfloat *out)
{
    // Element 3 of each row is dropped, so m[12] to m[14] land in out[9] to out[11].
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 3; c++) {
            out[r * 3 + c] = m[r * 4 + c];
        }
    }
}

const GLfloat kIdentity4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const GLfloat kIdentity4x3[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
const GLfloat kIdentity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

} // namespace

extern "C" {

__glMatrix __glLeoInvProjection;

// Sends the words in packets of code, offset and at most 29 data words, the offset telling where
// in the block the packet's data starts. A count of 40 goes out as 29 words at offset 0 and 11 at
// offset 29. A count of 0 sets up the length but writes no packet words.
void __glLeoSendFloatBlock(__glLeoBoard *b, GLint code, const GLuint *words, GLint count)
{
    __glLeoBltLock(b);
    __glLeoFlushCache();
    // l is the word count of the first packet with code and offset, kept between 3 and 31. The
    // length register takes one less, so 4 data words give l = 6 and a length of 0x5000.
    GLint l = count <= 29 ? count + 2 : 31;
    l = l < 3 ? 3 : l;
    __glLeoPassThrough(b, (l - 1) * 0x1000, kFloatKind, GL_FALSE);
    __glLeoWaitSpaceAvail(b);
    GLint offset = 0;
    bool first = true;
    while (count > 0) {
        const GLint n = count < 29 ? count : 29;
        // The wait ahead of the loop covers the first packet; each later one needs its own.
        if (!first) {
            __glLeoWaitSpaceAvail(b);
        }
        first = false;
        for (GLint i = 0; i < n; i++) {
            zx_write32(b->pkt_body + 2 + i, words[i]);
        }
        zx_write32(b->pkt_body, GLuint(code));
        // Word 1 goes through the end window and so must follow the data and the code.
        zx_write32(b->pkt_last + 1, GLuint(offset));
        count -= n;
        offset += 29;
        words += n;
    }
    __glLeoBltUnlock(b);
}

void __glLeoSendFloatWord(__glLeoBoard *b, GLint code, GLuint value)
{
    sendWords(b, {GLuint(code), value});
}

void __glLeoSendFloat3(__glLeoBoard *b, GLint code, GLfloat x, GLfloat y, GLfloat z)
{
    const GLfloat v[3] = {x, y, z};
    sendFloats(b, code, v, 3);
}

void __glLeoSendTwoSided(__glLeoBoard *b, GLint v)
{
    __glLeoSendFloatWord(b, 42, GLuint(v));
}

void __glLeoSendFloat45(__glLeoBoard *b, GLint v)
{
    __glLeoSendFloatWord(b, 45, GLuint(v));
}

void __glLeoSendFloat79(__glLeoBoard *b, GLint v)
{
    __glLeoSendFloatWord(b, 79, GLuint(v));
}

void __glLeoSendFlipNormals(__glLeoBoard *b, GLint v)
{
    __glLeoSendFloatWord(b, 86, GLuint(v));
}

void __glLeoSendFloat59(__glLeoBoard *b)
{
    __glLeoSendFloatWord(b, 59, 0);
}

void __glLeoSendFaceRecord(__glLeoBoard *b, GLint face)
{
    // Face 0 is sent with code 52; any other value selects the second record and code 53.
    sendFloats(b, face == 0 ? 52 : 53, b->face_record[face == 0 ? 0 : 1], 4);
}

void __glLeoSendFloat48(__glLeoBoard *b, GLfloat w0, GLfloat w1, GLfloat w2, GLfloat w3, GLfloat w4, GLfloat w5)
{
    const GLfloat v[6] = {w0, w1, w2, w3, w4, w5};
    sendFloats(b, 48, v, 6);
}

// Sends six packets: codes 65, 64 and 63 with a last word of 1, then the same three with 0. Here
// face is 1 for the front and 2 for the back, one more than the index used for the face records.
void __glLeoActivateFace(__glLeoBoard *b, GLint face)
{
    for (GLuint pass : {1u, 0u}) {
        for (GLuint code : {65u, 64u, 63u}) {
            sendWords(b, {code, GLuint(face), pass});
        }
    }
}

void __glLeoInitLeoFloat(__glLeoBoard *b)
{
    const uint32_t start = 0;
    sendPacket(b, &start, 1, 0x2000);
    __glLeoSendFloatWord(b, 40, 0);
    __glLeoLoadIdentityMatrices(b);
    __glLeoSendFloat59(b);
    __glLeoSendFloatWord(b, 41, 0);
    __glLeoSendTwoSided(b, 0);
    __glLeoSendFloat45(b, 0);
    // Each face: its colour terms, material block and face record zeroed,
    // its lighting off.
    for (GLint face = 0; face < 2; face++) {
        __glLeoSendFloat3(b, face ? 47 : 46, 0, 0, 0);
        __glLeoSendFloat3(b, face ? 57 : 56, 0, 0, 0);
        const uint32_t block[6] = {GLuint(face ? 50 : 49), 0, 0, 0, 0, 0};
        // The offset word (word 1) goes last, through the end window.
        __glLeoBltLock(b);
        __glLeoFlushCache();
        // The length is 0x4000, while __glLeoSendFloatBlock would set 0x5000 for the same four
        // data words, so a call to it is not an equal replacement.
        __glLeoPassThrough(b, 0x4000, kFloatKind, GL_FALSE);
        __glLeoWaitSpaceAvail(b);
        for (GLint i = 2; i < 6; i++) {
            zx_write32(b->pkt_body + i, block[i]);
        }
        zx_write32(b->pkt_body, block[0]);
        zx_write32(b->pkt_last + 1, block[1]);
        __glLeoBltUnlock(b);
        const GLfloat zero[4] = {0, 0, 0, 0};
        sendFloats(b, face ? 53 : 52, zero, 4);
        __glLeoSendFloatWord(b, face ? 66 : 43, 0);
        __glLeoActivateFace(b, face + 1);
    }
    // Skipped when pipe_flushed is already set, as it is after an earlier run of this block on the
    // same record.
    if (!b->pipe_flushed) {
        __glLeoFlushCache();
        __glLeoLeaveDma(b);
        __glLeoFlushPipe(b);
        b->pipe_flushed = 1;
    }
    b->geom_state = 0;
}

void __glLeoTransmitMCtoCC(__glLeoBoard *b, const GLfloat *m)
{
    sendFloats(b, 36, m, 16);
}

void __glLeoTransmitLCtoCC(__glLeoBoard *b, const GLfloat *m)
{
    sendFloats(b, 77, m, 16);
}

void __glLeoTransmitMCtoLC(__glLeoBoard *b, const GLfloat *m)
{
    sendFloats(b, 76, m, 12);
}

void __glLeoTransmitCCtoLC(__glLeoBoard *b, const GLfloat *m)
{
    sendFloats(b, 44, m, 12);
}

void __glLeoTransmitNormalMatrix(__glLeoBoard *b, const GLfloat *m)
{
    sendFloats(b, 68, m, 9);
}

void __glLeoTransmitViewer(__glRenderContext *gc, __glLeoBoard *b)
{
    // Elements 3, 7 and 11 of the inverse transpose are elements 12, 13 and 14 of the plain
    // inverse, its translation.
    const GLfloat *n = __glInverseTranspose(gc, gc->transform.modelviewTop)->matrix;
    // + 0.0f: a zero of the inverse is sent as 0.0, never as -0.0.
    const GLfloat v[6] = {0, 0, 0, n[3] + 0.0f, n[7] + 0.0f, n[11] + 0.0f};
    sendFloats(b, 75, v, 6);
}

void __glLeoTransmitCullMode(__glRenderContext *gc, __glLeoBoard *b)
{
    // 0 turns culling off. Normally GL_FRONT gives 2 and GL_BACK gives 1; with slow set and a
    // GL_CCW front face the two swap, so GL_FRONT gives 1. The front face direction has no effect
    // while slow is false.
    GLint value = 0;
    if (gc->state.enables.cullFace) {
        const bool slow = __glLeoSlowGeometry(gc) || (gc->state.enables.lighting && !gc->state.enables.boardLighting) ||
                          gc->state.polygon.frontMode == GL_POINT;
        const bool front = gc->state.polygon.cull == GL_FRONT;
        if (slow && gc->state.polygon.frontFaceDirection == GL_CCW) {
            value = front ? 1 : 2;
        } else {
            value = front ? 2 : 1;
        }
    }
    __glLeoSendFloatWord(b, 41, GLuint(value));
}

void __glLeoDisableCulling(__glLeoBoard *b)
{
    __glLeoSendFloatWord(b, 41, 0);
}

void __glLeoLoadIdentityMatrices(__glLeoBoard *b)
{
    __glLeoTransmitMCtoCC(b, kIdentity4);
    __glLeoTransmitLCtoCC(b, kIdentity4);
    __glLeoTransmitMCtoLC(b, kIdentity4x3);
    __glLeoTransmitCCtoLC(b, kIdentity4x3);
    __glLeoTransmitNormalMatrix(b, kIdentity3);
}

void __glLeoComputeNormalMatrix(__glRenderContext *gc, __glLeoBoard *b)
{
    const GLfloat *n = __glInverseTranspose(gc, gc->transform.modelviewTop)->matrix;
    GLfloat sent[9];
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            sent[r * 3 + c] = n[r * 4 + c];
        }
    }
    // The metric holds the dot products of the rows of the 3 x 3 part, from which the squared
    // length of a transformed normal can be had without transforming it. A model-view scale of 2
    // puts 0.5 on the diagonal of the inverse transpose and 0.25 on that of the metric, so
    // rescale_normals becomes 1.
    if (b->exact_light) {
        bool identity = true;
        for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 3; j++) {
                double s = 0.0;
                for (int k = 0; k < 3; k++) {
                    s += double(n[i * 4 + k]) * double(n[j * 4 + k]);
                }
                b->normal_metric.matrix[i * 4 + j] = GLfloat(s);
                // The comparison is exact, so the smallest float deviation from the identity
                // already turns rescaling on.
                identity = identity && GLfloat(s) == (i == j ? 1.0f : 0.0f);
            }
        }
        __glGenericPickMatrixProcs(gc, &b->normal_metric);
        b->rescale_normals = identity ? 0 : 1;
    } else {
        // One factor serves the whole matrix: the longest column gets length 1 and the others keep
        // their ratio to it. With 0.5 on the diagonal the largest square is 0.25, the root 0.5 and
        // f is 2. This branch leaves rescale_normals and normal_metric as they were.
        GLfloat largest = 0.0f;
        for (int c = 0; c < 3; c++) {
            const GLfloat s = sent[c] * sent[c] + sent[3 + c] * sent[3 + c] + sent[6 + c] * sent[6 + c];
            largest = s > largest ? s : largest;
        }
        const GLfloat root = std::sqrt(largest);
        // An all-zero matrix stays zero instead of dividing by zero.
        const GLfloat f = root == 0.0f ? 0.0f : 1.0f / root;
        for (GLfloat &v : sent) {
            v *= f;
        }
    }
    __glLeoTransmitNormalMatrix(b, sent);
}

void __glLeoEnableGeometry(__glLeoBoard *b)
{
    __glRenderContext *gc = &__glX->gc;
    __glLeoTransmitMCtoCC(b, gc->transform.modelviewTop->mvp.matrix);
    __glLeoComputeNormalMatrix(gc, b);
    // The inverse is kept in a global that each call overwrites, so it belongs to the context that
    // enabled geometry last.
    __glInvertMatrix(gc, &gc->transform.projectionTop->matrix, &__glLeoInvProjection);
    GLfloat cc[12];
    rows4x3(__glLeoInvProjection.matrix, cc);
    __glLeoTransmitCCtoLC(b, cc);
    __glLeoTransmitViewer(gc, b);
    __glLeoTransmitCullMode(gc, b);
}

void __glLeoDisableGeometry(__glLeoBoard *b)
{
    __glLeoLoadIdentityMatrices(b);
    __glLeoDisableCulling(b);
}

void __glLeoPickMatrixProcs(__glRenderContext *gc, __glMatrix *m)
{
    // The match is by address, so only the matrix on top of the stack marks the board; the generic
    // picker runs in either case.
    if (m == &gc->transform.modelviewTop->mvp) {
        if (__glLeoBoard *b = __glLeoCurrentBoard()) {
            b->geom_state = 2;
        }
    }
    __glGenericPickMatrixProcs(gc, m);
}

} // extern "C"
