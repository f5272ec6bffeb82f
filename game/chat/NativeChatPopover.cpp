/*
 * Builds and refreshes the chat panel over the game and decides which records it holds and in what
 * order they show. Static calls find the panel of a host in OPEN, make or drop it, and hand over
 * to its methods. A panel is constructed, attached to the content frame and then updated, in that
 * order. Each update merges the snapshot's messages and events into a bounded cache, rebuilds the
 * list if what it shows changed, and relabels the tabs. When the frame size or language changes, a
 * new panel takes over the old one's cache and selection, since sizes and translated labels are
 * fixed at construction.
 */
#include "game/chat/NativeChatPopover.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "droid/app/window.h"
#include "droid/graphics/drawable.h"
#include "droid/lang/datetime.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/linear_layout.h"
#include "droid/view/scroll_view.h"
#include "droid/view/spinner.h"
#include "droid/view/view_group.h"
#include "game/chat/ChatHost.h"
#include "game/chat/ChatText.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/hud/NativeHud.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/ui/TextGround.h"

namespace orvek {

// The position here is also the index into tabButtons, and each key completes a "chat.channel."
// translation key, so a new entry needs its text as well.
const std::array<std::string, 6> NativeChatPopover::CHANNELS = {"all",   "global",  "guild",
                                                                "group", "private", "events"};
// The entry here owns the open panel, and a missing entry is what "closed" means. The maps are
// keyed by plain pointers, so forget() has to run before a host goes away, or a later host at the
// same address would inherit its entries.
std::unordered_map<ChatHost*, std::shared_ptr<NativeChatPopover>> NativeChatPopover::OPEN;
// Filled by focusFromKeyboard() when Enter opened the chat and emptied by closePanel(), so the
// mark lasts for one opening.
std::unordered_set<ChatHost*> NativeChatPopover::ENTER;
// The four slots are account, character id, tab and recipient, in that order; rememberSelection()
// writes them and the constructor reads them by index.
std::unordered_map<ChatHost*, std::array<std::string, 4>> NativeChatPopover::SELECTION;

namespace {

using droid::KeyEvent;

constexpr int kSoftInputResize = 32;
constexpr int kBold = 1;

using droid::LayoutParams;
using droid::LinearLayout;

std::shared_ptr<LinearLayout::LayoutParams> linear(int width, int height, float weight) {
  return std::make_shared<LinearLayout::LayoutParams>(width, height, weight);
}

int softInputMode(CommandContext* activity) {
  return activity->getWindow()->getAttributes().softInputMode;
}

// The attributes are a copy here, so the changed mode takes effect only through setAttributes().
void setSoftInputMode(CommandContext* activity, int mode) {
  droid::WindowManager::LayoutParams attributes = activity->getWindow()->getAttributes();
  attributes.softInputMode = mode;
  activity->getWindow()->setAttributes(attributes);
}

// Seconds since the epoch as milliseconds: NaN gives 0, the rest saturates.
long long millis(double seconds) {
  // NaN would fail both range tests below and reach the cast, where converting it to an integer is
  // undefined.
  if (std::isnan(seconds)) return 0;
  const double ms = seconds * 1000.0;
  // The bound is 2^63, the first double above the long long range, so the test must include
  // equality. Infinities end in these two branches as well; an ordinary 1.5 seconds gives 1500.
  if (ms >= 9.2233720368547758e18) return std::numeric_limits<long long>::max();
  if (ms <= -9.2233720368547758e18) return std::numeric_limits<long long>::min();
  return static_cast<long long>(ms);
}

// A record without a time, or with one that is not a number, counts as 0.
double timeOf(const droid::JSONObject& record) {
  const double time = record.optDouble("time", 0.0);
  // NaN compares false with everything, which would break the ordering that the sorts and
  // nth_element calls rely on.
  return std::isnan(time) ? 0.0 : time;
}

// An event shows on "all" and "events" only, even if it names another channel: one with channel
// "guild" stays off the guild tab. A message whose channel has no tab, such as "local", can be
// seen on "all" alone.
bool showsOn(const std::string& tab, const droid::JSONObject& record) {
  const bool event = record.optString("kind") == "event";
  const std::string channel = record.optString("channel");
  if (tab == "all") return true;
  if (tab == "events") return event || channel == "events";
  return !event && channel == tab;
}

// Global, local, event and unknown channels share the last colour.
int prefixColour(const std::string& channel) {
  if (channel == "group") return static_cast<int>(0xFF8DE8B4u);
  if (channel == "guild") return static_cast<int>(0xFFC4A2FFu);
  if (channel == "private") return static_cast<int>(0xFF88DAFAu);
  return static_cast<int>(0xFFEBC66Cu);
}

// How deep and how wide a kept record copies what the server nested in it.
constexpr int kKeptDepth = 4;
// The limit holds for each object or list separately, not for the record as a whole.
constexpr int kKeptMembers = 64;

// A value as a kept record holds it: a text cut to what a line shows of it
// (the longest part of a line, the message); an object or a list copied
// the same way, to its first kKeptMembers members or elements, kKeptDepth
// levels deep.
droid::Obj kept(const droid::Obj& value, int depth) {
  // The cases are positions in the Obj variant: 5 is a text, 6 an object, 7 a list. An object
  // always yields an object, which lets update() take std::get<6> of the result without a test.
  switch (value.index()) {
    case 5:
      return droid::Obj(chattext::shown(std::get<5>(value), chattext::kMessageUnits));
    case 6: {
      droid::JSONObject out;
      // The record itself is depth 0, so containers at depths 0 to 3 are copied with their
      // contents and one at depth 4 becomes empty. It stays an object, so its key remains with the
      // expected type.
      if (depth >= kKeptDepth) return droid::Obj(out);
      const droid::JSONObject& from = std::get<6>(value);
      int members = 0;
      for (const std::string& key : from.keys()) {
        // The count is tested before it grows, so exactly 64 members pass and the 65th ends the
        // loop.
        if (members++ == kKeptMembers) break;
        out.put(key, kept(from.opt(key), depth + 1));
      }
      return droid::Obj(out);
    }
    case 7: {
      droid::JSONArray out;
      if (depth >= kKeptDepth) return droid::Obj(out);
      const droid::JSONArray& from = std::get<7>(value);
      for (int i = 0; i < from.length() && i < kKeptMembers; ++i) {
        out.put(kept(from.opt(i), depth + 1));
      }
      return droid::Obj(out);
    }
    default:
      return value;
  }
}

// The rows of a list that can be among the `keep` newest: those of the
// greatest times (`time` of each), in list order.
std::vector<droid::JSONObject> newest(const droid::JSONArray& list, size_t keep, const char* time) {
  std::vector<droid::JSONObject> rows = Json::list(list);
  if (rows.size() <= keep) return rows;
  std::vector<size_t> order(rows.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto at = [&](size_t i) {
    const double t = rows[i].optDouble(time, 0.0);
    return std::isnan(t) ? 0.0 : t;
  };
  // Only the split matters, so a partial selection replaces a full sort: afterwards the first
  // `keep` indices are the newest, in no particular order. The position keep - 1 requires keep to
  // be at least 1. On equal times the higher index wins, matching trimToNewest(), which also
  // favours the later one.
  std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(keep - 1),
                   order.end(), [&](size_t a, size_t b) {
                     const double ta = at(a), tb = at(b);
                     return ta != tb ? ta > tb : a > b;
                   });
  // Marking the chosen rows and walking the list once restores list order, which the selection has
  // scrambled.
  std::vector<bool> taken(rows.size(), false);
  for (size_t i = 0; i < keep; ++i) taken[order[i]] = true;
  std::vector<droid::JSONObject> out;
  out.reserve(keep);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (taken[i]) out.push_back(std::move(rows[i]));
  }
  return out;
}

// Keeps the `keep` records with the greatest times; among equal times the
// later inserted stays. The survivors keep their cache order, so a record
// that comes back in every state neither moves nor pushes out a newer one.
void trimToNewest(droid::LinkedHashMap<std::string, droid::JSONObject>& records, size_t keep) {
  // Works on the map's entry vector directly, so the order of the entries is the cache order.
  auto& entries = records.entries;
  if (entries.size() <= keep) return;
  std::vector<size_t> order(entries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  const size_t drop = entries.size() - keep;
  // Here the oldest come first, the reverse of newest(). The early return guarantees that drop is
  // at least 1, so drop - 1 is a valid position. With times 3, 1, 2 and keep 2, drop is 1, index 1
  // is selected, and 3, 2 remain.
  std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(drop - 1),
                   order.end(), [&](size_t a, size_t b) {
                     const double ta = timeOf(entries[a].second);
                     const double tb = timeOf(entries[b].second);
                     return ta != tb ? ta < tb : a < b;
                   });
  std::vector<bool> dropped(entries.size(), false);
  for (size_t i = 0; i < drop; ++i) dropped[order[i]] = true;
  size_t out = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!dropped[i]) {
      // Survivors slide down over the gaps in one pass; the test avoids moving an entry onto
      // itself.
      if (out != i) entries[out] = std::move(entries[i]);
      ++out;
    }
  }
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(out), entries.end());
}

// The tab on screen stands out from the others: a lit plate with a gold
// edge; the others keep the button's own plate.
void markSelection(CommandContext* activity, droid::Button& button) {
  // Must run after the button has its own background, because that drawable is reused for the
  // unselected state. update() switches between the two through setSelected().
  auto lit = std::make_shared<droid::GradientDrawable>(
      droid::GradientDrawable::TOP_BOTTOM,
      std::vector<int>{static_cast<int>(0xFF8E5A3Cu), static_cast<int>(0xFF5C2F2Au)});
  lit->setCornerRadius(static_cast<float>(activity->hu(8)));
  // A thin edge could round to zero pixels on a small screen, so it is held at one at least.
  lit->setStroke(std::max(1, activity->hu(2)), static_cast<int>(0xFFFFD27Au));
  auto states = std::make_shared<droid::StateListDrawable>();
  // The first matching state wins and the empty set matches any state, so the lit plate has to be
  // added before the plain one.
  states->addState({droid::StateSet::SELECTED}, lit);
  states->addState({}, button.getBackground());
  button.setBackground(states);
}

}  // namespace

// --- Registries and static operations ----------------------------------------------

std::shared_ptr<NativeChatPopover> NativeChatPopover::open(ChatHost* host) {
  const auto it = OPEN.find(host);
  return it == OPEN.end() ? nullptr : it->second;
}

bool NativeChatPopover::isOpen(ChatHost* host) { return OPEN.count(host) > 0; }

std::optional<std::string> NativeChatPopover::shownTab(ChatHost* host) {
  const auto popover = open(host);
  if (!popover) return std::nullopt;
  return popover->tab;
}

// A failed condition leaves the chat closed without a message. The same three conditions protect
// what follows: the constructor reads the HUD's geometry and attach() adds the panel to the
// content frame.
void NativeChatPopover::toggle(ChatHost* host) {
  if (isOpen(host)) {
    closePanel(host);
    return;
  }
  CommandContext& activity = host->chatContext();
  // The popover is laid out on the HUD's geometry: no HUD, no chat.
  if (!activity.state().gameBuilt || !host->chatHud() || !activity.windows().contentFrame) {
    return;
  }
  activity.stopMoving();
  auto popover = std::make_shared<NativeChatPopover>(host, nullptr);
  // Registered before attach() and update(), so that code reached from them which asks for the
  // open popover finds this one.
  OPEN[host] = popover;
  popover->attach();
  popover->update();
}

void NativeChatPopover::closePanel(ChatHost* host) {
  // Cleared before the check for an open panel, so the mark goes even if there is nothing to
  // close.
  ENTER.erase(host);
  const auto it = OPEN.find(host);
  if (it == OPEN.end()) return;
  // Erasing the entry drops the registry's ownership; this reference keeps the panel alive until
  // its selection is stored and its view removed.
  const std::shared_ptr<NativeChatPopover> popover = it->second;
  OPEN.erase(it);
  popover->rememberSelection();
  popover->remove();
  if (NativeHud* hud = host->chatHud()) hud->setChatVisible(false);
}

void NativeChatPopover::dismiss(ChatHost* host) {
  closePanel(host);
  // Has to follow closePanel(), which writes the selection that is erased here.
  SELECTION.erase(host);
}

void NativeChatPopover::forget(ChatHost* host) {
  dismiss(host);
  ENTER.erase(host);
}

void NativeChatPopover::refresh(ChatHost* host) {
  const std::shared_ptr<NativeChatPopover> old = open(host);
  if (!old) return;
  // With the same frame size and language the existing views still fit, so only their contents are
  // refreshed.
  if (makeSizeKey(host) == old->sizeKey) {
    old->update();
    return;
  }
  // Read before the old panel leaves the frame, since a removed view loses its focus. The new
  // panel gets the keys back after it is attached.
  const bool focused = old->root->hasFocus();
  auto fresh = std::make_shared<NativeChatPopover>(host, old);
  // The old panel goes first: its remove() restores the saved input mode, and attach() of the new
  // one then sets the chat's mode again. In the other order the chat would be left with the
  // restored mode.
  old->remove();
  OPEN[host] = fresh;
  fresh->attach();
  if (focused) fresh->takeKeys();
  fresh->update();
}

void NativeChatPopover::focusFromKeyboard(ChatHost* host, bool openedNow) {
  const std::shared_ptr<NativeChatPopover> popover = open(host);
  if (!popover) return;
  // Reached only with a panel open, so a failed opening leaves no mark behind.
  if (openedNow) ENTER.insert(host);
  popover->takeKeys();
}

// Does nothing unless the focus is somewhere in the panel. The right and bottom edges count as
// outside: with left 14 and right 439, x = 438 is inside and x = 439 is not.
void NativeChatPopover::pressedAt(ChatHost* host, float x, float y) {
  const std::shared_ptr<NativeChatPopover> popover = open(host);
  if (!popover || !popover->root->hasFocus()) return;
  const droid::View& panel = *popover->root;
  const bool inside =
      x >= static_cast<float>(panel.getLeft()) && x < static_cast<float>(panel.getRight()) &&
      y >= static_cast<float>(panel.getTop()) && y < static_cast<float>(panel.getBottom());
  if (!inside) popover->root->clearFocus();
}

// Joins width, height and language code, such as "1080/2160/en". A missing frame counts as 0 by 0,
// so its arrival changes the key and makes refresh() rebuild the panel.
std::string NativeChatPopover::makeSizeKey(ChatHost* host) {
  CommandContext& activity = host->chatContext();
  const auto& frame = activity.windows().contentFrame;
  const int width = frame ? frame->getWidth() : 0;
  const int height = frame ? frame->getHeight() : 0;
  return std::to_string(width) + "/" + std::to_string(height) + "/" + activity.i18n->code();
}

// --- Construction --------------------------------------------------------------------

NativeChatPopover::NativeChatPopover(ChatHost* host,
                                     const std::shared_ptr<NativeChatPopover>& previous)
    : host(host), activity(&host->chatContext()) {
  sizeKey = makeSizeKey(host);
  // On a rebuild the window already has the mode set by the old panel's attach(). Reading it now
  // would save the chat's own mode as the one to restore, so the value from before the chat opened
  // is passed along.
  savedInputMode = previous ? previous->savedInputMode : softInputMode(activity);
  if (previous) {
    tab = previous->tab;
    recipient = previous->recipient;
    lastWhisper = previous->lastWhisper;
    // The cache moves over in its order, so records that have left the latest snapshot survive a
    // resize. The new list is still filled, because listStale starts out true.
    for (const auto& [key, value] : previous->records) records.put(key, value);
  } else if (const auto it = SELECTION.find(host); it != SELECTION.end()) {
    // A remembered selection counts only for the same account and character; after a switch, the
    // tab and recipient of the other character are ignored.
    const GameState& state = activity->state();
    if (it->second[0] == state.account && it->second[1] == state.characterId) {
      tab = it->second[2];
      recipient = it->second[3];
    }
  }
  // An unknown tab would match no button and leave none selected.
  if (std::find(CHANNELS.begin(), CHANNELS.end(), tab) == CHANNELS.end()) tab = "all";

  NativeHud* hud = host->chatHud();
  root = activity->col();
  // The world shows through the panel, but not through its texts.
  TextGround::under(*root,
                    NativeGameplayWindows::box(activity, static_cast<int>(0x5924152Eu),
                                               static_cast<int>(0xFFB99258u), 10),
                    NativeGameplayWindows::box(activity, static_cast<int>(0xFF24152Eu),
                                               static_cast<int>(0xFFB99258u), 10));
  root->setPadding(u(9), u(9), u(9), u(9));
  root->setClickable(true);
  root->setClipChildren(false);
  root->setTag(std::string("chat.popover"));
  // The panel has the keys only while the composer cannot write: Enter there
  // is Enter on an empty line.
  ChatHost* const owner = host;
  // The listener captures the host and looks the panel up at each key press. Holding the panel
  // itself would form a cycle through root and keep it alive after closing.
  root->setOnKeyListener([owner](droid::View*, int code, droid::KeyEvent& event) {
    // Other keys are reported as not handled. Enter is consumed on release and on repeats too, but
    // only the first press down calls leave(), so holding the key acts once.
    if (code != KeyEvent::KEYCODE_ENTER && code != KeyEvent::KEYCODE_NUMPAD_ENTER) return false;
    const auto popover = NativeChatPopover::open(owner);
    if (popover && event.getAction() == droid::KeyEvent::ACTION_DOWN &&
        event.getRepeatCount() == 0) {
      popover->leave();
    }
    return true;
  });

  std::shared_ptr<LinearLayout> tabRow = activity->row();
  for (size_t i = 0; i < CHANNELS.size(); ++i) {
    const std::string key = CHANNELS[i];
    std::weak_ptr<NativeChatPopover> weak;
    auto button = NativeHud::button(activity, activity->t("chat.channel." + key),
                                    droid::Runnable([this, key] {
                                      tab = key;
                                      listStale = true;
                                      update();
                                    }));
    // Unit 0 means raw pixels, so the size follows the panel's scale and not the system font
    // setting, with a lower limit for legibility.
    button->setTextSize(0, std::max(NativeHud::SMALLEST_TEXT, static_cast<float>(u(10))));
    button->setPadding(u(2), u(4), u(2), u(4));
    // A button brings minimum sizes from both the text view and the base view; unless both pairs
    // are cleared, narrow tabs could not shrink to their share of the row.
    button->setMinWidth(0);
    button->setMinHeight(0);
    button->setMinimumWidth(0);
    button->setMinimumHeight(0);
    button->setTag(std::string("chat.tab." + key));
    markSelection(activity, *button);
    // Zero width with weight 1 divides the row equally among the tabs, whatever the length of
    // their labels.
    auto params = linear(0, u(25), 1.0f);
    params->rightMargin = u(1);
    tabRow->addView(button, params);
    tabButtons.push_back(button);
  }
  root->addView(tabRow, linear(LayoutParams::MATCH_PARENT, u(25), 0.0f));

  std::shared_ptr<LinearLayout> body = activity->col();
  const NativeHudGeometry& geometry = hud->geometry;
  const float w = geometry.width;
  const float h = geometry.height;
  // The padding scales with the smaller of the two ratios, so it never outgrows the tighter side.
  // In portrait, a geometry 470.5 wide and 1672 high gives s = 0.5 and a left padding of u(24).
  // Landscape swaps the two reference lengths.
  if (geometry.portrait) {
    const float s = std::min(h / 1672.0f, w / 941.0f);
    body->setPadding(u(48 * s), u(18 * s), u(22 * s), u(15 * s));
  } else {
    const float s = std::min(h / 941.0f, w / 1672.0f);
    body->setPadding(u(30 * s), u(18 * s), u(25 * s), u(12 * s));
  }
  root->addView(body, linear(LayoutParams::MATCH_PARENT, 0, 1.0f));

  contextText = NativeHud::text(activity, "", 10, static_cast<int>(0xFFFFEDCFu), 400);
  NativeGameplayWindows::full(activity, body.get(), contextText, 0);

  recipientChoice = std::make_shared<droid::Spinner>(activity, droid::Spinner::MODE_DROPDOWN);
  recipientChoice->setBackground(NativeGameplayWindows::box(activity, static_cast<int>(0x8C211327u),
                                                            static_cast<int>(0xFF8B6179u), 6));
  recipientChoice->contentDescription = activity->t("chat.recipient");
  recipientChoice->setTag(std::string("chat.recipient"));
  body->addView(recipientChoice, linear(LayoutParams::MATCH_PARENT, u(28), 0.0f));

  messageList = activity->col();
  messageList->setTag(std::string("chat.messages"));
  scrollView = activity->scroll(messageList);
  // A list built before its first layout (a chat just opened) has no height
  // yet to scroll by: its bottom is shown once it is laid out.
  {
    // Weak references, because the listener belongs to a view inside this very scroll view, and a
    // strong one would keep both alive. The flag is shared with update(), which sets it; later
    // layouts find it false and leave the reader's position alone.
    const std::weak_ptr<droid::ScrollView> weak = scrollView;
    const std::weak_ptr<bool> pending = bottomPending;
    messageList->addOnLayoutChangeListener(
        [weak, pending](droid::View*, int, int, int, int, int, int, int, int) {
          const auto flag = pending.lock();
          const auto view = weak.lock();
          if (!flag || !view || !*flag) return;
          *flag = false;
          view->fullScroll(droid::View::FOCUS_DOWN);
        });
  }
  // Takes the height left over by the fixed rows, so an error text that appears shortens the list
  // and not the composer.
  body->addView(scrollView, linear(LayoutParams::MATCH_PARENT, 0, 1.0f));

  composerRow = activity->row();
  composerRow->setPadding(0, u(5), 0, 0);
  body->addView(composerRow, linear(LayoutParams::MATCH_PARENT, u(37), 0.0f));

  errorText = NativeHud::text(activity, "", 10, static_cast<int>(0xFFF4C0ABu), 400);
  errorText->setVisibility(droid::View::GONE);
  body->addView(errorText);

  buildComposer();
}

int NativeChatPopover::u(float x) const { return activity->hu(x); }

// Needs the HUD and the content frame to exist. Landscape uses a fixed height and offset; portrait
// derives the height from the geometry and clamps it to 100 to 260. A geometry height of 650 gives
// 180, 500 gives 100 and 800 gives 260.
void NativeChatPopover::attach() {
  const NativeHudGeometry& geometry = host->chatHud()->geometry;
  const float width = std::min(geometry.width - 28, 425.0f);
  float height = 230;
  float bottom = 68;
  if (geometry.portrait) {
    height = std::min(std::max(geometry.height - 470, 100.0f), 260.0f);
    bottom = 350;
  }
  auto params = std::make_shared<droid::FrameLayout::LayoutParams>(
      u(width), u(height), droid::Gravity::BOTTOM | droid::Gravity::LEFT);
  params->leftMargin = u(14);
  params->bottomMargin = u(bottom);
  activity->windows().contentFrame->addView(root, params);
  host->chatHud()->setChatVisible(true);
  setSoftInputMode(activity, kSoftInputResize);
}

// Undoes attach() except for the HUD's chat flag, which closePanel() clears itself; during a
// rebuild the chat therefore does not count as hidden.
void NativeChatPopover::remove() {
  if (droid::ViewGroup* parent = root->getParent()) parent->removeView(root.get());
  setSoftInputMode(activity, savedInputMode);
}

void NativeChatPopover::rememberSelection() {
  const GameState& state = activity->state();
  SELECTION[host] = {state.account, state.characterId, tab, recipient};
}

// --- Update ----------------------------------------------------------------------------

void NativeChatPopover::update() {
  const droid::JSONObject snapshot =
      activity->state().snapshot ? activity->state().snapshot : droid::JSONObject();
  const droid::JSONObject social = Json::object(snapshot, "social");
  const std::string selfId = Json::text(social, "selfId");

  // What is kept is cut to what its line shows; a record that comes again
  // as it was kept changes nothing. The list is stale when a record it
  // shows changed or the records kept are others than before.
  std::vector<std::string> keysBefore;
  // The keys are noted in order so that the outcome after trimming can be compared with the state
  // before it.
  keysBefore.reserve(records.size());
  for (const auto& entry : records) keysBefore.push_back(entry.first);
  bool changed = false;
  const auto keep = [this, &changed](const std::string& key, droid::JSONObject record) {
    const bool held = records.containsKey(key);
    // Compares the cut copies in their text form, so a change beyond the cut causes no rebuild.
    if (held && records.get(key).toString() == record.toString()) return;
    records.put(key, std::move(record));
    // A new key does not count as a change yet, since trimming may drop it again at once. An old
    // message that returns in each snapshot while 200 newer ones are held is added and trimmed
    // every time, and the list stays as it is.
    if (held) changed = true;
  };
  for (const droid::JSONObject& m : newest(Json::array(social, "messages"), kRecords, "time")) {
    // The prefix keeps messages and events with equal ids apart in the one cache.
    keep("message/" + plaintext::cut(Json::text(m, "id"), chattext::kMessageUnits),
         std::get<6>(kept(droid::Obj(m), 0)));
  }
  // Part of the event keys, so the same event id under another epoch is a new record and does not
  // overwrite the old one.
  const std::string epoch = plaintext::cut(Json::text(social, "epoch"), chattext::kMessageUnits);
  for (const droid::JSONObject& e :
       newest(Json::array(snapshot, "events"), kRecords, "createdAt")) {
    droid::JSONObject record = std::get<6>(kept(droid::Obj(e), 0));
    // Set after the copy, so they override fields of the same name in the event. showsOn() and
    // line() recognise events by "kind", and timeOf() reads "time", so events and messages sort
    // together.
    record.put("kind", "event");
    record.put("time", e.optDouble("createdAt", 0.0));
    keep(epoch + "/event/" + plaintext::cut(Json::text(e, "id"), chattext::kMessageUnits),
         std::move(record));
  }
  // Must come before the key comparison below, which judges the cache in its final state.
  trimToNewest(records, kRecords);
  if (!changed) {
    changed = records.size() != keysBefore.size();
    for (size_t i = 0; !changed && i < keysBefore.size(); ++i) {
      changed = records.entries[i].first != keysBefore[i];
    }
  }
  if (changed) listStale = true;

  refillRecipients(social);
  answerWhisper(selfId);

  if (listStale || tab != listTab) {
    listStale = false;
    listTab = tab;
    // Has to be read before the views are removed, as the scroll position depends on them. The
    // list follows new lines only if the reader was at the bottom or the tab changed; someone
    // reading further up is not pulled away. In a new panel lastTab is empty, so its first build
    // jumps.
    const bool jump = !scrollView->canScrollVertically(1) || lastTab != tab;
    lastTab = tab;
    messageList->removeAllViews();
    // Holds pointers into the cache, which must not change until the lines are built. The name
    // hides the function kept() within this block.
    std::vector<const droid::JSONObject*> kept;
    for (const auto& entry : records) {
      if (showsOn(tab, entry.second)) kept.push_back(&entry.second);
    }
    // The cache is in order of arrival, not of time. A stable sort keeps records of equal time in
    // cache order, so lines do not swap places between rebuilds.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const droid::JSONObject* a, const droid::JSONObject* b) {
                       return timeOf(*a) < timeOf(*b);
                     });
    if (kept.empty()) {
      messageList->addView(NativeHud::text(
          activity, activity->t(tab == "events" ? "chat.no_events" : "chat.no_messages"), 12,
          static_cast<int>(0xFFCFB7CCu), 400));
    } else {
      const float shadowRadius = std::max(1.0f, static_cast<float>(u(1.2f)));
      const float shadowY = std::max(1.0f, static_cast<float>(u(1)));
      // Skips the oldest so that at most kShown lines are built: 130 matches start at index 30,
      // while 80 start at 0.
      for (size_t i = kept.size() > kShown ? kept.size() - kShown : 0; i < kept.size(); ++i) {
        const droid::JSONObject& r = *kept[i];
        auto view = NativeHud::text(activity, "", 11, static_cast<int>(0xFFF2E7D7u), 400);
        view->setText(line(r, selfId));
        view->setShadowLayer(shadowRadius, 0, shadowY, static_cast<int>(0xF0080410u));
        view->setAlpha(r.optString("kind") == "event" ? 0.85f : 1.0f);
        view->setPadding(u(4), u(2), u(4), u(2));
        messageList->addView(view);
      }
    }
    if (jump) {
      *bottomPending = true;
      std::weak_ptr<droid::ScrollView> weak = scrollView;
      // Posted so that it runs after this update. It serves a list that is already laid out, while
      // the flag above serves one still waiting for its layout. The reference is weak because the
      // panel may be gone by the time it runs.
      scrollView->post(droid::Runnable([weak] {
        if (const auto view = weak.lock()) view->fullScroll(droid::View::FOCUS_DOWN);
      }));
    }
  }

  // Told before the unread counts are read below, so that whatever the host changes on hearing it
  // already shows in the labels.
  host->chatTabShown(tab);
  const I18n& i18n = *activity->i18n;
  for (size_t i = 0; i < CHANNELS.size(); ++i) {
    const std::string& k = CHANNELS[i];
    droid::Button* button = tabButtons[i].get();
    button->setSelected(k == tab);
    const int n = host->chatTabUnread(k);
    const std::string base = activity->t("chat.channel." + k);
    droid::SpannableStringBuilder label{droid::CharSequence(base)};
    if (n > 0) {
      // The span starts where the channel name ends, so only the mark is coloured and bold. A
      // count of 7 shows as 7 and 12 as "9+", while the content description gets the full number.
      const int from = label.length();
      label.append(" \u25CF" + (n < 10 ? i18n.integer(n) : std::string("9+")));
      label.setSpan(droid::ForegroundColorSpan{static_cast<int>(0xFFFF5A4Fu)}, from, label.length(),
                    droid::SPAN_EXCLUSIVE_EXCLUSIVE);
      label.setSpan(droid::StyleSpan{kBold}, from, label.length(), droid::SPAN_EXCLUSIVE_EXCLUSIVE);
    }
    button->setText(label);
    button->contentDescription =
        n < 1 ? base : activity->t("chat.tab_unread", base, i18n.integer(n));
  }

  composer_();
}

// Builds clock, prefix and body into one text and then lays spans over the first two by position.
// Names and body are cut before they are joined, so a long name cannot push out the message and
// the translated wording around it stays whole.
droid::CharSequence NativeChatPopover::line(const droid::JSONObject& r, const std::string& selfId) {
  using chattext::kMessageUnits;
  using chattext::kNameUnits;
  using chattext::shown;
  const std::string channel = r.optString("channel");
  const bool event = r.optString("kind") == "event";
  std::string prefix;
  if (event) {
    prefix = activity->t("chat.event");
  } else if (channel == "private") {
    // A private line reads from the player's side: one's own names the recipient, any other names
    // the sender.
    if (Json::text(r, "senderId") == selfId) {
      prefix = activity->t("chat.you_to", shown(Json::text(r, "recipientName"), kNameUnits));
    } else {
      prefix = activity->t("chat.to_you", shown(Json::text(r, "senderName"), kNameUnits));
    }
  } else {
    // The "name" field is used only if "senderName" is absent; one that is present but empty is
    // taken as it is.
    const std::string sender = shown(
        r.has("senderName") ? Json::text(r, "senderName") : Json::text(r, "name"), kNameUnits);
    // A channel without a tab of its own is named as the server names it.
    const std::string label = channel == "local" ? activity->t("chat.local")
                              : activity->i18n->has("chat.channel." + channel)
                                  ? activity->t("chat.channel." + channel)
                                  : shown(channel, kNameUnits);
    prefix = activity->t("chat.sender", label, sender);
  }
  const std::string clock =
      droid::jtime::formatShortTime(activity->i18n->locale(), millis(timeOf(r)));
  // Events have their wording made by the host from the kept, already cut record.
  const std::string body = event ? host->chatEventText(r) : Json::text(r, "text");
  droid::SpannableStringBuilder text{
      droid::CharSequence(clock + " " + prefix + ": " + shown(body, kMessageUnits))};
  // Spans count in the units of CharSequence, not in bytes, so the length is taken from there;
  // std::string::size() would be off for a clock or name with non-ASCII letters.
  const int clockEnd = droid::CharSequence(clock).length();
  // Adds the space after the clock and the ": " after the prefix. For "12:34 Event: hi" clockEnd
  // is 5 and prefixEnd is 5 + 1 + 5 + 2 = 13, so the prefix spans cover 6 up to 13 and the body
  // starts at 13.
  const int prefixEnd = clockEnd + 1 + droid::CharSequence(prefix).length() + 2;
  text.setSpan(droid::ForegroundColorSpan{static_cast<int>(0xB3F2E7D7u)}, 0, clockEnd,
               droid::SPAN_EXCLUSIVE_EXCLUSIVE);
  // update() gives the lines a text size of 11, so this ratio shows the clock at 10.
  text.setSpan(droid::RelativeSizeSpan{10.0f / 11.0f}, 0, clockEnd,
               droid::SPAN_EXCLUSIVE_EXCLUSIVE);
  text.setSpan(droid::ForegroundColorSpan{prefixColour(channel)}, clockEnd + 1, prefixEnd,
               droid::SPAN_EXCLUSIVE_EXCLUSIVE);
  text.setSpan(droid::StyleSpan{kBold}, clockEnd + 1, prefixEnd, droid::SPAN_EXCLUSIVE_EXCLUSIVE);
  return text;
}

}  // namespace orvek
