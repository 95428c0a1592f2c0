// The lines of a message box without a display: each line of the text on
// its own, lines broken at blanks to a width, a word too wide cut in the
// middle, and no more lines than the screen holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MessageLines.h"

namespace {

// A font of 7 pixels a character (a UTF-8 character counted once).
int sevenPixels(const std::string &s) {
  int n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) n++;
  return 7 * n;
}

bool validUtf8(const std::string &s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; k++)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

}  // namespace

TEST(MessageLines, EachLineOnItsOwnBrokenAtBlanksToTheWidth) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char *what;
    std::string text;
    int maxWidth;
    Lines lines;
  } cases[] = {
      {"a line feed ends a line",
       "No space left on device\nThe file was not changed.",
       600,
       {"No space left on device", "The file was not changed."}},
      {"an empty line stays", "one\n\ntwo", 600, {"one", "", "two"}},
      {"the empty text is one empty line", "", 600, {""}},
      {"broken at blanks (tabs too) to 12 characters",
       "aaa bbb\tccc ddd eeeeeeeeeeee f",
       84,
       {"aaa bbb ccc", "ddd", "eeeeeeeeeeee", "f"}},
      {"runs of blanks are one", "a   b", 600, {"a b"}},
      {"a word too wide is cut in the middle",
       "see /home/someone/a/very/deep/folder/world.wrl now",
       140,
       {"see", "/home/som...orld.wrl", "now"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Lines lines = messageLines(c.text, c.maxWidth, 100, sevenPixels);
    EXPECT_EQ(lines, c.lines);
    for (const std::string &l : lines) EXPECT_LE(sevenPixels(l), c.maxWidth) << l;
  }
}

TEST(MessageLines, ALongPathOrUrlKeepsItsBeginningAndEndAndWholeCharacters) {
  // A 250-byte path in a box of 600 pixels (85 characters of 7 pixels).
  std::string path = "/home/user";
  while (path.size() < 230) path += "/folder" + std::to_string(path.size());
  path += "/the-world.wrl";
  const std::vector<std::string> lines =
      messageLines("Could not find or open file, cannot transfer data.\nfile:" + path, 600, 100, sevenPixels);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Could not find or open file, cannot transfer data.");
  EXPECT_LE(sevenPixels(lines[1]), 600);
  EXPECT_GE(sevenPixels(lines[1]), 600 - 14) << "as much as fits is kept";
  EXPECT_EQ(lines[1].rfind("file:/home/user/folder", 0), 0u) << lines[1];
  EXPECT_EQ(lines[1].substr(lines[1].size() - 14), "/the-world.wrl") << lines[1];
  EXPECT_NE(lines[1].find("..."), std::string::npos);

  // Cut between characters of two and three bytes, never inside one.
  std::string word;
  for (int i = 0; i < 60; i++) word += i % 2 ? "\xC3\xA9" : "\xE2\x82\xAC";
  for (int width : {70, 71, 76, 77, 140}) {
    const std::vector<std::string> cut = messageLines(word, width, 100, sevenPixels);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_TRUE(validUtf8(cut[0])) << width;
    EXPECT_LE(sevenPixels(cut[0]), width);
  }
  // Narrower than "..." itself: "..." is what is left.
  EXPECT_EQ(messageLines("abcdefgh", 10, 100, sevenPixels), std::vector<std::string>{"..."});
}

TEST(MessageLines, BytesThatAreNoPartOfAUtf8CharacterAreCharactersOfTheirOwn) {
  // A font of one byte a character, 7 pixels each (as the bytes of
  // another encoding are drawn).
  auto sevenPixelsAByte = [](const std::string &s) { return 7 * static_cast<int>(s.size()); };
  struct Case {
    const char *what;
    std::string word;
    int characters;  // kept of it, around "..."
    std::string cut;
  } cases[] = {
      {"a run of continuation bytes in a URL", "http://host/" + std::string(100, '\xA0') + "/w.wrl", 28,
       "http://host/\xA0\xA0..." + std::string(8, '\xA0') + "/w.wrl"},
      {"a run right after the first character", "h" + std::string(100, '\x80') + "ttp://host/w.wrl", 20,
       "h" + std::string(9, '\x80') + "...host/w.wrl"},
      {"lead bytes alone and characters cut short",
       "\xE2\x82"
       "abcdefghij\xC3klmnopqrstu\xF0\x9F\x98",
       10,
       "\xE2\x82"
       "abc...tu\xF0\x9F\x98"},
      {"overlong forms and surrogates", "\xC0\xAF" + std::string(20, 'x') + "\xED\xA0\x80", 8,
       "\xC0\xAFxx...x\xED\xA0\x80"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const int width = 7 * (c.characters + 3);
    EXPECT_EQ(messageLines(c.word, width, 100, sevenPixelsAByte), std::vector<std::string>{c.cut});
    EXPECT_EQ(cutInTheMiddle(c.word, width, sevenPixelsAByte), c.cut);
    // A pixel less keeps a character less, of the end.
    const std::string less = cutInTheMiddle(c.word, width - 1, sevenPixelsAByte);
    EXPECT_EQ(less.size(), c.cut.size() - 1);
    EXPECT_EQ(less.substr(0, less.find("...")), c.cut.substr(0, c.cut.find("...")));
  }
  // Characters among them stay whole: the cut falls only where one ends.
  const std::string mixed = "\xA0\xC3\xA9\xA0\xE2\x82\xAC\xA0" + std::string(30, 'y') + "\xF0\x9F\x98\x80\xA0";
  auto isEnd = [](size_t at) { return at == 0 || at == 1 || at == 3 || at == 4 || (at >= 7 && at <= 38) || at >= 42; };
  for (int width = 21; width <= 200; width++) {
    const std::string cut = cutInTheMiddle(mixed, width, sevenPixelsAByte);
    const size_t dots = cut.find("...");
    ASSERT_NE(dots, std::string::npos) << width;
    EXPECT_TRUE(isEnd(dots)) << width;
    EXPECT_TRUE(isEnd(mixed.size() - (cut.size() - dots - 3))) << width;
  }
}

TEST(MessageLines, MoreLinesThanTheScreenHoldsKeepTheFirstAndTheLast) {
  std::string text;
  for (int i = 1; i <= 30; i++) text += (i > 1 ? "\n" : "") + std::to_string(i);
  EXPECT_EQ(messageLines(text, 600, 5, sevenPixels), (std::vector<std::string>{"1", "2", "...", "29", "30"}));
  EXPECT_EQ(messageLines(text, 600, 4, sevenPixels), (std::vector<std::string>{"1", "2", "...", "30"}));
  EXPECT_EQ(messageLines(text, 600, 0, sevenPixels), (std::vector<std::string>{"1", "...", "30"}));
  EXPECT_EQ(messageLines(text, 600, 30, sevenPixels).size(), 30u);
}
