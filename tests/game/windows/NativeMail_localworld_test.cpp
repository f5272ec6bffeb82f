// The mail and the friends window against the local world
// (tests/server/local_world.py): what their buttons send, and what the
// world's answers do to the window, the letters and the draft.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "droid/view/edit_text.h"
#include "game/input/PlayerCommands.h"
#include "game/input/local_world_session.h"
#include "game/support/notices.h"
#include "game/windows/social_fixture.h"
#include "support/view_tree.h"

namespace orvek {
namespace {

using droid::JSONObject;

// Runs the mail and friends windows on a session with a real local world. A click sends an action
// through the socket, logged() reads from the world's own log what arrived, and answer() hands the
// world's reply to the activity at a moment the test picks. That gap lets the tests look at the
// window while an action is still waiting. The fixture shares the static state of NativeMail with
// the window, so a test reads the draft, folder and mode there directly, and most begin with
// loadMail() to fill it.
class MailWorld : public test::SocialTest {
 protected:
  void SetUp() override {
    SocialTest::SetUp();
    world = std::make_unique<test::WorldSession>();
    // The activity shares the session's socket, so its own commands go to the world, and it starts
    // from the session's first snapshot.
    activity->socket = world->socket;
    activity->snapshot = world->first;
  }
  void TearDown() override {
    // The activity lets go of the socket before the session that made it is destroyed, and the
    // base fixture takes the activity down last.
    activity->socket.reset();
    world.reset();
    SocialTest::TearDown();
  }
  // The log entries of the world's actions of the type, waiting up to 10 s
  // for `count` of them.
  std::vector<JSONObject> logged(const std::string& type, size_t count = 1) {
    std::vector<JSONObject> out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      // The whole log is read again on each round, so the list starts empty to avoid counting an
      // entry twice.
      out.clear();
      for (const auto& entry : world->world.log()) {
        if (entry.optString("kind") == "action" && entry.optString("type") == type) {
          out.push_back(entry);
        }
      }
      // A count of 0 is met by the first look, which gives the entries so far without waiting.
      // When the time runs out the shorter list is returned, so callers have to check its size
      // before they rely on it.
      if (out.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return out;
  }
  // Hands the world's answer to action `id` to the activity.
  void answer(int id) {
    // The reply passes through the activity's normal message handling, with the first snapshot
    // beside it, so the callbacks of the action run as they do in the game.
    activity->message(world->first, world->reply(id));
    settle();
  }
  // The last action waiting for its answer.
  int waiting() {
    const auto& callbacks = activity->commands().replySuccess;
    // The callbacks are ordered by action id, so the last key is the newest action. 0 means that
    // nothing waits, which the tests use to show that a press sent nothing.
    return callbacks.empty() ? 0 : callbacks.rbegin()->first;
  }
  // Asks for the mail and hands the answer's "feature" to the window.
  void loadMail() {
    // Earlier requests are counted first, because the log keeps them: the new one is the entry
    // after those, and its id finds the right reply.
    const size_t before = logged("socialView", 0).size();
    NativeMail::reload(activity.get());
    const std::vector<JSONObject> asks = logged("socialView", before + 1);
    ASSERT_EQ(asks.size(), before + 1);
    // Passes the feature straight to the window instead of going through answer().
    NativeMail::receive(activity.get(),
                        Json::object(world->reply(asks.back().optInt("id", 0)), "feature"));
    settle();
  }
  void click(const std::string& tag) {
    droid::View* v = view(tag);
    // A failed ASSERT returns from this helper alone and the calling test goes on, so the tag is
    // printed to show which click was missed.
    ASSERT_NE(v, nullptr) << tag;
    v->performClick();
    settle();
  }
  // The newest question that asks `question`: its button `press` is pressed.
  void answerQuestion(const std::string& question, const std::string& press) {
    const auto& windows = host->windows();
    ASSERT_FALSE(windows.empty());
    droid::TextView* asked = nullptr;
    droid::TextView* button = nullptr;
    // The newest window that asks it.
    for (auto w = windows.rbegin(); w != windows.rend() && !asked; ++w) {
      // Forgets a button found in a newer window that does not ask the question, so that the
      // button pressed belongs to the same window as the question.
      button = nullptr;
      for (droid::TextView* label :
           testing_support::ViewTree::allOf<droid::TextView>(host->decorOf(w->get()))) {
        if (label->text.toString() == question) asked = label;
        if (label->text.toString() == press) button = label;
      }
    }
    ASSERT_NE(asked, nullptr) << question;
    ASSERT_NE(button, nullptr) << press;
    button->performClick();
    advance(0);
    settle();
  }
  // The id comes from the world, so the tests take it from the first letter of the loaded inbox.
  // It is empty before loadMail() and when the inbox has no letters.
  std::string welcomeId() {
    const std::vector<JSONObject> inbox = Json::list(Json::array(NativeMail::data, "inbox"));
    return inbox.empty() ? "" : inbox[0].optString("id");
  }
  std::unique_ptr<test::WorldSession> world;
};

TEST_F(MailWorld, ReadingAndAnsweringTheWelcomeLetter) {
  loadMail();
  const std::string id = welcomeId();
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(text("mail.info." + id).find("Bruna \u00B7 "), 0u);
  // The letter waits unread, and the mark counts it until the world says it
  // is read.
  EXPECT_EQ(NativeMail::unread.count(), 1);
  click("mail.open." + id);
  // Nothing changes before the world answers.
  EXPECT_EQ(NativeMail::mode, "list");
  EXPECT_EQ(NativeMail::unread.count(), 1);
  // The id is kept because the reply is handed over later, after the checks on the waiting state.
  const int read = waiting();
  ASSERT_NE(read, 0);
  EXPECT_EQ(Json::object(logged("mailRead")[0], "action").optString("mailId"), id);
  answer(read);
  EXPECT_EQ(NativeMail::mode, "read");
  EXPECT_EQ(NativeMail::unread.count(), 0);
  // The world writes its own letter in the player's language.
  EXPECT_EQ(text("mail.text"),
            "Hi! Good to see you here.\nCall me if you need help with the hunt.");
  // A letter read is opened without asking again.
  click("mail.tab.inbox");
  click("mail.open." + id);
  EXPECT_EQ(NativeMail::mode, "read");
  // Still the one request from the first opening: a letter marked as read goes straight to the
  // reading view.
  EXPECT_EQ(logged("mailRead").size(), 1u);

  click("mail.answer");
  static_cast<droid::EditText*>(view("mail.message"))->setText("Obrigado!");
  // Read before sending, since a successful answer removes the draft and the nonce with it.
  const std::string nonce = NativeMail::draft->nonce;
  click("mail.send");
  EXPECT_FALSE(view("mail.send")->isEnabled());
  const JSONObject sent = Json::object(logged("mailSend")[0], "action");
  const std::vector<std::string> keys = sent.keys();
  ASSERT_GE(keys.size(), 4u);
  // The order of the first four keys is fixed here. Further keys may follow, because the action
  // also gets fields that are common to other actions.
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 4),
            (std::vector<std::string>{"recipient", "subject", "text", "nonce"}));
  EXPECT_EQ(sent.optString("recipient"), "bruna");
  EXPECT_EQ(sent.optString("subject"), "Re: Welcome!");
  EXPECT_EQ(sent.optString("text"), "Obrigado!");
  EXPECT_EQ(sent.optString("nonce"), nonce);
  EXPECT_TRUE(test::uuid4(nonce)) << nonce;
  answer(waiting());
  EXPECT_FALSE(NativeMail::draft);
  EXPECT_EQ(NativeMail::folder, "sent");
  // The success asked for the mail again.
  EXPECT_EQ(logged("socialView", 2).size(), 2u);
  loadMail();
  EXPECT_EQ(NativeMail::mode, "list");
  ASSERT_EQ(tagged("mail.letter.").size(), 1u);
  EXPECT_EQ(
      text("mail.info." + Json::list(Json::array(NativeMail::data, "sent"))[0].optString("id"))
          .find("Bruna \u00B7 "),
      0u);
}

TEST_F(MailWorld, WhatSendSendsAndWhatARetryKeeps) {
  loadMail();
  click("mail.tab.compose");
  auto field = [&](const std::string& tag, const std::string& text) {
    static_cast<droid::EditText*>(view(tag))->setText(text);
  };
  field("mail.to", "Ivo");
  // One character over the limit: the window refuses it itself with a notice, and the button stays
  // enabled because nothing is on its way. The 1000 characters further down are accepted.
  field("mail.message", std::string(1001, 'a'));
  click("mail.send");
  EXPECT_EQ(test::takeNotice(*activity), "error:" + activity->t("mail.too_long"));
  EXPECT_TRUE(view("mail.send")->isEnabled());
  // A refused recipient: the button again, and the next press is a letter
  // of its own.
  field("mail.message", std::string(1000, 'a'));
  // The nonce of the letter about to be refused. The next press must carry another one, or the
  // world could not tell the two letters apart by it.
  const std::string nonce = NativeMail::draft->nonce;
  click("mail.send");
  EXPECT_FALSE(view("mail.send")->isEnabled());
  answer(waiting());
  EXPECT_TRUE(view("mail.send")->isEnabled());
  EXPECT_EQ(test::takeNotice(*activity).rfind("error:", 0), 0u);
  field("mail.to", "Caio");
  click("mail.send");
  const std::vector<JSONObject> sends = logged("mailSend", 2);
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_EQ(Json::object(sends[0], "action").optString("nonce"), nonce);
  EXPECT_NE(Json::object(sends[1], "action").optString("nonce"), nonce);
  EXPECT_TRUE(test::uuid4(Json::object(sends[1], "action").optString("nonce")));
  EXPECT_EQ(Json::object(sends[1], "action").optString("recipient"), "Caio");
  EXPECT_EQ(sends[1].optString("result"), "ok");
  // A reply begun before the answer came stays.
  const int id = waiting();
  // Begins an answer to Bruna while the letter to Caio is still waiting, so the draft is no longer
  // the one that was sent.
  NativeMail::folder = "inbox";
  NativeMail::answer(activity.get(), Json::list(Json::array(NativeMail::data, "inbox"))[0]);
  const auto reply = NativeMail::draft;
  answer(id);
  // The same object as before: success clears the draft it belongs to and not a newer one, though
  // the folder still turns to "sent".
  EXPECT_EQ(NativeMail::draft, reply);
  EXPECT_EQ(NativeMail::folder, "sent");
  // 600 emoji are 600 code points: sent, with a new nonce.
  NativeMail::mode = "compose";
  NativeMail::render(activity.get());
  settle();
  std::string emoji;
  // One emoji is a single code point but two UTF-16 units and four UTF-8 bytes. 600 of them make
  // 1200 units or 2400 bytes, so a limit of 1000 in either of those would refuse this letter.
  for (int i = 0; i < 600; ++i) emoji += "\U0001F600";
  field("mail.message", emoji);
  EXPECT_EQ(NativeMail::draft->text, emoji);
  click("mail.send");
  const std::vector<JSONObject> third = logged("mailSend", 3);
  ASSERT_EQ(third.size(), 3u);
  EXPECT_EQ(third[2].optString("result"), "ok");
  EXPECT_NE(Json::object(third[2], "action").optString("nonce"), nonce);
  EXPECT_EQ(test::takeNotice(*activity), "");
}

TEST_F(MailWorld, DeletingDisablesItsButtonUntilTheAnswer) {
  loadMail();
  const std::string id = welcomeId();
  // A letter the world no longer holds: the refusal gives the button back.
  JSONObject gone = Json::copy(Json::list(Json::array(NativeMail::data, "inbox"))[0]);
  // The copy exists in the window's data alone, so the world must refuse to delete it. It is
  // marked as read so that opening it needs no answer from the world.
  gone.put("id", "gone");
  gone.put("read", true);
  Json::array(NativeMail::data, "inbox").put(gone);
  NativeMail::render(activity.get());
  settle();
  click("mail.open.gone");
  // Asked first: Cancel keeps the letter and sends nothing.
  click("mail.delete");
  answerQuestion(activity->t("mail.delete_confirm"), activity->t("social.cancel"));
  EXPECT_TRUE(view("mail.delete")->isEnabled());
  // No callback waits, which shows that Cancel sent no delete action.
  EXPECT_EQ(waiting(), 0);
  click("mail.delete");
  answerQuestion(activity->t("mail.delete_confirm"), activity->t("mail.delete"));
  EXPECT_FALSE(view("mail.delete")->isEnabled());
  answer(waiting());
  EXPECT_TRUE(view("mail.delete")->isEnabled());
  EXPECT_NE(logged("mailDelete")[0].optString("result"), "ok");
  EXPECT_EQ(NativeMail::mode, "read");
  // Success: the list, and the mail asked for again.
  click("mail.tab.inbox");
  click("mail.open." + id);
  // The welcome letter is still unread, so its opening waits for this answer before the delete
  // button can be pressed.
  answer(waiting());
  click("mail.delete");
  answerQuestion(activity->t("mail.delete_confirm"), activity->t("mail.delete"));
  EXPECT_FALSE(view("mail.delete")->isEnabled());
  test::takeNotice(*activity);
  answer(waiting());
  EXPECT_EQ(NativeMail::mode, "list");
  EXPECT_EQ(test::takeNotice(*activity), "info:" + activity->t("mail.deleted"));
  EXPECT_EQ(logged("mailDelete", 2)[1].optString("result"), "ok");
  // The first request is from loadMail(), the second from the successful delete; the refused one
  // asked for nothing.
  EXPECT_EQ(logged("socialView", 2).size(), 2u);
  loadMail();
  EXPECT_EQ(text("mail.empty"), activity->t("mail.empty_inbox"));
}

TEST_F(MailWorld, AReadAnswerAfterAnotherWindowOpenedLeavesThatWindow) {
  loadMail();
  const std::string id = welcomeId();
  click("mail.open." + id);
  const int read = waiting();
  // The friends window replaces the mail while the read request is still on its way.
  NativeVip::open(activity.get());
  settle();
  answer(read);
  EXPECT_EQ(activity->windowKey, "vip");
  // The late answer still marks the letter as read in the data, but it neither opens the letter
  // nor takes the screen from the friends window.
  EXPECT_TRUE(Json::list(Json::array(NativeMail::data, "inbox"))[0].optBoolean("read", false));
  EXPECT_EQ(NativeMail::mode, "list");
}

TEST_F(MailWorld, WithoutAConnectionOpeningAnUnreadLetterLeavesTheList) {
  loadMail();
  const std::string id = welcomeId();
  // With no socket the read request cannot go out, so no answer will come to open the letter, and
  // the notice has to tell the player why.
  activity->socket.reset();
  test::takeNotice(*activity);
  click("mail.open." + id);
  EXPECT_EQ(NativeMail::mode, "list");
  EXPECT_NE(view("mail.letter." + id), nullptr);
  EXPECT_NE(test::takeNotice(*activity).find(activity->t("main.connection.waiting")),
            std::string::npos);
}

TEST_F(MailWorld, NoLetterNameOrNonceReachesARecordOfTheClient) {
  loadMail();
  click("mail.tab.compose");
  // One marker sits in recipient, subject and text, so a single search finds a leak of any of the
  // three.
  static_cast<droid::EditText*>(view("mail.to"))->setText("Ivo-7f3a9c");
  static_cast<droid::EditText*>(view("mail.subject"))->setText("assunto-7f3a9c");
  static_cast<droid::EditText*>(view("mail.message"))->setText("carta-7f3a9c");
  const std::string nonce = NativeMail::draft->nonce;
  click("mail.send");
  // The world refuses it (nobody of that name); the answer's error is worded.
  answer(waiting());
  EXPECT_TRUE(view("mail.send")->isEnabled());
  activity->stopWorld();
  // Searches all regular files below the data directory as raw bytes, for the marker and for the
  // nonce, so a record in any format counts.
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(activity->getDataDir().getPath())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("7f3a9c"), std::string::npos) << entry.path();
    EXPECT_EQ(bytes.find(nonce), std::string::npos) << entry.path();
  }
}

TEST_F(MailWorld, TheFriendsRemoveButtonAsksFirstSendsTheKeyAloneAndSaysItIsDone) {
  NativeVip::open(activity.get());
  settle();
  EXPECT_EQ(text("vip.name.p-caio/caio"), "Caio");
  const std::string question = activity->t("vip.remove_confirm", "Caio");
  click("vip.remove.p-caio/caio");
  answerQuestion(question, activity->t("social.cancel"));
  // Nothing waits after the cancel, so the friend was not removed by the first press.
  EXPECT_EQ(waiting(), 0);
  click("vip.remove.p-caio/caio");
  test::takeNotice(*activity);
  answerQuestion(question, activity->t("vip.remove"));
  ASSERT_NE(waiting(), 0);
  answer(waiting());
  EXPECT_EQ(test::takeNotice(*activity), "info:" + activity->t("vip.removed", "Caio"));
  const JSONObject sent = Json::object(logged("vipRemove")[0], "action");
  EXPECT_EQ(sent.optString("key"), "p-caio/caio");
  std::vector<std::string> keys = sent.keys();
  // Sorted because the order of the keys does not matter here, only which ones there are: the
  // friend's key and three general fields, with no name among them.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"key", "language", "terrainKey", "type"}));
  // The row stays until a state without it.
  EXPECT_NE(view("vip.row.p-caio/caio"), nullptr);
}

}  // namespace
}  // namespace orvek
