// The hunts window: the filter controls and the species list, the contract
// of the selected species, and the footer with the hunting rank, the
// reputation bar and the history and hunters buttons. A landscape window
// shows the list beside the contract; a portrait one shows one of them. The
// list and the contract scroll each in its own area, with a bar that stays
// shown while there is more; the pager under the list, the contract's
// commands under it and the footer stay in view.
#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/data/json.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/numbers.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/linear_layout.h"
#include "droid/view/progress.h"
#include "droid/view/scroll_view.h"
#include "droid/view/spinner.h"
#include "droid/view/text_view.h"
#include "droid/view/view.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/features/NativeHunts.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/session/ActionSender.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

using Windows = NativeGameplayWindows;
using Linear = droid::LinearLayout::LayoutParams;

using droid::Gravity;
using droid::LayoutParams;
// Digits of the level field that count: seven always fit 32 bits.
constexpr int kLevelDigits = 7;

std::shared_ptr<Linear> params(int width, int height, float weight = 0.0f) {
  return std::make_shared<Linear>(width, height, weight);
}

// Runs its runnable after every change of the text.
class Watcher : public droid::TextWatcher {
 public:
  explicit Watcher(droid::Runnable onChange) : onChange(std::move(onChange)) {}
  ~Watcher() override = default;
  void onTextChanged(const droid::CharSequence&, int, int, int) override {
    if (!onChange.empty()) onChange.run();
  }

  droid::Runnable onChange;
};

// The items of the drop-downs in the skin's ink and text face.
class InkAdapter : public droid::ArrayAdapter {
 public:
  InkAdapter(droid::Context* context, std::vector<std::string> items,
             std::shared_ptr<CartoonSkin> skin)
      : droid::ArrayAdapter(context, 0, std::move(items)), skin(std::move(skin)) {}
  ~InkAdapter() override = default;
  std::shared_ptr<droid::View> getView(int position, std::shared_ptr<droid::View> convertView,
                                       droid::ViewGroup* parent) override {
    std::shared_ptr<droid::View> view =
        droid::ArrayAdapter::getView(position, std::move(convertView), parent);
    if (auto* text = dynamic_cast<droid::TextView*>(view.get())) {
      text->setTextColor(skin->palette.ink);
      text->setTypeface(skin->text(800));
    }
    return view;
  }

  std::shared_ptr<CartoonSkin> skin;
};

// The level the field's text names: its first seven digits, 0 when empty.
int32_t levelOf(const std::string& text) {
  const std::string digits = droid::jstr::substring(
      text, 0, std::min(kLevelDigits, static_cast<int>(droid::jstr::length(text))));
  if (digits.empty()) return 0;
  try {
    return std::max(0, droid::jstr::parseInt(digits, 10));
  } catch (const droid::NumberFormatException&) {
    return 0;
  }
}

// The room kept at the list's right for its scroll bar, and the contract
// pane's right padding, where its bar runs inside the rim.
constexpr int kGutter = 10;
constexpr int kPaneBar = 14;
// What a portrait window's content keeps beside its frame's side (21 units)
// to stand as far in as in a landscape window (30).
constexpr int kPortraitSide = 9;

// The child in a scrolling area of the content whose bar stays shown while
// the child is taller: a thin ink thumb centred in the `size` pixels at the
// area's right, `rim` pixels clear of its right edge and `ends` pixels of
// its top and bottom.
std::shared_ptr<droid::ScrollView> scrolling(CommandContext* a, const CartoonSkin& skin,
                                             const std::shared_ptr<droid::View>& child, int size,
                                             int rim, int ends) {
  auto area = a->scroll(child);
  area->setTag(droid::Obj(std::string(Windows::SCROLLS_TAG)));
  const int thickness = a->hu(5);
  const int side = std::max(0, (size - rim - thickness) / 2);
  skin.keepScrollBar(*area, size, static_cast<float>(a->hu(3)), side, ends, rim + side, ends);
  return area;
}

int clampInt(long long value) {
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

bool NativeHunts::landscape() const {
  const auto [width, height] = activity->contentSize();
  return width > height;
}

void NativeHunts::show() {
  CommandContext* a = activity;
  const std::shared_ptr<CartoonSkin> skin = a->windows().cartoon();
  const bool wide = landscape();

  progressBar.reset();
  claimButton.reset();
  actions.reset();
  list.reset();
  pager.reset();
  shownProgress = -1;

  auto content = a->col();
  // A portrait frame's side is narrower than a landscape one's: the content
  // keeps the landscape window's inner margin from the frame all the same.
  if (!wide) content->setPadding(a->hu(kPortraitSide), 0, a->hu(kPortraitSide), 0);
  if (wide) content->addView(categories(true));

  // The list and the contract each scroll in their own area; the pager and
  // the contract's commands stand under them and stay in view.
  std::shared_ptr<droid::ScrollView> listArea;
  if (wide || listing) {
    pager = a->col();
    auto column = a->col();
    auto controlsParams = params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT);
    controlsParams->rightMargin = a->hu(kGutter);
    column->addView(controls(wide), controlsParams);
    listArea = scrolling(a, *skin, column, a->hu(kGutter), 0, a->hu(2));
  }

  if ((wide || !listing) && selected.empty()) {
    const droid::JSONObject species = Json::object(data, "species");
    for (const droid::JSONObject& creature :
         Json::list(Json::array(a->state().catalog, "monsters"))) {
      const std::string id = creature.optString("id");
      if (species.optJSONObject(id)) {
        selected = id;
        break;
      }
    }
  }
  std::shared_ptr<droid::ScrollView> contractArea;
  if ((wide || !listing) && !selected.empty()) {
    contract = a->col();
    contract->setBackground(skin->group());
    // The right side is wider: the scroll bar runs there, inside the rim.
    contract->setPadding(a->hu(8), a->hu(8), a->hu(kPaneBar), a->hu(8));
    auto column = a->col();
    column->addView(contract, params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
    // Clear of the pane's rounded corners.
    contractArea = scrolling(a, *skin, column, a->hu(kPaneBar), skin->u(3), a->hu(14));
    actions = a->row();
  }

  auto areaParams = params(LayoutParams::MATCH_PARENT, 0, 1.0f);
  areaParams->topMargin = a->hu(wide ? 6 : 0);
  if (wide) {
    auto areas = a->row();
    auto under = a->row();
    under->setGravity(Gravity::CENTER_VERTICAL);
    if (listArea) {
      areas->addView(listArea, params(0, LayoutParams::MATCH_PARENT, 0.9f));
      auto pagerParams = params(0, a->hu(46), 0.9f);
      pagerParams->rightMargin = a->hu(kGutter);
      under->addView(pager, pagerParams);
    }
    if (contractArea) {
      areas->addView(contractArea, params(0, LayoutParams::MATCH_PARENT, 1.25f));
      // The commands stand under the contract's pane, at its inner width.
      auto inner = params(0, LayoutParams::WRAP_CONTENT, 1.25f);
      inner->leftMargin = a->hu(8);
      inner->rightMargin = a->hu(kPaneBar);
      under->addView(actions, inner);
    }
    content->addView(areas, areaParams);
    Windows::full(a, content.get(), under, 4);
  } else if (listArea) {
    content->addView(listArea, areaParams);
    auto pagerParams = params(LayoutParams::MATCH_PARENT, a->hu(46));
    pagerParams->topMargin = a->hu(4);
    pagerParams->rightMargin = a->hu(kGutter);
    content->addView(pager, pagerParams);
  } else if (contractArea) {
    content->addView(contractArea, areaParams);
    auto inner = params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT);
    inner->topMargin = a->hu(4);
    inner->leftMargin = a->hu(8);
    inner->rightMargin = a->hu(kPaneBar);
    content->addView(actions, inner);
  }

  if (listArea) render();
  if (contractArea) {
    listing = false;
    showContract();
  }

  Windows::full(a, content.get(), footer(), 5);
  a->windows().show(t("title"), content, "hunts");
}

std::shared_ptr<droid::LinearLayout> NativeHunts::controls(bool wide) {
  CommandContext* a = activity;
  const std::shared_ptr<CartoonSkin> skin = a->windows().cartoon();
  auto controls = a->col();
  section(controls.get(), t("choose"));

  std::shared_ptr<droid::EditText> search = a->input(t("search"), false);
  search->setText(query);
  std::shared_ptr<droid::EditText> levelField = a->input(a->t("window.level_label"), false);
  levelField->contentDescription = t("level");
  levelField->setInputType(2);
  if (level > 0) levelField->setText(std::to_string(level));
  auto fields = a->row();
  fields->addView(search, params(0, LayoutParams::WRAP_CONTENT, 2.0f));
  fields->addView(levelField, params(0, LayoutParams::WRAP_CONTENT, 1.0f));
  controls->addView(fields);

  // The strength options run up to the largest difficulty, within bounds.
  long long strongest = 1;
  const droid::JSONObject species = Json::object(data, "species");
  for (const std::string& id : species.keys()) {
    strongest = std::max<long long>(strongest, Json::object(species, id).optLong("difficulty", 0));
  }
  if (strongest > STRENGTH_LIMIT) {
    noteOnce("Hunting difficulty " + std::to_string(strongest) + " above the strength options");
    strongest = STRENGTH_LIMIT;
  }
  std::vector<std::string> options{t("strength")};
  for (long long n = 1; n <= strongest; ++n) options.push_back("\u25C6 " + std::to_string(n));
  auto strengthRow = a->row();
  filter(strengthRow.get(), std::move(options), strength, [this](int position) {
    if (position == strength) return;
    strength = position;
    page = 0;
    render();
  });

  if (!wide) controls->addView(categories(false));
  controls->addView(strengthRow);

  auto panel = a->col();
  panel->setBackground(skin->group());
  panel->setPadding(a->hu(6), a->hu(6), a->hu(6), a->hu(6));
  list = a->col();
  panel->addView(list, params(LayoutParams::MATCH_PARENT, a->hu(wide ? 204 : 340)));
  controls->addView(panel, params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));

  // The fields hold their texts already: the watchers start from here.
  std::weak_ptr<droid::EditText> weakSearch = search;
  watch(search, droid::Runnable([this, weakSearch] {
          const std::shared_ptr<droid::EditText> field = weakSearch.lock();
          if (!field) return;
          query = field->text.toString();
          page = 0;
          render();
        }));
  std::weak_ptr<droid::EditText> weakLevel = levelField;
  watch(levelField, droid::Runnable([this, weakLevel] {
          const std::shared_ptr<droid::EditText> field = weakLevel.lock();
          if (!field) return;
          level = levelOf(field->text.toString());
          page = 0;
          render();
        }));
  return controls;
}

// The footer: the rank and points, the reputation towards the next rank,
// the history and the hunters' ranking.
std::shared_ptr<droid::LinearLayout> NativeHunts::footer() {
  CommandContext* a = activity;
  const std::shared_ptr<CartoonSkin> skin = a->windows().cartoon();
  auto footer = a->row();
  footer->setGravity(Gravity::CENTER_VERTICAL);
  auto info = a->col();
  footer->addView(info, params(0, LayoutParams::WRAP_CONTENT, 1.0f));
  // The rank is said of the player, in her own gender where the words have one.
  const std::string rank = latest.optString("rank");
  const std::string rankText = !rank.empty() && a->i18n->has(rank)
                                   ? a->i18n->tg(rank, Json::text(a->state().player(), "sex"))
                                   : serverText(rank, rank);
  const long long points = sane::count(latest.optLong("points", 0));
  info->addView(Windows::text(a,
                              rankText + "  \u25C6  " + a->i18n->integer(points) + " " +
                                  a->i18n->tp("hunt.points", static_cast<double>(points)),
                              13, skin->palette.label, 800));
  // Read as 32-bit values (saturated), so that the differences fit.
  const long long start = whole(latest, "rankStart");
  const long long next = whole(latest, "nextRank");
  if (start < next) {
    auto bar = skin->bar(skin->palette.gold);
    bar->setMax(clampInt(next - start));
    bar->setProgress(clampInt(whole(latest, "reputation") - start));
    auto barParams = params(LayoutParams::MATCH_PARENT, skin->u(12));
    barParams->topMargin = skin->u(4);
    barParams->rightMargin = skin->u(8);
    info->addView(bar, barParams);
  }
  footer->addView(Windows::button(a, t("history"), false, droid::Runnable([this] { history(); })));
  footer->addView(Windows::button(a, t("hunters"), false, droid::Runnable([a] {
                                    a->actions().action("socialView", Json::obj("view", "ranking",
                                                                                "mode", "hunters"));
                                  })));
  return footer;
}

std::shared_ptr<droid::LinearLayout> NativeHunts::categories(bool oneRow) {
  CommandContext* a = activity;
  auto result = a->col();
  auto tabs = std::make_shared<std::vector<std::weak_ptr<droid::Button>>>();
  std::shared_ptr<droid::LinearLayout> row;
  int inRow = 0;
  for (size_t i = 0; i < CATEGORIES.size(); ++i) {
    const std::string& key = CATEGORIES[i];
    if (!row || (!oneRow && inRow == 2)) {
      const bool first = result->getChildCount() == 0;
      row = a->row();
      Windows::full(a, result.get(), row, first ? 0.0f : 4.0f);
      inRow = 0;
    }
    const int index = static_cast<int>(i);
    auto tab = Windows::button(
        a, t(key), category == index, droid::Runnable([this, tabs, index] {
          page = 0;
          category = index;
          const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
          for (size_t j = 0; j < tabs->size(); ++j) {
            const std::shared_ptr<droid::Button> b = (*tabs)[j].lock();
            if (!b) continue;
            const bool chosen = static_cast<int>(j) == category;
            CartoonSkin::pressOn(
                b.get(),
                skin->chunky(chosen ? CartoonSkin::Kind::Gold : CartoonSkin::Kind::Base, 15, 4));
            b->setSelected(chosen);
          }
          render();
        }));
    tab->setPadding(a->hu(6), 0, a->hu(6), 0);
    Windows::fit(tab.get(), 1);
    tab->setTag(droid::Obj("hunt.tab." + key));
    tabs->push_back(tab);
    auto lp = params(0, LayoutParams::WRAP_CONTENT, 1.0f);
    if (inRow > 0) lp->leftMargin = a->hu(4);
    row->addView(tab, lp);
    ++inRow;
  }
  return result;
}

void NativeHunts::filter(droid::LinearLayout* layout, std::vector<std::string> options,
                         int position, std::function<void(int)> onSelected) {
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  auto spinner = std::make_shared<droid::Spinner>(activity, droid::Spinner::MODE_DROPDOWN);
  spinner->setAdapter(std::make_shared<InkAdapter>(activity, std::move(options), skin));
  spinner->setSelection(position);
  spinner->setBackground(skin->field());
  // Set after the first selection: building the window chooses nothing.
  spinner->setOnItemSelectedListener(
      std::make_shared<droid::LambdaItemSelected>(std::move(onSelected)));
  layout->addView(spinner, params(0, LayoutParams::WRAP_CONTENT, 1.0f));
}

void NativeHunts::watch(const std::shared_ptr<droid::EditText>& field, droid::Runnable onChange) {
  field->watchers.push_back(std::make_shared<Watcher>(std::move(onChange)));
}

void NativeHunts::label(droid::LinearLayout* layout, const std::string& text) {
  layout->addView(activity->words(text, 15, activity->windows().cartoon()->palette.ink));
}

void NativeHunts::section(droid::LinearLayout* layout, const std::string& text) {
  auto heading = activity->windows().cartoon()->section(text);
  heading->setPadding(0, activity->hu(10), 0, activity->hu(4));
  layout->addView(heading);
}

}  // namespace orvek
