// A short GL program for the command-trace test: run with KRV_OGL_DEBUG
// listing FLGSET it prints the transcript checked in as gl_trace.expected.
// Exits 1 when a refused command does not raise its error.
#include <cstdio>

#include "VertexTestContext.h"

// Makes a context current, issues a fixed run of GL commands in several state groups, then
// provokes refusals and releases the context. Because the transcript follows the calls in order,
// adding, dropping or moving an accepted call can change what has to match. A wrong error code is
// counted, not fatal, so the later checks still run and the count becomes the exit status.
int main()
{
    vertex_test::makeCurrentContext();
    int failures = 0;
    // glGetError returns the recorded error and clears it, so a check belongs directly after its
    // refused command. The first check would also pick up an error left by any command above it.
    auto expectError = [&failures](GLenum want, const char *what) {
        GLenum got = glGetError();
        if (got != want) {
            std::fprintf(stderr, "%s: error 0x%x, expected 0x%x\n", what, got, want);
            failures++;
        }
    };

    glViewport(0, 0, 300, 200);
    // Depth range values are clamped to 0..1, so the far value 1.5 is kept as 1.
    glDepthRange(0.25, 1.5);
    glScissor(1, 2, 30, 40);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1.0, 1.0, -0.75, 0.75, 1.0, 100.0);
    glPushMatrix();
    glOrtho(0.0, 4.0, 0.0, 2.0, -1.0, 1.0);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushMatrix();
    glRotated(90.0, 0.0, 0.0, 1.0);
    glTranslatef(1.5f, 0.0f, -2.0f);
    glScaled(2.0, 2.0, 2.0);
    const GLdouble eq[4] = {1.0, 0.0, 0.0, 0.5};
    glClipPlane(GL_CLIP_PLANE2, eq);

    glColor3f(1.0f, 0.0f, 0.0f);
    glColor3f(1.0f, 0.0f, 0.0f); // unchanged: no flag line
    // A signed byte c becomes (2c + 1) / 255: 127 gives 1, 0 gives 1/255 and -128 gives -1.
    glNormal3b(127, 0, -128);
    glTexCoord2f(0.5f, 0.25f);
    glEdgeFlag(GL_FALSE);
    glBegin(GL_TRIANGLES);
    glVertex3d(1.0, 2.0, 3.0);
    glVertex2i(1, 2);
    glVertex4f(1.0f, 2.0f, 3.0f, 4.0f);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    // Matrices are column-major, so element 12, the 0.5, is a translation in x.
    const GLfloat m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    glMultMatrixf(m);
    glLoadMatrixf(m);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glFlush();
    glFinish();

    // Lighting, raster position, rectangles, feedback and selection.
    glShadeModel(GL_FLAT);
    glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 45.0f);
    const GLfloat pos[4] = {1.0f, 2.0f, 3.0f, 0.0f};
    glLightfv(GL_LIGHT1, GL_POSITION, pos);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 10.0f);
    glColorMaterial(GL_BACK, GL_DIFFUSE);
    glRasterPos2f(0.0f, 0.0f);
    glRectf(0.0f, 0.0f, 1.0f, 1.0f);
    glPassThrough(1.0f);
    GLuint names[8];
    // The buffer has to be named before GL_SELECT is entered, or the mode change is refused.
    glSelectBuffer(8, names);
    glRenderMode(GL_SELECT);
    glPushName(3);
    glPopName();
    glRenderMode(GL_RENDER);

    // Rasteriser modes and pixel state.
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glPointSize(2.0f);
    glLineWidth(3.0f);
    glLineStipple(2, 0x0F0F);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelTransferf(GL_RED_SCALE, 0.5f);
    glPixelZoom(2.0f, 2.0f);
    glStencilFunc(GL_EQUAL, 1, 0xFF);

    // Refused commands print nothing.
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 91.0f);
    expectError(GL_INVALID_VALUE, "glLightf with a cut-off of 91");
    glEnd();
    expectError(GL_INVALID_OPERATION, "glEnd outside glBegin");
    glFrustum(-1.0, 1.0, -1.0, 1.0, 0.0, 10.0);
    expectError(GL_INVALID_VALUE, "glFrustum with near 0");
    glViewport(0, 0, -1, 1);
    expectError(GL_INVALID_VALUE, "glViewport with negative width");
    // GL_POLYGON is the highest primitive mode, so one more is the first bad value. The refused
    // call opens no primitive, which keeps the glGetError after it legal.
    glBegin(GL_POLYGON + 1);
    expectError(GL_INVALID_ENUM, "glBegin with a bad mode");

    vertex_test::releaseCurrentContext();
    return failures ? 1 : 0;
}
