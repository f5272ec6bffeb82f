// The profiles tab on the real activity: the names, the buttons on the
// selected profile and the rename layer.
#include <gtest/gtest.h>

#include <string>

#include "droid/app/dialog.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/view/edit_text.h"
#include "game/centre/centre_fixture.h"

namespace orvek {
namespace {

class CentreProfiles : public test::CentreTest {
 protected:
  // Three profiles: "a" named and active, "b" an unnamed combat profile
  // linked to dev1 and to a family, "c" unnamed without a preset, linked to
  // the playstation family.
  PadCenter& openWithProfiles(bool connected = true) {
    bridge().load();
    PadModel::Config config = PadModel::defaults();
    config.profiles.resize(3);
    config.profiles[0].id = "a";
    config.profiles[0].name = "Caça";
    config.profiles[1].id = "b";
    config.profiles[1].name = "";
    config.profiles[1].preset = "combat";
    config.profiles[1].device = "dev9";
    config.profiles[1].family = "switch";
    config.profiles[2].id = "c";
    config.profiles[2].name = "";
    config.profiles[2].preset = "";
    config.profiles[2].family = "playstation";
    config.active = "a";
    bridge().store(config);
    if (connected) feed();
    activity->openGamepad();
    PadCenter& c = *openCentre();
    c.showTab(PadCenter::Profiles);
    return c;
  }
  bool key(PadCenter& c, int code) {
    droid::KeyEvent event(droid::KeyEvent::ACTION_DOWN, code);
    return c.dialog->dispatchKeyEvent(event);
  }
};

TEST_F(CentreProfiles, NamesAndCaption) {
  PadCenter& c = openWithProfiles();
  EXPECT_EQ(c.profileName(*c.draft.find("a")), "Caça");
  EXPECT_EQ(c.profileName(*c.draft.find("b")), activity->t("pad.profile.combat"));
  EXPECT_EQ(c.profileName(*c.draft.find("c")), activity->t("pad.profile.custom"));
  ProfileRows& rows = *c.parts->profileRows;
  EXPECT_EQ(rows.linkText(*c.draft.find("b")), activity->t("pad.profile.linkedDevice"));
  EXPECT_EQ(rows.linkText(*c.draft.find("c")),
            activity->t("pad.profile.linked", activity->t("pad.model.playstation")));
  EXPECT_EQ(text(c.parts->detailCaption->tokens), "CAÇA");
}

TEST_F(CentreProfiles, AStoredFamilyWithoutANameReadsAsTheGenericController) {
  PadCenter& c = openWithProfiles();
  ProfileRows& rows = *c.parts->profileRows;
  const std::string generic = activity->t("pad.profile.linked", activity->t("pad.model.generic"));
  for (const char* family : {"nintendo", "8bitdo", "."}) {
    SCOPED_TRACE(family);
    c.draft.find("c")->family = family;
    EXPECT_EQ(rows.linkText(*c.draft.find("c")), generic);
    auto bitmap = droid::Bitmap::createBitmap(400, 60, droid::Bitmap::ARGB_8888);
    droid::Canvas canvas(bitmap);
    EXPECT_NO_THROW(rows.draw(canvas, 2, droid::RectF(0, 0, 400, 60), false, false));
  }
}

TEST_F(CentreProfiles, UseCreateDuplicate) {
  PadCenter& c = openWithProfiles();
  PadCenter::Parts& p = *c.parts;
  EXPECT_FALSE(p.useButton->isEnabled());  // "a" is in use
  c.selectProfile("c");
  ASSERT_TRUE(p.useButton->isEnabled());
  p.useButton->activate();
  EXPECT_EQ(c.draft.active, "c");
  EXPECT_EQ(c.draftId, "c");
  EXPECT_FALSE(p.useButton->isEnabled());

  // A duplicate of a linked profile is unlinked and named after it.
  c.selectProfile("b");
  p.duplicateButton->activate();
  ASSERT_EQ(c.draft.profiles.size(), 4u);
  const PadModel::Profile& copy = c.draft.profiles.back();
  EXPECT_EQ(c.selectedId, copy.id);
  EXPECT_EQ(copy.name, activity->t("pad.profile.copyName", activity->t("pad.profile.combat")));
  EXPECT_EQ(copy.device, "");
  EXPECT_EQ(copy.family, "");

  // A new profile is selected and named at once.
  p.createButton->activate();
  ASSERT_EQ(c.draft.profiles.size(), 5u);
  EXPECT_EQ(c.selectedId, c.draft.profiles.back().id);
  ASSERT_TRUE(c.overlay && c.overlay->field);
  EXPECT_EQ(c.overlay->field->text.toString(), activity->t("pad.profile.new"));
  EXPECT_EQ(c.draftId, "c");
}

TEST_F(CentreProfiles, DeleteFollowsTheActiveProfile) {
  PadCenter& c = openWithProfiles();
  PadCenter::Parts& p = *c.parts;
  // "a" is active, edited and selected: deleting it moves all three to "b".
  p.deleteButton->activate();
  ASSERT_TRUE(c.overlay);
  const auto options = buttonsOf(c);
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0]->text, activity->t("pad.profile.delete"));
  options[1]->activate();  // cancel
  EXPECT_EQ(c.draft.profiles.size(), 3u);
  EXPECT_FALSE(c.overlay);

  p.deleteButton->activate();
  buttonsOf(c)[0]->activate();
  ASSERT_EQ(c.draft.profiles.size(), 2u);
  EXPECT_EQ(c.draft.active, "b");
  EXPECT_EQ(c.draftId, "b");
  EXPECT_EQ(c.selectedId, "b");
  EXPECT_EQ(p.profiles->selected, 0);
  EXPECT_TRUE(p.deleteButton->isEnabled());

  // Deleting another profile keeps the edited one; the selection goes to
  // the one in use, and the last one cannot go.
  c.selectProfile("c");
  p.deleteButton->activate();
  buttonsOf(c)[0]->activate();
  ASSERT_EQ(c.draft.profiles.size(), 1u);
  EXPECT_EQ(c.selectedId, "b");
  EXPECT_FALSE(p.deleteButton->isEnabled());
  c.deleteProfile();
  EXPECT_FALSE(c.overlay);
  EXPECT_EQ(hint(c), activity->t("pad.profile.lastOne"));
}

TEST_F(CentreProfiles, LinkAndUnlink) {
  PadCenter& c = openWithProfiles();
  PadCenter::Parts& p = *c.parts;
  // "a" to the live controller; then "c" (a family) unlinks, and linked to
  // the same controller takes it from "a".
  EXPECT_EQ(p.linkButton->text, activity->t("pad.profile.link"));
  p.linkButton->activate();
  EXPECT_EQ(c.draft.find("a")->device, "dev1");
  EXPECT_EQ(p.linkButton->text, activity->t("pad.profile.unlink"));
  c.selectProfile("c");
  p.linkButton->activate();
  EXPECT_EQ(c.draft.find("c")->family, "");
  p.linkButton->activate();
  EXPECT_EQ(c.draft.find("c")->device, "dev1");
  EXPECT_EQ(c.draft.find("a")->device, "");
}

TEST_F(CentreProfiles, LinkWithoutAControllerChangesNothing) {
  PadCenter& c = openWithProfiles(false);
  EXPECT_FALSE(c.parts->linkButton->isEnabled());
  const PadModel::Config before = c.draft;
  c.linkProfile();
  EXPECT_EQ(c.draft, before);
  EXPECT_EQ(hint(c), activity->t("pad.hint.noController"));
}

TEST_F(CentreProfiles, Rename) {
  PadCenter& c = openWithProfiles();
  c.selectProfile("b");
  c.parts->renameButton->activate();
  ASSERT_TRUE(c.overlay && c.overlay->field);
  droid::EditText& field = *c.overlay->field;
  EXPECT_TRUE(field.hasFocus());
  EXPECT_EQ(field.text.toString(), activity->t("pad.profile.combat"));
  EXPECT_EQ(c.style.focused, nullptr);
  // The panel and its buttons in landscape.
  EXPECT_EQ(c.overlay->views[1]->getVisibility(), droid::View::VISIBLE);
  const droid::RectF panel = static_cast<PadPart*>(c.overlay->views[1].get())->frame();
  EXPECT_EQ(panel.left, 180);
  EXPECT_EQ(panel.top, 156.5f);
  EXPECT_EQ(panel.right, 580);
  EXPECT_EQ(panel.bottom, 288.5f);
  const auto buttons = buttonsOf(c);
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->frame().right - buttons[0]->frame().left, 176);
  EXPECT_EQ(buttons[1]->frame().right - buttons[1]->frame().left, 176);

  // Spaces only: nothing, the layer stays.
  field.setText("   ");
  buttons[0]->activate();
  ASSERT_TRUE(c.overlay);
  EXPECT_EQ(c.draft.find("b")->name, "");
  // Letters and Enter go to the field; its action confirms like the button.
  droid::KeyEvent letter(droid::KeyEvent::ACTION_DOWN, 32);
  EXPECT_FALSE(c.onKey(32, letter));
  field.setText("  Foo  ");
  droid::KeyEvent enter(droid::KeyEvent::ACTION_DOWN, 66);
  EXPECT_FALSE(c.onKey(66, enter));
  EXPECT_TRUE(field.onKeyDown(66, enter));
  EXPECT_FALSE(c.overlay);
  EXPECT_EQ(c.draft.find("b")->name, "Foo");

  // Escape (Back) closes the layer and keeps the name.
  c.renameField();
  ASSERT_TRUE(c.overlay);
  c.overlay->field->setText("Bar");
  EXPECT_TRUE(key(c, 4));
  EXPECT_FALSE(c.overlay);
  EXPECT_EQ(c.draft.find("b")->name, "Foo");
}

TEST_F(CentreProfiles, ResetRestoresTheSelectedProfilesMapping) {
  PadCenter& c = openWithProfiles();
  c.draft.find("b")->bindings = {{"south", "chat"}};
  c.editing().bindings = {{"south", "bag"}};
  c.selectProfile("b");
  c.parts->resetButton->activate();
  ASSERT_TRUE(c.overlay);
  buttonsOf(c)[0]->activate();
  EXPECT_EQ(c.draft.find("b")->bindings, PadModel::presetBindings("combat"));
  EXPECT_EQ(c.editing().bindings, (PadModel::Bindings{{"south", "bag"}}));
}

}  // namespace
}  // namespace orvek
