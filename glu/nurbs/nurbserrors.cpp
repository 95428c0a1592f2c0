// The NURBS renderer's error texts, indexed by error number.
#include "nurbserrors.h"

// Turns an error number into a fixed English text by direct indexing, with a bounds check in the
// lookup function. A text's position is its number, so inserting or removing an entry would shift
// the meaning of those after it: errorHandler(12) in glunurbs.cpp relies on entry 12 being the
// endtrim() message.
const char *const __glNurbsErrors[38] = {
    " ",
    "spline order un-supported",
    "too few knots",
    "valid knot range is empty",
    "decreasing knot sequence knot",
    "knot multiplicity greater than order of spline",
    "endcurve() must follow bgncurve()",
    "bgncurve() must precede endcurve()",
    "missing or extra geometric data",
    "can't draw pwlcurves",
    "missing or extra domain data",
    "missing or extra domain data",
    "endtrim() must precede endsurface()",
    "bgnsurface() must precede endsurface()",
    "curve of improper type passed as trim curve",
    "bgnsurface() must precede bgntrim()",
    "endtrim() must follow bgntrim()",
    "bgntrim() must precede endtrim()",
    "invalid or missing trim curve",
    "bgntrim() must precede pwlcurve()",
    "pwlcurve referenced twice",
    "pwlcurve and nurbscurve mixed",
    "improper usage of trim data type",
    "nurbscurve referenced twice",
    "nurbscurve and pwlcurve mixed",
    "nurbssurface referenced twice",
    "invalid property",
    "endsurface() must follow bgnsurface()",
    "intersecting or misoriented trim curves",
    "intersecting trim curves",
    "UNUSED",
    "unconnected trim curves",
    "unknown knot error",
    "negative vertex count encountered",
    "negative byte-stride encounteed",
    "unknown type descriptor",
    "null control point reference",
    "duplicate point on pwlcurve",
};

const GLubyte *__glNURBSErrorString(int n)
{
    // The limit 37 is the last index of the 38 entries and has to change with the table.
    if (n < 0 || n > 37) {
        return nullptr;
    }
    // The text has static storage, so the caller must not free it.
    return reinterpret_cast<const GLubyte *>(__glNurbsErrors[n]);
}
