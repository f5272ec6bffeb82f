// The appearance editor as the game window "appearance" on the real activity
// and UI host: the option grid, the colour bars, restore, turning and pose,
// the selected tile, the window's reflow, a player without a look, and the
// editor's pictures in landscape and portrait.
#include "game/screens/CharacterEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/glyph_cache.h"
#include "droid/lang/exceptions.h"
#include "editor_fixture.h"
#include "game/art/CharacterView.h"
#include "game/windows/NativeSettingsWindow.h"
#include "support/window_golden.h"

namespace orvek::test {
namespace {

using Editor = EditorTest;

// Twelve tiles never fill the second row at either screen size. With 7 columns it holds 5 tiles
// and 2 empty places, with 11 columns 1 tile and 10 empty places.
TEST_F(Editor, TheLastRowOfTheGridIsFilledUp) {
  struct Row {
    int width, height;
    size_t columns;
  };
  for (const Row& row : {Row{720, 1280, 7}, Row{1280, 720, 11}}) {
    SCOPED_TRACE(row.width);
    screen(row.width, row.height);
    open();
    CharacterEditor* shown = editor();
    ASSERT_NE(shown, nullptr);
    // The count is asserted because the indexes below reach past the first row, up to options[11].
    ASSERT_EQ(shown->options.size(), 12u);
    // The first tile of the second row starts it; the row holds the rest of
    // the tiles and empty places up to the column count, all as wide.
    auto* second = dynamic_cast<droid::ViewGroup*>(shown->options[row.columns]->getParent());
    ASSERT_NE(second, nullptr);
    // The last tile of the first row must have another parent, which shows that the wrap falls
    // exactly at the column count and not earlier.
    EXPECT_NE(shown->options[row.columns - 1]->getParent(), second);
    ASSERT_EQ(static_cast<size_t>(second->getChildCount()), row.columns);
    const size_t tiles = 12 - row.columns;
    const int width = shown->options[0]->getWidth();
    EXPECT_GT(width, 0);
    for (size_t i = 0; i < row.columns; ++i) {
      droid::View* place = second->getChildAt(static_cast<int>(i));
      // A tile is a FrameLayout and a filler is not, so the cast tells them apart: with 7 columns,
      // places 0 to 4 must be tiles and places 5 and 6 fillers.
      EXPECT_EQ(dynamic_cast<droid::FrameLayout*>(place) != nullptr, i < tiles) << i;
      // One pixel of difference is accepted between places that share the row's width.
      EXPECT_NEAR(place->getWidth(), width, 1) << i;
    }
    activity->closeDialog();
  }
}

TEST_F(Editor, TheColourBarsRunTheirRanges) {
  open();
  struct Drag {
    const char* bar;
    bool right;
    int hue, saturation, brightness;
    int row;
    const char* shown;
  };
  // The drags build on one another in a single open editor, so their order matters. The look
  // starts at hue 30, saturation 120 and brightness 90, and each row repeats the values that
  // earlier drags left behind.
  for (const Drag& d : {Drag{"character.pc.hue", true, 359, 120, 90, 0, "359\u00b0"},
                        Drag{"character.pc.brightness", false, 359, 120, 50, 2, "50%"},
                        Drag{"character.pc.brightness", true, 359, 120, 150, 2, "150%"},
                        Drag{"character.pc.saturation", false, 359, 0, 150, 1, "0%"}}) {
    SCOPED_TRACE(d.shown);
    drag(d.bar, d.right);
    // Dragging changes the colours and leaves the chosen character at 1, since no tile is tapped.
    const CharacterLook look = editor()->state.look;
    EXPECT_EQ(look, (CharacterLook{1, d.hue, d.saturation, d.brightness}));
    EXPECT_EQ(plaque(d.row), d.shown);
    // The preview and every tile wear the colours.
    EXPECT_EQ(editor()->preview->shownLook(), look);
    // Tile 7 stands for the others: it keeps its own character while taking over the three colour
    // values.
    EXPECT_EQ(editor()->optionViews[7]->shownLook(),
              (CharacterLook{7, d.hue, d.saturation, d.brightness}));
  }
  EXPECT_EQ(activity->windowKey, "appearance");
}

TEST_F(Editor, RestoreGivesTheUncolouredSheet) {
  open();
  // Every value is moved off the restored one first: character 5, hue 359, saturation 0,
  // brightness 150. Restoring must reset the three colours and still keep the character.
  press("character.option.5");
  drag("character.pc.hue", true);
  drag("character.pc.saturation", false);
  drag("character.pc.brightness", true);
  press("character.original");
  CharacterEditor* shown = editor();
  EXPECT_EQ(shown->state.look, (CharacterLook{5, 0, 100, 100}));
  std::vector<int> progress;
  for (const auto& slider : shown->sliders) progress.push_back(slider.bar->getProgress());
  // The brightness bar counts from its lowest value of 50, so 100% is progress 50, while hue and
  // saturation count from 0 and match their values.
  EXPECT_EQ(progress, (std::vector<int>{0, 100, 50}));
  EXPECT_EQ(plaque(0), "0\u00b0");
  EXPECT_EQ(plaque(1), "100%");
  EXPECT_EQ(plaque(2), "100%");
}

TEST_F(Editor, TurningAndThePose) {
  struct Turns {
    const char* presses;  // l: turn left, r: turn right
    int row;
  };
  // Left turns step through the rows 0, 1, 3, 2 and then back to 0. A right turn takes the same
  // cycle backwards, so "r" from the start lands on row 2, the same as "lll".
  for (const Turns& t : {Turns{"", 0}, Turns{"l", 1}, Turns{"ll", 3}, Turns{"lll", 2},
                         Turns{"llll", 0}, Turns{"lr", 0}, Turns{"r", 2}, Turns{"rl", 0}}) {
    SCOPED_TRACE(t.presses);
    // A fresh editor each time: an open one would hand on its State.
    activity->closeDialog();
    open();
    for (const char* c = t.presses; *c; ++c)
      press(*c == 'l' ? "character.turn.left" : "character.turn.right");
    EXPECT_EQ(editor()->preview->facingRow(), t.row);
  }
  // The editor of the last pass is still open here. Its button is looked up once and read again
  // after the press, so the same button must change its caption, which names the pose being shown.
  auto* pose = dynamic_cast<droid::Button*>(view("character.pose"));
  ASSERT_NE(pose, nullptr);
  EXPECT_TRUE(editor()->preview->isWalking());
  EXPECT_EQ(pose->text.toString(), activity->t("character.pc.walk"));
  press("character.pose");
  EXPECT_FALSE(editor()->preview->isWalking());
  EXPECT_EQ(pose->text.toString(), activity->t("character.pc.idle"));
  EXPECT_EQ(view("character.turn.left")->contentDescription, activity->t("character.pc.turn_left"));
}

TEST_F(Editor, TheTappedTileIsGoldAndTheOthersCream) {
  open();
  const std::shared_ptr<CartoonSkin> skin = activity->cartoon();
  // Both checks look the tile up afresh on each call and answer false when the background is of
  // another drawable type, so a wrong background fails as a mismatch and not as a crash.
  const auto gold = [&](int i) {
    auto* face = dynamic_cast<CartoonSkin::Chunky*>(editor()->options[i]->getBackground().get());
    return face && face->colors == skin->colors(CartoonSkin::Kind::Gold);
  };
  const auto cream = [&](int i) {
    auto* box = dynamic_cast<droid::GradientDrawable*>(editor()->options[i]->getBackground().get());
    return box && box->solidColor == skin->palette.cream && box->strokeWidth > 0;
  };
  // Before any tap, the gold tile is the character of the player's own look, which is 1.
  EXPECT_TRUE(gold(1));
  press("character.option.4");
  // A tap replaces the character alone; hue 30, saturation 120 and brightness 90 carry over to the
  // state and the preview.
  EXPECT_EQ(editor()->state.look, (CharacterLook{4, 30, 120, 90}));
  EXPECT_EQ(editor()->preview->shownLook(), (CharacterLook{4, 30, 120, 90}));
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(gold(i), i == 4) << i;
    EXPECT_EQ(cream(i), i != 4) << i;
  }
  // Indexes start at 0 but the spoken description counts from 1, so tile 4 is announced as 5.
  EXPECT_EQ(editor()->options[4]->contentDescription, activity->t("character.pc.option", "5"));
  // Tapped again, the gold face stays the one it had.
  droid::Drawable* face = editor()->options[4]->getBackground().get();
  press("character.option.4");
  EXPECT_EQ(editor()->options[4]->getBackground().get(), face);
}

TEST_F(Editor, AReflowKeepsTheEdit) {
  open();
  press("character.option.9");
  drag("character.pc.hue", true);
  press("character.turn.left");
  press("character.pose");
  // These two pointers serve to compare addresses after the reflow, which puts a new editor and a
  // new dialog in their place.
  const CharacterEditor* before = editor();
  const droid::Dialog* dialog = activity->openDialog.get();
  // The screen turns: the window is rendered again for its key.
  screen(720, 1280);
  activity->reflowWindow("appearance");
  settle();
  CharacterEditor* after = editor();
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after, before);
  EXPECT_NE(activity->openDialog.get(), dialog);
  // The edit crosses over as state, and the new preview and bars are set from it: one left turn
  // gives turn 1 and row 1, and the hue bar stands at 359 again.
  EXPECT_EQ(after->state.look, (CharacterLook{9, 359, 120, 90}));
  EXPECT_EQ(after->state.turn, 1);
  EXPECT_FALSE(after->state.walking);
  EXPECT_EQ(after->preview->facingRow(), 1);
  EXPECT_EQ(after->sliders[0].bar->getProgress(), 359);
  // Opened afresh, it starts from the player's look again.
  activity->closeDialog();
  open();
  EXPECT_EQ(editor()->state.look, (CharacterLook{1, 30, 120, 90}));
  EXPECT_TRUE(editor()->state.walking);
}

TEST_F(Editor, APlayerWithoutALookOpensNothing) {
  struct Case {
    const char* wardrobe;
    const char* message;
  };
  // The two refusals are a missing look and a look out of range: characters run from 0 to 11, so
  // 12 is the first one too high. The message quotes the look as compact JSON, without the spaces
  // of the input.
  for (const Case& c : {Case{"null", "Jogador sem aparência do pack."},
                        Case{R"({"character": 12, "hue": 0, "saturation": 100, "brightness": 100})",
                             "Aparência de personagem fora das faixas: "
                             R"({"character":12,"hue":0,"saturation":100,"brightness":100})"}}) {
    wearing(c.wardrobe);
    try {
      // The editor is opened directly, so the exception arrives here. If nothing is thrown, the
      // failure below reports it.
      CharacterEditor::open(activity.get());
      ADD_FAILURE() << c.wardrobe << " opened";
    } catch (const droid::IllegalStateException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // A refused look must leave no half-opened window and no key behind.
    EXPECT_FALSE(activity->openDialog);
    EXPECT_EQ(activity->windowKey, "");
  }
}

TEST_F(Editor, EveryTabOfTheSettingsOpensIt) {
  // Nothing is closed between passes, so from the second tab on the settings open while the editor
  // of the pass before is showing.
  for (const char* tab : {"audio", "video", "controls"}) {
    SCOPED_TRACE(tab);
    NativeSettingsWindow::settings(activity.get(), tab);
    settle();
    auto* button = dynamic_cast<droid::Button*>(view("settings.appearance"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text.toString(), activity->t("character.pc.title"));
    press("settings.appearance");
    settle();
    EXPECT_EQ(activity->windowKey, "appearance");
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->state.look, (CharacterLook{1, 30, 120, 90}));
  }
}

// Adds a fixed backdrop behind the editor and compares the host's window with stored pictures,
// looked up by name in the golden folder.
class EditorPictures : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    testing_support::grassBackdrop(*activity);
  }
  ::testing::AssertionResult matches(const std::string& name) {
    return testing_support::windowMatchesGolden(*host, "tests/game/screens/golden", name);
  }
};

TEST_F(EditorPictures, LandscapeAndPortrait) {
  struct Shot {
    int width, height;
    const char* name;
  };
  for (const Shot& s : {Shot{1280, 720, "editor_landscape"}, Shot{720, 1280, "editor_portrait"}}) {
    SCOPED_TRACE(s.name);
    screen(s.width, s.height);
    open();
    // Choosing tile 3 puts the gold face on another tile than the one the player's look selects at
    // opening.
    press("character.option.3");
    EXPECT_TRUE(matches(s.name));
    // An editor left open would hand its state to the next one, so it is closed before the other
    // screen shape is drawn.
    activity->closeDialog();
    settle();
  }
}

}  // namespace
}  // namespace orvek::test
