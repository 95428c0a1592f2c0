#!/usr/bin/env python3
"""Generates the GL and GLX headers, the command table and the entry points.

Reads the Khronos XML API registry (gl.xml, glx.xml) for the GL 1.0 and GLX 1.0
enumerants and function signatures, and writes:

  gl/include/GL/gl.h       public GL 1.0 header
  gl/include/GL/glx.h      public GLX 1.0 header (plus the overlay functions)
  gl/api/glcommands.h      __glCommandTable, __glim_ prototypes, the tables
  gl/api/glapi.cpp         the 306 entry points, __glNullContextTable, __glImmedTable
  gl/api/glim_pending.cpp  commands whose __glim_ function is not written yet
  gl/api/gllcomp.cpp       the compile table __glLCompTable and the compile
                           functions (__gllc_) not written yet
  tests/gl/gl_calls.inc    one call of every dispatched and direct entry point
  tests/gl/gl10_program.c  a C program calling every GL 1.0 function

Usage: gl/tools/gen_gl.py [registry directory]   (default /usr/share/khronos-api)
Run it from anywhere; paths are relative to the source tree.  The generated
files are committed, so the build never needs this script or the registry.

A command whose __glim_ function is defined in some .cpp file below gl/ (other
than the generated ones) is left out of glim_pending.cpp: write the real
function, then run this script again.  The same holds for the __gllc_ compile
functions and gl/api/gllcomp.cpp.
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
REG = sys.argv[1] if len(sys.argv) > 1 else '/usr/share/khronos-api'

# Dispatch slot order (0-263).
SLOTS = """
CallList CallLists ListBase
Begin Bitmap Color3b Color3bv Color3d Color3dv Color3f Color3fv Color3i Color3iv Color3s Color3sv
Color3ub Color3ubv Color3ui Color3uiv Color3us Color3usv Color4b Color4bv Color4d Color4dv Color4f
Color4fv Color4i Color4iv Color4s Color4sv Color4ub Color4ubv Color4ui Color4uiv Color4us Color4usv
EdgeFlag EdgeFlagv End Indexd Indexdv Indexf Indexfv Indexi Indexiv Indexs Indexsv Normal3b Normal3bv
Normal3d Normal3dv Normal3f Normal3fv Normal3i Normal3iv Normal3s Normal3sv RasterPos2d RasterPos2dv
RasterPos2f RasterPos2fv RasterPos2i RasterPos2iv RasterPos2s RasterPos2sv RasterPos3d RasterPos3dv
RasterPos3f RasterPos3fv RasterPos3i RasterPos3iv RasterPos3s RasterPos3sv RasterPos4d RasterPos4dv
RasterPos4f RasterPos4fv RasterPos4i RasterPos4iv RasterPos4s RasterPos4sv Rectd Rectdv Rectf Rectfv
Recti Rectiv Rects Rectsv TexCoord1d TexCoord1dv TexCoord1f TexCoord1fv TexCoord1i TexCoord1iv
TexCoord1s TexCoord1sv TexCoord2d TexCoord2dv TexCoord2f TexCoord2fv TexCoord2i TexCoord2iv TexCoord2s
TexCoord2sv TexCoord3d TexCoord3dv TexCoord3f TexCoord3fv TexCoord3i TexCoord3iv TexCoord3s TexCoord3sv
TexCoord4d TexCoord4dv TexCoord4f TexCoord4fv TexCoord4i TexCoord4iv TexCoord4s TexCoord4sv Vertex2d
Vertex2dv Vertex2f Vertex2fv Vertex2i Vertex2iv Vertex2s Vertex2sv Vertex3d Vertex3dv Vertex3f
Vertex3fv Vertex3i Vertex3iv Vertex3s Vertex3sv Vertex4d Vertex4dv Vertex4f Vertex4fv Vertex4i
Vertex4iv Vertex4s Vertex4sv
ClipPlane ColorMaterial CullFace Fogf Fogfv Fogi Fogiv FrontFace Hint Lightf Lightfv Lighti Lightiv
LightModelf LightModelfv LightModeli LightModeliv LineStipple LineWidth Materialf Materialfv Materiali
Materialiv PointSize PolygonMode PolygonStipple Scissor ShadeModel TexParameterf TexParameterfv
TexParameteri TexParameteriv TexImage1D TexImage2D TexEnvf TexEnvfv TexEnvi TexEnviv TexGend TexGendv
TexGenf TexGenfv TexGeni TexGeniv
InitNames LoadName PassThrough PopName PushName
DrawBuffer Clear ClearAccum ClearIndex ClearColor ClearStencil ClearDepth StencilMask ColorMask
DepthMask IndexMask
Accum Disable Enable PopAttrib PushAttrib
Map1d Map1f Map2d Map2f MapGrid1d MapGrid1f MapGrid2d MapGrid2f EvalCoord1d EvalCoord1dv EvalCoord1f
EvalCoord1fv EvalCoord2d EvalCoord2dv EvalCoord2f EvalCoord2fv EvalMesh1 EvalPoint1 EvalMesh2 EvalPoint2
AlphaFunc BlendFunc LogicOp StencilFunc StencilOp DepthFunc PixelZoom PixelTransferf PixelTransferi
PixelMapfv PixelMapuiv PixelMapusv ReadBuffer CopyPixels DrawPixels
DepthRange Frustum LoadIdentity LoadMatrixf LoadMatrixd MatrixMode MultMatrixf MultMatrixd Ortho
PopMatrix PushMatrix Rotated Rotatef Scaled Scalef Translated Translatef Viewport
""".split()

# Commands never compiled into a display list: their entry points call the
# command function directly.
DIRECT = """
NewList EndList DeleteLists GenLists FeedbackBuffer SelectBuffer RenderMode Finish Flush
PixelStoref PixelStorei ReadPixels GetBooleanv GetClipPlane GetDoublev GetError GetFloatv
GetIntegerv GetLightfv GetLightiv GetMapdv GetMapfv GetMapiv GetMaterialfv GetMaterialiv
GetPixelMapfv GetPixelMapuiv GetPixelMapusv GetPolygonStipple GetString GetTexEnvfv GetTexEnviv
GetTexGendv GetTexGenfv GetTexGeniv GetTexImage GetTexParameterfv GetTexParameteriv
GetTexLevelParameterfv GetTexLevelParameteriv IsEnabled IsList
""".split()

# Commands that GL allows between glBegin and glEnd (or that make their own
# checks): their pending functions make no Begin/End test.
INSIDE_OK = re.compile(r'^(Vertex|Color|Index[dfis]|Normal|TexCoord|EdgeFlag|Material|EvalCoord|EvalPoint|CallList|End$)')

assert len(SLOTS) == 264, len(SLOTS)
assert len(DIRECT) == 42, len(DIRECT)


def ctext(elem):
    return re.sub(r'\s+', ' ', ''.join(elem.itertext())).strip()


def read_commands(root, feature):
    feat = [f for f in root.iter('feature') if f.get('name') == feature][0]
    names = [c.get('name') for r in feat.findall('require') for c in r.findall('command')]
    enums = [e.get('name') for r in feat.findall('require') for e in r.findall('enum')]
    protos = {}
    for cmd in root.iter('command'):
        proto = cmd.find('proto')
        if proto is None:
            continue
        name = proto.find('name').text
        ret = ctext(proto)[: -len(name)].strip()
        params = []
        for p in cmd.findall('param'):
            pname = p.find('name').text
            ptype = ctext(p)[: -len(pname)].strip()
            params.append((ptype, pname))
        protos[name] = (ret, params)
    values = {}
    for enum in root.iter('enum'):
        if enum.get('value') is not None and enum.get('api') in (None, 'gl', 'glx'):
            values.setdefault(enum.get('name'), enum.get('value'))
    return names, [protos[n] + (n,) for n in names], [(e, values[e]) for e in enums if e in values]


def decl(ret, params, name, prefix=''):
    args = ', '.join(f'{t} {n}' for t, n in params) or 'void'
    sep = '' if ret.endswith('*') else ' '
    return f'{prefix}{ret}{sep}{name}({args})'


def write(path, text):
    full = os.path.join(TOP, path)
    with open(full, 'w') as f:
        f.write(text)
    print('wrote', path)


GEN = '/* Generated by gl/tools/gen_gl.py from the Khronos XML API registry; do not edit. */\n'

gl_root = ET.parse(os.path.join(REG, 'gl.xml')).getroot()
glx_root = ET.parse(os.path.join(REG, 'glx.xml')).getroot()
gl_names, gl_cmds, gl_enums = read_commands(gl_root, 'GL_VERSION_1_0')
# The attribute stack knows twenty groups: "all" is their twenty bits, and
# glPushAttrib refuses any higher bit.
gl_enums = [(n, '0x000FFFFF' if n == 'GL_ALL_ATTRIB_BITS' else v) for n, v in gl_enums]
glx_names, glx_cmds, glx_enums = read_commands(glx_root, 'GLX_VERSION_1_0')
assert len(gl_cmds) == 306
bare = {n[2:]: (r, p) for r, p, n in gl_cmds}
assert set(bare) == set(SLOTS) | set(DIRECT), set(bare) ^ (set(SLOTS) | set(DIRECT))

# ---------------------------------------------------------------- GL/gl.h
out = [GEN, """#ifndef KRVGL_GL_H
#define KRVGL_GL_H 1

/* Marks this translation unit as using the library's own GL header. */
#define KRVGL_OWN_GL_HEADER 1

#ifndef GLAPI
#define GLAPI extern __attribute__((visibility("default")))
#endif
#ifndef GLAPIENTRY
#define GLAPIENTRY
#endif
#ifndef APIENTRY
#define APIENTRY GLAPIENTRY
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define GL_VERSION_1_0 1

typedef unsigned int GLenum;
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef void GLvoid;
typedef signed char GLbyte;
typedef short GLshort;
typedef int GLint;
typedef unsigned char GLubyte;
typedef unsigned short GLushort;
typedef unsigned int GLuint;
typedef int GLsizei;
typedef float GLfloat;
typedef float GLclampf;
typedef double GLdouble;
typedef double GLclampd;

"""]
for name, value in gl_enums:
    out.append(f'#define {name} {value}\n')
out.append("""
/* The size in bytes of the display list being compiled (0 when none is
   open), read with glGetIntegerv: a caller that compiles while it draws can
   end a list that grows past what it means to keep. */
#define GL_KRV_list_size 1
#define GL_LIST_SIZE_KRV 0x10F00
""")
out.append('\n')
for ret, params, name in gl_cmds:
    out.append(decl(ret, params, 'GLAPIENTRY ' + name, 'GLAPI ') + ';\n')
out.append("""
/* Kept lists: display lists the program keeps, outside every context's
   list names.  glNewKeptListKRV opens one as glNewList(list, GL_COMPILE)
   opens a list, also while a list is being compiled (that list's
   compilation waits until the kept list is ended); glEndKeptListKRV closes
   it and returns it, or a null pointer where it could not be kept.  A kept
   list belongs to no context: any context may call it, and it lives until
   glDeleteKeptListKRV frees it (also where no context is current).
   (glNewKeptListKRV returns GL_FALSE where it opens none.)
   glCallKeptListKRV calls it as glCallList calls a list; in a list being
   compiled its commands are compiled in its place (the compiled list does
   not refer to it).  glCallKeptListRefKRV calls it as glCallKeptListKRV
   does, but in a list being compiled it records a call of the kept list
   (a few bytes, whatever its size): the program keeps the kept list alive
   while the compiled list may still be called.  A kept list is called by
   one thread at a time. */
#define GL_KRV_kept_list 1
typedef struct __GLkeptListKRV GLkeptListKRV;
GLAPI GLboolean GLAPIENTRY glNewKeptListKRV(void);
GLAPI GLkeptListKRV *GLAPIENTRY glEndKeptListKRV(void);
GLAPI void GLAPIENTRY glCallKeptListKRV(const GLkeptListKRV *list);
GLAPI void GLAPIENTRY glCallKeptListRefKRV(const GLkeptListKRV *list);
GLAPI void GLAPIENTRY glDeleteKeptListKRV(GLkeptListKRV *list);
""")
out.append('\n#ifdef __cplusplus\n}\n#endif\n\n#endif /* KRVGL_GL_H */\n')
write('gl/include/GL/gl.h', ''.join(out))

# ---------------------------------------------------------------- GL/glx.h
out = [GEN, """#ifndef KRVGL_GLX_H
#define KRVGL_GLX_H 1

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <GL/gl.h>

#ifdef __cplusplus
extern "C" {
#endif

#define GLX_VERSION_1_0 1

typedef struct __glXRenderContextRec *GLXContext;
typedef XID GLXDrawable;
typedef XID GLXPixmap;

"""]
for name, value in glx_enums:
    if name.startswith('GLX_') and not name.startswith('GLX_Pbuffer') and not name.startswith('GLX_Buffer'):
        out.append(f'#define {name} {value}\n')
out.append('\n')
for ret, params, name in glx_cmds:
    out.append(decl(ret, params, name, 'GLAPI ') + ';\n')
out.append("""
/* Overlay contexts: a context on the overlay planes that lie over the main
   visual; glXIsOverlayKRV tells whether the current context is one. */
#define GLX_KRV_overlay 1
GLAPI GLXContext glXCreateOverlayKRV(Display *dpy, XVisualInfo *vis, GLXContext shareList, Bool direct);
GLAPI Bool glXIsOverlayKRV(void);

#ifdef __cplusplus
}
#endif

#endif /* KRVGL_GLX_H */
""")
write('gl/include/GL/glx.h', ''.join(out))

# ---------------------------------------------------------------- glcommands.h
def imret(n):
    ret = bare[n][0]
    return 'GLuint' if n in ('IsEnabled', 'IsList') else ret


out = [GEN, """// The command table: one function pointer per dispatched GL command, in the
// fixed slot order, and the command functions the tables and the direct entry
// points call.
#ifndef KRVGL_GLCOMMANDS_H
#define KRVGL_GLCOMMANDS_H

#include <GL/gl.h>

extern "C" {

#define __GL_DISPATCHED_COMMANDS 264
#define __GL_DIRECT_COMMANDS 42

struct __glCommandTable {
"""]
for i, n in enumerate(SLOTS):
    ret, params = bare[n]
    args = ', '.join(t for t, _ in params) or 'void'
    out.append(f'    {ret} (*{n})({args}); /* {i} */\n')
out.append('};\n\n')
for i, n in enumerate(SLOTS):
    out.append(f'#define __GL_SLOT_{n} {i}\n')
out.append('\n/* X(name) for every slot, in slot order. */\n#define __GL_FOR_EACH_SLOT(X) \\\n')
out.append(' \\\n'.join(f'    X({n})' for n in SLOTS) + '\n')
out.append('\n/* Execute-at-once command functions. */\n')
for n in SLOTS + DIRECT:
    out.append(decl(imret(n), bare[n][1], '__glim_' + n) + ';\n')
out.append("""
/* The static command tables. */
extern const __glCommandTable __glImmedTable;
extern const __glCommandTable __glNullContextTable;

} // extern "C"

#endif
""")
write('gl/api/glcommands.h', ''.join(out))

# ---------------------------------------------------------------- glapi.cpp
out = [GEN, """// The public gl entry points.  A dispatched command loads the current
// context, its command table and the slot, and transfers control; a direct
// command calls its command function whatever table is current.
#include "glcontext.h"

extern "C" {

"""]
for ret, params, name in gl_cmds:
    n = name[2:]
    call_args = ', '.join(p for _, p in params)
    body_ret = '' if ret == 'void' else 'return '
    if n in DIRECT:
        call = f'__glim_{n}({call_args})'
        if n in ('IsEnabled', 'IsList'):
            call = f'(GLboolean)({call} & 0xff)'
    else:
        call = f'__gl.context->dispatch->{n}({call_args})'
    out.append(decl(ret, params, 'GLAPIENTRY ' + name, 'GLAPI ') + '\n{\n    ' + body_ret + call + ';\n}\n\n')
out.append('// Each slot holds the empty procedure of its own type.\n')
out.append('#define __GL_NOP_SLOT(n) __GL_NOP(decltype(__glCommandTable::n))\n\n')
out.append('const __glCommandTable __glNullContextTable = {\n')
for n in SLOTS:
    out.append(f'    __GL_NOP_SLOT({n}),\n')
out.append('};\n\nconst __glCommandTable __glImmedTable = {\n')
for n in SLOTS:
    out.append(f'    __glim_{n},\n')
out.append('};\n\n} // extern "C"\n')
write('gl/api/glapi.cpp', ''.join(out))

# ---------------------------------------------------------------- glim_pending.cpp
defined = set()
gldir = os.path.join(TOP, 'gl')
for dirpath, _, files in os.walk(gldir):
    for f in files:
        if f.endswith('.cpp') and f not in ('glim_pending.cpp', 'glapi.cpp', 'gllcomp.cpp'):
            text = open(os.path.join(dirpath, f)).read()
            defined.update(re.findall(r'^[A-Za-z].*\b__glim_(\w+)\s*\([^;{]*\)\s*\n?\s*\{', text, re.M))
out = [GEN, """// Command functions whose full form is not written yet.  Each makes the
// opening checks of every command (no context; inside glBegin/glEnd where GL
// forbids the command) and otherwise leaves the context unchanged.  A command
// gets its real function elsewhere in gl/; running gl/tools/gen_gl.py then
// drops it from this file.
#include "glcontext.h"

extern "C" {

"""]
pending = [n for n in SLOTS + DIRECT if n not in defined]
for n in pending:
    ret = imret(n)
    params = bare[n][1]
    out.append(decl(ret, [(t, f'/*{p}*/') if True else (t, p) for t, p in params], '__glim_' + n) + '\n{\n')
    zero = '' if ret == 'void' else ('0' if '*' not in ret else 'nullptr')
    if n == 'End':
        out.append('    __GL_SETUP_OR_RETURN();\n    if (__GL_OUTSIDE_BEGIN(gc)) {\n        __glSetError(gc, GL_INVALID_OPERATION);\n    }\n')
    elif INSIDE_OK.match(n):
        pass
    else:
        out.append(f'    __GL_SETUP_NOT_IN_BEGIN_OR_RETURN({zero});\n    (void)gc;\n')
        if ret != 'void':
            out.append(f'    return {zero};\n')
    out.append('}\n\n')
out.append('} // extern "C"\n')
write('gl/api/glim_pending.cpp', ''.join(out))
print(len(pending), 'pending command functions')

# ---------------------------------------------------------------- gllcomp.cpp
lc_defined = set()
# Execute functions of generated records written by hand (the hot per-vertex
# ones run the command's work straight from the record).
le_defined = set()
for dirpath, _, files in os.walk(gldir):
    for f in files:
        if f.endswith('.cpp') and f != 'gllcomp.cpp':
            text = open(os.path.join(dirpath, f)).read()
            lc_defined.update(re.findall(r'^[A-Za-z].*\b__gllc_(\w+)\s*\([^;{]*\)\s*\n?\s*\{', text, re.M))
            le_defined.update(re.findall(r'^[A-Za-z].*\b__glle_(\w+)\s*\([^;{]*\)\s*\n?\s*\{', text, re.M))
out = [GEN, """// The compile table: the dispatch of a context while a display list is open.
// The compile functions of the commands with fixed-size arguments, of the
// vector forms of the per-vertex families and of the commands with one
// trailing array are generated here with their execute functions; the
// others are written by hand in gl/dlist/ (running gl/tools/gen_gl.py then
// leaves them out of this file).
#include <cstring>

#include "dlist.h"

extern "C" {

"""]
for n in SLOTS:
    out.append(decl('void', bare[n][1], '__gllc_' + n) + ';\n')
out.append('\n')
# Opcodes: walking the slots, a vector form that follows its scalar form in
# the per-vertex families shares the scalar's opcode; 190 is Error, 191 Nop.
PAIR_FAMILIES = ('Color', 'EdgeFlag', 'Index', 'Normal', 'RasterPos', 'Rect', 'TexCoord', 'Vertex', 'EvalCoord')
opcode = {}
nxt = 0
for i, n in enumerate(SLOTS):
    if i > 0 and n == SLOTS[i - 1] + 'v' and n.startswith(PAIR_FAMILIES):
        opcode[n] = opcode[SLOTS[i - 1]]
    else:
        opcode[n] = nxt
        nxt += 1
assert nxt == 190, nxt
SIZES = {'GLbyte': 1, 'GLubyte': 1, 'GLboolean': 1, 'GLshort': 2, 'GLushort': 2, 'GLint': 4, 'GLuint': 4,
         'GLenum': 4, 'GLsizei': 4, 'GLbitfield': 4, 'GLfloat': 4, 'GLclampf': 4, 'GLdouble': 8, 'GLclampd': 8}


# Commands with one trailing array: its element count, fixed or from the
# command's size function (a negative size records no elements; the replay
# then reports the error the immediate command finds).
ARRAYS = {'LoadMatrixf': '16', 'LoadMatrixd': '16', 'MultMatrixf': '16', 'MultMatrixd': '16',
          'ClipPlane': '4'}
for _n in ('Fogfv', 'Fogiv', 'LightModelfv', 'LightModeliv', 'TexEnvfv', 'TexEnviv', 'TexParameterfv',
           'TexParameteriv', 'TexGenfv', 'TexGendv', 'TexGeniv', 'Lightfv', 'Lightiv', 'Materialfv', 'Materialiv'):
    ARRAYS[_n] = f'__gl{_n}_size(pname)'


def record_fields(n):
    """The stored values of a command as (type, C expression) pairs, or None
    when the command is not a plain fixed-size record."""
    params = bare[n][1]
    if all('*' not in t for t, _ in params):
        if all(t in SIZES for t, _ in params):
            return [(t, p) for t, p in params]
        return None
    base = n[:-1]
    if not (n.endswith('v') and opcode.get(base) == opcode[n] and base != n):
        return None
    scalar = bare[base][1]
    ptrs = [p for t, p in params]
    if len(ptrs) == 1:
        return [(t, f'{ptrs[0]}[{k}]') for k, (t, _) in enumerate(scalar)]
    if len(ptrs) == 2:  # Rect: two corners
        return [(t, f'{ptrs[k // 2]}[{k % 2}]') for k, (t, _) in enumerate(scalar)]
    return None


def compile_head(n, call_args):
    """Execute under GL_COMPILE_AND_EXECUTE, then stop when no list is open."""
    return ('    __glRenderContext *gc = __gl.context;\n'
            '    if (gc->lists.mode == GL_COMPILE_AND_EXECUTE) {\n'
            f'        __glim_{n}({call_args});\n    }}\n'
            '    if (!gc->lists.currentList) {\n        return;\n    }\n')


lc_pending = [n for n in SLOTS if n not in lc_defined]
recorded = {}
arrays_recorded = {}
for n in lc_pending:
    params = bare[n][1]
    call_args = ', '.join(p for _, p in params)
    fields = record_fields(n)
    out.append(decl('void', params, '__gllc_' + n) + '\n{\n')
    if n in ARRAYS:
        scal = params[:-1]
        at, ap = params[-1]
        et = at.replace('const', '').replace('*', '').strip()
        out.append(compile_head(n, call_args))
        out.append(f'    GLint count = {ARRAYS[n]};\n    if (count < 0) {{\n        count = 0;\n    }}\n')
        nscal = 4 * len(scal)
        out.append(f'    const size_t bytes = {8 + nscal} + size_t(count) * sizeof({et});\n')
        out.append('    if (!__glMakeSpaceInList(gc, bytes)) {\n        return;\n    }\n')
        out.append('    GLubyte *pc = gc->lists.writePointer;\n')
        out.append(f'    const GLuint opWord = {opcode[n]};\n    std::memcpy(pc, &opWord, 4);\n')
        off = 0
        for t, e in scal:
            out.append(f'    {{\n        const {t} field = {e};\n        std::memcpy(pc + {4 + off}, &field, 4);\n    }}\n')
            off += 4
        out.append(f'    std::memcpy(pc + {4 + off}, &count, 4);\n')
        out.append(f'    if (count > 0) {{\n        std::memcpy(pc + {8 + off}, {ap}, size_t(count) * sizeof({et}));\n    }}\n')
        out.append('    __glTakeSpaceInList(gc, bytes);\n')
        out.append('    __glMakeSpaceInList(gc, __GL_DLIST_RESERVE);\n}\n\n')
        arrays_recorded[opcode[n]] = (n, scal, et, off)
        continue
    if fields is None:
        out.append('    if (__gl.context->lists.mode == GL_COMPILE_AND_EXECUTE) {\n')
        out.append(f'        __glim_{n}({call_args});\n    }}\n}}\n\n')
        continue
    out.append(compile_head(n, call_args))
    out.append('    GLubyte *pc = gc->lists.writePointer;\n')
    out.append(f'    const GLuint opWord = {opcode[n]};\n    std::memcpy(pc, &opWord, 4);\n')
    off = 0
    for t, e in fields:
        out.append(f'    {{\n        const {t} field = {e};\n        std::memcpy(pc + {4 + off}, &field, {SIZES[t]});\n    }}\n')
        off += SIZES[t]
    nbytes = (off + 3) // 4 * 4
    out.append(f'    __glTakeSpaceInList(gc, {4 + nbytes});\n    __glMakeSpaceInList(gc, __GL_DLIST_RESERVE);\n}}\n\n')
    base = n[:-1] if n.endswith('v') and opcode.get(n[:-1]) == opcode[n] else n
    recorded[opcode[n]] = (base, fields, nbytes)
# Execute functions of the array records (those not written by hand): the
# scalars, the count, then the elements into a zero-filled local array
# handed to the command.
for op in sorted(arrays_recorded):
    n, scal, et, off = arrays_recorded[op]
    if n in le_defined:
        continue
    out.append(f'GLint __glle_{n}(const GLubyte *pc)\n{{\n')
    args = []
    for k, (t, _) in enumerate(scal):
        out.append(f'    {t} a{k};\n    std::memcpy(&a{k}, pc + {4 * k}, 4);\n')
        args.append(f'a{k}')
    out.append(f'    GLint count;\n    std::memcpy(&count, pc + {off}, 4);\n')
    out.append(f'    {et} values[16] = {{}};\n    if (count > 0) {{\n        std::memcpy(values, pc + {off + 4}, size_t(count) * sizeof({et}));\n    }}\n')
    args.append('values')
    out.append(f'    __glim_{n}({", ".join(args)});\n')
    out.append(f'    return GLint({off + 4} + size_t(count) * sizeof({et}));\n}}\n\n')

# Execute functions of the plain records: the values out of the record, the
# scalar command with them.
for op in sorted(recorded):
    base, fields, nbytes = recorded[op]
    if base in le_defined:
        continue
    out.append(f'GLint __glle_{base}(const GLubyte *pc)\n{{\n')
    off = 0
    args = []
    for k, (t, _) in enumerate(bare[base][1]):
        out.append(f'    {t} a{k};\n    std::memcpy(&a{k}, pc + {off}, {SIZES[t]});\n')
        off += SIZES[t]
        args.append(f'a{k}')
    if not args:
        out.append('    (void)pc;\n')
    out.append(f'    __glim_{base}({", ".join(args)});\n    return {nbytes};\n}}\n\n')
out.append('extern const __glCommandTable __glLCompTable;\nconst __glCommandTable __glLCompTable = {\n')
for n in SLOTS:
    out.append(f'    __gllc_{n},\n')
out.append('};\n\n} // extern "C"\n')
write('gl/api/gllcomp.cpp', ''.join(out))
print(len(lc_pending), 'generated compile functions,', len(recorded) + len(arrays_recorded), 'opcodes recorded')

# ---------------------------------------------------------------- listexec.cpp
HAND_EXEC = {0: 'CallList', 1: 'CallLists', 2: 'ListBase', 190: 'Error', 191: 'Nop'}
# Records written by hand outside the generated files: their execute
# functions are named after the command.
for n in SLOTS:
    if n in lc_defined and opcode[n] not in HAND_EXEC and n not in ('CallList', 'CallLists', 'ListBase'):
        HAND_EXEC[opcode[n]] = n
out = [GEN, """// The opcode of every listable command (a vector form shares its scalar's).
#ifndef KRVGL_LISTOPS_H
#define KRVGL_LISTOPS_H

"""]
for n in SLOTS:
    out.append(f'#define __GL_OP_{n} {opcode[n]}\n')
out.append('\n#endif\n')
write('gl/dlist/listops.h', ''.join(out))
out = [GEN, """// Display-list execution: the execute table, one function per opcode.  Each
// returns the argument bytes of its record.
#include "dlist.h"

extern "C" {

"""]
execs = {**{op: '__glle_' + b for op, (b, _, _) in recorded.items()},
         **{op: '__glle_' + n for op, (n, _, _, _) in arrays_recorded.items()}, **{op: '__glle_' + n for op, n in HAND_EXEC.items()}}
for op in sorted(execs):
    if op not in (190, 191):
        out.append(f'GLint {execs[op]}(const GLubyte *pc);\n')
out.append('\n__glListExecProc __glListExecTable[__GL_LIST_OPCODES] = {\n')
for op in range(192):
    out.append(f'    /* {op:3} */ {execs.get(op, "nullptr")},\n')
out.append('};\n\n} // extern "C"\n')
write('gl/dlist/listexec.cpp', ''.join(out))

# ---------------------------------------------------------------- tests
out = [GEN, '// GL_DISPATCHED(slot, call) and GL_DIRECT(call) for every entry point.\n']
for i, n in enumerate(SLOTS):
    args = ', '.join('{}' for _ in bare[n][1])
    out.append(f'GL_DISPATCHED({i}, gl{n}({args}))\n')
for n in DIRECT:
    args = ', '.join('{}' for _ in bare[n][1])
    out.append(f'GL_DIRECT(gl{n}({args}))\n')
write('tests/gl/gl_calls.inc', ''.join(out))

out = [GEN, """/* Calls every GL 1.0 function once, with no context current: the
   dispatched ones do nothing, the direct ones record GL_INVALID_OPERATION. */
#include <GL/gl.h>
#include <stdio.h>

#ifndef KRVGL_OWN_GL_HEADER
#error "the system's GL header was included instead of the library's own"
#endif

int main(void)
{
"""]
for ret, params, name in gl_cmds:
    args = ', '.join('0' for _ in params)
    out.append(f'    {"(void)" if ret != "void" else ""}{name}({args});\n')
out.append("""    if (glGetError() != 0) {
        /* glGetError with no context returns 0 as well. */
        fprintf(stderr, "glGetError without a context returned an error\\n");
        return 1;
    }
    puts("called 306 GL functions");
    return 0;
}
""")
write('tests/gl/gl10_program.c', ''.join(out))
