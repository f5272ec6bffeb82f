// The contract pane of the hunts window: the creature's card and regions,
// the stage buttons, the objective and its progress, the rewards, the
// status of the shown stage and the accept, abandon and collect commands.
#include <algorithm>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/graphics/drawable.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/view/buttons.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/progress.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/features/NativeHunts.h"
#include "game/i18n/I18n.h"
#include "game/i18n/I18nCatalog.h"
#include "game/input/CommandContext.h"
#include "game/session/ActionSender.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/Immersive.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

using Windows = NativeGameplayWindows;
using Linear = droid::LinearLayout::LayoutParams;

using droid::Gravity;
using droid::LayoutParams;
// Fills the contract pane for the selected creature. showContract() looks up the creature, its
// species entry, any held contract and the stage to show, then calls the builders in turn: most
// append to the `contract` column, while the commands go into the separate `actions` row. Both
// containers must exist by then, and show() makes them just before the call. A stage click writes
// `stage` and rebuilds the whole window through show(). Commands leave through activity->actions()
// with the species and the stage or token copied when the buttons were built; accept and abandon
// pass through confirm() first.
constexpr int kStagesPerRow = 6;
// The most rows each reward list of a stage shows (titles, achievements,
// items).
constexpr int kRewardRowsShown = 16;
constexpr float kLockedAlpha = 0.55f;
constexpr const char* kCoins = "/game-assets/reference-ui-v3/icon-coins-light.webp";

// A width of 0 with a weight takes a share of the row's remaining width in proportion to that
// weight; weight 0 keeps the given size.
std::shared_ptr<Linear> params(int width, int height, float weight = 0.0f) {
  return std::make_shared<Linear>(width, height, weight);
}

// The array holds the text, byte for byte.
bool listed(const droid::JSONArray& array, const std::string& id) {
  for (int i = 0; i < array.length(); ++i) {
    const droid::Obj value = array.opt(i);
    // An entry that is not text is passed over rather than converted, so a number 7 in the array
    // does not match the id "7".
    const auto* text = std::get_if<std::string>(&value);
    if (text && *text == id) return true;
  }
  return false;
}

}  // namespace

// The card: portrait, name and level, and on a portrait screen the way
// back to the list.
void NativeHunts::contractCard(const std::shared_ptr<CartoonSkin>& skin,
                               const droid::JSONObject& creature, const std::string& name) {
  CommandContext* a = activity;
  const CartoonPalette& palette = skin->palette;
  auto card = a->row();
  card->setBackground(skin->card());
  card->setPadding(a->hu(8), a->hu(6), a->hu(8), a->hu(10));
  auto picture = std::make_shared<droid::ImageView>(a);
  picture->setPadding(a->hu(5), a->hu(4), a->hu(5), a->hu(4));
  // A null picture leaves the image view empty, but the view is still added at its fixed size, so
  // the heading beside it does not move.
  if (const std::shared_ptr<droid::Bitmap> bitmap = safeThumbnail(creature)) {
    picture->setImageBitmap(bitmap);
    auto drawable = std::dynamic_pointer_cast<droid::BitmapDrawable>(picture->getDrawable());
    if (!drawable) {
      throw droid::IllegalStateException("ImageView.setImageBitmap without BitmapDrawable");
    }
    // Turning filtering off keeps the edges of the picture's pixels hard when it is scaled. The
    // paint can only be reached through the BitmapDrawable, hence the cast and the exception
    // above.
    drawable->getPaint().setFilterBitmap(false);
  }
  card->addView(picture, params(a->hu(60), a->hu(60)));
  auto heading = a->col();
  heading->addView(Windows::text(a, name, 23, palette.ink, 900));
  label(heading.get(), t("level") + " " + std::to_string(whole(creature, "level")));
  card->addView(heading, params(0, LayoutParams::WRAP_CONTENT, 1.0f));
  const auto [width, height] = a->contentSize();
  // A square window counts as portrait here, the exact complement of landscape(), so the button
  // appears just when show() puts up one pane at a time.
  if (height >= width) {
    card->addView(Windows::button(a, t("choose"), false, droid::Runnable([this] {
                                    // Only the pane changes: `selected` and `stage` keep their
                                    // values while the list is shown.
                                    listing = true;
                                    show();
                                  })));
  }
  contract->addView(card);
}

// The regions on one line: each a name, the line cut as a line is.
void NativeHunts::contractRegions(const droid::JSONObject& species) {
  CommandContext* a = activity;
  std::vector<std::string> regions;
  const droid::JSONArray regionList = Json::array(species, "regions");
  // At most the first sixteen entries are used: of 20 regions, the last four are left out before
  // the line is cut.
  for (int i = 0; i < regionList.length() && i < kRewardRowsShown; ++i) {
    regions.push_back(
        plaintext::cut(I18nCatalog::text(regionList.optString(i), a->i18n), plaintext::kNameUnits));
  }
  if (!regions.empty()) {
    label(contract.get(),
          plaintext::cut(droid::jstr::join(" \u00B7 ", regions), plaintext::kLineUnits));
  }
}

// The stages, six to a row.
void NativeHunts::contractStages(long long count, long long claimed) {
  CommandContext* a = activity;
  section(contract.get(), t("chooseTier"));
  std::shared_ptr<droid::LinearLayout> stages;
  for (int n = 1; n <= count; ++n) {
    // Stages 1, 7 and 13 open a new row. With 8 stages the second row holds two buttons, and since
    // the weights are equal within a row, each takes half of it.
    if ((n - 1) % kStagesPerRow == 0) {
      stages = a->row();
      contract->addView(stages);
    }
    // `n` is captured by value, so each button keeps its own stage after the loop has moved on.
    auto button = Windows::button(a, std::to_string(n), n == stage, droid::Runnable([this, n] {
                                    stage = n;
                                    show();
                                  }));
    // With 3 stages claimed, 1 to 4 are drawn in full and 5 onwards faded. A faded button still
    // works and shows its stage; it is contractCommands() that keeps accept disabled there.
    button->setAlpha(n > claimed + 1 ? kLockedAlpha : 1.0f);
    // The minimum widths and padding are cleared so that the weights alone set the width and six
    // buttons fit a row.
    button->setMinWidth(0);
    button->setMinimumWidth(0);
    button->setPadding(0, 0, 0, 0);
    button->contentDescription = t("difficulty") + " " + std::to_string(n);
    stages->addView(button, params(0, LayoutParams::WRAP_CONTENT, 1.0f));
  }
}

// The objective and its progress: the bar and the count on one line.
void NativeHunts::contractObjective(const std::shared_ptr<CartoonSkin>& skin,
                                    const droid::JSONObject& offer, const std::string& name) {
  CommandContext* a = activity;
  const CartoonPalette& palette = skin->palette;
  section(contract.get(), t("objective") + " \u00B7 " + name);
  auto line = a->row();
  line->setGravity(Gravity::CENTER_VERTICAL);
  auto bar = skin->bar(palette.good);
  bar->setMax(whole(offer, "goal"));
  line->addView(bar, params(0, skin->u(14), 1.0f));
  // The bar and the text are created without a progress value and kept in fields; the update()
  // that ends showContract() runs after both are set.
  progressBar = bar;
  auto text = a->words("", 14, palette.ink);
  auto textParams = params(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT);
  textParams->leftMargin = a->hu(8);
  line->addView(text, textParams);
  progressText = text;
  contract->addView(line, params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
}

// The rewards: experience, money and points, then titles, achievements
// and items.
void NativeHunts::contractRewards(const std::shared_ptr<CartoonSkin>& skin,
                                  const droid::JSONObject& offer) {
  CommandContext* a = activity;
  const CartoonPalette& palette = skin->palette;
  const droid::JSONObject& catalog = a->state().catalog;
  section(contract.get(), t("rewards"));
  auto tiles = a->row();
  // Each kind serves both as the caption's text key and, except for gold, as the offer's field
  // name, so renaming one changes both uses.
  for (const char* kind : {"xp", "gold", "points"}) {
    auto tile = a->col();
    tile->setGravity(Gravity::CENTER);
    tile->setBackground(skin->card());
    tile->setPadding(a->hu(8), a->hu(7), a->hu(8), a->hu(11));
    std::shared_ptr<droid::View> icon;
    // The comparison goes through std::string because == on two char pointers would compare
    // addresses, not letters.
    if (std::string(kind) == "xp") {
      // Clear of the round badge's rim.
      auto badge = Windows::text(a, t("xpShort"), 15, palette.ink, 900);
      badge->setGravity(Gravity::CENTER);
      auto oval = std::make_shared<droid::GradientDrawable>();
      oval->setShape(droid::GradientDrawable::OVAL);
      oval->setColor(palette.gold);
      oval->setStroke(skin->u(3), palette.ink);
      badge->setBackground(oval);
      icon = badge;
    } else if (std::string(kind) == "gold") {
      icon = Windows::icon(a, Json::obj("icon", kCoins));
    } else {
      // Points have no icon constant here; the tile uses the catalogue item "prismatic-core" for
      // its picture.
      icon = Windows::icon(a, Json::find(Json::array(catalog, "items"), "prismatic-core"));
    }
    tile->addView(icon, params(a->hu(30), a->hu(30)));
    const std::string name = kind;
    // Gold is worked out by goldOf(); the other two are read directly and count as 0 when the
    // offer lacks them.
    const long long value = name == "gold" ? goldOf(offer) : offer.optLong(kind, 0);
    auto amount = Windows::text(a, a->i18n->integer(value), 14, palette.ink, 900);
    amount->setGravity(Gravity::CENTER);
    tile->addView(amount, params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
    auto caption = Windows::text(a, t(kind), 11, palette.help, 700);
    caption->setGravity(Gravity::CENTER);
    tile->addView(caption, params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
    tiles->addView(tile, params(0, LayoutParams::MATCH_PARENT, 1.0f));
  }
  contract->addView(tiles);
  const std::string language = a->i18n->code();
  for (const char* key : {"titles", "achievements"}) {
    const droid::JSONArray rewards = Json::array(offer, key);
    // `i` walks the array while `shown` counts the rows added, so an entry that is not an object
    // is skipped without using up one of the sixteen rows.
    for (int i = 0, shown = 0; rewards && i < rewards.length() && shown < kRewardRowsShown; ++i) {
      const droid::JSONObject reward = rewards.optJSONObject(i);
      if (!reward) continue;
      ++shown;
      label(contract.get(), plaintext::line(reward, language));
    }
  }
  const droid::JSONArray items = Json::array(catalog, "items");
  const droid::JSONArray rewardItems = Json::array(offer, "items");
  for (int i = 0, shown = 0; rewardItems && i < rewardItems.length() && shown < kRewardRowsShown;
       ++i) {
    const droid::JSONObject item = rewardItems.optJSONObject(i);
    if (!item) continue;
    ++shown;
    // The reward carries only an id and a quantity here; the name comes from the catalogue's item
    // with that id.
    label(contract.get(), std::to_string(whole(item, "quantity")) + " \u00D7 " +
                              plaintext::name(Json::find(items, item.optString("id")), "name"));
  }
}

// The commands. Accept takes a stage the species has and that is open.
void NativeHunts::contractCommands(const std::shared_ptr<CartoonSkin>& skin,
                                   const droid::JSONObject& held, const droid::JSONObject& active,
                                   long long count, long long claimed) {
  CommandContext* a = activity;
  // Without data the empty object makes "enabled" false, so accept stays off.
  const droid::JSONObject settings = data ? data : droid::JSONObject();
  // With 2 of 5 stages claimed, stages 1 to 3 pass the range checks, the claimed ones included. A
  // contract already held for this species blocks accept at every stage, and the limit counts the
  // active contracts of all species together: with a limit of 3, a third entry in `active` turns
  // accept off.
  const bool acceptable = stage >= 1 && stage <= count && stage <= claimed + 1 && !held &&
                          settings.optBoolean("enabled", false) &&
                          active.length() < whole(settings, "limit") &&
                          !listed(Json::array(settings, "disabled"), selected);
  // The id, stage and token are copied so that a button or an open dialog sends what it was built
  // for, even if `selected` or `stage` changes meanwhile.
  const std::string id = selected;
  const int chosen = stage;
  const long long token = held ? held.optLong("token", 0) : 0;
  auto commands = a->row();
  auto accept = Windows::button(
      a, t("accept"), true, droid::Runnable([this, id, chosen] {
        confirm(
            "accept", droid::Runnable([this, id, chosen] {
              // The contract named, once the server took it.
              const std::string creature =
                  plaintext::cut(Json::find(Json::array(activity->state().catalog, "monsters"), id)
                                     .optString("name"),
                                 plaintext::kNameUnits);
              // The callback runs later, so it captures the context and the finished name and does
              // not depend on this object.
              CommandContext* context = activity;
              activity->actions().actionAfter(
                  "huntAccept", Json::obj("species", id, "stage", chosen),
                  droid::Runnable([context, creature] {
                    context->notices().toast(context->t("hunt.contract_accepted", creature), false);
                  }));
            }));
      }));
  accept->setEnabled(acceptable);
  auto cancel =
      skin->button(t("cancel"), CartoonSkin::Kind::Red, droid::Runnable([this, id, token] {
                     confirm("abandon", droid::Runnable([this, id, token] {
                               activity->actions().action("huntAbandon",
                                                          Json::obj("species", id, "token", token));
                             }));
                   }));
  // Abandon is offered only while the shown stage is the held contract's own; looking at another
  // stage of the species disables it.
  cancel->setEnabled(tracking);
  // Collecting is sent at once, without the confirm() step of the other two commands.
  auto collect = Windows::button(a, t("collect"), true, droid::Runnable([this, id, token] {
                                   activity->actions().action(
                                       "huntClaim", Json::obj("species", id, "token", token));
                                 }));
  // The row is shared by the captions' widths: each keeps a margin from
  // its button's sides.
  for (const std::shared_ptr<droid::Button>& button : {accept, cancel, collect}) {
    button->setMinWidth(0);
    button->setMinimumWidth(0);
    button->setPadding(a->hu(6), button->getPaddingTop(), a->hu(6), button->getPaddingBottom());
    // Each weight is the caption's drawn width plus its side paddings. If hu(6) is 6 pixels and
    // the captions measure 40, 60 and 50, the weights are 52, 72 and 62, and a row of 372 pixels
    // splits into 104, 144 and 124. The transformed text is measured because that is what the
    // button draws.
    const float caption =
        button->paint.measureText(droid::t2::transformedText(button.get()).toString());
    commands->addView(
        button, params(0, LayoutParams::WRAP_CONTENT, caption + static_cast<float>(2 * a->hu(6))));
  }
  claimButton = collect;
  actions->addView(commands, params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
}

void NativeHunts::showContract() {
  CommandContext* a = activity;
  const std::shared_ptr<CartoonSkin> skin = a->windows().cartoon();
  const droid::JSONObject& catalog = a->state().catalog;

  const droid::JSONObject creature = Json::find(Json::array(catalog, "monsters"), selected);
  const std::string name = plaintext::name(creature, "name");
  const droid::JSONObject species = Json::object(Json::object(data, "species"), selected);
  const droid::JSONObject active = Json::object(latest, "active");
  const droid::JSONObject held = contractOf(selected);
  const droid::JSONArray offers = Json::array(species, "offers");
  const long long count = offers.length();
  const long long claimed = whole(Json::object(latest, "claimed"), selected);
  // 0 means that no contract is held for this species; real stages start at 1.
  const int heldStage = held ? whole(held, "stage") : 0;

  // The stage: the contract's, else the next one to claim.
  if (stage == 0) {
    // With 5 offers and 2 claimed this gives min(3, 5) = 3; with all 5 claimed it stays on 5; with
    // no offers it stays 0. The clamp also lifts a negative claimed count to 0. A stage the player
    // chose is not 0 and is left alone.
    stage =
        held ? heldStage : static_cast<int>(std::clamp(std::min(claimed + 1, count), 0LL, count));
  }
  // Must be set before the builders run, since contractCommands() reads it.
  tracking = held && stage == heldStage;
  // While tracking, the terms come from the contract itself rather than the species' current
  // offers. Stages count from 1 and the array from 0, hence the minus one.
  droid::JSONObject offer =
      tracking ? Json::object(held, "offer") : offers.optJSONObject(stage - 1);
  if (!offer) offer = droid::JSONObject();

  contractCard(skin, creature, name);
  contractRegions(species);
  contractStages(count, claimed);
  contractObjective(skin, offer, name);
  contractRewards(skin, offer);

  // What the shown stage is to the player.
  if (stage > claimed + 1) {
    label(contract.get(), t("locked"));
  } else if (!tracking && stage <= claimed) {
    label(contract.get(), t("collected"));
  }

  contractCommands(skin, held, active, count, claimed);

  // Runs last, once progressBar, progressText and claimButton point to this pane's new views.
  update();
}

// Asks before running `action`. `name` is the text key of the title; the message takes the
// creature and stage from the fields at the moment the dialog opens. The positive button's handler
// holds its own copy of `action`, so it outlives this call, and cancel has no handler and runs
// nothing.
void NativeHunts::confirm(const std::string& name, droid::Runnable action) {
  const std::string creature =
      Json::find(Json::array(activity->state().catalog, "monsters"), selected).optString("name");
  droid::AlertDialog::Builder builder(activity);
  builder.setTitle(t(name));
  builder.setMessage(creature + " \u00B7 " + t("difficulty") + " " + std::to_string(stage));
  builder.setPositiveButton(t("confirm"), [action](droid::Dialog*, int) {
    if (!action.empty()) action.run();
  });
  builder.setNegativeButton(t("cancel"), nullptr);
  const std::shared_ptr<droid::AlertDialog> dialog = builder.create();
  Immersive::show(dialog.get());
}

}  // namespace orvek
