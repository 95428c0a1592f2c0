#ifndef GLIMMORA_SHOWNTEXT_H
#define GLIMMORA_SHOWNTEXT_H

// Text that a world supplies (a title hint, an anchor's URL or description,
// a viewpoint's name, a location) is made safe before any widget or the
// window title shows it:
//   - control characters never reach the screen or the window manager: C0
//     characters, DEL and C1 characters (U+0080-U+009F, or a lone byte
//     0x80-0x9F that is no part of a UTF-8 character) become '?', except
//     the line breaks and blanks (tab, line feed, vertical tab, form feed,
//     carriage return), which become a space; the explicit direction
//     marks that reorder the text around them (U+202A-U+202E,
//     U+2066-U+2069) are dropped;
//   - it is shortened: the server refuses a request longer than its limit
//     (the shell's title becomes one property, a label is drawn in one
//     request), and widget sizes are 16-bit numbers. A text of more than
//     maxBytes bytes keeps its beginning and its end with "..." between
//     them, cut between characters.
#include <cstddef>

#include "SbString.h"

constexpr size_t SHOWN_TEXT_MAX_BYTES = 2000;
// A world's description, shown in a text area of several lines.
constexpr size_t SCENE_INFO_MAX_BYTES = 16000;

// How line breaks are shown: as spaces on one line, or kept (for a text
// area or a message box of several lines: tab and line feed stay, a
// carriage return ends a line too, and one before a line feed is dropped).
enum ShownLines { ONE_LINE, SEVERAL_LINES };

SbString shownText(const char *text, size_t maxBytes = SHOWN_TEXT_MAX_BYTES, ShownLines lines = ONE_LINE);

// The same replacements in place, without shortening: the text's first
// length bytes; returns the new length (never more than length) and ends
// the text with a zero byte there.
size_t removeShownControls(char *text, size_t length, ShownLines lines);

#endif
