// The toolbar's pictures, drawn from simple shapes into the colour-pixmap
// text form on first use.
#include "ToolbarPictures.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ToolbarPictures {

namespace {

struct Colour {
  char key;
  const char *rgb;  // "#rrggbb"
  bool background;
};

// One picture: its text lines and the array of pointers handed out.
struct Picture {
  std::vector<std::string> lines;
  std::vector<const char *> pointers;
};

// Draws a picture of w x h pixels; pixel (x, y) gets the colour whose key
// the function returns.
std::unique_ptr<Picture> draw(int w, int h, const std::vector<Colour> &colours,
                              const std::function<char(int, int)> &pixel) {
  std::unique_ptr<Picture> p(new Picture);
  char head[64];
  snprintf(head, sizeof head, "%d %d %d 1", w, h, static_cast<int>(colours.size()));
  p->lines.push_back(head);
  for (const Colour &c : colours) {
    std::string line(1, c.key);
    line += "   ";
    line += c.rgb;
    if (c.background) line += "   background";
    p->lines.push_back(line);
  }
  for (int y = 0; y < h; y++) {
    std::string row;
    for (int x = 0; x < w; x++) row += pixel(x, y);
    p->lines.push_back(row);
  }
  for (const std::string &l : p->lines) p->pointers.push_back(l.c_str());
  return p;
}

const std::vector<Colour> iconColours = {{' ', "#c0c0c0", true},  {'o', "#101010", false}, {'b', "#2850c8", false},
                                         {'g', "#208a3c", false}, {'r', "#d02020", false}, {'w', "#ffffff", false},
                                         {'y', "#e8c030", false}};

// Pixel centres relative to the middle of a 24 x 24 icon.
float cx(int x) { return static_cast<float>(x) - 11.5f; }
float cy(int y) { return static_cast<float>(y) - 11.5f; }

char arrow(int x, int y, bool right) {
  const float dx = right ? -cx(x) : cx(x), dy = std::fabs(cy(y));
  // head: a triangle from the tip at dx = -9 to its base at dx = -1
  if (dx >= -9.5f && dx <= -1.0f && dy <= (dx + 9.5f) * 0.95f) return 'b';
  if (dx > -1.0f && dx <= 9.0f && dy <= 2.5f) return 'b';
  return ' ';
}

char home(int x, int y) {
  const float dx = std::fabs(cx(x));
  if (y >= 2 && y <= 11 && dx <= (y - 2) + 0.6f) return y == 11 || dx > (y - 2) - 1.0f ? 'o' : 'r';
  if (y > 11 && y <= 21 && dx <= 7.0f) {
    if (dx <= 1.5f && y >= 15) return 'o';  // door
    return dx > 6.0f || y == 21 ? 'o' : 'y';
  }
  return ' ';
}

char reload(int x, int y) {
  const float dx = cx(x), dy = cy(y);
  const float r = std::sqrt(dx * dx + dy * dy);
  const float angle = std::atan2(-dy, dx);  // counter-clockwise from the right
  if (r >= 5.5f && r <= 8.5f && !(angle > 0.15f && angle < 1.2f)) return 'g';
  // arrowhead at the gap's lower end, pointing up
  const float ax = dx - 7.0f, ay = dy + 1.0f;
  if (ay <= 0.5f && ay >= -4.5f && std::fabs(ax) <= (ay + 4.5f) * 0.9f) return 'g';
  return ' ';
}

char openLocation(int x, int y) {
  const float dx = cx(x), dy = cy(y);
  const float r = std::sqrt(dx * dx + dy * dy);
  if (r > 10.0f) return ' ';
  if (r > 9.0f) return 'o';
  const float ex = dx / 4.5f;  // a meridian
  if (std::fabs(dy) < 0.6f || std::fabs(dx) < 0.6f || std::fabs(ex * ex + (dy / 9.0f) * (dy / 9.0f) - 1.0f) < 0.15f)
    return 'w';
  return 'b';
}

char stop(int x, int y) {
  const float dx = std::fabs(cx(x)), dy = std::fabs(cy(y));
  if (dx > 10.0f || dy > 10.0f || dx + dy > 14.5f) return ' ';
  if (dx > 9.0f || dy > 9.0f || dx + dy > 13.5f) return 'o';
  if (dx <= 6.5f && dy <= 1.5f) return 'w';
  return 'r';
}

// A disc turning about its vertical axis: frame k shows it turned by
// k / 20 of a full turn, gold in front, blue behind.
char logoPixel(int size, int frame, int x, int y) {
  const float half = size / 2.0f;
  const float radius = half - 1.0f;
  const float turn = static_cast<float>(2.0 * M_PI * frame / NUM_LOGO_FRAMES);
  const float c = std::cos(turn);
  float a = radius * std::fabs(c);
  if (a < 1.0f) a = 1.0f;
  const float dx = (x + 0.5f - half) / a, dy = (y + 0.5f - half) / radius;
  const float d = dx * dx + dy * dy;
  if (d > 1.0f) return ' ';
  if (d > 0.8f) return 'o';
  if (d > 0.3f && d < 0.45f) return c >= 0.0f ? 'r' : 'w';
  return c >= 0.0f ? 'y' : 'b';
}

// Five-column letters of the maker's name, one row per string.
const char *const letters[][7] = {
    {"X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"},  // K
    {".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."},  // O
    {"XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"},  // R
    {"X...X", "X...X", "X...X", "X...X", ".X.X.", ".X.X.", "..X.."},  // V
    {".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"},  // A
    {"X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", "X...X"},  // N
    {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"},  // E
};

char makerPixel(int x, int y) {
  if (y == 0 || y == 17 || x == 0 || x == 86) return 'o';
  // seven letters, 5 pixels wide and 7 high, doubled to 10 x 14, 2 apart
  const int lx = x - 3, ly = y - 2;
  if (lx >= 0 && ly >= 0 && ly < 14) {
    const int letter = lx / 12, col = (lx % 12) / 2;
    if (letter < 7 && col < 5 && letters[letter][ly / 2][col] == 'X') return 'b';
  }
  return ' ';
}

}  // namespace

const char *const *icon(int which) {
  static std::unique_ptr<Picture> pictures[NUM_ICONS];
  if (which < 0 || which >= NUM_ICONS) return nullptr;
  if (!pictures[which]) {
    pictures[which] = draw(24, 24, iconColours, [which](int x, int y) {
      switch (which) {
        case BACK:
          return arrow(x, y, false);
        case FORWARD:
          return arrow(x, y, true);
        case HOME:
          return home(x, y);
        case RELOAD:
          return reload(x, y);
        case OPEN_LOCATION:
          return openLocation(x, y);
        default:
          return stop(x, y);
      }
    });
  }
  return pictures[which]->pointers.data();
}

const char *const *logoFrame(bool big, int frame) {
  static std::unique_ptr<Picture> frames[2][NUM_LOGO_FRAMES];
  if (frame < 0 || frame >= NUM_LOGO_FRAMES) return nullptr;
  std::unique_ptr<Picture> &p = frames[big ? 1 : 0][frame];
  if (!p) {
    const int size = big ? 60 : 30;
    p = draw(size, size, iconColours, [size, frame](int x, int y) { return logoPixel(size, frame, x, y); });
  }
  return p->pointers.data();
}

const char *const *makerLogo() {
  static std::unique_ptr<Picture> p;
  if (!p) p = draw(87, 18, iconColours, makerPixel);
  return p->pointers.data();
}

}  // namespace ToolbarPictures
