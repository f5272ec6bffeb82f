// The attribute board's header: the figure in the character's look, the
// button to the appearance editor, the level, name and class lines and the
// experience towards the next level.

#include <algorithm>
#include <cmath>

#include "droid/view/buttons.h"
#include "droid/view/progress.h"
#include "droid/view/view_group.h"
#include "droid/view/view_misc.h"
#include "game/art/CharacterArt.h"
#include "game/art/CharacterView.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/diag/FailureLog.h"
#include "game/screens/CharacterEditor.h"
#include "game/screens/NativeCharacterBoard.h"
#include "game/session/GameContext.h"
#include "game/session/GameState.h"
#include "game/ui/CartoonSkin.h"

namespace orvek {

namespace {

using droid::LayoutParams;
using Linear = droid::LinearLayout::LayoutParams;

}  // namespace

// Builds a figure column and a text column, then joins them in one box: side by side in portrait,
// stacked in landscape.
std::shared_ptr<droid::View> NativeCharacterBoard::header(bool portrait) {
  GameState& state = activity->state();
  const std::string classId = state.player().optString("classId", "");
  // A class id without a catalogue entry leaves this empty; the class line further down is then
  // blank but still takes its place.
  const droid::JSONObject type = Json::find(Json::array(state.catalog, "classes"), classId);

  auto box = portrait ? activity->row() : activity->col();
  box->setBackground(skin->group());
  box->setPadding(skin->u(12), skin->u(10), skin->u(12), skin->u(12));
  box->setGravity(portrait ? droid::Gravity::CENTER_VERTICAL : droid::Gravity::CENTER_HORIZONTAL);

  // The figure and the button both open the appearance editor.
  // A look the editor cannot open is recorded, and the board stays.
  GameContext* owner = activity;
  // Captures the context pointer and not the board: show() destroys its board on return while this
  // handler lives on in the views, so reaching activity through the board would dangle at the
  // first tap.
  const droid::Runnable customise([owner] {
    try {
      CharacterEditor::open(owner);
    } catch (const std::exception& e) {
      FailureLog::record(owner, "game", e);
    }
  });
  const std::string caption = activity->t("main.character.customize");

  auto figureColumn = activity->col();
  figureColumn->setGravity(droid::Gravity::CENTER_HORIZONTAL);
  const std::shared_ptr<CharacterArt> characters = activity->characterArt();
  // This runs outside the try above, so an exception from reading the look leaves content() and
  // show() opens no window. Only a failure after a tap is recorded.
  auto figure = std::make_shared<CharacterView>(activity, characters,
                                                characters->look(player.optJSONObject("wardrobe")));
  figure->setOnClickListener([customise](droid::View*) { customise.run(); });
  figure->contentDescription = caption;
  figure->setTag(droid::Obj("character.figure"));
  auto frame = std::make_shared<droid::FrameLayout>(activity);
  frame->setBackground(skin->field());
  frame->addView(figure, std::make_shared<droid::FrameLayout::LayoutParams>(
                             LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT));
  // One length serves as width and height, so the frame stays square and the figure fills it.
  const int side = skin->u(portrait ? 84 : 96);
  figureColumn->addView(frame, std::make_shared<Linear>(side, side, 0.0f));

  auto button = skin->button(caption, CartoonSkin::Kind::Base, customise);
  button->setTag(droid::Obj("character.customize"));
  // Unit 0 means raw pixels, so the text size follows the skin's unit and not the system's font
  // scale.
  button->setTextSize(0, 13 * skin->unit());
  // The text view and its base view each keep a minimum height of their own and the larger one
  // wins, so both have to be set for 32 units to take effect.
  button->setMinHeight(skin->u(32));
  button->setMinimumHeight(skin->u(32));
  button->setPadding(skin->u(8), skin->u(3), skin->u(8), skin->u(7));
  auto buttonParams =
      std::make_shared<Linear>(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT);
  buttonParams->topMargin = skin->u(6);
  figureColumn->addView(button, buttonParams);
  box->addView(figureColumn);

  auto info = activity->col();
  if (!portrait) info->setGravity(droid::Gravity::CENTER_HORIZONTAL);
  // A level that is no number shows 0; one past the range its nearest end.
  const long long level = saturated<long long>(player.optDouble("level", 0));
  auto levelLine = skin->label(activity->t("training.characterLevel", words->integer(level)), 15,
                               palette.label, 900);
  auto nameLine = skin->label(player.optString("name", ""), 20, palette.ink, 900);
  nameLine->setTag(droid::Obj("character.name"));
  // The class reads in the character's own grammatical gender where the words have one.
  const std::string className =
      type ? state.className(classId, Json::text(player, "sex"), *activity->i18n) : "";
  auto classLine = skin->label(className, 15, palette.help, 800);
  classLine->setTag(droid::Obj("character.class"));
  // The first line gets no top gap; top changes after the first pass, so the other two get 2
  // units.
  float top = 0;
  for (const auto& line : {levelLine, nameLine, classLine}) {
    if (!portrait) line->setGravity(droid::Gravity::CENTER_HORIZONTAL);
    info->addView(line, place(top));
    top = 2;
  }

  const double exp = player.optDouble("exp", 0);
  const double next = player.optDouble("nextLevelExp", 1);
  // With nextLevelExp above 1, exp is a count: 250 of 1000 gives 0.25. Otherwise, also when
  // nextLevelExp is absent, exp is taken as the fraction itself, so 0.4 stays 0.4. This also rules
  // out a division by zero.
  double fraction = next > 1 ? exp / next : exp;
  // Not a number shows as no progress.
  fraction = fraction > 0 ? std::min(fraction, 1.0) : 0.0;
  auto expRow = activity->row();
  expRow->addView(skin->label("EXP", 13, palette.label, 900));
  auto expBar = bar(palette.gold, fraction);
  expBar->setTag(droid::Obj("character.exp"));
  auto barParams = std::make_shared<Linear>(0, skin->u(14), 1.0f);
  barParams->leftMargin = skin->u(6);
  barParams->rightMargin = skin->u(6);
  expRow->addView(expBar, barParams);
  // Uses the clamped fraction, so text and bar agree: 1200 of 1000 fills the bar and shows 100
  // percent.
  auto percent = skin->label(words->number(fraction * 100) + "%", 13, palette.ink, 900);
  percent->setTag(droid::Obj("character.expPercent"));
  expRow->addView(percent);
  info->addView(expRow, place(6));

  if (portrait) {
    // Width 0 with weight 1 gives the text the room beside the figure in the portrait row. The
    // landscape box is a column, so there the text takes the full width below the figure.
    auto p = std::make_shared<Linear>(0, LayoutParams::WRAP_CONTENT, 1.0f);
    p->leftMargin = skin->u(14);
    box->addView(info, p);
  } else {
    auto p = std::make_shared<Linear>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT, 0.0f);
    p->topMargin = skin->u(8);
    box->addView(info, p);
  }
  return box;
}

}  // namespace orvek
