/*
 * Shows one notice strip, either in a layer window over the HUD or as a card in the content root.
 * Both modes meet in place(), which styles, measures and attaches the strip and, for a new
 * message, ends in present(); overGame() then sizes and positions the layer window around the
 * result. A screen notice whose root has no size yet waits in pending_ until a layout listener
 * presents it. The strip is one view moved between two parents, so layerAdded, the style fields
 * and receiptScale record what is currently in force and must change together with it. clearTop()
 * and the helpers around it find a height at which the strip does not cover an open window's
 * controls.
 */
#include "game/social/HudNotice.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/content/support.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/text.h"
#include "droid/lang/jstr.h"
#include "droid/view/image_view.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/common/TextSize.h"
#include "game/diag/FailureLog.h"
#include "game/session/GameContext.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/social/SocialFont.h"

namespace orvek {

namespace {

using droid::MeasureSpec;

constexpr const char* kTag = "HudNotice";
constexpr int kShadowColor = static_cast<int>(0xBB000000u);

// floor(value + 0.5).
int round(float value) { return static_cast<int>(std::floor(value + 0.5f)); }

std::shared_ptr<droid::FrameLayout::LayoutParams> filling() {
  // Each call makes new params, so the text and the receipt row never share one object; the
  // gravity of -1 leaves it unset.
  auto params = std::make_shared<droid::FrameLayout::LayoutParams>(
      droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::MATCH_PARENT, -1);
  return params;
}

// The text cut to `limit` UTF-16 units, never inside a surrogate pair.
std::string cut(const std::string& text, int limit) {
  if (droid::jstr::length(text) <= limit) return text;
  const char16_t last = droid::jstr::charAt(text, limit - 1);
  // If the last unit kept is the first half of a pair, it is dropped too: with a limit of 256 the
  // result then has 255 units.
  const bool lead = last >= 0xD800 && last <= 0xDBFF;
  return droid::jstr::substring(text, 0, lead ? limit - 1 : limit);
}

// Whether a receipt names anything received: an item row, a count of more
// or a detail line. One that names nothing is no receipt.
bool listsAnything(const droid::JSONObject& receipt) {
  if (!receipt) return false;
  if (!receipt.optString("detail").empty() || intOf(receipt, "more", 0) > 0) return true;
  const droid::JSONArray items = Json::array(receipt, "items");
  // Entries that are not objects do not count, just as renderReceipt() skips them.
  for (int i = 0; i < items.length(); ++i)
    if (items.optJSONObject(i)) return true;
  return false;
}

}  // namespace

HudNotice::HudNotice(GameContext* activity)
    : droid::FrameLayout(activity),
      activity(activity),
      text(std::make_shared<droid::TextView>(activity)),
      receiptRow(std::make_shared<droid::LinearLayout>(activity)),
      layer(std::make_shared<droid::FrameLayout>(activity)) {
  setVisibility(GONE);
  text->setGravity(droid::Gravity::CENTER);
  text->setIncludeFontPadding(false);
  text->setTypeface(SocialFont::regular(activity));
  receiptRow->setOrientation(droid::LinearLayout::HORIZONTAL);
  receiptRow->setGravity(droid::Gravity::CENTER);
  receiptRow->setVisibility(GONE);
  // Both children fill the strip, and place() shows one of them at a time.
  addView(text, filling());
  addView(receiptRow, filling());
  // Posted on this view only; the destructor and every detach take it back.
  hide = droid::Runnable([this] { setVisibility(GONE); });
  // With this gravity the window's x and y are offsets from the top left corner, which is how
  // overGame() computes them.
  layerParams.gravity = droid::Gravity::TOP | droid::Gravity::LEFT;
  // Touches and key focus pass to the windows below. standingOver() also uses the not-touchable
  // flag to tell which windows take input.
  layerParams.flags = droid::WindowManager::LayoutParams::FLAG_NOT_FOCUSABLE |
                      droid::WindowManager::LayoutParams::FLAG_NOT_TOUCHABLE |
                      droid::WindowManager::LayoutParams::FLAG_LAYOUT_IN_SCREEN |
                      droid::WindowManager::LayoutParams::FLAG_LAYOUT_NO_LIMITS;
  layerParams.type = droid::WindowManager::LayoutParams::TYPE_APPLICATION;
  layerParams.format = 1;
}

HudNotice::~HudNotice() {
  // The runnable holds a bare this, so it must not stay queued once the notice is gone.
  removeCallbacks(hide);
  dropPending();
}

std::string HudNotice::marked(const std::string& message, bool failed) const {
  if (failed) return FAILURE_MARK + message;
  return unmarked ? message : SUCCESS_MARK + message;
}

// --- Modes ---------------------------------------------------------------------

void HudNotice::presentHud(droid::FrameLayout* root, const NativeHudGeometry& geometry, bool, bool,
                           const std::string& message, bool failed, droid::JSONObject items) {
  // A receipt of nothing (a trade that brought the player nothing) reads
  // as the event's own words, not as a card with only its title.
  receipt = listsAnything(items) ? std::move(items) : droid::JSONObject(nullptr);
  // No real scale equals 0, so place() rebuilds the card even when the new receipt comes at the
  // same scale as the last.
  receiptScale = 0;
  overGame(root, geometry, message, failed, true);
}

void HudNotice::presentScreen(droid::FrameLayout* root, const std::string& message, bool failed) {
  // The strip may still be in the layer. The window goes first, then place() moves the strip to
  // the root.
  if (layerAdded) removeLayer();
  if (root == nullptr) {
    if (!rootMissingLogged_) {
      rootMissingLogged_ = true;
      droid::detail::logWarning(kTag, "No content root to show a notice in");
    }
    return;
  }
  const float d = activity->getResources().getDisplayMetrics().density;
  const float width = static_cast<float>(root->getRight() - root->getLeft()) / d;
  const float height = static_cast<float>(root->getBottom() - root->getTop()) / d;
  // The root has not been laid out yet, so no sizes can be derived from it. Written as a negation,
  // the test also catches NaN.
  if (!(width > 0 && height > 0)) {
    defer(root, message, failed);
    return;
  }
  // A message still waiting is older than this one and must not replace it at the next layout.
  dropPending();
  // All in dp: a root 400 wide gives a card of 360, one 800 wide gives 520 instead of 720. The
  // height leaves 16 above and 16 below, so a root 60 high gives 28.
  const float w = std::min(0.9f * width, 520.0f);
  const float h = std::min(height - 32, 40.0f);
  place(root, Bounds{(width - w) * 0.5f, 16, w, h}, d, message, failed, true, false);
}

void HudNotice::defer(droid::FrameLayout* root, const std::string& message, bool failed) {
  // Stored before the early return, so repeated calls for one root only replace the text and keep
  // a single listener.
  pending_.text = message;
  pending_.error = failed;
  if (pending_.root == root && !pending_.listener.expired()) return;
  dropPending();
  const std::weak_ptr<HudNotice> weak = std::static_pointer_cast<HudNotice>(shared_from_this());
  // The listener has to find its own entry in the root's list, but that pointer exists only after
  // registration, hence the shared slot filled in below. The slot is weak because a strong one
  // would make the listener keep itself alive.
  auto own = std::make_shared<std::weak_ptr<droid::View::LayoutChange>>();
  std::shared_ptr<droid::View::LayoutChange> listener = root->addOnLayoutChangeListener(
      [weak, own](droid::View* view, int left, int top, int right, int bottom, int, int, int, int) {
        const std::shared_ptr<HudNotice> self = weak.lock();
        if (!self) {
          // The notice went first: nothing is waiting any more.
          const std::shared_ptr<droid::View::LayoutChange> record = own->lock();
          std::erase(view->layoutChangeListeners, record);
          return;
        }
        // A layout that is still empty keeps the listener waiting for the next one.
        if (left >= right || top >= bottom) return;
        auto* frame = dynamic_cast<droid::FrameLayout*>(view);
        // Copied to locals before dropPending(), which takes this listener off the list that owns
        // it; nothing captured is used after that.
        const std::string latest = self->pending_.text;
        const bool latestError = self->pending_.error;
        self->dropPending();
        self->presentScreen(frame, latest, latestError);
      });
  *own = listener;
  pending_.root = root;
  pending_.listener = listener;
}

void HudNotice::dropPending() {
  // The root is touched only while the listener lives, since pending_.root is a bare pointer and
  // may dangle once the listener has expired.
  if (const std::shared_ptr<droid::View::LayoutChange> listener = pending_.listener.lock())
    std::erase(pending_.root->layoutChangeListeners, listener);
  // The text and error flag stay as they are: defer() fills them in before it calls this.
  pending_.root = nullptr;
  pending_.listener.reset();
}

void HudNotice::reflowHud(droid::FrameLayout* root, const NativeHudGeometry& geometry, bool, bool) {
  if (getVisibility() != VISIBLE || !layerAdded) return;
  // The label's text already carries its mark. Passing fresh as false keeps place() from setting
  // the text, and so from marking it twice.
  overGame(root, geometry, text->text.toString(), error, false);
}

void HudNotice::raise() {
  if (!layerAdded) return;
  // A window added again goes on top of those already there, so removing and adding is what lifts
  // the layer.
  removeLayer();
  addLayer();
}

void HudNotice::clear() {
  // A timer left over from this notice could otherwise hide a later one.
  removeCallbacks(hide);
  setVisibility(GONE);
  if (layerAdded) removeLayer();
}

void HudNotice::release() {
  clear();
  // clear() leaves a screen notice that waits for its root in place; here the waiting ends too.
  dropPending();
  if (droid::ViewGroup* parent = getParent()) parent->removeView(this);
}

void HudNotice::leaveGame() {
  // The strip keeps its visibility and text, but reflowHud() does nothing without the layer, so it
  // stays away until the next presentHud().
  if (layerAdded) removeLayer();
}

void HudNotice::removeLayer() {
  // Call only while the layer is added; every caller checks the flag first. The removal is
  // immediate because raise() and a fresh notice add the same view again at once.
  layerAdded = false;
  activity->viewManager.removeViewImmediate(layer.get());
}

void HudNotice::addLayer() {
  activity->viewManager.addView(layer, layerParams);
  // Set after the call, so that an addView() that throws does not leave the layer marked as added.
  layerAdded = true;
}

// --- Placement -----------------------------------------------------------------

void HudNotice::present(const std::string& message, bool failed) {
  // The previous message's timer would cut this one short.
  removeCallbacks(hide);
  error = failed;
  text->setText(marked(cut(message, MAX_TEXT), failed));
  setVisibility(VISIBLE);
  // Only outside the built game does the strip time itself: 4200 ms for a failure, 2400 ms
  // otherwise.
  if (!activity->state().gameBuilt) postDelayed(hide, duration(failed));
  requestLayout();
}

void HudNotice::overGame(droid::FrameLayout* root, const NativeHudGeometry& geometry,
                         const std::string& message, bool failed, bool fresh) {
  const float u = geometry.unit;
  const Bounds& band = geometry.notice;
  int origin[2] = {0, 0};
  root->getLocationOnScreen(origin);
  // The strip sits at the layer's own origin, because the window carries the screen position. This
  // must run before the height is computed, as it sets stripHeight.
  place(layer.get(), Bounds{0, 0, band.width, band.height}, u, message, failed, fresh, true);

  const int width = round(band.width * u);
  // The foot stays fixed while the height grows: with the origin at 0, a band at y 300, 20 high
  // and a unit of 2, the foot is at 640, so a strip of 40 pixels starts at 600 and one of 90 at
  // 550.
  const int height = std::max(round(band.height * u), stripHeight);
  const int x = origin[0] + round(band.x * u);
  // A strip of more lines stands on the band's foot.
  int y = origin[1] + round(band.y * u) + round(band.height * u) - height;
  // Over an open window the strip moves off the window's controls and text.
  const WindowShell& windows = activity->windows();
  if (windows.openDialog && windows.openDialog->isShowing()) {
    // The strip is usually narrower than its window, and the empty sides cover nothing, so only
    // the strip's own columns are tested. A width that is not positive is a layout constant, not a
    // size, and falls back to the window's.
    int left = x;
    int shown = width;
    if (auto* params = dynamic_cast<droid::MarginLayoutParams*>(getLayoutParams().get())) {
      left = x + params->leftMargin;
      shown = params->width > 0 ? params->width : width;
    }
    const auto [screenWidth, screenHeight] = activity->contentSize();
    (void)screenWidth;
    // What stands over the window (an item card opened from it) is as much
    // in the way as the window itself.
    droid::View* window = windows.openDialog->getWindow()->getDecorView();
    std::vector<droid::View*> standing = standingOver(window);
    standing.insert(standing.begin(), window);
    // Nor over the hotbar, whose slots it would hide while it is read.
    const Bounds& bar = geometry.hotbar;
    const droid::Rect hotbar{origin[0] + round(bar.x * u), origin[1] + round(bar.y * u),
                             origin[0] + round((bar.x + bar.width) * u),
                             origin[1] + round((bar.y + bar.height) * u)};
    // The highest top allowed is the content height less the strip's height, which keeps the foot
    // on the screen too.
    y = clearTop(standing, left, shown, height, y, origin[1], origin[1] + screenHeight - height,
                 {hotbar});
  }
  // Compared before layerParams is overwritten, so that an unchanged reflow does not update the
  // window.
  const bool moved = x != layerParams.x || y != layerParams.y || width != layerParams.width;
  const bool taller = height != layerParams.height;
  layerParams.width = width;
  layerParams.height = height;
  layerParams.x = x;
  layerParams.y = y;
  // Even a layer already showing is added anew, to come above windows opened since the last
  // notice.
  if (fresh) {
    if (layerAdded) removeLayer();
    addLayer();
  } else if (!layerAdded) {
    addLayer();
  } else if (moved || taller) {
    activity->viewManager.updateViewLayout(layer.get(), layerParams);
  }
}

void HudNotice::place(droid::FrameLayout* parent, const Bounds& bounds, float scale,
                      const std::string& message, bool failed, bool presenting, bool hud) {
  if (getParent() != nullptr && getParent() != parent) getParent()->removeView(this);
  // Comes before any measuring, because the text size decides the width, and before
  // renderReceipt(), whose labels copy the text's colour.
  style(scale, failed, hud);
  maxHeight = std::max(1, round(std::min(bounds.height, 96.0f) * scale));
  // The width below is measured from the label's content, mark included, so the new text has to be
  // in it first.
  if (presenting) text->setText(marked(cut(message, MAX_TEXT), failed));

  const int band = round(bounds.width * scale);
  int width = band;
  int offset = 0;
  int taller = 0;
  if (hud && receipt) {
    text->setVisibility(GONE);
    receiptRow->setVisibility(VISIBLE);
    // A reflow at the same scale keeps the row as built.
    if (scale != receiptScale) renderReceipt(scale);
    receiptRow->measure(MeasureSpec::makeMeasureSpec(band, MeasureSpec::AT_MOST),
                        MeasureSpec::makeMeasureSpec(maxHeight, MeasureSpec::EXACTLY));
    width = receiptRow->getMeasuredWidth();
    offset = (band - width) / 2;
  } else if (hud) {
    const float measured = text->paint.measureText(text->text.toString());
    const int sides = round(9 * scale);
    // At a scale of 2 the sides are 18 each, so a text measuring 200.3 needs 201 + 36 + 2 = 239
    // pixels. In a band of 400 the strip is 239 wide and starts at 80.
    const int needed = static_cast<int>(std::ceil(measured)) + 2 * sides + 2;
    width = std::min(band, needed);
    offset = (band - width) / 2;
    text->setVisibility(VISIBLE);
    receiptRow->setVisibility(GONE);
    // What the band's one line cannot hold takes the lines it needs, the
    // strip growing up from the band's foot.
    const bool wraps = needed > band;
    // style() returns early when nothing changed, so the line settings and padding of an earlier
    // wrapped message must be overwritten here each time.
    text->setSingleLine(!wraps);
    text->setMaxLines(wraps ? MAX_HUD_LINES : 1);
    const int rim = wraps ? round(3 * scale) : 0;
    text->setPadding(sides, rim, sides, rim);
    if (wraps) {
      // Wrapping happens only when the text exceeds the band, so the width is the full band here.
      // The open height lets the label report what its lines need, up to MAX_HUD_LINES.
      text->measure(MeasureSpec::makeMeasureSpec(width, MeasureSpec::EXACTLY),
                    MeasureSpec::makeMeasureSpec(0, MeasureSpec::UNSPECIFIED));
      taller = text->getMeasuredHeight();
    }
  } else {
    // A card on the screen keeps its given width and never shows a receipt, even if one is still
    // stored.
    text->setVisibility(VISIBLE);
    receiptRow->setVisibility(GONE);
  }

  // A root of 32 dp or less still gets a notice of one pixel: zero and the
  // negative sizes would read as "match parent" or "wrap content".
  const int height = std::max({1, round(bounds.height * scale), taller});
  // Wrapped text can exceed the cap set above, and onMeasure() would cut it off without this.
  maxHeight = std::max(maxHeight, height);
  if (hud) stripHeight = height;
  const int left = round(bounds.x * scale) + offset;
  const int top = round(bounds.y * scale);
  auto params = [&] {
    auto made = std::make_shared<droid::FrameLayout::LayoutParams>(width, height, -1);
    made->setMargins(left, top, 0, 0);
    return made;
  };
  if (getParent() != nullptr) {
    auto* current = dynamic_cast<droid::MarginLayoutParams*>(getLayoutParams().get());
    // New params are set only when something differs, which spares a layout pass.
    if (current == nullptr || current->width != width || current->height != height ||
        current->leftMargin != left || current->topMargin != top) {
      setLayoutParams(params());
    }
  } else {
    // The parent takes shared ownership, so the notice must already be held by a shared_ptr.
    parent->addView(shared_from_this(), params());
  }
  // Kept after the move between parents: leaving the old one detaches the view, which cancels the
  // hide timer, so a timer posted earlier would be lost.
  if (presenting) present(message, failed);
  bringToFront();
}

void HudNotice::style(float scale, bool failed, bool hud) {
  // The starting scale of -1 matches no real one, so the first call always styles.
  if (scale == styleScale && failed == styleError && hud == styleHud) return;
  styleScale = scale;
  styleError = failed;
  styleHud = hud;
  const float s = scale;
  // Unit 0 means pixels; the scale is already applied, and small scales stop at kSmallestText.
  text->setTextSize(0, std::max(kSmallestText, (hud ? 10 : 12) * s));
  text->setShadowLayer(s, 0, s, kShadowColor);
  const unsigned colour =
      hud ? (failed ? 0xFFFFD6D4u : 0xFFDCEBD2u) : (failed ? 0xFFFFE1E0u : 0xFFE4F3DAu);
  text->setTextColor(static_cast<int>(colour));
  if (hud) {
    text->setPadding(round(9 * s), 0, round(9 * s), 0);
    text->setSingleLine(true);
    text->setMaxLines(1);
  } else {
    text->setPadding(round(12 * s), round(5 * s), round(12 * s), round(5 * s));
    text->setSingleLine(false);
    text->setMaxLines(2);
  }
  text->setEllipsize(droid::TextUtils::END);
  // An opaque band of its own, so that the light text reads over any window
  // or scene behind it.
  auto background = std::make_shared<droid::GradientDrawable>();
  const unsigned fill = failed ? 0xFF451F29u : 0xFF201829u;
  const unsigned stroke = failed ? 0xFFD8828Cu : 0xFFC8A66Bu;
  background->setColor(static_cast<int>(fill));
  background->setCornerRadius((hud ? 8 : 9) * s);
  // The border never vanishes: a scale of 0.4 rounds to 0 and is raised to 1.
  background->setStroke(std::max(1, round(s)), static_cast<int>(stroke));
  setBackground(background);
  setElevation(0);
}

// --- Receipt card --------------------------------------------------------------

void HudNotice::renderReceipt(float scale) {
  const float s = scale;
  // Records the scale so that place() can tell whether the row is still current.
  receiptScale = s;
  receiptRow->removeAllViews();
  receiptRow->setPadding(round(9 * s), 0, round(9 * s), 0);
  const int gap = round(4 * s);
  const int icon = std::max(1, round(20 * s));

  receiptLabel(receipt.optString("title"), s, 0);
  const droid::JSONArray items = Json::array(receipt, "items");
  int shown = 0;
  // Items past the card's room are counted with the ones the server left out.
  long long unlisted = 0;
  for (int i = 0; i < items.length(); ++i) {
    const droid::JSONObject item = items.optJSONObject(i);
    if (!item) continue;
    // Past the limit the loop goes on only to count, so that the "+" label stays right.
    if (shown >= MAX_ITEMS) {
      ++unlisted;
      continue;
    }
    ++shown;
    const int count = intOf(item, "count", 0);
    auto image = std::make_shared<droid::ImageView>(activity);
    image->setScaleType(droid::ImageView::FIT_CENTER);
    std::shared_ptr<droid::Bitmap> picture;
    // A failing picture must not cost the player the whole receipt. Only the first failure of this
    // notice is recorded, so a repeated one does not fill the log.
    try {
      picture = activity->icon(item);
    } catch (const std::exception& e) {
      // An item whose picture cannot be had shows an empty square.
      if (!iconFailureRecorded_) {
        iconFailureRecorded_ = true;
        FailureLog::record(activity, "game", e);
      }
    }
    image->setImageBitmap(std::move(picture));
    auto params = std::make_shared<droid::LinearLayout::LayoutParams>(icon, icon, 0.0f);
    params->setMargins(gap, 0, 0, 0);
    params->gravity = -1;
    receiptRow->addView(image, params);
    // One piece, or a missing count, shows the icon alone.
    if (count > 1) receiptLabel("\u00D7" + std::to_string(count), s, 0);
  }
  // A stated count of 3 with 18 valid items shows 16 and gives 3 + 2 = "+5". A negative count is
  // taken as 0, and the sum is made in 64 bits so that it cannot overflow before the cap.
  const long long more =
      std::min<long long>(std::max(0, intOf(receipt, "more", 0)) + unlisted, INT32_MAX);
  if (more > 0) receiptLabel("+" + std::to_string(more), s, gap);
  const std::string detail = receipt.optString("detail");
  if (!detail.empty()) receiptLabel(detail, s, 2 * gap);
}

void HudNotice::receiptLabel(const std::string& message, float scale, int leftMargin) {
  auto label = std::make_shared<droid::TextView>(activity);
  label->setText(cut(message, MAX_TEXT));
  label->setTypeface(text->paint.getTypeface());
  // Copied from the main text, so style() must have run for the current success or failure state.
  label->setTextColor(text->getCurrentTextColor());
  label->setTextSize(0, std::max(kSmallestText, 10 * scale));
  label->setShadowLayer(scale, 0, scale, kShadowColor);
  label->setIncludeFontPadding(false);
  label->setSingleLine(true);
  label->setEllipsize(droid::TextUtils::END);
  auto params = std::make_shared<droid::LinearLayout::LayoutParams>(
      droid::LayoutParams::WRAP_CONTENT, droid::LayoutParams::WRAP_CONTENT, 0.0f);
  params->setMargins(leftMargin, 0, 0, 0);
  params->gravity = -1;
  receiptRow->addView(label, params);
}

// --- Room over a window --------------------------------------------------------

namespace {

// The visible part of one view, or a rectangle to keep off, in screen pixels. For a hard obstacle
// the inner rectangle is not consulted.
struct Obstacle {
  droid::Rect rect;
  // Text or a control: the strip may not meet it at all. Otherwise a panel
  // or picture, which the strip may lie on wholly but not cross.
  bool hard;
  // Where on a panel the strip may lie: inside its padding, clear of the
  // border its background draws there.
  droid::Rect inner;
};

// Walks the view tree and adds what a strip could collide with. A hidden or empty view takes its
// whole subtree out of the search.
void collect(droid::View* view, const droid::Rect& clip, std::vector<Obstacle>& out) {
  if (view == nullptr || view->getVisibility() != droid::View::VISIBLE || view->getWidth() <= 0 ||
      view->getHeight() <= 0) {
    return;
  }
  int at[2] = {0, 0};
  // Screen coordinates make views of different windows comparable with each other and with the
  // strip.
  view->getLocationOnScreen(at);
  droid::Rect rect{at[0], at[1], at[0] + view->getWidth(), at[1] + view->getHeight()};
  // Shrinks the rectangle to what the ancestors let through; a child scrolled out of its parent is
  // dropped here.
  if (!rect.intersect(clip)) return;
  // A panel's border is drawn in its padding, with children or without.
  const droid::Rect inner{rect.left + view->getPaddingLeft(), rect.top + view->getPaddingTop(),
                          rect.right - view->getPaddingRight(),
                          rect.bottom - view->getPaddingBottom()};
  auto* group = dynamic_cast<droid::ViewGroup*>(view);
  const bool leaf = group == nullptr || group->getChildCount() == 0;
  if (leaf) {
    const auto* label = dynamic_cast<const droid::TextView*>(view);
    // A hint counts as words, since an empty input field still shows it.
    const bool words =
        label != nullptr && (!label->text.toString().empty() || !label->hint.toString().empty());
    out.push_back({rect, words || view->isClickable(), view->getBackground() ? inner : rect});
    return;
  }
  // A group without a background adds no obstacle of its own; only its children count.
  if (view->getBackground()) out.push_back({rect, view->isClickable(), inner});
  for (int i = 0; i < group->getChildCount(); ++i) collect(group->getChildAt(i), rect, out);
}

}  // namespace

int HudNotice::clearTop(droid::View* window, int left, int width, int height, int preferred,
                        int lowest, int highest) {
  return clearTop(std::vector<droid::View*>{window}, left, width, height, preferred, lowest,
                  highest);
}

int HudNotice::clearTop(const std::vector<droid::View*>& windows, int left, int width, int height,
                        int preferred, int lowest, int highest,
                        const std::vector<droid::Rect>& keepOff) {
  const bool laidOut = std::any_of(windows.begin(), windows.end(),
                                   [](droid::View* w) { return w && w->getWidth() > 0; });
  // Also protects the clamp below, which requires lowest to be no greater than highest.
  if (!laidOut || height <= 0 || highest < lowest) return preferred;
  std::vector<Obstacle> obstacles;
  for (droid::View* window : windows) {
    if (window == nullptr || window->getWidth() <= 0) continue;
    // In effect no clip. The halved limits keep even the full width, 1073741823 + 1073741824,
    // within an int.
    collect(window, droid::Rect{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2},
            obstacles);
  }
  for (const droid::Rect& r : keepOff) obstacles.push_back({r, true, r});
  // Only what shares the strip's columns can be in its way.
  std::erase_if(obstacles, [&](const Obstacle& o) {
    return o.rect.right <= left || o.rect.left >= left + width;
  });
  const auto clear = [&](int top) {
    const droid::Rect strip{left, top, left + width, top + height};
    for (const Obstacle& o : obstacles) {
      // Edges that merely touch do not collide: a strip ending at 300 is clear of a button
      // starting at 300.
      if (strip.bottom <= o.rect.top || strip.top >= o.rect.bottom) continue;
      if (o.hard) return false;
      // The strip has to lie inside every panel it meets, so with nested panels it may not cross
      // the edge of the inner one either.
      const bool inside = o.inner.left <= strip.left && o.inner.right >= strip.right &&
                          o.inner.top <= strip.top && o.inner.bottom >= strip.bottom;
      if (!inside) return false;
    }
    return true;
  };
  const int start = std::clamp(preferred, lowest, highest);
  // Searches outward one pixel at a time, so the first hit is the nearest. The lower place is
  // tried first: from 500, with both 480 and 520 clear, the result is 520.
  for (int step = 0; start + step <= highest || start - step >= lowest; ++step) {
    if (start + step <= highest && clear(start + step)) return start + step;
    if (step > 0 && start - step >= lowest && clear(start - step)) return start - step;
  }
  // Nothing is clear, so the caller gets its own wish back, not the clamped start.
  return preferred;
}

std::vector<droid::View*> HudNotice::standingOver(droid::View* window) const {
  std::vector<droid::View*> out;
  droid::WindowManager* manager = droid::t2::windowManager();
  if (manager == nullptr || window == nullptr) return out;
  // Relies on the manager listing windows from bottom to top: what follows the given window stands
  // above it. If that window is not listed, the result stays empty.
  bool above = false;
  for (const auto& w : manager->windows()) {
    if (w->removed || !w->decor) continue;
    if (w->decor.get() == window) {
      above = true;
    } else if (above && w->decor.get() != layer.get() &&
               (w->params.flags & droid::WindowManager::LayoutParams::FLAG_NOT_TOUCHABLE) == 0) {
      // These are bare pointers, good only while the windows stay open; overGame() uses them at
      // once.
      out.push_back(w->decor.get());
    }
  }
  return out;
}

// --- View ----------------------------------------------------------------------

void HudNotice::onMeasure(int widthSpec, int heightSpec) {
  // Caps only the height and keeps the mode: with a cap of 40, an exact 60 becomes an exact 40,
  // while an open height becomes at most 40. Smaller heights pass unchanged.
  if (maxHeight > 0) {
    const int mode = MeasureSpec::getMode(heightSpec);
    if (mode == MeasureSpec::UNSPECIFIED) {
      heightSpec = MeasureSpec::makeMeasureSpec(maxHeight, MeasureSpec::AT_MOST);
    } else if (MeasureSpec::getSize(heightSpec) > maxHeight) {
      heightSpec = MeasureSpec::makeMeasureSpec(maxHeight, mode);
    }
  }
  droid::FrameLayout::onMeasure(widthSpec, heightSpec);
}

void HudNotice::onDetachedFromWindow() {
  // Covers every way out of a window, including a parent removed with the strip in it.
  removeCallbacks(hide);
  droid::FrameLayout::onDetachedFromWindow();
}

}  // namespace orvek
