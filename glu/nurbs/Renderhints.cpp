/*
 * Keeps the rendering hints as REAL values and turns them into the integer settings
 * maxSubdivisions, wireTriangles and wireQuads. setProperty() changes only the stored hint, so
 * init() has to run again before the derived settings follow it. Tags other than the four handled
 * ones abort the program, which makes isProperty() the test to do first.
 */
#include "Renderhints.h"

#include <cstdlib>

namespace krvnurbs {

Renderhints::Renderhints() : displayMode(DISPLAY_FILL), errorChecking(1.0f), subdivisions(6.0f), spareHint(0.0f)
{
    init();
}

void Renderhints::init()
{
    int n = static_cast<int>(subdivisions);
    if (!(subdivisions > -2147483648.0f && subdivisions < 2147483648.0f)) {
        n = subdivisions > 0 ? 2147483647 : 0;
    }
    // The fraction is cut off, so 6.9 gives 6, and a negative count becomes 0.
    maxSubdivisions = n < 0 ? 0 : n;
    if (displayMode == DISPLAY_FILL) {
        wireTriangles = 0;
        wireQuads = 0;
    } else if (displayMode == DISPLAY_OUTLINE_TRI) {
        wireTriangles = 1;
        wireQuads = 0;
    } else if (displayMode == DISPLAY_OUTLINE_QUAD) {
        wireTriangles = 0;
        wireQuads = 1;
    } else {
        // A mode value that matches none of the three turns on both flags.
        wireTriangles = 1;
        wireQuads = 1;
    }
}

int Renderhints::isProperty(long tag) const
{
    return tag == HINT_DISPLAY || tag == HINT_ERRORCHECKING || tag == HINT_SUBDIVISIONS || tag == HINT_SPARE;
}

REAL Renderhints::getProperty(long tag) const
{
    switch (tag) {
    case HINT_DISPLAY: return displayMode;
    case HINT_ERRORCHECKING: return errorChecking;
    case HINT_SUBDIVISIONS: return subdivisions;
    case HINT_SPARE: return spareHint;
    default: std::abort();
    }
}

void Renderhints::setProperty(long tag, REAL value)
{
    switch (tag) {
    case HINT_DISPLAY: displayMode = value; break;
    case HINT_ERRORCHECKING: errorChecking = value; break;
    case HINT_SUBDIVISIONS: subdivisions = value; break;
    case HINT_SPARE: spareHint = value; break;
    default: std::abort();
    }
}

} // namespace krvnurbs
