// Sending from the chat composer through the real activity to the local
// world: the "chat" action per tab, the length rule, the reply that clears
// the input, and that no text typed reaches a record of the client.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/chat/chat_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/input/PlayerCommands.h"
#include "game/input/local_world_session.h"

namespace orvek {
namespace {

using droid::JSONObject;

class ChatSending : public test::ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    world = std::make_unique<test::WorldSession>();
    activity->socket = world->socket;
    activity->snapshot = world->first;
  }
  void TearDown() override {
    NativeChatPopover::forget(activity.get());
    activity->socket.reset();
    world.reset();
    ChatTest::TearDown();
  }
  // The "chat" actions the world received, waiting for `count` of them.
  std::vector<JSONObject> logged(size_t count) {
    std::vector<JSONObject> out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      out.clear();
      for (const auto& entry : world->world.log()) {
        if (entry.optString("kind") == "action" && entry.optString("type") == "chat") {
          out.push_back(Json::object(entry, "action"));
        }
      }
      if (out.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return out;
  }
  // Sends the input; the sequence number of the action.
  int send() {
    EXPECT_TRUE(popover()->transmit());
    const auto& waiting = activity->commands().replySuccess;
    return waiting.empty() ? 0 : waiting.rbegin()->first;
  }
  // Hands the world's answer to action `id` to the activity.
  void answer(int id) {
    activity->message(world->first, world->reply(id));
    advance(0);
    advance(0);
  }
  std::unique_ptr<test::WorldSession> world;
};

TEST_F(ChatSending, EachTabSendsItsChannel) {
  // The guild tab needs a guild in the state; the world has none to give.
  JSONObject social = Json::object(activity->snapshot, "social");
  social.put("guild", Json::obj("id", "g1"));
  const auto p = openChat();
  ASSERT_NE(p, nullptr);
  p->recipient = "p-bruna/bruna";
  struct Case {
    const char* tab;
    const char* typed;
    const char* sent;
  };
  const Case cases[] = {
      {"all", "oi", R"({"channel":"local","text":"oi"})"},
      {"guild", "  a guilda ", R"({"channel":"guild","text":"a guilda"})"},
      {"private", "psiu", R"({"channel":"private","text":"psiu","recipient":"p-bruna\/bruna"})"},
      {"global", "todos", R"({"channel":"global","text":"todos"})"},
  };
  for (const Case& c : cases) {
    click(c.tab);
    type(c.typed);
    EXPECT_TRUE(p->transmit()) << c.tab;
  }
  const std::vector<JSONObject> got = logged(4);
  ASSERT_EQ(got.size(), 4u);
  for (size_t i = 0; i < got.size(); ++i) {
    JSONObject action = Json::copy(got[i]);
    for (const char* common : {"type", "language", "terrainKey"}) action.remove(common);
    EXPECT_EQ(action.toString(), cases[i].sent);
  }
}

TEST_F(ChatSending, At240CodePointsItIsSentAt241ItIsRefusedAndKept) {
  const auto p = openChat();
  std::string text;
  for (int i = 0; i < 120; ++i) text += "\U0001F600a";
  ASSERT_EQ(droid::CharSequence(text).length(), 360);
  type(text + "b");
  EXPECT_FALSE(p->transmit());
  EXPECT_EQ(p->errorText->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(p->errorText->text.toString(), activity->t("chat.max_length"));
  EXPECT_EQ(p->input->text.toString(), text + "b");
  type(text);
  EXPECT_TRUE(p->transmit());
  EXPECT_EQ(p->errorText->getVisibility(), droid::View::GONE);
  const std::vector<JSONObject> got = logged(1);
  // The refused one, typed first, was never sent.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].optString("text"), text);
}

TEST_F(ChatSending, TheAnswerClearsOnlyTheTextThatWasSent) {
  auto p = openChat();
  type("primeira");
  const int first = send();
  ASSERT_GT(first, 0);
  type("primeira e mais");
  answer(first);
  EXPECT_EQ(popover()->input->text.toString(), "primeira e mais");
  // The popover rebuilt before the answer is the one cleared.
  type("segunda");
  const int second = send();
  content->layout(0, 0, 1100, 700);
  activity->refreshChat();
  ASSERT_NE(popover(), p);
  p.reset();
  answer(second);
  EXPECT_EQ(popover()->input->text.toString(), "");
  EXPECT_EQ(MainActivityProbe::chatDraft(*activity), "");
  // A chat closed before the answer clears the saved text.
  type("terceira");
  const int third = send();
  activity->chat();
  ASSERT_EQ(MainActivityProbe::chatDraft(*activity), "terceira");
  answer(third);
  EXPECT_EQ(MainActivityProbe::chatDraft(*activity), "");
}

TEST_F(ChatSending, ALineWithSpacesAroundItIsSentTrimmedOnceAndCleared) {
  ASSERT_NE(openChat(), nullptr);
  type("  ola todos  ");
  const int first = send();
  ASSERT_GT(first, 0);
  answer(first);
  EXPECT_EQ(popover()->input->text.toString(), "");
  EXPECT_EQ(MainActivityProbe::chatDraft(*activity), "");
  // The next line goes alone; a line typed on since the send stays, also
  // when it begins with the line sent.
  type(" ola global ");
  const int second = send();
  type(" ola global e mais");
  answer(second);
  EXPECT_EQ(popover()->input->text.toString(), " ola global e mais");
  // A chat closed before the answer clears its saved line the same way.
  type(" tchau ");
  const int third = send();
  activity->chat();
  answer(third);
  EXPECT_EQ(MainActivityProbe::chatDraft(*activity), "");
  const std::vector<JSONObject> got = logged(3);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].optString("text"), "ola todos");
  EXPECT_EQ(got[1].optString("text"), "ola global");
  EXPECT_EQ(got[2].optString("text"), "tchau");
}

TEST_F(ChatSending, AnEnterSendClosesAKeyboardChatAndTheLineComesBack) {
  ASSERT_TRUE(key(66));
  ASSERT_TRUE(popover()->input->isFocused());
  type("oi mundo");
  enterInField();
  advance(0);
  EXPECT_FALSE(NativeChatPopover::isOpen(activity.get()));
  ASSERT_EQ(logged(1).size(), 1u);
  // The world's next state carries the line under "all".
  const JSONObject next = world->until([](const JSONObject& s) {
    return Json::array(Json::object(s, "social"), "messages").length() > 0;
  });
  activity->snapshot = next;
  const auto p = openChat();
  // Beside the world's own event lines (its welcome), the line sent, once.
  const std::string sent =
      activity->t("chat.sender", activity->t("chat.local"), "Aventureiro") + ": oi mundo";
  int found = 0;
  for (const std::string& line : lines()) found += line.find(sent) != std::string::npos ? 1 : 0;
  EXPECT_EQ(found, 1) << lines().size() << " lines";
}

TEST_F(ChatSending, ATypedTextReachesNoRecordOfTheClient) {
  const std::string marker = "marcador-7f3a9c";
  const auto p = openChat();
  click("private");
  p->recipient = "p-ivo/ivo";
  p->composer_();
  type(marker);
  const int id = send();
  ASSERT_GT(id, 0);
  // The world refuses it (nobody of that key is online).
  activity->message(world->first, world->reply(id));
  advance(0);
  advance(0);
  activity->chat();
  activity->stopWorld();
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(activity->getDataDir().getPath())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(marker), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace orvek
