/*
 * Builds a popup of tiles from the player's state and the catalog, shows it over the content frame
 * and takes it down again. toggle() is the way in: it closes an open menu, or constructs one and
 * calls show(), which enters the menu in OPEN and hooks up its listeners. Every way of closing
 * goes through the popup's dismissal, which calls released() to undo what show() did. A pressed
 * tile closes the menu first and then runs its own action, which works on the activity and not on
 * the menu. Sizes are computed in HUD units and turned into pixels by px().
 */
#include "game/windows/NativeGameMenu.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/content/looper.h"
#include "droid/content/resources.h"
#include "droid/graphics/drawable.h"
#include "droid/lang/exceptions.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/popup.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/features/FeatureWindows.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"
#include "game/session/ActionSender.h"
#include "game/session/GameState.h"
#include "game/session/NativeHudGeometry.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/Immersive.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/windows/PlunderWindow.h"

namespace orvek {

// The shared pointer held here is what keeps a shown menu alive, because its listeners hold it
// weakly. The key is a plain pointer and does not keep the activity alive.
std::unordered_map<CommandContext*, std::shared_ptr<NativeGameMenu>> NativeGameMenu::OPEN;

namespace {

constexpr int kTopLeft = droid::Gravity::TOP | droid::Gravity::LEFT;

// The HUD's unit, but never one that draws the menu's smallest captions (10
// units) under the smallest size: a small screen gets a larger menu.
float hudUnit(CommandContext* activity, const droid::View* root) {
  return NativeGameplayWindows::legibleUnit(
      NativeHudGeometry(root->getWidth(), root->getHeight(),
                        activity->getResources().getDisplayMetrics().density)
          .unit,
      10);
}

}  // namespace

// The parameters hide the members of the same name: inside the body plain `height` is the root's
// and `this->height` the panel's. For a root of 800 x 400 units in landscape without diamonds the
// panel is 392 x 182, the room is 400 - 182 - 12 = 206, bottom is cut to 117, and the panel lies
// at x = 800 - 16 - 392 = 392 and y = 400 - 117 - 182 = 101.
NativeGameMenu::Geometry::Geometry(float width, float height, bool portrait, bool diamonds)
    : width(portrait ? 244.0f : 392.0f),
      height(portrait ? (diamonds ? 395.0f : 324.0f) : (diamonds ? 253.0f : 182.0f)),
      margin(portrait ? 12.0f : 16.0f),
      bottom(12.0f),
      x(0),
      y(0),
      columns(portrait ? 2 : 4) {
  const float bound = portrait ? 335.0f : 117.0f;
  const float room = height - this->height - 12.0f;
  // The gap below the panel takes what room there is up to the bound, but no less than 12 units. A
  // landscape root 200 units high leaves a room of 6 over a panel of 182, so bottom stays 12 and y
  // becomes 6.
  bottom = room > 12.0f ? std::min(room, bound) : 12.0f;
  x = width - margin - this->width;
  y = height - bottom - this->height;
}

NativeGameMenu::Geometry NativeGameMenu::geometry_(float width, float height, bool diamonds) {
  // A square root counts as landscape, since portrait needs a height strictly greater than the
  // width.
  return Geometry(width, height, height > width, diamonds);
}

droid::JSONObject NativeGameMenu::menuIcon(const std::string& name) {
  return Json::obj("icon", "/game-assets/menu/" + name + ".webp");
}

NativeGameMenu::Tile::Tile(droid::Context* context, const std::string& label)
    : droid::FrameLayout(context) {
  setClickable(true);
  setFocusable(true);
  contentDescription = label;
}

NativeGameMenu::Tile::~Tile() = default;

void NativeGameMenu::ConfigurationCallbacks::onConfigurationChanged(droid::Configuration&) {
  menu->close();
}

droid::View* NativeGameMenu::root() const { return activity->windows().contentFrame.get(); }

// The order of the members in the class matters here: root() needs `activity`, the geometry
// divides by `unit`, and the skin is taken at `unit`. The content frame must exist and have a
// size, which toggle() checks before it constructs a menu.
NativeGameMenu::NativeGameMenu(CommandContext* activity)
    : activity(activity),
      unit(hudUnit(activity, activity->windows().contentFrame.get())),
      geometry(geometry_(static_cast<float>(root()->getWidth()) / unit,
                         static_cast<float>(root()->getHeight()) / unit,
                         activity->state().player().has("diamonds"))),
      skin(activity->windows().cartoon()->at(unit)),
      callbacks(this) {
  // The listeners reach the menu weakly: the popup's own dismissal releases it.
  layoutListener = std::make_shared<droid::View::LayoutChange>();
  attachListener = std::make_shared<droid::View::LambdaAttachListener>(nullptr, nullptr);

  panel = std::make_shared<droid::FrameLayout>(activity);
  panel->contentDescription =
      activity->i18n->tg("menu.adventurer", activity->state().player().optString("sex"));
  // The frame comes from a skin at 9/40 of the unit, so its border is drawn finer than the tiles,
  // which use `skin` at the full unit. At a unit of 4 the frame's skin has a unit of 0.9.
  panel->setBackground(activity->windows().cartoon()->at(unit * 9.0f / 40.0f)->frame());
  panel->setClipChildren(false);
  // Either call may throw while the menu is being built. Nothing is shown or entered in OPEN at
  // that point, so a failed build leaves no half-open menu behind.
  tiles();
  bottomRow();

  // The last argument makes the popup focusable, so that it can receive the Back key.
  popup =
      std::make_shared<droid::PopupWindow>(panel, px(geometry.width), px(geometry.height), true);
  popup->setBackgroundDrawable(std::make_shared<droid::ColorDrawable>(0));
  popup->setOutsideTouchable(true);
  popup->setElevation(8.0f * unit);
}

NativeGameMenu::~NativeGameMenu() = default;

int NativeGameMenu::px(float value) const {
  // Rounds to the nearest pixel with halves going up: at a unit of 1.5 a value of 5 gives 7.5 and
  // so 8 pixels.
  return static_cast<int>(std::floor(value * unit + 0.5f));
}

void NativeGameMenu::add(droid::FrameLayout* parent, const std::shared_ptr<droid::View>& view,
                         float x, float y, float width, float height) {
  // Children are placed by their margins from the top left corner of the parent. Place and size
  // are rounded separately, so the right edge of a view may differ by a pixel from the rounded sum
  // of the two.
  auto params = std::make_shared<droid::FrameLayout::LayoutParams>(px(width), px(height));
  params->leftMargin = px(x);
  params->topMargin = px(y);
  parent->addView(view, params);
}

std::shared_ptr<droid::TextView> NativeGameMenu::label(const std::string& text, float size) {
  auto view = std::make_shared<droid::TextView>(activity);
  view->setText(text);
  view->setTextColor(skin->palette.ink);
  view->setTypeface(skin->text(800));
  // Unit 0 is raw pixels, so the text follows the HUD unit and not the system's font scale, which
  // could push a caption out of its fixed box.
  view->setTextSize(0, unit * size);
  view->setGravity(droid::Gravity::CENTER);
  view->setIncludeFontPadding(false);
  view->setSingleLine(true);
  view->setPadding(0, 0, 0, 0);
  return view;
}

// The action runs even when the menu is already gone, so it must not depend on the menu. The
// entries capture the activity for that reason.
droid::View::OnClickListener NativeGameMenu::closing(std::function<void()> action) {
  // Built before the menu has an owner: the listener reaches it through the
  // handle that show() fills.
  const std::shared_ptr<std::weak_ptr<NativeGameMenu>> handle = self_;
  return [handle, action = std::move(action)](droid::View*) {
    // The menu goes first, so that it never stands over the window it opens.
    if (const std::shared_ptr<NativeGameMenu> self = handle->lock()) self->close();
    action();
  };
}

void NativeGameMenu::tiles() {
  const droid::JSONObject catalog = activity->state().catalog;
  droid::JSONObject head(nullptr);
  // The first head piece in the catalog serves as the picture of the character tile; without one
  // the menu cannot be built.
  for (const droid::JSONObject& entry : Json::list(Json::array(catalog, "equipment"))) {
    if (entry.optString("slot") == "head") {
      head = entry;
      break;
    }
  }
  if (!head) throw droid::IllegalStateException(activity->t("menu.character_art_error"));
  // The skills tile shows the first ability of the player's class. An unknown class and a class
  // without abilities end in the same error.
  const droid::JSONObject type = Json::find(Json::array(catalog, "classes"),
                                            Json::text(activity->state().player(), "classId"));
  const droid::JSONObject ability = Json::array(type, "abilities").optJSONObject(0);
  if (!type || !ability) throw droid::IllegalStateException(activity->t("menu.skill_art_error"));

  CommandContext* a = activity;
  std::vector<Entry> entries = {
      {a->t("menu.character"), head, [a] { a->windows().attributes(); }},
      {a->t("menu.inventory"),
       Json::obj("icon", std::string("/game-assets/progression/backpack-v1.webp")),
       [a] { a->windows().inventory(); }},
      {a->t("menu.skills"), ability, [a] { a->windows().skills(); }},
      {a->t("menu.settings"),
       Json::obj("icon", std::string("/game-assets/hud-reference/board-nav-settings.webp")),
       [a] { a->windows().settings(); }},
      {a->t("menu.shop"), menuIcon("shop"), [a] { a->windows().merchants(); }},
      {a->t("menu.ranking"), menuIcon("ranking"),
       [a] { a->actions().action("socialView", Json::obj("view", std::string("ranking"))); }},
      {"Tasks", menuIcon("tasks"),
       [a] { a->actions().action("socialView", Json::obj("view", std::string("hunts"))); }},
      {"Battle Pass", menuIcon("pass"), [a] { FeatureWindows::pass(a); }},
  };
  // These two tiles make ten instead of eight, which adds one row in either orientation: five rows
  // of two or three rows of four. Geometry allows for it with 71 more units of height (324 to 395,
  // 182 to 253), so both places must test the same member.
  if (activity->state().player().has("diamonds")) {
    entries.push_back({a->t("menu.market"), Json::obj("plunder", std::string("market")),
                       [a] { a->actions().action("marketView", droid::JSONObject()); }});
    entries.push_back({a->t("menu.wallet"), Json::obj("plunder", std::string("wallet")),
                       [a] { a->actions().action("walletView", droid::JSONObject()); }});
  }

  const int columns = geometry.columns;
  // The 22 units are the margins of 11 at both sides, and 5 units separate neighbours. In portrait
  // this gives (244 - 22 - 5) / 2 = 108.5 units a tile, in landscape (392 - 22 - 15) / 4 = 88.75.
  const float tile = (geometry.width - 22.0f - 5.0f * static_cast<float>(columns - 1)) /
                     static_cast<float>(columns);
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    auto view = std::make_shared<Tile>(activity, entry.label);
    CartoonSkin::pressOn(view.get(), skin->card());
    auto image = std::make_shared<droid::ImageView>(activity);
    image->setScaleType(droid::ImageView::FIT_CENTER);
    // An exception from one picture gives up the whole menu. The new exception names the tile and
    // carries the first one nested inside it, so the cause is kept.
    try {
      // The market's and the wallet's pictures are packaged with the
      // server-described windows; the rest are content files.
      const std::shared_ptr<droid::Bitmap> bitmap =
          entry.icon.has("plunder") ? PlunderWindow::art(activity, entry.icon.optString("plunder"))
                                    : activity->icon(entry.icon);
      // A null bitmap is no error: the tile stays usable with its caption alone.
      if (bitmap) {
        auto drawable = std::make_shared<droid::BitmapDrawable>(bitmap);
        // Without filtering the enlarged pictures keep hard pixel edges instead of being blurred.
        drawable->getPaint().setFilterBitmap(false);
        image->setImageDrawable(drawable);
      }
    } catch (const std::exception&) {
      std::throw_with_nested(
          droid::IllegalStateException(activity->t("menu.icon_error", entry.label)));
    }
    // Centres the picture of 35 units in the tile: with a tile of 108.5 units it starts at 36.75.
    add(view.get(), image, (tile - 35.0f) / 2.0f, 4, 35, 35);
    add(view.get(), label(entry.label, 12), 2, 41, tile - 4.0f, 17);
    view->setOnClickListener(closing(entry.action));
    // Entries fill the rows from left to right. Entry 5 in landscape goes to column 1 of row 1, at
    // x = 11 + 93.75 = 104.75 and y = 10 + 71 = 81.
    const int column = static_cast<int>(i) % columns;
    const int row = static_cast<int>(i) / columns;
    add(panel.get(), view, 11.0f + static_cast<float>(column) * (tile + 5.0f),
        10.0f + static_cast<float>(row) * 71.0f, tile, 66);
  }
}

// Lays the last row of the panel, 36 units above its lower edge. The community button takes the
// full inner width unless the world has genesis sources; then it shares the row with the journal.
void NativeGameMenu::bottomRow() {
  const int inner = static_cast<int>(geometry.width - 22.0f);
  const float top = geometry.height - 36.0f;
  const auto button = [this](const std::string& text) {
    auto view = std::make_shared<Tile>(activity, text);
    CartoonSkin::pressOn(view.get(), skin->chunky(CartoonSkin::Kind::Base, 10, 3));
    return view;
  };
  int communityWidth = inner;
  if (activity->state().worldDocument && activity->state().worldDocument.has("genesisSources")) {
    // The integer division gives the community button the smaller part and the journal the rest.
    // In portrait the inner width is 222: the community button gets 108 units from x = 11, the
    // journal 109 units from x = 124, and both end where the tiles end, at 233.
    const int half = (inner - 5) / 2;
    communityWidth = half;
    const std::string text = activity->t("genesis.journal");
    auto journal = button(text);
    add(journal.get(), label(text, 10), 2, 0, static_cast<float>(inner - half - 9), 25);
    CommandContext* a = activity;
    journal->setOnClickListener(
        closing([a] { a->commands().genesisRequest("genesisJournal", "", "", ""); }));
    add(panel.get(), journal, static_cast<float>(half + 16), top,
        static_cast<float>(inner - half - 5), 28);
  }
  const std::string text = activity->t("menu.community");
  auto community = button(text);
  add(community.get(), label(text, 10), 3, 0, static_cast<float>(communityWidth - 6), 25);
  CommandContext* a = activity;
  community->setOnClickListener(closing([a] { reopenCommunity(a); }));
  add(panel.get(), community, 11, top, static_cast<float>(communityWidth), 28);
}

void NativeGameMenu::show() {
  droid::View* view = root();
  int location[2] = {0, 0};
  view->getLocationInWindow(location);
  // Needs a shared pointer that already owns the menu, so this cannot be done in the constructor.
  // The next line fills the handle which the tiles' listeners have held since they were built.
  const std::weak_ptr<NativeGameMenu> weak = weak_from_this();
  *self_ = weak;
  popup->setOnDismissListener([weak] {
    if (const std::shared_ptr<NativeGameMenu> self = weak.lock()) self->released();
  });
  // The geometry is relative to the content frame while the popup is placed in the window, so the
  // frame's own offset in the window is added.
  Immersive::show(popup, view, kTopLeft, px(geometry.x) + location[0],
                  px(geometry.y) + location[1]);
  OPEN[activity] = shared_from_this();
  // A resize closes the menu; a pure move does not.
  layoutListener =
      view->addOnLayoutChangeListener([weak](droid::View*, int left, int top, int right, int bottom,
                                             int oldLeft, int oldTop, int oldRight, int oldBottom) {
        if (right - left == oldRight - oldLeft && bottom - top == oldBottom - oldTop) return;
        if (const std::shared_ptr<NativeGameMenu> self = weak.lock()) self->close();
      });
  attachListener =
      std::make_shared<droid::View::LambdaAttachListener>(nullptr, [weak](droid::View*) {
        if (const std::shared_ptr<NativeGameMenu> self = weak.lock()) self->close();
      });
  view->addOnAttachStateChangeListener(attachListener);
  activity->registerComponentCallbacks(&callbacks);
  // Set last, once all listeners are registered: released() takes them off only when this flag is
  // set.
  shown = true;
}

void NativeGameMenu::released() {
  // Holds the menu while its entry in OPEN is erased, which may be the last other reference. The
  // task posted at the end carries a copy, so the object outlives this call.
  std::shared_ptr<NativeGameMenu> self = shared_from_this();
  // The pointer is compared as well, so that a late dismissal of an old menu cannot remove a newer
  // one of the same activity.
  if (auto found = OPEN.find(activity); found != OPEN.end() && found->second == self) {
    OPEN.erase(found);
  }
  if (shown) {
    shown = false;
    // The content frame may be gone by now, and its listeners need no removal then. The component
    // callbacks hang on the activity and must come off in any case, because they point into this
    // object.
    if (droid::View* view = root()) {
      std::erase(view->layoutChangeListeners, layoutListener);
      std::erase(view->attachStateListeners, attachListener);
    }
    activity->unregisterComponentCallbacks(&callbacks);
  }
  // Never destroyed inside its own dismiss callback.
  droid::Handler(droid::Looper::getMainLooper()).post(droid::Runnable([self] {}));
}

void NativeGameMenu::community() { reopenCommunity(activity); }

void NativeGameMenu::close() {
  if (popup) popup->dismiss();
}

void NativeGameMenu::toggle(CommandContext* activity) {
  if (auto found = OPEN.find(activity); found != OPEN.end()) {
    // The copy keeps the menu alive while it closes: the dismissal erases this entry from OPEN.
    // dismiss() holds a copy for the same reason.
    const std::shared_ptr<NativeGameMenu> menu = found->second;
    menu->close();
    return;
  }
  const droid::View* view = activity->windows().contentFrame.get();
  // A frame without a size has not been laid out yet, and the unit and the geometry are both
  // computed from its size.
  if (!activity->state().gameBuilt || !view || view->getWidth() == 0 || view->getHeight() == 0) {
    return;
  }
  activity->stopMoving();
  activity->windows().closeDialog();
  const auto menu = std::make_shared<NativeGameMenu>(activity);
  menu->show();
}

void NativeGameMenu::dismiss(CommandContext* activity) {
  if (auto found = OPEN.find(activity); found != OPEN.end()) {
    const std::shared_ptr<NativeGameMenu> menu = found->second;
    menu->close();
  }
}

void NativeGameMenu::askCharacters(CommandContext* activity) {
  droid::AlertDialog::Builder builder(activity);
  builder.setTitle(activity->t("menu.characters.confirm"));
  // The dialog holds its listener: it reaches the activity weakly.
  const std::weak_ptr<CommandContext> owner = activity->sharedCommandContext();
  builder.setPositiveButton(activity->t("main.characters.back"), [owner](droid::Dialog*, int) {
    if (const std::shared_ptr<CommandContext> self = owner.lock()) {
      // The open window is closed while the game screen is still there, before the activity goes
      // to the character list.
      self->windows().closeDialog();
      self->characters();
    }
  });
  builder.setNegativeButton(activity->t("main.dialog.cancel"), nullptr);
  const std::shared_ptr<droid::AlertDialog> dialog = builder.create();
  Immersive::show(dialog.get());
}

void NativeGameMenu::reopenCommunity(CommandContext* activity) {
  auto column = activity->col();
  CommandContext* a = activity;
  const std::vector<std::pair<std::string, std::function<void()>>> buttons = {
      {"menu.team", [a] { a->windows().team(); }},
      {"menu.events", [a] { a->windows().events(); }},
      {"menu.mail",
       [a] { a->actions().action("socialView", Json::obj("view", std::string("mail"))); }},
      {"menu.characters", [a] { askCharacters(a); }},
      {"community.title", [a] { a->windows().communityCards(true); }},
  };
  for (const auto& [key, action] : buttons) {
    // The action is copied into the listener, since the list of buttons is destroyed when this
    // function returns, long before a press.
    auto button = NativeGameplayWindows::button(activity, activity->t(key), false,
                                                droid::Runnable([run = action] { run(); }));
    activity->space(column.get(), button, -1, 44);
  }
  activity->windows().show(activity->t("menu.community"), activity->scroll(column), "community");
}

}  // namespace orvek
