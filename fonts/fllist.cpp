// Listing the PostScript font names of a context and the sizes of a name.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "flint.h"

namespace {

enum { kNameMax = 512 };

// Source bits are tested by overlap: an entry with source 3 is listed under mask 1, 2 or 0, while
// one with source 1 is left out under mask 2.
bool visibleForListing(const FLcontext *ctx, const fontentry *e) {
  return ctx->sourceMask == 0 || (ctx->sourceMask & e->source) != 0;
}

bool makeSorted(FLcontext *ctx) {
  if (ctx->sorted) return true;
  int n = 0;
  for (int b = 0; b < FL_BUCKETS; b++)
    for (fontentry *e = ctx->names[b]; e; e = e->next) n++;
  // An empty table still asks for one element, because malloc(0) may return null and would then
  // look like a failure.
  fontentry **arr = static_cast<fontentry **>(malloc(sizeof(fontentry *) * (n > 0 ? n : 1)));
  if (!arr) {
    fprintf(stderr, "Unable to allocate memory for a font list.\n");
    return false;
  }
  // This walk must meet the same entries as the counting walk above, so nothing between them may
  // change the table.
  int i = 0;
  for (int b = 0; b < FL_BUCKETS; b++)
    for (fontentry *e = ctx->names[b]; e; e = e->next) arr[i++] = e;
  // qsort passes pointers to the array elements, hence the extra level of indirection. Sorting
  // also puts equal names side by side, which walkNames needs to drop duplicates.
  qsort(arr, n, sizeof(fontentry *), [](const void *a, const void *b) {
    return strcmp((*static_cast<fontentry *const *>(a))->name, (*static_cast<fontentry *const *>(b))->name);
  });
  ctx->sorted = arr;
  ctx->nsorted = n;
  return true;
}

// Calls fn with every name to report, in order, until it returns false.
template <typename Fn>
void walkNames(FLcontext *ctx, Fn fn) {
  // Holds the last reported name, not the last one seen. A hidden entry therefore does not
  // suppress a visible entry with the same name that follows it.
  const char *last = nullptr;
  for (int i = 0; i < ctx->nsorted; i++) {
    fontentry *e = ctx->sorted[i];
    if (!visibleForListing(ctx, e) || !e->psNamed) continue;
    if (last && strcmp(last, e->name) == 0) continue;
    last = e->name;
    if (!fn(e->name)) return;
  }
}

// The sizes of the name in every pass of the size search.
bool sizesOf(const char *name, std::vector<int> &out) {
  // Names of up to 511 characters pass, which leaves room for the terminator in the copy below.
  if (strlen(name) >= kNameMax) {
    fprintf(stderr, "Font name is too long.  It has more than %d characters.\n", kNameMax);
    return false;
  }
  FLcontext *ctx = __fl_currentContext;
  // With a mask of 5 there is one pass under 5. With 0 there are two, under 2 and then 1, and
  // their sizes are appended to out in that order without merging.
  int passes[2] = {ctx->sourceMask, 0};
  int npasses = 1;
  if (ctx->sourceMask == 0) {
    passes[0] = 2;
    passes[1] = 1;
    npasses = 2;
  }
  for (int p = 0; p < npasses; p++) {
    __fl_setWorkingMask(passes[p]);
    char copy[kNameMax];
    strcpy(copy, name);
    __fl_resolveAlias(copy, sizeof copy);
    fontentry *e = __fl_findEntry(copy);
    // A name that begins with '-' gets no second try. For other names the alternative may itself
    // be an alias, so it is resolved before the second search.
    if (!e && name[0] != '-') {
      if (const char *alt = __fl_alternativeName(name)) {
        strcpy(copy, alt);
        __fl_resolveAlias(copy, sizeof copy);
        e = __fl_findEntry(copy);
      }
    }
    if (e)
      for (sizeentry *s = e->sizes; s; s = s->next) out.push_back(s->size);
  }
  return true;
}

}  // namespace

extern "C" void flEnumerateFonts(void (*callback)(char *name)) {
  if (!__fl_checkContext()) return;
  FLcontext *ctx = __fl_currentContext;
  if (!makeSorted(ctx)) return;
  walkNames(ctx, [&](char *name) {
    // The callback receives the entry's own string, not a copy. It must not change or free it, as
    // hashing and sort order rest on that text.
    callback(name);
    return true;
  });
}

extern "C" char **flListFonts(int32_t maxcount, int32_t *count) {
  if (count) *count = 0;
  if (!__fl_checkContext() || maxcount <= 0) return nullptr;
  FLcontext *ctx = __fl_currentContext;
  if (!makeSorted(ctx)) return nullptr;
  int n = 0;
  // Counts up to the limit. With three names and maxcount 2, the second call makes n equal 2,
  // returns false and ends the walk.
  walkNames(ctx, [&](char *) { return ++n < maxcount; });
  if (n == 0) return nullptr;
  char **list = static_cast<char **>(calloc(n, sizeof(char *)));
  if (!list) {
    fprintf(stderr, "Unable to allocate memory for a font list.\n");
    return nullptr;
  }
  int copied = 0;
  bool failed = false;
  walkNames(ctx, [&](char *name) {
    list[copied] = __fl_strdup(name);
    if (!list[copied]) {
      failed = true;
      return false;
    }
    // Counts a string after its copy has succeeded, so on failure the cleanup below frees exactly
    // the finished copies.
    return ++copied < n;
  });
  // The handout is pushed only if all copies were made; until that succeeds the list belongs to
  // this function.
  if (failed || !__fl_pushHandout(FL_HANDOUT_NAMES, copied, list, 0)) {
    fprintf(stderr, "Unable to allocate memory for a font list.\n");
    for (int i = 0; i < copied; i++) free(list[i]);
    free(list);
    return nullptr;
  }
  if (count) *count = copied;
  return list;
}

extern "C" void flFreeFontNames(char **list) {
  FLhandout *h =
      __fl_claimHandout(FL_HANDOUT_NAMES, list, "The specified font list does not exist in the current context.\n");
  // The list is untouched until the claim succeeds, so an unknown or already freed pointer is not
  // dereferenced here.
  if (!h) return;
  for (int i = 0; i < h->count; i++) free(list[i]);
  free(list);
  free(h);
}

extern "C" void flEnumerateSizes(const char *name, void (*callback)(float size)) {
  if (!__fl_checkContext() || !name) return;
  // Sizes are gathered before the first callback, so a callback that alters the name table cannot
  // upset the walk over it.
  std::vector<int> sizes;
  if (!sizesOf(name, sizes)) return;
  for (int s : sizes) callback(static_cast<float>(s));
}

extern "C" float *flListSizes(const char *name, int32_t *count) {
  if (count) *count = 0;
  if (!__fl_checkContext() || !name) return nullptr;
  std::vector<int> sizes;
  // A name without sizes gives null and a count of 0, the same result as a failure.
  if (!sizesOf(name, sizes) || sizes.empty()) return nullptr;
  float *list = static_cast<float *>(malloc(sizeof(float) * sizes.size()));
  if (!list) {
    fprintf(stderr, "Unable to allocate memory for a list of font sizes.\n");
    return nullptr;
  }
  for (size_t i = 0; i < sizes.size(); i++) list[i] = static_cast<float>(sizes[i]);
  if (!__fl_pushHandout(FL_HANDOUT_SIZES, static_cast<int>(sizes.size()), list, 0)) {
    fprintf(stderr, "Unable to allocate memory for a list of font sizes.\n");
    free(list);
    return nullptr;
  }
  if (count) *count = static_cast<int32_t>(sizes.size());
  return list;
}

// The sizes form a single block, so unlike a name list there are no elements to free first.
extern "C" void flFreeFontSizes(float *list) {
  FLhandout *h = __fl_claimHandout(FL_HANDOUT_SIZES, list,
                                   "The specified list of font sizes does not exist in the current context.\n");
  if (!h) return;
  free(list);
  free(h);
}
