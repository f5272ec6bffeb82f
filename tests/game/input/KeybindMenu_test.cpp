// The keybind menu of a HUD control and the capture dialog on the real game
// activity and UI host: what the menu offers, what each key press shows,
// what Save, Reset and the closing keys do to the keybind table, and the
// dialog as drawn.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "droid/app/ui_host.h"
#include "droid/app/window.h"
#include "droid/view/buttons.h"
#include "droid/view/menus.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/core/intake_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHud.h"
#include "game/hud/native_hud_probe.h"
#include "game/input/command_fixture.h"
#include "game/support/content_store.h"
#include "support/view_tree.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

using Chord = PlayerCommands::KeyChord;
using droid::KeyEvent;

constexpr int kShift = KeyEvent::META_SHIFT_ON;
constexpr int kAlt = KeyEvent::META_ALT_ON;
constexpr int kCtrl = KeyEvent::META_CTRL_ON;

// Fixture for the capture dialog. The commands object owns the dialog through keyDialog, so the
// helpers look it up afresh on each call and keep no pointer between steps. Keys go in through the
// UI host, and advance(0) runs the work a click or dismissal has queued.
class KeybindDialog : public test::CommandTest {
 protected:
  // The account and character ids are set before useKeybinds() because the table belongs to one
  // character: the Save test reads it back from the preference "keybinds.a1.c1".
  void SetUp() override {
    CommandTest::SetUp();
    activity->account = "a1";
    activity->characterId = "c1";
    activity->commands().useKeybinds();
  }
  void TearDown() override {
    // A test may end with its dialog still open. The dismissal is queued, so advance(0) has to run
    // it while the activity and host still exist, before the base teardown.
    if (activity->commands().keyDialog) activity->commands().keyDialog->dismiss();
    advance(0);
    CommandTest::TearDown();
  }
  // The dialog's texts in order: title, caption, key, hint and the three
  // buttons.
  std::vector<droid::TextView*> views() {
    // With no dialog the list is empty, so the at() calls in the helpers below throw
    // std::out_of_range instead of reading through a null handle.
    if (!activity->commands().keyDialog) return {};
    return testing_support::ViewTree::allOf<droid::TextView>(
        activity->commands().keyDialog->getWindow()->decor.get());
  }
  // The indexes here and in the tests rest on the order of the text views in the tree: 2 is the
  // key, 3 the hint, 4 Save, 5 Reset and 6 Cancel. A text view added to the dialog shifts them.
  std::string keyText() { return views().at(2)->text.toString(); }
  std::string hintText() { return views().at(3)->text.toString(); }
  droid::TextView* save() { return views().at(4); }
  // ready() and waiting() are not plain opposites. Both compare the enabled flag and the alpha, so
  // a button that is disabled but still drawn at full strength satisfies neither.
  bool ready() { return save()->isEnabled() && save()->getAlpha() == 1.0f; }
  bool waiting() { return !save()->isEnabled() && save()->getAlpha() == 0.45f; }
  // A key press (or release) through the UI host, to the dialog on top.
  void press(int code, int meta = 0, int action = KeyEvent::ACTION_DOWN) {
    KeyEvent event(action, code);
    // The modifiers travel in the event's metaState, as with a real keyboard; a meta of 0 is a
    // plain key.
    event.metaState = meta;
    host->dispatchKey(event);
  }
  // Opens the dialog; it takes the keys once the host has drawn it.
  void open(const std::string& control, const std::string& detail = "") {
    activity->commands().openSetKey(control, detail);
    draw();
  }
  void click(droid::TextView* view) {
    // The click calls the view's own handler rather than sending a touch. advance(0) then lets a
    // dismissal finish, so tests can check keyDialog right after this helper.
    view->performClick();
    advance(0);
  }
  void draw() { testing_support::settleFrames(*host); }
  std::string t(const std::string& key) { return activity->t(key); }
  std::string t(const std::string& key, const std::string& argument) {
    return activity->t(key, argument);
  }
};

TEST_F(KeybindDialog, WaitsForAKeyAndNamesWhatItCovers) {
  open("spell1");
  ASSERT_TRUE(activity->commands().keyDialog);
  // Stops the test here if the layout has changed, since the indexed helpers would otherwise read
  // the wrong views.
  ASSERT_EQ(views().size(), 7u);
  std::vector<std::string> texts;
  for (droid::TextView* view : views()) texts.push_back(view->text.toString());
  EXPECT_EQ(texts, (std::vector<std::string>{"Set Key", "Magia 1", "Pressione uma tecla…",
                                             "Pressione a tecla que quer usar.", "Salvar", "Reset",
                                             "Cancelar"}));
  // No key has been pressed and spell1 holds no chord, so there is nothing to save yet.
  EXPECT_TRUE(waiting());
  EXPECT_EQ(activity->commands().keyDialog->getWindow()->getAttributes().width, 320);
  draw();
  EXPECT_TRUE(testing_support::layerMatchesGolden(*host, "tests/game/input/golden",
                                                  "keybind_dialog_waiting"));

  // Key 33 without modifiers is the built-in interact key. No other control holds it, so the hint
  // names the action it covers and Save becomes available.
  press(33);
  EXPECT_EQ(keyText(), "E");
  EXPECT_EQ(hintText(), "Substitui o atalho Interagir.");
  EXPECT_TRUE(ready());
  // The press changed the key, the hint and the Save button; new frames are drawn before the
  // picture is compared.
  draw();
  EXPECT_TRUE(
      testing_support::layerMatchesGolden(*host, "tests/game/input/golden", "keybind_dialog_e"));
}

TEST_F(KeybindDialog, EachPressReplacesTheShownChord) {
  // Q on the backpack: a chord of another control that also covers an action.
  activity->commands().setKeybind("inventory", Chord{45, false, false, false});
  // The dialog is opened once for the whole table, after the backpack has received Q, so that the
  // Q row finds another holder.
  open("spell1");
  const std::string waitingText = "Pressione uma tecla…";
  const std::string prompt = "Pressione a tecla que quer usar.";
  const std::string free = "Clique em Salvar para usar esta tecla.";
  struct Case {
    const char* name;
    int code;
    int meta;
    int action;
    std::string key;
    std::string hint;
    bool ready;
  };
  // The rows depend on their order, because a row may expect what the one before it left. The
  // release of 34 still shows "Shift+E" from the press of 33 with Shift. Lone modifiers and Tab
  // leave the prompt as it was. W is shown but cannot be saved, and the next accepted chord makes
  // Save available again.
  const std::vector<Case> cases = {
      {"Shift alone", 59, kShift, KeyEvent::ACTION_DOWN, waitingText, prompt, false},
      {"Ctrl alone", 113, kCtrl, KeyEvent::ACTION_DOWN, waitingText, prompt, false},
      {"Alt alone", 57, kAlt, KeyEvent::ACTION_DOWN, waitingText, prompt, false},
      {"Tab", 61, 0, KeyEvent::ACTION_DOWN, waitingText, prompt, false},
      {"a covered action is named only without modifiers", 33, kShift, KeyEvent::ACTION_DOWN,
       "Shift+E", free, true},
      {"a release changes nothing", 34, 0, KeyEvent::ACTION_UP, "Shift+E", free, true},
      {"another holder wins over the covered action", 45, 0, KeyEvent::ACTION_DOWN, "Q",
       "Já está em Mochila; ao salvar, sai de lá.", true},
      {"a reserved chord empties the pending one", 51, 0, KeyEvent::ACTION_DOWN, "W",
       t("keybind.dialog.reserved"), false},
      {"Ctrl+Escape is a chord", 111, kCtrl, KeyEvent::ACTION_DOWN, "Ctrl+Escape", free, true},
      {"Alt+Back is a chord", 4, kAlt, KeyEvent::ACTION_DOWN, "Alt+" + t("keybind.key.other", "4"),
       free, true},
      {"the control's own chord names no holder", 33, kShift, KeyEvent::ACTION_DOWN, "Shift+E",
       free, true},
  };
  for (const Case& c : cases) {
    // The row is recognised by its name, so renaming it in the table means changing this text as
    // well.
    if (std::string(c.name) == "the control's own chord names no holder") {
      // The chord's fields are the key code, then flags of which the first is Ctrl and the last is
      // Shift, so this is Shift+E. The spell now holds the very chord about to be pressed, and the
      // hint must not call that a clash.
      activity->commands().setKeybind("spell1", Chord{33, false, false, true});
    }
    press(c.code, c.meta, c.action);
    // Ctrl+Escape and Alt+Back must not close the dialog as the plain keys do. If it were gone,
    // the checks below would have no views to read.
    ASSERT_TRUE(activity->commands().keyDialog) << c.name;
    EXPECT_EQ(keyText(), c.key) << c.name;
    EXPECT_EQ(hintText(), c.hint) << c.name;
    EXPECT_EQ(ready(), c.ready) << c.name;
    EXPECT_EQ(waiting(), !c.ready) << c.name;
  }
}

TEST_F(KeybindDialog, OnlySaveAndResetChangeTheTable) {
  // keybind() gives a value that tests false when the control has no chord and otherwise compares
  // with a Chord, which is why the checks below use both forms.
  const auto chord = [this](const char* control) { return activity->commands().keybind(control); };
  // A reserved chord after an accepted one: Save stores nothing.
  open("spell1");
  // 33 is accepted and becomes the pending chord, then the reserved 19 clears it. Save must not
  // fall back to the earlier E: it stores nothing and the dialog stays open.
  press(33);
  press(19);
  click(save());
  ASSERT_TRUE(activity->commands().keyDialog);
  EXPECT_FALSE(chord("spell1"));

  // Escape and Back close without saving; the handle is empty once the
  // dismissal has run.
  for (int code : {111, 4}) {
    // On the first pass the dialog is still open from the refused Save above. On the second,
    // Escape has closed it, so it is opened again for Back.
    if (!activity->commands().keyDialog) open("spell1");
    press(33);
    press(code);
    advance(0);
    EXPECT_FALSE(activity->commands().keyDialog) << code;
    EXPECT_FALSE(chord("spell1")) << code;
  }

  // Cancel closes without saving.
  open("spell1");
  press(33);
  click(views().at(6));
  EXPECT_FALSE(activity->commands().keyDialog);
  EXPECT_FALSE(chord("spell1"));

  // Save takes the backpack's chord for the spell.
  open("spell1");
  press(37, kShift);
  press(37);
  click(save());
  EXPECT_FALSE(activity->commands().keyDialog);
  EXPECT_EQ(chord("spell1"), (Chord{37, false, false, false}));
  EXPECT_FALSE(chord("inventory"));
  // Looks at the stored text as well, to show that Save wrote the table to the preferences and did
  // not just change it in memory.
  EXPECT_NE(activity->preferences->getString("keybinds.a1.c1", "").find("\"spell1\""),
            std::string::npos);

  // Reset gives the backpack its I back, and the spell loses it.
  open("inventory");
  // The backpack lost its chord to the spell, so its dialog opens on the prompt instead of "I".
  EXPECT_EQ(keyText(), "Pressione uma tecla…");
  click(views().at(5));
  EXPECT_FALSE(activity->commands().keyDialog);
  EXPECT_EQ(chord("inventory"), (Chord{37, false, false, false}));
  EXPECT_FALSE(chord("spell1"));
}

TEST_F(KeybindDialog, CaptionAndWidth) {
  // The optional detail follows the control's name after a middle dot; without it the caption is
  // the name alone.
  open("spell2", "Bola de Fogo");
  EXPECT_EQ(views().at(1)->text.toString(), "Magia 2 · Bola de Fogo");
  // The chord the control holds is shown from the start.
  activity->commands().keyDialog->dismiss();
  // Lets the dismissal empty keyDialog before the next dialog is opened.
  advance(0);
  open("inventory");
  EXPECT_EQ(keyText(), "I");
  activity->commands().keyDialog->dismiss();
  advance(0);

  // On a narrow surface the dialog gives up its usual width of 320: here it is 300 - 32 = 268.
  host->setSurfaceSize(300, 600, 1.0f);
  open("inventory");
  EXPECT_EQ(activity->commands().keyDialog->getWindow()->getAttributes().width, 268);
}

// The menu of a HUD control, with the HUD of the local world's art.
class KeybindMenu : public KeybindDialog {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.putWorldHudArt();
    setup.updater = store.install();
  }
  // The base fixture runs without a HUD, and the menu does not open without one, so a HUD is put
  // straight into the activity. The anchor is a bare view, enough for the menu to hang on.
  void SetUp() override {
    KeybindDialog::SetUp();
    MainActivityProbe::hud(*activity) = std::make_shared<NativeHud>(activity.get(), 1280, 720);
    anchor = std::make_shared<droid::View>(activity.get());
  }
  // The menu and the window are closed and their queued work run while the HUD still exists; the
  // HUD goes next, and the base then closes any capture dialog.
  void TearDown() override {
    if (activity->commands().keyMenu) activity->commands().keyMenu->dismiss();
    activity->closeDialog();
    advance(0);
    MainActivityProbe::hud(*activity).reset();
    KeybindDialog::TearDown();
  }
  std::vector<std::string> entries() {
    std::vector<std::string> out;
    if (!activity->commands().keyMenu) return out;
    droid::Menu& menu = activity->commands().keyMenu->getMenu();
    for (int i = 0; i < menu.size(); ++i) {
      // The item ids must match the positions in the list, whichever entries a control offers.
      EXPECT_EQ(menu.getItem(i)->getItemId(), i);
      out.push_back(menu.getItem(i)->getTitle());
    }
    return out;
  }
  void choose(int index) {
    droid::MenuItem* item = activity->commands().keyMenu->getMenu().getItem(index);
    // Calls the menu's listener directly, as a tap on the entry would; true means that the choice
    // was handled.
    EXPECT_TRUE(activity->commands().keyMenu->itemClickListener(item));
    advance(0);
  }

  test::ContentStore store;
  std::shared_ptr<droid::View> anchor;
};

TEST_F(KeybindMenu, OffersTheControlsActions) {
  activity->commands().keybindMenu("slot3", anchor.get());
  EXPECT_EQ(entries(), (std::vector<std::string>{"Configurar atalho", "Set Key"}));
  choose(0);
  EXPECT_EQ(activity->windowKey, "binding");
  // Control names count from one and binding slots from zero: "slot3" is slot 2.
  EXPECT_EQ(activity->commands().bindingSlot, 2);

  // The profile's menu also opens the game menu.
  activity->commands().keybindMenu("profile", anchor.get());
  EXPECT_EQ(entries(), (std::vector<std::string>{"Menu do jogo", "Set Key"}));
  // Set Key is the second entry here, after the control's own action.
  choose(1);
  ASSERT_TRUE(activity->commands().keyDialog);
  EXPECT_EQ(views().at(1)->text.toString(), "Ficha do personagem");
}

// Being in the world and having a HUD are separate conditions. The HUD is removed only after the
// player has entered the world again, so the second check fails for its own reason.
TEST_F(KeybindMenu, NothingOpensOutsideTheWorld) {
  leaveWorld();
  activity->commands().keybindMenu("slot3", anchor.get());
  EXPECT_FALSE(activity->commands().keyMenu);
  enterWorld();
  MainActivityProbe::hud(*activity).reset();
  activity->commands().keybindMenu("slot3", anchor.get());
  EXPECT_FALSE(activity->commands().keyMenu);
}

// The wired HUD in the world on the real UI host: right clicks on its
// control views, its empty and long-pressed slots, its floating hotkeys.
class KeybindMenuOnTheHost : public test::InWorldTest {
 protected:
  // The base fills in the setup first, and the class is then set on its player. The id "mago" ties
  // the player to the catalog class below, whose abilities name the spell controls: spell2 is the
  // second one, "Escudo".
  void configure(MainActivity::Setup& setup) override {
    InWorldTest::configure(setup);
    setup.catalog = droid::JSONObject(R"({"classes": [{"id": "mago", "abilities": [
        {"id": "s1", "name": "Espada", "requiredLevel": 1},
        {"id": "s2", "name": "Escudo", "requiredLevel": 2},
        {"id": "s3", "name": "Pedra", "requiredLevel": 3},
        {"id": "s4", "name": "Poção", "requiredLevel": 4},
        {"id": "s5", "name": "Espada", "requiredLevel": 5}]}]})");
    setup.snapshot.getJSONObject("player").put("classId", "mago");
  }
  // The ids come before build(), because the HUD places its floating hotkeys from preferences kept
  // under the account and character.
  void SetUp() override {
    InWorldTest::SetUp();
    activity->account = "a1";
    activity->characterId = "c1";
    build();
  }
  void TearDown() override {
    if (activity->commands().keyMenu) activity->commands().keyMenu->dismiss();
    if (activity->commands().keyDialog) activity->commands().keyDialog->dismiss();
    activity->closeDialog();
    advance(0);
    InWorldTest::TearDown();
  }
  // Builds a new HUD from the activity's present state. The frame lays it out, which rightClick()
  // needs to find a control's place and size on screen.
  void build() {
    MainActivityProbe::buildHud(*activity, 1280, 720);
    frame();
    advance(0);
  }
  // A press of the right mouse button on the control's view.
  void rightClick(const std::string& control) {
    const std::shared_ptr<droid::View> view = activity->hud()->keybindControl(control);
    // A failed ASSERT in a helper leaves the helper, not the test, so the lines after the call
    // still run.
    ASSERT_TRUE(view) << control;
    int at[2] = {0, 0};
    view->getLocationOnScreen(at);
    // Aims at the middle of the view: one at (100, 40) and 60 px square is pressed at (130, 70).
    // The events go through the host, so the hit test and the HUD's wiring are exercised too.
    const float x = static_cast<float>(at[0] + view->getWidth() / 2);
    const float y = static_cast<float>(at[1] + view->getHeight() / 2);
    droid::MotionEvent down = droid::test::mouse(droid::MotionEvent::ACTION_DOWN, x, y,
                                                 droid::MotionEvent::BUTTON_SECONDARY);
    host->dispatchMotion(down);
    droid::MotionEvent up = droid::test::mouse(droid::MotionEvent::ACTION_UP, x, y);
    host->dispatchMotion(up);
    advance(0);
  }
  std::vector<std::string> entries() {
    std::vector<std::string> out;
    if (!activity->commands().keyMenu) return out;
    droid::Menu& menu = activity->commands().keyMenu->getMenu();
    for (int i = 0; i < menu.size(); ++i) out.push_back(menu.getItem(i)->getTitle());
    return out;
  }
  void choose(int index) {
    EXPECT_TRUE(activity->commands().keyMenu->itemClickListener(
        activity->commands().keyMenu->getMenu().getItem(index)));
    advance(0);
  }
  std::string caption() {
    // Walks the dialog's layout by position: the content frame's first child holds the title at 0
    // and the caption at 1. A change of nesting has to be followed here.
    auto* column = dynamic_cast<droid::ViewGroup*>(
        activity->commands().keyDialog->getWindow()->decor->findViewById(
            droid::Window::ID_CONTENT));
    auto* content = dynamic_cast<droid::ViewGroup*>(column->getChildAt(0));
    return dynamic_cast<droid::TextView*>(content->getChildAt(1))->text.toString();
  }
};

TEST_F(KeybindMenuOnTheHost, ARightClickOpensTheControlsMenu) {
  rightClick("slot3");
  EXPECT_EQ(entries(), (std::vector<std::string>{"Configurar atalho", "Set Key"}));
  choose(0);
  EXPECT_EQ(activity->windowKey, "binding");
  EXPECT_EQ(activity->commands().bindingSlot, 2);
  activity->closeDialog();
  advance(0);

  rightClick("spell2");
  EXPECT_EQ(entries(), (std::vector<std::string>{"Set Key"}));
  choose(0);
  ASSERT_TRUE(activity->commands().keyDialog);
  // The right click supplies the detail itself, taken from the ability in that slot, whereas the
  // dialog tests pass it by hand.
  EXPECT_EQ(caption(), "Magia 2 · Escudo");
  activity->commands().keyDialog->dismiss();
  advance(0);

  rightClick("profile");
  EXPECT_EQ(entries(), (std::vector<std::string>{"Menu do jogo", "Set Key"}));

  // Out of the world nothing opens.
  activity->commands().keyMenu->dismiss();
  // The handle is emptied by hand so that the check after leaveWorld() cannot find the profile's
  // old menu.
  activity->commands().keyMenu.reset();
  leaveWorld();
  rightClick("slot3");
  EXPECT_FALSE(activity->commands().keyMenu);
  enterWorld();
}

TEST_F(KeybindMenuOnTheHost, FreeAndLongPressedSlotsOpenThePicker) {
  // Slot 4 is free, so using it opens the picker instead of an action. The index is passed as it
  // is, counting from zero.
  activity->commands().activateSlot(4);
  EXPECT_EQ(activity->windowKey, "binding");
  EXPECT_EQ(activity->commands().bindingSlot, 4);
  activity->closeDialog();
  advance(0);
  // The floating hotkey's long press comes from its keeper, at release.
  NativeHudProbe::slots(*activity->hud())[8]->button->performLongClick();
  advance(0);
  EXPECT_EQ(activity->windowKey, "binding");
  EXPECT_EQ(activity->commands().bindingSlot, 8);
}

TEST_F(KeybindMenuOnTheHost, FloatingHotkeysComeBackWhereTheyWereLeft) {
  const std::string key = "character.a1.c1.floating.landscape.1";
  // The two numbers are shares of the free space, not pixels: x = 1 is the far right and y = 0 the
  // top. They are committed before build(), since the position is applied when the HUD is built.
  activity->preferences->edit().putFloat(key + ".x", 1.0f).putFloat(key + ".y", 0.0f).commit();
  build();
  const std::shared_ptr<droid::FrameLayout> container =
      NativeHudProbe::floatingFrames(*activity->hud()).at(1);
  const int size = container->getWidth();
  // With a width of zero the position check below would hold for a container that was never laid
  // out.
  ASSERT_GT(size, 0);
  // Adds the translation to the laid-out edge, so the check holds whichever of the two moves the
  // container. With a size of 60 the sum would be 1220.
  EXPECT_EQ(container->getLeft() + container->getTranslationX(), 1280 - size);
  EXPECT_EQ(container->getTop() + container->getTranslationY(), 0);
}

// The real activity, also keeping the god slots whose picker it was asked
// for.
class GodSlotLog : public MainActivity {
 public:
  using MainActivity::MainActivity;
  // Records the slot and still runs the real method, so a test can check both the slot asked for
  // and the window that opens.
  void godSlots(int slot) override {
    slots.push_back(slot);
    MainActivity::godSlots(slot);
  }
  std::vector<int> slots;
};

class GodSlotMenu : public KeybindMenuOnTheHost {
 protected:
  // The god class's weapon face of the basic-attack button.
  void configure(MainActivity::Setup& setup) override {
    const std::string weapon = "game-assets/class-attack-weapons/deus.webp";
    // The picture goes into the store before the base configures the rest, under the path by which
    // the game asks for it.
    store.put("/" + weapon, droid::Files::readAllBytes(droid::File(
                                ORVEK_SOURCE_DIR "/tests/server/world/generated/" + weapon)));
    KeybindMenuOnTheHost::configure(setup);
  }
  std::shared_ptr<MainActivity> make(MainActivity::Setup setup) override {
    return std::make_shared<GodSlotLog>(std::move(setup));
  }
  // The cast holds because make() above creates the activity as a GodSlotLog.
  std::vector<int>& slots() { return static_cast<GodSlotLog*>(activity.get())->slots; }
  // The player of the class, with the god class's five slots.
  void playAs(const std::string& classId) {
    // Both classes get the same god slots on the player, so what differs between the two tests is
    // the class id and not the data.
    const std::string five = R"([{"id": "s1", "name": "Um"}, {"id": "s2", "name": "Dois"},
        {"id": "s3", "name": "Tres"}, {"id": "s4", "name": "Quatro"}, {"id": "s5", "name": "Cinco"}])";
    Json::array(activity->catalog, "classes")
        .put(droid::JSONObject(R"({"id": "deus", "allAbilities": )" + five + "}"));
    activity->catalog.put("skills", droid::JSONArray(five));
    // self shares its data with the snapshot, so the puts below change the player from which
    // build() then makes the HUD.
    droid::JSONObject self = activity->snapshot.getJSONObject("player");
    self.put("classId", classId);
    self.put("godSlots", droid::JSONArray(R"(["s1", "s2", "s3", "s4", "s5"])"));
    build();
  }
};

TEST_F(GodSlotMenu, TheMenuAndALongPressOpenThePickerOfTheSlot) {
  playAs("deus");
  rightClick("spell3");
  EXPECT_EQ(entries(), (std::vector<std::string>{"Escolher magia", "Set Key"}));
  choose(0);
  EXPECT_EQ(activity->windowKey, "godSlots");
  // "spell3" counts from one and the recorded slot from zero, hence 2.
  EXPECT_EQ(slots(), (std::vector<int>{2}));
  activity->closeDialog();
  advance(0);

  EXPECT_TRUE(activity->hud()->keybindControl("spell3")->performLongClick());
  advance(0);
  EXPECT_EQ(activity->windowKey, "godSlots");
  // The second 2 comes from the long press; the first is still there from the menu, as the log is
  // not cleared in between.
  EXPECT_EQ(slots(), (std::vector<int>{2, 2}));
  activity->closeDialog();
  advance(0);
}

TEST_F(GodSlotMenu, OtherClassesGetNeither) {
  playAs("mago");
  rightClick("spell3");
  EXPECT_EQ(entries(), (std::vector<std::string>{"Set Key"}));
  activity->commands().keyMenu->dismiss();
  activity->hud()->keybindControl("spell3")->performLongClick();
  advance(0);
  // An empty window key together with an empty log shows that the long press neither opened a
  // window nor asked for a picker.
  EXPECT_EQ(activity->windowKey, "");
  EXPECT_TRUE(slots().empty());
}

}  // namespace
}  // namespace orvek
