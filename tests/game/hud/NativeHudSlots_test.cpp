// The hotkey slots, the spell and support buttons and their countdowns on the
// real activity: what each shows for its binding, the spell order and lock,
// the art built only on a change, and inconsistent class data.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/image_view.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/hud/hud_fixture.h"
#include "game/hud/native_hud_probe.h"
#include "game/i18n/I18n.h"
#include "game/support/notices.h"

namespace orvek {
namespace {

constexpr long long kReceived = 100000;

std::vector<uint8_t> plain(int width, int height, uint32_t colour) {
  auto bitmap = droid::Bitmap::createBitmap(width, height, droid::Bitmap::ARGB_8888);
  bitmap->eraseColor(static_cast<int>(colour));
  std::vector<uint8_t> out;
  EXPECT_TRUE(bitmap->compressToBytes(droid::Bitmap::WEBP, 100, out));
  return out;
}

const char* const kCatalog = R"({
  "items": [
    {"id": "pocao", "name": "Poção", "kind": "consumable", "use": "health",
     "icon": "/game-assets/items/red.webp"},
    {"id": "runa", "name": "Runa", "kind": "rune", "icon": "/game-assets/items/blue.webp"},
    {"id": "quebrada", "name": "Quebrada", "kind": "consumable",
     "icon": "/game-assets/items/none.webp"}],
  "classes": [
    {"id": "mago", "supportSkills": {"heal": "cura", "speed": "sumida"}, "abilities": [
      {"id": "s10", "name": "Dez", "requiredLevel": 10, "icon": "/game-assets/items/blue.webp"},
      {"id": "s1a", "name": "Um", "requiredLevel": 1, "icon": "/game-assets/items/red.webp"},
      {"id": "s5", "name": "Cinco", "requiredLevel": 5, "icon": "/game-assets/items/red.webp"},
      {"id": "s1b", "name": "Outro", "icon": "/game-assets/items/red.webp"},
      {"id": "s20", "name": "Vinte", "requiredLevel": 20, "icon": "/game-assets/items/red.webp"}]},
    {"id": "quatro", "abilities": [{"id": "a"}, {"id": "b"}, 7, {"id": "c"}, {"id": "d"}]},
    {"id": "deus", "supportSkills": {"heal": "cura"}}],
  "skills": [
    {"id": "cura", "name": "Cura", "icon": "/game-assets/items/red.webp"},
    {"id": "raio", "name": "Raio", "requiredLevel": 5, "icon": "/game-assets/items/blue.webp"}]
})";

class HudSlots : public test::HudFixture {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.put("/game-assets/items/red.webp", plain(4, 4, 0xFFD02020u));
    store.put("/game-assets/items/blue.webp", plain(8, 4, 0xFF2040D0u));
    HudFixture::configure(setup);
  }
  void SetUp() override {
    HudFixture::SetUp();
    droid::SystemClock::setElapsedForTesting(kReceived);
    activity->snapshotReceivedAt = kReceived;
    enterWorld();
    activity->catalog = droid::JSONObject(kCatalog);
  }
  void TearDown() override {
    leaveWorld();
    droid::SystemClock::resetElapsedForTesting();
    HudFixture::TearDown();
  }
  // The last notice offered, "" for none.
  std::string notice() { return test::takeNotice(*activity); }
  std::string integer(long long n) { return activity->i18n->integer(n); }
  static std::string text(const std::shared_ptr<droid::TextView>& view) {
    return view->text.toString();
  }
};

const std::string kMage =
    R"({"classId": "mago", "level": 7, "hp": 50, "maxHp": 100,
        "inventory": [{"id": "p1", "baseId": "pocao", "kind": "consumable", "use": "health",
                       "quantity": 12}],
        "equipment": {}})";

TEST_F(HudSlots, EachSlotShowsWhatItsBindingHolds) {
  activity->commands().slots = {"i:pocao", "i:runa", "i:sumiu", "", "", "",
                                "",        "",       "s:cura",  "", ""};
  auto hud = build(kMage);
  const auto& held = *NativeHudProbe::slots(*hud)[0];
  EXPECT_EQ(held.icon->getVisibility(), droid::View::VISIBLE);
  EXPECT_NE(held.icon->getDrawable(), nullptr);
  EXPECT_EQ(held.icon->colorFilter, nullptr);
  EXPECT_EQ(text(held.quantityLabel), integer(12));
  EXPECT_EQ(held.button->contentDescription, activity->t("main.item_quantity", "Poção", "12"));
  EXPECT_EQ(held.cooldownLabel->getVisibility(), droid::View::GONE);

  // Known but not held: greyed with the count 0.
  const auto& gone = *NativeHudProbe::slots(*hud)[1];
  EXPECT_EQ(gone.icon->getVisibility(), droid::View::VISIBLE);
  EXPECT_NE(gone.icon->colorFilter, nullptr);
  EXPECT_EQ(text(gone.quantityLabel), integer(0));
  EXPECT_EQ(gone.button->contentDescription, activity->t("main.item_quantity", "Runa", "0"));

  // Unknown to the catalogue and not held: no icon, the empty description.
  const auto& unknown = *NativeHudProbe::slots(*hud)[2];
  EXPECT_EQ(unknown.icon->getVisibility(), droid::View::INVISIBLE);
  EXPECT_EQ(unknown.button->contentDescription, activity->t("hud.empty_slot", integer(3)));
  EXPECT_EQ(text(unknown.quantityLabel), integer(0));

  // Free slots, and a skill kept on a floating hotkey, are empty slots.
  struct Free {
    int index;
    long long shown;
  };
  for (const Free& f : {Free{3, 4}, Free{7, 8}, Free{8, 9}}) {
    const auto& slot = *NativeHudProbe::slots(*hud)[static_cast<size_t>(f.index)];
    EXPECT_EQ(slot.button->contentDescription, activity->t("hud.empty_slot", integer(f.shown)))
        << f.index;
    EXPECT_EQ(text(slot.quantityLabel), "") << f.index;
    EXPECT_EQ(slot.icon->getVisibility(), droid::View::INVISIBLE) << f.index;
  }

  // The activity holds every slot's button; a click still reaches it.
  for (size_t i = 0; i < 11; ++i)
    EXPECT_EQ(activity->commands().slotViews[i], NativeHudProbe::slots(*hud)[i]->button) << i;
  notice();
  NativeHudProbe::slots(*hud)[1]->button->performClick();
  EXPECT_EQ(notice(), "error:" + activity->t("hotkey.empty_stack"));
}

// A slot counts every stack of its kind in the backpack, but what is worn;
// a click uses one stack.
TEST_F(HudSlots, ASlotCountsEveryStackOfItsKind) {
  activity->commands().slots = {"i:pocao", "", "", "", "", "", "", "", "", "", ""};
  auto hud = build(
      R"({"classId": "mago", "level": 7, "hp": 50, "maxHp": 100,
          "inventory": [{"id": "p1", "baseId": "pocao", "kind": "consumable", "use": "health",
                         "quantity": 6},
                        {"id": "p2", "baseId": "pocao", "kind": "consumable", "use": "health",
                         "quantity": 1},
                        {"id": "p3", "baseId": "pocao", "kind": "consumable", "use": "health",
                         "quantity": 2}],
          "equipment": {"belt": "p3"}})");
  EXPECT_EQ(text(NativeHudProbe::slots(*hud)[0]->quantityLabel), integer(8));
  EXPECT_EQ(NativeHudProbe::slots(*hud)[0]->button->contentDescription,
            activity->t("main.item_quantity", "Poção", integer(8)));
}

TEST_F(HudSlots, CountdownsAgeFromTheSnapshot) {
  activity->commands().slots = {"i:pocao", "", "", "", "", "", "", "", "", "", ""};
  auto hud = build(kMage);
  struct Case {
    const char* language;
    const char* cooldowns;
    long long elapsed;
    const char* caption;  // "" = hidden
  };
  const Case cases[] = {
      // The last second with one decimal, in the player's language.
      {"pt-BR", R"({"pocao": 2.5})", 2217, "0,3s"},
      {"pt-BR", R"({"pocao": 2.5})", 2417, "0,1s"},
      {"en", R"({"pocao": 2.5})", 2217, "0.3s"},
      {"es", R"({"pocao": 2.5})", 2417, "0,1s"},
      {"pt-BR", R"({"pocao": 0.4})", 0, "0,4s"},
      // Whole seconds rounded up; a value past the 64-bit range is held at its end.
      {"pt-BR", R"({"pocao": 1.2})", 0, "2s"},
      {"pt-BR", R"({"pocao": 5})", 2000, "3s"},
      {"pt-BR", R"({"pocao": 1e30})", 0, "9.223.372.036.854.775.807s"},
      {"en", R"({"pocao": 1e30})", 0, "9,223,372,036,854,775,807s"},
      {"pt-BR", R"({"pocao": 5})", 6000, ""},
      {"pt-BR", R"({"pocao": 0})", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.cooldowns + " " + std::to_string(c.elapsed));
    activity->i18n->setLanguage(c.language);
    droid::SystemClock::setElapsedForTesting(kReceived + c.elapsed);
    droid::JSONObject player(kMage);
    player.put("cooldowns", droid::JSONObject(c.cooldowns));
    refresh(*hud, player.toString());
    const auto& label = NativeHudProbe::slots(*hud)[0]->cooldownLabel;
    const std::string caption = c.caption;
    EXPECT_EQ(text(label), caption);
    EXPECT_EQ(label->getVisibility(), caption.empty() ? droid::View::GONE : droid::View::VISIBLE);
    // A running countdown greys the potion (it cannot be used now).
    EXPECT_EQ(NativeHudProbe::slots(*hud)[0]->icon->colorFilter != nullptr, !caption.empty());
  }
}

TEST_F(HudSlots, TextsFollowTheLanguageAndTheOwnedRows) {
  activity->commands().slots = {"i:pocao", "", "", "", "", "", "", "", "", "", ""};
  // The rows as the local world sends them: the instance id is the base id,
  // and the name is translated from the bundles.
  auto owned = [](const char* name, int quantity) {
    return std::string(R"({"classId": "mago", "level": 7, "inventory": [{"id": "pocao",
        "baseId": "pocao", "kind": "consumable", "name": ")") +
           name + R"(", "quantity": )" + std::to_string(quantity) + "}]}";
  };
  auto hud = build(owned("Poção de Vida", 3));
  EXPECT_EQ(NativeHudProbe::slots(*hud)[0]->button->contentDescription, "Poção de Vida (3)");
  EXPECT_EQ(NativeHudProbe::slots(*hud)[1]->button->contentDescription, "Atalho 2 vazio");
  activity->i18n->setLanguage("en");
  NativeHudProbe::refreshCooldowns(*hud);
  EXPECT_EQ(NativeHudProbe::slots(*hud)[0]->button->contentDescription, "Health Potion (3)");
  EXPECT_EQ(NativeHudProbe::slots(*hud)[1]->button->contentDescription, "Empty shortcut 2");
  // A new state whose row has another count and name.
  refresh(*hud, owned("Bola de Fogo", 5));
  EXPECT_EQ(NativeHudProbe::slots(*hud)[0]->button->contentDescription, "Fireball (5)");
  EXPECT_EQ(text(NativeHudProbe::slots(*hud)[0]->quantityLabel), "5");
}

TEST_F(HudSlots, ArtIsBuiltOnlyWhenItsKeyChanges) {
  activity->commands().slots = {"i:pocao", "i:quebrada", "", "", "", "", "", "", "", "", ""};
  auto hud = build(kMage);
  auto& slot = *NativeHudProbe::slots(*hud)[0];
  const auto first = slot.icon->getDrawable();
  NativeHudProbe::refreshCooldowns(*hud);
  NativeHudProbe::refreshCooldowns(*hud);
  EXPECT_EQ(slot.drawableBuilds, 1);
  EXPECT_EQ(slot.icon->getDrawable(), first);
  // A catalogue whose potion has another picture.
  activity->catalog = droid::JSONObject(kCatalog);
  activity->catalog.getJSONArray("items").getJSONObject(0).put(
      "iconSprite", droid::JSONObject(R"({"url": "/game-assets/items/blue.webp", "sx": 4,
                                          "frameWidth": 4, "frameHeight": 4})"));
  NativeHudProbe::refreshCooldowns(*hud);
  EXPECT_EQ(slot.drawableBuilds, 2);
  EXPECT_NE(slot.icon->getDrawable(), first);

  // Art that cannot be loaded: the slot still shows its count, keeps no art
  // key and tries again on the next refresh.
  auto& broken = *NativeHudProbe::slots(*hud)[1];
  EXPECT_EQ(broken.artKey, "");
  EXPECT_EQ(text(broken.quantityLabel), integer(0));
  const int tries = broken.drawableBuilds;
  NativeHudProbe::refreshCooldowns(*hud);
  EXPECT_EQ(broken.drawableBuilds, tries + 1);
  EXPECT_THROW(broken.update(1), droid::IllegalStateException);
}

TEST_F(HudSlots, HotbarAndFloatingHotkeysArePlaced) {
  auto hud = build(kMage);
  ASSERT_EQ(NativeHudProbe::keyLabels(*hud).size(), 7u);
  for (int i = 0; i < 7; ++i) {
    const auto& p = params(*NativeHudProbe::slots(*hud)[static_cast<size_t>(i)]->frame);
    EXPECT_EQ(p.leftMargin, hud->px(45.5f * static_cast<float>(i))) << i;
    EXPECT_EQ(p.width, hud->px(40)) << i;
    EXPECT_EQ(NativeHudProbe::slots(*hud)[static_cast<size_t>(i)]->frame->getParent(),
              NativeHudProbe::hotbarFrame(*hud).get());
  }
  hud->setSlotKey(6, "7");
  EXPECT_EQ(text(NativeHudProbe::keyLabels(*hud)[6]), "7");
  EXPECT_THROW(hud->setSlotKey(7, "x"), droid::IndexOutOfBoundsException);

  // Each floating hotkey moves in its own frame, placed at its default spot;
  // its place is kept per orientation.
  ASSERT_EQ(NativeHudProbe::floatingFrames(*hud).size(), 4u);
  const int size = hud->px(31);
  for (int i = 0; i < 4; ++i) {
    const auto& container = NativeHudProbe::floatingFrames(*hud)[static_cast<size_t>(i)];
    EXPECT_EQ(NativeHudProbe::slots(*hud)[static_cast<size_t>(i + 7)]->frame->getParent(),
              container.get());
    EXPECT_EQ(params(*container).width, size);
    EXPECT_FLOAT_EQ(container->getTranslationX(),
                    static_cast<float>(hud->px(hud->geometry.floatingHotkey(i).x)));
  }
  EXPECT_EQ(NativeHudProbe::floatingPrefixes(*hud)[2], activity->key("floating.landscape.2"));
  auto tall = build(kMage, 720, 1280);
  EXPECT_EQ(NativeHudProbe::floatingPrefixes(*tall)[2], activity->key("floating.portrait.2"));
}

TEST_F(HudSlots, SpellsFollowTheClassOrderAndLock) {
  auto hud = build(kMage);
  // Required levels 10, 1, 5, (1), 20: the two level-1 spells in their order.
  std::vector<std::string> order;
  for (int i = 0; i < 5; ++i) order.push_back(hud->classSpell(i).optString("id"));
  EXPECT_EQ(order, (std::vector<std::string>{"s1a", "s1b", "s5", "s10", "s20"}));

  // Level 7: spells 4 and 5 are locked, dimmed, without a countdown.
  const auto& locked = *NativeHudProbe::spells(*hud)[3];
  EXPECT_TRUE(locked.face->locked);
  EXPECT_EQ(locked.frame->contentDescription,
            "Dez. " + activity->t("main.skills.required_level", "10"));
  EXPECT_FALSE(NativeHudProbe::spells(*hud)[0]->face->locked);
  EXPECT_EQ(NativeHudProbe::spells(*hud)[0]->frame->contentDescription, "Um");
  EXPECT_NE(NativeHudProbe::spells(*hud)[0]->face->bitmap, nullptr);

  droid::JSONObject player(kMage);
  player.put("cooldowns", droid::JSONObject(R"({"s1a": 3.01, "s10": 9})"));
  refresh(*hud, player.toString());
  EXPECT_EQ(text(NativeHudProbe::spells(*hud)[0]->cooldownLabel),
            activity->t("hud.cooldown_seconds", "4"));
  EXPECT_EQ(NativeHudProbe::spells(*hud)[0]->cooldownLabel->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(NativeHudProbe::spells(*hud)[3]->cooldownLabel->getVisibility(), droid::View::GONE);

  // A god player has no lock and no cooldowns.
  player.put("god", true);
  refresh(*hud, player.toString());
  EXPECT_FALSE(NativeHudProbe::spells(*hud)[3]->face->locked);
  EXPECT_EQ(NativeHudProbe::spells(*hud)[0]->cooldownLabel->getVisibility(), droid::View::GONE);

  // Without a level the player is at level 1: a spell without a required
  // level is open, one of level 5 is locked and says so.
  refresh(*hud, R"({"classId": "mago"})");
  EXPECT_FALSE(NativeHudProbe::spells(*hud)[1]->face->locked);
  EXPECT_TRUE(NativeHudProbe::spells(*hud)[2]->face->locked);
  EXPECT_EQ(NativeHudProbe::spells(*hud)[2]->frame->contentDescription,
            "Cinco. " + activity->t("main.skills.required_level", "5"));

  // The art is loaded once per spell.
  NativeHudProbe::refreshCooldowns(*hud);
  for (const auto& spell : NativeHudProbe::spells(*hud)) EXPECT_EQ(spell->artBuilds, 1);
  // A long click outside the god class is left to the framework.
  EXPECT_FALSE(NativeHudProbe::spells(*hud)[0]->frame->performLongClick());
}

TEST_F(HudSlots, SpellsAreReadAgainOnlyWhenTheirSourcesChange) {
  auto hud = build(kMage);
  const auto& locked = *NativeHudProbe::spells(*hud)[3];
  const int reads = locked.spellReads;
  // The countdown refresh without a change reads no spell again.
  for (int i = 0; i < 3; ++i) NativeHudProbe::refreshCooldowns(*hud);
  for (const auto& spell : NativeHudProbe::spells(*hud)) EXPECT_EQ(spell->spellReads, reads);

  // A new language says the lock in it, from the spell already read.
  activity->i18n->setLanguage("en");
  NativeHudProbe::refreshCooldowns(*hud);
  EXPECT_EQ(locked.frame->contentDescription,
            "Dez. " + activity->t("main.skills.required_level", "10"));
  EXPECT_EQ(locked.spellReads, reads);

  // A new catalogue is read again, even with the same texts.
  droid::JSONObject catalog(kCatalog);
  catalog.optJSONArray("classes")
      .optJSONObject(0)
      .optJSONArray("abilities")
      .optJSONObject(0)
      .put("name", "Dezena");
  activity->catalog = catalog;
  NativeHudProbe::refreshCooldowns(*hud);
  EXPECT_EQ(locked.spellReads, reads + 1);
  EXPECT_EQ(locked.frame->contentDescription,
            "Dezena. " + activity->t("main.skills.required_level", "10"));

  // So are a new class and a god slot's new spell.
  refresh(*hud, R"({"classId": "deus", "level": 7, "godSlots": ["cura"]})");
  EXPECT_EQ(NativeHudProbe::spells(*hud)[0]->frame->contentDescription, "Cura");
  refresh(*hud, R"({"classId": "deus", "level": 7, "godSlots": ["raio"]})");
  EXPECT_EQ(NativeHudProbe::spells(*hud)[0]->frame->contentDescription, "Raio");
  EXPECT_EQ(NativeHudProbe::spells(*hud)[0]->spellReads, reads + 3);
  activity->i18n->setLanguage("pt-BR");
}

TEST_F(HudSlots, InconsistentClassesFailAndTheHudStillBuilds) {
  // Four objects among the abilities (an element that is not one is skipped).
  auto hud = build(R"({"classId": "quatro"})");
  try {
    hud->classSpell(0);
    FAIL();
  } catch (const droid::IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "Class quatro must have 5 combat spells, has 4");
  }
  ASSERT_EQ(NativeHudProbe::spells(*hud).size(), 5u);
  EXPECT_EQ(NativeHudProbe::spells(*hud)[0]->face->bitmap, nullptr);

  // The god class takes its spells from its slots.
  auto god = build(R"({"classId": "deus", "level": 4, "godSlots": ["raio", "cura", "", "x"]})");
  EXPECT_EQ(god->classSpell(0).optString("id"), "raio");
  EXPECT_TRUE(NativeHudProbe::spells(*god)[0]->face->locked);
  for (int slot : {2, 3, 4}) {
    try {
      god->classSpell(slot);
      FAIL() << slot;
    } catch (const droid::IllegalStateException& e) {
      EXPECT_EQ(std::string(e.what()), "GOD slot without a known spell: " + std::to_string(slot));
    }
  }
  EXPECT_TRUE(NativeHudProbe::spells(*god)[0]->frame->performLongClick());
  // The weapon face shows in the attack button until the cancel face does.
  ASSERT_NE(NativeHudProbe::godFace(*god), nullptr);
  EXPECT_EQ(NativeHudProbe::godFace(*god)->getParent(), NativeHudProbe::attackButton(*god).get());
  EXPECT_EQ(NativeHudProbe::godFace(*god)->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(NativeHudProbe::godFace(*hud), nullptr);
}

TEST_F(HudSlots, SupportButtons) {
  auto hud = build(kMage);
  EXPECT_EQ(NativeHudProbe::supports(*hud)[0]->contentDescription, activity->t("hud.heal"));
  EXPECT_EQ(NativeHudProbe::supports(*hud)[1]->contentDescription, activity->t("hud.speed"));
  EXPECT_EQ(hud->supportSkill(0).optString("id"), "cura");
  EXPECT_EQ(hud->supportSkill(1).length(), 0);

  droid::JSONObject player(kMage);
  player.put("cooldowns", droid::JSONObject(R"({"cura": 0.5, "sumida": 3})"));
  refresh(*hud, player.toString());
  EXPECT_EQ(text(NativeHudProbe::supportLabels(*hud)[0]), "0,5s");
  EXPECT_EQ(NativeHudProbe::supportLabels(*hud)[1]->getVisibility(), droid::View::GONE);

  notice();
  NativeHudProbe::supports(*hud)[1]->performClick();
  EXPECT_EQ(notice(), "error:" + activity->t("main.skills.unavailable"));

  // The face shows the centred square of the art.
  const droid::Rect square = NativeHudProbe::supportSource(100, 80);
  EXPECT_EQ((std::vector<int>{square.left, square.top, square.right, square.bottom}),
            (std::vector<int>{24, 14, 75, 65}));
}

}  // namespace
}  // namespace orvek
