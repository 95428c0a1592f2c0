#ifndef GLIMMORA_TOOLBARPICTURES_H
#define GLIMMORA_TOOLBARPICTURES_H

// The toolbar's pictures in the colour-pixmap text form that
// VrmlViewer::buildColorPixmap reads: a line "width height colours 1",
// one line per colour ("<char>   #rrggbb", with " s background" from
// column 11 on the background colour), then one line per row. Each
// picture is drawn once, on first use, and kept for the whole run.
namespace ToolbarPictures {

enum Icon { BACK = 0, FORWARD, HOME, RELOAD, OPEN_LOCATION, STOP, NUM_ICONS };
const int NUM_LOGO_FRAMES = 20;

// A toolbar button picture, 24 x 24.
const char *const *icon(int which);
// Frame 0..19 of the spinning logo: 60 x 60 (big) or 30 x 30 (small).
const char *const *logoFrame(bool big, int frame);
// The second maker's logo, 87 x 18.
const char *const *makerLogo();

}  // namespace ToolbarPictures

#endif
