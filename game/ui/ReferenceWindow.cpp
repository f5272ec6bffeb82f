/*
 * Turns a JSON layout into a window of pictures, texts and hit areas. The constructor picks the
 * design for a kind and orientation, derives one scale from the room and creates the root frame.
 * The helpers then convert design coordinates to pixels with that scale and add views to the root,
 * taking pictures from a cache keyed by path. show() comes last: it adds the title and close area,
 * ties the window's life to its root and hands the frame over for display. The window must already
 * belong to a shared_ptr by then, because show() calls shared_from_this().
 */
#include "game/ui/ReferenceWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <utility>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/content/looper.h"
#include "droid/data/io.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/geometry.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/unicode.h"
#include "droid/view/image_view.h"
#include "droid/view/view_misc.h"
#include "game/common/Saturated.h"
#include "game/net/Updater.h"
#include "game/session/GameContext.h"
#include "game/session/InventoryPanel.h"
#include "game/session/WindowShell.h"
#include "game/ui/ApprovedSkin.h"
#include "game/ui/CartoonBoard.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/HudSkin.h"

namespace orvek {

namespace {

constexpr float DIM = 0.42f;

// Never returns, so list() and o() can hand back their result without a second check.
[[noreturn]] void missing(const std::string& key) {
  throw droid::IllegalStateException("Reference UI layout is missing: " + key);
}

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2. std::round would give -3 for
// the second, so edges left of the origin would round differently.
int nearest(float x) { return static_cast<int>(std::floor(x + 0.5f)); }

// Posts the last references of detached windows and boards.
droid::Handler& releaser() {
  // Created on first use and bound to the main looper, whichever call comes first.
  static droid::Handler handler(droid::Looper::getMainLooper());
  return handler;
}

}  // namespace

const std::string ReferenceWindow::KIT = "/game-assets/reference-ui-cartoon/";
droid::JSONObject ReferenceWindow::layoutCache{nullptr};
// Name of the file layoutCache was parsed from. Both are set together after a successful parse, so
// they describe the same file.
std::string ReferenceWindow::layoutObject;
// Keyed by the full path with its extension, so a name given with or without ".webp" finds the
// same entry.
std::unordered_map<std::string, std::shared_ptr<droid::Bitmap>> ReferenceWindow::bitmaps;

// --- Root ---------------------------------------------------------------------------

ReferenceWindow::Root::Root(droid::Context* context) : droid::FrameLayout(context) {
  setClipChildren(false);
  setClipToPadding(false);
}

void ReferenceWindow::Root::onAttachedToWindow() {
  droid::FrameLayout::onAttachedToWindow();
  // On the first attach show() has already filled keep. The lock matters on a later attach, and
  // yields null if the owner has died meanwhile.
  if (!keep) keep = owner.lock();
}

void ReferenceWindow::Root::onDetachedFromWindow() {
  droid::FrameLayout::onDetachedFromWindow();
  if (!keep) return;
  // The owner may be running the very call that detached this frame (a
  // close button's click): it goes with a runnable on a later turn.
  std::shared_ptr<void> held = std::move(keep);
  keep.reset();
  // The body is empty because the captured copy does the work: the reference is dropped when the
  // runnable is destroyed. Until then owner can still be locked, so a quick detach and attach
  // keeps the same window.
  releaser().post(droid::Runnable([held] {}));
}

// --- HSlice ---------------------------------------------------------------------------

ReferenceWindow::HSlice::HSlice(std::shared_ptr<droid::Bitmap> bitmap, int left, int right)
    : bitmap(std::move(bitmap)), left(left), right(right) {}

// Caps scale with the drawn height. For bounds 0 to 200, height 50, a bitmap 100 high and caps of
// 30, k is 0.5 and each cap 15, giving edges 15 and 185. For bounds 0 to 20 the half width of 10
// wins, both edges are 10 and the middle is empty.
ReferenceWindow::HSlice::Cuts ReferenceWindow::HSlice::cuts(int l, int r, int h, int bitmapHeight,
                                                            int left, int right) {
  const float half = static_cast<float>(r - l) * 0.5f;
  // A bitmap without height gives k = 0: no caps, and the middle spans the full width.
  const float k = bitmapHeight > 0 ? static_cast<float>(h) / static_cast<float>(bitmapHeight) : 0;
  const int x1 = nearest(static_cast<float>(l) + std::min(half, static_cast<float>(left) * k));
  const int x2 = nearest(static_cast<float>(r) - std::min(half, static_cast<float>(right) * k));
  // Holds x2 at or above x1, so the middle rectangle cannot be inverted.
  return {x1, std::max(x2, x1)};
}

void ReferenceWindow::HSlice::draw(droid::Canvas& canvas) {
  if (!bitmap) return;
  const droid::Rect& b = getBounds();
  const int bw = bitmap->getWidth(), bh = bitmap->getHeight();
  const Cuts c = cuts(b.left, b.right, b.bottom - b.top, bh, left, right);
  // Source rectangles are in bitmap pixels and use the unscaled caps; only the destinations use
  // the cuts.
  const droid::Rect leftSource(0, 0, left, bh);
  const droid::Rect middleSource(left, 0, bw - right, bh);
  const droid::Rect rightSource(bw - right, 0, bw, bh);
  canvas.drawBitmap(*bitmap, &leftSource, droid::Rect(b.left, b.top, c.x1, b.bottom), &paint);
  // Neighbouring pieces share the edges x1 and x2, so rounding leaves no gap or overlap between
  // them.
  canvas.drawBitmap(*bitmap, &middleSource, droid::Rect(c.x1, b.top, c.x2, b.bottom), &paint);
  canvas.drawBitmap(*bitmap, &rightSource, droid::Rect(c.x2, b.top, b.right, b.bottom), &paint);
}

void ReferenceWindow::HSlice::setAlpha(int alpha) {
  // All three pieces are drawn with this one paint, so they fade together.
  paint.setAlpha(alpha);
  invalidateSelf();
}

void ReferenceWindow::HSlice::setColorFilter(std::shared_ptr<droid::ColorFilter> filter) {
  paint.setColorFilter(std::move(filter));
  invalidateSelf();
}

int ReferenceWindow::HSlice::getOpacity() const { return TRANSLUCENT; }

// --- The layout file ------------------------------------------------------------------

droid::JSONObject ReferenceWindow::layout(GameContext* activity) {
  try {
    const droid::File file = activity->updater->file(KIT + "layout.json");
    const std::string name = file.getName();
    // The file name acts as the version: the same name returns the parsed object without reading
    // the file, so new content has to arrive under a new name.
    if (layoutCache && name == layoutObject) return layoutCache;
    // Parsed into a local first: if reading or parsing throws, the cached layout, its name and the
    // bitmaps stay as they were.
    droid::JSONObject parsed(droid::jstr::fromUtf8Bytes(droid::Files::readAllBytes(file)));
    layoutCache = parsed;
    layoutObject = name;
    // Art of an older layout may have changed with it.
    bitmaps.clear();
    return layoutCache;
  } catch (const std::exception&) {
    throw droid::IllegalStateException("Reference UI layout unavailable", std::current_exception());
  }
}

// --- The window -------------------------------------------------------------------------

ReferenceWindow::ReferenceWindow(GameContext* activity, const std::string& kind)
    : ReferenceWindow(activity, kind, nullptr) {}

// Prepares the scale, spec and root that the helpers depend on, but shows nothing. It throws when
// the layout cannot be loaded or lacks a required member.
ReferenceWindow::ReferenceWindow(GameContext* activity, const std::string& kind,
                                 std::shared_ptr<InventoryPanel> beside)
    : activity(activity),
      inventory(std::move(beside)),
      palette(activity->windows().cartoon()->palette) {
  const auto [contentWidth, contentHeight] = activity->contentSize();
  // A square content area counts as landscape.
  portrait = contentHeight > contentWidth;
  int roomWidth = contentWidth;
  int roomHeight = contentHeight;
  if (inventory) {
    // The first free area replaces the content size, with elements 2 and 3 read as its width and
    // height. If the panel reports none, the window is scaled to the whole content area.
    const std::vector<std::array<int, 4>> free = inventory->room();
    if (!free.empty()) {
      roomWidth = free[0][2];
      roomHeight = free[0][3];
    }
  }
  layout_ = layout(activity);
  arts = o(layout_, "art");
  const std::string key =
      kind == "loot" || kind == "shop" || kind == "shop-list" ? kind : std::string("window");
  spec = o(o(layout_, key), portrait ? "portrait" : "landscape");
  const droid::JSONArray size = list(spec, "size");
  designWidth = intOf(size, 0, 0);
  designHeight = intOf(size, 1, 0);
  // A design without a size would scale to infinity.
  if (designWidth <= 0 || designHeight <= 0) missing("size");
  const int margin = activity->dp(8);
  // The tighter direction decides. A 1000 x 600 design in an 808 x 408 room with a margin of 8
  // gives min(400 / 600, 800 / 1000) = 0.667, so the window is 667 x 400. The scale may exceed 1,
  // which enlarges a small design.
  scale = std::min(static_cast<float>(roomHeight - margin) / static_cast<float>(designHeight),
                   static_cast<float>(roomWidth - margin) / static_cast<float>(designWidth));
  // A room smaller than the margin shows nothing rather than a mirrored window.
  scale = std::max(scale, 0.0f);
  // p() multiplies by scale, so the pixel size can only be taken once scale is final.
  width = p(static_cast<float>(designWidth));
  height = p(static_cast<float>(designHeight));
  root = std::make_shared<Root>(activity);
  root->setBackground(image(spec.optString("plate")));
}

// Call after the window's own views are placed: the title and close area are added to the root
// here and so lie above them.
void ReferenceWindow::show(const std::string& key, const std::string& title) {
  label(title, o(spec, "title"));
  const droid::JSONArray closeBox = list(spec, "close");
  // The dialog that the activity holds keeps this listener: it points back
  // at the activity weakly.
  const std::weak_ptr<GameContext> owner = activity->weak_from_this();
  hit(box(closeBox), activity->t("main.window.close"), droid::Runnable([owner] {
        if (const auto self = owner.lock()) self->windows().closeDialog();
      }));

  // Root and window now own each other. The cycle is broken when the root is detached and gives up
  // keep.
  root->keep = shared_from_this();
  root->owner = weak_from_this();
  // The supplier holds the window weakly: the root keeps it alive while shown.
  std::weak_ptr<ReferenceWindow> weak = weak_from_this();
  // Copied now, so back has to be set before show(). backOverride is read through the window at
  // each request, so it can change while the window is open, and it wins over back when set.
  droid::Runnable taken = back;
  const auto [contentWidth, contentHeight] = activity->contentSize();
  std::shared_ptr<droid::View> content = root;
  // The host frame holds both the window and the inventory, which is why the full content size is
  // passed below instead of the window's own.
  if (inventory) content = inventory->host(root, width, height);
  droid::Window* window = CartoonBoard::present(
      activity, content, inventory ? contentWidth : width, inventory ? contentHeight : height, key,
      [weak, taken]() -> droid::Runnable {
        if (const auto shown = weak.lock(); shown && shown->backOverride) {
          return shown->backOverride;
        }
        return taken;
      });
  // Assigned even when empty, so a window without an inventory clears the panel of the one before.
  activity->windows().windowInventory = inventory;
  window->setDimAmount(DIM);
}

// --- Layout helpers ---------------------------------------------------------------------

int ReferenceWindow::p(float x) const { return nearest(x * scale); }

// A null style or one without "size" gives 1. The result stays fractional, unlike that of p().
float ReferenceWindow::px(const droid::JSONObject& style) const {
  if (!style || !style.has("size")) return 1;
  return std::max(1.0f, static_cast<float>(style.optDouble("size", 0)) * scale);
}

// Converts two corners to position and size: [10, 20, 110, 60] becomes {10, 20, 100, 40}. Absent
// elements count as 0.
std::vector<float> ReferenceWindow::box(const droid::JSONArray& array) {
  const float x1 = static_cast<float>(array.optDouble(0, 0));
  const float y1 = static_cast<float>(array.optDouble(1, 0));
  const float x2 = static_cast<float>(array.optDouble(2, 0));
  const float y2 = static_cast<float>(array.optDouble(3, 0));
  return {x1, y1, x2 - x1, y2 - y1};
}

// For arrays that already hold position and size; passing corners here would make the view too
// large.
std::vector<float> ReferenceWindow::xywh(const droid::JSONArray& array) {
  return {static_cast<float>(array.optDouble(0, 0)), static_cast<float>(array.optDouble(1, 0)),
          static_cast<float>(array.optDouble(2, 0)), static_cast<float>(array.optDouble(3, 0))};
}

droid::JSONArray ReferenceWindow::list(const droid::JSONObject& object, const std::string& key) {
  droid::JSONArray found = object ? object.optJSONArray(key) : droid::JSONArray(nullptr);
  if (!found) missing(key);
  return found;
}

// A null object counts as a missing member. As the result is never null, calls can be nested, as
// the constructor does for kind and orientation.
droid::JSONObject ReferenceWindow::o(const droid::JSONObject& object, const std::string& key) {
  droid::JSONObject found = object ? object.optJSONObject(key) : droid::JSONObject(nullptr);
  if (!found) missing(key);
  return found;
}

std::vector<float> ReferenceWindow::rect(const droid::JSONObject& style) {
  return box(list(style, "rect"));
}

int ReferenceWindow::color(const std::string& text) { return droid::Color::parseColor(text); }

// Gives the horizontal part only; unknown text, "left" included, falls back to START.
int ReferenceWindow::gravity(const std::string& align) {
  if (align == "center") return droid::Gravity::CENTER_HORIZONTAL;
  if (align == "right") return droid::Gravity::END;
  return droid::Gravity::START;
}

void ReferenceWindow::atView(const std::shared_ptr<droid::View>& view, float x, float y, float w,
                             float h) {
  // The size is the difference of rounded edges, so views that touch in the design touch on
  // screen. At scale 0.5, spans 0 to 5 and 5 to 10 get edges 0, 3 and 5, hence widths 3 and 2.
  // Rounding each width alone would give 3 and 3 and overlap by a pixel.
  auto params = std::make_shared<droid::FrameLayout::LayoutParams>(std::max(1, p(x + w) - p(x)),
                                                                   std::max(1, p(y + h) - p(y)));
  params->leftMargin = p(x);
  params->topMargin = p(y);
  root->addView(view, params);
}

// --- Art ------------------------------------------------------------------------------------

std::shared_ptr<droid::Bitmap> ReferenceWindow::bitmap(const std::string& name) {
  const std::string file = droid::jstr::endsWith(name, ".webp") ? name : name + ".webp";
  const std::string path = KIT + file;
  // An entry holding null counts as a miss, so the picture is loaded again on the next request.
  if (const auto found = bitmaps.find(path); found != bitmaps.end() && found->second) {
    return found->second;
  }
  auto loaded = ApprovedSkin::bitmap(activity->updater, path);
  bitmaps[path] = loaded;
  return loaded;
}

std::shared_ptr<droid::Drawable> ReferenceWindow::image(const std::string& name) {
  // A new drawable for each call, since a drawable carries its own bounds; only the bitmap is
  // shared between views.
  return std::make_shared<HudSkin::Texture>(bitmap(name), 1.0f, 0, 0);
}

// The view starts without a picture, which the caller supplies. FIT_CENTER keeps the picture's
// proportions inside the box.
std::shared_ptr<droid::ImageView> ReferenceWindow::image(float x, float y, float w, float h) {
  auto view = std::make_shared<droid::ImageView>(activity);
  view->setScaleType(droid::ImageView::FIT_CENTER);
  atView(view, x, y, w, h);
  return view;
}

std::shared_ptr<droid::View> ReferenceWindow::art(const std::string& name, float x, float y,
                                                  float w, float h) {
  auto view = std::make_shared<droid::View>(activity);
  view->setBackground(image(name));
  atView(view, x, y, w, h);
  return view;
}

// Takes the bitmap's pixels as design units: a picture 64 wide shows at 32 pixels when the scale
// is 0.5. The bitmap has to be loaded, as its size is read at once.
std::shared_ptr<droid::View> ReferenceWindow::art(const std::string& name, float x, float y) {
  const auto picture = bitmap(name);
  return art(name, x, y, static_cast<float>(picture->getWidth()),
             static_cast<float>(picture->getHeight()));
}

std::shared_ptr<droid::View> ReferenceWindow::art3(const std::string& name, float x, float y,
                                                   float w, float h,
                                                   const droid::JSONArray& slice) {
  // Only elements 0 and 2, the left and right caps, are used, because HSlice cuts horizontally.
  // Without a slice both caps are 0 and the whole bitmap is stretched.
  const int left = slice ? intOf(slice, 0, 0) : 0;
  const int right = slice ? intOf(slice, 2, 0) : 0;
  auto view = std::make_shared<droid::View>(activity);
  view->setBackground(std::make_shared<HSlice>(bitmap(name), left, right));
  atView(view, x, y, w, h);
  return view;
}

std::shared_ptr<droid::View> ReferenceWindow::surface(const std::string& name, float x, float y,
                                                      float w, float h) {
  // Caps of 30 bitmap pixels on each side; drawn at half the bitmap's height they become 15 wide.
  return art3(name, x, y, w, h, droid::JSONArray("[30, 0, 30, 0]"));
}

}  // namespace orvek
