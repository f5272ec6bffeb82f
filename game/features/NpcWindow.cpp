/*
 * Builds the frame that service windows share. `body` stacks an optional talk button over the card
 * from `intro`, which in turn finds the character with `person`, draws the portrait and can end in
 * a `strip` of the player's gold. Nothing is kept here between calls: skin, catalogue, world
 * document and player are read from the activity, and new views are returned. The caller hands in
 * title and text, for which `service` and `greeting` can serve. Margins and paddings are skin
 * units, converted by `u`.
 */
#include "game/features/NpcWindow.h"

#include <algorithm>

#include "droid/view/buttons.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/features/Portrait.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"
#include "game/session/GameContext.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/trade/MoneyView.h"
#include "game/ui/CartoonSkin.h"

namespace orvek {

namespace {

using Linear = droid::LinearLayout::LayoutParams;

using droid::Gravity;
using droid::LayoutParams;

// The roles that have a service name of their own.
constexpr const char* kServices[] = {"bank",    "travel", "seller", "blessings",
                                     "potions", "food",   "arena"};

}  // namespace

std::shared_ptr<droid::LinearLayout> NpcWindow::card(GameContext* activity,
                                                     const std::shared_ptr<droid::View>& main,
                                                     const std::shared_ptr<droid::View>& side) {
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  auto row = activity->row();
  row->setGravity(Gravity::CENTER_VERTICAL);
  row->setBackground(skin->card());
  row->setPadding(skin->u(14), skin->u(12), skin->u(14), skin->u(16));
  // Zero width with weight 1 makes `main` take what is left once `side` has its own width, so a
  // long text in `main` wraps instead of pushing `side` out of the row.
  row->addView(main, std::make_shared<Linear>(0, LayoutParams::WRAP_CONTENT, 1.0f));
  auto params =
      std::make_shared<Linear>(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT, 0.0f);
  params->leftMargin = skin->u(12);
  row->addView(side, params);
  return row;
}

std::shared_ptr<droid::LinearLayout> NpcWindow::caption(GameContext* activity,
                                                        const std::string& title,
                                                        const std::string& subtitle) {
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  auto column = activity->col();
  column->addView(skin->label(title, 16, skin->palette.ink, 900));
  // An empty subtitle adds neither view nor margin, so the column is only as tall as its title and
  // a centring row such as `card` sets the title in the middle.
  if (!subtitle.empty()) {
    auto params = std::make_shared<Linear>(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT);
    params->topMargin = skin->u(4);
    column->addView(skin->label(subtitle, 13, skin->palette.help, 700), params);
  }
  return column;
}

void NpcWindow::add(GameContext* activity, droid::LinearLayout* layout,
                    const std::shared_ptr<droid::View>& view, float gap) {
  auto params = std::make_shared<Linear>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT);
  // The gap belongs to the view being added and lies above it, so a caller passes 0 for a first
  // view that should sit flush with the top.
  params->topMargin = activity->windows().cartoon()->u(gap);
  layout->addView(view, params);
}

droid::JSONObject NpcWindow::person(GameContext* activity, const droid::JSONObject& interaction) {
  const droid::JSONArray npcs = Json::array(activity->state().catalog, "npcs");
  const std::string id = interaction.optString("entityId");
  if (!id.empty()) {
    const droid::JSONObject byId = Json::find(npcs, id);
    // An id that finds nothing, or an entry without keys, does not end the search: the role below
    // still gets its turn.
    if (byId && byId.length() > 0) return byId;
  }
  // An empty key would match every entry that lacks it.
  const std::string role = interaction.optString("role");
  if (!role.empty()) {
    for (const droid::JSONObject& entry : Json::list(npcs)) {
      if (entry.optString("role") == role) return entry;
    }
  }
  return droid::JSONObject();
}

std::string NpcWindow::service(GameContext* activity, const std::string& role) {
  // The role goes into a text key only when it is listed: "bank" gives "npc.service.bank", while
  // "guard" gives "npc.service.other". A role added to the list therefore needs a text under its
  // own key.
  const bool known = std::any_of(std::begin(kServices), std::end(kServices),
                                 [&role](const char* name) { return role == name; });
  return activity->t(known ? "npc.service." + role : std::string("npc.service.other"));
}

std::string NpcWindow::greeting(GameContext* activity, const droid::JSONObject& interaction) {
  // What a character says is cut to what its card can show before it is
  // shaped, its line breaks kept.
  const std::string text = plaintext::shown(interaction.optString("text"), kGreetingUnits, true);
  // The test runs on the text after `shown`, so a text which that reduces to nothing gets the
  // stock greeting too.
  return text.empty() ? activity->t("npc.greeting") : text;
}

std::shared_ptr<droid::LinearLayout> NpcWindow::intro(CommandContext* activity,
                                                      const droid::JSONObject& interaction,
                                                      const std::string& title,
                                                      const std::string& text, bool wallet) {
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  auto card = activity->col();
  card->setBackground(skin->group());
  card->setPadding(skin->u(14), skin->u(12), skin->u(14), skin->u(12));
  auto head = activity->row();
  head->setGravity(Gravity::CENTER_VERTICAL);
  // Made ahead of the portrait, because only a portrait gives the text column a left margin;
  // without one the text starts at the card's padding and takes the full width.
  auto textParams = std::make_shared<Linear>(0, LayoutParams::WRAP_CONTENT, 1.0f);
  const droid::JSONObject record = person(activity, interaction);
  if (record.length() > 0) {
    auto portrait = Portrait::draw(activity, record);
    portrait->setBackground(skin->chunky(CartoonSkin::Kind::Base, 16, 3));
    // The uneven padding leaves a square for the picture: 76 - 5 - 5 = 66 units wide and 79 - 5 -
    // 8 = 66 units high.
    portrait->setPadding(skin->u(5), skin->u(5), skin->u(5), skin->u(8));
    head->addView(portrait, std::make_shared<Linear>(skin->u(76), skin->u(79)));
    textParams->leftMargin = skin->u(14);
  }
  auto column = activity->col();
  column->addView(skin->section(title),
                  std::make_shared<Linear>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
  auto greeting = skin->label(text, 15, skin->palette.ink, 700);
  greeting->setTag(droid::Obj(std::string("npc.greeting")));
  greeting->setLineSpacing(0, 1.2f);
  // However long, the greeting wraps inside its card: it never makes the
  // window taller than the screen, which would shrink the whole window.
  greeting->setMaxLines(kGreetingLines);
  greeting->setEllipsize(3);
  auto greetingParams =
      std::make_shared<Linear>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT);
  greetingParams->topMargin = skin->u(4);
  column->addView(greeting, greetingParams);
  head->addView(column, textParams);
  card->addView(head,
                std::make_shared<Linear>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
  if (wallet) {
    const long long gold = goldOf(activity->state().player());
    add(activity, card.get(), strip(activity, activity->t("npc.wallet"), gold, "npc.wallet"), 12);
  }
  return card;
}

std::shared_ptr<droid::LinearLayout> NpcWindow::body(CommandContext* activity,
                                                     const droid::JSONObject& interaction,
                                                     const std::string& title,
                                                     const std::string& text, bool wallet) {
  auto column = activity->col();
  const std::string entityId = interaction.optString("entityId");
  // Only the key counts: a source listed with any value can be talked to.
  if (Json::object(activity->state().worldDocument, "genesisSources").has(entityId)) {
    const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
    // The handler keeps its own copy of the id, since `interaction` is a reference that may be
    // gone by the time of a tap. `activity` is held as a bare pointer and must outlive the button.
    auto talk = skin->button(activity->t("genesis.talk"), CartoonSkin::Kind::Base,
                             droid::Runnable([activity, entityId] {
                               activity->commands().genesisRequest("genesisOpen", entityId, "", "");
                             }));
    talk->setTag(droid::Obj(std::string("npc.talk")));
    add(activity, column.get(), talk, 0);
  }
  // Counted before the intro card goes in: a child means the talk button is there and the card
  // keeps 14 units from it, none means the card opens the column without a gap.
  const bool below = column->getChildCount() > 0;
  add(activity, column.get(), intro(activity, interaction, title, text, wallet), below ? 14 : 0);
  return column;
}

std::shared_ptr<droid::LinearLayout> NpcWindow::strip(GameContext* activity,
                                                      const std::string& label, long long amount,
                                                      const std::string& tag) {
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  auto strip = activity->row();
  strip->setGravity(Gravity::CENTER_VERTICAL);
  strip->setBackground(skin->dark(14));
  strip->setPadding(skin->u(14), skin->u(10), skin->u(14), skin->u(10));
  strip->addView(skin->label(label, 15, skin->palette.paper, 800),
                 std::make_shared<Linear>(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT));
  // Gravity moves a row's children together, so the strip alone could not hold the label at one
  // end and the coins at the other. This inner row takes the width the label leaves and aligns the
  // coins to its end.
  auto amounts = activity->row();
  amounts->setGravity((Gravity::END | Gravity::CENTER_VERTICAL));
  // The amounts are the server's: one below none shows as none.
  auto coins = std::make_shared<MoneyView>(activity, std::max(amount, 0LL), 16, skin->unit(),
                                           skin->palette.gold, skin->text(900));
  // The tag goes on the coin view, not on the strip around it, so a lookup by tag finds the amount
  // itself.
  coins->setTag(droid::Obj(tag));
  amounts->addView(
      coins, std::make_shared<Linear>(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT));
  auto params = std::make_shared<Linear>(0, LayoutParams::WRAP_CONTENT, 1.0f);
  params->leftMargin = skin->u(10);
  strip->addView(amounts, params);
  return strip;
}

}  // namespace orvek
