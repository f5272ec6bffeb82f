// The journal window: the faction standing, the category tabs, one page of
// entry cards with the pager, and the detail of one entry with its back and
// track buttons. Browsing rebuilds the window from the same section.
#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "droid/graphics/drawable.h"
#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/features/NativeGenesis.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

using Linear = droid::LinearLayout::LayoutParams;
using Gravity = droid::Gravity;

using droid::LayoutParams;
constexpr int ELLIPSIZE_END = 3;
// The most units of a server text shaped for a caption and for a body.
constexpr int kCaptionLimit = plaintext::kLineUnits;
// A longer body is cut here, since the detail view shows an entry's text in one piece and has no
// pager.
constexpr int kBodyLimit = 4000;
// The most units of an untranslated category shown on its tab.
constexpr int kCategoryLimit = 40;

// A server text cut to `limit` UTF-16 units before it is shaped, never inside
// a surrogate pair, its line breaks kept.
std::string cut(const std::string& text, int limit) { return plaintext::shown(text, limit, true); }

// The gap is in the skin's units and becomes the top margin, so spacing belongs to the lower view
// and nothing trails the last one.
void add(const CartoonSkin& skin, droid::LinearLayout* column,
         const std::shared_ptr<droid::View>& view, float gap) {
  auto params = std::make_shared<Linear>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT);
  params->topMargin = skin.u(gap);
  column->addView(view, params);
}

// Completes a row with empty views until it holds `count` children.
void complete(const CartoonSkin& skin, CommandContext* activity, droid::LinearLayout* row,
              int count, float margin) {
  // The fillers share the row's width by the same weight of 1 as the real cells, so a short last
  // row keeps its column widths. With three tabs to a row and four categories, the second row
  // holds one tab and gets two fillers.
  while (row->getChildCount() < count) {
    auto params = std::make_shared<Linear>(0, 0, 1.0f);
    params->leftMargin = skin.u(margin);
    row->addView(std::make_shared<droid::View>(activity), params);
  }
}

// An entry without the flag counts as unfinished.
bool finished(const droid::JSONObject& entry) { return entry.optBoolean("completed", false); }

}  // namespace

// Each browsing step comes back through here: a fresh column is filled by detail() or list() and
// opened under the same window key. The filter and the page travel as arguments through the
// buttons' closures, so no browsing position is stored in the object.
void NativeGenesis::genesisJournal(const droid::JSONObject& section, const std::string& filter,
                                   const std::string& selected, int page) {
  // A null section becomes an empty object, which leads to the empty list rather than to reads on
  // a null handle.
  const droid::JSONObject genesis = section ? section : droid::JSONObject();
  CommandContext* a = activity;
  const std::shared_ptr<droid::LinearLayout> column = a->col();
  const droid::JSONObject entry = Json::find(Json::array(genesis, "entries"), selected);
  // An id that leads to no entry, or to an empty one, falls back to the list with the same filter
  // and page.
  if (!selected.empty() && entry.length() > 0) {
    detail(column.get(), genesis, entry, filter, page);
  } else {
    list(column.get(), genesis, filter, page);
  }
  NativeGameplayWindows::open(a, a->t("genesis.journal"), column, "genesis",
                              NativeGameplayWindows::Sizing::Steady);
}

// The filter and page are not used for the entry itself; they only let the back button rebuild the
// list where the player left it.
void NativeGenesis::detail(droid::LinearLayout* column, const droid::JSONObject& genesis,
                           const droid::JSONObject& entry, const std::string& filter, int page) {
  CommandContext* a = activity;
  const std::shared_ptr<CartoonSkin> skin = a->windows().cartoon();
  const CartoonPalette& palette = skin->palette;

  // The closure holds its own copies of the section handle, filter and page, because the
  // references passed in need not outlive this call while the button does.
  auto back = skin->button(a->t("genesis.back"), CartoonSkin::Kind::Base,
                           droid::Runnable([this, genesis, filter, page] {
                             genesisJournal(genesis, filter, "", page);
                           }));
  auto chevron =
      std::make_shared<CartoonSkin::Chevron>(palette.ink, static_cast<float>(skin->u(3)), false);
  // Compound drawables are drawn at the bounds they already carry, so these are set before the
  // chevron is handed to the button.
  chevron->setBounds(0, 0, skin->u(26), skin->u(26));
  back->setCompoundDrawables(chevron, nullptr, nullptr, nullptr);
  back->setCompoundDrawablePadding(skin->u(4));
  column->addView(back,
                  std::make_shared<Linear>(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT));

  const std::shared_ptr<droid::LinearLayout> inner = a->col();
  inner->setPadding(0, skin->u(10), 0, skin->u(12));
  // Captures by reference, which holds only because it is called within this function and never
  // stored in a listener.
  auto full = [&](const std::shared_ptr<droid::View>& view) {
    inner->addView(
        view, std::make_shared<Linear>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
  };
  full(skin->label(cut(entry.optString("title"), kCaptionLimit), 19, palette.label, 900));
  const std::string location = entry.optString("location");
  if (!location.empty()) full(skin->label(cut(location, kCaptionLimit), 15, palette.help, 700));
  auto body = skin->label(cut(entry.optString("body"), kBodyLimit), 16, palette.ink, 700);
  body->setLineSpacing(0.0f, 1.3f);
  body->setPadding(0, skin->u(12), 0, skin->u(16));
  full(body);
  const std::string id = entry.optString("id");
  // The section names at most one tracked entry, by its id under "pinned"; the state is fixed when
  // the view is built.
  const bool tracked = genesis.optString("pinned") == id;
  // One request serves both ways: the entry's id tracks it, an empty id ends the tracking. Nothing
  // changes locally, so the caption stays as it is until the window is built again.
  full(skin->button(a->t(tracked ? "genesis.untrack" : "genesis.track"), CartoonSkin::Kind::Gold,
                    droid::Runnable([this, id, tracked] {
                      activity->commands().genesisRequest("genesisTrack", "", tracked ? "" : id,
                                                          "");
                    })));
  column->addView(inner,
                  std::make_shared<Linear>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
}

void NativeGenesis::list(droid::LinearLayout* column, const droid::JSONObject& genesis,
                         const std::string& filter, int page) {
  CommandContext* a = activity;
  const std::shared_ptr<CartoonSkin> skin = a->windows().cartoon();
  const CartoonPalette& palette = skin->palette;
  const std::vector<droid::JSONObject> entries = Json::list(Json::array(genesis, "entries"));
  const auto [width, height] = a->contentSize();
  // A square counts as portrait. Both card counts divide PAGE, so a full page of 8 makes two rows
  // of four or four rows of two without a gap.
  const bool wide = width > height;
  const int tabsPerRow = wide ? 5 : 3;
  const int cardsPerRow = wide ? 4 : 2;

  // The faction standing.
  const droid::JSONObject reputation = Json::object(genesis, "reputation");
  std::string standing;
  for (const char* faction : {"quay", "archive"}) {
    if (!reputation.has(faction)) continue;
    // Held to the 32-bit range: 3000000000 is shown as 2147483647. A faction missing from the
    // section is skipped above, while one present with 0 is shown as +0.
    const long long value =
        std::clamp<long long>(reputation.optLong(faction, 0), INT32_MIN, INT32_MAX);
    if (!standing.empty()) standing += "   ·   ";
    // A standing below zero carries its own minus sign.
    standing += a->t(std::string("genesis.faction.") + faction) + (value < 0 ? " " : " +") +
                a->i18n->integer(value);
  }
  if (!standing.empty()) {
    column->addView(
        skin->label(standing, 15, palette.help, 700),
        std::make_shared<Linear>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
  }

  // The categories, each at its first appearance.
  std::vector<std::string> categories{""};
  // The list starts with the empty key, so the tab for all entries comes first and an entry
  // without a category adds no tab of its own.
  auto note = [&](const std::string& key) {
    if (std::find(categories.begin(), categories.end(), key) == categories.end()) {
      categories.push_back(key);
    }
  };
  for (const droid::JSONObject& entry : entries) {
    note(entry.optString("category"));
    // The "completed" tab exists only when some entry is finished, and stands where the first
    // finished entry brought it in.
    if (finished(entry)) note("completed");
  }
  std::shared_ptr<droid::LinearLayout> row;
  for (size_t i = 0; i < categories.size(); ++i) {
    const std::string& key = categories[i];
    if (i % tabsPerRow == 0) {
      row = a->row();
      NativeGameplayWindows::oneSize(row.get());
      add(*skin, column, row, i == 0 ? 8 : 6);
    }
    const bool chosen = key == filter;
    // A new tab starts at page 0, because the old page number counted pages of a different
    // selection.
    auto tab = skin->button(
        category(key), chosen ? CartoonSkin::Kind::Gold : CartoonSkin::Kind::Base,
        droid::Runnable([this, genesis, key] { genesisJournal(genesis, key, "", 0); }));
    tab->setSelected(chosen);
    tab->setPadding(skin->u(6), skin->u(6), skin->u(6), skin->u(10));
    // A little below the buttons' size, so that the longest tab of the row
    // keeps its margins where the row is narrow; the row reads in one size.
    tab->setTextSize(0, 15 * skin->unit());
    NativeGameplayWindows::fit(tab.get(), 1);
    auto params = std::make_shared<Linear>(0, LayoutParams::WRAP_CONTENT, 1.0f);
    if (row->getChildCount() > 0) params->leftMargin = skin->u(8);
    row->addView(tab, params);
  }
  // The margin must equal the one between the tabs, or the last row's columns would not line up
  // with those above. The row is never null here, as the empty key always yields one tab.
  complete(*skin, a, row.get(), tabsPerRow, 8);

  // The entries of the tab.
  std::vector<droid::JSONObject> shown;
  for (const droid::JSONObject& entry : entries) {
    // "completed" goes by the entry's flag and not its category, so a finished entry appears both
    // there and under its own category.
    if (filter.empty() ||
        (filter == "completed" ? finished(entry) : entry.optString("category") == filter)) {
      shown.push_back(entry);
    }
  }
  // Leaving here keeps the tabs usable above the message and guarantees at least one entry for the
  // paging below.
  if (shown.empty()) {
    auto empty = skin->label(a->t("genesis.empty"), 15, palette.help, 700);
    empty->setGravity(Gravity::CENTER);
    add(*skin, column, empty, 16);
    return;
  }
  const int n = static_cast<int>(shown.size());
  // Rounds up: 9 entries give (9 + 7) / 8 = 2 pages, and 16 give 23 / 8 = 2.
  const int pages = n <= PAGE ? 1 : (n + PAGE - 1) / PAGE;
  // The page asked for may lie past the end; with two pages, a request for page 5 shows page 1,
  // the last one counted from zero.
  const int at = std::clamp(page, 0, pages - 1);
  const std::string pinned = genesis.optString("pinned");
  const std::shared_ptr<droid::LinearLayout> cards = a->col();
  // Still holds the last row of tabs; cleared so that a null row means no card row has been
  // started.
  row.reset();
  for (int i = at * PAGE; i < std::min(n, at * PAGE + PAGE); ++i) {
    const droid::JSONObject& entry = shown[static_cast<size_t>(i)];
    if ((i - at * PAGE) % cardsPerRow == 0) {
      if (row) complete(*skin, a, row.get(), cardsPerRow, 12);
      row = a->row();
      add(*skin, cards.get(), row, cards->getChildCount() == 0 ? 0 : 12);
    }
    const std::string id = entry.optString("id");
    const bool tracked = pinned == id;
    const std::shared_ptr<droid::LinearLayout> card = a->col();
    card->setGravity(Gravity::CENTER_VERTICAL);
    card->setPadding(skin->u(12), skin->u(10), skin->u(12), skin->u(14));
    // The tracked entry stands out twice, by the gold background and by the star before its title.
    if (tracked) {
      card->setBackground(skin->chunky(CartoonSkin::Kind::Gold, 18, 4));
    } else {
      card->setBackground(skin->card());
    }
    const std::string title = cut(entry.optString("title"), kCaptionLimit);
    auto heading = skin->label(tracked ? "★ " + title : title, 15, palette.ink, 900);
    heading->setMaxLines(2);
    heading->setEllipsize(ELLIPSIZE_END);
    card->addView(heading,
                  std::make_shared<Linear>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
    // Added even when the location is empty, unlike in the detail, and its line height goes into
    // the card's height below.
    auto place =
        skin->label(cut(entry.optString("location"), kCaptionLimit), 13, palette.help, 700);
    place->setMaxLines(2);
    place->setEllipsize(ELLIPSIZE_END);
    card->addView(place,
                  std::make_shared<Linear>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
    card->setTag(droid::Obj("genesis.card." + id));
    card->setClickable(true);
    // Passes on the clamped page, not the one asked for, so that the way back from the detail
    // leads to the page really shown.
    card->setOnClickListener(
        [this, genesis, filter, id, at](droid::View*) { genesisJournal(genesis, filter, id, at); });
    // Room for a title and a place of two lines each.
    const int cardHeight = std::max(
        skin->u(28) + 2 * heading->getLineHeight() + 2 * place->getLineHeight(), skin->u(86));
    // The height comes from line heights and not from the texts, so a card with a one-line title
    // is as tall as its neighbours.
    auto params = std::make_shared<Linear>(0, cardHeight, 1.0f);
    if (row->getChildCount() > 0) params->leftMargin = skin->u(12);
    row->addView(card, params);
  }
  // Fills the last row: 11 entries leave three cards on the second page, which take one filler in
  // landscape, or one in the second row in portrait.
  complete(*skin, a, row.get(), cardsPerRow, 12);
  add(*skin, column, cards, 12);
  // The pager takes the page counted from zero, and the number it calls back with goes straight in
  // as the new page, where list() clamps it again.
  if (pages != 1) {
    add(*skin, column,
        NativeGameplayWindows::pager(
            a, at, pages,
            [this, genesis, filter](int to) { genesisJournal(genesis, filter, "", to); },
            "genesis.cards"),
        12);
  }
}

// Yields only the caption; the tab's button and the filter keep the raw key, so cutting or
// translating it here cannot change which entries match.
std::string NativeGenesis::category(const std::string& key) {
  if (key.empty()) return activity->t("genesis.all");
  if (key == "completed" || activity->i18n->has("genesis." + key)) {
    return activity->t("genesis." + key);
  }
  // A category without a text: shown as the server sent it.
  const std::string shown = cut(key, kCategoryLimit);
  // Runs again at each rebuild of the tabs, hence the log that takes a text once.
  noteOnce("Unknown journal category: \"" + shown + "\"");
  return shown;
}

}  // namespace orvek
