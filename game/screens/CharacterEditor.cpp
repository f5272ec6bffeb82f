/*
 * Lets the player pick a character sheet and tint it by hue, saturation and brightness, with a
 * preview that can be turned and set walking. The constructor builds the widgets, and from then on
 * the handlers change the shared State and call refresh(), which brings the widgets into line with
 * it. Nothing is sent until the save button hands the look to the callback. open() supplies that
 * callback, puts the editor in a window and carries the State over when an editor is already
 * showing there.
 */
#include "game/screens/CharacterEditor.h"

#include <utility>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/view/buttons.h"
#include "droid/view/progress.h"
#include "droid/view/text_view.h"
#include "game/art/CharacterArt.h"
#include "game/art/CharacterView.h"
#include "game/common/Json.h"
#include "game/i18n/I18n.h"
#include "game/session/ActionSender.h"
#include "game/session/GameContext.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/session/ShownWindow.h"
#include "game/session/WindowShell.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

using droid::Gravity;
using droid::LayoutParams;

using Linear = droid::LinearLayout::LayoutParams;
using Frame = droid::FrameLayout::LayoutParams;

// The colour rows in their order: the key (label, tag and description of
// the bar), the component, its range and the suffix of its value.
struct ColourRow {
  const char* key;
  CharacterEditor::Component component;
  int minimum;
  int maximum;
  const char* suffix;
};
// The ranges bound what the bars can set; each bar itself counts from 0, so the minimum is
// subtracted on the way in and added on the way out.
const ColourRow COLOUR_ROWS[] = {
    {"character.pc.hue", CharacterEditor::Component::Hue, 0, 359, "\u00b0"},
    {"character.pc.saturation", CharacterEditor::Component::Saturation, 0, 200, "%"},
    {"character.pc.brightness", CharacterEditor::Component::Brightness, 50, 150, "%"},
};

// A width of 0 with a weight shares out the space left in a row; weight 0 keeps the given size.
std::shared_ptr<Linear> params(int width, int height, float weight = 0) {
  return std::make_shared<Linear>(width, height, weight);
}

std::shared_ptr<droid::LinearLayout> linear(droid::Context* context, bool vertical) {
  auto layout = std::make_shared<droid::LinearLayout>(context);
  layout->setOrientation(vertical ? droid::LinearLayout::VERTICAL
                                  : droid::LinearLayout::HORIZONTAL);
  if (!vertical) layout->setGravity(Gravity::CENTER_VERTICAL);
  return layout;
}

// Adds the view to a column at full width with a top margin.
void below(droid::LinearLayout* column, const std::shared_ptr<droid::View>& view, int margin) {
  auto p = params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT);
  p->topMargin = margin;
  column->addView(view, p);
}

}  // namespace

// The order matters: stage(), grid() and colors() create preview, pose, options and sliders, and
// the closing refresh() dereferences them. The State is copied, so edits reach the caller only
// through onSave.
CharacterEditor::CharacterEditor(GameContext* owner, std::shared_ptr<CartoonSkin> skinIn,
                                 State stateIn, bool landscape, const std::string& saveCaption,
                                 std::function<void(const CharacterLook&)> onSave)
    : droid::LinearLayout(owner),
      activity(owner),
      skin(std::move(skinIn)),
      state(stateIn),
      art_(owner->characterArt()),
      onSave_(std::move(onSave)) {
  setOrientation(VERTICAL);
  // open() finds a running editor by this tag, so the two strings must agree.
  setTag(droid::Obj("character.editor"));

  auto body = std::make_shared<droid::LinearLayout>(activity);
  body->setOrientation(landscape ? HORIZONTAL : VERTICAL);
  addView(body, params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
  auto side = linear(activity, true);
  // In landscape the preview has a fixed width beside the choices, which take the rest of the row;
  // in portrait it lies above them at full width.
  if (landscape) {
    body->addView(stage(), params(skin->u(214), LayoutParams::MATCH_PARENT));
    auto p = params(0, LayoutParams::WRAP_CONTENT, 1);
    p->leftMargin = skin->u(14);
    body->addView(side, p);
  } else {
    body->addView(stage(), params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
    below(body.get(), side, skin->u(12));
  }
  side->addView(skin->section(activity->t("main.character")),
                params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
  below(side.get(), grid(landscape ? 11 : 7), skin->u(6));
  below(side.get(), skin->section(activity->t("character.pc.colors")), skin->u(12));
  below(side.get(), colors(), skin->u(6));

  auto actions = linear(activity, false);
  // The uncoloured sheet, not the look the editor began with.
  auto restore =
      button(activity->t("character.pc.original"), CartoonSkin::Kind::Base, droid::Runnable([this] {
               // Only the tint is reset; the chosen character, the turn and the pose stay as they
               // are.
               state.look.hue = 0;
               state.look.saturation = 100;
               state.look.brightness = 100;
               refresh();
             }));
  restore->setTag(droid::Obj("character.original"));
  actions->addView(restore, params(0, LayoutParams::WRAP_CONTENT, 1));
  auto save = button(saveCaption, CartoonSkin::Kind::Gold, droid::Runnable([this] {
                       if (onSave_) onSave_(state.look);
                     }));
  save->setTag(droid::Obj("character.save"));
  auto saveParams = params(0, LayoutParams::WRAP_CONTENT, 1);
  saveParams->leftMargin = skin->u(10);
  actions->addView(save, saveParams);
  below(this, actions, skin->u(14));

  refresh();
}

CharacterEditor::~CharacterEditor() = default;

std::shared_ptr<droid::Button> CharacterEditor::button(const std::string& caption,
                                                       CartoonSkin::Kind kind,
                                                       droid::Runnable action) {
  auto view = skin->button(caption, kind, std::move(action));
  // The text view and the plain view keep separate minimum heights, so both are set to make the
  // button at least 48 units high.
  view->setMinHeight(skin->u(48));
  view->setMinimumHeight(skin->u(48));
  NativeGameplayWindows::fit(view.get(), 1);
  return view;
}

std::shared_ptr<droid::LinearLayout> CharacterEditor::stage() {
  auto column = linear(activity, true);
  preview = std::make_shared<CharacterView>(activity, art_, state.look);
  preview->setBackground(skin->field());
  const int pad = skin->u(12);
  preview->setPadding(pad, pad, pad, pad);
  preview->contentDescription = activity->t("character.pc.preview");
  preview->setTag(droid::Obj("character.preview"));
  column->addView(preview, params(LayoutParams::MATCH_PARENT, skin->u(204)));

  auto controls = linear(activity, false);
  const auto turn = [this](bool right) {
    // Adding 3 modulo 4 steps back without a negative remainder: from 0 the right button goes to 3
    // and the left one to 1. The result stays within 0 to 3, as refresh() needs it for its lookup
    // in TURN.
    auto view = button("", CartoonSkin::Kind::Base, droid::Runnable([this, right] {
                         // One step on, or one step back.
                         state.turn = (state.turn + (right ? 3 : 1)) % 4;
                         refresh();
                       }));
    view->setForeground(std::make_shared<CartoonSkin::Chevron>(
        skin->palette.ink, static_cast<float>(skin->u(3)), right));
    // The button has no caption, just a drawn chevron, so this text is what a screen reader can
    // announce.
    view->contentDescription =
        activity->t(right ? "character.pc.turn_right" : "character.pc.turn_left");
    view->setTag(droid::Obj(right ? "character.turn.right" : "character.turn.left"));
    return view;
  };
  controls->addView(turn(false), params(skin->u(48), LayoutParams::MATCH_PARENT));
  // The caption stays empty here because refresh() writes it to match the state.
  pose = button("", CartoonSkin::Kind::Base, droid::Runnable([this] {
                  state.walking = !state.walking;
                  refresh();
                }));
  pose->setTag(droid::Obj("character.pose"));
  auto poseParams = params(0, LayoutParams::MATCH_PARENT, 1);
  poseParams->leftMargin = poseParams->rightMargin = skin->u(8);
  controls->addView(pose, poseParams);
  controls->addView(turn(true), params(skin->u(48), LayoutParams::MATCH_PARENT));
  auto controlParams = params(LayoutParams::MATCH_PARENT, skin->u(48));
  controlParams->topMargin = skin->u(10);
  column->addView(controls, controlParams);
  return column;
}

std::shared_ptr<droid::LinearLayout> CharacterEditor::grid(int columns) {
  auto column = linear(activity, true);
  const int count = art_->characterCount();
  std::shared_ptr<droid::LinearLayout> line;
  const auto tileParams = [this](bool first) {
    auto p = params(0, LayoutParams::MATCH_PARENT, 1);
    if (!first) p->leftMargin = skin->u(4);
    return p;
  };
  for (int i = 0; i < count; ++i) {
    // A new row starts at every multiple of the column count: with 7 columns, tiles 0, 7 and 14
    // open one.
    if (i % columns == 0) {
      line = linear(activity, false);
      auto p = params(LayoutParams::MATCH_PARENT, skin->u(54));
      if (i > 0) p->topMargin = skin->u(4);
      column->addView(line, p);
    }
    auto tile = std::make_shared<droid::FrameLayout>(activity);
    tile->setPadding(skin->u(4), skin->u(4), skin->u(4), skin->u(7));
    tile->setTag(droid::Obj("character.option." + std::to_string(i)));
    tile->contentDescription = activity->t("character.pc.option", activity->i18n->integer(i + 1));
    // The index is captured by value, so each tile keeps its own number after the loop has moved
    // on.
    tile->setOnClickListener([this, i](droid::View*) { choose(i); });
    auto view = std::make_shared<CharacterView>(
        activity, art_,
        CharacterLook{i, state.look.hue, state.look.saturation, state.look.brightness});
    tile->addView(view,
                  std::make_shared<Frame>(LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT));
    line->addView(tile, tileParams(i % columns == 0));
    // Both lists grow together, so a position in either is the character's number. refresh()
    // relies on that to pair a tile with its view.
    options.push_back(tile);
    optionViews.push_back(view);
  }
  // Empty places fill the last row, so that every tile has the same width.
  for (int i = count; line && i % columns != 0; ++i) {
    // With 16 characters in 7 columns, i runs from 16 to 20 and adds five blanks.
    line->addView(std::make_shared<droid::View>(activity), tileParams(false));
  }
  return column;
}

std::shared_ptr<droid::LinearLayout> CharacterEditor::colors() {
  auto panel = linear(activity, true);
  panel->setBackground(skin->group());
  panel->setPadding(skin->u(12), skin->u(8), skin->u(12), skin->u(8));
  for (const ColourRow& row : COLOUR_ROWS) {
    auto line = linear(activity, false);
    auto label = skin->label(activity->t(row.key), 16, skin->palette.ink, 800);
    NativeGameplayWindows::fit(label.get(), 1);
    line->addView(label, params(skin->u(98), LayoutParams::WRAP_CONTENT));
    // A brightness of 100 in the range 50 to 150 puts the bar at 50 of 100.
    auto bar = skin->slider(row.maximum - row.minimum, component(row.component) - row.minimum);
    bar->contentDescription = activity->t(row.key);
    bar->setTag(droid::Obj(row.key));
    // Taken before the push_back below, this is the position the row is about to get. The listener
    // keeps the index and not a reference, because the vector may move its elements as later rows
    // are added.
    const size_t index = sliders.size();
    // Only the player's own moves count: refresh() sets the bars as well.
    bar->setOnSeekBarChangeListener(std::make_shared<droid::SeekBar::LambdaSeekListener>(
        [this, index](droid::SeekBar*, int progress, bool fromUser) {
          if (!fromUser) return;
          const Slider& slider = sliders.at(index);
          const int value = slider.minimum + progress;
          int& current = component(slider.component);
          // An unchanged value needs no redraw of the preview and the tiles.
          if (value == current) return;
          current = value;
          refresh();
        },
        nullptr, nullptr));
    line->addView(bar, params(0, skin->u(44), 1));
    auto plaque = skin->plaque("");
    line->addView(plaque, params(skin->u(72), LayoutParams::WRAP_CONTENT));
    panel->addView(line, params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
    sliders.push_back(Slider{bar, plaque, row.component, row.minimum, row.suffix});
  }
  return panel;
}

// Returns a reference into the State, so the bars' listener writes through it while refresh()
// reads through it. Brightness leaves the switch to the final return, which gives every path a
// result.
int& CharacterEditor::component(Component which) {
  switch (which) {
    case Component::Hue:
      return state.look.hue;
    case Component::Saturation:
      return state.look.saturation;
    case Component::Brightness:
      break;
  }
  return state.look.brightness;
}

void CharacterEditor::choose(int index) {
  state.look.character = index;
  refresh();
}

// Can be called after any change of the State, since it derives what is shown from there and keeps
// no copy of the look. Only the tile styling remembers the previous run, through styled_ and
// tilesStyled_.
void CharacterEditor::refresh() {
  preview->look(state.look);
  preview->direction(TURN.at(static_cast<size_t>(state.turn)));
  preview->walking(state.walking);
  pose->setText(activity->t(state.walking ? "character.pc.walk" : "character.pc.idle"));

  const int chosen = state.look.character;
  for (size_t i = 0; i < options.size(); ++i) {
    const int sheet = static_cast<int>(i);
    // Every tile shows its own sheet in the current tint, so moving a bar recolours the whole
    // grid.
    optionViews[i]->look(
        CharacterLook{sheet, state.look.hue, state.look.saturation, state.look.brightness});
    droid::FrameLayout* tile = options[i].get();
    if (sheet == chosen) {
      // A tile that is gold already keeps its face (and its press).
      if (styled_ != sheet) {
        CartoonSkin::pressOn(tile, skin->chunky(CartoonSkin::Kind::Gold, 10, 3));
      }
    } else if (!tilesStyled_ || styled_ == sheet) {
      // Reached by all unchosen tiles on the first run and later just by the one that was gold.
      // Its animator goes first and the offset is then reset, so that a press in progress does not
      // leave the cream tile shifted.
      tile->setStateListAnimator(nullptr);
      tile->setTranslationY(0);
      tile->setBackground(skin->box(skin->palette.cream, 2, 8));
    }
  }
  // Set after the loop, which still needs the old value to find the tile losing its gold: going
  // from 2 to 5 turns tile 2 cream and tile 5 gold. A character outside the grid gives -1, meaning
  // no tile is gold.
  styled_ = chosen >= 0 && chosen < static_cast<int>(options.size()) ? chosen : -1;
  tilesStyled_ = true;

  for (const Slider& slider : sliders) {
    const int value = component(slider.component);
    // The bar is set only when it differs, so a drag that already moved it is not answered with
    // another setProgress.
    if (value - slider.minimum != slider.bar->getProgress()) {
      slider.bar->setProgress(value - slider.minimum);
    }
    // The plaque shows the value itself, not the bar's offset from the minimum.
    slider.plaque->setText(activity->i18n->integer(value) + slider.suffix);
  }
}

// Starts from the look in the player's wardrobe, unturned and walking.
void CharacterEditor::open(GameContext* activity) {
  State state{activity->characterArt()->look(activity->state().player().optJSONObject("wardrobe")),
              0, true};
  WindowShell& shell = activity->windows();
  // The editor that is open goes on with its State in the new one.
  if (shell.openDialog && shell.windowKey == "appearance") {
    // The editor is looked up inside the open window. If the root or the tagged view is missing,
    // or the view is of another type, the wardrobe's look stands.
    droid::View* root = shell.openDialog->getWindow()->getDecorView();
    auto* shown =
        root ? dynamic_cast<CharacterEditor*>(root->findViewWithTag(droid::Obj("character.editor")))
             : nullptr;
    if (shown) state = shown->state;
  }
  const bool landscape = !NativeGameplayWindows::portrait(activity);
  // The callback is stored in the editor, so it holds the context weakly and does nothing once
  // that is gone.
  const std::weak_ptr<GameContext> owner = activity->weak_from_this();
  auto editor = std::make_shared<CharacterEditor>(
      activity, shell.cartoon(), state, landscape, activity->t("character.pc.save"),
      [owner](const CharacterLook& look) {
        const std::shared_ptr<GameContext> self = owner.lock();
        if (!self) return;
        // The reply closes the window it was saved from, and only that one.
        const std::weak_ptr<droid::Dialog> saved = self->windows().openDialog;
        // The dialog is held weakly too, so a pending reply keeps no closed window alive. The
        // toast does not depend on the window: it appears even if the player has closed it
        // meanwhile.
        self->actions().actionAfter(
            "wardrobe", Json::obj("wardrobe", CharacterArt::json(look)),
            droid::Runnable([owner, saved] {
              if (const std::shared_ptr<GameContext> context = owner.lock()) {
                closeIfShown(context->windows(), saved, "appearance");
                context->notices().toast(context->t("character.pc.saved"), false);
              }
            }));
      });
  NativeGameplayWindows::open(activity, activity->t("character.pc.title"), editor, "appearance");
}

}  // namespace orvek
