/*
 * Builds the binding window from the backpack and rebuilds it whole on a change, instead of
 * updating its views in place. `open` stores a new draft and `reflow` fetches the stored one, so
 * `reflow` needs an earlier `open` for the same activity. Both end in `render`, and so do the
 * pager arrows, which first move the page in the draft they share with it. `render` reads the
 * items, the page count and the slot's current binding afresh, so the draft's slot and page are
 * what carries over from one window to the next.
 */
#include "game/input/NativeBindingPicker.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "droid/data/json.h"
#include "droid/lang/exceptions.h"
#include "droid/view/buttons.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/NativeBindingChoices.h"
#include "game/input/PlayerCommands.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

using droid::Gravity;

// The product of the two must match NativeBindingChoices::PAGE, because `render` steps by PAGE
// between pages but by rows and columns within one. With a smaller product some items of a page
// would get no cell; with a larger one the next page would repeat items.
constexpr int kRows = 3;
constexpr int kColumns = 5;

// The carried rows as their items, each a copy with the row's quantity.
std::vector<droid::JSONObject> owned(CommandContext* activity) {
  std::vector<droid::JSONObject> copies;
  for (const droid::JSONObject& row : activity->commands().backpack()) {
    // The row gives the id and the quantity, and the rest comes from the item looked up by that
    // id. The copy keeps the `put` below from writing the quantity into the item record itself.
    droid::JSONObject copy = Json::copy(activity->commands().item(row.optString("id")));
    try {
      copy.put("quantity", intOf(row, "quantity", 0));
    } catch (const droid::JSONException& e) {
      // Callers see one exception type for a failed build, with the JSON error kept as its cause.
      throw droid::IllegalStateException(e.what(), std::current_exception());
    }
    copies.push_back(copy);
  }
  return copies;
}

// Returns a drawable or throws, and never returns null, so `cell` can use the result unchecked.
// One item without an icon therefore stops the whole render.
std::shared_ptr<droid::Drawable> icon(CommandContext* activity, const droid::JSONObject& choice) {
  const std::string failure = "Unable to load binding item icon: " + choice.optString("baseId");
  std::shared_ptr<droid::Drawable> drawable;
  try {
    drawable = activity->itemDrawable(choice, false);
  } catch (...) {
    throw droid::IllegalStateException(failure, std::current_exception());
  }
  if (drawable) return drawable;
  // Thrown and caught on the spot so that a null drawable gets the same outer message and a nested
  // cause, just like a loader that throws.
  try {
    throw droid::IllegalStateException("Owned usable item without icon");
  } catch (...) {
    throw droid::IllegalStateException(failure, std::current_exception());
  }
}

// A cell is a frame with two full-size layers: the icon, then the quantity over it, drawn on top
// because it is added last. The cell counts as selected when its binding string equals the one the
// slot holds now, which changes both the background and the selected state.
std::shared_ptr<droid::View> cell(CommandContext* activity, const droid::JSONObject& choice,
                                  int slot, const std::string& current) {
  const std::string binding = NativeBindingChoices::binding(choice);
  const bool selected = binding == current;
  const std::string base = choice.optString("baseId");
  const std::string quantity = activity->i18n->integer(intOf(choice, "quantity", 0));
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();

  auto frame = std::make_shared<droid::FrameLayout>(activity);
  frame->setTag(droid::Obj("binding.item." + base));
  frame->setBackground(
      skin->chunky(selected ? CartoonSkin::Kind::Gold : CartoonSkin::Kind::Base, 12, 3));
  frame->setSelected(selected);
  frame->setFocusable(true);
  frame->contentDescription = activity->t("main.item_quantity", choice.optString("name"), quantity);

  auto image = std::make_shared<droid::ImageView>(activity);
  image->setImageDrawable(icon(activity, choice));
  auto imageParams = std::make_shared<droid::FrameLayout::LayoutParams>(
      droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::MATCH_PARENT);
  imageParams->setMargins(activity->hu(5), activity->hu(4), activity->hu(5), activity->hu(8));
  frame->addView(image, imageParams);

  std::shared_ptr<droid::TextView> badge =
      NativeGameplayWindows::text(activity, quantity, 11, static_cast<int>(0xFFFFEDCF), 700);
  // The badge fills the cell, so gravity rather than layout parameters puts the number in the
  // bottom right corner.
  badge->setGravity(Gravity::BOTTOM | Gravity::RIGHT);
  badge->setPadding(0, 0, activity->hu(4), activity->hu(2));
  badge->setShadowLayer(static_cast<float>(activity->hu(2)), 0, static_cast<float>(activity->hu(1)),
                        static_cast<int>(0xFF000000));
  badge->setTag(droid::Obj("binding.quantity." + base));
  frame->addView(badge, std::make_shared<droid::FrameLayout::LayoutParams>(
                            droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::MATCH_PARENT));

  // Slot and binding are captured by value, since the list of choices the cell was built from is
  // local to `render` and gone by the time of a click.
  frame->setOnClickListener(
      [activity, slot, binding](droid::View*) { activity->commands().saveSlot(slot, binding); });
  return frame;
}

// One builder serves both directions: `next` picks the chevron's direction, the tag and the spoken
// label together. The caption is blank, so the content description is the arrow's only text.
std::shared_ptr<droid::Button> arrow(CommandContext* activity, bool next, bool enabled,
                                     droid::Runnable action) {
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  std::shared_ptr<droid::Button> view =
      NativeGameplayWindows::button(activity, "", false, std::move(action));
  view->setForeground(std::make_shared<CartoonSkin::Chevron>(skin->palette.ink,
                                                             static_cast<float>(skin->u(3)), next));
  view->setEnabled(enabled);
  view->setTag(droid::Obj(std::string(next ? "binding.next" : "binding.previous")));
  view->contentDescription = activity->t(next ? "binding.grid.next" : "binding.grid.previous");
  return view;
}

}  // namespace

void NativeBindingPicker::open(CommandContext* activity, int slot) {
  auto draft = std::make_shared<Draft>();
  draft->slot = slot;
  // Replaces an earlier draft of this activity, so opening the picker again starts at the first
  // page even for the same slot.
  DRAFTS[activity] = draft;
  activity->commands().bindingSlot = slot;
  render(activity, draft);
}

void NativeBindingPicker::reflow(CommandContext* activity) {
  const auto found = DRAFTS.find(activity);
  if (found == DRAFTS.end() || !found->second) {
    throw droid::IllegalStateException("Binding window without draft");
  }
  render(activity, found->second);
}

void NativeBindingPicker::add(CommandContext* activity, droid::LinearLayout* row,
                              const std::shared_ptr<droid::View>& view) {
  // Only buttons get this padding; the page text in the middle of the pager keeps its own.
  if (dynamic_cast<droid::Button*>(view.get()) != nullptr) {
    view->setPadding(activity->hu(4), 0, activity->hu(4), activity->hu(4));
  }
  // Width 0 with weight 1 is what shares the row equally; a wrapped width would let a long page
  // text squeeze the arrows.
  auto params = std::make_shared<droid::LinearLayout::LayoutParams>(0, activity->hu(34), 1.0f);
  params->setMargins(activity->hu(3), activity->hu(2), activity->hu(3), activity->hu(4));
  row->addView(view, params);
}

void NativeBindingPicker::render(CommandContext* activity, const std::shared_ptr<Draft>& draft) {
  const std::vector<droid::JSONObject> choices = NativeBindingChoices::of(owned(activity));
  const int count = static_cast<int>(choices.size());
  const int pages = NativeBindingChoices::pages(count);
  const int slot = draft->slot;
  // A slot index outside the stored slots reads as an empty binding instead of indexing past the
  // end.
  const std::string current =
      slot >= 0 && slot < static_cast<int>(activity->commands().slots.size())
          ? activity->commands().slots[static_cast<size_t>(slot)]
          : std::string();
  // The backpack may have shrunk since the last render: with the draft on page 2 and 2 pages left,
  // min gives 1. The outer max keeps the page at 0 even if there were no pages at all. Writing it
  // back lets the arrows count from the page really shown.
  draft->page = std::max(0, std::min(draft->page, pages - 1));
  const int page = draft->page;
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();

  std::shared_ptr<droid::LinearLayout> content = activity->col();
  content->setTag(droid::Obj(std::string("binding.grid.window")));

  std::shared_ptr<droid::LinearLayout> grid = activity->col();
  grid->setTag(droid::Obj(std::string("binding.grid")));
  for (int r = 0; r < kRows; ++r) {
    std::shared_ptr<droid::LinearLayout> line = activity->row();
    for (int c = 0; c < kColumns; ++c) {
      // With 15 cells a page, page 1, row 2, column 3 gives 15 + 10 + 3 = 28, the 29th choice.
      // Indexes from `count` on get a blank view, which holds its share of the width so that the
      // cells of a part-filled row keep their size.
      const int index = page * NativeBindingChoices::PAGE + r * kColumns + c;
      std::shared_ptr<droid::View> view =
          index < count ? cell(activity, choices[static_cast<size_t>(index)], slot, current)
                        : std::make_shared<droid::View>(activity);
      auto params = std::make_shared<droid::LinearLayout::LayoutParams>(0, activity->hu(56), 1.0f);
      params->setMargins(activity->hu(3), activity->hu(3), activity->hu(3), activity->hu(3));
      line->addView(view, params);
    }
    grid->addView(line);
  }
  content->addView(grid);

  // Searches all choices, not just the visible page, so the name shows even when the bound item is
  // on another page. The pointer refers into `choices`, which must stay unchanged while it is
  // used.
  const droid::JSONObject* chosen = nullptr;
  for (const droid::JSONObject& choice : choices) {
    if (NativeBindingChoices::binding(choice) == current) chosen = &choice;
  }
  // Without a match, as when the bound item is no longer carried, the label asks for a choice, or
  // says there are no items when the list is empty.
  const std::string name = chosen != nullptr ? chosen->optString("name")
                           : choices.empty() ? activity->t("binding.grid.no_items")
                                             : activity->t("binding.grid.choose");
  std::shared_ptr<droid::TextView> selected =
      NativeGameplayWindows::text(activity, name, 14, skin->palette.label, 800);
  selected->setGravity(Gravity::CENTER);
  selected->setMaxLines(2);
  selected->setTag(droid::Obj(std::string("binding.selected.name")));
  auto selectedParams = std::make_shared<droid::LinearLayout::LayoutParams>(
      droid::LayoutParams::MATCH_PARENT, activity->hu(38));
  selectedParams->topMargin = activity->hu(5);
  content->addView(selected, selectedParams);

  std::shared_ptr<droid::LinearLayout> pager = activity->row();
  // The arrows hold the draft itself, so they keep working on it whatever DRAFTS contains later.
  // They change the page without a bounds check; being disabled at the ends and the clamp in
  // `render` keep it in range.
  add(activity, pager.get(), arrow(activity, false, page > 0, droid::Runnable([activity, draft] {
                                     draft->page -= 1;
                                     render(activity, draft);
                                   })));
  std::shared_ptr<droid::TextView> pageText = NativeGameplayWindows::text(
      activity,
      activity->t("binding.grid.page", activity->i18n->integer(page + 1),
                  activity->i18n->integer(pages)),
      12, skin->palette.ink, 800);
  pageText->setGravity(Gravity::CENTER);
  add(activity, pager.get(), pageText);
  add(activity, pager.get(),
      arrow(activity, true, page + 1 < pages, droid::Runnable([activity, draft] {
              draft->page += 1;
              render(activity, draft);
            })));
  content->addView(pager);

  std::shared_ptr<droid::Button> empty = NativeGameplayWindows::button(
      activity, activity->t("main.binding.empty"), false,
      droid::Runnable([activity, slot] { activity->commands().saveSlot(slot, ""); }));
  empty->setTag(droid::Obj(std::string("binding.empty")));
  empty->setPadding(activity->hu(14), 0, activity->hu(14), activity->hu(4));
  auto emptyParams = std::make_shared<droid::LinearLayout::LayoutParams>(
      droid::LayoutParams::MATCH_PARENT, activity->hu(38));
  emptyParams->topMargin = activity->hu(6);
  content->addView(empty, emptyParams);

  // Shown last, since building the cells above can throw on a missing icon. Slots count from 0 in
  // code and from 1 in the title.
  activity->windows().show(activity->t("main.binding.title", activity->i18n->integer(slot + 1)),
                           content, "binding");
}

}  // namespace orvek
