// The conversation window as the section builds it: a journal section, the
// speaker's header and the body's gap, the answers and the keyword row of
// characters and signs, and the window's title.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "droid/lang/casemap.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/features/NativeGenesis.h"
#include "game/features/genesis_fixture.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {
namespace {

// Gives the conversation window sections of JSON and checks the views that come out: header, body,
// answers, keyword row, journal button and title. Most tests go through the fixture's show(),
// while the header test calls genesisWindow() directly. keywordField() and answers() read the
// current tree on each call, so they are used after the section has been drawn. Many checks run
// over a table of cases, each drawn in turn in the same activity, with the case's name or section
// in the failure message.
class GenesisWindow : public test::GenesisTest {
 protected:
  droid::EditText* keywordField() {
    // Searched by type, so it returns the first edit field found. Null means that there is no
    // keyword row, which the tests rely on to check its absence.
    return dynamic_cast<droid::EditText*>(
        find(root(), [](droid::View* v) { return dynamic_cast<droid::EditText*>(v) != nullptr; }));
  }
  std::vector<std::string> answers() {
    std::vector<std::string> out;
    for (droid::View* v : tagged("genesis.option.")) {
      // The cast is unchecked: views tagged with this prefix have to be text views.
      out.push_back(static_cast<droid::TextView*>(v)->text.toString());
    }
    return out;
  }
};

TEST(GenesisSources, OnlyASlashAfterSignMakesASign) {
  const struct {
    const char* source;
    bool sign;
  } cases[] = {{"sign/", true},   {"sign/7/10/8", true}, {"sign", false},    {"signs/1", false},
               {"Sign/1", false}, {"", false},           {"npc-guia", false}};
  // The match is on the exact prefix "sign/", with case counting and nothing required after the
  // slash: "signs/1" fails at its fifth character, "sign" for want of the slash. The same
  // distinction decides below whether a keyword row is offered.
  for (const auto& c : cases) EXPECT_EQ(NativeGenesis::sign(c.source), c.sign) << c.source;
}

TEST_F(GenesisWindow, AHugeOptionListOffersItsFirstTwelveAnswers) {
  droid::JSONArray options;
  // An element that is not an object is passed over without using up one of the twelve places; if
  // it counted, the last answer would be T10 rather than T11.
  options.put("not an answer");
  for (int i = 0; i < 100000; ++i) {
    options.put(Json::obj("id", "o" + std::to_string(i), "title", "T" + std::to_string(i)));
  }
  show(Json::obj("source", "npc-guia", "body", "Ola", "options", options).toString());
  ASSERT_EQ(activity->windowKey, "genesis");
  const std::vector<std::string> shown = answers();
  ASSERT_EQ(shown.size(), 12u);
  EXPECT_EQ(shown.front(), "T0");
  EXPECT_EQ(shown.back(), "T11");
  // Cutting the list short must not cost the conversation its keyword row.
  EXPECT_NE(keywordField(), nullptr);
}

// Speeches of every length and a short menu of one speaker show at one
// width: a long one scrolls rather than shrink the window.
TEST_F(GenesisWindow, EveryStepOfAConversationShowsAtOneWidth) {
  std::vector<std::string> bodies{"Stay, or leave the war?"};
  // From 4 to 24 lines in steps of 2 makes eleven speeches, twelve bodies with the short one
  // above.
  for (int lines = 4; lines <= 24; lines += 2) {
    std::string speech;
    for (int i = 0; i < lines; ++i) speech += "The towers fall at dawn and the ravens rise.\n";
    bodies.push_back(speech);
  }
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{800, 600}, {1280, 720}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    screen(width, height);
    // Collected anew for each screen, since the width only has to hold within one screen size.
    std::vector<std::pair<int, int>> sides;
    for (const std::string& body : bodies) {
      // Closing first makes each body open a window of its own, so no size is carried over from
      // the previous one.
      activity->closeDialog();
      settle();
      show(Json::obj("source", "npc-guerra", "title", "Herald", "body", body, "options",
                     droid::Obj(droid::JSONArray().put(Json::obj("id", "stay", "title", "Stay"))))
               .toString());
      ASSERT_TRUE(activity->openDialog);
      // The width the player sees: the window's at the scale it is drawn.
      const droid::Rect frame = activity->openDialog->getWindow()->hostWindow->frame;
      // The frame alone is not enough, because the shell may be drawn scaled: a frame 900 wide at
      // a scale of 0.8 is seen 720 wide. Rounding keeps tiny fractions from failing the
      // comparison.
      const auto* fit = dynamic_cast<NativeGameplayWindows::WindowFit*>(
          NativeGameplayWindows::shellOf(activity->openDialog.get()));
      ASSERT_TRUE(fit);
      sides.emplace_back(frame.left,
                         static_cast<int>(std::lround((frame.right - frame.left) * fit->scale)));
    }
    // The first entry is the short menu, so each speech is measured against it. The pair holds the
    // left edge as well, and a window that kept its width but moved would fail too.
    for (size_t i = 1; i < sides.size(); ++i) EXPECT_EQ(sides[i], sides[0]) << i;
  }
}

TEST_F(GenesisWindow, ASectionWithEntriesOpensTheJournalAlone) {
  // The "entries" key decides by being there, even with an empty array; the speaker, body and
  // answers sent along are ignored.
  show(R"({"entries": [], "source": "npc-guia", "title": "Guia", "portraitId": "npc-guia",
           "profession": "Guia", "body": "Olá", "options": [{"id": "a", "title": "A"}]})");
  EXPECT_EQ(activity->windowKey, "genesis");
  EXPECT_EQ(title(), droid::jstr::toUpperCase(activity->t("genesis.journal")));
  EXPECT_TRUE(hasText(root(), activity->t("genesis.empty")));
  EXPECT_EQ(view("genesis.body"), nullptr);
  EXPECT_TRUE(tagged("genesis.option.").empty());
  EXPECT_EQ(keywordField(), nullptr);
  EXPECT_EQ(column(), nullptr);  // no journal button
}

TEST_F(GenesisWindow, TheHeaderComesWithAPortraitKeyOrAProfessionAndMovesTheBodyDown) {
  const struct {
    const char* name;
    const char* section;
    bool header;
    int children;  // of the header
    bool picture;  // its first child is the portrait
  } cases[] = {
      {"unknown portrait, no profession", R"({"portraitId": "nobody", "profession": ""})", true, 0,
       false},
      {"neither", R"({"profession": ""})", false, 0, false},
      {"profession only", R"({"profession": "Ferreiro"})", true, 1, false},
      {"known portrait", R"({"portraitId": "npc-guia", "profession": "Guia"})", true, 2, true},
      {"empty known portrait", R"({"portraitId": "npc-guia"})", true, 1, true},
  };
  // A portraitId key is enough for a header, even one that names no known portrait, which leaves
  // it with no children. Without that key the profession must not be empty. A known portrait and a
  // profession give two children.
  for (const auto& c : cases) {
    droid::JSONObject section(c.section);
    // Added to every case so that there is a body whose place and margin can be checked.
    section.put("body", "Bem-vindo.");
    genesis().genesisWindow(section);
    settle();
    droid::LinearLayout* content = column();
    ASSERT_NE(content, nullptr) << c.name;
    droid::View* body = view("genesis.body");
    ASSERT_NE(body, nullptr) << c.name;
    // Both sides are truth values: the body is the first child exactly when no header is expected.
    EXPECT_EQ(content->getChildAt(0) == body, !c.header) << c.name;
    EXPECT_EQ(params(body).topMargin, c.header ? u(12) : 0) << c.name;
    // Without a header the first child is the body, so the checks below would not apply.
    if (!c.header) continue;
    auto* header = dynamic_cast<droid::LinearLayout*>(content->getChildAt(0));
    ASSERT_NE(header, nullptr) << c.name;
    EXPECT_NE(header->getBackground(), nullptr) << c.name;
    ASSERT_EQ(header->getChildCount(), c.children) << c.name;
    if (c.picture) {
      auto* picture = dynamic_cast<droid::ImageView*>(header->getChildAt(0));
      ASSERT_NE(picture, nullptr) << c.name;
      EXPECT_NE(picture->getDrawable(), nullptr) << c.name;
      EXPECT_EQ(params(picture).width, u(60)) << c.name;
      EXPECT_EQ(params(picture).height, u(63)) << c.name;
      EXPECT_EQ(params(picture).rightMargin, u(14)) << c.name;
    }
  }
  // The profession is a section heading that takes the rest of the row.
  show(R"({"profession": "Ferreiro"})");
  auto* heading = textView(root(), "FERREIRO");
  ASSERT_NE(heading, nullptr);
  // Width 0 with weight 1 gives the heading whatever the portrait leaves free, or the whole row
  // when there is no portrait.
  EXPECT_EQ(params(heading).weight, 1.0f);
  EXPECT_EQ(params(heading).width, 0);
}

TEST_F(GenesisWindow, APortraitThatCannotBeDrawnLeavesItsEmptyFrameAndIsRecordedOnce) {
  const std::string broken = R"({"portraitId": "npc-broken", "profession": "Guarda",
                                 "body": "Alto lá."})";
  show(broken);
  // Drawn twice so that a failure recorded at each drawing would count 2 at the end.
  show(broken);
  ASSERT_EQ(activity->windowKey, "genesis");
  auto* header = dynamic_cast<droid::LinearLayout*>(column()->getChildAt(0));
  ASSERT_NE(header, nullptr);
  // Unlike an unknown id, which adds no child, a portrait that fails to draw keeps its place: the
  // frame and the profession.
  ASSERT_EQ(header->getChildCount(), 2);
  auto* frame = dynamic_cast<droid::ImageView*>(header->getChildAt(0));
  ASSERT_NE(frame, nullptr);
  // No picture but still a background, so the frame stays visible and the header keeps its layout.
  EXPECT_EQ(frame->getDrawable(), nullptr);
  EXPECT_NE(frame->getBackground(), nullptr);
  EXPECT_NE(textView(root(), "GUARDA"), nullptr);
  EXPECT_EQ(recorded(activity->t("main.error.character_art"), 2), 1);
}

TEST_F(GenesisWindow, AnswersAndTheKeywordRowFollowTheOptionsAndTheSource) {
  const struct {
    const char* name;
    const char* section;
    std::vector<std::string> answers;
    bool keyword;
  } cases[] = {
      {"empty options", R"({"source": "npc-guia", "options": []})", {}, true},
      {"no options", R"({"source": "npc-guia"})", {}, false},
      {"a sign",
       R"({"source": "sign/7/10/8", "options": [{"id": "a", "title": "Ler"},
           {"id": "b", "title": "Tocar"}, 7, {"id": "c", "title": "Sair"}]})",
       {"Ler", "Tocar", "Sair"},
       false},
      {"the shortest sign",
       R"({"source": "sign/", "options": [{"id": "a", "title": "Ler"}]})",
       {"Ler"},
       false},
      {"not a sign",
       R"({"source": "signs/1", "options": [{"id": "a", "title": "Ler"}]})",
       {"Ler"},
       true},
      {"sign alone",
       R"({"source": "sign", "options": [{"id": "a", "title": "Ler"}]})",
       {"Ler"},
       true},
  };
  // The keyword row needs two things: an "options" key, even with an empty array, and a source
  // that is not a sign. So "sign" and "signs/1" get the row, while "sign/" does not. The number 7
  // among the options makes no answer.
  for (const auto& c : cases) {
    show(c.section);
    EXPECT_EQ(answers(), c.answers) << c.name;
    for (droid::View* answer : tagged("genesis.option.")) {
      EXPECT_EQ(answer->getMinimumHeight(), u(52)) << c.name;
      EXPECT_EQ(params(answer).topMargin, u(12)) << c.name;
    }
    droid::EditText* field = keywordField();
    EXPECT_EQ(field != nullptr, c.keyword) << c.name;
    // The button and the field belong together; one without the other would fail here.
    EXPECT_EQ(textView(root(), activity->t("genesis.ask")) != nullptr, c.keyword) << c.name;
    if (field) {
      EXPECT_EQ(field->contentDescription, activity->t("genesis.keyword")) << c.name;
      EXPECT_EQ(params(field).weight, 1.0f) << c.name;
    }
    // The journal button is always last.
    droid::LinearLayout* content = column();
    // The button is looked up by position, so anything added below it in the column would fail the
    // test.
    auto* last = dynamic_cast<droid::TextView*>(content->getChildAt(content->getChildCount() - 1));
    ASSERT_NE(last, nullptr) << c.name;
    EXPECT_EQ(last->text.toString(), activity->t("genesis.journal")) << c.name;
  }
  // Each answer is tagged with its id.
  show(cases[2].section);
  // Index 2 is the sign with three answers, so a case inserted before it would change what is
  // shown here. "c" comes after the skipped 7 and still carries its own id.
  EXPECT_NE(view("genesis.option.c"), nullptr);
}

TEST_F(GenesisWindow, TheTitleDefaultsOnlyWhenTheKeyIsMissing) {
  const struct {
    const char* section;
    std::string title;
  } cases[] = {{R"({"title": ""})", ""},
               {R"({})", activity->t("genesis.talk")},
               {R"({"title": "Guia"})", "Guia"}};
  // An empty title is kept as sent, whereas a section with no title key takes the default text.
  // The empty object also shows that a window opens with no member at all.
  for (const auto& c : cases) {
    show(c.section);
    // The ribbon shows its title in capitals.
    EXPECT_EQ(title(), droid::jstr::toUpperCase(c.title)) << c.section;
  }
}

}  // namespace
}  // namespace orvek
