// The server-laid-out window: its build from the layout (nodes, pieces, art,
// words, badges, frame, ribbon and close button) and its reuse while it
// shows. The presses are in PlunderPresses.cpp.

#include "game/windows/PlunderWindow.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/content/assets.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/casemap.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/image_view.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "droid/view/view_misc.h"
#include "game/art/CharacterArt.h"
#include "game/art/CharacterView.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/Immersive.h"
#include "game/windows/PlunderPresses.h"

namespace orvek {

// The shell's mark for this window: open() stores it in windowKey and asks shows() for it to
// decide between reuse and a new dialog.
const std::string PlunderWindow::KEY = "plunder";

namespace {

using droid::JSONObject;

using droid::LayoutParams;
constexpr int TRANSPARENT = 0x0106000D;

// The skin pieces a node's "art" may name; any other name is an art image.
const std::unordered_set<std::string> SKIN = {"panel",      "heading", "well", "title-row", "tab",
                                              "tab-active", "blue",    "back", "cell"};

// What the art loader decoded, by asset path; failures are not kept.
std::unordered_map<std::string, std::shared_ptr<droid::Bitmap>> cache;

// The badges' face, made at the first build that finds it.
std::shared_ptr<droid::Typeface> font;
std::mutex fontLock;

// The keys already logged as missing, bounded.
std::unordered_set<std::string> untranslated;
// Once the set is full, translated() stops at the size test, so further missing keys are neither
// stored nor logged.
constexpr size_t UNTRANSLATED_MAX = 256;

// What a layout may ask for, whatever a server sends: a design size a
// screen can show, a few hundred nodes, boxes within a design size of the
// window around it, text sizes and words a node can show.
constexpr int kSideMost = 4096;
constexpr size_t kNodesMost = 512;
constexpr double kTextSizeMost = 256;
constexpr int kWordsUnits = 200;
constexpr int kMarkUnits = 16;

// A number of the layout held to [low, high]; not a number is 0.
double held(double value, double low, double high) {
  // The NaN test has to come first, because std::clamp would hand NaN back unchanged. Infinities
  // are held to the nearer bound.
  return std::isnan(value) ? 0 : std::clamp(value, low, high);
}

// Halves go up, unlike in rounded(): -2.5 becomes -2 here and -3 there, while 2.5 becomes 3 in
// both.
int nearest(float x) { return static_cast<int>(std::floor(x + 0.5f)); }

// Rounds to nearest, halves away from zero, held in the int range.
int rounded(double x) { return saturated<int>(std::round(x)); }

// Callers pass -1 for FrameLayout's unspecified gravity, which places the child at the top start
// corner; margins then count from there.
std::shared_ptr<droid::FrameLayout::LayoutParams> params(int width, int height, int gravity) {
  auto p = std::make_shared<droid::FrameLayout::LayoutParams>(width, height);
  p->gravity = gravity;
  return p;
}

// Names are joined into asset paths, so dots and slashes are refused: "stat-hp" passes, "../x" and
// "" do not. The limit of 64 counts bytes.
bool safeName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

// Returns the shared bitmap for an asset path, decoding it on first use. A failed decode throws
// before the emplace, so the next call tries again. The map has no lock, so calls must stay on one
// thread.
std::shared_ptr<droid::Bitmap> sprite(CommandContext* activity, const std::string& path) {
  if (const auto found = cache.find(path); found != cache.end()) return found->second;
  const std::shared_ptr<droid::InputStream> stream = activity->getAssets().open(path);
  std::shared_ptr<droid::Bitmap> bitmap = droid::BitmapFactory::decodeStream(*stream);
  if (!bitmap) throw droid::FileNotFoundException(path + " does not decode");
  cache.emplace(path, bitmap);
  return bitmap;
}

// A translation when the bundles hold the key; else empty, logged once.
bool translated(CommandContext* activity, const std::string& key, std::string& out) {
  // On a miss `out` is left as the caller had it; caption() relies on the false result to move on
  // to its next source.
  if (activity->i18n && activity->i18n->has(key)) {
    out = activity->t(key);
    return true;
  }
  if (untranslated.size() < UNTRANSLATED_MAX && untranslated.insert(key).second) {
    droid::Log::w("OrvekPlunder", "No translation for layout key " + key);
  }
  return false;
}

// Picks the words in the order "textKey", "number", "text". An untranslated key or a number that
// is not finite falls through, so a node can carry "text" as its fallback.
std::string caption(CommandContext* activity, const JSONObject& node) {
  std::string words;
  if (node.has("textKey") && translated(activity, node.optString("textKey"), words)) return words;
  if (node.has("number")) {
    const double value = node.optDouble("number", 0);
    if (std::isfinite(value)) return activity->i18n->number(value);
  }
  // Cut before it is shaped: a node shows a few words.
  return plaintext::shown(node.optString("text"), kWordsUnits, true);
}

// Chooses the drawable for a SKIN name; null means the node gets no skin background. `width` and
// `height` are the layout's design size, in the same units as the members of `g`.
std::shared_ptr<droid::Drawable> piece(const CartoonSkin& skin, const std::string& name,
                                       const JSONObject& g, int width, int height, float scale) {
  if (name == "panel") {
    // A panel that covers the whole layout draws nothing, as the frame from windowFrame() already
    // lies behind it.
    if (intOf(g, "x", 0) == 0 && intOf(g, "y", 0) == 0 && intOf(g, "w", 0) == width &&
        intOf(g, "h", 0) == height) {
      return nullptr;
    }
    return skin.group();
  }
  if (name == "heading") return nullptr;
  if (name == "well" || name == "title-row") return skin.chunky(CartoonSkin::Kind::Base, 16, 3);
  if (name == "tab-active" || name == "blue") return skin.chunky(CartoonSkin::Kind::Gold, 14, 3);
  if (name == "cell") {
    // The corner is a fifth of the shorter side in pixels, turned back into skin units and capped
    // at 12. With scale 2 and unit 2, a side of 50 gives 10, while a side of 80 gives 16 and is
    // cut to 12.
    const double side = std::min(g.optDouble("w", 0), g.optDouble("h", 0));
    const float radius =
        std::min(12.0f, static_cast<float>(0.2 * scale * side / static_cast<double>(skin.unit())));
    return skin.box(static_cast<int>(0xFFFFFBEEu), 3, std::isfinite(radius) ? radius : 0);
  }
  // "tab" and "back" end here, since nodeBackground() calls piece() only for names in SKIN.
  return skin.chunky(CartoonSkin::Kind::Base, 14, 3);
}

std::shared_ptr<droid::ImageView> picture(CommandContext* activity,
                                          const std::shared_ptr<droid::Bitmap>& bitmap, int type) {
  auto view = std::make_shared<droid::ImageView>(activity);
  view->setScaleType(type);
  view->setImageBitmap(bitmap);
  return view;
}

// Cuts one picture out of a sheet with a 96-pixel grid. Row 41 takes the middle 48 pixels of its
// cell and row 34 a 32-pixel square at the bottom centre: row 34, column 2 starts at x = 2 * 96 +
// 32 = 224 and y = 34 * 96 + 64 = 3328.
std::shared_ptr<droid::Bitmap> gvgCell(CommandContext* activity, int row, int column) {
  const std::shared_ptr<droid::Bitmap> sheet = sprite(activity, "gvg/sprites.webp");
  int dx = 0, dy = 0, side = 96;
  if (row == 41) {
    dx = 24;
    dy = 24;
    side = 48;
  } else if (row == 34) {
    dx = 32;
    dy = 64;
    side = 32;
  }
  // Row and column come from the layout and may be as large as an int, so the product is formed in
  // 64 bits and checked against the sheet before it is narrowed again.
  const long long x = static_cast<long long>(column) * 96 + dx;
  const long long y = static_cast<long long>(row) * 96 + dy;
  if (x < 0 || y < 0 || x + side > sheet->getWidth() || y + side > sheet->getHeight()) {
    throw droid::IllegalStateException("Guild war sprite outside the sheet: " +
                                       std::to_string(row) + "/" + std::to_string(column));
  }
  return droid::Bitmap::createBitmap(sheet, static_cast<int>(x), static_cast<int>(y), side, side);
}

// The geometry of the variant: "w" and "h" read as doubles, whatever they
// hold; a missing key fails like the accessor.
struct Box {
  // Screen pixels, already scaled. Width and height are at least 1; left and top may be negative.
  int w, h, left, top;
};

// Each number is held within one design size of the window around it.
Box nodeBox(const JSONObject& g, float s, int LW, int LH) {
  // With LW = 400, an x of -1000 is held to -400, and at s = 0.5 the left margin becomes -200. A
  // width of 0 still yields a box one pixel wide.
  const double x = held(g.getDouble("x"), -LW, 2.0 * LW), y = held(g.getDouble("y"), -LH, 2.0 * LH),
               w = held(g.getDouble("w"), 0, 2.0 * LW), h = held(g.getDouble("h"), 0, 2.0 * LH);
  return {std::max(1, rounded(w * s)), std::max(1, rounded(h * s)), rounded(x * s), rounded(y * s)};
}

// Reads a variant size: a missing, mistyped or non-positive one fails; a
// larger one than a screen shows is held to kSideMost.
int variantSize(const JSONObject& variant, const std::string& key) {
  // open() divides by the result to find the scale, so zero and negative sizes must fail here. A
  // width of 5000 comes back as 4096.
  const int value = intAt(variant, key);
  if (value <= 0)
    throw droid::JSONException("Layout " + key + " is not positive: " + std::to_string(value));
  return std::min(value, kSideMost);
}

// Frees the replaced content on a later looper turn: one of its own views
// may be running.
void release(CommandContext* activity, droid::Dialog* dialog) {
  // Must run before setContentView(), while the old views are still the content's children. The
  // copied vector keeps them alive past the swap, so a listener that led to this rebuild can
  // return before its view is destroyed.
  auto* content = dynamic_cast<droid::ViewGroup*>(
      dialog->getWindow()->getDecorView()->findViewById(droid::Window::ID_CONTENT));
  if (!content || content->children.empty()) return;
  auto old = std::make_shared<std::vector<std::shared_ptr<droid::View>>>(content->children);
  activity->handler.post(droid::Runnable([old] { old->clear(); }));
}

}  // namespace

std::shared_ptr<droid::Bitmap> PlunderWindow::art(CommandContext* activity,
                                                  const std::string& name) {
  // The name check comes before the path is built, so a bad name fails without touching the cache
  // or the assets. "chest" leads to "plunder/chest.png".
  if (!safeName(name)) throw droid::FileNotFoundException("Art not packaged: " + name);
  return sprite(activity, "plunder/" + name + ".png");
}

namespace {

// The font of the marks, loaded once.
void loadFont(CommandContext* activity) {
  // A call that finds the face already made returns at once, while a failed load leaves it unset
  // for the next build to try again.
  std::lock_guard<std::mutex> guard(fontLock);
  if (!font) {
    font = droid::Typeface::createFromAsset(const_cast<droid::AssetManager&>(activity->getAssets()),
                                            "plunder/pixel.ttf");
  }
}

// What the parts of one node read.
struct NodeParts {
  // Mostly references to locals of one loop turn in open(), so a NodeParts must not be stored or
  // captured by a listener. `s` is pixels per design unit, LW and LH are design units, and
  // contentWidth is in pixels.
  CommandContext* activity;
  const JSONObject& node;
  const JSONObject& g;
  const Box& b;
  const std::shared_ptr<droid::FrameLayout>& box;
  const std::shared_ptr<CartoonSkin>& skin;
  const std::shared_ptr<CartoonSkin>& base;
  const std::string& art;
  float s;
  int LW;
  int LH;
  size_t index;
  int contentWidth;
  bool hasWide;
};

// The node's colour and its skin piece.
void nodeBackground(const NodeParts& part, droid::FrameLayout::LayoutParams* boxParams,
                    bool isPiece) {
  const JSONObject& node = part.node;
  const JSONObject& g = part.g;
  const Box& b = part.b;
  const std::shared_ptr<droid::FrameLayout>& box = part.box;
  const std::shared_ptr<CartoonSkin>& skin = part.skin;
  const CartoonPalette& palette = part.base->palette;
  const std::string& art = part.art;
  const float s = part.s;
  const int LW = part.LW;
  const int LH = part.LH;
  // Only the low 24 bits count and the colour is made opaque: 65280 (0x00FF00) becomes 0xFF00FF00.
  // A skin drawable set below replaces this colour; it stays where piece() returns null.
  if (node.has("color")) {
    box->setBackgroundColor(static_cast<int>(
        0xFF000000u |
        (static_cast<uint32_t>(saturated<int>(node.optDouble("color", 0))) & 0xFFFFFFu)));
  }
  if (isPiece) {
    const std::shared_ptr<droid::Drawable> drawable = piece(*skin, art, g, LW, LH, s);
    if (auto chunky = std::dynamic_pointer_cast<CartoonSkin::Chunky>(drawable)) {
      // The raised edge is added below the node's own height and padded off again, so the children
      // keep the designed area: height 40 with depth 6 gives a box of 46 with 6 of bottom padding.
      const int d = nearest(chunky->depth);
      boxParams->height = b.h + d;
      box->setPadding(0, 0, 0, d);
      if (node.has("action")) {
        CartoonSkin::pressOn(box.get(), chunky);
      } else {
        box->setBackground(chunky);
      }
    } else if (drawable) {
      box->setBackground(drawable);
    }
    // Drawn as the foreground, the chevron lies over the skin piece and over the box's children.
    // The stroke argument follows the scale but does not fall below 2.
    if (art == "back") {
      box->setForeground(std::make_shared<CartoonSkin::Chevron>(
          palette.ink, std::max(3.3f * s, 2.0f), node.optBoolean("flipX", false)));
    }
  }
}

// The pictures a node stacks: a stat icon, its art, a fill bar, an avatar, a
// guild-war cell and an item icon.
void nodePictures(const NodeParts& part, bool isPiece, bool artGiven) {
  CommandContext* activity = part.activity;
  const JSONObject& node = part.node;
  const Box& b = part.b;
  const std::shared_ptr<droid::FrameLayout>& box = part.box;
  const std::shared_ptr<CartoonSkin>& skin = part.skin;
  const CartoonPalette& palette = part.base->palette;
  const std::string& art = part.art;
  const float s = part.s;
  // Views added later lie on top, so the order of these blocks is the stacking order. An unknown
  // picture throws and ends the whole build in open(), not just this node.
  if (node.has("statIcon")) {
    const std::string stat = node.optString("statIcon");
    if (!safeName(stat)) throw droid::FileNotFoundException("Stat icon not packaged: " + stat);
    auto icon = picture(activity, sprite(activity, "plunder/stat-" + stat + ".png"),
                        droid::ImageView::FIT_CENTER);
    box->addView(icon, params(LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT, -1));
  }
  // The alpha covers the whole box, including children added afterwards. It only dims: open()
  // still wires the node's action.
  if (node.optBoolean("disabled", false)) box->setAlpha(0.55f);
  // Skin names were already drawn as the background. An "art" member that is present but empty
  // gets this far and fails in art().
  if (!isPiece && artGiven) {
    auto image = picture(activity, PlunderWindow::art(activity, art), droid::ImageView::FIT_XY);
    if (node.optBoolean("flipX", false)) image->setScaleX(-1);
    if (node.optBoolean("flipY", false)) image->setScaleY(-1);
    box->addView(image, params(LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT, -1));
  }
  if (node.has("fill")) {
    // NaN counts as empty, and infinities as full or empty by their sign.
    double fill = node.optDouble("fill", 0);
    if (!std::isfinite(fill)) fill = std::isnan(fill) ? 0 : (fill > 0 ? 1 : 0);
    fill = std::clamp(fill, 0.0, 1.0);
    const int inset = std::max(skin->u(5), rounded(4.0 * s));
    auto bar = std::make_shared<droid::View>(activity);
    bar->setBackground(skin->box(palette.gold, 0, 6));
    // The bar grows inside the inset: b.w = 100, inset 5 and fill 0.5 give (100 - 10) * 0.5 = 45.
    // A box narrower than both insets would go negative, so it is held at 0.
    auto barParams =
        params(std::max(0, static_cast<int>(static_cast<double>(b.w - 2 * inset) * fill)),
               std::max(0, b.h - 2 * inset), -1);
    barParams->leftMargin = inset;
    barParams->topMargin = inset;
    box->addView(bar, barParams);
  }
  if (node.optBoolean("avatar", false)) {
    // An avatar must name its motion, as getString() throws without it, and only the two poses
    // below are accepted. A missing "look" is replaced by an empty object.
    const std::string motion = node.getString("motion");
    if (motion != "idle" && motion != "run") {
      throw droid::IllegalStateException("Pose de avatar desconhecida: " + motion);
    }
    const std::shared_ptr<CharacterArt> characters = activity->characterArt();
    if (!characters) throw droid::IllegalStateException("Character art unavailable");
    const JSONObject look = node.optJSONObject("look");
    auto figure = std::make_shared<CharacterView>(activity, characters,
                                                  characters->look(look ? look : JSONObject()));
    figure->walking(motion == "run");
    box->addView(figure, params(LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT, -1));
  }
  if (node.has("gvg")) {
    // "gvg" is the row on the sheet and "frame" the column, 0 when absent. Values outside the int
    // range are saturated and then refused by gvgCell().
    const int row = saturated<int>(node.optDouble("gvg", 0));
    const int column = saturated<int>(node.optDouble("frame", 0));
    box->addView(picture(activity, gvgCell(activity, row, column), droid::ImageView::FIT_CENTER),
                 params(LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT, -1));
  }
  if (node.has("icon")) {
    const std::shared_ptr<droid::Bitmap> bitmap =
        activity->icon(Json::obj("iconIndex", saturated<int>(node.optDouble("icon", 0))));
    // Stops the build instead of showing an empty slot.
    if (!bitmap) throw droid::IllegalStateException("Layout icon unavailable");
    auto icon = picture(activity, bitmap, droid::ImageView::FIT_CENTER);
    const int p = rounded(4.0 * s);
    icon->setPadding(p, p, p, p);
    if (node.optBoolean("dimIcon", false)) icon->setAlpha(0.52f);
    box->addView(icon, params(LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT, -1));
  }
}

// The node's words: a check box, or a label.
void nodeWords(const NodeParts& part, const std::string& words, float size) {
  // A "checkbox" member wins over the label. A label needs a "text" member even when its words
  // come from "textKey" or "number"; without one, the words serve only as the accessible name in
  // PlunderPresses::wire().
  CommandContext* activity = part.activity;
  const JSONObject& node = part.node;
  const Box& b = part.b;
  const std::shared_ptr<droid::FrameLayout>& box = part.box;
  const std::shared_ptr<CartoonSkin>& base = part.base;
  const CartoonPalette& palette = part.base->palette;
  const std::string& art = part.art;
  const size_t index = part.index;
  const int contentWidth = part.contentWidth;
  std::shared_ptr<droid::CheckBox> check;
  if (node.has("checkbox")) {
    const bool checked = node.optBoolean("checkbox", false);
    check = std::make_shared<droid::CheckBox>(activity);
    check->setTag(droid::Obj("plunder.check." + std::to_string(index)));
    const int side = nearest(0.03f * static_cast<float>(contentWidth));
    check->setButtonDrawable(
        std::make_shared<CartoonSkin::Tick>(palette.ink, palette.good, base->unit(), side));
    check->setText(words);
    check->setChecked(checked);
    check->setTextColor(palette.ink);
    check->setTypeface(base->text(800));
    check->setTextSize(droid::TypedValue::COMPLEX_UNIT_PX, size);
    check->setGravity(droid::Gravity::CENTER_VERTICAL);
    check->setPadding(nearest(0.01f * static_cast<float>(contentWidth)), 0, 0, 0);
    auto checkParams = params(LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT, -1);
    checkParams->leftMargin = nearest(0.05f * static_cast<float>(b.w));
    box->addView(check, checkParams);
    // The box shows the server's state until the next layout: a click puts
    // it back and presses the node instead.
    const std::weak_ptr<droid::FrameLayout> weakBox = box;
    // The box holds the check box and thereby this listener, so the box is captured weakly to
    // avoid a cycle. On a node without an action, performClick() finds no listener and nothing is
    // sent.
    check->setOnClickListener([checked, weakBox](droid::View* view) {
      static_cast<droid::CheckBox*>(view)->setChecked(checked);
      if (const std::shared_ptr<droid::FrameLayout> container = weakBox.lock()) {
        container->performClick();
      }
    });
  } else if (node.has("text")) {
    auto label = std::make_shared<droid::TextView>(activity);
    label->setTag(droid::Obj("plunder.text." + std::to_string(index)));
    label->setGravity(droid::Gravity::CENTER);
    label->setIncludeFontPadding(false);
    const bool bold = art == "heading" || art == "tab" || art == "tab-active" || art == "blue";
    label->setTypeface(base->text(bold ? 900 : 800));
    int colour = palette.ink;
    if (node.optBoolean("gain", false)) {
      colour = static_cast<int>(0xFF176F35u);
    } else if (art == "heading" || node.optBoolean("gold", false)) {
      colour = palette.label;
    }
    label->setTextColor(colour);
    // Only the text on the node is put in capitals; the ribbon title gets the words as caption()
    // returned them.
    if (art == "heading") {
      label->setText(droid::jstr::toUpperCase(words));
      label->setLetterSpacing(0.08f);
    } else {
      label->setText(words);
    }
    label->setTextSize(droid::TypedValue::COMPLEX_UNIT_PX, size);
    // The text may shrink to half its size to fit. Android demands a maximum above the minimum,
    // hence the floors of 1 and 2: size 20 gives 10 to 20, size 1 gives 1 to 2.
    label->setAutoSizeTextTypeUniformWithConfiguration(std::max(1, nearest(0.5f * size)),
                                                       std::max(2, nearest(size)), 1,
                                                       droid::TypedValue::COMPLEX_UNIT_PX);
    box->addView(label, params(LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT, -1));
  }
}

// The node's mark badge.
void nodeMark(const NodeParts& part) {
  CommandContext* activity = part.activity;
  const JSONObject& node = part.node;
  const std::shared_ptr<droid::FrameLayout>& box = part.box;
  const std::shared_ptr<CartoonSkin>& skin = part.skin;
  const CartoonPalette& palette = part.base->palette;
  const float s = part.s;
  const size_t index = part.index;
  const bool hasWide = part.hasWide;
  // Added after the pictures and the words, so the badge lies over them in the bottom right
  // corner. It uses the face that loadFont() prepared before the loop.
  if (node.has("mark")) {
    auto badge = std::make_shared<droid::TextView>(activity);
    badge->setTag(droid::Obj("plunder.mark." + std::to_string(index)));
    badge->setText(plaintext::cut(node.optString("mark"), kMarkUnits));
    badge->setGravity(droid::Gravity::CENTER);
    badge->setIncludeFontPadding(false);
    badge->setTextColor(palette.ink);
    badge->setTypeface(font);
    badge->setTextSize(droid::TypedValue::COMPLEX_UNIT_PX, std::max(1.0f, 14 * s));
    badge->setBackground(skin->box(palette.cream, 2, 6));
    const int vertical = hasWide ? skin->u(2) : 0;
    badge->setPadding(skin->u(3), vertical, skin->u(3), vertical);
    box->addView(badge, params(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT,
                               droid::Gravity::BOTTOM | droid::Gravity::RIGHT));
  }
}

// The frame around the nodes, with the ribbon of the title over it.
std::shared_ptr<droid::FrameLayout> windowFrame(CommandContext* activity,
                                                const std::shared_ptr<CartoonSkin>& base,
                                                const std::shared_ptr<droid::FrameLayout>& root,
                                                const std::string& heading, int pad, int topPad,
                                                int titleHeight, int closeSize, int contentWidth,
                                                int contentHeight) {
  // Builds outer, which holds the frame, which holds root. The frame starts titleHeight below the
  // top of outer, and the ribbon added after it begins at the top and so overlaps the frame's
  // upper edge.
  auto frame = std::make_shared<droid::FrameLayout>(activity);
  frame->setBackground(base->frame());
  frame->setPadding(pad, topPad, pad, pad);
  frame->addView(root, params(contentWidth, contentHeight, -1));

  auto outer = std::make_shared<droid::FrameLayout>(activity);
  outer->setClipChildren(false);
  outer->setTag(droid::Obj("plunder.window"));
  auto frameParams = params(LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT, -1);
  frameParams->topMargin = titleHeight;
  outer->addView(frame, frameParams);

  // No feature state yet counts as an empty view, which keeps the title taken from the layout.
  const std::string view = activity->state().lastFeature
                               ? activity->state().lastFeature.optString("view")
                               : std::string();
  std::string title = heading.empty() ? std::string("Orvek Devizu") : heading;
  // These two views take their translated menu name, even when the layout brought a heading of its
  // own.
  if (view == "wallet" || view == "market") title = activity->t("menu." + view);
  const int windowWidth = 2 * pad + contentWidth;
  auto ribbon = base->ribbon(title, 26);
  ribbon->setTag(droid::Obj("plunder.title"));
  // The ribbon is centred, so the close button's room is taken off both sides. If u(n) were n, a
  // window 400 wide with a 44 button leaves 400 - 2 * 48 = 304, which is below the wished 350 and
  // is used.
  outer->addView(
      ribbon,
      params(std::max(1, std::min(base->u(350), windowWidth - 2 * (base->u(4) + closeSize))),
             base->u(52), droid::Gravity::TOP | droid::Gravity::CENTER_HORIZONTAL));
  return outer;
}

}  // namespace

// Builds the complete view tree first and touches the dialog only at the end. A layout that fails
// halfway therefore leaves a reused window with its old content, whereas another window that was
// open has already been closed.
void PlunderWindow::open(CommandContext* activity, const JSONObject& layout) {
  WindowShell& shell = activity->windows();
  const bool reuse = shell.shows(KEY);
  if (!reuse) {
    activity->stopMoving();
    shell.closeDialog();
  }

  const std::shared_ptr<CartoonSkin> base = shell.cartoon();
  const auto [W, H] = activity->contentSize();
  const bool hasWide = layout.has("wide");
  const JSONObject variant = hasWide && W > H ? layout.getJSONObject("wide") : layout;
  // Reads "wide" in portrait too, so a member that is not an object fails in both orientations and
  // not only after a rotation.
  if (hasWide) (void)layout.getJSONObject("wide");
  const bool wide = hasWide && W > H;
  const int LW = variantSize(variant, "width");
  const int LH = variantSize(variant, "height");
  // The nodes come from the layout itself; the wide variant changes only the design size here, and
  // each node may bring its own wide geometry.
  const droid::JSONArray nodes = layout.getJSONArray("nodes");

  const int pad = base->u(22);
  const int titleHeight = base->u(26);
  const int closeSize = base->u(44);
  const int closeTop = std::max(0, base->u(26) - base->u(8));
  // Keeps the nodes clear of the close button. If u(n) were n, closeTop is 18 and topPad max(30,
  // 44 + 18 - 26 + 4) = 40, so the content starts at 66 and the button ends at 62.
  const int topPad = std::max(base->u(30), closeSize + closeTop - titleHeight + base->u(4));
  // Takes the smaller of the two fits so the window stays on screen. With u(n) = n, W = 480, H =
  // 800 and a 400 x 600 design, height allows (772 - 88) / 600 = 1.14 and width (472.8 - 44) / 400
  // = 1.072, so s is 1.072.
  float s = static_cast<float>(
      std::min((0.965 * H - titleHeight - topPad - pad) / LH, (0.985 * W - 2.0 * pad) / LW));
  // On a very small screen the margins can use up all the room and make the scale zero or
  // negative; a tiny positive one keeps the sizes below valid.
  if (!std::isfinite(s) || s <= 0) s = 0.01f;
  const int contentWidth = std::max(1, nearest(static_cast<float>(LW) * s));
  const int contentHeight = std::max(1, nearest(static_cast<float>(LH) * s));
  // Layouts with a wide variant scale their skin pieces along with the nodes; others draw them in
  // the screen's own units. Frame, ribbon, close button and text faces use base in both cases.
  const std::shared_ptr<CartoonSkin> skin = hasWide ? base->at(s) : base;

  auto root = std::make_shared<droid::FrameLayout>(activity);
  // Has to precede the loop, because nodeMark() hands the face to the badges.
  loadFont(activity);

  std::vector<JSONObject> list = Json::list(nodes);
  // Later nodes past the bound are left out.
  if (list.size() > kNodesMost) list.resize(kNodesMost);
  std::string heading;
  for (size_t index = 0; index < list.size(); ++index) {
    const JSONObject& node = list[index];
    // In landscape a node's own "wide" object replaces its geometry as a whole, so it needs all of
    // x, y, w and h. Art, words and action are still read from the node.
    const JSONObject g = wide && node.has("wide") ? node.getJSONObject("wide") : node;
    const Box b = nodeBox(g, s, LW, LH);
    auto box = std::make_shared<droid::FrameLayout>(activity);
    box->setTag(droid::Obj("plunder.node." + std::to_string(index)));
    auto boxParams = params(b.w, b.h, droid::Gravity::TOP | droid::Gravity::LEFT);
    boxParams->leftMargin = b.left;
    boxParams->topMargin = b.top;
    // Boxes are added in list order, so a later node covers an earlier one where they overlap.
    root->addView(box, boxParams);

    std::string art = node.optString("art");
    const bool artGiven = node.has("art");
    const bool isPiece = SKIN.count(art) > 0;
    const NodeParts part{activity, node, g,  b,  box,   skin,         base,
                         art,      s,    LW, LH, index, contentWidth, hasWide};
    nodeBackground(part, boxParams.get(), isPiece);
    nodePictures(part, isPiece, artGiven);
    const std::string words = caption(activity, node);
    // The wide geometry may bring its own text size, then the node's applies, then 20. At s =
    // 1.072 a size of 20 becomes 21.44 pixels; zero and NaN end as one pixel below.
    const double designSize = held(
        g.has("size") ? g.optDouble("size", 20) : node.optDouble("size", 20), 0, kTextSizeMost);
    float size = static_cast<float>(designSize * s);
    if (!std::isfinite(size) || size < 1) size = 1;
    // The first heading with a non-empty "text" names the window. The test looks at the raw text
    // but stores the caption, which may be its translation.
    if (heading.empty() && art == "heading" && !node.optString("text").empty()) heading = words;

    nodeWords(part, words, size);
    nodeMark(part);
    if (node.has("action")) PlunderPresses::wire(activity, node, box, words);
  }

  // Comes after the loop, since only then is the heading known.
  auto outer = windowFrame(activity, base, root, heading, pad, topPad, titleHeight, closeSize,
                           contentWidth, contentHeight);
  const int windowWidth = 2 * pad + contentWidth;
  // The dialog's listeners can outlast the context, so they hold it weakly and do nothing once it
  // is gone.
  const std::weak_ptr<GameContext> owner = activity->weak_from_this();
  auto close = base->close(droid::Runnable([owner] {
    if (auto self = owner.lock()) self->windows().closeDialog();
  }));
  close->setTag(droid::Obj("plunder.close"));
  auto closeParams = params(closeSize, closeSize, droid::Gravity::TOP | droid::Gravity::RIGHT);
  closeParams->topMargin = closeTop;
  closeParams->rightMargin = base->u(4);
  outer->addView(close, closeParams);

  std::shared_ptr<droid::Dialog> dialog;
  if (reuse) {
    dialog = shell.openDialog;
    // The order matters: the old views must be secured before setContentView() drops them.
    release(activity, dialog.get());
    dialog->setContentView(outer);
  } else {
    dialog = std::make_shared<droid::Dialog>(activity, 0);
    dialog->setContentView(outer);
    shell.openDialog = dialog;
    shell.windowKey = KEY;
    // Used only for comparison and not dereferenced. If another dialog has taken its place in the
    // shell by the time this one is dismissed, the listener leaves that dialog and its key alone.
    droid::Dialog* identity = dialog.get();
    dialog->setOnDismissListener([owner, identity](droid::Dialog*) {
      const std::shared_ptr<GameContext> self = owner.lock();
      if (!self || self->windows().openDialog.get() != identity) return;
      self->windows().openDialog.reset();
      self->windows().windowKey.clear();
    });
    Immersive::show(dialog.get());
    // Removes the window's own backing, which would otherwise show beside the ribbon, above the
    // frame's top edge.
    dialog->getWindow()->setBackgroundDrawableResource(TRANSPARENT);
    dialog->getWindow()->setDimAmount(0.4f);
  }
  // Set for a reused dialog too, because a new layout or a rotation can change the size. In the
  // example above the width is 44 + 429 = 473 and the height 26 + 40 + 643 + 22 = 731.
  dialog->getWindow()->setLayout(windowWidth, titleHeight + topPad + contentHeight + pad);
  activity->notices().reflowNotice();
}

}  // namespace orvek
