// Strings, names, pointer lists, dictionaries and times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "SbDict.h"
#include "SbName.h"
#include "SbPList.h"
#include "SbString.h"
#include "SbTime.h"

TEST(SbString, HashTable) {
  // Each character is shifted and xored into the hash, and the shift grows by 5 per character:
  // "ab" gives 97 ^ 3136 = 3105. The 0xff case expects all 32 bits set, where an unsigned
  // character would give 255.
  struct Case {
    const char *text;
    uint32_t hash;
  } cases[] = {
      {"", 0},
      {"a", 97},
      {"ab", 97u ^ (98u << 5)},
      // the sixth character is shifted by 1, the seventh by 6
      {"\x01\x01\x01\x01\x01\x01", 1u ^ (1u << 5) ^ (1u << 10) ^ (1u << 15) ^ (1u << 20) ^ (1u << 1)},
      {"\x01\x01\x01\x01\x01\x01\x01", 1u ^ (1u << 5) ^ (1u << 10) ^ (1u << 15) ^ (1u << 20) ^ (1u << 1) ^ (1u << 6)},
      // characters are sign-extended
      {"\xff", 0xffffffffu},
  };
  for (const Case &c : cases) EXPECT_EQ(SbString::hash(c.text), c.hash) << c.text;
}

TEST(SbString, SubStrings) {
  // Both indices are inclusive and an end of -1 means the rest of the text. For 1 to 3, "bcd" is
  // returned by one method and cut out by the other, which leaves "aef".
  struct Case {
    int start, end;
    const char *sub;      // getSubString
    const char *deleted;  // deleteSubString
  } cases[] = {
      {2, -1, "cdef", "ab"}, {1, 3, "bcd", "aef"},  {1, 5, "bcdef", "a"},  // an end at the last index counts as the end
      {1, 2, "bc", "adef"},  {3, -1, "def", "abc"}, {0, 0, "a", "bcdef"},
  };
  for (const Case &c : cases) {
    // A fresh string is needed for each case because deleteSubString changes it; getSubString runs
    // first and must leave the text whole for the deletion.
    SbString s("abcdef");
    EXPECT_STREQ(s.getSubString(c.start, c.end).getString(), c.sub) << c.start << "," << c.end;
    s.deleteSubString(c.start, c.end);
    EXPECT_STREQ(s.getString(), c.deleted) << c.start << "," << c.end;
  }
  // A range starting past the text gives an empty string, never a read past it.
  EXPECT_STREQ(SbString("abc", 10, 12).getString(), "");
  // An end past the text is cut back to the last character, so 1 to 5 yields "bc".
  EXPECT_EQ(SbString("abc", 1, 5).getLength(), 2);
}

TEST(SbString, AssignFromOwnStorage) {
  SbString shortStr("hello world");
  // Source and destination overlap by all but one character, so the copy has to work for
  // overlapping ranges.
  shortStr = shortStr.getString() + 1;
  EXPECT_STREQ(shortStr.getString(), "ello world");

  std::string longText(50, 'x');
  longText += "tail";
  SbString longStr(longText.c_str());
  // The source is the string's own long buffer, while the four characters left are short enough
  // for inline storage. The text must be copied out before that buffer is given up.
  longStr = longStr.getString() + 50;
  EXPECT_STREQ(longStr.getString(), "tail");

  SbString twice("abc");
  // The old length has to be fixed before copying: the first appended character overwrites the
  // terminator that a copy loop would look for.
  twice += twice;
  EXPECT_STREQ(twice.getString(), "abcabc");
  std::string big(40, 'y');
  SbString grow(big.c_str());
  // The argument points into the buffer that has to grow from 40 to 80 characters, so the old text
  // must stay readable until it has been copied.
  grow += grow.getString();
  EXPECT_EQ(grow.getLength(), 80);
}

TEST(SbString, StorageReuse) {
  std::string forty(40, 'q');
  SbString s(forty.c_str());
  const char *heap = s.getString();
  // 35 characters fit where 40 were, so the address must stay the same.
  s = std::string(35, 'r').c_str();
  EXPECT_EQ(s.getString(), heap) << "a larger heap block is kept";
  EXPECT_EQ(s.getLength(), 35);
  s = "ten chars!";
  EXPECT_NE(s.getString(), heap) << "a short text goes back inline";
  // Inline storage means that the text's address lies within the bytes of the object s itself,
  // which these two bounds check.
  EXPECT_GE(s.getString(), reinterpret_cast<const char *>(&s));
  EXPECT_LT(s.getString(), reinterpret_cast<const char *>(&s) + sizeof s);
  s.makeEmpty();
  EXPECT_EQ(s.getLength(), 0);
}

TEST(SbString, ConstructorsAndComparison) {
  EXPECT_STREQ(SbString(-42).getString(), "-42");
  SbString a("xyz");
  EXPECT_TRUE(a == "xyz");
  EXPECT_TRUE(a != "xy");
  EXPECT_TRUE(a == SbString("xyz"));
  SbString b;
  b += "12";
  b += SbString("34");
  EXPECT_STREQ(b.getString(), "1234");
}

TEST(SbName, UniqueEntries) {
  SbName a("cube"), b(SbString("cube")), c("cone");
  EXPECT_TRUE(a == b);
  // On char pointers EXPECT_EQ compares addresses, not text: equal names must share one stored
  // string, whether built from a char pointer or from an SbString.
  EXPECT_EQ(a.getString(), b.getString());
  EXPECT_TRUE(a != c);
  EXPECT_EQ(SbNameEntry::insert("sphere"), SbNameEntry::insert("sphere"));

  std::string huge(5000, 'n');
  const SbNameEntry *e = SbNameEntry::insert(huge.c_str());
  EXPECT_NE(e->getString(), huge.c_str()) << "the entry keeps its own copy";
  // A second lookup finds the first entry again, so the long text is not stored twice.
  EXPECT_EQ(SbNameEntry::insert(huge.c_str()), e);
  EXPECT_EQ(SbName(huge.c_str()).getLength(), 5000);

  SbName empty;
  EXPECT_TRUE(!empty);
  EXPECT_EQ(empty.getLength(), 0);
  EXPECT_TRUE(empty == SbName(""));
}

// Names looked up by their characters where they lie (not ending there)
// are the names of the same text; the table grows with the names, so that
// a world of many distinct names looks each up in a short chain.
TEST(SbName, LookUpByLengthAndGrowth) {
  // "Separator" fills indices 0 to 8 and the brace is at 9, so "Material" starts at 10. Neither
  // lookup may depend on a terminator after the name.
  const char line[] = "Separator{Material";
  EXPECT_EQ(SbNameEntry::insert(line, 9), SbNameEntry::insert("Separator"));
  EXPECT_EQ(SbNameEntry::insert(line + 10, 8), SbNameEntry::insert("Material"));
  EXPECT_EQ(SbName(line, 9), SbName("Separator"));
  // A length of 0 gives the entry of the empty text, whatever characters follow.
  EXPECT_EQ(SbNameEntry::insert(line, 0), SbNameEntry::insert(""));
  // Same first eight characters, other lengths and tails.
  const char *similar[] = {"translation", "translationX", "translatiom", "translat", "translatio"};
  for (const char *s : similar) {
    // The added tail makes any read past the given length show up as a different name.
    const std::string copy = std::string(s) + "!tail";
    EXPECT_EQ(SbNameEntry::insert(copy.c_str(), strlen(s)), SbNameEntry::insert(s)) << s;
    // The stored text must end at the given length, although the source text runs on.
    EXPECT_STREQ(SbNameEntry::insert(copy.c_str(), strlen(s))->getString(), s);
  }

  // The name table is shared by the whole process and earlier tests may have grown it already, so
  // the count is only required not to fall.
  const int before = SbNameEntry::getNumBuckets();
  std::vector<const SbNameEntry *> entries;
  for (int i = 0; i < 20000; i++) entries.push_back(SbNameEntry::insert(("grow_" + std::to_string(i)).c_str()));
  EXPECT_GE(SbNameEntry::getNumBuckets(), before);
  EXPECT_GE(SbNameEntry::getNumBuckets(), 20000 / 2) << "at most two names per bucket on average";
  for (int i = 0; i < 20000; i++) {
    const std::string text = "grow_" + std::to_string(i);
    // Names are compared through their entries, so growing the table must keep each entry at its
    // old address; a moved or duplicated entry would break names already handed out.
    ASSERT_EQ(SbNameEntry::insert(text.c_str()), entries[size_t(i)]) << text;
    ASSERT_EQ(SbNameEntry::insert(text.c_str(), text.size()), entries[size_t(i)]) << text;
  }
}

TEST(SbName, CharacterClasses) {
  // The classes widen step by step: letters and underscore start an identifier, digits may follow,
  // and base names also accept '.', '-' and '!' after the first character. The terminator belongs
  // to no class, so a scan by class stops at the end of the text.
  struct Case {
    char c;
    SbBool identStart, ident, baseStart, base;
  } cases[] = {
      {'a', TRUE, TRUE, TRUE, TRUE},      {'Z', TRUE, TRUE, TRUE, TRUE},        {'_', TRUE, TRUE, TRUE, TRUE},
      {'7', FALSE, TRUE, FALSE, TRUE},    {'.', FALSE, FALSE, FALSE, TRUE},     {'-', FALSE, FALSE, FALSE, TRUE},
      {'!', FALSE, FALSE, FALSE, TRUE},   {'{', FALSE, FALSE, FALSE, FALSE},    {'}', FALSE, FALSE, FALSE, FALSE},
      {'+', FALSE, FALSE, FALSE, FALSE},  {' ', FALSE, FALSE, FALSE, FALSE},    {'\t', FALSE, FALSE, FALSE, FALSE},
      {'"', FALSE, FALSE, FALSE, FALSE},  {'\'', FALSE, FALSE, FALSE, FALSE},   {'\\', FALSE, FALSE, FALSE, FALSE},
      {'\0', FALSE, FALSE, FALSE, FALSE}, {'\x01', FALSE, FALSE, FALSE, FALSE},
  };
  for (const Case &c : cases) {
    // The character is printed as a number because some cases are control characters.
    EXPECT_EQ(SbName::isIdentStartChar(c.c), c.identStart) << int(c.c);
    EXPECT_EQ(SbName::isIdentChar(c.c), c.ident) << int(c.c);
    EXPECT_EQ(SbName::isBaseNameStartChar(c.c), c.baseStart) << int(c.c);
    EXPECT_EQ(SbName::isBaseNameChar(c.c), c.base) << int(c.c);
  }
}

TEST(SbPList, GrowthAndCapacity) {
  SbPList l;
  EXPECT_EQ(l.getCapacity(), 0);
  int x[6];
  l.append(&x[0]);
  // The first append makes room for 4 pointers, and the fifth doubles that to 8.
  EXPECT_EQ(l.getCapacity(), 4);
  for (int i = 1; i < 5; i++) l.append(&x[i]);
  EXPECT_EQ(l.getCapacity(), 8);
  EXPECT_EQ(l.getLength(), 5);
  EXPECT_EQ(l.find(&x[3]), 3);
  EXPECT_EQ(l.find(&x[5]), -1);

  l.remove(1);
  EXPECT_EQ(l.getLength(), 4);
  // Removal closes the gap: &x[2] moves from index 2 to index 1.
  EXPECT_EQ(l[1], &x[2]);
  EXPECT_EQ(l.getCapacity(), 8) << "capacity never shrinks";

  SbPList copy(l);
  EXPECT_EQ(copy.getLength(), 4);
  EXPECT_EQ(copy.getCapacity(), 8);
  EXPECT_TRUE(copy == l);
  // The copy now holds 2 pointers and l holds 4. Comparing from the copy checks 2 slots, which
  // match; comparing from l checks 4 and meets the missing ones.
  copy.truncate(2);
  EXPECT_TRUE(copy.compare(l)) << "compare looks at this list's length only";
  EXPECT_FALSE(l.compare(copy));

  SbPList room(5);
  // The requested size is rounded up to the next step of the 4, 8 sequence, and the length stays
  // 0.
  EXPECT_EQ(room.getCapacity(), 8);
  EXPECT_EQ(room.getLength(), 0);
}

TEST(SbPList, InsertAndIndexPastEnd) {
  int v;
  SbPList l;
  l.insert(&v, 2);
  // Inserting at 2 in an empty list first lengthens it to 3 null slots, then moves the null at
  // index 2 up to index 3. The length is checked before the reads because operator[] can itself
  // lengthen a list.
  ASSERT_EQ(l.getLength(), 4);
  EXPECT_EQ(l[0], nullptr);
  EXPECT_EQ(l[1], nullptr);
  EXPECT_EQ(l[2], &v);
  EXPECT_EQ(l[3], nullptr);

  SbPList m;
  EXPECT_EQ(m[6], nullptr);
  EXPECT_EQ(m.getLength(), 7) << "reading past the end lengthens the list";
}

// Indices that name no slot never reach memory outside the array: truncate
// only shortens, remove and get ignore them, insert before a negative index
// inserts at the front.
TEST(SbPList, OutOfRangeIndicesTouchNoMemoryOutsideTheList) {
  int x[3];
  SbPList l;
  l.remove(0);  // empty list: nothing to remove
  EXPECT_EQ(l.getLength(), 0);
  l.append(&x[0]);
  l.append(&x[1]);
  struct Case {
    void (*op)(SbPList &);
    int length;
  } cases[] = {
      {[](SbPList &p) { p.truncate(10); }, 2}, {[](SbPList &p) { p.truncate(-1); }, 0},
      {[](SbPList &p) { p.remove(-1); }, 2},   {[](SbPList &p) { p.remove(2); }, 2},
      {[](SbPList &p) { p.remove(1); }, 1},
  };
  for (const Case &c : cases) {
    // Each operation gets its own copy of the two-item list, so the cases do not affect each
    // other.
    SbPList copy(l);
    c.op(copy);
    EXPECT_EQ(copy.getLength(), c.length);
    EXPECT_EQ(copy.get(-1), nullptr);
    // Unlike operator[], get returns null past the end and leaves the length alone; the append
    // below relies on that.
    EXPECT_EQ(copy.get(copy.getLength()), nullptr);
    // An append after the odd index shows that the length is still consistent: the new pointer
    // must land in the last slot.
    copy.append(&x[2]);
    EXPECT_EQ(copy.get(copy.getLength() - 1), &x[2]);
    // After truncate(-1) the list was empty, so slot 0 now holds &x[2] instead of &x[0].
    if (c.length > 0) {
      EXPECT_EQ(copy.get(0), &x[0]);
    }
  }
  l.insert(&x[2], -3);
  ASSERT_EQ(l.getLength(), 3);
  EXPECT_EQ(l[0], &x[2]);
  EXPECT_EQ(l[1], &x[0]);
}

namespace {
// Callback for applyToAll: data is the std::string to extend, and each entry adds "key=value;"
// with the pointer value printed as a number.
void collect(SbDictKey key, void *value, void *data) {
  auto *out = static_cast<std::string *>(data);
  *out += std::to_string(key) + "=" + std::to_string(reinterpret_cast<uintptr_t>(value)) + ";";
}
}  // namespace

TEST(SbDict, EnterFindRemove) {
  SbDict d;
  void *v;
  // The values are plain numbers cast to pointers; the test compares them and never follows them.
  EXPECT_TRUE(d.enter(5, reinterpret_cast<void *>(50)));
  EXPECT_FALSE(d.enter(5, reinterpret_cast<void *>(55))) << "existing key: FALSE, value replaced";
  ASSERT_TRUE(d.find(5, v));
  EXPECT_EQ(v, reinterpret_cast<void *>(55));

  // 256 % 251 is 5, so both keys sit in one chain and must be told apart by the full key.
  EXPECT_TRUE(d.enter(5 + 251, reinterpret_cast<void *>(7)));  // same bucket
  ASSERT_TRUE(d.find(5 + 251, v));
  EXPECT_EQ(v, reinterpret_cast<void *>(7));
  ASSERT_TRUE(d.find(5, v));

  // Keys wider than 32 bits (addresses) stay distinct.
  SbDictKey wide = (SbDictKey{1} << 40) + 5;
  // Cut to 32 bits this key would be 5, and enter would return FALSE for an existing key.
  EXPECT_TRUE(d.enter(wide, reinterpret_cast<void *>(9)));
  ASSERT_TRUE(d.find(wide, v));
  EXPECT_EQ(v, reinterpret_cast<void *>(9));

  std::string order;
  d.applyToAll(collect, &order);
  // Keys 5 and 256 share a chain and must come out in the order they were entered. The wide key
  // falls in bucket 118, so it cannot come between them, but its place in the text is left open.
  EXPECT_NE(order.find("5=55;256=7;"), std::string::npos) << order;

  SbPList keys, values;
  // The null put in beforehand must be gone afterwards: makePList replaces the contents, giving 3
  // keys and not 4.
  keys.append(nullptr);
  d.makePList(keys, values);
  EXPECT_EQ(keys.getLength(), 3);
  EXPECT_EQ(values.getLength(), 3);

  EXPECT_TRUE(d.remove(5));
  EXPECT_FALSE(d.remove(5));
  EXPECT_FALSE(d.find(5, v));
  // A failed find also sets the output to null, so no old value is left in it.
  EXPECT_EQ(v, nullptr);
  EXPECT_TRUE(d.find(5 + 251, v));
  d.clear();
  EXPECT_FALSE(d.find(5 + 251, v));
}

// A dictionary grows with its entries: keys that would all share one
// bucket of the first table (each 251 apart) end up in short chains, which
// is what keeps entering n keys from taking time growing with n squared.
// The chains are measured by the key-modulo rule of the buckets.
TEST(SbDict, GrowsSoThatChainsStayShort) {
  SbDict d;
  EXPECT_EQ(d.getNumBuckets(), 251);
  const int n = 200000;
  // The keys 7, 258, 509 and so on all leave 7 modulo 251. The values start at 1, so none of them
  // is null.
  for (int i = 0; i < n; i++)
    ASSERT_TRUE(d.enter(SbDictKey(7) + SbDictKey(251) * SbDictKey(i), reinterpret_cast<void *>(uintptr_t(i) + 1)));
  EXPECT_EQ(d.getNumEntries(), n);
  const int buckets = d.getNumBuckets();
  EXPECT_GE(buckets, n / 2);
  std::vector<int> chain(size_t(buckets), 0);
  // This recomputes the buckets from the keys instead of asking the dictionary, so it has to
  // follow any change to the bucket rule.
  for (int i = 0; i < n; i++) chain[(SbDictKey(7) + SbDictKey(251) * SbDictKey(i)) % SbDictKey(buckets)]++;
  EXPECT_LE(*std::max_element(chain.begin(), chain.end()), 4) << "the longest chain";

  void *v;
  // A step of 997 samples 201 keys spread over the whole range.
  for (int i = 0; i < n; i += 997) {
    ASSERT_TRUE(d.find(SbDictKey(7) + SbDictKey(251) * SbDictKey(i), v));
    EXPECT_EQ(v, reinterpret_cast<void *>(uintptr_t(i) + 1));
  }
  EXPECT_FALSE(d.find(8, v));
  // Every entry is still visited once, and removal and clearing work.
  int visited = 0;
  // A lambda without captures converts to the plain function pointer, so the counter travels
  // through the data argument.
  d.applyToAll([](SbDictKey, void *, void *data) { (*static_cast<int *>(data))++; }, &visited);
  EXPECT_EQ(visited, n);
  EXPECT_TRUE(d.remove(7));
  EXPECT_FALSE(d.find(7, v));
  EXPECT_EQ(d.getNumEntries(), n - 1);
  d.clear();
  EXPECT_EQ(d.getNumEntries(), 0);
  EXPECT_FALSE(d.find(7 + 251, v));
  // TRUE means that the key is new again after clear, and a null value is accepted.
  EXPECT_TRUE(d.enter(7, nullptr));
}

TEST(SbTime, FromDouble) {
  // Seconds are rounded down and microseconds stay from 0 to 999999, so -1.5 is -2 s plus 500000.
  // A tenth of a microsecond is dropped.
  struct Case {
    double t;
    int64_t sec;
    long usec;
  } cases[] = {
      {-1.5, -2, 500000}, {2.25, 2, 250000}, {0.0, 0, 0}, {-3.0, -3, 0}, {1e-7, 0, 0},
  };
  for (const Case &c : cases) {
    SbTime t(c.t);
    EXPECT_EQ(t.getSeconds(), c.sec) << c.t;
    EXPECT_EQ(t.getMicroseconds(), c.usec) << c.t;
  }
}

TEST(SbTime, Arithmetic) {
  // The sum 1.4 + 0.7 has 1100000 microseconds, so one second is carried: 2 and 100000. The
  // difference 0.5 - 0.7 borrows one: -1 and 800000, which reads back as -0.2.
  struct Case {
    SbTime a, b;
    char op;
    int64_t sec;
    long usec;
    double value;
  } cases[] = {
      {SbTime(1, 400000), SbTime(0, 700000), '+', 2, 100000, 2.1},
      {SbTime(1, 500000), SbTime(0, 700000), '-', 0, 800000, 0.8},
      // negative differences are normalised: seconds rounded down
      {SbTime(0, 500000), SbTime(0, 700000), '-', -1, 800000, -0.2},
      {SbTime(0, 0), SbTime(2, 250000), '-', -3, 750000, -2.25},
  };
  for (const Case &c : cases) {
    SbTime r = (c.op == '+') ? c.a + c.b : c.a - c.b;
    EXPECT_EQ(r.getSeconds(), c.sec);
    EXPECT_EQ(r.getMicroseconds(), c.usec);
    EXPECT_NEAR(r.getValue(), c.value, 1e-9);
  }
  // Comparisons order negative differences correctly.
  EXPECT_LT(SbTime(0, 500000) - SbTime(0, 700000), SbTime::zero());
  EXPECT_GT(SbTime(0, 700000) - SbTime(0, 500000), SbTime::zero());
  // These are (-1, 800000) and (-1, 900000): the seconds are equal and the microseconds decide.
  EXPECT_LT(SbTime(-0.2), SbTime(-0.1));
  EXPECT_NEAR((SbTime(1.5) * 2.0).getValue(), 3.0, 1e-9);
  EXPECT_NEAR((SbTime(3.0) / 4.0).getValue(), 0.75, 1e-9);
}

// Sums and differences past the 64-bit seconds saturate: "never" plus an
// interval (an alarm set far from now) stays the latest time.
TEST(SbTime, ArithmeticSaturatesInsteadOfOverflowing) {
  const SbTime never = SbTime::maxTime();
  const SbTime earliest(-1e30);
  // The results are computed while the table is built. The 1999999 microseconds would carry a
  // second past INT64_MAX, so that case must saturate too. The last row carries downwards: -5 s
  // and -1.5 s make -6.5, stored as -7 and 500000.
  struct Case {
    SbTime got, want;
  } cases[] = {
      {never + SbTime(1.0), never},
      {never + never, never},
      {SbTime::getTimeOfDay() + never, never},
      {SbTime(int64_t{INT64_MAX}, 1999999), never},
      {earliest - SbTime(5.0), earliest},
      {earliest + earliest, earliest},
      {SbTime(1.0) - earliest, never},
      {-earliest, SbTime(int64_t{INT64_MAX}, 0)},
      {earliest - never, earliest},
      {never - never, SbTime::zero()},
      {SbTime(int64_t{-5}, -1500000), SbTime(-6.5)},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.got.getSeconds(), c.want.getSeconds());
    EXPECT_EQ(c.got.getMicroseconds(), c.want.getMicroseconds());
  }
  // The lowest value is one above INT64_MIN, so that negating it gives INT64_MAX and fits.
  EXPECT_EQ(earliest.getSeconds(), INT64_MIN + 1);
  EXPECT_FALSE(earliest.format("%S").getLength() == 0);
  (void)never.getMsecValue();
  (void)earliest.getMsecValue();
}

TEST(SbTime, Format) {
  // Capital letters print the total in that unit, small ones the padded remainder: 3725.5 s is 1
  // hour, 02 minutes, 05 seconds and 500 ms. A negative time carries its sign on the total, so -90
  // gives "-1 30". Unknown letters are kept with their percent sign, and a lone one at the end is
  // dropped.
  struct Case {
    double t;
    const char *fmt;
    const char *out;
  } cases[] = {
      {3725.5, "%H:%m:%s.%i", "1:02:05.500"},
      {3725.5, "%D %h", "0 01"},
      {-90, "%M %s", "-1 30"},
      {0, "100%%", "100%"},
      {0, "%q", "%q"},
      {1.25, "%S.%i", "1.250"},
      {1.0000015, "%U %u", "1000001 000001"},
      {90061, "%D %h:%m:%s", "1 01:01:01"},
      {-1.5, "%I", "-1500"},
      {5, "end%", "end"},
  };
  for (const Case &c : cases) EXPECT_STREQ(SbTime(c.t).format(c.fmt).getString(), c.out) << c.fmt;

  // Expansion stops once the result holds 193 characters.
  std::string longFmt(300, 'x');
  EXPECT_EQ(SbTime(0.0).format(longFmt.c_str()).getLength(), 193);
}

TEST(SbTime, TimeOfDayAndDate) {
  SbTime before = SbTime::getTimeOfDay();
  SbTime after;
  after.setToTimeOfDay();
  // Equality is allowed because both readings can fall in the same microsecond.
  EXPECT_LE(before, after);
  EXPECT_GT(before.getSeconds(), 1000000000);
  EXPECT_GE(before.getMicroseconds(), 0);
  EXPECT_LT(before.getMicroseconds(), 1000000);
  // 40000000 seconds is about 463 days after the start of 1970, in April 1971, far enough from New
  // Year that no time zone changes the year.
  EXPECT_STREQ(SbTime(40000000.0).formatDate("%Y").getString(), "1971");
}
