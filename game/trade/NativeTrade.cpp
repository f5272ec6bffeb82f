// The trade's synchronisation with the server, its offer sends, and the
// trade window: its three boards, the refresh of the open board and its
// input.

#include "game/trade/NativeTrade.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "droid/app/dialog.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/view/edit_text.h"
#include "droid/view/image_view.h"
#include "droid/view/text_view.h"
#include "droid/view/view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/i18n/I18n.h"
#include "game/session/ActionSender.h"
#include "game/session/GameContext.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"
#include "game/trade/TradeModel.h"
#include "game/ui/CartoonPalette.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/MoneyRules.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

const std::string NativeTrade::KEY = "trade";

// The statics describe one trade at a time. pending is the offer sent but not yet acknowledged and
// pendingCommand its sequence number; the two are set and reset together.
std::shared_ptr<NativeTrade::Window> NativeTrade::window;
std::string NativeTrade::tradeId;
droid::JSONObject NativeTrade::pending{nullptr};
int64_t NativeTrade::pendingCommand = 0;
int32_t NativeTrade::bagPage = 0;
// Only counts up. confirmPressed compares it before and after a commit to learn whether that
// commit was refused.
int64_t NativeTrade::refusals = 0;

namespace {

using droid::JSONArray;
using droid::JSONObject;
using droid::View;

constexpr int INPUT_NUMBER = 2;
constexpr int ACTION_DONE = 6;

// Sends an action with an empty body; the runnable holds the activity only.
droid::Runnable sender(GameContext* activity, const char* type) {
  // A weak reference, so a button that outlives the activity does nothing instead of keeping it
  // alive. The type is held as a bare pointer, which fits the string literals passed here.
  const std::weak_ptr<GameContext> owner = activity->weak_from_this();
  return droid::Runnable([owner, type] {
    if (const auto self = owner.lock()) self->actions().action(type, JSONObject());
  });
}

void visible(View* view, bool shown) {
  if (view) view->setVisibility(shown ? View::VISIBLE : View::GONE);
}

// Zero becomes an empty text, which lets the field's hint stand in its place; 25 becomes "25".
std::string digits(long long value) { return value == 0 ? std::string() : std::to_string(value); }

std::string typed(const droid::EditText& field) { return field.text.toString(); }

// Runs a callback after every change of a field's text.
class Edited final : public droid::TextWatcher {
 public:
  explicit Edited(std::function<void()> edited) : edited_(std::move(edited)) {}
  void afterTextChanged(droid::CharSequence&) override { edited_(); }

 private:
  std::function<void()> edited_;
};

// True while the shell holds a dialog under this key, even one that is not on screen; showingUnder
// also asks that.
bool openUnder(GameContext* activity, const std::string& key) {
  const WindowShell& shell = activity->windows();
  return shell.windowKey == key && shell.openDialog;
}

bool showingUnder(GameContext* activity, const std::string& key) {
  return openUnder(activity, key) && activity->windows().openDialog->isShowing();
}

// Lets go of the window on a later looper turn: it may be going from one of
// its own listeners.
void release(GameContext* activity, std::shared_ptr<NativeTrade::Window> old) {
  if (!old) return;
  // The empty runnable carries the reference, and the window can go once the handler is done with
  // it. With no live activity there is no looper turn to wait for, and the reference ends with
  // this call.
  if (activity && !activity->destroyed) {
    activity->handler.post(droid::Runnable([old] {}));
  }
}

}  // namespace

// --- Statics -------------------------------------------------------------------------

bool NativeTrade::showing(GameContext* activity) { return window && showingUnder(activity, KEY); }

std::vector<float> NativeTrade::box(const JSONObject& object, const std::string& key) {
  return TradeModel::box(Json::array(object, key));
}

std::vector<float> NativeTrade::box(const JSONArray& array, int index) {
  // A null array is handed on as a null box array, so the caller need not check first.
  return TradeModel::box(array ? array.optJSONArray(index) : JSONArray(nullptr));
}

JSONObject NativeTrade::style(int size, int weight, int colour, const std::string& align) {
  JSONObject out;
  out.put("size", size);
  out.put("weight", weight);
  out.put("color", CartoonPalette::hex(colour));
  out.put("align", align);
  return out;
}

void NativeTrade::clear(GameContext* activity) {
  // Taken out of the static first and released last, so nothing that runs on the way finds the old
  // window still in place.
  std::shared_ptr<Window> old = std::move(window);
  window.reset();
  tradeId.clear();
  pending = JSONObject(nullptr);
  pendingCommand = 0;
  bagPage = 0;
  release(activity, std::move(old));
}

// Brings the window in line with the snapshot: no trade closes it, another trade id starts afresh,
// and an acknowledged offer stops being pending. After that the window is built or rebuilt if
// needed, and then refreshed.
void NativeTrade::sync(GameContext* activity, const JSONObject& message) {
  const JSONObject trade = Json::object(activity->state().snapshot, "trade");
  const std::string phase = TradeModel::phase(trade);
  if (phase == "none") {
    // The statics are cleared before the dialog closes, so whatever closing sets off finds no
    // window and no pending offer.
    const bool open = openUnder(activity, KEY);
    clear(activity);
    if (open) activity->windows().closeDialog();
    return;
  }
  const std::string id = trade.optString("id");
  // Another trade shares nothing with the last one: its pending offer and bag page would be wrong
  // here, so they go along with the window.
  if (id != tradeId) {
    std::shared_ptr<Window> old = std::move(window);
    window.reset();
    tradeId = id;
    pending = JSONObject(nullptr);
    pendingCommand = 0;
    bagPage = 0;
    release(activity, std::move(old));
  } else if (pending) {
    const bool welcome = message && message.optBoolean("welcome", false);
    const long long ack = message ? message.optLong("ack", 0) : 0;
    // With pendingCommand at 12, an ack of 11 keeps the offer pending and 12 drops it, as the
    // snapshot then speaks for itself. A welcome drops it whatever the ack.
    if (welcome || ack >= pendingCommand) {
      pending = JSONObject(nullptr);
      pendingCommand = 0;
    }
  }
  const WindowShell& shell = activity->windows();
  // A dialog of another window is left alone. The pending offer has already been settled above,
  // and a later sync can build the trade window once that dialog is gone.
  if (shell.openDialog && shell.openDialog->isShowing() && shell.windowKey != KEY) return;
  const auto [width, height] = activity->contentSize();
  // Holds what the boards are built from, such as "open|1280x720|en". A change of phase, content
  // size or language therefore rebuilds the window instead of refreshing it.
  const std::string key = phase + "|" + std::to_string(width) + "x" + std::to_string(height) + "|" +
                          (activity->i18n ? activity->i18n->code() : std::string());
  if (!window || window->key != key || !showingUnder(activity, KEY)) {
    // Built before the old one is let go: if building throws, the static still holds the former
    // window.
    std::shared_ptr<Window> built = Window::make(activity, trade, phase, key);
    std::shared_ptr<Window> old = std::move(window);
    window = std::move(built);
    release(activity, std::move(old));
  }
  window->update(activity, trade);
}

// Returns true only when the offer was handed over under a sequence number. An unchanged offer, a
// refused one and one that was not sent all give false, which the commits take as the sign to put
// their field back.
bool NativeTrade::send(GameContext* activity, const JSONObject& offer) {
  if (!window || TradeModel::same(offer, window->shown ? window->shown : JSONObject())) {
    return false;
  }
  try {
    // Checked against the player as the state has it now, before anything goes out; a failure is
    // told to the player here and does not reach the caller.
    TradeModel::check(offer, activity->state().player());
  } catch (const droid::IllegalArgumentException& e) {
    refuse(activity, e);
    return false;
  }
  const int sequence =
      activity->actions().actionAfter("tradeOffer", TradeModel::action(offer), droid::Runnable());
  // A sequence of 0 counts as not sent, so no offer is marked as pending that no ack would ever
  // settle.
  if (sequence == 0) return false;
  // Set before the update below, so the board shows the new offer at once without waiting for the
  // server.
  pending = offer;
  pendingCommand = sequence;
  // Held: the update may run inside one of the window's own listeners.
  const std::shared_ptr<Window> shown = window;
  shown->update(activity, Json::object(activity->state().snapshot, "trade"));
  return true;
}

void NativeTrade::refuse(GameContext* activity, const droid::IllegalArgumentException& failure) {
  // Counted before the notice goes up. The exception's message is a translation key, not a
  // finished text.
  ++refusals;
  activity->notices().toast(activity->t(failure.what()), true);
}

// --- Construction ----------------------------------------------------------------------

std::shared_ptr<NativeTrade::Window> NativeTrade::Window::make(GameContext* activity,
                                                               const JSONObject& trade,
                                                               const std::string& phase,
                                                               const std::string& key) {
  auto made = std::make_shared<Window>(activity, trade, phase, key);
  // Building is kept out of the constructor because open calls weak_from_this, which works only
  // once a shared pointer owns the window.
  made->build(activity, trade);
  return made;
}

NativeTrade::Window::Window(GameContext* activity, const JSONObject&, const std::string& phase,
                            const std::string& key)
    : key(key), phase(phase) {
  window = std::make_shared<ReferenceWindow>(activity, "window");
  // Null when the activity does not implement the money rules.
  window->moneyRules = dynamic_cast<MoneyRules*>(activity);
  layout = TradeModel::layout(window->portrait);
  text = Json::object(layout, "text");
  const JSONArray size = Json::array(layout, "size");
  // The layout's boxes are in the plate's design coordinates, so a layout of another size would
  // put every view in the wrong place.
  if (intOf(size, 0, 0) != window->designWidth || intOf(size, 1, 0) != window->designHeight) {
    throw droid::IllegalStateException("Trade layout does not match the window plate");
  }
}

void NativeTrade::Window::build(GameContext* activity, const JSONObject& trade) {
  // The root must be able to take the focus: fields commit when they lose it, and both the Done
  // key and the confirm button move it here for that purpose.
  window->root->setFocusable(true);
  window->root->setFocusableInTouchMode(true);
  const std::string partner =
      plaintext::cut(Json::object(trade, "partner").optString("name"), plaintext::kNameUnits);
  const droid::Runnable cancel = sender(activity, "tradeCancel");
  const droid::Runnable decline = sender(activity, "tradeDecline");
  const int ink = window->palette.ink;
  // Three boards share this method. The open one has its own builder; the invited and waiting ones
  // are a message over one or two buttons.
  if (phase == "open") {
    open(activity, partner, cancel);
  } else {
    const bool invited = phase == "invited";
    JSONObject message = NativeTrade::style(intOf(text, "message", 0), 700, ink, "center");
    message.put("lines", 2);
    const std::vector<float> m = NativeTrade::box(layout, "message");
    window->label(activity->t(invited ? "trade.invited" : "trade.waiting", partner), message, m[0],
                  m[1], m[2], m[3]);
    if (invited) {
      button(activity, true, activity->t("trade.accept"), NativeTrade::box(layout, "accept"),
             sender(activity, "tradeAccept"));
      button(activity, false, activity->t("trade.decline"), NativeTrade::box(layout, "decline"),
             decline);
      // The back key answers the invitation with a decline, where the other phases cancel.
      window->back = decline;
    } else {
      button(activity, false, activity->t("trade.cancel"), NativeTrade::box(layout, "leave"),
             cancel);
      window->back = cancel;
    }
  }
  window->show(KEY, activity->t("trade.title", partner));
  const bool invited = phase == "invited";
  // The close mark does the same as the back key in each phase.
  window->hit(ReferenceWindow::box(ReferenceWindow::list(window->spec, "close")),
              activity->t(invited ? "trade.decline" : "trade.cancel"), invited ? decline : cancel);
  // The focus starts on the root and not in a field, so nothing is being edited when the window
  // appears.
  window->root->requestFocus();
}

std::shared_ptr<NativeTrade::Button> NativeTrade::Window::button(GameContext* activity,
                                                                 bool primary,
                                                                 const std::string& caption,
                                                                 const std::vector<float>& r,
                                                                 const droid::Runnable& action) {
  auto made = std::make_shared<Button>();
  window->art3(primary ? "tab-gold" : "tab-purple", r[0], r[1], r[2], r[3],
               ReferenceWindow::o(window->arts, "tab").optJSONArray("slice"));
  // The caption is inset by 20 at both ends: a button 200 wide leaves 160 for its text.
  made->label = window->label(
      caption, NativeTrade::style(intOf(text, "button", 0), 700, window->palette.ink, "center"),
      r[0] + 20, r[1], r[2] - 40, r[3]);
  made->hit = window->hit(r, caption, action);
  made->disabled = window->disabled(r, made->hit);
  (void)activity;
  setEnabled(*made, true);
  return made;
}

void NativeTrade::Window::setEnabled(Button& button, bool enabled) {
  const int32_t value = enabled ? 1 : 0;
  // enabled holds 0 or 1, or -1 after the pager has been hidden, which equals neither and so
  // forces the views to be set again.
  if (button.enabled == value) return;
  button.enabled = value;
  if (button.hit) button.hit->setEnabled(enabled);
  visible(button.disabled.get(), !enabled);
}

// Draws both looks of the status in the same rectangle, and setStatus later switches between them
// without building views.
void NativeTrade::Window::status(GameContext* activity, Status& status,
                                 const std::vector<float>& r) {
  const float x = r[0], y = r[1], w = r[2], h = r[3];
  const int s = intOf(text, "status", 0);
  const JSONArray tab = ReferenceWindow::o(window->arts, "tab").optJSONArray("slice");
  const JSONArray pill = ReferenceWindow::o(window->arts, "pill").optJSONArray("slice");
  status.confirmed.push_back(window->art3("tab-gold", x, y, w, h, tab));
  // For a height of 50 the tick is 30 high and 78 * 30 / 73, about 32, wide, keeping its picture's
  // proportions. It starts 19 in from the left, and the text follows at about 55.
  const float ch = 0.6f * h;
  const float cw = 78 * ch / 73;
  status.confirmed.push_back(window->art("checkbox-on", x + 0.38f * h, y + (h - ch) / 2, cw, ch));
  const float lx = x + 0.38f * h + cw + 4;
  status.confirmed.push_back(window->label(
      activity->t("trade.confirmed"), NativeTrade::style(s, 700, window->palette.ink, "center"), lx,
      y, x + w - 0.3f * h - lx, h));
  status.waiting.push_back(window->art3("pill-outline", x, y, w, h, pill));
  status.waiting.push_back(window->label(activity->t("trade.status.waiting"),
                                         NativeTrade::style(s, 500, window->palette.help, "center"),
                                         x + 18, y, w - 36, h));
  // Must agree with the visibility set below, since setStatus returns early when the value is
  // unchanged.
  status.shown = 0;
  for (const auto& view : status.confirmed) visible(view.get(), false);
  for (const auto& view : status.waiting) visible(view.get(), true);
}

void NativeTrade::Window::setStatus(Status& status, bool confirmed) {
  const int32_t value = confirmed ? 1 : 0;
  if (status.shown == value) return;
  status.shown = value;
  for (const auto& view : status.confirmed) visible(view.get(), confirmed);
  for (const auto& view : status.waiting) visible(view.get(), !confirmed);
}

// Makes a number field that looks like the skin's own. What a commit does is up to the caller,
// which adds a focus listener.
std::shared_ptr<droid::EditText> NativeTrade::Window::field(GameContext* activity,
                                                            const std::vector<float>& r, int size,
                                                            const std::string& align,
                                                            const std::string& hint) {
  JSONObject look = NativeTrade::style(size, 700, window->palette.ink, align);
  look.put("hint", CartoonPalette::hex(window->palette.hint));
  std::shared_ptr<droid::EditText> input = window->input("", look, r[0], r[1], r[2], r[3], hint);
  input->setInputType(INPUT_NUMBER);
  // The text stays inside the panel's rim, as in the skin's own fields.
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  input->setBackground(skin->field());
  input->setPadding(skin->u(12), 0, skin->u(12), 0);
  // Drawn at the smallest size on a small window, the typed number keeps
  // its whole height inside the rim: the field grows about its middle.
  if (window->px(look) < static_cast<float>(NativeGameplayWindows::SMALLEST)) {
    droid::Paint::FontMetrics metrics;
    input->paint.getFontMetrics(&metrics);
    // An ascent of -18.4 and a descent of 4.9 make 23.3, rounded up to 24, plus 4 gives 28. A
    // field 20 high then moves up by 4 and becomes 28 high.
    const int needed = static_cast<int>(std::ceil(metrics.descent - metrics.ascent)) + 4;
    if (const auto& params = input->getLayoutParams(); params && params->height < needed) {
      auto* placed = static_cast<droid::FrameLayout::LayoutParams*>(params.get());
      // The margin is worked out from the old height, so it has to change before the height does.
      placed->topMargin -= (needed - placed->height) / 2;
      placed->height = needed;
    }
  }
  // Weak, because the field lies inside the root and a strong reference back would keep both
  // alive.
  const std::weak_ptr<ReferenceWindow::Root> root = window->root;
  input->setOnEditorActionListener([root](droid::TextView*, int action, droid::KeyEvent*) {
    if (action != ACTION_DONE) return false;
    // Giving the focus to the root takes it from the field, and the field's focus listener then
    // commits the number.
    if (const auto held = root.lock()) held->requestFocus();
    return true;
  });
  return input;
}

std::shared_ptr<ReferenceWindow::Money> NativeTrade::Window::money(int size,
                                                                   const std::vector<float>& r,
                                                                   const std::string& align) {
  // The coin is a little larger than the text and rounded to whole design pixels: size 24 gives
  // 27.6, so 28.
  const int c = static_cast<int>(std::floor(1.15 * size + 0.5));
  JSONObject look = NativeTrade::style(size, 700, window->palette.ink, align);
  JSONArray coin;
  coin.put(c);
  coin.put(c);
  look.put("coinSize", coin);
  look.put("gap", 8);
  // Starts at 0; update fills in the real amount.
  return window->money(0, look, r[0], r[1], r[2], r[3], &align);
}

void NativeTrade::Window::open(GameContext* activity, const std::string& partner,
                               const droid::Runnable& cancel) {
  const JSONObject mine = Json::object(layout, "mine");
  const JSONObject theirs = Json::object(layout, "theirs");
  const JSONObject bag = Json::object(layout, "bag");
  const CartoonPalette& palette = window->palette;
  // The window owns the views and the views own these callbacks, so a strong reference would be a
  // cycle. Each callback locks both pointers and does nothing if either is gone.
  const std::weak_ptr<Window> self = weak_from_this();
  const std::weak_ptr<GameContext> owner = activity->weak_from_this();
  const auto labelAt = [&](const std::string& words, const JSONObject& look,
                           const std::vector<float>& r) {
    return window->label(words, look, r[0], r[1], r[2], r[3]);
  };
  const auto sized = [&](const char* name) { return intOf(text, name, 0); };

  labelAt(activity->t("trade.mine"), NativeTrade::style(sized("name"), palette.label, "left"),
          NativeTrade::box(mine, "name"));
  labelAt(activity->t("trade.theirs", partner),
          NativeTrade::style(sized("name"), palette.label, "left"),
          NativeTrade::box(theirs, "name"));
  status(activity, mineStatus, NativeTrade::box(mine, "status"));
  status(activity, theirsStatus, NativeTrade::box(theirs, "status"));

  for (int sideIndex = 0; sideIndex < 2; ++sideIndex) {
    const bool own = sideIndex == 0;
    const JSONObject side = own ? mine : theirs;
    const JSONArray cells = Json::array(side, "cells");
    const JSONArray tails = Json::array(side, "tails");
    // cells and tails run in parallel: box i of one belongs to box i of the other.
    for (int i = 0; i < cells.length(); ++i) {
      auto cell = std::make_shared<Cell>();
      const std::vector<float> r = NativeTrade::box(cells, i);
      const std::vector<float> t = NativeTrade::box(tails, i);
      cell->slot = window->art("slot", r[0], r[1], r[2], r[3]);
      // The faint look of an empty cell; bindOffer gives a filled one full opacity.
      cell->slot->setAlpha(0.55f);
      cell->iconRect = TradeModel::icon(r);
      cell->icon =
          window->image(cell->iconRect[0], cell->iconRect[1], cell->iconRect[2], cell->iconRect[3]);
      if (own) {
        // The bare pointer is good as long as the window lives, since cells are not removed once
        // added. That is why the callback locks the window before it touches the cell.
        Cell* raw = cell.get();
        cell->hit = window->hit(r, "", droid::Runnable([self, owner, raw] {
                                  const auto w = self.lock();
                                  const auto a = owner.lock();
                                  if (!w || !a || raw->id.empty()) return;
                                  NativeTrade::send(a.get(), TradeModel::remove(w->shown, raw->id));
                                }));
        visible(cell->hit.get(), false);
        // The field is 3 shorter than its box at the top and at the bottom.
        cell->quantity =
            field(activity, {t[0], t[1] + 3, t[2], t[3] - 6}, sized("tail"), "center", "1");
        visible(cell->quantity.get(), false);
        cell->quantity->setOnFocusChangeListener([self, owner, raw](View*, bool focused) {
          const auto w = self.lock();
          const auto a = owner.lock();
          // Gaining the focus is no commit, and a cell emptied while its field was in use has no
          // item left to change.
          if (focused || !w || !a || raw->id.empty()) return;
          w->commitQuantity(a.get(), raw);
        });
        mineCells.push_back(cell);
      } else {
        // The partner's amounts cannot be edited, so these cells get a label and have neither hit
        // area nor field; bindOffer must not touch those for them.
        cell->tail = labelAt("", NativeTrade::style(sized("tail"), palette.ink, "center"), t);
        visible(cell->tail.get(), false);
        theirsCells.push_back(cell);
      }
    }
  }

  labelAt(activity->t("trade.copper"), NativeTrade::style(sized("gold"), palette.label, "left"),
          NativeTrade::box(mine, "goldLabel"));
  gold = field(activity, NativeTrade::box(mine, "gold"), sized("gold"), "right", "0");
  gold->contentDescription = activity->t("trade.copper");
  gold->setOnFocusChangeListener([self, owner](View*, bool focused) {
    const auto w = self.lock();
    const auto a = owner.lock();
    // The commit runs on losing the focus, whether through the Done key, another field or the
    // confirm button.
    if (focused || !w || !a) return;
    w->commitGold(a.get());
  });
  // The partner sees the coins as they are typed, as it sees the goods.
  gold->watchers.push_back(std::make_shared<Edited>([self, owner] {
    const auto w = self.lock();
    const auto a = owner.lock();
    if (w && a) w->goldTyped(a.get());
  }));
  labelAt(activity->t("trade.gold"), NativeTrade::style(sized("gold"), palette.label, "left"),
          NativeTrade::box(theirs, "goldLabel"));
  theirsGold = money(sized("gold"), NativeTrade::box(theirs, "gold"), "right");
  labelAt(activity->t("trade.backpack"), NativeTrade::style(sized("bag"), palette.label, "left"),
          NativeTrade::box(bag, "title"));
  labelAt(activity->t("trade.carried"),
          NativeTrade::style(sized("carried"), 400, palette.help, "left"),
          NativeTrade::box(bag, "carriedLabel"));
  carried = money(sized("carried"), NativeTrade::box(bag, "carried"), "left");

  const JSONArray bagBoxes = Json::array(bag, "cells");
  // One cell for each box of the layout; update decides which item of the current page a cell
  // shows.
  for (int i = 0; i < bagBoxes.length(); ++i) {
    auto cell = std::make_shared<Cell>();
    const std::vector<float> r = NativeTrade::box(bagBoxes, i);
    const std::vector<float> m = TradeModel::mark(r);
    const std::vector<float> c = TradeModel::count(r);
    cell->iconRect = TradeModel::icon(r);
    cell->slot = window->art("slot", r[0], r[1], r[2], r[3]);
    cell->icon =
        window->image(cell->iconRect[0], cell->iconRect[1], cell->iconRect[2], cell->iconRect[3]);
    cell->tail = labelAt("", NativeTrade::style(sized("count"), palette.ink, "right"), c);
    visible(cell->tail.get(), false);
    cell->mark = window->art("checkbox-on", m[0], m[1], m[2], m[3]);
    visible(cell->mark.get(), false);
    Cell* raw = cell.get();
    cell->hit = window->hit(r, "", droid::Runnable([self, owner, raw] {
                              const auto w = self.lock();
                              const auto a = owner.lock();
                              // item is null for a cell past the end of the bag.
                              if (!w || !a || !raw->item) return;
                              try {
                                NativeTrade::send(a.get(), TradeModel::toggle(w->shown, raw->item));
                              } catch (const droid::IllegalArgumentException& e) {
                                // send handles the failures of its own check, but toggle runs
                                // before send and can throw too, so its refusal is reported here.
                                NativeTrade::refuse(a.get(), e);
                              }
                            }));
    visible(cell->hit.get(), false);
    bagCells.push_back(cell);
  }

  // A step of -1 takes the "prev" box and 1 the "next" box; the same step is later passed to turn.
  const auto pagerButton = [&](const char* art, const char* name, int step) {
    const std::vector<float> r = NativeTrade::box(bag, step < 0 ? "prev" : "next");
    pager.push_back(window->art(art, r[0], r[1], r[2], r[3]));
    auto made = std::make_shared<Button>();
    made->hit = window->hit(r, activity->t(name), droid::Runnable([self, owner, step] {
                              const auto w = self.lock();
                              const auto a = owner.lock();
                              if (w && a) w->turn(a.get(), step);
                            }));
    made->disabled = window->disabled(r, made->hit);
    return made;
  };
  prev = pagerButton("pager-prev", "trade.previous", -1);
  next = pagerButton("pager-next", "trade.next", 1);
  page = labelAt("", NativeTrade::style(sized("page"), palette.ink, "center"),
                 NativeTrade::box(bag, "page"));
  // The hit areas join the arrows and the page label so that one loop shows or hides the whole
  // pager. The disabled covers stay out, as they also depend on the current page.
  pager.push_back(prev->hit);
  pager.push_back(next->hit);
  pager.push_back(page);

  // Kept in a member because update changes its caption and enables or disables it; the cancel
  // button needs neither.
  confirm = button(activity, true, activity->t("trade.confirm"),
                   NativeTrade::box(layout, "confirm"), droid::Runnable([self, owner] {
                     const auto w = self.lock();
                     const auto a = owner.lock();
                     if (w && a) w->confirmPressed(a.get());
                   }));
  button(activity, false, activity->t("trade.cancel"), NativeTrade::box(layout, "cancel"), cancel);
  window->back = cancel;
}

// --- Refresh ---------------------------------------------------------------------------

void NativeTrade::Window::update(GameContext* activity, const JSONObject& trade) {
  // The invited and waiting boards have nothing to refresh; leaving their phase changes the key
  // and builds another window.
  if (phase != "open") return;
  const JSONObject player = activity->state().player();
  const droid::Obj inventory = player.opt("inventory");
  const long long goldHeld = goldOf(player);
  const JSONObject& waiting = NativeTrade::pending;
  // Compared by identity, which is cheap: the same object means the same trade data. Another
  // object counts as a change even if its content is equal.
  const bool sameTrade = trade.identity() == lastTrade.identity();
  const bool samePending = waiting.identity() == lastPending.identity();
  const bool sameInventory = inventory.equals(lastInventory);
  // Nothing the board draws from has changed, so the views are left as they are.
  if (sameTrade && samePending && sameInventory && goldHeld == lastGold &&
      NativeTrade::bagPage == lastPage) {
    return;
  }
  ++refreshes;
  const bool tradeChanged = !sameTrade || !samePending;
  const bool inventoryChanged = !sameInventory;
  // Kept because lastPage is overwritten below, while the check for a page turn still needs the
  // old value.
  const int32_t pageBefore = lastPage;
  lastTrade = trade;
  lastInventory = inventory;
  lastPending = waiting;
  lastGold = goldHeld;
  // shown and state both take the pending offer into account. shown is also the base from which
  // the input methods make the next offer.
  shown = TradeModel::shown(trade, waiting);
  const JSONObject state = TradeModel::state(trade, waiting);

  // The player's own rows are made from the inventory too, so a change there rebinds them; the
  // partner's rows depend on the trade alone.
  if (tradeChanged || inventoryChanged) {
    const std::vector<JSONObject> items = TradeModel::mineItems(trade, shown, player);
    for (size_t i = 0; i < mineCells.size(); ++i) {
      // Cells beyond the last item get a null item, which empties them.
      bindOffer(activity, mineCells[i].get(), i < items.size() ? items[i] : JSONObject(nullptr),
                true);
    }
    if (tradeChanged) {
      const JSONObject theirs = Json::object(trade, "theirs");
      const std::vector<JSONObject> lines = Json::list(Json::array(theirs, "items"));
      for (size_t i = 0; i < theirsCells.size(); ++i) {
        bindOffer(activity, theirsCells[i].get(), i < lines.size() ? lines[i] : JSONObject(nullptr),
                  false);
      }
      theirsGold->set(goldOf(theirs));
      setStatus(mineStatus, state.optBoolean("mineConfirmed", false));
      setStatus(theirsStatus, state.optBoolean("theirsConfirmed", false));
      const std::string caption = activity->t(
          state.optBoolean("mineConfirmed", false) ? "trade.confirmed" : "trade.confirm");
      if (confirm->label && confirm->label->text.toString() != caption) {
        confirm->label->setText(caption);
        confirm->hit->contentDescription = caption;
      }
      // Whether confirming is possible comes from the state, not from what is typed in the fields.
      setEnabled(*confirm, state.optBoolean("canConfirm", false));
      // The field holds the offer's own value: committed unchanged, it
      // gives the same offer back (and one that cannot be made is refused).
      const std::string wanted = digits(shown.optLong("gold", 0));
      // A focused field is left alone, or a refresh would overwrite what the player is typing.
      if (!gold->isFocused() && typed(*gold) != wanted) gold->setText(wanted);
    }
    carried->set(goldHeld);
    if (inventoryChanged) offerable = TradeModel::offerable(player);
  } else {
    carried->set(goldHeld);
    // With just the money changed, the bag cells are still right. A turned page goes on to redraw
    // them.
    if (NativeTrade::bagPage == pageBefore) return;
  }

  const int n = static_cast<int>(bagCells.size());
  const int pages = TradeModel::pages(static_cast<int>(offerable.size()), n);
  // The bag may have shrunk since the page was chosen, and turn does not check the upper end, so
  // the page is held to those there are.
  int current = std::min(NativeTrade::bagPage, pages - 1);
  current = std::max(current, 0);
  // Both take the corrected page; otherwise the next update would see a difference and redraw
  // without need.
  lastPage = current;
  NativeTrade::bagPage = current;

  const std::unordered_set<std::string> marks = TradeModel::marked(shown);
  for (int i = 0; i < n; ++i) {
    // With 8 cells on page 2, counted from 0, cell 3 shows item 8 * 2 + 3 = 19.
    const long long k = static_cast<long long>(n) * current + i;
    JSONObject item(nullptr);
    bool marked = false;
    if (k < static_cast<long long>(offerable.size())) {
      item = offerable[static_cast<size_t>(k)];
      marked = marks.count(item.optString("id")) > 0;
    }
    bindBag(activity, bagCells[i].get(), item, marked);
  }

  const bool many = pages > 1;
  // The pager's views are touched only when it appears or disappears.
  if ((many ? 1 : 0) != pagerShown) {
    pagerShown = many ? 1 : 0;
    for (const auto& view : pager) visible(view.get(), many);
    if (!many) {
      visible(prev->disabled.get(), false);
      visible(next->disabled.get(), false);
      // The covers have just been hidden by hand, so the stored values no longer match. -1 makes
      // the next setEnabled run in full when the pager returns.
      prev->enabled = -1;
      next->enabled = -1;
    }
  }
  if (!many) return;
  // Of 3 pages, the first disables the previous button and the last, page 2, the next one.
  setEnabled(*prev, current > 0);
  setEnabled(*next, current < pages - 1);
  // Pages count from 0 inside and from 1 on the label.
  const std::string label = activity->t("trade.page", activity->i18n->integer(current + 1),
                                        activity->i18n->integer(pages));
  if (page->text.toString() != label) page->setText(label);
}

// Fills one cell of either offer. editable marks the player's own side, whose cells have a hit
// area and a quantity field where the partner's have a label.
void NativeTrade::Window::bindOffer(GameContext* activity, Cell* cell, const JSONObject& item,
                                    bool editable) {
  const std::string line = item ? item.toString() : std::string();
  // Compared as text, so a new object with the same content costs no redraw. A null item gives an
  // empty text, which also matches an empty cell.
  if (line == cell->text) return;
  cell->text = line;
  const bool present = static_cast<bool>(item);
  // The frame changes only between empty and filled; one item replacing another keeps it.
  if (present != cell->filled) {
    cell->filled = present;
    cell->slot->setBackground(window->image(present ? "item-frame" : "slot"));
    cell->slot->setAlpha(present ? 1.0f : 0.55f);
  }
  window->markRarity(*cell->slot, item ? item : JSONObject());
  if (!present) {
    cell->item = JSONObject(nullptr);
    cell->id.clear();
    cell->icon->setImageDrawable(nullptr);
    // Each side lacks some of these views, and visible passes over a null one, so the same three
    // calls serve both.
    visible(cell->hit.get(), false);
    visible(cell->quantity.get(), false);
    visible(cell->tail.get(), false);
    return;
  }
  const JSONObject localized = activity->ownedItem(item);
  const std::string name = localized.optString("name");
  const bool stackable = localized.optBoolean("stackable", false);
  const int count = intOf(localized, "quantity", 0);
  // The cell keeps the row as it came, not the localized copy used for drawing; commitQuantity
  // reads the quantity back from it.
  cell->item = item;
  cell->id = item.optString("id");
  cell->icon->setImageDrawable(window->itemArt(localized, cell->iconRect[2], cell->iconRect[3]));
  if (editable) {
    cell->hit->contentDescription = activity->t("trade.remove", name);
    visible(cell->hit.get(), true);
    visible(cell->quantity.get(), stackable);
    cell->quantity->contentDescription = activity->t("trade.quantity", name);
    // The number stays untouched while the player edits it.
    if (stackable && !cell->quantity->isFocused()) cell->quantity->setText(std::to_string(count));
  } else if (stackable) {
    const std::string amount = activity->i18n->integer(count);
    cell->tail->setText("\u00D7" + amount);
    visible(cell->tail.get(), true);
    cell->icon->contentDescription = activity->t("trade.item", name, amount);
  } else {
    visible(cell->tail.get(), false);
    cell->icon->contentDescription = name;
  }
}

// Handles the item and the mark separately: ticking an item already shown changes its look without
// loading its picture again.
void NativeTrade::Window::bindBag(GameContext* activity, Cell* cell, const JSONObject& item,
                                  bool marked) {
  if (item.identity() != cell->item.identity()) {
    cell->item = item;
    window->markRarity(*cell->slot, item ? item : JSONObject());
    if (item) {
      const JSONObject localized = activity->ownedItem(item);
      // In a bag cell, text is the item's name, kept for the description below; in an offer cell
      // it is the whole row used for comparison.
      cell->text = localized.optString("name");
      cell->icon->setImageDrawable(
          window->itemArt(localized, cell->iconRect[2], cell->iconRect[3]));
      if (localized.optBoolean("stackable", false)) {
        cell->tail->setText(activity->i18n->integer(intOf(localized, "quantity", 0)));
        visible(cell->tail.get(), true);
      } else {
        visible(cell->tail.get(), false);
      }
      visible(cell->hit.get(), true);
    } else {
      cell->text.clear();
      cell->icon->setImageDrawable(nullptr);
      visible(cell->tail.get(), false);
      visible(cell->hit.get(), false);
    }
  } else if (marked == cell->marked) {
    // Same item and same mark, so there is nothing to do.
    return;
  }
  cell->marked = marked;
  // An item already in the offer stays in the bag, faded and ticked, and its description turns
  // from adding to removing.
  cell->icon->setAlpha(marked ? 0.35f : 1.0f);
  visible(cell->mark.get(), marked);
  if (cell->item) {
    cell->hit->contentDescription = activity->t(marked ? "trade.remove" : "trade.add", cell->text);
  }
}

// --- Input -------------------------------------------------------------------------------

void NativeTrade::Window::confirmPressed(GameContext* activity) {
  // Holds the window for the whole call, in case the commit leads to the static one being dropped.
  const std::shared_ptr<Window> self = shared_from_this();
  // Taken before the focus moves, since the commit reports a refusal through this counter and has
  // no return value to read.
  const int64_t before = NativeTrade::refusals;
  // Taking the focus from an input runs its commit at once.
  if (dynamic_cast<droid::EditText*>(window->root->findFocus())) window->root->requestFocus();
  // After a refused commit the typed offer is not the one on the table:
  // confirming now would confirm another offer than the player typed.
  if (NativeTrade::refusals != before) return;
  // Nothing is marked as confirmed here; the board shows it once a refreshed trade state says so.
  activity->actions().action("tradeConfirm", JSONObject());
}

void NativeTrade::Window::commitGold(GameContext* activity) {
  const std::shared_ptr<Window> self = shared_from_this();
  bool sent = false;
  try {
    sent = NativeTrade::send(activity,
                             TradeModel::gold(shown, typed(*gold), activity->state().player()));
  } catch (const droid::IllegalArgumentException& e) {
    NativeTrade::refuse(activity, e);
  }
  // Reached after a refusal, an unchanged amount or a failed send. An offer of 50 shows 50 again,
  // whatever was typed; an offer of 0 leaves the field empty.
  if (!sent) gold->setText(digits(shown.optLong("gold", 0)));
}

void NativeTrade::Window::goldTyped(GameContext* activity) {
  // The watcher also runs when update or commitGold sets the text. The field has no focus when
  // update does so, and this check keeps such a change from going out as an offer.
  if (!gold->isFocused()) return;
  const std::shared_ptr<Window> self = shared_from_this();
  droid::JSONObject offer(nullptr);
  try {
    offer = TradeModel::gold(shown, typed(*gold), activity->state().player());
  } catch (const droid::IllegalArgumentException&) {
    // Not an amount the player can offer: the commit, when the field
    // lets go, refuses it in words and puts the field back.
    return;
  }
  // Goes out as the player types, while the field keeps the focus. send drops an amount equal to
  // the one shown, so the commit that follows does not send it twice.
  NativeTrade::send(activity, offer);
}

void NativeTrade::Window::commitQuantity(GameContext* activity, Cell* cell) {
  const std::shared_ptr<Window> self = shared_from_this();
  bool sent = false;
  try {
    // The new offer is made from shown, which includes a pending one, so a quick second change
    // builds on the first and does not undo it.
    sent = NativeTrade::send(activity, TradeModel::quantity(shown, cell->id, typed(*cell->quantity),
                                                            activity->state().player()));
  } catch (const droid::IllegalArgumentException& e) {
    NativeTrade::refuse(activity, e);
  }
  // The item is checked because the cell may have been emptied in the meantime, and then there is
  // no quantity to restore.
  if (!sent && cell->item)
    cell->quantity->setText(std::to_string(intOf(cell->item, "quantity", 0)));
}

void NativeTrade::Window::turn(GameContext* activity, int step) {
  const std::shared_ptr<Window> self = shared_from_this();
  // Only the lower end is checked here. From the last of 3 pages a step forward gives 3, which
  // update brings back to 2.
  if (step < 0 && NativeTrade::bagPage <= 0) return;
  NativeTrade::bagPage += step;
  // The trade and the inventory are as before, so this redraws the bag cells and the pager and
  // leaves both offers alone.
  update(activity, Json::object(activity->state().snapshot, "trade"));
}

}  // namespace orvek
