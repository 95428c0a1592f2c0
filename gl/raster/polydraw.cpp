// The general triangle fill: flat or smooth colour (alpha included in RGBA
// mode, the index alone in colour-index mode), depth, texture numerators and
// fog, as the state asks.
#include "trifill.h"

namespace {

struct FlatZModes {
    static constexpr bool smooth = false, rgb = true, alpha = true, fullAlpha = false;
    static constexpr bool depth = true, texture = false, fog = false;
};
struct SmoothModes {
    static constexpr bool smooth = true, rgb = true, alpha = true, fullAlpha = false;
    static constexpr bool depth = false, texture = false, fog = false;
};

// Every fill but the one a primitive keeps (below); out of line, so that
// the kept fill's calls do not pay for this one's registers and frame.
[[gnu::noinline]] void fillTriangle(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q,
                                    __glVertexRecord *r, __glShade *sh)
{
    trifill::Modes m;
    m.smooth = sh->smooth;
    m.rgb = gc->modes.rgbMode;
    m.alpha = true;
    m.fullAlpha = false;
    m.depth = sh->depthTest;
    m.texture = sh->textureOn;
    m.fog = sh->fogOn;
    // The common cases run with their choices fixed at compile time.
    if (m.rgb && !m.texture && !m.fog) {
        if (m.depth) {
            if (m.smooth) {
                if (trifill::keptFill<trifill::SmoothZModes>(gc, p, q, r, sh)) {
                    return;
                }
                trifill::ChainSpans chain(gc, gc->drawBuffer, sh);
                if (!trifill::fillDirect<trifill::SmoothZModes>(gc, p, q, r, sh, chain)) {
                    trifill::fill(gc, p, q, r, sh, trifill::SmoothZModes{}, chain);
                }
            } else {
                trifill::fill(gc, p, q, r, sh, FlatZModes{});
            }
            return;
        }
        if (m.smooth) {
            trifill::fill(gc, p, q, r, sh, SmoothModes{});
        } else {
            trifill::fill(gc, p, q, r, sh, trifill::FlatModes{});
        }
        return;
    }
    trifill::fill(gc, p, q, r, sh, m);
}

} // namespace

extern "C" {

void __glFillTriangle(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r,
                      __glShade *sh)
{
    if (!(sh->area != 0.0f) || sh->area != sh->area) {
        return;
    }
    // A smooth, depth-tested RGBA triangle without texture or fog, in a
    // primitive whose earlier triangle chose the fused fill, goes to it.
    if (sh->smooth && gc->modes.rgbMode && sh->depthTest && !sh->textureOn && !sh->fogOn &&
        trifill::keptFill<trifill::SmoothZModes>(gc, p, q, r, sh)) {
        return;
    }
    fillTriangle(gc, p, q, r, sh);
}

} // extern "C"
