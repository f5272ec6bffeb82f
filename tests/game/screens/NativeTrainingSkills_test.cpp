// The training page of the skills window on the real activity and UI host,
// in English: its arrangement on both screen shapes, the refresh from the
// snapshot and its failures, the class-bonus and attribute panels, and the
// tab strip.
#include "game/screens/NativeTrainingSkills.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/view/linear_layout.h"
#include "droid/view/progress.h"
#include "game/common/Json.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/diag/FailureLog.h"
#include "game/i18n/I18n.h"
#include "game/i18n/I18nCatalog.h"
#include "game/support/failures.h"
#include "game/ui/CartoonSkin.h"
#include "game/windows/skills_fixture.h"

namespace orvek {
namespace {

using Linear = droid::LinearLayout::LayoutParams;

// Each test writes a player with playing(), opens the window and reads the page back through view
// tags, its public fields or its view tree. Later changes go through playing() again, which
// replaces the player's data, followed by a refresh that either updates the existing page or makes
// the activity build another. The activity owns the current page, so page() has to be asked again
// after anything that may reopen the window. Tests that expect a page to be replaced hold the old
// one weakly, so that they don't keep it alive themselves.
class Training : public test::SkillsTest {
 protected:
  // The player: a mage with trained skills, patched by the JSON's keys.
  void playing(const std::string& patch = "{}") {
    droid::JSONObject self(R"({"name": "Lia", "classId": "mago", "level": 5, "exp": 50,
      "nextLevelExp": 200, "primary": {"FOR": 12.5, "INT": 3},
      "trainedSkills": {
        "melee": {"level": 12, "itemBonus": 3, "percent": 40, "statBonus": 2.25,
                  "experience": 10, "required": 20},
        "magic": {"level": 2, "percent": 99.9, "statBonus": 1, "experience": 50,
                  "required": 200},
        "distance": {"level": 1, "experience": 0, "required": 10},
        "shield": {"level": 1, "experience": 0, "required": 10}}})");
    // The patch goes over the default player, so a case names just the values it changes. With
    // {"trainedSkills": {"magic": {"percent": 150}}}, magic keeps its level 2 and its experience
    // 50 / 200.
    merge(self, droid::JSONObject(patch));
    player(self.toString());
  }
  // The patch's objects merged key by key into the target's.
  static void merge(droid::JSONObject target, const droid::JSONObject& patch) {
    // The target is passed by value but is a handle, so the puts reach the caller's object at
    // every depth. Two objects under the same key are merged; anything else replaces the old
    // value, including an explicit null, which is how a case takes a skill's data away.
    for (const std::string& key : patch.keys()) {
      const droid::JSONObject inner = patch.optJSONObject(key);
      const droid::JSONObject mine = target.optJSONObject(key);
      if (inner && mine) {
        merge(mine, inner);
      } else {
        target.put(key, patch.opt(key));
      }
    }
  }
  void passives(const std::string& list) {
    droid::JSONObject entry = Json::array(activity->catalog, "classes").getJSONObject(0);
    entry.put("name", "Mage");
    entry.put("passives", droid::JSONArray(list));
  }
  std::shared_ptr<NativeTrainingSkills> page() { return activity->trainingSkills; }
  std::string text(const std::string& tag) {
    auto* label = dynamic_cast<droid::TextView*>(view(tag));
    // A missing label gives a readable text instead of a null dereference, so the comparison fails
    // and names the tag.
    return label ? label->text.toString() : "(no " + tag + ")";
  }
  droid::ProgressBar* bar(const std::string& tag) {
    return dynamic_cast<droid::ProgressBar*>(view(tag));
  }
  static const Linear& params(droid::View* v) {
    // The cast is unchecked, so the view must be a child of a LinearLayout.
    return *std::static_pointer_cast<Linear>(v->getLayoutParams());
  }
  static droid::LinearLayout* child(droid::View* parent, int index) {
    auto* group = dynamic_cast<droid::ViewGroup*>(parent);
    // Null comes back both when the parent is no ViewGroup and when the child is no LinearLayout,
    // so callers that are unsure of the tree assert on the result first.
    return group ? dynamic_cast<droid::LinearLayout*>(group->getChildAt(index)) : nullptr;
  }
  int u(float x) { return activity->cartoon()->u(x); }
  int recorded(const std::string& text) { return test::recordedFailures(*activity, text); }
};

TEST_F(Training, ArrangesForTheScreenShape) {
  // The square 900 x 900 case fixes the boundary: the page is portrait when the height exceeds the
  // width, and equal sides take the landscape form. The last case has a bonus of exactly 0, which
  // must not bring up the panel.
  const struct {
    int width, height;
    const char* bonuses;
    bool portrait, panel;
  } cases[] = {
      {720, 1280, R"({"strength": 0.05, "agility": 0.1, "wisdom": 0.02})", true, true},
      {720, 1280, "{}", true, false},
      {1280, 720, R"({"strength": 0.05, "agility": 0.1, "wisdom": 0.02})", false, true},
      {900, 900, R"({"strength": 0.05, "agility": 0.1, "wisdom": 0.02})", false, true},
      {1280, 720, R"({"strength": 0})", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.bonuses);
    screen(c.width, c.height);
    settle();
    playing(std::string(R"({"classBonuses": )") + c.bonuses + "}");
    open();
    const std::shared_ptr<NativeTrainingSkills> training = page();
    ASSERT_TRUE(training);
    droid::LinearLayout* root = training->root.get();
    EXPECT_EQ(root->getOrientation() == droid::LinearLayout::VERTICAL, c.portrait);
    EXPECT_EQ(view("skills.classBonus.strength") != nullptr, c.panel);

    // The skills column: two rows of two equal cards, melee beside magic.
    droid::LinearLayout* skills = child(root, c.portrait ? 1 : 0);
    ASSERT_TRUE(skills);
    ASSERT_EQ(skills->getChildCount(), 2);
    const char* order[] = {"melee", "magic", "distance", "shield"};
    for (int r = 0; r < 2; ++r) {
      droid::LinearLayout* row = child(skills, r);
      EXPECT_EQ(params(row).topMargin, r == 0 ? 0 : u(8));
      ASSERT_EQ(row->getChildCount(), 2);
      for (int k = 0; k < 2; ++k) {
        droid::View* card = row->getChildAt(k);
        // Weight 1 with width 0 shares the row equally whatever the cards contain. A width taken
        // from the content would let a long name widen its own card.
        EXPECT_EQ(params(card).weight, 1.0f);
        EXPECT_EQ(params(card).width, 0);
        EXPECT_NE(
            card->findViewWithTag(droid::Obj(std::string("skills.level.") + order[2 * r + k])),
            nullptr);
      }
      EXPECT_EQ(row->getChildAt(0)->getWidth(), row->getChildAt(1)->getWidth());
    }

    if (c.portrait) {
      // Header, skills, attributes, the bonuses when there are some, passives.
      EXPECT_EQ(root->getChildCount(), c.panel ? 5 : 4);
    } else {
      ASSERT_EQ(root->getChildCount(), 3);
      EXPECT_EQ(params(root->getChildAt(0)).weight, 1.25f);
      EXPECT_EQ(params(root->getChildAt(1)).weight, 1.0f);
      EXPECT_EQ(params(root->getChildAt(2)).weight, 1.0f);
      EXPECT_EQ(params(root->getChildAt(2)).leftMargin, u(10));
      // The bonus panel adds one child to the middle column in landscape, where portrait adds it
      // to the root itself.
      EXPECT_EQ(child(root, 1)->getChildCount(), c.panel ? 3 : 2);
    }
    if (c.panel) {
      // Three bonuses: two lines of two in portrait, one a line in landscape.
      droid::View* panel =
          training->classBonusValues.get("strength")->getParent()->getParent()->getParent();
      auto* group = dynamic_cast<droid::ViewGroup*>(panel);
      ASSERT_TRUE(group);
      // The 1 is the heading. Three bonuses make two lines of two in portrait, so 3 children, and
      // three single lines in landscape, so 4.
      EXPECT_EQ(group->getChildCount(), 1 + (c.portrait ? 2 : 3));
      if (c.portrait) {
        droid::LinearLayout* last = child(group, 2);
        ASSERT_EQ(last->getChildCount(), 2);
        // The odd bonus shares its line with an empty cell, which keeps it at half the width
        // instead of letting it stretch across the panel.
        EXPECT_EQ(child(last, 1)->getChildCount(), 0) << "the empty cell";
        EXPECT_EQ(last->getChildAt(0)->getWidth(), last->getChildAt(1)->getWidth());
      }
    }
  }
}

TEST_F(Training, RefreshFillsTextsAndBars) {
  // Bars run from 0 to 1000: 50 of 200 experience gives 250, and 199.9 of 200 gives 999.5, which
  // rounds to 1000. A skill's percent is cut to a whole number first, so 99.9 reads 99% and its
  // bar stands at 990, not 999. Values outside 0 to 100 are clamped. A null nextLevelExp empties
  // the bar, while 0 with some experience fills it.
  const struct {
    const char* patch;
    const char* tag;
    std::string text;  // empty: the tag is a bar
    int progress;
  } cases[] = {
      {"{}", "skills.experience", "", 250},
      {R"({"exp": 199.9})", "skills.experience", "", 1000},
      {R"({"exp": 0})", "skills.experience", "", 0},
      {R"({"nextLevelExp": null})", "skills.experience", "", 0},
      {R"({"nextLevelExp": 0, "exp": 5})", "skills.experience", "", 1000},
      {"{}", "skills.percent.magic", "99%", 0},
      {"{}", "skills.bar.magic", "", 990},
      {R"({"trainedSkills": {"magic": {"percent": 150}}})", "skills.percent.magic", "100%", 0},
      {R"({"trainedSkills": {"magic": {"percent": 150}}})", "skills.bar.magic", "", 1000},
      {R"({"trainedSkills": {"magic": {"percent": -3}}})", "skills.percent.magic", "0%", 0},
      {R"({"trainedSkills": {"magic": {"percent": -3}}})", "skills.bar.magic", "", 0},
      {"{}", "skills.percent.distance", "0%", 0},
      {"{}", "skills.bar.distance", "", 0},
      {"{}", "skills.bonus.melee", "+2.3 attack", 0},
      {"{}", "skills.bonus.distance", "+0 ranged attack", 0},
      {"{}", "skills.level.melee", "15", 0},
      {"{}", "skills.bonus.shield", "+0 shield defence", 0},
      {R"({"classId": "ladino"})", "skills.bonus.shield", "+0 dual-wield defence", 0},
      {"{}", "skills.identity", "Lia \u00B7 Mage", 0},
      {"{}", "skills.characterLevel", "Level 5", 0},
      {"{}", "skills.attribute.FOR", "13", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.patch) + " " + c.tag);
    // The catalogue's class has to match the player's classId, so the ladino case gets its own
    // entry. That class changes the wording of the shield bonus.
    classSkills(skills(3),
                std::string(c.patch).find("ladino") != std::string::npos ? "ladino" : "mago");
    // Besides clearing the passives, this names the class "Mage", which the identity case expects.
    passives("[]");
    playing(c.patch);
    open();
    if (c.text.empty()) {
      ASSERT_TRUE(bar(c.tag));
      EXPECT_EQ(bar(c.tag)->getProgress(), c.progress);
    } else {
      EXPECT_EQ(text(c.tag), c.text);
    }
  }
  playing();
  open();
  // The description carries the raw experience and requirement, so it doesn't follow the percent
  // shown on the bar.
  EXPECT_EQ(bar("skills.bar.magic")->contentDescription, "Magic: 50 / 200");
}

// A woman's class reads in the feminine beside her name, as the character
// board names it.
TEST_F(Training, TheIdentityNamesAWomansClassInTheFeminine) {
  // The class's name localised as the catalogue's are, beside its skills.
  activity->localizedCatalog = std::make_shared<I18nCatalog::Localized>(
      droid::JSONObject(R"({"classes": [{"id": "mago", "name": "Mago"}]})"), activity->i18n);
  const droid::JSONArray classes = activity->localizedCatalog->catalog.getJSONArray("classes");
  classes.getJSONObject(0).put("abilities", droid::JSONArray(skills(3)));
  // The localized catalogue's own array goes into the activity's catalogue, so both refer to the
  // same class entries.
  activity->catalog.put("classes", classes);
  const struct {
    const char* code;
    const char* sex;
    const char* identity;
  } cases[] = {
      {"pt-BR", "female", "Lia \u00B7 Maga"},
      {"pt-BR", "male", "Lia \u00B7 Mago"},
      {"es", "female", "Lia \u00B7 Maga"},
      {"en", "female", "Lia \u00B7 Mage"},
  };
  for (const auto& c : cases) {
    activity->i18n->setLanguage(c.code);
    // The language is set on i18n first, because the catalogue is localised from that object. The
    // window is opened after both, so its identity text is built from the new names.
    activity->localizedCatalog->language(activity->i18n);
    playing(std::string(R"({"sex": ")") + c.sex + "\"}");
    open();
    EXPECT_EQ(text("skills.identity"), c.identity) << c.code << " " << c.sex;
  }
}

TEST_F(Training, TheHudUpdateChangesOnlyWhatDiffers) {
  playing();
  open();
  const std::shared_ptr<NativeTrainingSkills> first = page();
  // Building the page requests a layout of its own. It has to be finished here, or the checks
  // below would see that request and not one made by the refresh.
  settle();
  // The same snapshot again: no text changes, so nothing asks for a layout.
  MainActivityProbe::refreshTraining(*activity);
  EXPECT_EQ(page(), first);
  EXPECT_FALSE(first->root->isLayoutRequested());
  EXPECT_FALSE(first->levelLabel->isLayoutRequested());

  playing(R"({"level": 6, "exp": 100})");
  MainActivityProbe::refreshTraining(*activity);
  EXPECT_EQ(page(), first);
  EXPECT_EQ(text("skills.characterLevel"), "Level 6");
  // The bar moves to 100 / 200 = 500 on the same page object, so this change needed no rebuild.
  EXPECT_EQ(bar("skills.experience")->getProgress(), 500);
}

TEST_F(Training, FailuresChangeNoLabelAndAreRecordedOnce) {
  // Each patch also raises the level to 9. If refresh() wrote the level before it met the bad
  // skill data, the label would give that away.
  const struct {
    const char* patch;
    const char* message;
  } cases[] = {
      {R"({"level": 9, "trainedSkills": {"shield": null}})", "Training data missing: shield"},
      {R"({"level": 9, "trainedSkills": {"distance": {"required": null}}})",
       "Nonfinite localized number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    playing();
    open();
    // Records are counted from here, so ones already in the log don't matter.
    const int before = recorded(c.message);
    const std::string level = text("skills.characterLevel");
    playing(c.patch);
    try {
      // Called directly, refresh() lets the exception out. The activity's own refresh, used below,
      // catches it and records it.
      page()->refresh();
      ADD_FAILURE() << "no failure";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(text("skills.characterLevel"), level) << "no label changed";
    for (int i = 0; i < 5; ++i) MainActivityProbe::refreshTraining(*activity);
    // The record may arrive after the calls return, so the test waits for the first one. It then
    // runs the queued turns before the exact count, which lets a wrong second record show up.
    EXPECT_TRUE(waitFor([&] { return recorded(c.message) > before; }));
    advance(0);
    EXPECT_EQ(recorded(c.message), before + 1);
  }
}

TEST_F(Training, ANewClassBonusReopensTheWindow) {
  playing(R"({"classBonuses": {"strength": 0, "wisdom": 0.1}})");
  open();
  // A weak pointer lets the test observe the page's release; a shared one would keep it alive and
  // expired() could not become true.
  const std::weak_ptr<NativeTrainingSkills> first = page();
  EXPECT_EQ(text("skills.classBonus.wisdom"), "+10%");
  EXPECT_EQ(view("skills.classBonus.strength"), nullptr);

  // A value that changes keeps the page.
  playing(R"({"classBonuses": {"strength": 0, "wisdom": 0.125}})");
  MainActivityProbe::refreshTraining(*activity);
  EXPECT_EQ(page(), first.lock());
  EXPECT_EQ(text("skills.classBonus.wisdom"), "+12.5%");

  // One that rises from 0 builds a new page, with strength first.
  playing(R"({"classBonuses": {"wisdom": 0.125, "strength": 0.05}})");
  MainActivityProbe::refreshTraining(*activity);
  settle();
  EXPECT_TRUE(first.expired()) << "the old page is released";
  ASSERT_TRUE(page());
  EXPECT_EQ(text("skills.classBonus.strength"), "+5%");
  ASSERT_EQ(page()->classBonusValues.size(), 2u);
  EXPECT_EQ(page()->classBonusValues.entries[0].first, "strength");
  EXPECT_EQ(activity->windowKey, "skills");
}

TEST_F(Training, ValueTexts) {
  playing(R"({"primary": {"FOR": 12.5, "INT": 12.49, "DES": -0.5, "AGI": "x"},
              "classBonuses": {"wisdom": 0.1, "strength": 0.02, "agility": 0, "luck": 1,
                               "vitality": "x"}})");
  open();
  const std::shared_ptr<NativeTrainingSkills> training = page();
  // Halves round up, so 12.5 gives 13, 12.49 gives 12 and -0.5 gives 0 without a minus sign. A
  // text value and a missing attribute (SAB) also read 0.
  const std::pair<const char*, const char*> attributes[] = {
      {"FOR", "13"}, {"INT", "12"}, {"DES", "0"}, {"AGI", "0"}, {"SAB", "0"}};
  for (const auto& [code, want] : attributes)
    EXPECT_EQ(training->attributeText(code), want) << code;
  // Agility is dropped for being 0, vitality for not being a number, and luck because the page has
  // no such bonus, although its value is above 0.
  EXPECT_EQ(training->classBonusIds(), (std::vector<std::string>{"strength", "wisdom"}));
  EXPECT_EQ(training->classBonusText("strength"), "+2%");
  EXPECT_EQ(training->classBonusText("wisdom"), "+10%");
  EXPECT_EQ(training->classBonusText("dexterity"), "+0%");
}

TEST_F(Training, PassivesAndTheirHeading) {
  const struct {
    const char* list;
    int children;
  } cases[] = {
      {"[]", 1},
      {R"([{"name": "Focus", "description": "More mana.", "icon": "/game-assets/item-stats/magic.webp"},
           7, {"name": "Ward", "description": "Less damage.",
               "icon": "/game-assets/item-stats/shield.webp"}])",
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    passives(c.list);
    playing();
    // In portrait the passives panel is the root's last child with or without a bonus panel, so it
    // can be found by position.
    screen(720, 1280);
    settle();
    open();
    auto* root = page()->root.get();
    auto* panel = child(root, root->getChildCount() - 1);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->getChildCount(), c.children);
  }
  // A class with no passives key at all gives the same result as an empty list: the heading alone.
  Json::find(Json::array(activity->catalog, "classes"), "mago").remove("passives");
  open();
  auto* root = page()->root.get();
  EXPECT_EQ(child(root, root->getChildCount() - 1)->getChildCount(), 1);
}

TEST_F(Training, TabsAndTheirPresses) {
  const struct {
    int points;
    const char* spells;
  } cases[] = {{3, "Spells (3)"}, {0, "Spells"}, {-1, "Spells"}};
  for (const auto& c : cases) {
    playing(R"({"skillPoints": )" + std::to_string(c.points) + "}");
    open();
    EXPECT_EQ(text("skills.tab.spells"), c.spells);
    EXPECT_EQ(text("skills.tab.training"), "Training") << c.points;
  }
  // Pressing the selected tab opens the window again on the same page.
  const std::weak_ptr<droid::Dialog> before = activity->openDialog;
  const std::weak_ptr<NativeTrainingSkills> page1 = page();
  ASSERT_TRUE(button("skills.tab.training"));
  button("skills.tab.training")->performClick();
  settle();
  // If the old dialog has been released, lock() gives null, so this also requires that a new
  // dialog is open.
  EXPECT_NE(activity->openDialog, before.lock());
  EXPECT_NE(page(), page1.lock());
  EXPECT_EQ(activity->skillsTab, "training");
  EXPECT_TRUE(button("skills.tab.training")->isSelected());
  // The spells tab remembers its page.
  button("skills.tab.spells")->performClick();
  settle();
  EXPECT_EQ(activity->skillsTab, "spells");
  EXPECT_TRUE(button("skills.tab.spells")->isSelected());
  // The training page still exists while the spells tab is selected; it is hidden, not dropped, so
  // page() can be used here.
  EXPECT_EQ(page()->root->getVisibility(), droid::View::INVISIBLE);
}

}  // namespace
}  // namespace orvek
