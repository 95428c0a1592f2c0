#ifndef GLIMMORA_MESSAGELINES_H
#define GLIMMORA_MESSAGELINES_H

// The lines a message box shows a text in, so that the box fits the
// screen whatever the text: each line of the text (a line feed ends one)
// on a line of its own, broken at blanks (spaces, tabs) where it is wider
// than maxWidth as width measures it. A word wider than a line by itself
// (a path, a URL) keeps its beginning and its end with "..." between
// them (cutInTheMiddle). Of more than maxLines lines (taken as 3 when
// smaller), the first and the last are kept with a line "..." between
// them, maxLines in all.
#include <functional>
#include <string>
#include <vector>

std::vector<std::string> messageLines(const std::string &text, int maxWidth, int maxLines,
                                      const std::function<int(const std::string &)> &width);

// A text wider than maxWidth as width measures it: its beginning and its
// end with "..." between them, as much of it as fits, as many characters kept of the
// beginning as of the end or one more (only "..." when nothing more
// fits). It is cut between characters, whatever the bytes: a UTF-8
// character stays whole, and any byte that is no part of one (a byte of
// another encoding, a continuation byte by itself) is a character of its
// own.
std::string cutInTheMiddle(const std::string &text, int maxWidth, const std::function<int(const std::string &)> &width);

#endif
