// The attribute board's origin title panel: the title, whether it is on,
// what it gives and the one button that switches it. The board does not
// change after a click: the server's next state renders it anew.

#include <memory>

#include "droid/view/buttons.h"
#include "droid/view/view_misc.h"
#include "game/character/OriginTitle.h"
#include "game/screens/NativeCharacterBoard.h"
#include "game/session/ActionSender.h"
#include "game/session/GameContext.h"
#include "game/ui/CartoonSkin.h"

namespace orvek {

namespace {

using droid::LayoutParams;
using Linear = droid::LinearLayout::LayoutParams;

// The bonus rows' texts, beside OriginTitle::BONUSES.
const std::vector<std::string> kBonusKeys = {"royal.character.origin_attack",
                                             "royal.character.origin_drop",
                                             "royal.character.origin_experience"};

}  // namespace

std::shared_ptr<droid::View> NativeCharacterBoard::origin(bool portrait) {
  // Read once, so the state line, the button's wording and its colour all describe the same moment
  // of the player.
  const bool active = OriginTitle::active(player);
  auto box = portrait ? activity->col() : activity->row();
  if (!portrait) box->setGravity(droid::Gravity::CENTER_VERTICAL);
  box->setBackground(skin->chunky(CartoonSkin::Kind::Gold, 18, 4));
  box->setPadding(skin->u(14), skin->u(10), skin->u(14), skin->u(16));

  auto text = activity->col();
  text->addView(skin->section(words->t("royal.character.title", {})));
  auto name = skin->title(OriginTitle::TEXT, 24);
  name->setTextColor(palette.gold);
  name->setGravity(droid::Gravity::START | droid::Gravity::CENTER_VERTICAL);
  name->setTag(droid::Obj("character.originName"));
  text->addView(name, place(2));
  auto state =
      skin->label(words->t(active ? "royal.character.origin_on" : "royal.character.origin_off", {}),
                  14, active ? palette.good : palette.label, 900);
  state->setTag(droid::Obj("character.originState"));
  text->addView(state, place(2));

  auto description =
      skin->label(words->t("royal.character.origin_description", {}), 13, palette.ink, 700);

  auto bonuses = activity->col();
  // The index ties the two lists together: kBonusKeys needs one text for each entry of
  // OriginTitle::BONUSES, in the same order, since the subscript is not checked. The tag uses the
  // bonus's own name instead, so it does not depend on the position.
  for (std::size_t i = 0; i < OriginTitle::BONUSES.size(); ++i) {
    const std::string amount = words->number(OriginTitle::bonus(player, OriginTitle::BONUSES[i]));
    auto line = skin->label(words->t(kBonusKeys[i], {droid::Obj(amount)}), 14, palette.ink, 900);
    line->setTag(droid::Obj("character.originBonus." + OriginTitle::BONUSES[i]));
    bonuses->addView(line, place(i == 0 ? 0 : 2));
  }

  // The click reaches the button through a weak handle: a reply after a
  // re-render or the window's closing finds nothing to enable.
  auto holder = std::make_shared<std::weak_ptr<droid::Button>>();
  // The click builds its toggle from the player this panel was drawn from, so it asks for the
  // change that the button's wording offered.
  const droid::JSONObject shown = player;
  const std::weak_ptr<GameContext> alive = activity->weak_from_this();
  // The runnable has to exist before the button does, so it captures the still empty holder, which
  // is filled right after the button is made. A strong pointer in there would let the button own
  // itself through its own click and never be released.
  auto button = skin->button(
      words->t(active ? "royal.character.origin_deactivate" : "royal.character.origin_activate",
               {}),
      active ? CartoonSkin::Kind::Base : CartoonSkin::Kind::Red,
      droid::Runnable([holder, shown, alive] {
        const std::shared_ptr<droid::Button> pressed = holder->lock();
        const std::shared_ptr<GameContext> owner = alive.lock();
        // A disabled button's action is under way: nothing more is sent.
        if (!pressed || !owner || !pressed->isEnabled()) return;
        // Disabled before sending, because the enabled flag is what the check above reads: a
        // second tap during the request stops there.
        pressed->setEnabled(false);
        const droid::Runnable after([holder] {
          if (const std::shared_ptr<droid::Button> again = holder->lock()) again->setEnabled(true);
        });
        // The same runnable serves as both callbacks, so either of them enables the button again.
        // A result of 0 is taken as no request under way, and the runnable is then called by hand,
        // as the button would otherwise stay disabled.
        const int sent =
            owner->actions().actionAfter("originTitle", OriginTitle::toggle(shown), after, after);
        if (sent == 0) after.run();
      }));
  button->setTag(droid::Obj("character.originTitle"));
  *holder = button;

  // Upright, title and bonuses share the first line, with description and button beneath; lying,
  // all four stand side by side.
  if (portrait) {
    auto top = activity->row();
    top->addView(text, std::make_shared<Linear>(0, LayoutParams::WRAP_CONTENT, 1.0f));
    auto p = std::make_shared<Linear>(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT);
    p->leftMargin = skin->u(10);
    top->addView(bonuses, p);
    box->addView(top);
    box->addView(description, place(6));
    box->addView(button, place(8));
  } else {
    box->addView(text, std::make_shared<Linear>(0, LayoutParams::WRAP_CONTENT, 1.0f));
    // Together with the title column the weights are 1, 1.4 and 1: if 340 pixels remain after the
    // button and the margins, the columns get 100, 140 and 100. The zero widths below make the
    // weights alone decide.
    for (const auto& [view, weight] : std::vector<std::pair<std::shared_ptr<droid::View>, float>>{
             {description, 1.4f}, {bonuses, 1.0f}}) {
      auto p = std::make_shared<Linear>(0, LayoutParams::WRAP_CONTENT, weight);
      p->leftMargin = skin->u(14);
      box->addView(view, p);
    }
    auto p = std::make_shared<Linear>(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT);
    p->leftMargin = skin->u(14);
    box->addView(button, p);
  }
  return box;
}

}  // namespace orvek
