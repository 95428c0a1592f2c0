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

} // namespace

extern "C" {

void __glFillTriangle(__glRenderContext *gc, __glVertexRecord *p, __glVertexRecord *q, __glVertexRecord *r,
                      __glShade *sh)
{
    if (!(sh->area != 0.0f) || sh->area != sh->area) {
        return;
    }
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

} // extern "C"
