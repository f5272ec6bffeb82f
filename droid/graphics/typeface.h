#pragma once
// Typefaces: immutable handles on a loaded font family plus a requested weight
// and italic flag. Families are parsed once (HarfBuzz faces over the file's
// bytes) and kept in a process-wide registry; the default family "sans-serif"
// is the nine static Roboto weights of the assets.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "droid/graphics/gfx.h"

struct hb_face_t;
struct hb_font_t;
struct hb_blob_t;

namespace droid {

class AssetManager;

namespace gfx {

// Character coverage of a face: an immutable two-level bit set over the code
// points the face maps.
class Coverage {
 public:
  bool has(uint32_t cp) const {
    if (cp > 0x10FFFF) return false;
    uint16_t page = index_[cp >> 8];
    if (page == 0) return false;
    return (pages_[page - 1][(cp >> 6) & 3] >> (cp & 63)) & 1;
  }
  void add(uint32_t first, uint32_t last);

 private:
  std::vector<uint16_t> index_ = std::vector<uint16_t>(0x1100, 0);
  std::vector<std::array<uint64_t, 4>> pages_;
};

// One face: a HarfBuzz face and font (at a scale of one unit per design unit,
// with the weight axis set for an instance of a variable font), its design
// metrics, and a cache of glyph outlines in design units (y up).
class FontFace {
 public:
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  uint64_t uniqueId() const { return uid_; }
  // Faces made from the same bytes share their coverage.
  uint64_t dataId() const { return dataId_; }
  hb_font_t* font() const { return font_; }
  hb_face_t* face() const { return face_; }
  int unitsPerEm() const { return upem_; }
  int weightClass() const { return weightClass_; }
  bool italic() const { return italic_; }
  // Design metrics, font units: ascent and descent positive, y0 the top of
  // the glyph box (negative, y down) and y1 its bottom.
  int ascent() const { return ascent_; }
  int descent() const { return descent_; }
  int lineGap() const { return lineGap_; }
  int bboxTop() const { return y0_; }
  int bboxBottom() const { return y1_; }
  int underlinePosition() const { return underlinePos_; }  // y up: negative is below
  int underlineThickness() const { return underlineThickness_; }
  // The outline of a glyph in design units, y up (cached per glyph).
  gfx::PathData outline(uint32_t glyph) const;

  // A face over the bytes (face index 0). Throws RuntimeException
  // "Fonte inválida: " + name when the bytes are not a usable font.
  static std::shared_ptr<FontFace> fromBytes(std::vector<uint8_t> bytes, const std::string& name);
  // A face of the same bytes with the weight axis at `weight`.
  std::shared_ptr<FontFace> instance(float weight) const;
  // The weight axis range [min, max], false when the face has none.
  bool weightAxis(float& min, float& max) const;
  bool variable() const;

 private:
  FontFace() = default;
  void readMetrics();

  hb_blob_t* blob_ = nullptr;
  hb_face_t* face_ = nullptr;
  hb_font_t* font_ = nullptr;
  uint64_t uid_ = 0;
  uint64_t dataId_ = 0;
  int upem_ = 1000;
  int weightClass_ = 400;
  bool italic_ = false;
  int ascent_ = 0, descent_ = 0, lineGap_ = 0, y0_ = 0, y1_ = 0;
  int underlinePos_ = 0, underlineThickness_ = 0;
  mutable std::mutex outlineMutex_;
  mutable std::unordered_map<uint32_t, gfx::PathData> outlines_;
};

}  // namespace gfx

// A loaded family: its faces in load order (at least one) and base weight.
struct FontFamilyData {
  struct Entry {
    int weight = 400;
    bool italic = false;
    std::shared_ptr<gfx::FontFace> face;
  };
  std::string name;
  std::vector<Entry> faces;
  int weight = 400;
};

class Typeface {
 public:
  enum Style { NORMAL = 0, BOLD = 1, ITALIC = 2, BOLD_ITALIC = 3 };

  struct Impl {
    std::shared_ptr<FontFamilyData> family;
    std::shared_ptr<gfx::FontFace> face;
    int weight = 400;
    bool italic = false;
    bool fakeBold = false;
    bool fakeItalic = false;
  };

  int style = 0;
  int weight = 400;
  std::string familyName;
  std::shared_ptr<const Impl> impl;

  int getStyle() const { return style; }
  int getWeight() const { return weight; }
  bool isBold() const { return (style & BOLD) != 0; }
  bool isItalic() const { return (style & ITALIC) != 0; }

  static void initialize(AssetManager& assets);
  static std::shared_ptr<Typeface> createFromAsset(AssetManager& assets, const std::string& path);
  static std::shared_ptr<Typeface> createFromFile(const std::string& path);
  static std::shared_ptr<Typeface> create(const std::shared_ptr<Typeface>& family, int style);
  static std::shared_ptr<Typeface> create(const std::shared_ptr<Typeface>& family, int weight,
                                          bool italic);
  static std::shared_ptr<Typeface> create(const std::string& familyName, int style);
  static std::shared_ptr<Typeface> defaultFromStyle(int style);

  static std::shared_ptr<Typeface> DEFAULT;
  static std::shared_ptr<Typeface> DEFAULT_BOLD;
  static std::shared_ptr<Typeface> SANS_SERIF;
  static std::shared_ptr<Typeface> SERIF;
  static std::shared_ptr<Typeface> MONOSPACE;
};

namespace gfx {

// The system fonts that draw characters a typeface lacks, in order.
struct FallbackFace {
  std::shared_ptr<FontFace> face;
  std::shared_ptr<const Coverage> coverage;
};

// The fallback list, loaded on first need (or by startFallbackLoad) and never
// changed afterwards.
const std::vector<FallbackFace>& fallbackFaces();
// Starts loading the fallback list on a background worker (start-up).
void startFallbackLoad();
// The coverage of a face, computed once per font data.
std::shared_ptr<const Coverage> coverageOf(const FontFace& face);

}  // namespace gfx

namespace detail {
// The system font files tried for fallback, in order.
std::vector<std::string> defaultFallbackFonts();
// Test seam: the fallback files to load instead of the system list; call it
// before the list is first loaded.
void setFallbackFontsForTesting(std::vector<std::string> paths);
}  // namespace detail

}  // namespace droid
