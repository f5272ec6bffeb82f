// The chat popover over the HUD at 1280 x 720: a line of every channel, an
// event; then its private tab with the recipient choice and unread marks on
// two other tabs, as the UI host composes them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/chat/chat_fixture.h"
#include "game/core/main_activity_probe.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

class ChatGolden : public test::ChatTest {
 protected:
  void shoot(const std::string& name) {
    testing_support::settleTurns(*host);
    EXPECT_TRUE(testing_support::layerMatchesGolden(*host, "tests/game/chat/golden", name));
  }
};

TEST_F(ChatGolden, EveryChannelAndUnreadTabs) {
  setenv("TZ", "UTC", 1);
  tzset();
  testing_support::paintGrass(*content);
  social(R"({"selfId": "c1/c1", "epoch": "7", "guild": {"id": "g1"},
      "devizu": [{"id": "p-bruna/bruna", "name": "Bruna"}], "messages": [
      {"id": "1", "channel": "local", "senderName": "Bruna", "text": "Oi, tudo bem?", "time": 36000},
      {"id": "2", "channel": "global", "senderName": "Ivo", "text": "Vendo espada de ferro.", "time": 36060},
      {"id": "3", "channel": "guild", "senderName": "Lia", "text": "Reuni\u00E3o hoje \u00E0 noite.", "time": 36120},
      {"id": "4", "channel": "group", "senderName": "Caio", "text": "Vamos para a caverna.", "time": 36180},
      {"id": "5", "channel": "private", "senderId": "p-bruna/bruna", "senderName": "Bruna", "text": "Tem po\u00E7\u00E3o?", "time": 36240},
      {"id": "6", "channel": "private", "senderId": "c1/c1", "recipientName": "Bruna", "text": "Tenho duas.", "time": 36300}]})",
         R"({"team": "t1"})",
         R"("events": [{"id": "e1", "createdAt": 36360, "text": "O festival come\u00E7ou."}])");
  const auto p = openChat();
  ASSERT_NE(p, nullptr);
  type("At\u00E9 j\u00E1 \u263A");
  shoot("chat_popover_all");
  // The private tab with its recipient choice; the tab on screen counts as
  // read, the others keep their marks.
  click("private");
  MainActivityProbe::chatUnread(*activity)->tabCounts["global"] = 3;
  MainActivityProbe::chatUnread(*activity)->tabCounts["guild"] = 12;
  activity->refreshChat();
  shoot("chat_popover_private");
  unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace orvek
