/*
 * Builds panels from design-pixel coordinates and puts them on screen as a modal window or as the
 * activity's whole content. The constructor fixes one scale for the board and takes a skin made
 * for it. The placing methods create a view, style it and end in placeView, which turns design
 * coordinates into pixel margins under root. Views stack in the order they are added, so a backing
 * surface must be placed before what lies on it. lengthen belongs before any placement that
 * depends on the design height, while shareRow works on buttons already placed.
 */
#include "game/ui/CartoonBoard.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <utility>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/graphics/paint.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/diag/FailureLog.h"
#include "game/session/GameContext.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/ApprovedSkin.h"
#include "game/ui/HudSkin.h"
#include "game/ui/Immersive.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

using droid::Gravity;

constexpr int TRANSPARENT_BACKGROUND = 0x0106000D;

// The screen pixels kept between the title ribbon's top and the window's edge.
constexpr int kRibbonClear = 3;

// Halves go up, towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round would
// give -3.
int nearest(float x) { return static_cast<int>(std::floor(x + 0.5f)); }

}  // namespace

std::unordered_map<std::string, std::shared_ptr<droid::Bitmap>> CartoonBoard::icons;

// Members are initialised in the order the class declares them, and the later ones lean on the
// earlier: the design size picks the scale, px needs the scale for width and height, and the skin
// is made for it. The smaller ratio wins, so the whole design fits: 1000 × 500 on a 1600 × 900
// screen gives min(1.8, 1.6) = 1.6 and a board of 1600 × 800. A square screen takes the landscape
// design. A design side of zero divides as 1, and a screen of zero size gives scale 0.
CartoonBoard::CartoonBoard(GameContext* activity, int portraitWidth, int portraitHeight,
                           int landscapeWidth, int landscapeHeight, int screenWidth,
                           int screenHeight)
    : activity(activity),
      portrait(screenHeight > screenWidth),
      designWidth(portrait ? portraitWidth : landscapeWidth),
      designHeight(portrait ? portraitHeight : landscapeHeight),
      scale(std::max(0.0f, std::min(static_cast<float>(screenHeight) /
                                        static_cast<float>(std::max(1, designHeight)),
                                    static_cast<float>(screenWidth) /
                                        static_cast<float>(std::max(1, designWidth))))),
      width(px(static_cast<float>(designWidth))),
      height(px(static_cast<float>(designHeight))),
      skin(activity->windows().cartoon()->at(1.6f * scale)),
      palette(skin->palette),
      root(std::make_shared<ReferenceWindow::Root>(activity)) {
  root->setBackground(skin->frame());
}

CartoonBoard::CartoonBoard(GameContext* activity, int portraitWidth, int portraitHeight,
                           int landscapeWidth, int landscapeHeight)
    : CartoonBoard(activity, portraitWidth, portraitHeight, landscapeWidth, landscapeHeight,
                   activity->contentSize().first, activity->contentSize().second) {}

int CartoonBoard::px(float length) const { return nearest(length * scale); }

// Keeps the scale and the width and only adds height. With scale 0.5, a design 1500 high and a
// screen of 1000 pixels, the screen holds 2000 design pixels, so 500 are added and height becomes
// 1000. A second call for the same screen finds no room left and gives 0. Views placed earlier
// keep their positions.
int CartoonBoard::lengthen(float smallestText, int screenHeight) {
  // Written as !(scale > 0) so that a zero, or a NaN, leaves before the division below.
  if (!(scale > 0) || smallestText * scale >= static_cast<float>(NativeGameplayWindows::SMALLEST)) {
    return 0;
  }
  // The floor should already keep the height within the screen; the loop after it takes back what
  // single-precision division may have given too much.
  int room = static_cast<int>(std::floor(static_cast<float>(screenHeight) / scale)) - designHeight;
  while (room > 0 && px(static_cast<float>(designHeight + room)) > screenHeight) --room;
  if (room <= 0) return 0;
  designHeight += room;
  height = px(static_cast<float>(designHeight));
  added += room;
  return room;
}

std::shared_ptr<droid::Bitmap> CartoonBoard::load(GameContext* activity, const std::string& name) {
  return ApprovedSkin::bitmap(activity->updater, "/game-assets/royal-windows/" + name + ".webp");
}

// --- Placement ------------------------------------------------------------------------

void CartoonBoard::placeView(const std::shared_ptr<droid::View>& view, float x, float y, float w,
                             float h) {
  // The size is the difference of two rounded edges, not a rounded length, so neighbours meet
  // exactly. At scale 0.5, two boxes 5 wide at 0 and 5 get the edges 0, 3 and 5 and so the widths
  // 3 and 2; rounding each width alone would give 3 and 3 and make them overlap. At least one
  // pixel is kept, so a thin line does not vanish on a small board. Gravity -1 leaves the gravity
  // unset, and the margins alone decide the place.
  auto params = std::make_shared<droid::FrameLayout::LayoutParams>(
      std::max(1, px(x + w) - px(x)), std::max(1, px(y + h) - px(y)), -1);
  params->leftMargin = px(x);
  params->topMargin = px(y);
  params->rightMargin = 0;
  params->bottomMargin = 0;
  root->addView(view, params);
}

std::shared_ptr<droid::View> CartoonBoard::surface(std::shared_ptr<droid::Drawable> drawable,
                                                   float x, float y, float w, float h) {
  auto view = std::make_shared<droid::View>(activity);
  view->setBackground(std::move(drawable));
  placeView(view, x, y, w, h);
  return view;
}

std::shared_ptr<droid::View> CartoonBoard::group(float x, float y, float w, float h) {
  return surface(skin->group(), x, y, w, h);
}

std::shared_ptr<droid::View> CartoonBoard::field(float x, float y, float w, float h) {
  return surface(skin->field(), x, y, w, h);
}

std::shared_ptr<droid::View> CartoonBoard::card(float x, float y, float w, float h, bool raised) {
  if (raised) return surface(skin->chunky(CartoonSkin::Kind::Gold, 18, 4), x, y, w, h);
  return surface(skin->card(), x, y, w, h);
}

std::shared_ptr<droid::View> CartoonBoard::close(droid::Runnable action, float x, float y) {
  std::shared_ptr<droid::View> view = skin->close(std::move(action));
  placeView(view, x, y, 70, 70);
  return view;
}

std::shared_ptr<droid::Button> CartoonBoard::hit(const std::string& name, droid::Runnable action,
                                                 float x, float y, float w, float h) {
  auto view = std::make_shared<droid::Button>(activity);
  auto pressed = std::make_shared<droid::GradientDrawable>();
  pressed->setCornerRadius(28.8f * scale);
  pressed->setColor(CartoonPalette::alpha(palette.ink, 0.12f));
  // A state list uses the first entry that matches, and the empty state set matches everything, so
  // the pressed entry has to be added before it.
  auto states = std::make_shared<droid::StateListDrawable>();
  states->addState({droid::StateSet::PRESSED}, pressed);
  states->addState({}, std::make_shared<droid::ColorDrawable>(0));
  view->setBackground(states);
  // Drops any animator that the button's default style brings: lifting a view that is otherwise
  // invisible would show a shadow around nothing.
  view->setStateListAnimator(nullptr);
  // The area has no text of its own, so this name is what accessibility services can read out for
  // it.
  view->contentDescription = name;
  view->setOnClickListener([action = std::move(action)](droid::View*) {
    // A copy: the action may close the window that holds this listener.
    const droid::Runnable run = action;
    run.run();
  });
  placeView(view, x, y, w, h);
  return view;
}

std::shared_ptr<droid::TextView> CartoonBoard::label(const std::string& text, float size,
                                                     int colour, int gravity, bool bold,
                                                     int maxLines, float x, float y, float w,
                                                     float h) {
  auto view = std::make_shared<droid::TextView>(activity);
  view->setText(text);
  view->setTextColor(colour);
  view->setIncludeFontPadding(false);
  // Callers give the horizontal part; the vertical centring is added here.
  view->setGravity(gravity | Gravity::CENTER_VERTICAL);
  view->setTypeface(skin->text(bold ? 900 : 700));
  view->setMaxLines(maxLines);
  // However small the board is drawn, its texts are not drawn under the
  // smallest size.
  const int largest = px(size);
  // Unit 0 means raw pixels: px has already applied the board's scale, and a density-dependent
  // unit would enlarge the text once more.
  view->setTextSize(0, static_cast<float>(std::max(NativeGameplayWindows::SMALLEST, largest)));
  NativeGameplayWindows::autoSize(view.get(), nearest(size * 0.5f * scale), largest);
  placeView(view, x, y, w, h);
  return view;
}

std::shared_ptr<droid::TextView> CartoonBoard::centered(const std::string& text, float size,
                                                        int colour, bool bold, float x, float y,
                                                        float w, float h) {
  return label(text, size, colour, Gravity::CENTER_HORIZONTAL, bold, 1, x, y, w, h);
}

void CartoonBoard::sameSize(const std::vector<std::shared_ptr<droid::View>>& buttons, int width) {
  float common = 0;
  // Nothing is written until every button has been measured, so one that is not an auto-sized text
  // view ends the call with the whole row unchanged.
  std::vector<droid::TextView*> views;
  for (const auto& button : buttons) {
    auto* view = dynamic_cast<droid::TextView*>(button.get());
    if (!view || !(view->autoSizeMaxTextSize > 0)) return;
    // A copy, so that trying out sizes leaves the view's own paint alone but still measures with
    // its typeface.
    droid::Paint paint(view->paint);
    paint.setTextSize(view->autoSizeMaxTextSize);
    // A pixel less than the width: the view's placement may round it down.
    const float room =
        static_cast<float>(width - 1 - view->getPaddingLeft() - view->getPaddingRight());
    const std::string text = view->text.toString();
    const float measured = paint.measureText(text);
    // A first estimate by proportion: a maximum of 40 that measures 200 in a room of 180 gives
    // floor(40 × 180 / 200) = 36. The loop below corrects it in steps of one and stops at the
    // view's own minimum, even if the text is still too wide there.
    float fits = measured > room && measured > 0
                     ? std::floor(view->autoSizeMaxTextSize * room / measured)
                     : view->autoSizeMaxTextSize;
    // Widths do not scale exactly with the size: step down until it fits.
    for (; fits > view->autoSizeMinTextSize; fits -= 1) {
      paint.setTextSize(fits);
      if (paint.measureText(text) <= room) break;
    }
    views.push_back(view);
    common = views.size() == 1 ? fits : std::min(common, fits);
  }
  // At the smallest size the row keeps it, none drawn larger.
  for (droid::TextView* view : views) {
    NativeGameplayWindows::autoSize(view, static_cast<int>(std::ceil(view->autoSizeMinTextSize)),
                                    static_cast<int>(std::floor(common)));
  }
}

bool CartoonBoard::shareRow(const std::vector<std::shared_ptr<droid::View>>& buttons, int gap) {
  // The buttons must be given from left to right: new positions are handed out in list order,
  // starting at the leftmost margin. Everything is checked and measured before a view is changed.
  std::vector<droid::TextView*> views;
  int left = INT_MAX;
  int right = INT_MIN;
  for (const auto& button : buttons) {
    auto* view = dynamic_cast<droid::TextView*>(button.get());
    auto* params =
        view ? dynamic_cast<droid::FrameLayout::LayoutParams*>(view->getLayoutParams().get())
             : nullptr;
    if (!params || !(view->autoSizeMaxTextSize > 0)) return false;
    views.push_back(view);
    left = std::min(left, params->leftMargin);
    right = std::max(right, params->leftMargin + params->width);
  }
  // Has to come before the span: without views, left and right still hold INT_MAX and INT_MIN, and
  // their difference overflows.
  if (views.empty()) return false;
  // The pixels left for the buttons themselves. Three buttons of 100 with gaps of 10 run from 0 to
  // 320, so the span is 300 and an equal share is 100.
  const int span = right - left - gap * static_cast<int>(views.size() - 1);
  // The room a caption needs at a size: its text, its padding and a
  // quarter of the size on each side, clear of its border.
  const auto needs = [&](float size) {
    std::vector<int> out;
    int total = 0;
    for (droid::TextView* view : views) {
      droid::Paint paint(view->paint);
      paint.setTextSize(size);
      const int need =
          static_cast<int>(std::ceil(paint.measureText(view->text.toString()) + 0.5f * size)) +
          view->getPaddingLeft() + view->getPaddingRight();
      out.push_back(need);
      total += need;
    }
    return std::pair{out, total};
  };
  const int equal = span / static_cast<int>(views.size());
  const auto smallest = static_cast<float>(NativeGameplayWindows::SMALLEST);
  const auto [atSmallest, totalAtSmallest] = needs(smallest);
  const bool cramped =
      std::any_of(atSmallest.begin(), atSmallest.end(), [equal](int need) { return need > equal; });
  // In that row, captions needing 130, 70 and 60 at the smallest size are cramped, as 130 exceeds
  // 100, yet their total of 260 fits into 300, so the row is shared out anew.
  if (!cramped || totalAtSmallest > span) return false;
  // The largest size at which the row holds every caption.
  float size = views.front()->autoSizeMaxTextSize;
  // No caption may grow past its own maximum, so the search starts from the lowest of them. It
  // ends at the smallest size at the latest, which the test above has shown to fit.
  for (droid::TextView* view : views) size = std::min(size, view->autoSizeMaxTextSize);
  size = std::floor(size);
  while (size > smallest && needs(size).second > span) size -= 1;
  const auto [widths, total] = needs(size);
  // If the chosen size needs 150, 80 and 64, the 6 pixels left over give 2 to each button: widths
  // of 152, 82 and 66 at 0, 162 and 254, ending at 320 as before. Any remainder of the division
  // stays empty at the right end.
  const int spare = (span - total) / static_cast<int>(views.size());
  int x = left;
  for (size_t i = 0; i < views.size(); ++i) {
    droid::TextView* view = views[i];
    // Copied from the current parameters so that the height and the top margin stay; the first
    // loop has already proved that the cast succeeds.
    auto params = std::make_shared<droid::FrameLayout::LayoutParams>(
        *dynamic_cast<droid::FrameLayout::LayoutParams*>(view->getLayoutParams().get()));
    params->leftMargin = x;
    params->width = widths[i] + spare;
    x += params->width + gap;
    view->setLayoutParams(params);
    // Equal ends of the range pin the size, so the captions cannot drift apart.
    NativeGameplayWindows::autoSize(view, static_cast<int>(size), static_cast<int>(size));
  }
  return true;
}

std::shared_ptr<droid::EditText> CartoonBoard::input(const std::string& text,
                                                     const std::string& hint, float x, float y,
                                                     float w, float h, bool numeric,
                                                     float rightPadding) {
  std::shared_ptr<droid::EditText> view = skin->field(hint);
  // 2 is the platform's input class for numbers and 1 the one for text; it also guides which
  // keyboard comes up.
  view->setInputType(numeric ? 2 : 1);
  view->setText(text);
  view->setGravity(numeric ? Gravity::CENTER : (Gravity::START | Gravity::CENTER_VERTICAL));
  // Typed text is not held to the smallest size as labels are; only a floor of two pixels applies.
  view->setTextSize(0, static_cast<float>(std::max(2, nearest(26 * scale))));
  view->setPadding(nearest(15 * scale), 0, nearest(rightPadding * scale), 0);
  placeView(view, x, y, w, h);
  return view;
}

void CartoonBoard::title(const std::string& text) {
  droid::Paint paint;
  paint.setTypeface(skin->title());
  // The ribbon's text size of 26 times the 1.6 that the constructor puts into the skin's scale.
  // The board's own scale is left out, so the result is in design pixels.
  paint.setTextSize(41.6f);
  // Measured as the ribbon shows it.
  const float t = paint.measureText(skin->bannerText(text));
  // Room for the text plus 166.4 for the ribbon's ends, capped at 88% of the design width; the
  // minimum of 416 below wins over that cap. On a design 720 wide, a text of 300 gives 466.4,
  // rounded to 466, and the ribbon starts at (720 - 466) / 2 = 127.
  const float w = std::min(t + 166.4f, 0.88f * static_cast<float>(designWidth));
  const int r = w <= 416 ? 416 : nearest(w);
  std::shared_ptr<droid::View> ribbon = skin->ribbon(text, 26);
  ribbon->setTag(droid::Obj(std::string("board.title")));
  // Four design pixels under the window's edge, and never closer to it
  // than its outer outline and a pixel of the frame beyond it: a board
  // drawn small keeps the ribbon's top inside the window.
  float top = 4;
  while (scale > 0 && px(top) < kRibbonClear && top < 40) ++top;
  // At scale 0.5 a top of 4 would land on pixel 2, so the loop moves it to 5, which lands on 3.
  // The limit of 40 ends the search on a board scaled almost to nothing.
  placeView(ribbon, static_cast<float>((designWidth - r) / 2), top, static_cast<float>(r), 83);
}

std::shared_ptr<droid::View> CartoonBoard::button(const std::string& caption,
                                                  CartoonSkin::Kind kind, droid::Runnable action,
                                                  float x, float y, float w, float h,
                                                  const std::string& tag) {
  std::shared_ptr<droid::TextView> view = skin->button(caption, kind, std::move(action));
  // TextView and View each keep a minimum of their own; clearing both pairs leaves the size to
  // placeView.
  view->setMinWidth(0);
  view->setMinHeight(0);
  view->setMinimumWidth(0);
  view->setMinimumHeight(0);
  // A caption keeps a quarter of its size clear of the button's border
  // (three units wide, with its rounded edge) on each side: it is drawn no
  // larger than the size at which it fits so, nor under the smallest size.
  const int s = nearest(view->effectiveTextSize());
  const int border = skin->u(4);
  // The same rounding as in placeView, so the caption is fitted to the width the button will
  // really have.
  const auto room = static_cast<float>(std::max(1, px(x + w) - px(x)));
  const std::string shown = view->text.toString();
  droid::Paint paint(view->paint);
  const auto side = [border](int size) {
    return border + static_cast<int>(std::ceil(0.25f * static_cast<float>(size)));
  };
  // With a border of 6, a room of 170 and a caption 150 wide at size 30, the sides take 14 each
  // and 178 is too much. Size 29 needs about 145 + 28 = 173, and 28 needs about 140 + 26 = 166 and
  // is taken, provided the smallest size lies below it.
  int largest = s;
  for (; largest > NativeGameplayWindows::SMALLEST; --largest) {
    paint.setTextSize(static_cast<float>(largest));
    if (paint.measureText(shown) + 2.0f * static_cast<float>(side(largest)) <= room) break;
  }
  view->setPadding(side(largest), 0, side(largest), skin->u(4));
  view->setMaxLines(1);
  // A caption shrinks to fit its button, never under the smallest size.
  NativeGameplayWindows::autoSize(view.get(), std::min(s / 2, largest), largest);
  view->setTag(droid::Obj(tag));
  placeView(view, x, y, w, h);
  return view;
}

std::shared_ptr<droid::View> CartoonBoard::arrow(bool right, const std::string& name,
                                                 droid::Runnable action, float x, float y, float w,
                                                 float h, const std::string& tag) {
  std::shared_ptr<droid::View> view =
      button("", CartoonSkin::Kind::Base, std::move(action), x, y, w, h, tag);
  view->contentDescription = name;
  // A foreground is drawn over the button's face and follows the view's state, so the chevron dims
  // itself when the button is disabled.
  view->setForeground(
      std::make_shared<CartoonSkin::Chevron>(palette.ink, static_cast<float>(skin->u(3)), right));
  return view;
}

void CartoonBoard::icon(const std::string& name, int index, float x, float y, float size) {
  std::shared_ptr<droid::Bitmap> sheet;
  // An entry holding null counts as missing. load finishes before the map is written, so a failure
  // there leaves no entry behind and a later call loads again.
  if (const auto found = icons.find(name); found != icons.end() && found->second) {
    sheet = found->second;
  } else {
    sheet = load(activity, name);
    icons[name] = sheet;
  }
  const std::string key = name + "/" + std::to_string(index);
  std::shared_ptr<droid::Bitmap> cell;
  if (const auto found = icons.find(key); found != icons.end() && found->second) {
    cell = found->second;
  } else {
    // Cells are squares as high as the strip: in a sheet 96 pixels high, index 2 is cut from x 192
    // to 288. The index must therefore stay below the sheet's width divided by its height.
    const int side = sheet->getHeight();
    cell = droid::Bitmap::createBitmap(sheet, index * side, 0, side, side);
    icons[key] = cell;
  }
  auto view = std::make_shared<droid::View>(activity);
  view->setBackground(std::make_shared<HudSkin::Texture>(cell, 1.0f, 0, 0));
  placeView(view, x, y, size, size);
}

// --- Showing ------------------------------------------------------------------------------

droid::Window* CartoonBoard::present(GameContext* activity,
                                     const std::shared_ptr<droid::View>& content, int width,
                                     int height, const std::string& key, BackSupplier back) {
  std::shared_ptr<droid::Dialog> dialog = activity->windows().openDialog;
  // A dialog that is held but no longer showing is not refilled, even under the same key; a new
  // one is made.
  const bool reuse = dialog && dialog->isShowing() && activity->windows().windowKey == key;
  if (!reuse) {
    activity->stopMoving();
    activity->windows().closeDialog();
    dialog = std::make_shared<droid::Dialog>(activity, 0);
    activity->windows().openDialog = dialog;
    activity->windows().windowKey = key;
    // The dialog that the activity holds keeps this listener: it points
    // back at the activity weakly.
    const std::weak_ptr<GameContext> owner = activity->weak_from_this();
    droid::Dialog* made = dialog.get();
    dialog->setOnDismissListener([owner, made, key](droid::Dialog*) {
      const auto self = owner.lock();
      if (!self) return;
      // The bare pointer serves only for this comparison; capturing the shared pointer would make
      // the dialog own itself through its listener. A late dismissal of an older dialog thus
      // leaves its successor's fields alone, though npcDismissed is still told the old key.
      if (self->windows().openDialog.get() == made) {
        self->windows().openDialog.reset();
        self->windows().windowKey.clear();
      }
      self->windows().npcDismissed(key);
    });
  }
  // New and reused windows meet here, so a refill also replaces the back handling and the size,
  // not just the content.
  dialog->setContentView(content);
  dialog->setOnKeyListener(
      [back = std::move(back)](droid::Dialog*, int code, droid::KeyEvent& event) {
        if (code != droid::KeyEvent::KEYCODE_BACK || !back) return false;
        // The supplier is asked on both the press and the release, but the action runs on the
        // release only. The press is consumed as well, so that the platform does not act on it.
        // Without an action the key is left to the dialog.
        const droid::Runnable action = back();
        if (!action) return false;
        if (event.getAction() == droid::KeyEvent::ACTION_UP) action.run();
        return true;
      });
  if (!reuse) Immersive::show(dialog.get());
  droid::Window* window = dialog->getWindow();
  window->setBackgroundDrawableResource(TRANSPARENT_BACKGROUND);
  window->setLayout(width, height);
  return window;
}

void CartoonBoard::show(const std::string& key) {
  std::weak_ptr<CartoonBoard> weak = weak_from_this();
  if (auto self = weak.lock()) {
    // The board owns its root, and from here the root owns the board: the cycle keeps both alive
    // until the root's hold is cleared.
    root->keep = self;
    root->owner = weak;
  }
  // The supplier holds the board weakly: the root keeps it alive while shown.
  CartoonBoard* plain = weak.expired() ? this : nullptr;
  present(activity, root, width, height, key, [weak, plain]() -> droid::Runnable {
    // Used for a board that no shared_ptr owns; its owner must then keep it alive for as long as
    // the window can receive keys.
    if (plain) return plain->back;
    if (const auto board = weak.lock()) return board->back;
    return droid::Runnable();
  });
}

void CartoonBoard::screen(GameContext* activity, Factory factory) {
  auto container = std::make_shared<droid::FrameLayout>(activity);
  container->setBackground(CartoonSkin::backdrop());
  // The listener belongs to the container: it holds it weakly.
  std::weak_ptr<droid::FrameLayout> weak = container;
  container->addOnLayoutChangeListener([weak, activity, factory](droid::View*, int l, int t, int r,
                                                                 int b, int ol, int ot, int oright,
                                                                 int ob) {
    const auto frame = weak.lock();
    if (!frame) return;
    const int w = r - l, h = b - t;
    if (w <= 0 || h <= 0) return;
    // An unchanged size needs no work once a board is there. If the factory threw or gave null and
    // the frame is still empty, the next layout tries again.
    if (w == oright - ol && h == ob - ot && frame->getChildCount() > 0) return;
    // Children should not be swapped in the middle of a layout pass, so the rebuild is posted to
    // run after it.
    frame->post(droid::Runnable([weak, activity, factory, w, h] {
      const auto frame = weak.lock();
      // By the time this runs the frame may be gone, detached or resized again; in the last case
      // the newer layout has posted its own rebuild.
      if (!frame || !frame->isAttachedToWindow()) return;
      if (frame->getWidth() != w || frame->getHeight() != h) return;
      std::shared_ptr<CartoonBoard> board;
      try {
        board = factory(w, h);
      } catch (const std::exception&) {
        // The board already shown stays; the failure is recorded once,
        // under the stage of the phase as at every other boundary.
        FailureLog::record(activity, activity->state().gameBuilt ? "game" : "account",
                           std::current_exception());
        return;
      }
      if (!board) return;
      frame->removeAllViews();
      // The frame holds the root, not the board: once this function returns, the board lives on
      // only if something else, such as the root or a listener, holds it.
      frame->addView(board->root, std::make_shared<droid::FrameLayout::LayoutParams>(
                                      board->width, board->height, Gravity::CENTER));
    }));
  });
  activity->windows().screenRoot = container;
  activity->setContentView(container);
}

}  // namespace orvek
