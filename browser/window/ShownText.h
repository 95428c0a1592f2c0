#ifndef GLIMMORA_SHOWNTEXT_H
#define GLIMMORA_SHOWNTEXT_H

// Text that a world supplies (a title hint, an anchor's URL or description,
// a viewpoint's name, a location) is shortened before any widget shows it:
// the server refuses a request longer than its limit (the shell's title
// becomes one property, a label is drawn in one request), and widget sizes
// are 16-bit numbers. A text of more than maxBytes bytes keeps its
// beginning and its end with "..." between them, cut between characters.
#include <cstddef>

#include "SbString.h"

constexpr size_t SHOWN_TEXT_MAX_BYTES = 2000;
// A world's description, shown in a text area of several lines.
constexpr size_t SCENE_INFO_MAX_BYTES = 16000;

SbString shownText(const char *text, size_t maxBytes = SHOWN_TEXT_MAX_BYTES);

#endif
