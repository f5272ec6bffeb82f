// The settings window (audio, video and controls tabs) and the binding list
// of the hotbar's slots. Every change goes to its owner at once (the sound
// player, the world view, the activity, the preferences); a change that
// alters the window itself opens it again, built from those owners.
#include "game/windows/NativeSettingsWindow.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/progress.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "game/audio/NativeAudio.h"
#include "game/diag/StoredSetting.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/GameController.h"
#include "game/input/NativeBindingPicker.h"
#include "game/input/PlayerCommands.h"
#include "game/input/TutorialSteps.h"
#include "game/screens/CharacterEditor.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/windows/NativeGameMenu.h"
#include "game/windows/NativeSkillsBook.h"
#include "game/windows/SupportReport.h"
#include "game/world/WorldView.h"

namespace orvek {

namespace {

using droid::LayoutParams;

using Linear = droid::LinearLayout::LayoutParams;
using Windows = NativeGameplayWindows;

// Each name serves three times: as the end of the caption's key, as the end of the button's tag,
// and as the value settings() compares to choose the panel.
const char* const TABS[] = {"audio", "video", "controls"};
// Read with the same index as I18n::CODES, so the two lists must keep the same order and length.
const char* const LANGUAGES[] = {"lang.portuguese", "lang.english", "lang.spanish"};

// Rounds halves up. A plain cast would cut 0.29 * 100, which is 28.999... in floating point, down
// to 28; this gives 29.
int nearest(double x) { return static_cast<int>(std::floor(x + 0.5)); }

// A listener held by the window reaches its activity weakly.
droid::Runnable weakly(CommandContext* activity, std::function<void(CommandContext*)> run) {
  const std::weak_ptr<CommandContext> owner = activity->sharedCommandContext();
  return droid::Runnable([owner, run = std::move(run)] {
    // Once the activity is gone the press does nothing. The pointer locked here also keeps the
    // activity alive until run returns.
    if (const std::shared_ptr<CommandContext> self = owner.lock()) run(self.get());
  });
}

std::shared_ptr<Linear> weighted(int height, int leftMargin) {
  // Zero width with weight 1 splits a row evenly among its cells; callers pass a left margin of 0
  // for the first cell and the gap for the others.
  auto params = std::make_shared<Linear>(0, height, 1.0f);
  params->leftMargin = leftMargin;
  return params;
}

void audio(CommandContext* activity, droid::LinearLayout* panel) {
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  // Without a sound player the tab still builds, showing full volume and no mute.
  const double volume = activity->audio ? activity->audio->volume : 1.0;
  const bool muted = activity->audio && activity->audio->muted;
  const int value = nearest(volume * 100);

  auto row = activity->row();
  row->addView(skin->label(activity->t("window.effects"), 17, skin->palette.ink, 800));
  auto slider = skin->slider(100, value);
  slider->contentDescription = activity->t("window.effects_volume");
  slider->setTag(droid::Obj(std::string("settings.volume")));
  row->addView(slider, std::make_shared<Linear>(0, activity->hu(44), 1.0f));
  // The number beside the slider; the listener below changes its text in place, so dragging never
  // builds the window again under the player's finger.
  auto plaque = skin->plaque(activity->t("window.volume", activity->i18n->integer(value)));
  row->addView(plaque);
  panel->addView(row);

  const std::weak_ptr<CommandContext> owner = activity->sharedCommandContext();
  const std::weak_ptr<droid::TextView> shown = plaque;
  slider->setOnSeekBarChangeListener(std::make_shared<droid::SeekBar::LambdaSeekListener>(
      [owner, shown](droid::SeekBar*, int progress, bool fromUser) {
        const std::shared_ptr<CommandContext> self = owner.lock();
        if (!self) return;
        // Only the player's own drag reaches the sound player, while the plaque follows every
        // change. Progress runs from 0 to 100, so 35 sets a volume of 0.35.
        if (fromUser && self->audio) self->audio->setVolume(progress / 100.0);
        if (auto view = shown.lock()) {
          view->setText(self->t("window.volume", self->i18n->integer(progress)));
        }
      },
      nullptr, nullptr));

  auto mute = Windows::button(activity, activity->t(muted ? "window.unmute" : "window.mute"), false,
                              weakly(activity, [](CommandContext* self) {
                                // The caption is chosen from the muted state when the window is
                                // built, so the toggle must come before the tab is opened again.
                                if (self->audio) self->audio->toggle();
                                NativeSettingsWindow::settings(self, "audio");
                              }));
  mute->setTag(droid::Obj(std::string("settings.mute")));
  Windows::full(activity, panel, mute, 14);
}

// Carries one zoom step to each place that uses it: the state, the running scene, the HUD and the
// preferences. Whichever of the last three is absent is skipped, and the state always gets it.
void camera(CommandContext* activity, int zoom) {
  // Set first, because the video tab opened again at the end marks its choice from this value.
  activity->state().cameraStep = zoom;
  if (activity->scene()) activity->scene()->cameraStep.exchange(zoom);
  if (activity->hudControls()) activity->updateHud();
  if (activity->preferences) {
    // Stored under a key made by the state, unlike the frame rate below, which uses the plain name
    // "fps".
    activity->preferences->edit().putInt(activity->state().key("camera"), zoom).apply();
  }
  NativeSettingsWindow::settings(activity, "video");
}

void video(CommandContext* activity, droid::LinearLayout* panel) {
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  panel->addView(skin->section(activity->t("window.camera")));

  auto zooms = activity->row();
  for (int z = 1; z <= 4; ++z) {
    // The two escaped bytes are the UTF-8 multiplication sign, so the choices read as 1×, 2×, 3×
    // and 4×. The digit itself goes through the interface language's number format.
    auto choice =
        skin->choice(activity->i18n->integer(z) + "\xC3\x97", activity->state().cameraStep == z,
                     weakly(activity, [z](CommandContext* self) { camera(self, z); }));
    choice->setTypeface(skin->text(900));
    choice->setTextSize(droid::TypedValue::COMPLEX_UNIT_PX, static_cast<float>(skin->u(20)));
    choice->setTag(droid::Obj("settings.camera." + std::to_string(z)));
    zooms->addView(choice, weighted(skin->u(52), z > 1 ? skin->u(10) : 0));
  }
  Windows::full(activity, panel, zooms, 14);
  Windows::full(activity, panel, skin->help(activity->t("window.camera_description")), 14);
  Windows::full(activity, panel, skin->section(activity->t("window.frame_rate")), 16);

  // The running scene's rate wins over the stored one; without a scene the preference is read, and
  // 60 stands in when there is neither.
  const int current =
      activity->scene() ? activity->scene()->fps.load()
                        : (activity->preferences
                               ? StoredSetting::number(activity, *activity->preferences, "fps", 60)
                               : 60);
  auto rates = activity->row();
  bool first = true;
  // The choices come from WorldView and not from a fixed list. If the current rate is not among
  // them, no cell is marked.
  for (int rate : WorldView::rates(activity)) {
    auto choice = skin->choice(activity->t("main.settings.fps", activity->i18n->integer(rate)),
                               current == rate, weakly(activity, [rate](CommandContext* self) {
                                 // The scene and the preference are both updated before the tab
                                 // opens again, since either may be the source the marked choice
                                 // is read from. Without a scene the preference alone carries the
                                 // choice.
                                 if (self->scene()) self->scene()->frameRate(rate);
                                 if (self->preferences)
                                   self->preferences->edit().putInt("fps", rate).apply();
                                 NativeSettingsWindow::settings(self, "video");
                               }));
    choice->setTag(droid::Obj("settings.fps." + std::to_string(rate)));
    rates->addView(choice, weighted(skin->u(48), first ? 0 : skin->u(10)));
    first = false;
  }
  Windows::full(activity, panel, rates, 10);
}

void controls(CommandContext* activity, droid::LinearLayout* panel) {
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  // The tutorial again: the window closes and step 1 shows.
  auto replay = Windows::button(activity, activity->t("tutorial.replay"), false,
                                weakly(activity, [](CommandContext* self) {
                                  // The settings window goes first, so that it does not cover the
                                  // steps of the tutorial.
                                  self->windows().closeDialog();
                                  if (TutorialSteps* tutorial = self->tutorial())
                                    tutorial->replay();
                                }));
  replay->setTag(droid::Obj(std::string("settings.tutorial")));
  Windows::full(activity, panel, replay, 0);
  auto gamepad = Windows::button(
      activity, activity->t("pad.title"), false,
      weakly(activity, [](CommandContext* self) { self->commands().controller->open(); }));
  gamepad->setTag(droid::Obj(std::string("settings.gamepad")));
  Windows::full(activity, panel, gamepad, 10);
  // Each pair holds the ends of two "window.control." keys, the action and what performs it. The
  // first row shows "window.control.move" as its caption and "window.control.joystick" as its key
  // cap. These rows only inform; they take no presses.
  static const char* const ROWS[][2] = {
      {"move", "joystick"}, {"abilities", "slots"}, {"attack", "weapon"}, {"interact", "npc"}};
  for (const auto& [action, input] : ROWS) {
    auto row = activity->row();
    auto caption = skin->label(activity->t(std::string("window.control.") + action), 15,
                               skin->palette.ink, 700);
    row->addView(caption, std::make_shared<Linear>(0, LayoutParams::WRAP_CONTENT, 1.0f));
    row->addView(skin->key(activity->t(std::string("window.control.") + input)));
    Windows::full(activity, panel, row, 9);
  }
  // The indicators' toggle appears only when the loaded world document has "genesisSources";
  // otherwise the panel goes straight on to quick loot.
  if (activity->state().worldDocument && activity->state().worldDocument.has("genesisSources")) {
    Windows::full(activity, panel, NativeSettingsWindow::quickLoot(activity, true), 14);
  }
  Windows::full(activity, panel, NativeSettingsWindow::quickLoot(activity, false), 14);
  Windows::full(activity, panel, skin->help(activity->t("main.settings.quick_loot_help")), 6);

  // Opens the list of slots as a window of its own, with its own window key.
  auto bindings = Windows::button(activity, activity->t("window.edit_bindings"), false,
                                  weakly(activity, NativeSettingsWindow::bindingEditor));
  bindings->setTag(droid::Obj(std::string("settings.bindings")));
  Windows::full(activity, panel, bindings, 14);
  auto leave = Windows::button(activity, activity->t("window.choose_character"), false,
                               weakly(activity, NativeGameMenu::askCharacters));
  leave->setTag(droid::Obj(std::string("settings.characters")));
  Windows::full(activity, panel, leave, 10);
  Windows::full(activity, panel, skin->help(activity->t("main.settings.controls_help")), 12);
}

}  // namespace

// The last tab shown, kept for each activity. The key is a bare pointer, which says nothing about
// whether the activity still lives, so each entry also holds a weak owner to check against.
std::unordered_map<CommandContext*, NativeSettingsWindow::SettingsTab>
    NativeSettingsWindow::SETTINGS;

void NativeSettingsWindow::settings(CommandContext* activity) {
  const auto found = SETTINGS.find(activity);
  // A new activity may be given the address of one that is gone. The old entry's owner no longer
  // locks then, so the new activity starts at the audio tab and not at a stranger's last one.
  const bool known = found != SETTINGS.end() && found->second.owner.lock().get() == activity;
  settings(activity, known ? found->second.tab : std::string("audio"));
}

void NativeSettingsWindow::settings(CommandContext* activity, const std::string& tab) {
  // The same tab made again (a setting changed, the language switched)
  // stays where the player had scrolled it; another tab starts at its top.
  int keptScroll = 0;
  {
    const auto found = SETTINGS.find(activity);
    WindowShell& windows = activity->windows();
    // All of this must be read before the entry is overwritten below and before the new window
    // opens. The scroll is kept only if the same tab is really on screen: coming from video to
    // audio, or opening settings afresh, leaves it at 0.
    if (found != SETTINGS.end() && found->second.tab == tab && windows.windowKey == "settings" &&
        windows.openDialog && windows.openDialog->isShowing()) {
      // The scroller is found by the tag that this method gives it further down, so the two uses
      // of SCROLLS_TAG must stay the same.
      if (auto* shown = dynamic_cast<droid::ScrollView*>(
              windows.openDialog->getWindow()->getDecorView()->findViewWithTag(
                  droid::Obj(std::string(Windows::SCROLLS_TAG))))) {
        keptScroll = shown->getScrollY();
      }
    }
  }
  // Remembered before the window is built, so a later call without a tab returns to this one.
  SETTINGS[activity] = SettingsTab{activity->sharedCommandContext(), tab};
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();

  auto column = activity->col();
  // Gives a short tab some height, as the scroller inside asks for none of its own.
  column->setMinimumHeight(activity->hu(240));

  auto tabs = activity->row();
  bool first = true;
  for (const char* name : TABS) {
    const std::string named = name;
    // Pressing a tab builds the whole window again with that name. Pressing the one already shown
    // does so too, and keeps its scroll.
    auto button =
        skin->tab(activity->t("window.settings." + named), named == tab,
                  weakly(activity, [named](CommandContext* self) { settings(self, named); }));
    button->setTag(droid::Obj("settings.tab." + named));
    tabs->addView(button, weighted(skin->u(52), first ? 0 : skin->u(10)));
    first = false;
  }
  auto tabParams = std::make_shared<Linear>(LayoutParams::MATCH_PARENT, skin->u(52));
  const auto [width, height] = activity->contentSize();
  // Only a landscape or square window insets the tab strip; in portrait it runs the full width.
  if (height <= width) tabParams->leftMargin = tabParams->rightMargin = activity->hu(12);
  column->addView(tabs, tabParams);

  auto panel = activity->col();
  panel->setBackground(skin->group());
  panel->setPadding(skin->u(14), skin->u(16), skin->u(14), skin->u(16));
  // The tab's panel scrolls under the tab strip, which stays in place.
  auto scroller = activity->scroll(panel);
  scroller->setTag(droid::Obj(std::string(Windows::SCROLLS_TAG)));
  // Zero height with weight 1 gives the scroller what the tab strip leaves over, so a long panel
  // scrolls inside the window instead of pushing it taller.
  auto scrollerParams = std::make_shared<Linear>(LayoutParams::MATCH_PARENT, 0, 1.0f);
  scrollerParams->topMargin = activity->hu(14);
  column->addView(scroller, scrollerParams);
  if (keptScroll > 0) {
    // A scroll before the first layout has no room to go to.
    auto once = std::make_shared<bool>(false);
    // Waits for the first layout that gives the scroller a height, then restores the position
    // once. Without the flag, every later layout would pull the player back to the old place.
    scroller->addOnLayoutChangeListener(
        [keptScroll, once](droid::View* view, int, int top, int, int bottom, int, int, int, int) {
          if (*once || bottom <= top) return;
          *once = true;
          view->scrollTo(view->getScrollX(), keptScroll);
        });
  }

  if (tab == "audio") {
    audio(activity, panel.get());
  } else if (tab == "video") {
    video(activity, panel.get());
  } else {
    // Any name other than the first two builds this panel, but the language and support sections
    // below need exactly "controls".
    controls(activity, panel.get());
  }
  // Added after the tab's own content, so the button for the character's appearance closes that
  // part on all three tabs.
  auto appearance =
      Windows::button(activity, activity->t("character.pc.title"), false,
                      weakly(activity, [](CommandContext* self) { CharacterEditor::open(self); }));
  appearance->setTag(droid::Obj(std::string("settings.appearance")));
  Windows::full(activity, panel.get(), appearance, 14);

  if (tab == "controls") {
    Windows::full(activity, panel.get(), skin->section(activity->t("lang.label")), 16);
    auto languages = activity->row();
    const std::string current = activity->i18n->code();
    for (std::size_t i = 0; i < I18n::CODES.size(); ++i) {
      const std::string code = I18n::CODES[i];
      // Each press keeps its own copy of the code, as the loop's variable is gone by the time the
      // player chooses.
      auto choice = skin->choice(
          activity->t(LANGUAGES[i]), code == current,
          weakly(activity, [code](CommandContext* self) { self->changeLanguage(code); }));
      choice->setTextSize(droid::TypedValue::COMPLEX_UNIT_PX, static_cast<float>(skin->u(15)));
      choice->setPadding(skin->u(4), skin->u(4), skin->u(4), skin->u(8));
      choice->setTag(droid::Obj("settings.language." + code));
      languages->addView(choice, weighted(skin->u(48), i == 0 ? 0 : skin->u(8)));
    }
    Windows::full(activity, panel.get(), languages, 10);
    SupportReport::section(activity, panel);
  }

  // Comes last, when the column is complete. The key "settings" is the one the scroll check above
  // looks for.
  Windows::open(activity, activity->t("main.settings.title"), column, "settings");
}

// Makes one of two toggles: the genesis indicators when the flag is true, quick loot when it is
// false. Neither opens the window again, since a toggle shows its own new state.
std::shared_ptr<droid::CompoundButton> NativeSettingsWindow::quickLoot(CommandContext* activity,
                                                                       bool genesis) {
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  const std::weak_ptr<CommandContext> owner = activity->sharedCommandContext();
  if (genesis) {
    // The starting position is read from the scene and not from the preferences, so without a
    // scene the toggle shows as off.
    const bool on = activity->scene() && activity->scene()->genesisIndicators.load();
    auto toggle = skin->toggle(activity->t("genesis.indicators"), on);
    toggle->setTag(droid::Obj(std::string("settings.genesisIndicators")));
    // Assigned after the toggle was made with its starting position, so building the window does
    // not count as a change.
    toggle->checkedChangeListener = [owner](droid::CompoundButton*, bool checked) {
      const std::shared_ptr<CommandContext> self = owner.lock();
      if (!self) return;
      // The scene takes the change at once and the preferences keep it for later; either may be
      // missing without stopping the other.
      if (self->scene()) self->scene()->genesisIndicators.exchange(checked);
      if (self->preferences) {
        self->preferences->edit()
            .putBoolean(self->state().key("genesisIndicators"), checked)
            .apply();
      }
    };
    return toggle;
  }
  // Called without an argument quickLoot reads the setting, and with one, as in the listener
  // below, it changes it. The commands object owns the value, so nothing is stored here.
  auto toggle = skin->toggle(activity->t("loot.quick"), activity->commands().quickLoot());
  toggle->setTag(droid::Obj(std::string("settings.quickLoot")));
  toggle->checkedChangeListener = [owner](droid::CompoundButton*, bool checked) {
    if (const std::shared_ptr<CommandContext> self = owner.lock())
      self->commands().quickLoot(checked);
  };
  return toggle;
}

void NativeSettingsWindow::bindingEditor(CommandContext* activity) {
  auto column = activity->col();
  // Players see slots 1 to 7 while configureSlot counts from 0: the button for slot 3 passes 2.
  // The tags follow the numbers the player sees.
  for (int n = 1; n <= 7; ++n) {
    auto slot = Windows::button(
        activity, activity->t("window.binding", activity->i18n->integer(n)), false,
        weakly(activity, [n](CommandContext* self) { self->windows().configureSlot(n - 1); }));
    slot->setTag(droid::Obj("bindings.slot." + std::to_string(n)));
    Windows::full(activity, column.get(), slot, 8);
  }
  // A key other than "settings" keeps this list apart from the settings window, so opening the
  // settings from here does not take over its scroll position.
  Windows::open(activity, activity->t("window.edit_bindings"), column, "binding-list");
}

}  // namespace orvek
