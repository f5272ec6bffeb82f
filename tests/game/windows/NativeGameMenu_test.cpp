// The game menu through the real activity in the world: its geometry in HUD
// units, opening and closing it, what closes it (a tile, a resize, a
// configuration change) and what does not (a move), and a released menu
// that dies on a later looper turn.
#include "game/windows/NativeGameMenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "droid/graphics/glyph_cache.h"
#include "droid/lang/exceptions.h"
#include "droid/view/image_view.h"
#include "droid/view/popup.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/core/intake_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/support/notices.h"
#include "game/trade/RealmShop.h"
#include "support/golden_image.h"
#include "support/view_tree.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

// Drives the game menu from outside: a table test calls its static geometry directly, and the
// other tests work on an activity that already stands in a world. They reach the menu through
// NativeGameMenu::OPEN, which is keyed by the activity, find its buttons by their content
// description and press them. Closing a menu takes it out of OPEN at once, but a posted runnable
// keeps the object until the looper turns, so the tests call advance(0) where that turn matters.
// The last test compares drawn menus with stored pictures, which makes language, surface size and
// glyph cache part of its setup.
TEST(NativeGameMenuGeometry, SizesAndPlacesInHudUnits) {
  struct Case {
    float w, h;
    bool diamonds;
    float width, height, margin, bottom, x, y;
    int columns;
  };
  // The places follow from the sizes: x is w - margin - width and y is h - bottom - height. For
  // 500 x 900 that is 500 - 12 - 244 = 244 and 900 - 335 - 324 = 241. A row of tiles takes 71
  // units on top of a fixed 40, so eight tiles in two columns make 4 * 71 + 40 = 324 and the ten
  // with diamonds 5 * 71 + 40 = 395.
  const Case cases[] = {
      // Portrait and landscape, with and without diamonds.
      {500, 900, false, 244, 324, 12, 335, 244, 241, 2},
      {900, 500, false, 392, 182, 16, 117, 492, 201, 4},
      {500, 900, true, 244, 395, 12, 335, 244, 170, 2},
      {900, 500, true, 392, 253, 16, 117, 492, 130, 4},
      // A square is landscape.
      {1000, 1000, false, 392, 182, 16, 117, 592, 701, 4},
      // Tall: the bottom stays at its bound; low: 12 from the bottom, the top above.
      {500, 2000, false, 244, 324, 12, 335, 244, 1341, 2},
      {200, 330, false, 244, 324, 12, 12, -56, -6, 2},
      // Between: the top 12 units below the screen top.
      {500, 250, false, 392, 182, 16, 56, 92, 12, 4},
  };
  for (const Case& c : cases) {
    const NativeGameMenu::Geometry g = NativeGameMenu::geometry_(c.w, c.h, c.diamonds);
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    EXPECT_FLOAT_EQ(g.width, c.width);
    EXPECT_FLOAT_EQ(g.height, c.height);
    EXPECT_FLOAT_EQ(g.margin, c.margin);
    // The expected values equal h - height - 12, held between 12 and a bound of 335 in portrait or
    // 117 in landscape. 500 x 250 gives 250 - 182 - 12 = 56 and stays; 200 x 330 gives 330 - 324 -
    // 12 = -6 and is raised to 12; 500 x 2000 gives 1664 and is cut to 335.
    EXPECT_FLOAT_EQ(g.bottom, c.bottom);
    // A panel wider than the screen is not pulled back in: 200 - 12 - 244 = -56 is the expected x,
    // so the right margin holds and the left edge is lost.
    EXPECT_FLOAT_EQ(g.x, c.x);
    EXPECT_FLOAT_EQ(g.y, c.y);
    EXPECT_EQ(g.columns, c.columns);
  }
}

// Gives the in-world activity what the menu needs to open: tile pictures in the store and a
// catalogue with head art. The two lookups go through OPEN at the time of the call, so after a
// toggle they speak of the current menu.
class GameMenuTest : public test::InWorldTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    // The tiles' pictures as the local world serves them.
    for (const char* path : {"/game-assets/menu/shop.webp", "/game-assets/menu/ranking.webp",
                             "/game-assets/menu/tasks.webp", "/game-assets/menu/pass.webp",
                             "/game-assets/progression/backpack-v1.webp",
                             "/game-assets/hud-reference/board-nav-settings.webp"}) {
      // The same path is the key in the store and the file's place below the generated world, so a
      // new picture needs just its path in the list above.
      store.put(path, droid::Files::readAllBytes(droid::File(
                          std::string(ORVEK_SOURCE_DIR "/tests/server/world/generated") + path)));
    }
    InWorldTest::configure(setup);
  }
  void SetUp() override {
    InWorldTest::SetUp();
    // The language is fixed because some tests look tiles up by their English labels, such as
    // "Tasks" and "Battle Pass".
    activity->i18n->setLanguage("en");
    // The menu refuses to open without this data: the cap is the head item and the knight the
    // class that it needs. A test below takes away first one and then the other and expects an
    // exception for both.
    activity->catalog = droid::JSONObject(R"({
        "equipment": [{"id": "boots", "slot": "feet"}, {"id": "cap", "slot": "head"}],
        "classes": [{"id": "knight", "abilities": [{"id": "slash"}]}]})");
    frame();
  }
  // The menu goes before the activity does, since OPEN is static and would otherwise keep an entry
  // for it into the next test. advance(0) then runs the posted runnable that still holds the
  // closed menu.
  void TearDown() override {
    NativeGameMenu::dismiss(activity.get());
    advance(0);
    InWorldTest::TearDown();
  }
  // Null means that no menu is open for this activity. The returned pointer shares ownership, so a
  // test that keeps it also keeps a closed menu alive and can still read its fields.
  std::shared_ptr<NativeGameMenu> open() {
    const auto found = NativeGameMenu::OPEN.find(activity.get());
    return found == NativeGameMenu::OPEN.end() ? nullptr : found->second;
  }
  // The tile or bottom button of the label.
  droid::View* tile(const std::string& label) {
    const std::shared_ptr<NativeGameMenu> menu = open();
    if (!menu) return nullptr;
    // Goes through the panel's direct children and compares the whole label. The result is null
    // both when the menu is closed and when no child has the label, and the view belongs to the
    // panel.
    for (int i = 0; i < menu->panel->getChildCount(); ++i) {
      droid::View* child = menu->panel->getChildAt(i);
      if (child->contentDescription == label) return child;
    }
    return nullptr;
  }
};

TEST_F(GameMenuTest, TogglingOpensAndClosesANewMenuEachTime) {
  NativeGameMenu::toggle(activity.get());
  const std::shared_ptr<NativeGameMenu> first = open();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->shown);
  EXPECT_TRUE(first->popup->isShowing());
  // 1280 x 720 at density 1: landscape, 8 tiles and the community button.
  EXPECT_EQ(first->geometry.columns, 4);
  EXPECT_EQ(first->panel->getChildCount(), 9);
  EXPECT_NE(tile("Tasks"), nullptr);
  EXPECT_NE(tile("Battle Pass"), nullptr);
  // Counted while the menu is open, so that the smaller count after closing shows that the menu
  // took its layout listener off the content view.
  const size_t listeners = content->layoutChangeListeners.size();

  NativeGameMenu::toggle(activity.get());
  EXPECT_EQ(open(), nullptr);
  // `first` still owns the closed menu here, which is why its state can be read after OPEN has let
  // go of it.
  EXPECT_FALSE(first->shown);
  EXPECT_LT(content->layoutChangeListeners.size(), listeners);
  EXPECT_TRUE(activity->componentCallbacks.empty());
  EXPECT_FALSE(first->popup->isShowing());

  // Toggling again builds a new menu; the old one goes on a later turn.
  NativeGameMenu::toggle(activity.get());
  const std::shared_ptr<NativeGameMenu> second = open();
  ASSERT_NE(second, nullptr);
  // Both pointers are held, so the two menus live side by side and the comparison cannot be fooled
  // by a reused address.
  EXPECT_NE(second, first);
  // One callback after two openings: the first menu removed its own on closing, so they do not
  // pile up on the activity.
  EXPECT_EQ(activity->componentCallbacks.size(), 1u);
}

TEST_F(GameMenuTest, AReleasedMenuDiesOnALaterLooperTurn) {
  std::weak_ptr<NativeGameMenu> weak;
  NativeGameMenu::toggle(activity.get());
  // The shared pointer from open() is a temporary that ends with this statement. Kept in a
  // variable, it would hold the menu and the last expectation could not be met.
  weak = open();
  ASSERT_FALSE(weak.expired());
  NativeGameMenu::dismiss(activity.get());
  EXPECT_EQ(open(), nullptr);
  EXPECT_FALSE(weak.expired());  // the posted runnable still holds it
  // No time passes, but the posted work runs, and with it goes the last reference to the menu.
  advance(0);
  EXPECT_TRUE(weak.expired());
}

TEST_F(GameMenuTest, ATileClosesTheMenuBeforeItsWindowOpens) {
  NativeGameMenu::toggle(activity.get());
  droid::View* settings = tile(activity->t("menu.settings"));
  ASSERT_NE(settings, nullptr);
  settings->performClick();
  advance(0);
  EXPECT_EQ(open(), nullptr);
  EXPECT_EQ(activity->windowKey, "settings");
  // Toggling closes the open window before the menu opens.
  NativeGameMenu::toggle(activity.get());
  EXPECT_NE(open(), nullptr);
  // With the menu open again and no dialog left, the settings window from the tile must have been
  // closed by the toggle itself.
  EXPECT_EQ(activity->openDialog, nullptr);
}

TEST_F(GameMenuTest, TheShopTileAsksForTheRealMoneyShop) {
  NativeGameMenu::toggle(activity.get());
  droid::View* shop = tile(activity->t("menu.shop"));
  ASSERT_NE(shop, nullptr);
  // Takes away whatever notice is already there, so that the one read at the end is the shop's.
  test::takeNotice(*activity);
  shop->performClick();
  advance(0);
  EXPECT_EQ(open(), nullptr);
  // The test's web API is never reached: the shop's request fails and says so.
  ASSERT_TRUE(
      waitFor([&] { return !MainActivityProbe::feedback(*activity)->recent.empty(); }, 10000));
  // rfind with position 0 can match at the start alone, so a result of 0 means that the notice
  // begins with "error:". The wording after it is left open.
  EXPECT_EQ(test::takeNotice(*activity).rfind("error:", 0), 0u);
}

TEST_F(GameMenuTest, AMoveKeepsTheMenuAResizeOrAConfigurationChangeClosesIt) {
  NativeGameMenu::toggle(activity.get());
  ASSERT_NE(open(), nullptr);
  const int w = content->getWidth();
  const int h = content->getHeight();
  // Shifted by 10 with the same width and height: the layout listener is called with new edges,
  // yet the size is unchanged and the menu has to stay.
  content->layout(10, 0, 10 + w, h);
  EXPECT_NE(open(), nullptr);
  // From here the width differs, by 100, and that alone must close the menu.
  content->layout(0, 0, w - 100, h);
  EXPECT_EQ(open(), nullptr);

  // Puts the full size back before opening again, so that the next closing comes from the
  // configuration change and not from a layout.
  content->layout(0, 0, w, h);
  NativeGameMenu::toggle(activity.get());
  ASSERT_NE(open(), nullptr);
  droid::Configuration configuration;
  activity->onConfigurationChanged(configuration);
  EXPECT_EQ(open(), nullptr);
}

// Two ways of not opening: outside the world the toggle returns quietly, while missing head art in
// the world throws. Neither may leave an entry in OPEN.
TEST_F(GameMenuTest, OutsideTheWorldOrWithoutHeadArtNothingOpens) {
  leaveWorld();
  NativeGameMenu::toggle(activity.get());
  EXPECT_EQ(open(), nullptr);
  enterWorld();

  activity->catalog = droid::JSONObject(R"({"equipment": [{"id": "boots", "slot": "feet"}],
      "classes": [{"id": "knight", "abilities": [{"id": "slash"}]}]})");
  try {
    NativeGameMenu::toggle(activity.get());
    // Reached when the toggle did not throw. FAIL() records the failure and returns from the test,
    // so the second catalogue is not tried then.
    FAIL() << "opened";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_NE(std::string(e.what()).find(activity->t("menu.character_art_error")),
              std::string::npos);
  }
  EXPECT_EQ(open(), nullptr);
  // The head item is back, but the only class is now the mage, so the exception must come from the
  // class and not from the equipment.
  activity->catalog = droid::JSONObject(R"({"equipment": [{"id": "cap", "slot": "head"}],
      "classes": [{"id": "mage", "abilities": [{"id": "bolt"}]}]})");
  EXPECT_THROW(NativeGameMenu::toggle(activity.get()), droid::IllegalStateException);
  EXPECT_EQ(open(), nullptr);
}

TEST_F(GameMenuTest, DiamondsAddTheMarketAndTheWalletAndGenesisSourcesTheJournal) {
  droid::JSONObject player = activity->snapshot.getJSONObject("player");
  // The amount does not matter, the key does: with 0 diamonds the market and the wallet still
  // appear. In the same way the empty genesisSources list below is enough for the journal.
  player.put("diamonds", 0);
  activity->worldDocument = droid::JSONObject(R"({"genesisSources": []})");
  NativeGameMenu::toggle(activity.get());
  ASSERT_NE(open(), nullptr);
  // Eight tiles, the market, the wallet, the community button and the journal. The ten tiles fill
  // three rows of four columns, which gives the height 3 * 71 + 40 = 253.
  EXPECT_EQ(open()->panel->getChildCount(), 12);
  EXPECT_FLOAT_EQ(open()->geometry.height, 253);
  droid::View* community = tile(activity->t("menu.community"));
  droid::View* journal = tile(activity->t("genesis.journal"));
  ASSERT_NE(community, nullptr);
  ASSERT_NE(journal, nullptr);
  // The buttons get their widths in a layout pass, so a frame has to run before they are measured.
  frame();
  // The reference outlives the pointer returned by open() because OPEN goes on owning the menu
  // while it is shown.
  const NativeGameMenu& menu = *open();
  // Landscape: I = 370, S = 182.
  EXPECT_EQ(community->getWidth(), menu.px(182));
  EXPECT_EQ(journal->getWidth(), menu.px(183));
  // The two plunder tiles show the packaged pictures.
  for (const char* key : {"menu.market", "menu.wallet"}) {
    auto* market = dynamic_cast<droid::ViewGroup*>(tile(activity->t(key)));
    ASSERT_NE(market, nullptr) << key;
    auto* image = dynamic_cast<droid::ImageView*>(market->getChildAt(0));
    ASSERT_NE(image, nullptr) << key;
    EXPECT_NE(image->getDrawable(), nullptr) << key;
  }
}

// "Characters" in the community window, like the settings' way back to the
// roster, asks first: no leaves the window as it was, yes closes it and
// leaves the world.
TEST_F(GameMenuTest, TheWayBackToTheRosterAsksFirst) {
  // Searches the window on top at the moment of the call, so the same helper reads the community
  // window first and the question over it later. If several labels have the text, the last one
  // wins.
  const auto topText = [&](const std::string& text) -> droid::TextView* {
    droid::TextView* found = nullptr;
    for (droid::TextView* label : testing_support::ViewTree::allOf<droid::TextView>(
             testing_support::ViewTree::topWindow(*host))) {
      if (label->text.toString() == text) found = label;
    }
    return found;
  };
  NativeGameMenu::reopenCommunity(activity.get());
  frame();
  ASSERT_EQ(activity->windowKey, "community");
  droid::TextView* characters = nullptr;
  for (int i = 0; i < 2 && !characters; ++i) characters = topText(activity->t("menu.characters"));
  ASSERT_NE(characters, nullptr);
  characters->performClick();
  frame();
  // The question is a window over the community window and does not take its key, so the key alone
  // cannot tell whether it is showing.
  EXPECT_EQ(activity->windowKey, "community");
  ASSERT_NE(topText(activity->t("menu.characters.confirm")), nullptr);
  droid::TextView* no = topText(activity->t("main.dialog.cancel"));
  ASSERT_NE(no, nullptr);
  no->performClick();
  advance(0);
  frame();
  EXPECT_EQ(activity->windowKey, "community");
  EXPECT_TRUE(activity->gameBuilt);

  topText(activity->t("menu.characters"))->performClick();
  frame();
  droid::TextView* yes = topText(activity->t("main.characters.back"));
  ASSERT_NE(yes, nullptr);
  yes->performClick();
  advance(0);
  EXPECT_EQ(activity->windowKey, "");
}

// Every dialog's buttons are in the player's language, the framework's own
// cancel and OK texts included: the way back to the roster (also the
// settings' "Change character"), a realm-shop name change and the rune
// recipes. Each dialog's cancel button closes it.
TEST_F(GameMenuTest, EveryDialogsButtonsSpeakThePlayersLanguage) {
  const auto topTexts = [&] {
    return testing_support::ViewTree::allOf<droid::TextView>(
        testing_support::ViewTree::topWindow(*host));
  };
  // Wants the whole text, so "Cancel" does not find a longer label that contains it, and gives
  // null if the top window has no such button.
  const auto button = [&](const std::string& text) -> droid::TextView* {
    for (droid::TextView* view : topTexts()) {
      if (view->text.toString() == text) return view;
    }
    return nullptr;
  };
  // `ok` says whether the dialog also has an OK button to look for; the cancel button is expected
  // of all of them.
  struct Dialog {
    const char* name;
    std::function<void()> open;
    bool ok;
  };
  // The dialogs are kept as functions and not as open windows, because each must be built again
  // after every change of language to pick up its texts.
  const Dialog dialogs[] = {
      {"roster", [&] { NativeGameMenu::askCharacters(activity.get()); }, false},
      {"name change",
       [&] {
         RealmShop::activate(activity.get(),
                             droid::JSONObject(R"({"id": "s-1", "baseId": "name-change"})"),
                             droid::Runnable());
       },
       true},
      {"rune recipes",
       [&] {
         // An empty recipe list is enough for the dialog to open, and the test cares about its
         // button alone.
         activity->catalog.put("runeCrafting", droid::JSONObject(R"({"recipes": []})"));
         activity->commands().chooseRuneRecipe("pedra");
       },
       false},
  };
  for (const auto& [language, cancel, ok] :
       {std::tuple<const char*, const char*, const char*>{"en", "Cancel", "OK"},
        std::tuple<const char*, const char*, const char*>{"pt-BR", "Cancelar", "OK"},
        std::tuple<const char*, const char*, const char*>{"es", "Cancelar", "Aceptar"}}) {
    activity->i18n->setLanguage(language);
    for (const Dialog& dialog : dialogs) {
      SCOPED_TRACE(std::string(language) + " " + dialog.name);
      // Counted anew for each dialog: one more window after opening proves that it came up, and
      // the same number after Cancel that it went, whatever else is open beneath.
      const size_t before = host->windows().size();
      dialog.open();
      frame();
      ASSERT_EQ(host->windows().size(), before + 1);
      if (dialog.ok) {
        EXPECT_NE(button(ok), nullptr);
      }
      droid::TextView* no = button(cancel);
      ASSERT_NE(no, nullptr);
      no->performClick();
      advance(0);
      frame();
      EXPECT_EQ(host->windows().size(), before);
    }
  }
}

TEST_F(GameMenuTest, GoldenLandscapeAndPortrait) {
  for (const auto& [width, height, code, name] :
       {std::tuple<int, int, const char*, const char*>{1280, 720, "en", "game_menu_1280x720"},
        std::tuple<int, int, const char*, const char*>{720, 1280, "en", "game_menu_720x1280"},
        std::tuple<int, int, const char*, const char*>{1280, 720, "pt-BR",
                                                       "game_menu_1280x720_pt-BR"},
        std::tuple<int, int, const char*, const char*>{1280, 720, "es", "game_menu_1280x720_es"}}) {
    // Language and size are set before the menu is built, so that the new menu starts with both.
    activity->i18n->setLanguage(code);
    host->setSurfaceSize(width, height, 1.0f);
    testing_support::settleFrames(*host);
    // Each image from an empty glyph cache: what earlier tests drew leaves
    // glyphs at other sub-pixel offsets.
    droid::gfx::clearGlyphCache();
    // A toggle closes a menu that is open, so one left from the round before would make the next
    // toggle close instead of open.
    NativeGameMenu::dismiss(activity.get());
    advance(0);
    NativeGameMenu::toggle(activity.get());
    ASSERT_NE(open(), nullptr);
    testing_support::settleFrames(*host);
    const std::shared_ptr<droid::Bitmap> layer = host->layer();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(testing_support::matchesGolden(
        *layer, std::string(ORVEK_SOURCE_DIR "/tests/game/windows/golden/") + name + ".png", name));
  }
}

}  // namespace
}  // namespace orvek
