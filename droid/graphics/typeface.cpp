/*
 * Checks font bytes, wraps them in HarfBuzz faces, groups the faces into families by weight, and
 * builds typefaces that pair a requested weight and slant with the nearest loaded face. Data runs
 * from a reader through validSfnt and FontFace::fromBytes into a family kept in a mutex-guarded
 * registry, and makeTypeface then picks from that family. Typeface::initialize has to succeed
 * before styles or names can resolve to the default family; until then those calls throw. A
 * separate list of system fallback fonts loads once, normally on a worker, and is published
 * through an atomic flag. Character coverage is cached per font data, so instances of one font
 * share it.
 */
#include "droid/graphics/typeface.h"

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "droid/content/assets.h"
#include "droid/content/concurrent.h"
#include "droid/graphics/geometry.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"

namespace droid {

namespace gfx {
void installTextServices();  // text_shape.cpp
}

// These five stay null until initialize() assigns them, which is why defaultFromStyle tests them
// before use.
std::shared_ptr<Typeface> Typeface::DEFAULT;
std::shared_ptr<Typeface> Typeface::DEFAULT_BOLD;
std::shared_ptr<Typeface> Typeface::SANS_SERIF;
std::shared_ptr<Typeface> Typeface::SERIF;
std::shared_ptr<Typeface> Typeface::MONOSPACE;

namespace gfx {

namespace {

// Numbering starts at 1, so the zero a FontFace holds before its factory fills it in is not a real
// id. The atomic lets threads build faces at once without a lock.
std::atomic<uint64_t> gNextFaceId{1};

}  // namespace
// Reads big-endian, as font files store numbers: bytes 00 01 00 00 give 0x00010000. The caller
// must already know that four bytes are there.
static uint32_t be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
static uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
namespace {

// Packs like be32, so a tag read from the file compares directly: 'head' gives 0x68656164. Going
// through uint8_t keeps a negative char from spreading its sign bits into the higher bytes.
constexpr uint32_t tag(char a, char b, char c, char d) {
  return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
         uint32_t(uint8_t(d));
}

// HarfBuzz takes any bytes, so the font's table directory is checked here:
// every table inside the data, and the tables that shaping and metrics need
// present and sane.
bool validSfnt(const uint8_t* d, size_t n, size_t off, int depth) {
  // Testing off > n first keeps the unsigned n - off from wrapping round to a huge value.
  if (off > n || n - off < 12) return false;
  uint32_t version = be32(d + off);
  if (version == tag('t', 't', 'c', 'f')) {
    // Depth stops a collection that points to another collection, so the recursion goes one level
    // at most.
    if (depth > 0 || n - off < 16) return false;
    if (be32(d + off + 8) < 1) return false;
    // Follows the first font's offset only, which is the face that fromBytes opens with index 0.
    return validSfnt(d, n, be32(d + off + 12), depth + 1);
  }
  if (version != 0x00010000 && version != tag('O', 'T', 'T', 'O') &&
      version != tag('t', 'r', 'u', 'e')) {
    return false;
  }
  uint32_t count = be16(d + off + 4);
  // The sum is done in 64 bits so it cannot wrap. With 20 tables the header and directory need 12
  // + 320 = 332 bytes after off.
  if (uint64_t(off) + 12 + 16ull * count > n) return false;
  bool head = false, maxp = false, cmap = false, hhea = false;
  for (uint32_t i = 0; i < count; i++) {
    const uint8_t* r = d + off + 12 + 16 * i;
    uint32_t t = be32(r);
    // Both values are widened to 64 bits before they are added, otherwise a large offset plus a
    // large length could wrap and pass the test. Offsets count from the start of the data, not
    // from off, also inside a collection.
    uint64_t o = be32(r + 8), len = be32(r + 12);
    if (o + len > n) return false;
    const uint8_t* tb = d + o;
    if (t == tag('h', 'e', 'a', 'd')) {
      // The length test comes first because the reads at 12 and 18 rely on it.
      if (len < 54 || be32(tb + 12) != 0x5F0F3CF5) return false;
      uint16_t upem = be16(tb + 18);
      if (upem < 16 || upem > 16384) return false;
      head = true;
    } else if (t == tag('m', 'a', 'x', 'p')) {
      if (len < 6 || be16(tb + 4) == 0) return false;
      maxp = true;
    } else if (t == tag('c', 'm', 'a', 'p')) {
      if (len < 4) return false;
      cmap = true;
    } else if (t == tag('h', 'h', 'e', 'a')) {
      if (len < 36) return false;
      hhea = true;
    }
  }
  return head && maxp && cmap && hhea;
}

// HarfBuzz calls this when the last reference to the blob goes, so the bytes live as long as any
// face built on them.
void destroyBytes(void* user) { delete static_cast<std::vector<uint8_t>*>(user); }

// Holds a reference to one table for the length of a scope; data must not be used after that. A
// table the font lacks comes back as an empty blob, so readers test size before touching data.
struct TableBytes {
  hb_blob_t* blob;
  const uint8_t* data;
  unsigned size;
  TableBytes(hb_face_t* face, uint32_t t) : blob(hb_face_reference_table(face, t)) {
    data = reinterpret_cast<const uint8_t*>(hb_blob_get_data(blob, &size));
  }
  ~TableBytes() { hb_blob_destroy(blob); }
};

// Outline capture into design-unit paths (y up, as HarfBuzz gives them).
void moveToCb(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  // In all five callbacks data is the PathData that outline() hands to hb_font_get_glyph_shape.
  static_cast<PathData*>(data)->moveTo(x, y);
}
void lineToCb(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  static_cast<PathData*>(data)->lineTo(x, y);
}
void quadToCb(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x, float y,
              void*) {
  static_cast<PathData*>(data)->quadTo(cx, cy, x, y);
}
void cubicToCb(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x,
               float c2y, float x, float y, void*) {
  static_cast<PathData*>(data)->cubicTo(c1x, c1y, c2x, c2y, x, y);
}
void closeCb(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) {
  static_cast<PathData*>(data)->close();
}

// The function-local static is built once even when threads race here, and making it immutable
// lets all faces share it.
hb_draw_funcs_t* drawFuncs() {
  static hb_draw_funcs_t* funcs = [] {
    hb_draw_funcs_t* f = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(f, moveToCb, nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(f, lineToCb, nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(f, quadToCb, nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(f, cubicToCb, nullptr, nullptr);
    hb_draw_funcs_set_close_path_func(f, closeCb, nullptr, nullptr);
    hb_draw_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

}  // namespace

// Both ends are included, and a range with first above last adds nothing. The index holds a page's
// position plus one, so zero can mean "no page". Code point 0x41 goes to index slot 0, word 1, bit
// 1.
void Coverage::add(uint32_t first, uint32_t last) {
  last = std::min<uint32_t>(last, 0x10FFFF);
  for (uint32_t cp = first; cp <= last; cp++) {
    uint32_t p = cp >> 8;
    if (index_[p] == 0) {
      if (pages_.size() >= 0xFFFF) return;
      pages_.push_back({0, 0, 0, 0});
      index_[p] = static_cast<uint16_t>(pages_.size());
    }
    // Taken only after the push_back above, which may move the pages and would leave an earlier
    // reference dangling.
    auto& page = pages_[index_[p] - 1];
    if ((cp & 255) == 0 && last - cp >= 255) {  // a whole page at once
      page = {~0ull, ~0ull, ~0ull, ~0ull};
      // Together with the loop's own increment this lands on the next page: 0x100..0x2FF takes two
      // passes instead of 512.
      cp += 255;
      continue;
    }
    page[(cp >> 6) & 3] |= 1ull << (cp & 63);
  }
}

// Drops this face's own references only. Instances hold references of their own, so the shared
// bytes outlive the face they were made from.
FontFace::~FontFace() {
  hb_font_destroy(font_);
  hb_face_destroy(face_);
  hb_blob_destroy(blob_);
}

std::shared_ptr<FontFace> FontFace::fromBytes(std::vector<uint8_t> bytes, const std::string& name) {
  if (!validSfnt(bytes.data(), bytes.size(), 0, 0)) {
    throw RuntimeException("Fonte inválida: " + name);
  }
  // The blob reads the vector's storage in place, so the vector moves to the heap, where it can
  // outlive this call.
  auto* owned = new std::vector<uint8_t>(std::move(bytes));
  hb_blob_t* blob = hb_blob_create_or_fail(reinterpret_cast<const char*>(owned->data()),
                                           static_cast<unsigned>(owned->size()),
                                           HB_MEMORY_MODE_READONLY, owned, destroyBytes);
  if (!blob) {
    delete owned;
    throw RuntimeException("Fonte inválida: " + name);
  }
  hb_face_t* face = hb_face_create(blob, 0);
  // Creation reports failure through the shared empty face rather than null. A font with no glyphs
  // is turned away as well.
  if (face == hb_face_get_empty() || hb_face_get_glyph_count(face) == 0) {
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    throw RuntimeException("Fonte inválida: " + name);
  }
  hb_face_make_immutable(face);
  // The constructor is private, so std::make_shared could not reach it.
  std::shared_ptr<FontFace> f(new FontFace());
  f->blob_ = blob;
  f->face_ = face;
  // A new HarfBuzz font takes the face's units per em as its scale, so metrics and outlines come
  // out in design units.
  f->font_ = hb_font_create(face);
  hb_ot_font_set_funcs(f->font_);
  f->uid_ = gNextFaceId++;
  f->dataId_ = f->uid_;
  f->readMetrics();
  hb_font_make_immutable(f->font_);
  return f;
}

// Shares the blob and face and makes only a new font, so an instance costs no copy of the bytes.
// It starts from the face, not from this font's settings: calling it on another instance gives the
// same result, with the other axes at their defaults.
std::shared_ptr<FontFace> FontFace::instance(float weight) const {
  std::shared_ptr<FontFace> f(new FontFace());
  f->blob_ = hb_blob_reference(blob_);
  f->face_ = hb_face_reference(face_);
  f->font_ = hb_font_create(face_);
  hb_ot_font_set_funcs(f->font_);
  hb_variation_t v{HB_TAG('w', 'g', 'h', 't'), weight};
  // Has to come before readMetrics, whose values may vary with weight, and before the font is made
  // immutable, after which HarfBuzz ignores changes.
  hb_font_set_variations(f->font_, &v, 1);
  f->uid_ = gNextFaceId++;
  // Keeping the source's data id lets coverageOf find the coverage already computed for these
  // bytes.
  f->dataId_ = dataId_;
  f->readMetrics();
  hb_font_make_immutable(f->font_);
  return f;
}

bool FontFace::variable() const { return hb_ot_var_has_data(face_); }

// Leaves min and max untouched when it returns false.
bool FontFace::weightAxis(float& min, float& max) const {
  hb_ot_var_axis_info_t info;
  if (!hb_ot_var_find_axis_info(face_, HB_TAG('w', 'g', 'h', 't'), &info)) return false;
  min = info.min_value;
  max = info.max_value;
  return true;
}

// Needs face_ and font_ set. A metric the font does not supply keeps its zero default.
void FontFace::readMetrics() {
  upem_ = static_cast<int>(hb_face_get_upem(face_));
  hb_position_t v = 0;
  if (hb_ot_metrics_get_position(font_, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &v)) ascent_ = v;
  // The font gives the descender as a negative height below the baseline; -500 is stored as 500.
  if (hb_ot_metrics_get_position(font_, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &v)) descent_ = -v;
  if (hb_ot_metrics_get_position(font_, HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP, &v)) lineGap_ = v;
  if (hb_ot_metrics_get_position(font_, HB_OT_METRICS_TAG_UNDERLINE_OFFSET, &v)) underlinePos_ = v;
  if (hb_ot_metrics_get_position(font_, HB_OT_METRICS_TAG_UNDERLINE_SIZE, &v)) {
    underlineThickness_ = v;
  }
  TableBytes head(face_, HB_TAG('h', 'e', 'a', 'd'));
  bool macItalic = false;
  if (head.size >= 54) {
    int16_t yMin = static_cast<int16_t>(be16(head.data + 38));
    int16_t yMax = static_cast<int16_t>(be16(head.data + 42));
    // Turning the axis from y up to y down swaps the two edges: yMin -555 and yMax 2163 give a top
    // of -2163 and a bottom of 555.
    y0_ = -yMax;
    y1_ = -yMin;
    macItalic = (be16(head.data + 44) & 2) != 0;
  }
  TableBytes os2(face_, HB_TAG('O', 'S', '/', '2'));
  // 64 bytes cover the last field read, two bytes at offset 62.
  if (os2.size >= 64) {
    // This is the file's own weight class, so an instance at 700 may still report 400; the family
    // entry carries the weight it was made for.
    weightClass_ = be16(os2.data + 4);
    uint16_t sel = be16(os2.data + 62);
    // Bit 0 marks italic and bit 9 oblique; either counts as italic here.
    italic_ = (sel & 1) != 0 || (sel & 0x200) != 0;
  } else {
    // Zero tells callers that the weight is unknown, and they take 400 instead.
    weightClass_ = 0;
    italic_ = macItalic;
  }
}

PathData FontFace::outline(uint32_t glyph) const {
  {
    std::lock_guard<std::mutex> lock(outlineMutex_);
    auto it = outlines_.find(glyph);
    if (it != outlines_.end()) return it->second;
  }
  PathData path;
  // Drawn with the mutex released, so a slow glyph does not hold up lookups of others.
  hb_font_get_glyph_shape(font_, glyph, drawFuncs(), &path);
  std::lock_guard<std::mutex> lock(outlineMutex_);
  // Two threads may draw the same glyph at once; emplace keeps the first result and both return
  // that one.
  return outlines_.emplace(glyph, path).first->second;
}

namespace {

struct CoverageCache {
  std::mutex mutex;
  std::map<uint64_t, std::shared_ptr<const Coverage>> byId;
};

CoverageCache& coverageCache() {
  static auto* c = new CoverageCache();  // outlives late users at exit
  return *c;
}

std::shared_ptr<const Coverage> computeCoverage(const FontFace& face) {
  auto cov = std::make_shared<Coverage>();
  hb_set_t* set = hb_set_create();
  hb_face_collect_unicodes(face.face(), set);
  // Starting from the invalid value makes hb_set_next_range begin at the first range; each call
  // then goes on from last.
  hb_codepoint_t first = HB_SET_VALUE_INVALID, last = HB_SET_VALUE_INVALID;
  while (hb_set_next_range(set, &first, &last)) cov->add(first, last);
  hb_set_destroy(set);
  return cov;
}

}  // namespace

std::shared_ptr<const Coverage> coverageOf(const FontFace& face) {
  CoverageCache& c = coverageCache();
  // Held through the computation, so a second thread asking for the same data waits for the result
  // instead of repeating the work.
  std::lock_guard<std::mutex> lock(c.mutex);
  auto it = c.byId.find(face.dataId());
  if (it != c.byId.end()) return it->second;
  auto cov = computeCoverage(face);
  c.byId.emplace(face.dataId(), cov);
  return cov;
}

// ---- System fallback fonts ----

namespace {

// The mutex guards everything but ready. The faces are written before ready is set and can be read
// without the lock afterwards.
struct FallbackState {
  std::mutex mutex;
  bool loaded = false;
  // Set at exit: no load starts any more.
  bool exiting = false;
  std::atomic<bool> ready{false};
  bool overridden = false;
  std::vector<std::string> paths;
  std::vector<FallbackFace> faces;
};

FallbackState& fallbackState() {
  static auto* s = new FallbackState();  // a background load may still run at exit
  return *s;
}

// The caller holds s.mutex. If exiting is set, loaded and ready stay false and the list stays
// empty.
void loadFallbacksLocked(FallbackState& s) {
  if (s.exiting) return;
  // Set before any file is read, so the load is attempted once, even if it yields no face.
  s.loaded = true;
  std::vector<std::string> paths = s.overridden ? s.paths : detail::defaultFallbackFonts();
  for (const auto& path : paths) {
    std::vector<uint8_t> bytes;
    // A font that is not installed is passed over without a log line; the rest keep their order.
    if (!readFile(path, bytes)) continue;
    // With no slash in the path, npos + 1 wraps to 0 and the whole path is the name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    try {
      auto face = FontFace::fromBytes(std::move(bytes), name);
      auto cov = coverageOf(*face);
      // A font that cannot be used throws before this point, so every entry has both a face and
      // its coverage.
      s.faces.push_back({std::move(face), std::move(cov)});
    } catch (const std::exception& e) {
      Log::w("Typeface", "fonte do sistema ignorada: " + name + ": " + e.what());
    }
  }
  // The release store pairs with the acquire load in fallbackFaces: a thread that sees true also
  // sees the finished list.
  s.ready.store(true, std::memory_order_release);
}

}  // namespace

const std::vector<FallbackFace>& fallbackFaces() {
  FallbackState& s = fallbackState();
  if (!s.ready.load(std::memory_order_acquire)) {
    // A caller that arrives during the load blocks here until it ends, then finds loaded set and
    // skips a second one.
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.loaded) loadFallbacksLocked(s);
  }
  return s.faces;
}

void startFallbackLoad() {
  FallbackState& s = fallbackState();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.loaded) return;
  }
  // HarfBuzz frees its OpenType font functions at exit, from a handler it
  // registers when it first makes them; a load still running on the worker
  // then would build fonts on freed functions. Making them here, before the
  // worker starts, and registering our own handler after theirs puts ours
  // first at exit: it waits for a load under way and lets no later one start.
  static std::once_flag ordered;
  std::call_once(ordered, [] {
    hb_font_t* probe = hb_font_create(hb_face_get_empty());
    hb_ot_font_set_funcs(probe);
    hb_font_destroy(probe);
    std::atexit([] {
      FallbackState& state = fallbackState();
      std::lock_guard<std::mutex> lock(state.mutex);
      state.exiting = true;
    });
  });
  // If the worker cannot be started, nothing is lost but time: the first call to fallbackFaces
  // does the load itself.
  try {
    Executor worker("fontes", 0);
    worker.execute([] { fallbackFaces(); });
    worker.shutdown();
  } catch (const std::exception& e) {
    Log::w("Typeface", std::string("carga das fontes do sistema adiada: ") + e.what());
  }
}

}  // namespace gfx

namespace detail {

std::vector<std::string> defaultFallbackFonts() {
  const std::string noto = "/usr/share/fonts/truetype/noto/";
  return {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      noto + "NotoSans-Regular.ttf",
      noto + "NotoSansSymbols2-Regular.ttf",
      noto + "NotoSansSymbols-Regular.ttf",
      "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf",
      "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
      noto + "NotoSansArabic-Regular.ttf",
      noto + "NotoSansHebrew-Regular.ttf",
      noto + "NotoSansDevanagari-Regular.ttf",
      noto + "NotoSansBengali-Regular.ttf",
      noto + "NotoSansTamil-Regular.ttf",
      noto + "NotoSansThai-Regular.ttf",
      noto + "NotoSansEthiopic-Regular.ttf",
      noto + "NotoSansArmenian-Regular.ttf",
      noto + "NotoSansGeorgian-Regular.ttf",
      noto + "NotoSansCherokee-Regular.ttf",
  };
}

void setFallbackFontsForTesting(std::vector<std::string> paths) {
  gfx::FallbackState& s = gfx::fallbackState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Replaces the system list rather than adding to it, so an empty vector means no fallback fonts.
  // Once a load has begun this has no effect, since loaded is not reset.
  s.overridden = true;
  s.paths = std::move(paths);
}

}  // namespace detail

// ---- Families and typefaces ----

namespace {

using Reader = std::function<bool(const std::string&, std::vector<uint8_t>&)>;

// The lock guards both members. Keys in byPath start with "asset:" or "file:", so the same path
// from the two sources stays two families.
struct Registry {
  std::mutex lock;
  std::shared_ptr<FontFamilyData> roboto;
  std::map<std::string, std::shared_ptr<FontFamilyData>> byPath;
};

Registry& registry() {
  static auto* r = new Registry();
  return *r;
}

const char* kNotInitialized = "Typeface::initialize não foi chamado (fontes Roboto não carregadas)";

// The family must have at least one face; the loaders return null rather than an empty one. The
// typeface keeps the requested weight, while Impl holds the weight of the face chosen.
std::shared_ptr<Typeface> makeTypeface(const std::shared_ptr<FontFamilyData>& family, int weight,
                                       bool italic, int style, const std::string& familyName) {
  auto t = std::make_shared<Typeface>();
  t->style = style;
  t->weight = weight;
  t->familyName = familyName;
  auto impl = std::make_shared<Typeface::Impl>();
  impl->family = family;
  const FontFamilyData::Entry* best = nullptr;
  int bestCost = 0;
  for (const auto& e : family->faces) {
    // Distance counts in hundreds, and a wrong slant costs as much as two steps. Asking for 700
    // italic among upright faces gives 2 for the 700 and 3 for the 600. On a tie the face loaded
    // first wins.
    int cost = (e.weight == weight && e.italic == italic)
                   ? 0
                   : std::abs(weight / 100 - e.weight / 100) + (e.italic != italic ? 2 : 0);
    if (!best || cost < bestCost) {
      best = &e;
      bestCost = cost;
    }
  }
  impl->face = best->face;
  impl->weight = best->weight;
  impl->italic = best->italic;
  // Synthetic bold needs a bold request and a real gap: 700 on a 400 face is thickened, 700 on a
  // 600 face is not.
  impl->fakeBold = weight >= 600 && weight - best->weight >= 200;
  impl->fakeItalic = italic && !best->italic;
  t->impl = std::move(impl);
  return t;
}

// Falls back to the default family for a null typeface or one without a family, and throws if that
// is not loaded yet.
std::shared_ptr<FontFamilyData> familyOf(const std::shared_ptr<Typeface>& t) {
  if (t && t->impl && t->impl->family) return t->impl->family;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.lock);
  if (r.roboto) return r.roboto;
  throw IllegalStateException(kNotInitialized);
}

// Cuts the extension and then the suffix: "fonts/Roboto-variable.ttf" becomes "fonts/Roboto". A
// name without the suffix loses only its extension.
std::string variablePrefix(const std::string& path) {
  std::string p = path;
  size_t dot = p.rfind('.');
  if (dot != std::string::npos) p.erase(dot);
  const std::string suffix = "-variable";
  if (p.size() >= suffix.size() &&
      p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0) {
    p.erase(p.size() - suffix.size());
  }
  return p;
}

// Looks for prefix-100.ttf to prefix-900.ttf and takes those that exist, returning null if there
// are none. A file that exists but is not a usable font throws instead of being skipped.
std::shared_ptr<FontFamilyData> loadInstances(const std::string& prefix, const Reader& reader) {
  auto family = std::make_shared<FontFamilyData>();
  family->name = prefix;
  for (int w = 100; w <= 900; w += 100) {
    std::string path = prefix + "-" + std::to_string(w) + ".ttf";
    std::vector<uint8_t> bytes;
    if (!reader(path, bytes)) continue;
    family->faces.push_back({w, false, gfx::FontFace::fromBytes(std::move(bytes), path)});
  }
  if (family->faces.empty()) return nullptr;
  return family;
}

// A variable font without static instance files: instances on its weight
// axis at every hundred the axis reaches.
std::shared_ptr<FontFamilyData> axisInstances(const gfx::FontFace& face, const std::string& name) {
  float lo = 0, hi = 0;
  if (!face.weightAxis(lo, hi)) return nullptr;
  auto family = std::make_shared<FontFamilyData>();
  family->name = name;
  for (int w = 100; w <= 1000; w += 100) {
    // An axis of 250 to 850 gives the six faces 300 to 800. One that spans no hundred, such as 410
    // to 490, leaves the family empty and the result null.
    if (w < lo || w > hi) continue;
    family->faces.push_back({w, false, face.instance(static_cast<float>(w))});
  }
  if (family->faces.empty()) return nullptr;
  return family;
}

std::shared_ptr<FontFamilyData> singleFace(std::vector<uint8_t> bytes, const std::string& name) {
  auto face = gfx::FontFace::fromBytes(std::move(bytes), name);
  auto family = std::make_shared<FontFamilyData>();
  family->name = name;
  family->weight = face->weightClass() == 0 ? 400 : face->weightClass();
  family->faces.push_back({family->weight, face->italic(), face});
  return family;
}

// Runs before fromBytes has checked the data, so it does its own bounds tests.
bool isVariable(const std::vector<uint8_t>& b) {
  if (b.size() <= 11) return false;
  size_t count = gfx::be16(b.data() + 4);
  // 16 * i + 16 is where entry i's tag ends: 12 bytes of header, i entries of 16 bytes, then 4
  // bytes of tag.
  for (size_t i = 0; i < count && 16 * i + 16 <= b.size(); i++) {
    size_t at = 12 + 16 * i;
    if (at + 4 > b.size()) break;
    if (std::memcmp(b.data() + at, "fvar", 4) == 0) return true;
  }
  return false;
}

std::shared_ptr<Typeface> createFrom(const std::string& key, const std::string& path,
                                     const Reader& reader) {
  gfx::installTextServices();
  Registry& r = registry();
  std::shared_ptr<FontFamilyData> family;
  {
    // The lock covers the lookup but not the reading and parsing. Two threads may therefore load
    // the same key; the later one replaces the entry, and typefaces already made keep their own
    // family alive.
    std::lock_guard<std::mutex> lock(r.lock);
    auto it = r.byPath.find(key);
    if (it != r.byPath.end()) family = it->second;
  }
  if (!family) {
    std::vector<uint8_t> bytes;
    if (!reader(path, bytes)) throw RuntimeException("Font asset not found " + path);
    if (isVariable(bytes)) {
      std::string prefix = variablePrefix(path);
      family = loadInstances(prefix, reader);
      // Parsed even when static instances were found, because the base weight below comes from
      // this file.
      auto face = gfx::FontFace::fromBytes(std::move(bytes), path);
      if (!family) family = axisInstances(*face, prefix);
      if (!family) {
        throw IllegalStateException("Fonte variável sem instâncias estáticas (" + prefix +
                                    "-<peso>.ttf): gere com tools/make-fonts");
      }
      family->weight = face->weightClass() == 0 ? 400 : face->weightClass();
    } else {
      family = singleFace(std::move(bytes), path);
    }
    std::lock_guard<std::mutex> lock(r.lock);
    // Reached only after a successful load, so a failure leaves no entry and a later call tries
    // again.
    r.byPath[key] = family;
  }
  return makeTypeface(family, family->weight, false, family->weight >= 600 ? 1 : 0, path);
}

Reader assetReader(AssetManager& assets) {
  // Holds the manager by reference, so the reader must not outlive it; here readers are used only
  // within the call that makes them.
  return [&assets](const std::string& path, std::vector<uint8_t>& bytes) {
    if (!assets.exists(path)) return false;
    bytes = assets.readAll(path);
    return true;
  };
}

std::string nameOf(const std::shared_ptr<Typeface>& family) {
  return family ? family->familyName : std::string("sans-serif");
}

}  // namespace

void Typeface::initialize(AssetManager& assets) {
  gfx::installTextServices();
  auto family = loadInstances("fonts/Roboto", assetReader(assets));
  // All nine weights are required, so a partial set stops start-up here.
  if (!family || family->faces.size() != 9) {
    throw FileNotFoundException(
        "assets/fonts/Roboto-100..900.ttf ausentes: gere com tools/make-fonts");
  }
  family->name = "sans-serif";
  family->weight = 400;
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.lock);
    r.roboto = family;
    // This is the key createFromAsset builds for that path, so asking for the variable file
    // returns this family without reading it.
    r.byPath["asset:fonts/Roboto-variable.ttf"] = family;
  }
  DEFAULT = makeTypeface(family, 400, false, 0, "sans-serif");
  DEFAULT_BOLD = makeTypeface(family, 700, false, 1, "sans-serif");
  SANS_SERIF = makeTypeface(family, 400, false, 0, "sans-serif");
  // Serif and monospace use the same faces as the default family; only the name differs.
  SERIF = makeTypeface(family, 400, false, 0, "serif");
  MONOSPACE = makeTypeface(family, 400, false, 0, "monospace");
  gfx::startFallbackLoad();
}

std::shared_ptr<Typeface> Typeface::createFromAsset(AssetManager& assets, const std::string& path) {
  return createFrom("asset:" + path, path, assetReader(assets));
}

std::shared_ptr<Typeface> Typeface::createFromFile(const std::string& path) {
  return createFrom("file:" + path, path, [](const std::string& p, std::vector<uint8_t>& bytes) {
    return gfx::readFile(p, bytes);
  });
}

std::shared_ptr<Typeface> Typeface::create(const std::shared_ptr<Typeface>& family, int style) {
  // The same style returns the same object, whatever its weight: a 300 typeface asked for NORMAL
  // stays at 300.
  if (family && family->style == style) return family;
  auto f = familyOf(family);
  // Starts from the family's base weight, not the typeface's own: a 300 typeface from a 400 family
  // turns bold at 700. A base of 800 would reach 1100 and is clamped to 1000.
  int weight = f->weight;
  if (style & BOLD) weight = std::clamp(weight + 300, 1, 1000);
  return makeTypeface(f, weight, (style & ITALIC) != 0, style, nameOf(family));
}

std::shared_ptr<Typeface> Typeface::create(const std::shared_ptr<Typeface>& family, int weight,
                                           bool italic) {
  if (weight < 0 || weight > 1000) {
    throw IllegalArgumentException("weight is out of range of [0, 1000] (too high)");
  }
  auto f = familyOf(family);
  // The bold flag starts at 600, the same threshold makeTypeface uses for synthetic bold.
  int style = (italic ? ITALIC : 0) | (weight >= 600 ? BOLD : 0);
  // Zero passes the range check but is requested as 1, which selects the lightest faces.
  return makeTypeface(f, weight == 0 ? 1 : weight, italic, style, nameOf(family));
}

// The name picks a weight within the default family, not another family. An unknown name gets 400
// and is still kept as the typeface's name.
std::shared_ptr<Typeface> Typeface::create(const std::string& familyName, int style) {
  auto f = familyOf(nullptr);
  int base = 400;
  if (familyName == "sans-serif-thin") {
    base = 100;
  } else if (familyName == "sans-serif-light" || familyName == "sans-serif-condensed-light") {
    base = 300;
  } else if (familyName == "sans-serif-medium" || familyName == "sans-serif-condensed-medium") {
    base = 500;
  } else if (familyName == "sans-serif-black") {
    base = 900;
  }
  int weight = base;
  // Bold adds 300, so thin gives 400 and medium 800. Black gives 1000, which takes the 900 face,
  // and the gap of 100 is too small for synthetic bold.
  if (style & BOLD) weight = base <= 700 ? base + 300 : 1000;
  return makeTypeface(f, weight, (style & ITALIC) != 0, style,
                      familyName.empty() ? std::string("sans-serif") : familyName);
}

std::shared_ptr<Typeface> Typeface::defaultFromStyle(int style) {
  if (style == NORMAL && DEFAULT) return DEFAULT;
  if (style == BOLD && DEFAULT_BOLD) return DEFAULT_BOLD;
  // Italic styles come here and get a new typeface on each call. Before initialize() DEFAULT is
  // null and create throws.
  return create(DEFAULT, style);
}

}  // namespace droid
