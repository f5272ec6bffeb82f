// The mail window through the real activity, without a server: the list by
// page and orientation, unread marks, the reading view, the date stamp, the
// composer's picker and draft, and the state kept per character.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "game/common/Json.h"
#include "game/support/hostile.h"
#include "game/ui/CartoonSkin.h"
#include "game/windows/social_fixture.h"

namespace orvek {
namespace {

using droid::JSONObject;

// 5 March 2026, 14:07 UTC.
constexpr long long kMarch5 = 1772719620;

// Feeds hand-built mail messages to NativeMail and reads the result back from tagged views and
// from its static state. The fixture builds the JSON of letters and whole messages, passes it in
// through receive() and lets the window settle before a test looks. There is no server, so a test
// that opens an inbox letter by its open button uses one already marked as read, which needs no
// answer. Mode, page and draft are static and outlast a closed window, so a test that passes
// through several states sets them back itself.
class Mail : public test::SocialTest {
 protected:
  // A letter "l<i>" with the subject "Subject <i>".
  static std::string letter(int i, bool read = false) {
    // The sender is Bruna and the recipient "Eu" with the id c1, so one letter serves both
    // folders: the inbox names the sender and the sent folder the recipient.
    return R"({"id": "l)" + std::to_string(i) + R"(", "subject": "Subject )" + std::to_string(i) +
           R"(", "text": "Body", "time": )" + std::to_string(kMarch5) +
           R"(, "from": "Bruna", "fromId": "bruna", "to": "Eu", "toId": "c1", "read": )" +
           (read ? "true" : "false") + "}";
  }
  // The ids count from l0 to l<n-1>; with n = 0 the result is the empty list "[]".
  static std::string letters(int n, bool read = false) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + letter(i, read);
    return out + "]";
  }
  // The folders sit inside "data" while the contacts lie beside it. The arguments are pieces of
  // JSON text, so a test can mix read and unread letters freely.
  static JSONObject message(const std::string& inbox, const std::string& sent = "[]",
                            const std::string& contacts = "[]") {
    return JSONObject(R"({"view": "mail", "data": {"inbox": )" + inbox + R"(, "sent": )" + sent +
                      R"(}, "contacts": )" + contacts + "}");
  }
  void receive(const JSONObject& m) {
    NativeMail::receive(activity.get(), m);
    settle();
  }
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    // Cuts off "mail.letter.", which is 12 characters long, and leaves the letter's id.
    for (droid::View* v : tagged("mail.letter.")) out.push_back(v->getTag().toString().substr(12));
    return out;
  }
  void click(const std::string& tag) {
    droid::View* v = view(tag);
    ASSERT_NE(v, nullptr) << tag;
    v->performClick();
    settle();
  }
  // The tab tags of each tab row, in order.
  std::vector<std::vector<std::string>> tabRows() {
    std::vector<std::vector<std::string>> out;
    droid::View* parent = nullptr;
    for (droid::View* v : tagged("mail.tab.")) {
      // A change of parent starts a new row. The parent begins as null, so the first tab opens a
      // row before anything is added to it. Tabs of one row have to come one after the other for
      // this to hold.
      if (v->getParent() != parent) out.emplace_back();
      parent = v->getParent();
      out.back().push_back(v->getTag().toString().substr(9));
    }
    return out;
  }
};

TEST_F(Mail, TheListPagesByOrientation) {
  struct Case {
    int width, height, count;
    std::vector<size_t> pages;
    size_t tabRows;
  };
  // Portrait shows 5 letters to a page and landscape 3, and a square counts as landscape. So 6
  // letters make 5 + 1 or 3 + 3, and a folder that exactly fills its page, 3 or 5, gets no second
  // one.
  const Case cases[] = {
      {720, 1280, 6, {5, 1}, 2},
      {1000, 1000, 6, {3, 3}, 1},
      {1280, 720, 3, {3}, 1},
      {720, 1280, 5, {5}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    screen(c.width, c.height);
    activity->closeDialog();
    receive(message(letters(c.count)));
    EXPECT_EQ(activity->windowKey, "mail");
    EXPECT_EQ(tabRows().size(), c.tabRows);
    EXPECT_EQ(rows().size(), c.pages[0]);
    EXPECT_EQ(view("mail.next") != nullptr, c.pages.size() > 1);
    if (c.pages.size() > 1) {
      click("mail.next");
      EXPECT_EQ(NativeMail::page, 1);
      EXPECT_EQ(rows().size(), c.pages[1]);
    }
  }
  // Portrait: inbox and sent above compose and refresh.
  screen(720, 1280);
  receive(message("[]"));
  EXPECT_EQ(tabRows(),
            (std::vector<std::vector<std::string>>{{"inbox", "sent"}, {"compose", "refresh"}}));
}

// Whatever it shows, opened afresh or turned to another view, the window
// keeps one frame.
TEST_F(Mail, TheWindowKeepsOneSizeWhateverItShows) {
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1280, 720}, {800, 600}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    screen(width, height);
    // Empty again for each screen size, so the frame is compared within one size and not across
    // the two.
    std::optional<droid::Rect> first;
    const auto same = [&](const std::string& what) {
      ASSERT_TRUE(activity->openDialog) << what;
      const droid::Rect now = activity->openDialog->getWindow()->hostWindow->frame;
      // The first state shown sets the frame that the later ones must match.
      if (!first) first = now;
      EXPECT_EQ((std::vector<int>{now.left, now.top, now.right, now.bottom}),
                (std::vector<int>{first->left, first->top, first->right, first->bottom}))
          << what;
    };
    for (const int count : {0, 1, 3}) {
      activity->closeDialog();
      settle();
      receive(message(letters(count)));
      same(std::to_string(count) + " letters");
    }
    click("mail.letter.l0");
    same("a letter");
    activity->closeDialog();
    settle();
    receive(message("[]"));
    click("mail.tab.compose");
    same("the composer");
  }
}

TEST_F(Mail, AStoredPageOutsideTheFolderShowsItsNearestEnd) {
  receive(message(letters(7)));
  // Seven letters at three to a page make the pages 0, 1 and 2. A stored 9 is brought down to 2
  // and a stored -4 up to 0, and the corrected value is written back to the static page.
  for (const auto& [stored, shown] : std::vector<std::pair<int, int>>{{9, 2}, {-4, 0}}) {
    NativeMail::page = stored;
    NativeMail::render(activity.get());
    EXPECT_EQ(NativeMail::page, shown);
  }
}

TEST_F(Mail, EmptyFoldersShowTheirTextAndNoPager) {
  receive(message("[]"));
  EXPECT_EQ(text("mail.empty"), activity->t("mail.empty_inbox"));
  EXPECT_EQ(view("mail.next"), nullptr);
  click("mail.tab.sent");
  EXPECT_EQ(text("mail.empty"), activity->t("mail.empty_sent"));
}

TEST_F(Mail, UnreadInboxLettersAreGoldAndMarkedNewSentOnesNever) {
  // l2 in the sent folder is unread like l0, so the missing gold and the missing mark there come
  // from the folder and not from the read flag.
  receive(message("[" + letter(0) + "," + letter(1, true) + "]", "[" + letter(2) + "]"));
  const CartoonPalette palette = activity->cartoon()->palette;
  const std::string when = NativeMail::stamp(activity.get(), kMarch5);
  // Gives null when the background is of another kind, hence the ASSERT on the first use.
  auto background = [&](const std::string& id) {
    return std::dynamic_pointer_cast<CartoonSkin::Chunky>(
        view("mail.letter." + id)->getBackground());
  };
  const auto gold = activity->cartoon()->colors(CartoonSkin::Kind::Gold);
  ASSERT_TRUE(background("l0"));
  EXPECT_EQ(background("l0")->colors, gold);
  EXPECT_NE(background("l1")->colors, gold);
  EXPECT_EQ(text("mail.info.l0"), "Bruna \u00B7 " + when + " \u00B7 " + activity->t("mail.new"));
  EXPECT_EQ(static_cast<droid::TextView*>(view("mail.info.l0"))->getCurrentTextColor(),
            palette.ink);
  EXPECT_EQ(text("mail.info.l1"), "Bruna \u00B7 " + when);
  EXPECT_EQ(static_cast<droid::TextView*>(view("mail.info.l1"))->getCurrentTextColor(),
            palette.help);
  click("mail.tab.sent");
  EXPECT_EQ(text("mail.info.l2"), "Eu \u00B7 " + when);
  EXPECT_NE(background("l2")->colors, gold);
}

TEST_F(Mail, TheDateStampByLanguage) {
  struct Case {
    const char* language;
    const char* shown;
  };
  const Case cases[] = {{"en", "03/05, 14:07"}, {"pt-BR", "05/03 14:07"}, {"es", "05/03, 14:07"}};
  for (const Case& c : cases) {
    activity->i18n->setLanguage(c.language);
    EXPECT_EQ(NativeMail::stamp(activity.get(), kMarch5), c.shown) << c.language;
  }
  // The language is still "es" from the loop, hence the comma. A time of 0 is a valid date, the
  // epoch in UTC, and not a missing one.
  EXPECT_EQ(NativeMail::stamp(activity.get(), 0), "01/01, 00:00");
  try {
    // A language without a format of its own throws instead of falling back to another one.
    NativeMail::stamp(droid::Locale("fr"), kMarch5);
    ADD_FAILURE();
  } catch (const droid::IllegalStateException& e) {
    EXPECT_EQ(std::string(e.what()), "Idioma sem formato de data do correio: fr");
  }
  // Seconds past the millisecond range are no date at all; its ends still are.
  for (const long long past :
       {LLONG_MAX, LLONG_MAX / 1000 + 1, LLONG_MIN, LLONG_MIN / 1000 - 1, 1LL << 62}) {
    EXPECT_EQ(NativeMail::stamp(droid::Locale("en"), past), "") << past;
  }
  EXPECT_NE(NativeMail::stamp(droid::Locale("en"), LLONG_MAX / 1000), "");
  EXPECT_NE(NativeMail::stamp(droid::Locale("en"), LLONG_MIN / 1000), "");
}

TEST_F(Mail, AHostileTimeShowsNoDateInTheListOrTheLetter) {
  for (const test::HostileValue& hostile : test::hostileNumbers()) {
    SCOPED_TRACE(hostile.name);
    JSONObject m = message("[" + letter(0, true) + "]");
    // Some values cannot be put into the JSON object at all; those have nothing to show and are
    // skipped.
    if (!test::put(Json::object(m, "data").getJSONArray("inbox").getJSONObject(0), "time",
                   hostile.value)) {
      continue;
    }
    // The round before ended in the reading view, and the mode is static, so the list has to be
    // asked for again.
    NativeMail::mode = "list";
    receive(m);
    // A text reads as the epoch, as a missing time does.
    const std::string name = hostile.name;
    const bool dated = name == "text";
    // The separator belongs to the date: without one the line is the bare name, with no dot left
    // hanging.
    const std::string date = dated ? " \u00B7 " + NativeMail::stamp(activity.get(), 0) : "";
    EXPECT_EQ(text("mail.info.l0"), "Bruna" + date);
    click("mail.open.l0");
    std::string undated =
        activity->t("mail.from_to", std::string("Bruna"), std::string("Eu"), std::string());
    // With an empty date the translated line ends in the separator. Its 4 bytes, two spaces and a
    // two-byte dot, are cut off to get the text expected for a letter without a date.
    undated.resize(undated.size() - std::string(" \u00B7 ").size());
    EXPECT_EQ(text("mail.from_to"),
              dated ? activity->t("mail.from_to", std::string("Bruna"), std::string("Eu"),
                                  NativeMail::stamp(activity.get(), 0))
                    : undated);
  }
}

// A subject that is no text (an object, a list, a number) reads as missing.
TEST_F(Mail, ALetterWithoutASubjectReadsAsOneInTheListAndTheLetter) {
  const std::vector<droid::Obj> subjects = {std::string(),           std::string("   "),
                                            std::string("Oi"),       JSONObject(R"({"a":1})"),
                                            droid::JSONArray("[1]"), 5};
  for (const droid::Obj& given : subjects) {
    JSONObject m = message("[" + letter(0, true) + "]");
    JSONObject row = Json::object(m, "data").getJSONArray("inbox").getJSONObject(0);
    row.put("subject", given);
    const std::string what = row.opt("subject").toString();
    NativeMail::mode = "list";
    receive(m);
    // "Oi" is the one usable subject in the list. The empty and the blank text, the object, the
    // list and the number all get the wording for no subject.
    const std::string shown = what == "Oi" ? what : activity->t("mail.no_subject");
    EXPECT_EQ(text("mail.subject.l0"), shown) << what;
    click("mail.open.l0");
    EXPECT_EQ(text("mail.subject"), shown) << what;
  }
}

TEST_F(Mail, TheReadingViewShowsOtherPlayersTextsPlainAndCut) {
  const std::string longSubject(70, 's');
  JSONObject m = message("[" + letter(0, true) + "]");
  JSONObject first = Json::object(m, "data").getJSONArray("inbox").getJSONObject(0);
  first.put("subject", "<b>Oi</b>\u202E\t" + longSubject);
  first.put("text", "linha\nduas\x01");
  first.put("from", std::string(200, 'n'));
  receive(m);
  click("mail.open.l0");
  EXPECT_EQ(NativeMail::mode, "read");
  // The tags stay as plain characters, and the direction mark with the tab becomes one space. That
  // makes 10 characters, so 54 of the 70 letters fit into the 64.
  EXPECT_EQ(text("mail.subject"), ("<b>Oi</b> " + longSubject).substr(0, 64));
  // A line break is kept in the letter's text, while another control character turns into a space.
  EXPECT_EQ(text("mail.text"), "linha\nduas ");
  EXPECT_NE(view("mail.delete"), nullptr);
  // Gone from a newer mail message: the list again.
  receive(message("[]"));
  EXPECT_EQ(NativeMail::mode, "list");
  EXPECT_EQ(text("mail.empty"), activity->t("mail.empty_inbox"));
}

TEST_F(Mail, TheContactPickerAndTheDraft) {
  receive(message("[]", "[]", R"([{"id": "a", "name": "Ana", "classId": "mago", "level": 4},
      {"id": "j", "name": "Joana"}, {"id": "b", "name": "Bruno"}, {"id": "n", "name": "Anabela"},
      {"id": "x", "name": "Janaína"}])"));
  auto names = [](const std::vector<JSONObject>& list) {
    std::vector<std::string> out;
    for (const auto& c : list) out.push_back(c.optString("name"));
    return out;
  };
  // The search drops the spaces around the text, ignores case and matches inside a name, so
  // "Joana" counts. "Janaína" would match as well, but the list stops at three, in the order of
  // the contacts.
  EXPECT_EQ(names(NativeMail::matches(" aN ")),
            (std::vector<std::string>{"Ana", "Joana", "Anabela"}));
  EXPECT_EQ(names(NativeMail::matches("")), (std::vector<std::string>{"Ana", "Joana", "Bruno"}));
  click("mail.tab.compose");
  ASSERT_TRUE(NativeMail::draft);
  ASSERT_NE(view("mail.contact.a"), nullptr);
  EXPECT_EQ(view("mail.contact.a")->contentDescription,
            "Ana \u00B7 " + activity->t("auth.class_level", "Mage", "4"));
  auto* to = static_cast<droid::EditText*>(view("mail.to"));
  to->setText(" aN ");
  EXPECT_EQ(tagged("mail.contact.").size(), 3u);
  EXPECT_EQ(view("mail.contact.b"), nullptr);
  click("mail.contact.n");
  EXPECT_EQ(NativeMail::draft->recipient, "Anabela");
  // The pick stores the contact's id along with the name; the next step shows that typing clears
  // it, so an id cannot stay with a name it does not belong to.
  EXPECT_EQ(NativeMail::draft->recipientId, "n");
  // Typing after a pick is a name of its own.
  to = static_cast<droid::EditText*>(view("mail.to"));
  to->setText("Anabelaa");
  EXPECT_EQ(NativeMail::draft->recipientId, "");
  to->setText("zz");
  EXPECT_EQ(tagged("mail.contact.").size(), 0u);
  static_cast<droid::EditText*>(view("mail.subject"))->setText(std::string(70, 'x'));
  // The subject is cut as it is typed, so the draft already holds the 64 characters.
  EXPECT_EQ(NativeMail::draft->subject, std::string(64, 'x'));
  // The draft outlives a tab change and the window's closing.
  click("mail.tab.inbox");
  activity->closeDialog();
  NativeMail::mode = "compose";
  NativeMail::render(activity.get());
  // A new view with the old text: it was filled from the draft, since the window it was typed in
  // is gone.
  EXPECT_EQ(static_cast<droid::EditText*>(view("mail.to"))->text.toString(), "zz");
}

TEST_F(Mail, TheContactChipsReadWholeInEveryLanguageAndSize) {
  const std::vector<std::string> names = {"Bruna", "Caio", "Maximiliano"};
  receive(message("[]", "[]", R"([{"id": "b", "name": "Bruna", "classId": "mago"},
      {"id": "c", "name": "Caio", "classId": "arqueiro"},
      {"id": "m", "name": "Maximiliano", "classId": "mago"}])"));
  NativeMail::mode = "compose";
  // Three chips, then the chosen one alone with its mark beside the name.
  for (const bool chosen : {false, true}) {
    // Drops the choice and any typed name, so that both rounds start with all three contacts.
    NativeMail::draft.reset();
    EXPECT_EQ(unreadable(
                  [&] {
                    NativeMail::render(activity.get());
                    settle();
                    if (chosen) view("mail.contact.m")->performClick();
                  },
                  [&](const std::string& shown) {
                    // Limits the check to the contacts' names, so that no other text of the window
                    // decides this test.
                    return std::find(names.begin(), names.end(), shown) != names.end();
                  }),
              "")
        << chosen;
  }
}

TEST_F(Mail, AReplyTakesTheLetterAndCutsItsSubject) {
  JSONObject m = message("[" + letter(0, true) + "]", "[" + letter(1) + "]");
  Json::object(m, "data").getJSONArray("inbox").getJSONObject(0).put("subject",
                                                                     std::string(70, 'a'));
  receive(m);
  click("mail.open.l0");
  // Empty when no draft exists yet; either way the answer must come with a nonce of its own.
  const std::string nonce = NativeMail::draft ? NativeMail::draft->nonce : "";
  click("mail.answer");
  ASSERT_TRUE(NativeMail::draft);
  EXPECT_NE(NativeMail::draft->nonce, nonce);
  // The prefix counts toward the 64 characters: "Re: " takes 4, so 60 of the 70 remain.
  EXPECT_EQ(NativeMail::draft->subject, "Re: " + std::string(60, 'a'));
  EXPECT_EQ(NativeMail::draft->recipient, "Bruna");
  EXPECT_EQ(NativeMail::draft->recipientId, "bruna");
  EXPECT_EQ(NativeMail::mode, "compose");
  // Write again from the sent folder.
  click("mail.tab.sent");
  click("mail.open.l1");
  EXPECT_EQ(view("mail.delete"), nullptr);
  EXPECT_EQ(text("mail.answer"), activity->t("mail.write_again"));
  click("mail.answer");
  // A letter from the sent folder goes again to the one who received it, not to its sender, so
  // name and id come from "to" and "toId".
  EXPECT_EQ(NativeMail::draft->recipient, "Eu");
  EXPECT_EQ(NativeMail::draft->recipientId, "c1");
  EXPECT_EQ(NativeMail::draft->subject, "Re: Subject 1");
}

TEST_F(Mail, TheComposerTakesTheTypingWhereTheLetterLacksIt) {
  receive(message("[" + letter(0, true) + "]", "[]", R"([{"id": "b", "name": "Bruna"}])"));
  // Names the composer field that has the focus, or "none" when the fields are absent or none of
  // them has it.
  const auto focused = [&]() -> std::string {
    for (const char* tag : {"mail.to", "mail.subject", "mail.message"}) {
      if (droid::View* v = view(tag); v && v->isFocused()) return tag;
    }
    return "none";
  };
  // The write tab opens on the first field left empty, an answer on its
  // message.
  click("mail.tab.compose");
  EXPECT_EQ(focused(), "mail.to");
  static_cast<droid::EditText*>(view("mail.to"))->setText("Bruna");
  click("mail.tab.compose");
  // The recipient is filled now, so the same tab moves on to the next empty field, the subject.
  EXPECT_EQ(focused(), "mail.subject");
  click("mail.tab.inbox");
  EXPECT_EQ(focused(), "none");
  click("mail.open.l0");
  click("mail.answer");
  EXPECT_EQ(focused(), "mail.message");
  // The mail coming again while a letter is written leaves the typing in
  // the field that had it.
  view("mail.subject")->requestFocus();
  receive(message("[" + letter(0, true) + "]"));
  EXPECT_EQ(NativeMail::mode, "compose");
  EXPECT_EQ(focused(), "mail.subject");
  host->dispatchChar(U'!');  // after the text that was there
  // The character lands at the end, so the cursor was kept behind the text and did not jump to its
  // start when the mail came again.
  EXPECT_EQ(NativeMail::draft->subject, "Re: Subject 0!");
  activity->closeDialog();
  NativeMail::render(activity.get());
  settle();
  EXPECT_EQ(focused(), "none");
}

TEST_F(Mail, AnotherCharacterStartsFromAnEmptyMailbox) {
  receive(message("[" + letter(0) + "]"));
  click("mail.tab.compose");
  static_cast<droid::EditText*>(view("mail.message"))->setText("secret");
  ASSERT_EQ(NativeMail::draft->text, "secret");
  activity->closeDialog();
  activity->characterId = "c2";
  // The message has no "data" at all, so whatever the window shows comes from its own state: the
  // letter and the draft of the first character must be gone.
  NativeMail::receive(activity.get(), JSONObject(R"({"view": "mail"})"));
  settle();
  EXPECT_FALSE(NativeMail::draft);
  EXPECT_EQ(NativeMail::mode, "list");
  EXPECT_EQ(text("mail.empty"), activity->t("mail.empty_inbox"));
  click("mail.tab.compose");
  EXPECT_EQ(static_cast<droid::EditText*>(view("mail.message"))->text.toString(), "");
}

TEST_F(Mail, TheWindowReflowPassesTheLastMailMessageAgain) {
  const JSONObject last = message(letters(4, true));
  // The reflow takes its message from lastFeature, and receive() goes straight to the window, so
  // the test stores it itself.
  activity->lastFeature = last;
  receive(last);
  click("mail.open.l2");
  ASSERT_EQ(NativeMail::mode, "read");
  // The window is rendered anew from the same message, at the same letter.
  droid::View* before = view("mail.subject");
  activity->reflowWindow("mail");
  settle();
  EXPECT_EQ(NativeMail::mode, "read");
  EXPECT_EQ(text("mail.subject"), "Subject 2");
  // A different view with the same text shows that the window was really built again and not just
  // left alone.
  EXPECT_NE(view("mail.subject"), before);
  // Another feature's message is not the mail's.
  activity->lastFeature = JSONObject(R"({"view": "gvg"})");
  before = view("mail.subject");
  activity->reflowWindow("mail");
  settle();
  // The very same view: with another feature's message stored, the reflow does not touch the mail
  // window.
  EXPECT_EQ(view("mail.subject"), before);
}

TEST_F(Mail, TheNonceIsARandomVersion4Uuid) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    // The nonce is made when a Draft is constructed, so 50 drafts give 50 values, and the set
    // would be smaller if two were equal.
    const std::string nonce = NativeMail::Draft().nonce;
    EXPECT_TRUE(test::uuid4(nonce)) << nonce;
    seen.insert(nonce);
  }
  EXPECT_EQ(seen.size(), 50u);
}

}  // namespace
}  // namespace orvek
